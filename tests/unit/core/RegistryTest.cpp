/*
 * Pins down how ServiceRegistry keeps instances by type and optional tag, runs their hooks and
 * ties them to routes. The helper classes count onInit and onClose calls in a HookLog passed by
 * pointer, so the counts can be read after an instance is gone. The registry is shared by the
 * whole process, so init resets the counters and cleanup empties the registry and resets the route
 * between tests. The route tests set a current route, register or look up under it, then dispose
 * that route and check what is left.
 */
#include "core/Registry.h"

#include <QTest>

using namespace pivra;

namespace {

// Counts hook calls across instances, so a test can see which instance ran which hook.
struct HookLog
{
    int inits = 0;
    int closes = 0;
};

// The id tells two instances of one type apart. The log is borrowed and must outlive the instance,
// because onClose writes to it on removal.
class Controller : public Registrable
{
public:
    explicit Controller(HookLog *log, int id = 0)
        : id(id)
        , m_log(log)
    {
    }
    void onInit() override { ++m_log->inits; }
    void onClose() override { ++m_log->closes; }
    int id;

private:
    HookLog *m_log;
};

// Adds no behaviour; being another type gives it another key, so it can be registered untagged
// beside a Controller.
class OtherController : public Controller
{
public:
    using Controller::Controller;
};

// The Service base is what makes the registry keep it: the tests never pass the permanent flag for
// it, yet removal and route disposal leave it in place.
class UploadLikeService : public Service
{
public:
    explicit UploadLikeService(HookLog *log)
        : m_log(log)
    {
    }
    void onInit() override { ++m_log->inits; }
    void onClose() override { ++m_log->closes; }

private:
    HookLog *m_log;
};

struct PlainRepository
{
    int value = 7;
};

} // namespace

class RegistryTest : public QObject
{
    Q_OBJECT

    ServiceRegistry &registry = ServiceRegistry::instance();
    // Hooks write here; members outlive the registry entries that each test leaves behind.
    HookLog first, second, log, controllers, permanents, services, oldLog, newLog;
    int built = 0;
    QStringList order;

private Q_SLOTS:
    void init()
    {
        first = second = log = controllers = permanents = services = oldLog = newLog = HookLog();
        built = 0;
        order.clear();
    }

    // Qt Test calls this after each test function, also after a failed check, so a test that
    // returns early leaves no entries or route to the next one.
    void cleanup()
    {
        registry.clear();
        registry.setCurrentRoute(NoRoute);
    }

    void putRunsCreationHookOnceAndKeepsTheFirstInstance()
    {
        auto *a = registry.put(std::make_unique<Controller>(&first, 1));
        auto *b = registry.put(std::make_unique<Controller>(&second, 2));
        // The return value of put is the registered instance, not necessarily the one handed in:
        // the second call gets the first pointer back, with id 1.
        QCOMPARE(a, b);
        QCOMPARE(b->id, 1);
        QCOMPARE(first.inits, 1);
        QCOMPARE(second.inits, 0); // the dropped instance never starts
        QCOMPARE(second.closes, 0);
    }

    void tagsMakeSeparateEntries()
    {
        auto *plain = registry.put(std::make_unique<Controller>(&log, 1));
        auto *tagged = registry.put(std::make_unique<Controller>(&log, 2), QStringLiteral("gallery_management"));
        QVERIFY(plain != tagged);
        QCOMPARE(registry.find<Controller>(QStringLiteral("gallery_management"))->id, 2);
        QVERIFY(!registry.isRegistered<Controller>(QStringLiteral("other")));
    }

    void lazyFactoryBuildsOnFirstLookupOnly()
    {
        // Registers the key together with a way to build it. The key counts as registered while
        // built is still 0; the first find builds the instance and runs onInit, and the second
        // returns the stored one.
        registry.lazyPut<Controller>([&] {
            ++built;
            return std::make_unique<Controller>(&log);
        });
        QVERIFY(registry.isRegistered<Controller>());
        QCOMPARE(built, 0);
        // This local hides the HookLog member of the same name; the hooks here write to log.
        auto *first = registry.find<Controller>();
        auto *again = registry.find<Controller>();
        QCOMPARE(first, again);
        QCOMPARE(built, 1);
        QCOMPARE(log.inits, 1);
    }

    void lookingUpAnUnknownKeyIsAnError()
    {
        // A missing key throws instead of giving null, so code that is unsure has to ask
        // isRegistered first.
        QVERIFY_THROWS_EXCEPTION(RegistryError, registry.find<PlainRepository>());
    }

    void deleteIsRefusedForPermanentInstancesAndServices()
    {
        registry.put(std::make_unique<Controller>(&log), {}, /*permanent*/ true);
        registry.put(std::make_unique<UploadLikeService>(&log));
        // A refused removal returns false, leaves the entry in place and does not run onClose.
        QVERIFY(!registry.remove<Controller>());
        QVERIFY(!registry.remove<UploadLikeService>());
        QVERIFY(registry.isRegistered<Controller>());
        QVERIFY(registry.isRegistered<UploadLikeService>());
        QCOMPARE(log.closes, 0);
    }

    void deleteRunsTheDisposalHookOfOrdinaryInstances()
    {
        registry.put(std::make_unique<Controller>(&log));
        QVERIFY(registry.remove<Controller>());
        QCOMPARE(log.closes, 1);
        QVERIFY(!registry.isRegistered<Controller>());
        // False also stands for a key that is no longer there, so the result alone does not tell
        // refusal from absence.
        QVERIFY(!registry.remove<Controller>());
    }

    void plainObjectsHaveNoHooks()
    {
        auto *repository = registry.put(std::make_unique<PlainRepository>());
        QCOMPARE(registry.find<PlainRepository>()->value, 7);
        QCOMPARE(repository, registry.find<PlainRepository>());
    }

    void leavingARouteDisposesItsControllersButNotServicesOrPermanents()
    {
        registry.put(std::make_unique<OtherController>(&permanents), {}, true);
        registry.setCurrentRoute(5);
        registry.put(std::make_unique<Controller>(&controllers));
        registry.put(std::make_unique<UploadLikeService>(&services), QStringLiteral("gallery_management"));

        registry.disposeRoute(5);
        QCOMPARE(controllers.closes, 1);
        QVERIFY(!registry.isRegistered<Controller>());
        QVERIFY(registry.isRegistered<UploadLikeService>(QStringLiteral("gallery_management")));
        QVERIFY(registry.isRegistered<OtherController>());
        QCOMPARE(services.closes, 0);
        QCOMPARE(permanents.closes, 0);

        registry.disposeRoute(5); // a second removal finds nothing to dispose
        QCOMPARE(controllers.closes, 1);
    }

    void aServiceRegisteredAgainIsTheRunningInstance()
    {
        registry.setCurrentRoute(3);
        auto *running = registry.put(std::make_unique<UploadLikeService>(&first), QStringLiteral("gallery_management"));
        registry.disposeRoute(3);
        registry.setCurrentRoute(4);
        // The service outlived route 3, so its key is still taken: put drops the new instance
        // before its onInit and returns the running one.
        auto *again = registry.put(std::make_unique<UploadLikeService>(&second), QStringLiteral("gallery_management"));
        QCOMPARE(again, running);
        QCOMPARE(second.inits, 0);
    }

    void aLazyInstanceIsLinkedToTheRouteCurrentAtItsFirstLookup()
    {
        registry.setCurrentRoute(1);
        registry.lazyPut<Controller>([&] { return std::make_unique<Controller>(&log); });
        registry.setCurrentRoute(2);
        registry.find<Controller>();
        // The factory was registered under route 1, but the instance was built under route 2.
        // Disposing route 1 therefore leaves it alone, and disposing route 2 closes it.
        registry.disposeRoute(1);
        QVERIFY(registry.isRegistered<Controller>());
        registry.disposeRoute(2);
        QVERIFY(!registry.isRegistered<Controller>());
        QCOMPARE(log.closes, 1);
    }

    void anUnbuiltFactoryGoesWithTheRouteThatRegisteredIt()
    {
        registry.setCurrentRoute(1);
        registry.lazyPut<Controller>([&] { return std::make_unique<Controller>(&log); });
        registry.disposeRoute(1);
        QVERIFY(!registry.isRegistered<Controller>());
        QCOMPARE(log.inits, 0);
        QCOMPARE(log.closes, 0);
    }

    void accessorPatternReturnsTheSameInstanceUntilItsRouteGoes()
    {
        // Each build takes the next number as its id, so the id shows which call of the factory
        // made an instance.
        auto make = [&] {
            ++built;
            return std::make_unique<Controller>(&log, built);
        };
        registry.setCurrentRoute(9);
        auto *first = registry.findOrPut<Controller>(make);
        QCOMPARE(registry.findOrPut<Controller>(make), first);
        QCOMPARE(built, 1);
        registry.disposeRoute(9);
        registry.setCurrentRoute(10);
        // Route 9 took the first instance with it, so the key is free and the factory runs again:
        // built goes from 1 to 2 and the new id is 2.
        auto *fresh = registry.findOrPut<Controller>(make);
        QCOMPARE(built, 2);
        QCOMPARE(fresh->id, 2);
    }

    void anEntryWaitingToBeReplacedGivesWayAndGoesWithItsRoute()
    {
        // The stack is cleared and the same route opens again: the new route registers the same
        // key while the old route is leaving.
        registry.setCurrentRoute(1);
        registry.put(std::make_unique<Controller>(&oldLog, 1));
        // Marking changes what put does with a taken key. Normally the newcomer is dropped; here
        // the old entry gives way, yet its instance stays open until its own route is disposed.
        registry.markRoutesLeaving({1});
        registry.setCurrentRoute(2);
        auto *fresh = registry.put(std::make_unique<Controller>(&newLog, 2));
        QCOMPARE(fresh->id, 2);
        QCOMPARE(newLog.inits, 1);
        QCOMPARE(oldLog.closes, 0);

        registry.disposeRoute(1);
        QCOMPARE(oldLog.closes, 1);
        QCOMPARE(registry.find<Controller>()->id, 2);
        QCOMPARE(newLog.closes, 0);
    }

    void controllersOfARouteAreDisposedNewestFirst()
    {
        struct Named : Registrable
        {
            Named(QStringList *order, QString name)
                : order(order)
                , name(std::move(name))
            {
            }
            void onClose() override { *order << name; }
            QStringList *order;
            QString name;
        };
        // A type of its own, so that both objects can be registered without a tag.
        struct Repository : Named
        {
            using Named::Named;
        };
        registry.setCurrentRoute(1);
        registry.put(std::make_unique<Repository>(&order, QStringLiteral("repository")));
        registry.put(std::make_unique<Named>(&order, QStringLiteral("controller")));
        registry.disposeRoute(1);
        // Closing runs against the order of registration, so an object that relies on one
        // registered earlier is closed before it.
        QCOMPARE(order, (QStringList{QStringLiteral("controller"), QStringLiteral("repository")}));
    }
};

QTEST_GUILESS_MAIN(RegistryTest)
#include "RegistryTest.moc"
