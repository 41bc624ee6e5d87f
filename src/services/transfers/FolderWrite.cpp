/*
 * Brings a file into a folder in separate steps: a caller creates a PartFile, writes through
 * file(), calls finish() and only then place(). That order matters because place() compares and
 * moves the file by its path, where bytes still buffered in the QFile would not be seen. A
 * non-empty path marks the part as still to be removed by its destructor, and place() clears it
 * once the rename has succeeded. identicalIn() walks the same sequence of names as place(), so a
 * caller can ask beforehand whether a copy is needed.
 */
#include "services/transfers/FolderWrite.h"

#include "services/transfers/FileNames.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pivra::FolderWrite {
namespace {

QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
}

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

bool lstatOf(const QString &path, struct stat *info)
{
    return ::lstat(encoded(path).constData(), info) == 0;
}

// Renames without ever replacing the target: RENAME_NOREPLACE where the file system has it, a
// hard link (which never replaces either) where it does not. 0 or an errno value.
int renameNoReplace(const QString &from, const QString &to)
{
    const QByteArray source = encoded(from);
    const QByteArray target = encoded(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(),
                    RENAME_NOREPLACE) == 0)
        return 0;
    const int error = errno;
    // These three errors mean that the flag or the call is not supported here. Any other goes back
    // to place(), which takes EEXIST as the cue to try the next number.
    if (error != EINVAL && error != ENOSYS && error != EOPNOTSUPP)
        return error;
    // link() gives the file a second name and fails with EEXIST when the target exists, so the old
    // name is removed only once the new one stands.
    if (::link(source.constData(), target.constData()) != 0)
        return errno;
    ::unlink(source.constData());
    return 0;
}

int openNoFollow(const QString &path)
{
    // O_NONBLOCK: opening a pipe must not wait for a writer; it is refused right after.
    return ::open(encoded(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
}

// read() may deliver fewer bytes than asked for, so the loop continues until `size` is reached.
// End of file before that is a failure, which makes sameContent() treat a file that shrank
// meanwhile as different.
bool readAll(int fd, char *buffer, size_t size)
{
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, buffer + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

} // namespace

PartFile::PartFile(const QString &folder)
    : m_file(std::make_unique<QFile>())
{
    const QDir dir(folder);
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QString candidate = dir.filePath(
            QStringLiteral(".pivra-%1.part")
                .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0')));
        // O_EXCL never opens an existing name, a link included; the mode is the user's usual
        // one (the umask applies), not a copy of some source's.
        const int fd = ::open(encoded(candidate).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0) {
            // Only a name collision is worth another random name. Other errors end the constructor
            // with m_path still empty, which isOpen() reports as false.
            if (errno == EEXIST)
                continue;
            m_error = systemError(errno);
            return;
        }
        // On success the QFile takes over the descriptor and closes it; only when open() fails
        // must it be closed by hand.
        if (!m_file->open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
            ::close(fd);
            ::unlink(encoded(candidate).constData());
            m_error = m_file->errorString();
            return;
        }
        m_path = candidate;
        return;
    }
    m_error = QStringLiteral("no free temporary name");
}

PartFile::~PartFile()
{
    m_file->close();
    if (!m_path.isEmpty())
        ::unlink(encoded(m_path).constData());
}

bool PartFile::isOpen() const
{
    return !m_path.isEmpty() && m_file->isOpen();
}

bool PartFile::finish()
{
    // A full disk may show only now, when buffered bytes are written out. Closing can fail as
    // well, so the error state is read once more after it.
    if (!m_file->flush()) {
        m_error = m_file->errorString();
        return false;
    }
    m_file->close();
    if (m_file->error() != QFileDevice::NoError) {
        m_error = m_file->errorString();
        return false;
    }
    return true;
}

Placement place(PartFile &part, const QString &folder, const QString &wantedName)
{
    const QDir dir(folder);
    QString error;
    // Each candidate is tried with a rename that cannot replace; a name taken meanwhile just
    // moves on to the next one.
    for (int n = 0; n < 10000; ++n) {
        // With "a.jpg" and "a (1).jpg" present and holding other bytes, n = 0 and n = 1 are passed
        // over and the part becomes "a (2).jpg".
        const QString name =
            n == 0 ? wantedName : FileNames::numberedFileName(wantedName, n);
        const QString target = dir.filePath(name);
        if (nameTaken(target)) {
            // The part is not released here, so its destructor deletes the surplus temporary file.
            if (sameContent(target, part.path()))
                return {Placement::Kind::AlreadyThere, name, {}};
            continue;
        }
        const int result = renameNoReplace(part.path(), target);
        if (result == 0) {
            part.release();
            return {Placement::Kind::Placed, name, {}};
        }
        if (result != EEXIST)
            return {Placement::Kind::Failed, name, systemError(result)};
    }
    return {Placement::Kind::Failed, wantedName, QStringLiteral("no free name")};
}

QString identicalIn(const QString &folder, const QString &wantedName, const QString &source)
{
    const QDir dir(folder);
    for (int n = 0; n < 10000; ++n) {
        const QString name =
            n == 0 ? wantedName : FileNames::numberedFileName(wantedName, n);
        const QString target = dir.filePath(name);
        // A gap ends the search: with "a.jpg" and "a (2).jpg" present, "a (1).jpg" is free and "a
        // (2).jpg" is not compared.
        if (!nameTaken(target))
            return {};
        if (sameContent(target, source))
            return name;
    }
    return {};
}

bool nameTaken(const QString &path)
{
    struct stat info{};
    // Only ENOENT shows that the name is free. After any other error, such as a denied permission,
    // it counts as taken.
    return lstatOf(path, &info) || errno != ENOENT;
}

bool isRegularFile(const QString &path)
{
    struct stat info{};
    return lstatOf(path, &info) && S_ISREG(info.st_mode);
}

bool sameContent(const QString &a, const QString &b)
{
    struct stat infoA{};
    struct stat infoB{};
    if (!lstatOf(a, &infoA) || !lstatOf(b, &infoB) || !S_ISREG(infoA.st_mode) ||
        !S_ISREG(infoB.st_mode) || infoA.st_size != infoB.st_size)
        return false;
    // The same device and inode mean one file under two names, so there is nothing to read.
    if (infoA.st_dev == infoB.st_dev && infoA.st_ino == infoB.st_ino)
        return true;
    const int fdA = openNoFollow(a);
    const int fdB = openNoFollow(b);
    bool same = fdA >= 0 && fdB >= 0;
    constexpr size_t chunk = 1 << 20;
    std::unique_ptr<char[]> bufferA(new char[chunk]);
    std::unique_ptr<char[]> bufferB(new char[chunk]);
    // The sizes are equal here, so one counter serves both files: 2.5 MiB is compared as 1, 1 and
    // 0.5 MiB. Two empty files skip the loop and are the same if both could be opened.
    for (off_t left = infoA.st_size; same && left > 0;) {
        const size_t n = size_t(std::min<off_t>(left, off_t(chunk)));
        same = readAll(fdA, bufferA.get(), n) && readAll(fdB, bufferB.get(), n) &&
               std::memcmp(bufferA.get(), bufferB.get(), n) == 0;
        left -= off_t(n);
    }
    if (fdA >= 0)
        ::close(fdA);
    if (fdB >= 0)
        ::close(fdB);
    return same;
}

bool openRegularForReading(QFile &file, const QString &path, QString *why)
{
    const int fd = openNoFollow(path);
    if (fd < 0) {
        if (why)
            *why = errno == ELOOP ? QStringLiteral("a link is not followed") : systemError(errno);
        return false;
    }
    struct stat info{};
    // The type is asked of the open descriptor, not of the path, so it describes the very file
    // that will be read even if the path is exchanged in between.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        if (why)
            *why = QStringLiteral("not an ordinary file");
        return false;
    }
    // Back to ordinary blocking reads for the file's content.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        if (why)
            *why = file.errorString();
        return false;
    }
    return true;
}

} // namespace pivra::FolderWrite
