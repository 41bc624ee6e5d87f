/*
 * Guards the stored tokens against answers that arrive too late. saveCredentials() and
 * forgetTokens() raise m_session before they touch the tokens, and refreshTokens() compares it
 * after its network wait, so a slow renewal cannot overwrite a newer sign-in. logout() builds on
 * forgetTokens() and opens the sign-in screen, whose controller calls forgetTokens() once more
 * when it starts. refreshTokens() and logout() also hold a QPointer to this object, because it may
 * be destroyed while they wait.
 */
#include "app/auth/AuthController.h"

#include "app/navigation/Navigator.h"
#include "core/AppSettings.h"
#include "core/InMemoryCacheService.h"
#include "core/Logging.h"
#include "core/UserNotifier.h"
#include "data/api/ApiClient.h"
#include "data/auth/ApiAuthRepository.h"
#include "data/auth/TokenRefresher.h"
#include "services/uploads/FolderWatchService.h"

#include <QPointer>

namespace pivra {
namespace {

// Cached business and billing answers belong to the user who asked for them.
void dropCachedAnswers()
{
    // Without a registered cache there is nothing to drop, so signing in and out works before the
    // cache exists.
    auto &registry = ServiceRegistry::instance();
    if (registry.isRegistered<InMemoryCacheService>())
        registry.find<InMemoryCacheService>()->clearAll();
}

} // namespace

AuthController::AuthController(QObject *parent)
    : QObject(parent)
{}

AuthController::~AuthController() = default;

AuthController *AuthController::to()
{
    return ServiceRegistry::instance().findOrPut<AuthController>(
        [] { return std::make_unique<AuthController>(); });
}

void AuthController::onInit()
{
    // This replaces a store that tokenStorage() may have made earlier, so a reference taken before
    // this point must not be kept.
    m_tokenStorage = std::make_unique<TokenStorage>();
}

TokenStorage &AuthController::tokenStorage()
{
    // Covers callers that come before onInit(); later calls get the same object.
    if (!m_tokenStorage)
        m_tokenStorage = std::make_unique<TokenStorage>();
    return *m_tokenStorage;
}

QString AuthController::getAccessToken() const
{
    // A const method cannot create the member, so before onInit() a temporary store is read
    // instead.
    return m_tokenStorage ? m_tokenStorage->getAccessToken() : TokenStorage().getAccessToken();
}

QCoro::Task<AuthController::SignInCheck> AuthController::checkSignIn()
{
    // Without a token the answer is known, and no request is made.
    if (getAccessToken().isEmpty())
        co_return SignInCheck::Rejected;
    const auto response = co_await ApiAuthRepository::to()->user();
    if (response.success && response.data)
        co_return SignInCheck::Valid;
    // Only a refusal of the tokens themselves ends the sign-in; anything else may pass.
    if (response.error && response.error->type() == ErrorType::unauthorize)
        co_return SignInCheck::Rejected;
    co_return SignInCheck::Unreachable;
}

QCoro::Task<bool> AuthController::validate()
{
    const SignInCheck check = co_await checkSignIn();
    // Unreachable becomes false as well, so false does not prove that the tokens are bad;
    // checkSignIn() tells the two apart.
    co_return check == SignInCheck::Valid;
}

QCoro::Task<> AuthController::saveCredentials(QString access, QString refresh, Profile)
{
    // Raised before the wait below, so a renewal already under way finds a different number and
    // stores nothing.
    ++m_session;
    dropCachedAnswers();
    co_await tokenStorage().saveTokens(std::move(access), std::move(refresh));
}

QCoro::Task<bool> AuthController::refreshTokens()
{
    auto &registry = ServiceRegistry::instance();
    // A registered client lends its address and time-outs, so the renewal goes to the same service
    // as the other requests; otherwise the settings and the defaults serve.
    const bool haveClient = registry.isRegistered<ApiClient>();
    const QUrl baseUrl =
        haveClient ? registry.find<ApiClient>()->baseUrl() : AppSettings::current().apiBaseUrl;
    const HttpTimeouts timeouts =
        haveClient ? registry.find<ApiClient>()->timeouts() : HttpTimeouts{};

    QPointer<AuthController> self(this);
    // Taken before the wait: if it is 3 here and the user signs out meanwhile, m_session is 4
    // afterwards and the renewed pair is discarded.
    const quint64 session = m_session;
    TokenRefresher refresher(baseUrl, timeouts);
    const auto renewed = co_await refresher.refresh(tokenStorage().getRefreshToken());
    // The object's survival is tested first, since everything after this line reads members.
    if (!self || !renewed)
        co_return false;
    if (m_session != session) {
        qCDebug(lcApi) << "tokens renewed for a sign-in that has ended; not stored";
        co_return false;
    }
    qCDebug(lcApi) << "tokens renewed";
    co_await tokenStorage().saveTokens(renewed->access, renewed->refresh);
    co_return true;
}

QCoro::Task<bool> AuthController::forgetTokens()
{
    ++m_session;
    // Nothing is sent without a signed-in user: folder watches stop (they stay remembered and
    // start again at the next sign-in).
    auto &registry = ServiceRegistry::instance();
    // The tagged service is looked up only if it is registered, so signing out does not depend on
    // it.
    if (registry.isRegistered<FolderWatchService>(QString::fromLatin1(FolderWatchService::tag)))
        FolderWatchService::to()->suspendAll();
    const bool removed = co_await tokenStorage().clearTokens();
    co_return removed;
}

QCoro::Task<> AuthController::logout()
{
    QPointer<AuthController> self(this);
    dropCachedAnswers();
    // The tokens leave memory before the first suspension, so the sign-in screen opens at once
    // while the protected store may still take its time.
    auto removal = forgetTokens();
    Navigator::instance()->offAllNamed(QStringLiteral("/login"));
    const bool removed = co_await std::move(removal);
    // After a successful removal there is nothing to tell, and after destruction nothing here may
    // be touched.
    if (!self || removed)
        co_return;
    auto &registry = ServiceRegistry::instance();
    if (registry.isRegistered<UserNotifier>())
        registry.find<UserNotifier>()->showNotice(QStringLiteral("Signed out"),
                                                  QString::fromLatin1(keychainRemovalFailedMessage),
                                                  UserNotifier::Kind::Warning);
}

} // namespace pivra
