/*
 * Sends the sign-in and profile requests through the ApiClient and decodes each reply into an
 * ApiResponse.
 */
#include "data/auth/ApiAuthProvider.h"

#include "data/api/ApiClient.h"

namespace pivra {

ApiAuthProvider::ApiAuthProvider(ApiClient *client)
    : m_client(client)
{}

QCoro::Task<ApiResponse<LoginResponse>> ApiAuthProvider::login(LoginRequest request)
{
    const HttpReply reply =
        co_await m_client->post(QStringLiteral("user/login/"), request.toJson());
    // Success alone does not prove that tokens came: LoginResponse::fromJson() returns its
    // defaults without throwing when one is missing, hence the check below.
    auto response = ApiResponse<LoginResponse>::getResponse(reply, &LoginResponse::fromJson);
    // An accepted answer without both tokens would sign in with nothing to sign in with.
    if (response.success && (!response.data || !response.data->hasTokens()))
        co_return ApiResponse<LoginResponse>::failure(
            ErrorType::fromJsonError, QStringLiteral("no tokens in the answer"), std::nullopt,
            QString::fromLatin1(noTokensMessage));
    co_return response;
}

QCoro::Task<ApiResponse<Profile>> ApiAuthProvider::user()
{
    // Only TransportError is turned into a failed response; other exceptions still reach the
    // caller.
    try {
        const HttpReply reply = co_await m_client->get(QStringLiteral("user/profile/"));
        co_return ApiResponse<Profile>::getResponse(reply, &Profile::fromJson);
    } catch (const TransportError &failure) {
        co_return ApiResponse<Profile>::fromException(failure);
    }
}

} // namespace pivra
