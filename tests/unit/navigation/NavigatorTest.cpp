/*
 * Checks that the Navigator keeps three things in step: its stack of routes, the controllers that
 * the routes put in the ServiceRegistry, and the signals it sends to the view. Controllers log
 * their start and end, and a message handler adds the observer's lines to the same list, so
 * g_events shows the order across both. The routes are installed once for the process-wide
 * navigator; init() then returns to "/home" and empties the log before each test.
 */
#include "app/navigation/Navigator.h"
#include "core/Registry.h"

#include <QSignalSpy>
#include <QTest>

using namespace pivra;

namespace {

// Some tests empty it again after their own set-up, so that only the step under test is compared.
QStringList g_events; // what bindings, hooks and the observer did, in order

// A controller that logs its life cycle. The name tells instances apart in the log, and the
// QObject base lets a screen receive it as a plain QObject pointer.
class ScreenController : public QObject, public Registrable
{
public:
    explicit ScreenController(QString name)
        : name(std::move(name))
    {
    }
    void onInit() override { g_events << QStringLiteral("init %1").arg(name); }
    void onClose() override { g_events << QStringLiteral("close %1").arg(name); }
    QString name;
};
// Behaves like its base but is a type of its own. The registry looks objects up by type, so a form
// can be registered beside the workspace's ScreenController without taking its place.
class FormController : public ScreenController
{
public:
    using ScreenController::ScreenController;
};
// A Service, unlike the two controllers above: it is expected to stay registered when the route
// that put it there is popped.
class QueueService : public QObject, public Service
{
public:
    void onClose() override { g_events << QStringLiteral("close service"); }
};

// Kept both to pass other messages on and to restore the handler at the end.
QtMessageHandler g_previousHandler = nullptr;
// qInstallMessageHandler takes a plain function pointer, which cannot carry state, so the log and
// the previous handler are globals. Messages that are not the observer's must be passed on,
// because Qt Test's own handler is what makes QTest::ignoreMessage work.
void captureObserver(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.startsWith(QStringLiteral("AppNavigatorObserver")))
        g_events << message;
    else if (g_previousHandler)
        g_previousHandler(type, context, message);
}

// The screen address is derived from the name, so "/home" gives "qrc:/test/home.qml". The tests
// read names, signals and the registry, so no such file has to exist. Without a binding the
// function member stays empty.
RouteDefinition route(const QString &name, std::function<void(const RouteEntry &)> binding = {})
{
    RouteDefinition definition;
    definition.name = name;
    definition.screen = QUrl(QStringLiteral("qrc:/test") + name + QStringLiteral(".qml"));
    definition.binding = std::move(binding);
    return definition;
}

} // namespace

class NavigatorTest : public QObject
{
    Q_OBJECT

    Navigator *nav = Navigator::instance();
    ServiceRegistry &registry = ServiceRegistry::instance();

private Q_SLOTS:
    void initTestCase()
    {
        g_previousHandler = qInstallMessageHandler(captureObserver);
        QList<RouteDefinition> routes;
        routes << route(QStringLiteral("/splash"), [](const RouteEntry &) {
            ServiceRegistry::instance().put(std::make_unique<ScreenController>(QStringLiteral("splash")));
        });
        routes << route(QStringLiteral("/home"));
        RouteDefinition project = route(QStringLiteral("/project"), [](const RouteEntry &) {
            ServiceRegistry::instance().put(std::make_unique<ScreenController>(QStringLiteral("project")));
        });
        // Runs after the binding, so find() meets the controller that the binding has just put
        // there. The log entry marks that moment for the order check.
        project.screenProperties = [](const RouteEntry &entry) {
            g_events << QStringLiteral("screen built with %1").arg(entry.argument.toString());
            return QVariantMap{{QStringLiteral("controller"),
                                QVariant::fromValue<QObject *>(ServiceRegistry::instance().find<ScreenController>())}};
        };
        routes << project;
        routes << route(QStringLiteral("/project/edit"), [](const RouteEntry &) {
            ServiceRegistry::instance().put(std::make_unique<FormController>(QStringLiteral("form")));
        });
        routes << route(QStringLiteral("/project/manage-gallery"), [](const RouteEntry &) {
            // The binding runs on each visit, so a second visit offers a new QueueService while
            // the first is still registered. The gallery test expects the first one to be kept.
            ServiceRegistry::instance().put(std::make_unique<QueueService>(), QStringLiteral("gallery_management"));
            ServiceRegistry::instance().lazyPut<FormController>(
                [] { return std::make_unique<FormController>(QStringLiteral("gallery")); });
        });
        RouteDefinition offline = route(QStringLiteral("/no-connectivity"));
        // Affects userBack() only; back() can still leave the page.
        offline.refusesUserBack = true;
        routes << offline;
        RouteDefinition viewer = route(QStringLiteral("/viewer"));
        // Makes interceptWindowClose() remove this page and keep the window, provided another page
        // lies below it.
        viewer.closesBeforeWindow = true;
        routes << viewer;
        nav->setRoutes(routes);
    }

    void init()
    {
        // Navigation comes before the clearing because it writes to the log itself, for example
        // when controllers left by the previous test are closed.
        nav->offAllNamed(QStringLiteral("/home"));
        g_events.clear();
    }

    void cleanupTestCase()
    {
        nav->offAllNamed(QStringLiteral("/home"));
        registry.clear();
        // The handler goes back last, so observer lines caused by the clean-up still land in the
        // log and not in the test output.
        qInstallMessageHandler(g_previousHandler);
    }

    void pushRunsTheBindingBeforeTheScreenIsBuilt()
    {
        QSignalSpy pushed(nav, &Navigator::pagePushed);
        QVERIFY(nav->toNamed(QStringLiteral("/project"), QStringLiteral("wedding")));
        // The whole list is compared, so the order is part of the rule: the controller starts, the
        // screen's properties are built with the argument, and then the observer reports the push.
        QCOMPARE(g_events, (QStringList{QStringLiteral("init project"),
                                        QStringLiteral("screen built with wedding"),
                                        QStringLiteral("AppNavigatorObserver didPush : /project")}));
        QCOMPARE(pushed.size(), 1);
        // The third argument of the signal is the property map. Its controller must be the very
        // object in the registry, not a second one.
        const QVariantMap properties = pushed.first().at(2).toMap();
        QCOMPARE(properties.value(QStringLiteral("controller")).value<QObject *>(),
                 static_cast<QObject *>(registry.find<ScreenController>()));
        QCOMPARE(nav->routeNames(), (QStringList{QStringLiteral("/home"), QStringLiteral("/project")}));
    }

    void goingBackFromTheFormKeepsTheWorkspaceController()
    {
        nav->toNamed(QStringLiteral("/project"));
        // The address is kept so that the check after back() proves the same object survived, not
        // merely one of the same type.
        auto *workspace = registry.find<ScreenController>();
        nav->toNamed(QStringLiteral("/project/edit"));
        QVERIFY(registry.isRegistered<FormController>());
        g_events.clear();

        QVERIFY(nav->back());
        // The observer reports the pop before the form's controller closes.
        QCOMPARE(g_events, (QStringList{QStringLiteral("AppNavigatorObserver didPop : /project/edit"),
                                        QStringLiteral("close form")}));
        QVERIFY(!registry.isRegistered<FormController>());
        QCOMPARE(registry.find<ScreenController>(), workspace);
        QCOMPARE(nav->currentRoute(), QStringLiteral("/project"));
    }

    void leavingTheGalleryKeepsTheUploadService()
    {
        nav->toNamed(QStringLiteral("/project"));
        nav->toNamed(QStringLiteral("/project/manage-gallery"));
        auto *service = registry.find<QueueService>(QStringLiteral("gallery_management"));
        // Called for its side effect: lazyPut stored only a factory, and this first lookup runs
        // it. Without it no controller would exist and "close gallery" would never be logged.
        registry.find<FormController>(); // the screen builds its controller
        nav->back();
        QVERIFY(!registry.isRegistered<FormController>());
        QVERIFY(g_events.contains(QStringLiteral("close gallery")));

        nav->toNamed(QStringLiteral("/project/manage-gallery"));
        QCOMPARE(registry.find<QueueService>(QStringLiteral("gallery_management")), service);
        QVERIFY(!g_events.contains(QStringLiteral("close service")));
    }

    void clearingTheStackAndReopeningARouteGivesAFreshController()
    {
        nav->offAllNamed(QStringLiteral("/splash"));
        auto *first = registry.find<ScreenController>();
        g_events.clear();
        nav->offAllNamed(QStringLiteral("/splash"));
        auto *second = registry.find<ScreenController>();
        // The old controller is closed only after the new one has started, as the log below shows.
        // Both therefore exist for a while and cannot share an address. The old pointer is
        // compared but never dereferenced.
        QVERIFY(first != second);
        QCOMPARE(g_events, (QStringList{QStringLiteral("init splash"),
                                        QStringLiteral("AppNavigatorObserver didPush : /splash"),
                                        QStringLiteral("close splash")}));
        QCOMPARE(nav->routeNames(), QStringList{QStringLiteral("/splash")});
    }

    void replacingDisposesTheReplacedRoute()
    {
        nav->toNamed(QStringLiteral("/project"));
        QSignalSpy replaced(nav, &Navigator::pageReplaced);
        // Only the top route is replaced. The "/home" from init() stays below it, so the same name
        // is on the stack twice.
        nav->offNamed(QStringLiteral("/home"));
        QVERIFY(!registry.isRegistered<ScreenController>());
        QCOMPARE(nav->routeNames(), (QStringList{QStringLiteral("/home"), QStringLiteral("/home")}));
        QCOMPARE(replaced.size(), 1);
        QCOMPARE(replaced.first().at(3).toBool(), false);
    }

    void backDoesNotRemoveTheLastPage()
    {
        QVERIFY(!nav->back());
        QCOMPARE(nav->routeNames(), QStringList{QStringLiteral("/home")});
    }

    void dialogsAreRoutesAndTheirControllersGoWithThem()
    {
        QSignalSpy opened(nav, &Navigator::dialogOpened);
        QSignalSpy closed(nav, &Navigator::dialogClosed);
        // The controller registered inside this callback belongs to the dialog's route, which is
        // why back() removes it. The returned id is the one dialogClosed must carry.
        const RouteId dialog = nav->openDialog(QStringLiteral("/dialog"), QUrl(), [](RouteId) {
            ServiceRegistry::instance().put(std::make_unique<FormController>(QStringLiteral("text dialog")));
            return QVariantMap();
        });
        QCOMPARE(nav->currentRoute(), QStringLiteral("/dialog"));
        QCOMPARE(opened.size(), 1);

        QVERIFY(nav->back()); // the dialog goes first
        QCOMPARE(closed.size(), 1);
        QCOMPARE(closed.first().at(0).toULongLong(), dialog);
        QVERIFY(!registry.isRegistered<FormController>());
        QCOMPARE(nav->currentRoute(), QStringLiteral("/home"));
        QVERIFY(g_events.contains(QStringLiteral("AppNavigatorObserver didPush : /dialog")));
        QVERIFY(g_events.contains(QStringLiteral("AppNavigatorObserver didPop : /dialog")));
    }

    void clearingTheStackClosesOpenDialogs()
    {
        QSignalSpy closed(nav, &Navigator::dialogClosed);
        // An empty callback is accepted, so a dialog can do without a controller and properties.
        nav->openDialog(QStringLiteral("/dialog"), QUrl(), {});
        nav->offAllNamed(QStringLiteral("/splash"));
        QCOMPARE(closed.size(), 1);
        QCOMPARE(nav->routeNames(), QStringList{QStringLiteral("/splash")});
    }

    void aRouteCanRefuseTheWindowsBackAction()
    {
        nav->toNamed(QStringLiteral("/no-connectivity"));
        QVERIFY(!nav->userBack());
        QCOMPARE(nav->currentRoute(), QStringLiteral("/no-connectivity"));
        QVERIFY(nav->back()); // the program itself may still leave it
        QCOMPARE(nav->currentRoute(), QStringLiteral("/home"));
    }

    void theWindowsCloseClosesAFullScreenPageFirst()
    {
        QVERIFY(!nav->interceptWindowClose()); // an ordinary page lets the window close
        nav->toNamed(QStringLiteral("/project"));
        nav->toNamed(QStringLiteral("/viewer"));
        nav->openDialog(QStringLiteral("/dialog"), QUrl(), {});
        // The stack is "/home", "/project", "/viewer" and "/dialog". One call removes the last two
        // and stops at "/project", an ordinary page, so the next call changes nothing and lets the
        // window close.
        QVERIFY(nav->interceptWindowClose()); // the viewer goes, with the dialog above it
        QCOMPARE(nav->routeNames(),
                 (QStringList{QStringLiteral("/home"), QStringLiteral("/project")}));
        QVERIFY(!nav->interceptWindowClose());
        QCOMPARE(nav->routeNames(),
                 (QStringList{QStringLiteral("/home"), QStringLiteral("/project")}));

        // A full-screen page that is the only one cannot leave: the window closes.
        nav->offAllNamed(QStringLiteral("/viewer"));
        QVERIFY(!nav->interceptWindowClose());
        QCOMPARE(nav->routeNames(), QStringList{QStringLiteral("/viewer")});
    }

    void anUnknownRouteOpensNothing()
    {
        // Has to be set before the call that warns. Qt Test also fails the test if the warning
        // never comes.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no route named")));
        QVERIFY(!nav->toNamed(QStringLiteral("/nowhere")));
        QCOMPARE(nav->routeNames(), QStringList{QStringLiteral("/home")});
    }
};

// A QCoreApplication is enough, because the navigator only announces screens and none is built
// here.
QTEST_GUILESS_MAIN(NavigatorTest)
#include "NavigatorTest.moc"
