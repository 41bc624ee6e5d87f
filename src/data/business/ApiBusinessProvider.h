#pragma once

#include "data/api/ApiResponse.h"
#include "data/api/Http.h"
#include "data/business/Business.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace pivra {

class ApiClient;

// The service calls of the business, its team and its invitations. Every call answers with an
// ApiResponse: a request that got no answer at all becomes a failed response here instead of
// reaching the caller as an exception.
//
// The coroutines copy what they need before their first suspension and never touch the
// provider afterwards, so a provider bound to a screen may go while a call is on its way.
class ApiBusinessProvider
{
public:
    // With an owner, every request belongs to it: destroying the owner aborts what it waits for.
    explicit ApiBusinessProvider(ApiClient *client, QObject *owner = nullptr);

    // The registered provider, or a new one over the registered ApiClient.
    static ApiBusinessProvider *to();

    ApiClient *client() const { return m_client; }

    // GET "business/me/".
    QCoro::Task<ApiResponse<Business>> getCurrentBusiness();
    // PATCH "business/update/" as a form: the text fields in their order, then the file parts
    // "logo" and "watermark" when given.
    QCoro::Task<ApiResponse<Business>>
    updateBusiness(QList<MultipartBody::Field> fields, std::optional<QString> logo = std::nullopt,
                   std::optional<QString> watermark = std::nullopt);
    QCoro::Task<ApiResponse<Business>> deleteLogo();
    QCoro::Task<ApiResponse<Business>> deleteWatermark();

    // The lists come as {"members": [...]} and {"invitations": [...]}; any other body is a
    // decoding failure without a message. An element of the wrong shape throws JsonTypeError.
    QCoro::Task<ApiResponse<QList<BusinessMember>>> getBusinessMembers(QString businessId);
    QCoro::Task<ApiResponse<QList<BusinessInvitation>>> getBusinessInvitations(QString businessId);

    // Outcome only, without data or message: an invitation is accepted with 200 or 201, the
    // other changes with 200 alone.
    QCoro::Task<ApiResponse<bool>> inviteMember(QString businessId, QString email, QString role);
    QCoro::Task<ApiResponse<bool>> updateMemberRole(QString businessId, QString memberId,
                                                    QString role);
    QCoro::Task<ApiResponse<bool>> removeMember(QString businessId, QString memberId);
    QCoro::Task<ApiResponse<bool>> cancelInvitation(QString businessId, QString invitationId);

private:
    QCoro::Task<ApiResponse<Business>> sendForBusiness(HttpRequest request);
    QCoro::Task<ApiResponse<bool>> sendForOutcome(HttpRequest request, bool createdCounts);
    HttpRequest owned(HttpRequest request) const;

    ApiClient *m_client;
    QObject *m_owner; // may be null: requests nobody cancels
};

} // namespace pivra
