/*
 * Sets up and tears down what a command needs to talk to the service. open registers the notifier
 * and the client, and has to run before signIn, which looks that client up and attaches a token
 * source to it. The tokens come from the environment or, failing that, from the keychain storage,
 * which is opened on first use and then shared through the registry. close ends the session by
 * emptying the registry before it releases the token source.
 */
#include "Session.h"

#include "Command.h"
#include "Console.h"

#include "core/AppSettings.h"
#include "core/Registry.h"
#include "data/api/ApiClient.h"
#include "data/api/TokenSource.h"
#include "data/auth/KeychainBackend.h"
#include "data/auth/Storage.h"
#include "data/auth/TokenRefresher.h"
#include "data/auth/TokenStorage.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QSettings>

namespace pivra::cli {
namespace {

const QCommandLineOption apiBaseUrlOption(QStringLiteral("api-base-url"),
                                          QStringLiteral("The service's API address (else "
                                                         "PIVRA_API_BASE_URL, then the app's "
                                                         "settings)."),
                                          QStringLiteral("URL"));
const QCommandLineOption verboseOption(QStringLiteral("verbose"),
                                       QStringLiteral("Also print the diagnostic log."));

// The tokens a command sends, renewed once per 401 like the app renews them. Tokens that came
// from the keychain go back there when renewed; tokens from the environment stay in memory.
class CliTokenSource : public TokenSource
{
public:
    // `keychain` tells where the tokens came from and so whether renewed ones are written back.
    CliTokenSource(QString access, QString refresh, bool keychain)
        : m_access(std::move(access))
        , m_refresh(std::move(refresh))
        , m_keychain(keychain)
    {}

    QString accessToken() const override { return m_access; }

    QCoro::Task<bool> refreshTokens() override
    {
        // Without a refresh token there is nothing to renew with, so it gives up before any
        // request. This happens when only PIVRA_ACCESS_TOKEN is set.
        if (m_refresh.isEmpty())
            co_return false;
        auto *client = ServiceRegistry::instance().find<ApiClient>();
        TokenRefresher refresher(client->baseUrl(), client->timeouts());
        const auto renewed = co_await refresher.refresh(m_refresh);
        if (!renewed)
            co_return false;
        // Both tokens are replaced, as the next renewal must use the newly issued refresh token.
        // The copies in memory are updated before the keychain write is awaited, so accessToken()
        // already gives the new one meanwhile.
        m_access = renewed->access;
        m_refresh = renewed->refresh;
        if (m_keychain) {
            TokenStorage stored;
            co_await stored.saveTokens(m_access, m_refresh);
        }
        co_return true;
    }

private:
    QString m_access;
    QString m_refresh;
    bool m_keychain;
};

// Owned here because the client is given only a raw pointer; it has to live as long as the client
// may use it.
std::unique_ptr<CliTokenSource> tokenSource;

// The app's key-value store over the keychain, with the stored sign-in read.
QCoro::Task<Storage *> openKeychain()
{
    auto &registry = ServiceRegistry::instance();
    // Later calls reuse the registered store, so the keychain is not loaded again.
    if (registry.isRegistered<Storage>())
        co_return registry.find<Storage>();
    auto *storage = registry.put<Storage>(
        std::make_unique<Storage>(std::make_unique<KeychainBackend>()), {}, true);
    // A sign-out that could not reach the keychain is remembered where the app remembers it.
    storage->setPendingRemovalsFile(std::make_unique<QSettings>());
    // The token getters are plain calls that do not wait, so the entries must be loaded before the
    // store is handed out.
    co_await storage->load(TokenStorage::keys());
    co_return storage;
}

} // namespace

void addCommonOptions(QCommandLineParser &parser)
{
    parser.addOption(apiBaseUrlOption);
    parser.addOption(verboseOption);
}

int Session::open(const QCommandLineParser &parser)
{
    // The progress lines and notices say it all; the diagnostic log only on request.
    if (!parser.isSet(verboseOption))
        QLoggingCategory::setFilterRules(
            QStringLiteral("pivra.*.debug=false\npivra.*.info=false\npivra.storage.warning=false"));

    AppSettings settings = AppSettings::load(QCoreApplication::arguments());
    if (parser.isSet(apiBaseUrlOption)) {
        const QUrl given =
            withTrailingSlash(QUrl(parser.value(apiBaseUrlOption), QUrl::StrictMode));
        if (!given.isValid() || !isAllowedServiceUrl(given)) {
            printLine(QStringLiteral("pivra: the service address must be https (plain http only "
                                     "on this machine)"),
                      stderr);
            return UsageError;
        }
    }
    AppSettings::setCurrent(settings);

    auto &registry = ServiceRegistry::instance();
    // Registered under the interface type, which is how find-copy and download-selected look it up
    // for their services.
    registry.put<UserNotifier>(std::make_unique<ConsoleNotifier>(), {}, true);
    registry.put(std::make_unique<ApiClient>(settings.apiBaseUrl), {}, true);
    return Success;
}

QCoro::Task<int> Session::signIn(const QCommandLineParser *)
{
    // Tokens are never options: other users of the machine can read a command line.
    const QString access = qEnvironmentVariable("PIVRA_ACCESS_TOKEN");
    // A non-empty access token in the environment wins, and the keychain is then not opened at
    // all. A refresh token set without it is ignored.
    if (!access.isEmpty()) {
        const QString refresh = qEnvironmentVariable("PIVRA_REFRESH_TOKEN");
        tokenSource = std::make_unique<CliTokenSource>(access, refresh, false);
    } else {
        Storage *storage = co_await openKeychain();
        const TokenStorage tokens(storage);
        // Only the access token decides whether someone is signed in; an unavailable keychain is
        // added to the message as the likely reason.
        if (tokens.getAccessToken().isEmpty()) {
            QString why = QStringLiteral("pivra: not signed in; run \"pivra login\" first");
            if (!storage->isPersistent())
                why += QStringLiteral(" (the keychain is not available: ") +
                       storage->unavailableReason() + u')';
            printLine(why, stderr);
            co_return NotSignedIn;
        }
        tokenSource = std::make_unique<CliTokenSource>(tokens.getAccessToken(),
                                                       tokens.getRefreshToken(), true);
    }
    ServiceRegistry::instance().find<ApiClient>()->setTokenSource(tokenSource.get());
    co_return Success;
}

void Session::close()
{
    // The client goes first, since it still points at the token source; the reverse order would
    // leave it with a dangling pointer for a moment.
    ServiceRegistry::instance().clear();
    tokenSource.reset();
}

QCoro::Task<bool> Session::storeSignIn(QString access, QString refresh)
{
    Storage *storage = co_await openKeychain();
    TokenStorage tokens(storage);
    co_await tokens.saveTokens(access, refresh);
    // Tells whether the store can keep the tokens beyond this process, so the caller can warn that
    // the sign-in will not last.
    co_return storage->isPersistent();
}

QCoro::Task<bool> Session::forgetSignIn()
{
    Storage *storage = co_await openKeychain();
    TokenStorage tokens(storage);
    const bool removed = co_await tokens.clearTokens();
    co_return removed;
}

QUrl Session::apiBaseUrl()
{
    return AppSettings::current().apiBaseUrl;
}

} // namespace pivra::cli
