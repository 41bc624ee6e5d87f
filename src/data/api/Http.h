#pragma once

#include "core/Error.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QUrlQuery>

#include <optional>
#include <variant>

namespace pivra {

// A multipart form: text fields and files (files are read from disk when the request is sent,
// so a repeated request sends them again).
struct MultipartBody
{
    struct Field
    {
        QString name;
        QString value;
    };
    struct File
    {
        QString name;        // form field name
        QString path;        // file on disk
        QString fileName;    // name sent to the service
        QString contentType; // e.g. "image/jpeg"
    };
    QList<Field> fields;
    QList<File> files;
};

using RequestBody = std::variant<std::monostate, QJsonObject, MultipartBody>;

struct HttpRequest
{
    QByteArray method = "GET";
    QString path; // relative to the base address, or a full https address
    RequestBody body;
    QUrlQuery query;
    QMap<QByteArray, QByteArray> headers;
    // When the object that asked goes away, the request is cancelled.
    QPointer<QObject> owner;
    bool hasOwner = false;
};

struct HttpReply
{
    int status = 0;
    QByteArray rawBody;
    QJsonDocument json; // null when the body is empty or not JSON
    bool jsonParseFailed = false;
    QString jsonParseError;
    QMap<QByteArray, QByteArray> headers;
    HttpRequest request;

    bool isSuccessStatus() const { return status >= 200 && status <= 299; }
};

// A request that got no usable answer (or, for the plain clients, an answer outside 2xx).
class TransportError : public Error
{
public:
    enum class Kind {
        ConnectionTimeout,
        SendTimeout,
        ReceiveTimeout,
        BadCertificate,
        BadResponse,
        Cancelled,
        ConnectionError,
        Other
    };

    TransportError(Kind kind, QString message, HttpRequest request, std::optional<HttpReply> reply = std::nullopt)
        : Error(std::move(message))
        , m_kind(kind)
        , m_request(std::move(request))
        , m_reply(std::move(reply))
    {
    }

    Kind kind() const { return m_kind; }
    const HttpRequest &request() const { return m_request; }
    const std::optional<HttpReply> &reply() const { return m_reply; }

    static QString kindName(Kind kind);

private:
    Kind m_kind;
    HttpRequest m_request;
    std::optional<HttpReply> m_reply;
};

} // namespace pivra
