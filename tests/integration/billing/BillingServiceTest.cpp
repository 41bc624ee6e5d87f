// The billing route against the stand-in service, with the program's own registrations and
// route table (no screens are drawn): the demo account's subscription, plans and history, the
// pager over 25 transactions, refreshes that really ask the service again, and leaving the
// route.

#include "app/auth/AuthController.h"
#include "app/billing/BillingBinding.h"
#include "app/billing/BillingController.h"
#include "app/billing/BillingText.h"
#include "app/billing/PlanController.h"
#include "app/billing/SubscriptionController.h"
#include "app/billing/TransactionController.h"
#include "app/kit/Notifier.h"
#include "app/navigation/Navigator.h"
#include "app/routes/AppPages.h"
#include "app/startup/InitialBindings.h"
#include "core/InMemoryCacheService.h"
#include "core/Registry.h"
#include "support/ServiceProcess.h"
#include "support/TaskWait.h"
#include "support/app/AppUnderTest.h"

#include <QTest>

using namespace pivra;
using namespace std::chrono_literals;

// Each test starts on a freshly opened "/billing" whose three summary loads have ended. The
// section controllers come from the registry: looking one up for the first time starts its own
// load, so a test waits for that controller's isLoading() before it checks anything. Data that the
// tests change in the service stays changed for the tests after them.
class BillingServiceTest : public QObject
{
    Q_OBJECT

    test::ServiceProcess service;
    // Kept for requests that a test sends to the service itself, past the app.
    QString accessToken;

    // The controllers are looked up on each call and not stored in members, because init() leaves
    // and reopens the route before every test and a stored pointer would be left pointing to a
    // deleted controller.
    ServiceRegistry &registry() { return ServiceRegistry::instance(); }
    BillingController *billing() { return registry().find<BillingController>(); }
    SubscriptionController *subscription() { return registry().find<SubscriptionController>(); }
    PlanController *plans() { return registry().find<PlanController>(); }
    TransactionController *history() { return registry().find<TransactionController>(); }

    // The 201 confirms that the service accepted the fault. A failed comparison returns from this
    // helper alone, so the calling test still goes on.
    void inject(const QJsonObject &fault)
    {
        QCOMPARE(service.dev("POST", QStringLiteral("faults"), fault).status, 201);
    }
    // Opens "/billing" over "/home" with an empty cache, as a new visit within a session does
    // after eight hours.
    void openBilling()
    {
        // The cache must be emptied before the route opens, or the controllers would be answered
        // from the previous test's data and injected faults would never be met.
        registry().find<InMemoryCacheService>()->clearAll();
        // Replacing the whole stack closes a "/billing" left by the test before, so the route is
        // entered anew.
        Navigator::instance()->offAllNamed(QStringLiteral("/home"));
        Navigator::instance()->toNamed(QStringLiteral("/billing"));
        // Registration is awaited first, because the next condition uses the controller it finds.
        QTRY_VERIFY(registry().isRegistered<BillingController>());
        // The subscription, the plans and the transactions load separately, so all three flags
        // must be down before the summary is complete.
        QTRY_VERIFY_WITH_TIMEOUT(!billing()->subscriptionLoading() && !billing()->plansLoading() &&
                                     !billing()->transactionsLoading(),
                                 20000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(service.start(), qPrintable(service.errorText()));
        test::useService(service);
        registry().put<InMemoryCacheService>(std::make_unique<InMemoryCacheService>());
        InitialBindings::dependencies();
        Navigator::instance()->setRoutes(AppPages::routes());

        // Signs in at the service without the login form, then hands the pair to the app as saved
        // credentials with an empty profile.
        const auto [access, refresh] = service.signIn();
        QVERIFY(!access.isEmpty());
        accessToken = access;
        test::waitForTask(AuthController::to()->saveCredentials(access, refresh, Profile{}));
    }

    void cleanupTestCase() { registry().clear(); }

    void init()
    {
        // Comes before openBilling(), so that a fault not used up by the previous test cannot
        // spoil the loads of this one.
        service.dev("DELETE", QStringLiteral("faults"));
        openBilling();
    }

    void theSummaryShowsTheDemoAccount()
    {
        QVERIFY(!billing()->isLoading());
        QCOMPARE(billing()->selectedSection(), 0);
        QCOMPARE(billing()->subscription()->planName, QStringLiteral("Professional"));
        QCOMPARE(billing()->plans().size(), 3);
        QCOMPARE(billing()->recentTransactions().size(), 5);
        const auto &usage = billing()->usageSummary();
        // The usage summary has to agree with the subscription it is taken from, so the figures
        // are compared with each other and not with fixed numbers.
        QCOMPARE(usage.aiPhotoSharingLimit, billing()->subscription()->aiPhotoSharingLimit);
        QCOMPARE(usage.digitalGalleryUsed, billing()->subscription()->digitalGalleryUsed);

        billing()->onNavItemSelected(3);
        QCOMPARE(billing()->selectedSection(), 3);
        billing()->showHelp();
        QCOMPARE(Notifier::instance()->snackbarMessage(),
                 QStringLiteral("Billing help documentation coming soon"));
    }

    void theSubscriptionSectionShowsTheDemoSubscription()
    {
        // This wait is for the subscription controller's own load, which the flags checked in
        // openBilling() do not cover.
        QTRY_VERIFY_WITH_TIMEOUT(!subscription()->isLoading(), 20000);
        QCOMPARE(subscription()->planName(), QStringLiteral("Professional"));
        QCOMPARE(subscription()->businessName(), QStringLiteral("Lumen & Co. Studio"));
        QCOMPARE(subscription()->statusText(), QStringLiteral("ACTIVE"));
        QVERIFY(subscription()->canCancel());
        QVERIFY(subscription()->startDate().contains(u'/'));
        // Needed beside the check for a slash, since the placeholder contains slashes too and
        // would pass that one.
        QVERIFY(subscription()->startDate() != QStringLiteral("--/--/--"));
        // Ten AI events, unlimited selections and galleries.
        const FeatureUsage ai = subscription()->aiPhotoSharing();
        QCOMPARE(ai.limit, qint64(10));
        // With a limit of 10 each event is ten percent: 3 used would give 30. The factor is
        // written out so that the test does not depend on how many events the demo account has
        // used.
        QCOMPARE(ai.percentage, double(ai.used) * 10);
        QVERIFY(subscription()->digitalGallery().unlimited);
        QCOMPARE(subscription()->digitalGallery().percentageText, QStringLiteral("Unlimited"));
        // Unlimited affects the limit and the percentage, while the used count is still reported.
        QVERIFY(subscription()->digitalGallery().used > 0);

        subscription()->cancelSubscription();
        // An information dialog opens as a route of its own; nothing is sent.
        QTRY_VERIFY(Navigator::instance()->currentRoute() != QStringLiteral("/billing"));
        Navigator::instance()->back();
        QTRY_COMPARE(Navigator::instance()->currentRoute(), QStringLiteral("/billing"));
    }

    // The summary as the service might send it: every known status, one it does not know, none.
    void theStatusChipNamesTheStatus_data()
    {
        QTest::addColumn<QJsonValue>("status");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("canCancel");
        // Cancelling is offered for an active or trialing subscription and for none of the other
        // rows.
        QTest::newRow("active") << QJsonValue("active") << "active"
                                << "ACTIVE" << true;
        QTest::newRow("trialing") << QJsonValue("trialing") << "trialing"
                                  << "TRIAL" << true;
        QTest::newRow("canceled") << QJsonValue("canceled") << "canceled"
                                  << "CANCELED" << false;
        QTest::newRow("expired") << QJsonValue("expired") << "expired"
                                 << "EXPIRED" << false;
        QTest::newRow("pending") << QJsonValue("pending") << "pending"
                                 << "PENDING" << false;
        // The key falls back to "unknown", but the chip still shows the service's own word in
        // capitals.
        QTest::newRow("unknown") << QJsonValue("suspended") << "unknown"
                                 << "SUSPENDED" << false;
        // Keys are matched with their case: "Active" reads the same on the chip as the known
        // status, yet it counts as unknown and cannot be cancelled.
        QTest::newRow("capitalised") << QJsonValue("Active") << "unknown"
                                     << "ACTIVE" << false;
        // A default QJsonValue is null, which the test below takes as a sign to leave the key out.
        QTest::newRow("missing") << QJsonValue() << "unknown"
                                 << "UNKNOWN" << false;
    }
    void theStatusChipNamesTheStatus()
    {
        QFETCH(QJsonValue, status);
        QFETCH(QString, key);
        QFETCH(QString, text);
        QFETCH(bool, canCancel);
        // Lets the first load finish, so that its answer can neither use up the injected one nor
        // arrive after it.
        QTRY_VERIFY_WITH_TIMEOUT(!subscription()->isLoading(), 20000);
        // Without this the load below would be answered from the cache and would not see the
        // injected summary.
        registry().find<InMemoryCacheService>()->clearAll();
        // Three cases in one answer: 12 of 10 is over the limit, 3 with limit 0 is unlimited, and
        // 8 of 10 is close to the limit. Plan name, business name and end date are missing on
        // purpose, to bring out the fallbacks.
        QJsonObject summary{{"ai_photo_sharing_limit", 10}, {"ai_photo_sharing_used", 12},
                            {"photo_selection_limit", 0},   {"photo_selection_used", 3},
                            {"digital_gallery_limit", 10},  {"digital_gallery_used", 8}};
        if (!status.isNull())
            summary.insert("status", status);
        inject({{"path", "billing/subscriptions/summary"}, {"status", 200}, {"body", summary}});
        test::waitForTask(subscription()->loadSubscription(), 30s);
        QCOMPARE(subscription()->statusKey(), key);
        QCOMPARE(subscription()->statusText(), text);
        QCOMPARE(subscription()->canCancel(), canCancel);
        // Without the keys: the fallbacks.
        QCOMPARE(subscription()->planName(), QStringLiteral("Current Plan"));
        QCOMPARE(subscription()->businessName(), QStringLiteral("Not available"));
        QCOMPARE(subscription()->endDate(), QStringLiteral("--/--/--"));
        // 12 of 10 is clamped; limit 0 reads unlimited and counts 0.
        QCOMPARE(subscription()->aiPhotoSharingPercentage(), 100.0);
        // The unclamped figure stays available next to the clamped one: 12 / 10 * 100 = 120.
        QCOMPARE(subscription()->aiPhotoSharing().usagePercentage, 120.0);
        QCOMPARE(subscription()->photoSelectionPercentage(), 0.0);
        QCOMPARE(subscription()->photoSelection().limitText, QStringLiteral("Unlimited"));
        // 8 of 10 is 80 percent, which already counts as a warning although the limit is not
        // reached.
        QCOMPARE(subscription()->digitalGallery().level, QStringLiteral("warning"));
    }

    void thePlansMarkTheCurrentOne()
    {
        QTRY_VERIFY_WITH_TIMEOUT(!plans()->isLoading(), 20000);
        PlanListModel *model = plans()->plans();
        QCOMPARE(model->rowCount(), 3);
        // The id is taken from the billing controller's subscription and not from the plan list,
        // so the checks below show that the two sources agree.
        const QString professional = billing()->subscription()->planId.value();
        QVERIFY(plans()->isCurrentPlan(professional));
        // The current plan starts out as the selected one.
        QVERIFY(plans()->isPlanSelected(professional));
        int currentRows = 0;
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex at = model->index(row);
            const bool current = model->data(at, PlanListModel::CurrentRole).toBool();
            // The bool adds 1 for each row marked as current. The comparison in the loop would
            // also pass if no row carried the id, or if two did, and the count of 1 after it rules
            // both out.
            currentRows += current;
            QCOMPARE(current,
                     model->data(at, PlanListModel::PlanIdRole).toString() == professional);
            QCOMPARE(model->data(at, PlanListModel::PopularRole).toBool(),
                     model->data(at, PlanListModel::NameRole).toString() ==
                         QStringLiteral("Professional"));
        }
        QCOMPARE(currentRows, 1);

        // Selecting only moves the highlight.
        const QString starter = model->data(model->index(0), PlanListModel::PlanIdRole).toString();
        // Selected and current are separate: after this call the starter plan is highlighted,
        // while the professional plan remains the current one.
        plans()->selectPlan(starter);
        QVERIFY(plans()->isPlanSelected(starter));
        QVERIFY(!plans()->isPlanSelected(professional));
        QVERIFY(plans()->isCurrentPlan(professional));
        QVERIFY(model->data(model->index(0), PlanListModel::SelectedRole).toBool());
    }

    void withoutASubscriptionTheFirstPlanIsSelected()
    {
        // init() has already loaded the demo subscription, so the cache is emptied and the route
        // opened a second time with the fault in place.
        registry().find<InMemoryCacheService>()->clearAll();
        // Five refusals are prepared so that repeated reads of the summary are refused as well and
        // the subscription does not turn up halfway through.
        inject({{"path", "billing/subscriptions/summary"},
                {"status", 404},
                {"count", 5},
                {"body", QJsonObject{{"result", false},
                                     {"message", "Subscription not found."},
                                     {"error_code", "not_found"}}}});
        Navigator::instance()->offAllNamed(QStringLiteral("/home"));
        Navigator::instance()->toNamed(QStringLiteral("/billing"));
        QTRY_VERIFY(registry().isRegistered<BillingController>());
        QTRY_VERIFY_WITH_TIMEOUT(!plans()->isLoading(), 20000);
        QCOMPARE(plans()->plans()->rowCount(), 3);
        // The expected id is read from row 0 of the model, so the test does not depend on which
        // plan the service lists first.
        const QString first = plans()
                                  ->plans()
                                  ->data(plans()->plans()->index(0), PlanListModel::PlanIdRole)
                                  .toString();
        QCOMPARE(plans()->selectedPlanId(), first);
        // The first plan is merely a default selection. Without a subscription no row may be
        // marked as current.
        for (int row = 0; row < 3; ++row)
            QVERIFY(!plans()
                         ->plans()
                         ->data(plans()->plans()->index(row), PlanListModel::CurrentRole)
                         .toBool());

        // The subscription controller meets the same 404, and the message in the snackbar is the
        // one from the answer's body.
        QTRY_VERIFY_WITH_TIMEOUT(!subscription()->isLoading(), 20000);
        QVERIFY(!subscription()->hasSubscription());
        QVERIFY(!subscription()->canCancel());
        QCOMPARE(Notifier::instance()->snackbarMessage(),
                 QStringLiteral("Subscription not found."));
    }

    void thePagerReachesAllTwentyFiveTransactions()
    {
        TransactionController *list = history();
        QTRY_VERIFY_WITH_TIMEOUT(!list->isLoading(), 20000);
        // Pages hold 10 rows, so 25 transactions need 3 pages and the list grows from 10 to 20 to
        // 25. Each next page is added to the rows already there.
        QCOMPARE(list->transactions()->rowCount(), 10);
        QCOMPARE(list->currentPage(), 1);
        QCOMPARE(list->totalPages(), 3);
        QCOMPARE(list->totalCount(), 25);
        test::waitForTask(list->loadNextPage(), 30s);
        QCOMPARE(list->transactions()->rowCount(), 20);
        test::waitForTask(list->loadNextPage(), 30s);
        QCOMPARE(list->transactions()->rowCount(), 25);
        QCOMPARE(list->currentPage(), 3);
        // Every page is new: no transaction twice.
        QSet<QString> ids;
        // The row count alone would not notice a page that was delivered twice. A set keeps one
        // copy of each id, so 25 entries mean 25 different transactions.
        for (const Transaction &t : list->transactions()->transactions())
            ids.insert(t.id);
        QCOMPARE(ids.size(), 25);
        // A call on the last page must change nothing, and it must leave the loading flag down so
        // that the pager is not stuck.
        test::waitForTask(list->loadNextPage(), 30s);
        QCOMPARE(list->transactions()->rowCount(), 25);
        QCOMPARE(list->currentPage(), 3);
        QVERIFY(!list->isLoadingMore());

        // Back to the first page.
        test::waitForTask(list->refreshTransactions(), 30s);
        QCOMPARE(list->transactions()->rowCount(), 10);
        QCOMPARE(list->currentPage(), 1);
    }

    void aNextPageWaitsForTheFirstPage()
    {
        registry().find<InMemoryCacheService>()->clearAll();
        // Holds back one request for 800 ms, which keeps the first page loading while the next one
        // is asked for.
        inject({{"path", "billing/transactions"}, {"delay_ms", 800}, {"count", 1}});
        TransactionController *list = history(); // the first page is on its way, held back
        QVERIFY(list->isLoading());
        // The call ends without fetching anything: the list must hold 10 rows on page 1
        // afterwards, not a second page added to a first that has not arrived.
        test::waitForTask(list->loadNextPage(), 30s);
        QTRY_VERIFY_WITH_TIMEOUT(!list->isLoading(), 20000);
        QCOMPARE(list->transactions()->rowCount(), 10);
        QCOMPARE(list->currentPage(), 1);
    }

    void aRefreshDropsTheAnswerOfThePageItReplaced()
    {
        TransactionController *list = history();
        QTRY_VERIFY_WITH_TIMEOUT(!list->isLoading(), 20000);
        // With the second page out of the cache, the request below has to go to the service, where
        // the delay is waiting for it.
        registry().find<InMemoryCacheService>()->clearAll();
        // The count of 1 is used up by the next page, so the refresh that follows is not held back
        // and overtakes it.
        inject({{"path", "billing/transactions"}, {"delay_ms", 1500}, {"count", 1}});
        QCoro::Task<> nextPage = list->loadNextPage(); // held back by the service
        // True without waiting, because a QCoro task runs from the moment it is called up to its
        // first suspension.
        QVERIFY(list->isLoadingMore());
        test::waitForTask(list->refreshTransactions(), 30s);
        QCOMPARE(list->transactions()->rowCount(), 10);
        // Waits until the delayed answer has been dealt with. Checking before that would prove
        // nothing, since the late page could still be added afterwards. The task can be moved but
        // not copied, hence std::move.
        test::waitForTask(std::move(nextPage), 30s);
        // The late second page did not land in the refreshed list.
        QCOMPARE(list->transactions()->rowCount(), 10);
        QCOMPARE(list->currentPage(), 1);
        QVERIFY(!list->isLoading());
        QVERIFY(!list->isLoadingMore());
        // The dropped answer must not count as a page: the next one fetched is page 2, and the
        // list has 20 rows, not 30.
        test::waitForTask(list->loadNextPage(), 30s);
        QCOMPARE(list->transactions()->rowCount(), 20);
        QCOMPARE(list->currentPage(), 2);
    }

    void aFailedRefreshIsNotAnEmptyHistory()
    {
        TransactionController *list = history();
        QTRY_VERIFY_WITH_TIMEOUT(!list->isLoading(), 20000);
        // A single failure: the first refresh meets it and the second one succeeds, which must
        // also clear the failed state.
        inject({{"path", "billing/transactions"}, {"status", 500}, {"count", 1}});
        test::waitForTask(list->refreshTransactions(), 30s);
        QCOMPARE(list->transactions()->rowCount(), 0);
        // Zero rows look the same as an account without transactions. This flag is what tells the
        // two apart.
        QVERIFY(list->loadFailed());
        QCOMPARE(Notifier::instance()->snackbarMessage(), QStringLiteral("Injected fault."));
        test::waitForTask(list->refreshTransactions(), 30s);
        QVERIFY(!list->loadFailed());
        QCOMPARE(list->transactions()->rowCount(), 10);
    }

    void aRowOpensItsDetails()
    {
        TransactionController *list = history();
        QTRY_VERIFY_WITH_TIMEOUT(!list->isLoading(), 20000);
        const Transaction &row = list->transactions()->transactions().at(4);
        test::waitForTask(list->viewTransactionDetails(row.id), 30s);
        // Loading details uses the same flag as the list, so it has to be down again after success
        // and, further below, after an unknown id.
        QVERIFY(!list->isLoading());
        QCOMPARE(list->selectedTransactionId(), row.id);
        QCOMPARE(list->selectedTransaction()->invoiceNumber, row.invoiceNumber);
        QCOMPARE(list->selectedTransactionInfo().amountText, BillingText::amount(row.amount));
        list->closeTransactionDetails();
        QVERIFY(!list->hasSelectedTransaction());

        // An id the service does not know must leave no selection behind and must not disturb the
        // rows already loaded.
        test::waitForTask(list->viewTransactionDetails(QStringLiteral("no-such-id")), 30s);
        QVERIFY(!list->hasSelectedTransaction());
        QVERIFY(!list->isLoading());
        QCOMPARE(list->transactions()->rowCount(), 10);
    }

    // Usage changes (here: AI delivery switched on for one more project) show after "Refresh"
    // although the old summary is still in the cache, in every section already shown.
    void refreshShowsTheServiceAsItIsNow()
    {
        // Both section controllers are created and loaded before the change, since the refresh is
        // meant to reach sections that already hold old data.
        QTRY_VERIFY_WITH_TIMEOUT(!subscription()->isLoading(), 20000);
        TransactionController *list = history();
        QTRY_VERIFY_WITH_TIMEOUT(!list->isLoading(), 20000);
        const qint64 usedBefore = subscription()->aiPhotoSharing().used;

        const QJsonObject state = service.dev("GET", QStringLiteral("state")).json.object();
        // Sent straight to the service with the token from initTestCase(), so the app and its
        // cache learn nothing of the change. Nothing here switches the project off again, so usage
        // stays one higher for the rest of the run. A relative path replaces whatever follows the
        // last slash of the base URL, which must therefore end in one.
        const auto activated = service.request(
            "POST", service.baseUrl().resolved(QUrl("ai/services/")),
            {{"event_id", state.value("project_without_ai_id")}}, accessToken.toUtf8());
        QCOMPARE(activated.status, 201);
        // Within the cache lifetime a plain read still answers from before.
        test::waitForTask(subscription()->loadSubscription(), 30s);
        QCOMPARE(subscription()->aiPhotoSharing().used, usedBefore);

        test::waitForTask(billing()->refreshBillingData(), 60s);
        // The billing controller's own figures must be new as soon as its refresh has ended. The
        // section controllers may follow a little later, so they are waited for.
        QCOMPARE(billing()->usageSummary().aiPhotoSharingUsed, usedBefore + 1);
        QTRY_COMPARE(subscription()->aiPhotoSharing().used, usedBefore + 1);
        QTRY_VERIFY(!subscription()->isLoading());
        // Follows from the limit of 10: if 3 were used before, 4 are used now and the result is
        // 40.
        QCOMPARE(subscription()->aiPhotoSharingPercentage(), double(usedBefore + 1) * 10);
        QTRY_VERIFY_WITH_TIMEOUT(!list->isLoading(), 20000);
        QCOMPARE(list->transactions()->rowCount(), 10);
    }

    void leavingTheRouteDeletesItsControllers()
    {
        // These three calls are made for their effect: looking the controllers up creates them, so
        // there is something for the route to delete.
        history();
        plans();
        subscription();
        Navigator::instance()->back();
        QTRY_VERIFY(!registry().isRegistered<BillingController>());
        // Checked without a wait: when the billing controller is gone, the section controllers
        // must be gone as well.
        QVERIFY(!registry().isRegistered<SubscriptionController>());
        QVERIFY(!registry().isRegistered<PlanController>());
        QVERIFY(!registry().isRegistered<TransactionController>());
        QCOMPARE(Navigator::instance()->currentRoute(), QStringLiteral("/home"));
    }
};

// No GUI application is created, which suits a test that works on controllers and models alone.
// The moc file included below belongs to the Q_OBJECT class defined above.
QTEST_GUILESS_MAIN(BillingServiceTest)
#include "BillingServiceTest.moc"
