// The billing screens in the real root window, signed in against the stand-in service: the
// side navigation and plan grid at three window widths, the plan cards' badges and highlight,
// the history table with its pager and row details, and the usage bars and table.

#include "app/auth/AuthController.h"
#include "app/billing/BillingController.h"
#include "app/billing/TransactionController.h"
#include "app/navigation/Navigator.h"
#include "core/InMemoryCacheService.h"
#include "core/Registry.h"
#include "support/QuickItems.h"
#include "support/ServiceProcess.h"
#include "support/TaskWait.h"
#include "support/app/AppUnderTest.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// Keeps the QML module's plugin in a statically linked program; the engine needs it to load the
// window.
Q_IMPORT_QML_PLUGIN(PivraPlugin)

using namespace pivra;

// Signs in once and keeps the billing page open for the whole run. The first test reads the
// section that opens by default, so it has to stay first; the others choose their section
// themselves. A test that changes the width sets it back to 1200, as the rest expect the layout of
// that size.
class BillingUiTest : public QObject
{
    Q_OBJECT

    test::ServiceProcess service;
    QQmlApplicationEngine *engine = nullptr;
    QQuickWindow *window = nullptr;

    QQuickItem *findVisible(const QString &objectName) const
    {
        return test::findVisible(window, objectName);
    }
    QList<QQuickItem *> allVisible(const QString &objectName) const
    {
        return test::visibleItems(window->contentItem(), objectName);
    }
    QString textOf(const QString &objectName) const { return test::textOf(window, objectName); }
    BillingController *billing() { return ServiceRegistry::instance().find<BillingController>(); }

    // The platform may apply a new size later, so this waits until the window reports it.
    void resize(int width)
    {
        window->resize(width, 720);
        QTRY_COMPARE(window->width(), width);
    }
    // Clicks the navigation entry and waits for the controller to report the section: 1 is the
    // plans, 2 the transactions and 3 the usage. The page's data may still be loading when this
    // returns, so callers wait for the items they need.
    void showSection(const char *navItem, int section)
    {
        QQuickItem *item = findVisible(QString::fromLatin1(navItem));
        QVERIFY(item);
        test::click(item);
        QTRY_COMPARE(billing()->selectedSection(), section);
    }
    // Through the button's own signal: the pager may lie below the visible part of the page.
    static void press(QQuickItem *button) { QMetaObject::invokeMethod(button, "clicked"); }
    // A card of the plan grid by the plan's name.
    QQuickItem *planCard(const QString &name)
    {
        // Finds the label with the plan's name, then climbs through its parents to the first item
        // that has a planId property, which is the card. Starting from the label avoids relying on
        // the order of the cards.
        for (QQuickItem *label : allVisible(QStringLiteral("planName"))) {
            if (label->property("text").toString() != name)
                continue;
            for (QQuickItem *item = label; item; item = item->parentItem())
                if (item->property("planId").isValid())
                    return item;
        }
        // Reached when no visible label has the name, for example before the plans are loaded.
        return nullptr;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(service.start(), qPrintable(service.errorText()));
        test::useService(service);
        engine = new QQmlApplicationEngine;
        window = test::showAppWindow(*engine);
        QVERIFY(window);

        const auto [access, refresh] = service.signIn();
        QVERIFY(!access.isEmpty());
        // Stores the sign-in through the app's own controller, with an empty profile, and waits
        // for it to finish before a page that needs the token is opened.
        test::waitForTask(AuthController::to()->saveCredentials(access, refresh, Profile{}));
        // Home becomes the only page and billing is put on top of it, as when a user comes from
        // the home page.
        Navigator::instance()->offAllNamed(QStringLiteral("/home"));
        Navigator::instance()->toNamed(QStringLiteral("/billing"));
        QTRY_VERIFY(ServiceRegistry::instance().isRegistered<BillingController>());
        QTRY_VERIFY_WITH_TIMEOUT(findVisible(QStringLiteral("subscriptionCard")), 20000);
        // The page slides in over the home page: click once it is in place.
        test::waitForPages(window);
    }

    void cleanupTestCase()
    {
        // The QML objects go before the registry, since they may still use its controllers.
        delete engine;
        ServiceRegistry::instance().clear();
    }

    void theSubscriptionSectionShowsTheDemoPlan()
    {
        QCOMPARE(textOf(QStringLiteral("subscriptionPlanName")), QStringLiteral("Professional"));
        QCOMPARE(textOf(QStringLiteral("subscriptionStatusText")), QStringLiteral("ACTIVE"));
        // One bar for each of the three limited resources of the plan.
        QCOMPARE(allVisible(QStringLiteral("usageBar")).size(), 3);
        QVERIFY(findVisible(QStringLiteral("cancelSubscriptionButton")));
        // At 1200 the navigation shows icons only.
        QCOMPARE(qRound(findVisible(QStringLiteral("billingSideNavigation"))->width()), 60);
        QVERIFY(!findVisible(QStringLiteral("billingNavHeading")));
    }

    // The rows stand on both sides of the boundary: 1200 still has two columns and the narrow
    // navigation of 60, while one pixel more gives three columns and the wide one of 240.
    void thePlanGridFollowsTheWindowWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("navigation");
        QTest::newRow("800") << 800 << 1 << 60;
        QTest::newRow("1200") << 1200 << 2 << 60;
        QTest::newRow("1201") << 1201 << 3 << 240;
    }
    void thePlanGridFollowsTheWindowWidth()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        QFETCH(int, navigation);
        showSection("billingNavPlans", 1);
        QTRY_VERIFY_WITH_TIMEOUT(findVisible(QStringLiteral("planGrid")), 30000);
        resize(width);
        // Both values are retried, because the layout follows the new width a little later. The
        // navigation's width is rounded, as it is a floating-point number.
        QTRY_COMPARE(findVisible(QStringLiteral("planGrid"))->property("columns").toInt(), columns);
        QTRY_COMPARE(qRound(findVisible(QStringLiteral("billingSideNavigation"))->width()),
                     navigation);
        // Runs when the checks above have passed; a failed check returns earlier and leaves the
        // width as it is.
        resize(1200);
    }

    void planCardsCarryTheirBadgesAndHighlight()
    {
        showSection("billingNavPlans", 1);
        // Waits for the cards themselves, since planCard() looks once and does not retry.
        QTRY_COMPARE(allVisible(QStringLiteral("planName")).size(), 3);
        QQuickItem *professional = planCard(QStringLiteral("Professional"));
        QQuickItem *starter = planCard(QStringLiteral("Starter"));
        QVERIFY(professional && starter);
        // The demo account is on the Professional plan, so that card is both the current one and
        // the one selected at first.
        QVERIFY(test::findVisible(professional, QStringLiteral("popularBadge")));
        QVERIFY(test::findVisible(professional, QStringLiteral("currentBadge")));
        QVERIFY(test::findVisible(professional, QStringLiteral("currentPlanButton")));
        QVERIFY(test::findVisible(professional, QStringLiteral("planSelectedMark")));
        QVERIFY(!test::findVisible(starter, QStringLiteral("popularBadge")));
        QVERIFY(!test::findVisible(starter, QStringLiteral("currentBadge")));
        QCOMPARE(test::textOf(starter, QStringLiteral("planPrice")), QStringLiteral("₹999.0"));

        // Selecting a plan is not buying it: the highlight moves to Starter, while the "current"
        // badge stays on Professional.
        test::click(starter);
        QTRY_VERIFY(test::findVisible(starter, QStringLiteral("planSelectedMark")));
        QVERIFY(!test::findVisible(professional, QStringLiteral("planSelectedMark")));
        QVERIFY(test::findVisible(professional, QStringLiteral("currentBadge")));
    }

    void theHistoryPagesThroughAllTransactions()
    {
        showSection("billingNavTransactions", 2);
        // Twenty-five transactions at ten a page make three pages.
        QTRY_COMPARE_WITH_TIMEOUT(allVisible(QStringLiteral("tableRow")).size(), 10, 20000);
        QCOMPARE(textOf(QStringLiteral("pageLabel")), QStringLiteral("Page 1 of 3"));
        QQuickItem *previous = findVisible(QStringLiteral("previousPageButton"));
        QQuickItem *next = findVisible(QStringLiteral("nextPageButton"));
        QVERIFY(!previous->isEnabled());
        QVERIFY(next->isEnabled());

        press(next);
        QTRY_COMPARE_WITH_TIMEOUT(textOf(QStringLiteral("pageLabel")),
                                  QStringLiteral("Page 2 of 3"), 20000);
        // The button has to be enabled again before the next press, as a press on a disabled one
        // is expected to do nothing.
        QTRY_VERIFY(next->isEnabled());
        press(next);
        QTRY_COMPARE_WITH_TIMEOUT(textOf(QStringLiteral("pageLabel")),
                                  QStringLiteral("Page 3 of 3"), 20000);
        // Rows add up from page to page and are not replaced, so the third page shows 10 + 10 + 5
        // = 25.
        QTRY_COMPARE(allVisible(QStringLiteral("tableRow")).size(), 25);
        QVERIFY(!next->isEnabled());
        // press() emits the signal directly, which works on a disabled button too, so this checks
        // that the handler itself ignores it on the last page.
        press(next); // does nothing
        QCOMPARE(allVisible(QStringLiteral("tableRow")).size(), 25);

        // A row opens its details.
        auto *history = ServiceRegistry::instance().find<TransactionController>();
        QMetaObject::invokeMethod(allVisible(QStringLiteral("tableRow")).first(), "clicked");
        QTRY_VERIFY_WITH_TIMEOUT(findVisible(QStringLiteral("transactionDetails")), 20000);
        // The first visible row must open the first transaction of the controller's list, so the
        // table keeps that list's order.
        QCOMPARE(history->selectedTransaction()->id,
                 history->transactions()->transactions().first().id);
        press(findVisible(QStringLiteral("closeTransactionDetails")));
        QTRY_VERIFY(!findVisible(QStringLiteral("transactionDetails")));

        // Back to the first page.
        QTRY_VERIFY(previous->isEnabled());
        press(previous);
        QTRY_COMPARE_WITH_TIMEOUT(textOf(QStringLiteral("pageLabel")),
                                  QStringLiteral("Page 1 of 3"), 20000);
        // Going back to page 1 cuts the list down to ten rows again; there is no stop at page 2.
        QTRY_COMPARE(allVisible(QStringLiteral("tableRow")).size(), 10);
    }

    void theUsageSectionShowsBarsAndTable()
    {
        showSection("billingNavUsage", 3);
        QTRY_VERIFY_WITH_TIMEOUT(findVisible(QStringLiteral("usageCard")), 20000);
        const QList<QQuickItem *> bars = allVisible(QStringLiteral("usageOverviewBar"));
        // The order matters below: AI events first, then selections and galleries. A limited
        // resource shows a percentage, an unlimited one the word.
        QCOMPARE(bars.size(), 3);
        // Professional: ten AI events; unlimited selections and galleries.
        QVERIFY(bars.at(0)->property("label").toString().endsWith(u'%'));
        QCOMPARE(bars.at(1)->property("label").toString(), QStringLiteral("Unlimited"));
        QCOMPARE(bars.at(2)->property("label").toString(), QStringLiteral("Unlimited"));
        QQuickItem *table = findVisible(QStringLiteral("usageTable"));
        // The history table names its rows tableRow as well, so the count is taken inside the
        // usage table.
        QCOMPARE(test::visibleItems(table, QStringLiteral("tableRow")).size(), 5);
    }
};

// Q_OBJECT in a .cpp file needs its meta-object code included here, after the class.
QTEST_MAIN(BillingUiTest)
#include "BillingUiTest.moc"
