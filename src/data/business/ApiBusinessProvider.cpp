/*
 * Sends the calls about a business, its members and its invitations through the API client and
 * turns the outcome into an ApiResponse. Each call builds a request, stamps it with the owner and
 * sends it. Most calls that answer with a business share one coroutine, and the calls that only
 * report success share another; the two lists and the watermark deletion have their own. Only
 * TransportError is caught, so another exception, such as one from decoding a list element, passes
 * on to the awaiting caller.
 */
#include "data/business/ApiBusinessProvider.h"

#include "core/Logging.h"
#include "core/Registry.h"
#include "data/api/ApiClient.h"
#include "data/galleries/MediaType.h"

#include <QFileInfo>
#include <QUrl>

namespace pivra {

namespace {

// An identifier as one path segment: it can never add segments or a query of its own.
QString segment(const QString &id)
{
    // Slashes and question marks are encoded too: "a/b?c" becomes "a%2Fb%3Fc". The result is plain
    // ASCII, so the Latin-1 conversion loses nothing.
    return QString::fromLatin1(QUrl::toPercentEncoding(id));
}

// Only the business id is encoded here; the tail is appended as it stands, so a caller that puts
// another id into it must pass that id through segment() first. "b1" with "members/" gives
// "business/b1/members/".
QString teamPath(const QString &businessId, const QString &tail)
{
    return QStringLiteral("business/") + segment(businessId) + u'/' + tail;
}

// The arguments are moved into r first, so the checks that follow must read r and not the
// parameters.
HttpRequest request(QByteArray method, QString path, RequestBody body = {})
{
    HttpRequest r;
    r.method = std::move(method);
    r.path = std::move(path);
    r.body = std::move(body);
    // A POST without a body says so; some servers otherwise wait for one.
    if (r.method == "POST" && std::holds_alternative<std::monostate>(r.body))
        r.headers.insert("Content-Length", "0");
    return r;
}

// The last component of the path becomes the file name, so "/home/me/logo.png" is sent as
// "logo.png" and the local folders are not disclosed in that field.
MultipartBody::File filePart(const QString &name, const QString &path)
{
    return {.name = name,
            .path = path,
            .fileName = QFileInfo(path).fileName(),
            .contentType = mediaTypeOf(path)};
}

// The list under `key`, or the shape failure of the list endpoints.
template <class T>
ApiResponse<QList<T>> listUnder(const HttpReply &reply, const QString &key,
                                T (*fromJson)(const QJsonObject &))
{
    // A body that is not an object gives a null value and a missing key an undefined one. Neither
    // is an array, so both end in the same failure. An empty array passes and is a success with no
    // elements.
    const QJsonValue list = reply.json.isObject() ? reply.json.object().value(key) : QJsonValue();
    if (!list.isArray())
        return ApiResponse<QList<T>>::failure(ErrorType::fromJsonError, std::nullopt, std::nullopt,
                                              std::nullopt);
    // T is deduced from the fromJson pointer, so the decoder passed in also decides the element
    // type of the answer.
    return ApiResponse<QList<T>>::ok(JsonReader(reply.json.object()).list<T>(key, fromJson));
}

} // namespace

ApiBusinessProvider::ApiBusinessProvider(ApiClient *client, QObject *owner)
    : m_client(client)
    , m_owner(owner)
{}

ApiBusinessProvider *ApiBusinessProvider::to()
{
    return ServiceRegistry::instance().findOrPut<ApiBusinessProvider>(
        [] { return std::make_unique<ApiBusinessProvider>(ApiClient::to()); });
}

// Each request has to pass through here before it is sent, or it would not be tied to the owner.
// The flag and the pointer are set together and must agree.
HttpRequest ApiBusinessProvider::owned(HttpRequest request) const
{
    request.owner = m_owner;
    request.hasOwner = m_owner != nullptr;
    return request;
}

// The request is taken by value, so it lives in the coroutine's own frame and does not depend on
// the caller's temporaries.
QCoro::Task<ApiResponse<Business>> ApiBusinessProvider::sendForBusiness(HttpRequest request)
{
    ApiClient *client = m_client;
    try {
        const HttpReply reply = co_await client->send(std::move(request));
        co_return ApiResponse<Business>::getResponse(reply, &Business::fromJson);
    } catch (const TransportError &e) {
        co_return ApiResponse<Business>::fromException(e);
    }
}

// With createdCounts, 200 and 201 both count as success; without it, 201 is a failure. Any other
// status, 204 included, is a failure in both cases.
QCoro::Task<ApiResponse<bool>> ApiBusinessProvider::sendForOutcome(HttpRequest request,
                                                                   bool createdCounts)
{
    ApiClient *client = m_client;
    try {
        const HttpReply reply = co_await client->send(std::move(request));
        const bool accepted = reply.status == 200 || (createdCounts && reply.status == 201);
        // A refused change is a normal return with success set to false and nothing else filled
        // in. Only a transport failure goes through fromException() and can carry error details.
        ApiResponse<bool> response;
        response.success = accepted;
        co_return response;
    } catch (const TransportError &e) {
        co_return ApiResponse<bool>::fromException(e);
    }
}

// Not a coroutine itself: it builds the request at once and hands back the task of
// sendForBusiness().
QCoro::Task<ApiResponse<Business>> ApiBusinessProvider::getCurrentBusiness()
{
    return sendForBusiness(owned(request("GET", QStringLiteral("business/me/"))));
}

QCoro::Task<ApiResponse<Business>>
ApiBusinessProvider::updateBusiness(QList<MultipartBody::Field> fields, std::optional<QString> logo,
                                    std::optional<QString> watermark)
{
    MultipartBody form;
    form.fields = std::move(fields);
    // An absent file adds no part at all, not an empty one. With neither file given, the form
    // holds just the text fields.
    if (logo)
        form.files.append(filePart(QStringLiteral("logo"), *logo));
    if (watermark)
        form.files.append(filePart(QStringLiteral("watermark"), *watermark));
    return sendForBusiness(
        owned(request("PATCH", QStringLiteral("business/update/"), std::move(form))));
}

QCoro::Task<ApiResponse<Business>> ApiBusinessProvider::deleteLogo()
{
    return sendForBusiness(owned(request("DELETE", QStringLiteral("business/delete-logo/"))));
}

QCoro::Task<ApiResponse<Business>> ApiBusinessProvider::deleteWatermark()
{
    ApiClient *client = m_client;
    const HttpRequest r = owned(request("DELETE", QStringLiteral("business/delete-watermark/")));
    try {
        const HttpReply reply = co_await client->send(r);
        // Logged before decoding, so the raw body is in the debug log even if it cannot be
        // decoded. noquote() keeps the JSON free of added quotes and escapes.
        qCDebug(lcApi).noquote() << "watermark deleted, answer:"
                                 << QString::fromUtf8(reply.rawBody);
        co_return ApiResponse<Business>::getResponse(reply, &Business::fromJson);
    } catch (const TransportError &e) {
        co_return ApiResponse<Business>::fromException(e);
    }
}

QCoro::Task<ApiResponse<QList<BusinessMember>>>
ApiBusinessProvider::getBusinessMembers(QString businessId)
{
    ApiClient *client = m_client;
    // The path is complete before the first suspension; after it, only the locals of this
    // coroutine are used.
    const HttpRequest r = owned(request("GET", teamPath(businessId, QStringLiteral("members/"))));
    try {
        const HttpReply reply = co_await client->send(r);
        co_return listUnder(reply, QStringLiteral("members"), &BusinessMember::fromJson);
    } catch (const TransportError &e) {
        co_return ApiResponse<QList<BusinessMember>>::fromException(e);
    }
}

QCoro::Task<ApiResponse<QList<BusinessInvitation>>>
ApiBusinessProvider::getBusinessInvitations(QString businessId)
{
    ApiClient *client = m_client;
    const HttpRequest r =
        owned(request("GET", teamPath(businessId, QStringLiteral("invitations/"))));
    try {
        const HttpReply reply = co_await client->send(r);
        // The key must match the body of this endpoint; a reply with its list under "members"
        // would be a decoding failure here.
        co_return listUnder(reply, QStringLiteral("invitations"), &BusinessInvitation::fromJson);
    } catch (const TransportError &e) {
        co_return ApiResponse<QList<BusinessInvitation>>::fromException(e);
    }
}

QCoro::Task<ApiResponse<bool>> ApiBusinessProvider::inviteMember(QString businessId, QString email,
                                                                 QString role)
{
    const QJsonObject body{{QStringLiteral("email"), email}, {QStringLiteral("role"), role}};
    // The final true lets 201 count as well, since an invitation may be answered as newly created.
    return sendForOutcome(
        owned(request("POST", teamPath(businessId, QStringLiteral("invite/")), body)), true);
}

QCoro::Task<ApiResponse<bool>> ApiBusinessProvider::updateMemberRole(QString businessId,
                                                                     QString memberId, QString role)
{
    const QJsonObject body{{QStringLiteral("role"), role}};
    // The member id is encoded on its own and the slashes around it are added afterwards: business
    // "b1" and member "m/2" give "business/b1/update-member/m%2F2/".
    return sendForOutcome(owned(request("POST",
                                        teamPath(businessId, QStringLiteral("update-member/") +
                                                                 segment(memberId) + u'/'),
                                        body)),
                          false);
}

QCoro::Task<ApiResponse<bool>> ApiBusinessProvider::removeMember(QString businessId,
                                                                 QString memberId)
{
    // The path says everything, so no body is passed and request() adds the zero Content-Length
    // header.
    return sendForOutcome(
        owned(request("POST", teamPath(businessId, QStringLiteral("remove-member/") +
                                                       segment(memberId) + u'/'))),
        false);
}

QCoro::Task<ApiResponse<bool>> ApiBusinessProvider::cancelInvitation(QString businessId,
                                                                     QString invitationId)
{
    // Takes the invitation's own id, not the invited email address. A 201 would count as a failure
    // here, unlike in inviteMember().
    return sendForOutcome(
        owned(request("POST", teamPath(businessId, QStringLiteral("cancel-invitation/") +
                                                       segment(invitationId) + u'/'))),
        false);
}

} // namespace pivra
