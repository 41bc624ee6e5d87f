#pragma once

#include "core/Registry.h"
#include "data/api/TokenSource.h"
#include "data/auth/TokenStorage.h"
#include "data/profile/Profile.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <memory>

namespace pivra {

// Being signed in: owns the token store, tells whether the stored access token still opens the
// user's profile, saves and renews the tokens, and signs out. The service client reads its
// bearer token here and asks here for a renewal after a 401.
class AuthController : public QObject, public Registrable, public TokenSource
{
    Q_OBJECT
public:
    explicit AuthController(QObject *parent = nullptr);
    ~AuthController() override;

    static AuthController *to();

    void onInit() override;

    QString getAccessToken() const;
    TokenStorage &tokenStorage();

    // What the stored sign-in is worth right now.
    enum class SignInCheck
    {
        Valid,       // the profile opens with the stored token
        Rejected,    // nothing stored, or the service refused the tokens (401 after renewal)
        Unreachable, // no usable answer: the tokens may be good, so they are kept
    };
    QCoro::Task<SignInCheck> checkSignIn();
    // True when an access token is stored and the profile check accepts it.
    QCoro::Task<bool> validate();
    // A new sign-in: answers cached for the previous user are dropped, then the tokens stored.
    // They are readable at once; the task ends when the protected store has them.
    QCoro::Task<> saveCredentials(QString access, QString refresh, Profile user);
    // Renews both tokens with the stored refresh token; false (tokens unchanged) when refused,
    // or when the user signed out or someone signed in while the renewal was on its way.
    QCoro::Task<bool> refreshTokens() override;
    // Ends the sign-in on this device: the tokens go at once (a renewal in flight stores
    // nothing), and the protected store is asked to remove them even if it failed earlier.
    // True when it no longer holds them.
    QCoro::Task<bool> forgetTokens();
    // Forgets the tokens and the cached answers, leaves for the sign-in screen with nothing to
    // go back to, and tells the user when the saved sign-in could not be removed.
    QCoro::Task<> logout();
    static constexpr const char *keychainRemovalFailedMessage =
        "You are signed out, but the system keychain could not be reached to delete your saved "
        "sign-in. Pivra Studio will not use it and will delete it at the next start.";

    // TokenSource
    QString accessToken() const override { return getAccessToken(); }

private:
    std::unique_ptr<TokenStorage> m_tokenStorage;
    // Changes with every sign-in and sign-out; a renewal that started in an earlier one stores
    // nothing.
    quint64 m_session = 0;
};

} // namespace pivra
