/*
 * Accepts loopback connections and collects the bytes of each socket in its own buffer until a
 * whole request is there. The request is recorded and given to the handler, whose answer is
 * written at once; without an answer the socket is held with its path until answerHeld() is called
 * for it. Everything is driven by socket signals, so the event loop must run for requests to be
 * served.
 */
#include "LoopbackHttpServer.h"

#include <QTcpSocket>

namespace pivra::test {

LoopbackHttpServer::LoopbackHttpServer(QObject *parent)
    : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            socket->setParent(this);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                m_buffers.remove(socket);
                socket->deleteLater();
            });
        }
    });
}

bool LoopbackHttpServer::listen()
{
    return m_server.listen(QHostAddress::LocalHost, 0);
}

QUrl LoopbackHttpServer::url(const QString &path) const
{
    // The path is filled in last, so a sequence such as %20 inside it is not taken for a place
    // marker.
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
}

void LoopbackHttpServer::readFrom(QTcpSocket *socket)
{
    QByteArray &buffer = m_buffers[socket];
    buffer += socket->readAll();
    // One read may bring several requests or only part of one. The loop takes out whole requests,
    // and an unfinished rest stays in the buffer for the next readyRead.
    for (;;) {
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        RawRequest request;
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.path = first.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines.at(i).indexOf(':');
            if (colon > 0)
                request.headers.insert(lines.at(i).left(colon).trimmed().toLower(),
                                       lines.at(i).mid(colon + 1).trimmed());
        }
        // The 4 is the blank line's "\r\n\r\n". With headerEnd 100 and a length of 20, 124 bytes
        // are needed; with fewer, the request is parsed afresh when more arrive.
        const qsizetype length = request.headers.value("content-length", "0").toLongLong();
        if (buffer.size() < headerEnd + 4 + length)
            return;
        request.body = buffer.mid(headerEnd + 4, length);
        buffer.remove(0, headerEnd + 4 + length);
        m_requests.append(request);

        // With no handler set, every request gets an empty 200 answer.
        const std::optional<RawResponse> response = m_handler ? m_handler(request) : RawResponse{};
        if (!response) {
            m_held.append({socket, request.path});
            continue;
        }
        write(socket, *response);
    }
}

int LoopbackHttpServer::answerHeld(const QByteArray &path, const RawResponse &response)
{
    int answered = 0;
    for (auto it = m_held.begin(); it != m_held.end();) {
        if (it->second != path) {
            ++it;
            continue;
        }
        // The pointer turns null once the socket is deleted. A request whose client has gone is
        // dropped from the list but not counted.
        if (it->first && it->first->state() == QAbstractSocket::ConnectedState) {
            write(it->first, response);
            ++answered;
        }
        it = m_held.erase(it);
    }
    return answered;
}

void LoopbackHttpServer::write(QTcpSocket *socket, const RawResponse &response)
{
    QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + " Status\r\n";
    for (const auto &[name, value] : response.headers)
        out += name + ": " + value + "\r\n";
    // Without a length the end of the connection marks the end of the body, hence the disconnect
    // below. A declared length of 100 over a 40-byte body instead leaves the client waiting for 60
    // more.
    if (response.omitLength)
        out += "Connection: close\r\n\r\n" + response.body;
    else
        out += "Content-Length: " +
               QByteArray::number(response.declaredLength.value_or(response.body.size())) +
               "\r\n\r\n" + response.body;
    socket->write(out);
    if (response.omitLength)
        socket->disconnectFromHost();
}

} // namespace pivra::test
