#include "app/startup/SingleInstance.h"

#include "core/Logging.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QtEndian>

#ifdef Q_OS_UNIX
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>
#endif

namespace pivra {
namespace {

constexpr char kHeader[] = "pivra-open/1";
constexpr char kAccepted = 'k';
constexpr int kSizeBytes = 4;
// How long a later launch tries to reach the running one, and how long that one gives a peer
// to send its request.
constexpr int kConnectMs = 3000;
constexpr int kAnswerMs = 5000;
constexpr int kPeerMs = 5000;

uint processUser()
{
#ifdef Q_OS_UNIX
    return uint(::geteuid());
#else
    return 0;
#endif
}

} // namespace

QByteArray encodeOpenRequest(const QStringList &paths)
{
    QByteArray payload(kHeader, sizeof(kHeader)); // the header with its NUL
    for (const QString &path : paths) {
        const QByteArray bytes = QFile::encodeName(path);
        if (bytes.isEmpty() || bytes.contains('\0'))
            continue;
        if (kSizeBytes + payload.size() + bytes.size() + 1 > SingleInstance::maxRequestSize) {
            qCWarning(lcApp) << "too many files to hand over; the rest are left out";
            break;
        }
        payload += bytes;
        payload += '\0';
    }
    QByteArray request(kSizeBytes, Qt::Uninitialized);
    qToBigEndian(quint32(payload.size()), request.data());
    return request + payload;
}

std::optional<QStringList> decodeOpenRequest(const QByteArray &bytes)
{
    if (bytes.size() < kSizeBytes)
        return std::nullopt;
    const quint32 size = qFromBigEndian<quint32>(bytes.constData());
    if (qint64(size) + kSizeBytes != bytes.size())
        return std::nullopt;
    const QByteArray payload = bytes.mid(kSizeBytes);
    if (!payload.startsWith(QByteArray(kHeader, sizeof(kHeader))) || !payload.endsWith('\0'))
        return std::nullopt;
    QStringList paths;
    // A launch without files sends the header alone: its NUL is the one the check above saw.
    const QByteArray body = payload.mid(sizeof(kHeader));
    if (body.isEmpty())
        return paths;
    const QList<QByteArray> parts = body.chopped(1).split('\0');
    for (const QByteArray &part : parts) {
        const QString path = QFile::decodeName(part);
        // Only absolute paths: the sender resolved its own working folder.
        if (!part.isEmpty() && QDir::isAbsolutePath(path))
            paths << QDir::cleanPath(path);
    }
    return paths;
}

SingleInstance::SingleInstance(QString folder, QObject *parent)
    : QObject(parent)
    , m_folder(std::move(folder))
    , m_lock(QDir(m_folder).filePath(QStringLiteral("pivra-studio.lock")))
    , m_expectedUid(processUser())
{
    // Only a lock whose process is gone is stale, however old it is.
    m_lock.setStaleLockTime(0);
}

SingleInstance::~SingleInstance()
{
    // The socket goes before the lock: once the lock is free, a new instance may listen at the
    // same path, and closing this server then would remove its socket.
    delete m_server;
}

QString SingleInstance::defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

QString SingleInstance::socketPath() const
{
    return QDir(m_folder).filePath(QStringLiteral("pivra-studio.socket"));
}

SingleInstance::Role SingleInstance::start(const QStringList &paths)
{
    if (m_folder.isEmpty() || !QFileInfo(m_folder).isDir()) {
        qCWarning(lcApp) << "no runtime folder for the instance lock; later launches will open"
                         << "windows of their own";
        return Role::Primary;
    }
    if (m_lock.tryLock(0)) {
        listen();
        return Role::Primary;
    }
    if (m_lock.error() != QLockFile::LockFailedError) {
        // No way to tell whether another instance runs: run, but alone.
        qCWarning(lcApp) << "cannot take the instance lock in" << m_folder
                         << "; later launches will open windows of their own";
        return Role::Primary;
    }
    return handOver(paths);
}

void SingleInstance::startDelivering()
{
    m_delivering = true;
    for (const QStringList &paths : std::exchange(m_waiting, {}))
        Q_EMIT activationRequested(paths);
}

void SingleInstance::listen()
{
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // We hold the lock, so a socket file still there was left by an instance that crashed.
    QLocalServer::removeServer(socketPath());
    if (!m_server->listen(socketPath())) {
        qCWarning(lcApp) << "cannot listen for later launches:" << m_server->errorString();
        return;
    }
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::acceptConnection);
}

SingleInstance::Role SingleInstance::handOver(const QStringList &paths)
{
    QLocalSocket socket;
    const QDeadlineTimer connectDeadline(kConnectMs);
    for (;;) {
        socket.connectToServer(socketPath());
        if (socket.waitForConnected(500))
            break;
        // The running instance may be starting (no socket yet) or just ending (lock released).
        if (m_lock.tryLock(0)) {
            listen();
            return Role::Primary;
        }
        if (connectDeadline.hasExpired()) {
            qCWarning(lcApp) << "Pivra Studio is already running but does not answer:"
                             << socket.errorString();
            return Role::Unanswered;
        }
        QThread::msleep(100);
    }

    socket.write(encodeOpenRequest(paths));
    const QDeadlineTimer answerDeadline(kAnswerMs);
    while (socket.bytesToWrite() > 0 && !answerDeadline.hasExpired()) {
        if (!socket.waitForBytesWritten(int(answerDeadline.remainingTime())))
            break;
    }
    while (socket.bytesAvailable() < 1 && !answerDeadline.hasExpired()) {
        if (!socket.waitForReadyRead(int(answerDeadline.remainingTime())))
            break;
    }
    char answer = 0;
    if (!socket.getChar(&answer) || answer != kAccepted) {
        qCWarning(lcApp) << "the running Pivra Studio did not take the request";
        return Role::Unanswered;
    }
    return Role::HandedOver;
}

void SingleInstance::acceptConnection()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!isSameUserPeer(*socket)) {
            qCWarning(lcApp) << "refused a request from another user";
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // A peer that sends nothing is not kept waiting for.
        QTimer::singleShot(kPeerMs, socket, [socket] { socket->abort(); });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readRequest(socket); });
        readRequest(socket);
    }
}

void SingleInstance::readRequest(QLocalSocket *socket)
{
    if (socket->bytesAvailable() < kSizeBytes)
        return;
    quint32 size = 0;
    socket->peek(reinterpret_cast<char *>(&size), kSizeBytes);
    const qint64 total = qint64(qFromBigEndian(size)) + kSizeBytes;
    if (total > maxRequestSize) {
        qCWarning(lcApp) << "refused an oversized request from a later launch";
        socket->abort();
        return;
    }
    if (socket->bytesAvailable() < total)
        return;
    const std::optional<QStringList> paths = decodeOpenRequest(socket->read(total));
    if (!paths) {
        qCWarning(lcApp) << "refused a malformed request from a later launch";
        socket->abort();
        return;
    }
    socket->putChar(kAccepted);
    socket->flush();
    socket->disconnectFromServer();
    deliver(*paths);
}

void SingleInstance::deliver(const QStringList &paths)
{
    if (!m_delivering) {
        m_waiting << paths;
        return;
    }
    Q_EMIT activationRequested(paths);
}

bool SingleInstance::isSameUserPeer(const QLocalSocket &socket) const
{
#if defined(Q_OS_LINUX)
    ucred credentials{};
    socklen_t length = sizeof(credentials);
    if (::getsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials,
                     &length) != 0)
        return false;
    return credentials.uid == m_expectedUid;
#elif defined(Q_OS_UNIX)
    uid_t uid = 0;
    gid_t gid = 0;
    if (::getpeereid(int(socket.socketDescriptor()), &uid, &gid) != 0)
        return false;
    return uid == m_expectedUid;
#else
    // Elsewhere the pipe itself admits only the user (UserAccessOption).
    Q_UNUSED(socket);
    return true;
#endif
}

} // namespace pivra
