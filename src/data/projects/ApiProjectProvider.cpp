/*
 * Builds the HTTP requests for projects, galleries, gallery images and photo selections, and turns
 * the replies into typed records or a plain bool. Path helpers encode the identifiers, ApiClient
 * sends the requests with m_owner attached, and the single-field setters share patchProject() and
 * patchGallery(). Adding an image takes three calls in order: generateGalleryPreSignedUrl(),
 * uploadGalleryImage() with the address it returned, and verifyGalleryUpload() with the temporary
 * id. The middle call bypasses ApiClient and sends the file straight to the storage.
 */
#include "data/projects/ApiProjectProvider.h"
#include "data/api/GuardedNetworkAccessManager.h"

#include "core/AppSettings.h"
#include "core/LaterDelete.h"
#include "core/Logging.h"
#include "core/Registry.h"
#include "data/api/ApiClient.h"
#include "data/api/HttpExchange.h"
#include "data/api/UploadPace.h"
#include "data/galleries/MediaType.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QNetworkRequest>

#include <memory>

namespace pivra {
namespace {

// An identifier as one path segment: it can never add segments or a query of its own.
QString segment(const QString &id)
{
    // Percent-encoding turns "a/b?c" into "a%2Fb%3Fc". The result is plain ASCII, so reading it as
    // Latin-1 loses nothing.
    return QString::fromLatin1(QUrl::toPercentEncoding(id));
}

QString projectPath(const QString &projectId, const QString &tail = {})
{
    // The tail is appended unencoded and has to bring its own closing slash: "p1" with
    // "galleries/" gives "events/p1/galleries/", and no tail gives "events/p1/".
    return QStringLiteral("events/") + segment(projectId) + u'/' + tail;
}

// Offset and limit go out as given, with no range check. The request has no owner yet, so callers
// pass it through owned() before sending.
HttpRequest pageRequest(QString path, qint64 offset, qint64 limit)
{
    HttpRequest request;
    request.method = "GET";
    request.path = std::move(path);
    request.query.addQueryItem(QStringLiteral("offset"), QString::number(offset));
    request.query.addQueryItem(QStringLiteral("limit"), QString::number(limit));
    return request;
}

QString galleryPath(const QString &galleryId)
{
    return QStringLiteral("events/galleries/") + segment(galleryId) + u'/';
}

// Without a tail this is the address of the selection settings themselves; tails such as
// "selections/" or "lock/" name what is below them.
QString selectionPath(const QString &galleryId, const QString &tail = {})
{
    return QStringLiteral("events/gallery-selection/") + segment(galleryId) + u'/' + tail;
}

// The pre-signed address without its query, which carries the signature.
QString withoutQuery(const QUrl &url)
{
    // User info is removed as well, so that a name or password in the address does not end up in a
    // log line or an error text either.
    return url.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo).toString();
}

// Makes the message for a failed upload. A status of 403 with {"message": "expired"} gives "The
// storage refused the upload (status 403): expired"; a body that is not a JSON object, or has no
// usable message, leaves just the part with the status.
QString refusalText(const HttpReply &reply)
{
    QString text = QStringLiteral("The storage refused the upload (status %1)").arg(reply.status);
    if (reply.json.isObject()) {
        const QJsonValue message = reply.json.object().value(QStringLiteral("message"));
        if (message.isString() && !message.toString().isEmpty())
            text += QStringLiteral(": ") + message.toString();
    }
    return text;
}

} // namespace

// Both pointers are borrowed, not owned. A null owner is allowed and leaves the requests without
// one.
ApiProjectProvider::ApiProjectProvider(ApiClient *client, QObject *owner)
    : m_client(client)
    , m_owner(owner)
{}

// Attaches the owner to requests built by hand for send(). The shortcuts such as get() and post()
// take m_owner as an argument instead, so a new call must use one of the two ways to be cancelled
// with its owner.
HttpRequest ApiProjectProvider::owned(HttpRequest request) const
{
    request.owner = m_owner;
    // Kept as a flag beside the pointer: it states whether the request was given an owner when it
    // was made.
    request.hasOwner = m_owner != nullptr;
    return request;
}

ApiProjectProvider *ApiProjectProvider::to()
{
    // Created without an owner, so requests of the registered provider are not bound to any
    // object's life.
    return ServiceRegistry::instance().findOrPut<ApiProjectProvider>(
        [] { return std::make_unique<ApiProjectProvider>(ApiClient::to()); });
}

// ---- projects, statuses and event types

QCoro::Task<ApiResponse<BasePaginationResponse<Project>>> ApiProjectProvider::list(qint64 offset,
                                                                                   qint64 limit)
{
    const HttpReply reply =
        co_await m_client->send(owned(pageRequest(QStringLiteral("events/"), offset, limit)));
    co_return ApiResponse<BasePaginationResponse<Project>>::getResponse(
        reply, &ProjectList::fromPagination);
}

QCoro::Task<ApiResponse<BasePaginationResponse<EventStatus>>> ApiProjectProvider::getEventStatuses()
{
    // Asks for a single page from offset 0. Further pages are not fetched here, so statusPageSize
    // limits how many statuses a caller gets at once.
    const HttpReply reply = co_await m_client->send(
        owned(pageRequest(QStringLiteral("events/statuses/"), 0, statusPageSize)));
    co_return ApiResponse<BasePaginationResponse<EventStatus>>::getResponse(
        reply, &EventStatus::fromPagination);
}

QCoro::Task<ApiResponse<BasePaginationResponse<EventType>>> ApiProjectProvider::getEventTypes()
{
    // One page from the start, as with the statuses, but with a size of its own.
    const HttpReply reply = co_await m_client->send(
        owned(pageRequest(QStringLiteral("events/types/"), 0, eventTypePageSize)));
    co_return ApiResponse<BasePaginationResponse<EventType>>::getResponse(
        reply, &EventType::fromPagination);
}

QCoro::Task<ApiResponse<Project>> ApiProjectProvider::createProject(QJsonObject body)
{
    const HttpReply reply = co_await m_client->post(QStringLiteral("events/"), body, m_owner);
    co_return ApiResponse<Project>::getResponse(reply, &Project::fromJson);
}

QCoro::Task<ApiResponse<Project>> ApiProjectProvider::updateProject(QString projectId,
                                                                    QJsonObject body)
{
    // The body goes out by PUT exactly as the caller built it; changes to a single field use
    // patchProject() instead.
    const HttpReply reply = co_await m_client->put(projectPath(projectId), body, m_owner);
    co_return ApiResponse<Project>::getResponse(reply, &Project::fromJson);
}

QCoro::Task<ApiResponse<ServerResponse>> ApiProjectProvider::deleteProject(QString projectId)
{
    const HttpReply reply = co_await m_client->deleteResource(projectPath(projectId), m_owner);
    co_return ApiResponse<ServerResponse>::getResponse(reply, &ServerResponse::fromJson);
}

// The common end of the title, status and cover image updates. RequestBody takes either a JSON
// object or a multipart form, which lets the cover image share this path with the JSON updates.
QCoro::Task<ApiResponse<Project>> ApiProjectProvider::patchProject(QString projectId,
                                                                   RequestBody body)
{
    const HttpReply reply =
        co_await m_client->patch(projectPath(projectId), std::move(body), m_owner);
    co_return ApiResponse<Project>::getResponse(reply, &Project::fromJson);
}

QCoro::Task<ApiResponse<Project>> ApiProjectProvider::updateProjectStatus(QString projectId,
                                                                          QString statusId)
{
    auto response =
        co_await patchProject(projectId, QJsonObject{{QStringLiteral("status"), statusId}});
    co_return response;
}

QCoro::Task<ApiResponse<Project>> ApiProjectProvider::updateProjectTitle(QString projectId,
                                                                         QString title)
{
    auto response = co_await patchProject(projectId, QJsonObject{{QStringLiteral("title"), title}});
    co_return response;
}

QCoro::Task<ApiResponse<Project>> ApiProjectProvider::uploadProjectCoverImage(QString projectId,
                                                                              QString filePath)
{
    // An unreadable file fails in the client, before any request goes out.
    MultipartBody form;
    // Only the last path component is sent as the file name, so the local folders are not
    // disclosed. The content type follows from the extension, not from the file's contents.
    form.files.append({.name = QStringLiteral("cover_image"),
                       .path = filePath,
                       .fileName = QFileInfo(filePath).fileName(),
                       .contentType = mediaTypeOf(filePath)});
    auto response = co_await patchProject(projectId, std::move(form));
    co_return response;
}

QCoro::Task<ApiResponse<Project>> ApiProjectProvider::removeProjectCoverImage(QString projectId)
{
    // The removal is asked for with a GET on an address of its own, and the answer is parsed as a
    // project, so the caller gets the record back without a second request.
    const HttpReply reply = co_await m_client->get(
        projectPath(projectId, QStringLiteral("remove-cover-image/")), m_owner);
    co_return ApiResponse<Project>::getResponse(reply, &Project::fromJson);
}

// ---- folders

QCoro::Task<ApiResponse<BasePaginationResponse<Gallery>>>
ApiProjectProvider::getGalleries(QString projectId, qint64 offset)
{
    // The caller moves through the folders by raising the offset; the page size is fixed at
    // galleryPageSize.
    const HttpReply reply = co_await m_client->send(owned(pageRequest(
        projectPath(projectId, QStringLiteral("galleries/")), offset, galleryPageSize)));
    co_return ApiResponse<BasePaginationResponse<Gallery>>::getResponse(reply,
                                                                        &Gallery::fromPagination);
}

QCoro::Task<ApiResponse<Gallery>> ApiProjectProvider::createGallery(GalleryRequest request)
{
    const HttpReply reply =
        co_await m_client->post(QStringLiteral("events/galleries/"), request.toJson(), m_owner);
    co_return ApiResponse<Gallery>::getResponse(reply, &Gallery::fromJson);
}

// The name comes first and the id second, the reverse of the other gallery updates. Both are
// QString, so the compiler does not notice swapped arguments.
QCoro::Task<ApiResponse<Gallery>> ApiProjectProvider::updateGalleryName(QString name,
                                                                        QString galleryId)
{
    auto response = co_await patchGallery(galleryId, {{QStringLiteral("name"), name}});
    co_return response;
}

QCoro::Task<ApiResponse<Gallery>> ApiProjectProvider::getGallery(QString galleryId)
{
    const HttpReply reply = co_await m_client->get(galleryPath(galleryId), m_owner);
    co_return ApiResponse<Gallery>::getResponse(reply, &Gallery::fromJson);
}

QCoro::Task<ApiResponse<ServerResponse>> ApiProjectProvider::deleteGallery(QString galleryId)
{
    const HttpReply reply = co_await m_client->deleteResource(galleryPath(galleryId), m_owner);
    co_return ApiResponse<ServerResponse>::getResponse(reply, &ServerResponse::fromJson);
}

// ---- gallery images

QCoro::Task<ApiResponse<BasePaginationResponse<GalleryImage>>>
ApiProjectProvider::getGalleryImages(QString galleryId, qint64 offset, qint64 limit)
{
    HttpRequest request;
    request.method = "GET";
    request.path = QStringLiteral("events/gallery-images");
    // QUrlQuery does not encode a delimiter in a value by itself. Encoding first turns "a&b" into
    // "a%26b", which stays one value instead of starting another query item.
    request.query.addQueryItem(QStringLiteral("gallery_id"),
                               QString::fromLatin1(QUrl::toPercentEncoding(galleryId)));
    request.query.addQueryItem(QStringLiteral("offset"), QString::number(offset));
    request.query.addQueryItem(QStringLiteral("limit"), QString::number(limit));
    const HttpReply reply = co_await m_client->send(owned(std::move(request)));
    co_return ApiResponse<BasePaginationResponse<GalleryImage>>::getResponse(
        reply, &GalleryImage::fromPagination);
}

// Reports any failure as false: an exception is logged and not passed on, and a status other than
// 200 gives false without a log line from here. The caller therefore can't tell a refusal from a
// lost connection.
QCoro::Task<bool> ApiProjectProvider::deleteGalleryImages(QStringList imageIds)
{
    // Copied into the coroutine's own frame, so the steps below do not depend on this object.
    ApiClient *client = m_client;
    QObject *owner = m_owner;
    try {
        // An empty list is not caught here: it still sends a request, with an empty "image_ids"
        // array.
        const QJsonObject body{{QStringLiteral("image_ids"), QJsonArray::fromStringList(imageIds)}};
        const HttpReply reply = co_await client->post(
            QStringLiteral("events/gallery-images/bulk-delete/"), body, owner);
        co_return reply.status == 200;
    } catch (const std::exception &e) {
        // Keeps the reason in the log, since the returned bool can't carry it. The second handler
        // covers exceptions that do not derive from std::exception.
        qCWarning(lcApi) << "deleting gallery images failed:" << e.what();
    } catch (...) {
        qCWarning(lcApi) << "deleting gallery images failed";
    }
    co_return false;
}

// Follows the same rule as deleteGalleryImages(): true for status 200 alone, and exceptions end in
// the log and a false result. The position is sent unchecked.
QCoro::Task<bool> ApiProjectProvider::reorderGalleryImages(QString imageId, qint64 position)
{
    ApiClient *client = m_client;
    QObject *owner = m_owner;
    try {
        const QJsonObject body{{QStringLiteral("position"), position},
                               {QStringLiteral("image_id"), imageId}};
        const HttpReply reply =
            co_await client->post(QStringLiteral("events/gallery-images/reorder/"), body, owner);
        co_return reply.status == 200;
    } catch (const std::exception &e) {
        qCWarning(lcApi) << "reordering gallery images failed:" << e.what();
    } catch (...) {
        qCWarning(lcApi) << "reordering gallery images failed";
    }
    co_return false;
}

// First step of adding an image. The result holds the address for uploadGalleryImage() and the
// temporary id for verifyGalleryUpload(), so both values must be kept until the upload is over.
QCoro::Task<ApiResponse<GalleryUploadSignedUrl>>
ApiProjectProvider::generateGalleryPreSignedUrl(GalleryUploadUrlRequest request)
{
    const HttpReply reply =
        co_await m_client->post(QStringLiteral("events/images/upload/"), request.toJson(), m_owner);
    co_return ApiResponse<GalleryUploadSignedUrl>::getResponse(reply,
                                                               &GalleryUploadSignedUrl::fromJson);
}

// Sends the file's bytes to the pre-signed address. It returns true for status 200 or 204, false
// for another success status, and throws TransportError when the address is refused, the file
// can't be read or the storage answers with a failure. The checks run before anything is sent.
QCoro::Task<bool> ApiProjectProvider::uploadGalleryImage(QString uploadUrl, QString filePath)
{
    // Strict mode makes a malformed address invalid instead of repairing it, so the signed address
    // is either used as received or refused below.
    const QUrl url(uploadUrl, QUrl::StrictMode);
    // This HttpRequest is not what gets sent: it describes the upload in errors and to
    // awaitReply(), and therefore holds the address without its signature. The real request is
    // networkRequest, built from the full URL.
    HttpRequest request;
    request.method = "PUT";
    request.path = withoutQuery(url);

    // The image never travels in clear text to another machine.
    if (!url.isValid() || !isAllowedContentUrl(url))
        throw TransportError(
            TransportError::Kind::Other,
            QStringLiteral("Refusing to send the image to \"%1\"").arg(request.path), request);

    // Opened before any network object exists, so an unreadable file costs no connection. The
    // errors name the file without its folders.
    auto file = std::make_unique<QFile>(filePath);
    if (!file->open(QIODevice::ReadOnly))
        throw TransportError(TransportError::Kind::Other,
                             QStringLiteral("Cannot read %1: %2")
                                 .arg(QFileInfo(filePath).fileName(), file->errorString()),
                             request);
    // Read now, because the file is moved into PacedFile further down and this pointer is null
    // from then on.
    const qint64 length = file->size();

    QNetworkRequest networkRequest(url);
    networkRequest.setHeader(QNetworkRequest::ContentTypeHeader, mediaTypeOf(filePath));
    networkRequest.setHeader(QNetworkRequest::ContentLengthHeader, length);
    // Has to come before put(), which works from the request as it stands at that moment.
    keepRedirectsOnOrigin(networkRequest);
    qCDebug(lcApi).noquote() << "PUT" << request.path << length << "bytes";

    // A client of its own: no base address, no token, no hooks. A time-out resumes this
    // coroutine from inside the reply's abort(), so the manager, the reply and the file it
    // reads are all deleted from the event loop, after Qt has left the reply.
    LaterDeleted<QNetworkAccessManager> network(new QNetworkAccessManager);
    // Read through the shared pace: the studio's speed limit holds over all files in flight.
    auto *paced = new PacedFile(std::move(file), UploadPace::instance());
    QNetworkReply *networkReply = network->put(networkRequest, paced);
    // Makes the reply the owner of the device, which Qt reads from during the whole upload. The
    // two are then deleted together, and there is no separate delete on any path out of here.
    paced->setParent(networkReply);
    // The time limits are those of the shared client, although the request itself does not pass
    // through it.
    const HttpReply reply = co_await awaitReply(networkReply, request, m_client->timeouts());
    if (reply.status == 200 || reply.status == 204)
        co_return true;
    // Another success status, such as 201, is not taken as proof that the image was stored, yet it
    // is no error either: the caller gets false and no exception.
    if (reply.isSuccessStatus())
        co_return false;
    throw TransportError(TransportError::Kind::BadResponse, refusalText(reply), request, reply);
}

// Last step of adding an image: passes on the temporary id from the first step, not the upload
// address.
QCoro::Task<ApiResponse<GalleryUploadStatus>>
ApiProjectProvider::verifyGalleryUpload(QString tempImageId)
{
    const QJsonObject body{{QStringLiteral("temp_image_id"), tempImageId}};
    const HttpReply reply =
        co_await m_client->post(QStringLiteral("events/images/verify/"), body, m_owner);
    co_return ApiResponse<GalleryUploadStatus>::getResponse(reply, &GalleryUploadStatus::fromJson);
}

// The common end of the name, publishing, watermark and original-upload setters. Each of them
// sends an object with its one field, so the request does not restate the gallery's other
// settings.
QCoro::Task<ApiResponse<Gallery>> ApiProjectProvider::patchGallery(QString galleryId,
                                                                   QJsonObject body)
{
    const HttpReply reply = co_await m_client->patch(galleryPath(galleryId), body, m_owner);
    co_return ApiResponse<Gallery>::getResponse(reply, &Gallery::fromJson);
}

QCoro::Task<ApiResponse<Gallery>> ApiProjectProvider::updateGalleryStatus(QString galleryId,
                                                                          bool isPublished)
{
    auto response =
        co_await patchGallery(galleryId, {{QStringLiteral("is_published"), isPublished}});
    co_return response;
}

QCoro::Task<ApiResponse<Gallery>>
ApiProjectProvider::updateGalleryWatermarkStatus(QString galleryId, bool enableWatermark)
{
    auto response =
        co_await patchGallery(galleryId, {{QStringLiteral("enable_watermark"), enableWatermark}});
    co_return response;
}

QCoro::Task<ApiResponse<Gallery>>
ApiProjectProvider::updateUploadImageQualityStatus(QString galleryId, bool uploadOriginal)
{
    auto response =
        co_await patchGallery(galleryId, {{QStringLiteral("upload_original"), uploadOriginal}});
    co_return response;
}

QCoro::Task<ApiResponse<BasePaginationResponse<SelectedGalleryImage>>>
ApiProjectProvider::getSelectedImages(QString galleryId, qint64 offset)
{
    HttpRequest request;
    request.method = "GET";
    request.path = selectionPath(galleryId, QStringLiteral("selections/"));
    // The offset is the caller's, while the page size is always selectionPageSize; the next page
    // starts that many entries further on.
    request.query.addQueryItem(QStringLiteral("offset"), QString::number(offset));
    request.query.addQueryItem(QStringLiteral("limit"), QString::number(selectionPageSize));
    const HttpReply reply = co_await m_client->send(owned(std::move(request)));
    co_return ApiResponse<BasePaginationResponse<SelectedGalleryImage>>::getResponse(
        reply, &SelectedGalleryImage::fromPagination);
}

QCoro::Task<ApiResponse<PhotoSelectionData>>
ApiProjectProvider::photoSelectionInfo(QString galleryId)
{
    const HttpReply reply = co_await m_client->get(selectionPath(galleryId), m_owner);
    co_return ApiResponse<PhotoSelectionData>::getResponse(reply, &PhotoSelectionData::fromJson);
}

// Unlike the bulk delete and the reorder, this call catches nothing: a request that fails with an
// exception reaches the caller, and false means an answer with a status other than 200.
QCoro::Task<bool> ApiProjectProvider::updatePhotoSelectionMaxCount(QString galleryId, qint64 count)
{
    const HttpReply reply =
        co_await m_client->post(selectionPath(galleryId, QStringLiteral("max-count/")),
                                QJsonObject{{QStringLiteral("count"), count}}, m_owner);
    co_return reply.status == 200;
}

QCoro::Task<bool> ApiProjectProvider::updatePhotoSelectionAutoLockStatus(QString galleryId, bool on)
{
    // The setting travels as the word "on" or "off" under "status", not as a JSON boolean,
    // although PhotoSelectionData reads "auto_lock" as one.
    const QJsonObject body{
        {QStringLiteral("status"), on ? QStringLiteral("on") : QStringLiteral("off")}};
    const HttpReply reply = co_await m_client->post(
        selectionPath(galleryId, QStringLiteral("auto-lock/")), body, m_owner);
    co_return reply.status == 200;
}

QCoro::Task<bool> ApiProjectProvider::updatePhotoSelectionLockStatus(QString galleryId, bool lock)
{
    HttpRequest request;
    request.method = "POST";
    // The wanted state is in the address instead of a body: for gallery "g1", false gives
    // "events/gallery-selection/g1/unlock/".
    request.path =
        selectionPath(galleryId, lock ? QStringLiteral("lock/") : QStringLiteral("unlock/"));
    // No body; said explicitly, since some servers otherwise wait for one.
    request.headers.insert("Content-Length", "0");
    const HttpReply reply = co_await m_client->send(owned(std::move(request)));
    co_return reply.status == 200;
}

} // namespace pivra
