#pragma once

// Queue database files that cannot be written or read, as a full disk, a read-only mount or a
// damaged copy leave them.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <fcntl.h>
#include <unistd.h>

namespace pivra::test {

// Makes `folder` and its files read-only for this process while the guard lives. Root ignores
// permission bits, so a test that runs as root acts as the user "nobody" meanwhile; `above` is
// the folder's temporary parent, opened for that user to pass through.
class ReadOnlyFolder
{
public:
    ReadOnlyFolder(QString folder, QString above)
        : m_folder(std::move(folder))
        , m_above(std::move(above))
    {
        const QDir dir(m_folder);
        for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden))
            QFile::setPermissions(dir.filePath(name), QFile::ReadOwner | QFile::ReadGroup |
                                                          QFile::ReadOther);
        const auto passable = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                              QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
        QFile::setPermissions(m_folder, passable);
        if (::geteuid() == 0) {
            QFile::setPermissions(m_above, passable | QFile::WriteOwner);
            m_wasRoot = ::seteuid(65534) == 0;
        }
    }
    ~ReadOnlyFolder()
    {
        if (m_wasRoot)
            [[maybe_unused]] const int back = ::seteuid(0);
        const auto writable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
        QFile::setPermissions(m_folder, writable);
        const QDir dir(m_folder);
        for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden))
            QFile::setPermissions(dir.filePath(name), QFile::ReadOwner | QFile::WriteOwner);
    }
    ReadOnlyFolder(const ReadOnlyFolder &) = delete;
    ReadOnlyFolder &operator=(const ReadOnlyFolder &) = delete;

    // The process really cannot write there now (false when the environment ignores it).
    bool holds() const
    {
        return ::faccessat(AT_FDCWD, QFile::encodeName(m_folder).constData(), W_OK, AT_EACCESS) !=
               0;
    }

private:
    QString m_folder;
    QString m_above;
    bool m_wasRoot = false;
};

// Overwrites the queue file's pages after the first (the schema stays readable, the records
// do not), as a failing disk or a half-copied file would.
inline bool damagePages(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite) || file.size() < 2048)
        return false;
    file.seek(1024);
    return file.write(QByteArray(int(file.size() - 1024), '\x5a')) == file.size() - 1024;
}

} // namespace pivra::test
