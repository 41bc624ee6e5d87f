#pragma once

// A tiny HTTP server on a free loopback port for tests that need to see the raw request a
// client sent, or to answer in ways the stand-in service does not (redirect chains, silence).
// Each request is answered by the handler for its path; a handler may answer nothing at all.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QUrl>

#include <functional>
#include <optional>

namespace pivra::test {

struct RawRequest
{
    QByteArray method;
    QByteArray path;
    QMap<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;
};

struct RawResponse
{
    int status = 200;
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
    // A larger length than the body holds: the body stops short and the connection stays open,
    // like a transfer that stalls part-way.
    std::optional<qint64> declaredLength;
    // No length at all: the body ends when the server closes the connection.
    bool omitLength = false;
};

class LoopbackHttpServer : public QObject
{
    Q_OBJECT
public:
    // Returns the answer, or nothing to leave the request unanswered (the connection stays open).
    using Handler = std::function<std::optional<RawResponse>(const RawRequest &)>;

    explicit LoopbackHttpServer(QObject *parent = nullptr);

    bool listen();
    QUrl url(const QString &path = QStringLiteral("/")) const;
    void setHandler(Handler handler) { m_handler = std::move(handler); }
    const QList<RawRequest> &requests() const { return m_requests; }
    // Answers the requests for `path` that the handler left unanswered; returns how many.
    int answerHeld(const QByteArray &path, const RawResponse &response);

private:
    void readFrom(QTcpSocket *socket);
    static void write(QTcpSocket *socket, const RawResponse &response);

    QTcpServer m_server;
    Handler m_handler;
    QList<RawRequest> m_requests;
    QMap<QTcpSocket *, QByteArray> m_buffers;
    QList<std::pair<QPointer<QTcpSocket>, QByteArray>> m_held; // unanswered, with their paths
};

} // namespace pivra::test
