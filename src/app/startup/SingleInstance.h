#pragma once

#include <QLockFile>
#include <QObject>
#include <QStringList>

#include <optional>

class QLocalServer;
class QLocalSocket;

namespace pivra {

// One running window per user. The first launch holds a lock and listens on a local socket in
// the user's runtime folder; a later launch hands its files (plain absolute paths, nothing
// else) to it and ends. Only peers of the same user are heard.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    enum class Role
    {
        Primary,    // this process is the running instance
        HandedOver, // another instance took the request; this process should end
        Unanswered, // another instance holds the lock but did not take the request
    };

    // `folder` holds the socket and the lock; it should be private to the user.
    explicit SingleInstance(QString folder, QObject *parent = nullptr);
    ~SingleInstance() override;

    // The user's runtime folder.
    static QString defaultFolder();

    // Becomes the running instance, or hands `paths` to the one that runs. Blocks for at most
    // a few seconds, before any window exists.
    Role start(const QStringList &paths);

    // Requests that arrive before this are kept and announced now.
    void startDelivering();

    QString socketPath() const;

    // The user whose peers are heard; the process's own user unless a test says otherwise.
    void setExpectedPeerUser(uint uid) { m_expectedUid = uid; }

    // Largest request accepted, in bytes.
    static constexpr qint64 maxRequestSize = 4 * 1024 * 1024;

Q_SIGNALS:
    // Another launch asked for the window, with the files it was given (may be none).
    void activationRequested(const QStringList &paths);

private:
    void listen();
    Role handOver(const QStringList &paths);
    void acceptConnection();
    void readRequest(QLocalSocket *socket);
    bool isSameUserPeer(const QLocalSocket &socket) const;
    void deliver(const QStringList &paths);

    QString m_folder;
    QLockFile m_lock;
    QLocalServer *m_server = nullptr;
    uint m_expectedUid;
    bool m_delivering = false;
    QList<QStringList> m_waiting;
};

// The request's bytes: a size, a header and the paths, each ended by a NUL byte.
QByteArray encodeOpenRequest(const QStringList &paths);
// The paths of a complete request (size included); nothing when it is not one.
std::optional<QStringList> decodeOpenRequest(const QByteArray &bytes);

} // namespace pivra
