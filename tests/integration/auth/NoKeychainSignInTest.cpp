/*
 * Signs in to a service process while the keychain is out of reach, and checks that the tokens
 * held in memory are enough to validate the session and to renew it. The objects are registered in
 * order of need: the client takes the controller as its token source, the provider takes the
 * client and the repository takes the provider. The sign-in then runs through the repository, and
 * its result is handed to the controller, which the remaining checks question.
 */
#include "app/auth/AuthController.h"
#include "core/InMemoryCacheService.h"
#include "core/Registry.h"
#include "data/api/ApiClient.h"
#include "data/auth/ApiAuthProvider.h"
#include "data/auth/ApiAuthRepository.h"
#include "data/auth/KeychainBackend.h"
#include "data/auth/Storage.h"
#include "data/auth/TokenStorage.h"
#include "support/ServiceProcess.h"
#include "support/TaskWait.h"

#include <QTest>

using namespace pivra;
using namespace std::chrono_literals;

// Runs with a session bus address that leads nowhere: the keychain cannot be reached.
class NoKeychainSignInTest : public QObject
{
    Q_OBJECT

    test::ServiceProcess service;

private Q_SLOTS:
    void initTestCase() { QVERIFY2(service.start(), qPrintable(service.errorText())); }

    // The registry is a singleton that outlives this object, so it is emptied here, while the
    // application object and the service still exist.
    void cleanupTestCase() { ServiceRegistry::instance().clear(); }

    void signsInWithTheTokensInMemory()
    {
        // Checked first: with a working bus address the store could reach a real keychain and the
        // rest would test something else.
        QCOMPARE(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"),
                 QStringLiteral("unix:path=/nonexistent"));
        auto &registry = ServiceRegistry::instance();
        // The start-up's store, with its usual time-out: it must give up because the keychain
        // failed, not because it waited the time-out out.
        auto *storage =
            registry.put<Storage>(std::make_unique<Storage>(std::make_unique<KeychainBackend>(
                                                                QStringLiteral("PivraStudioTest")),
                                                            Storage::defaultTimeout),
                                  {}, true);
        test::waitForTask(storage->load(TokenStorage::keys()), 30s);
        QCOMPARE(storage->state(), Storage::State::Unavailable);
        QVERIFY(!storage->unavailableReason().isEmpty());

        registry.put<InMemoryCacheService>(std::make_unique<InMemoryCacheService>());
        auto *auth = registry.put<AuthController>(std::make_unique<AuthController>(), {}, true);
        auto *client =
            registry.put<ApiClient>(std::make_unique<ApiClient>(service.baseUrl()), {}, true);
        client->setTokenSource(auth);
        auto *provider =
            registry.put<ApiAuthProvider>(std::make_unique<ApiAuthProvider>(client), {}, true);
        registry.put<ApiAuthRepository>(std::make_unique<ApiAuthRepository>(provider), {}, true);

        // The login call only returns the tokens; saveCredentials below passes them to the
        // controller. QVERIFY leaves the function on failure, so response.data is read only after
        // a success.
        const auto response = test::waitForTask(ApiAuthRepository::to()->login(
            LoginRequest{service.demoEmail(), service.demoPassword()}));
        QVERIFY(response.success);
        test::waitForTask(auth->saveCredentials(response.data->access, response.data->refresh,
                                                response.data->user),
                          30s);
        QCOMPARE(auth->getAccessToken(), response.data->access);
        QVERIFY(test::waitForTask(auth->validate()));

        // A renewal works from memory too.
        QCOMPARE(service.dev("POST", QStringLiteral("tokens/expire")).status, 200);
        // The service has just expired its tokens, so a true answer here needs a renewal; the next
        // line confirms it by requiring an access token different from the one the sign-in gave.
        QVERIFY(test::waitForTask(auth->validate()));
        QVERIFY(auth->getAccessToken() != response.data->access);
    }
};

QTEST_GUILESS_MAIN(NoKeychainSignInTest)
#include "NoKeychainSignInTest.moc"
