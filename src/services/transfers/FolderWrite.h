#pragma once

#include <QString>

#include <memory>

class QFile;

namespace pivra {

// Writing into a folder the user chose, without ever harming what is there: a file is written
// under a hidden temporary name that cannot follow a link, then moved to its name with an
// atomic "no replace" rename; an existing file of that name is kept and the new one takes a
// free " (n)" name, or is dropped when an existing file already holds the same bytes.
// Blocking file-system calls: use it off the interface thread for large files.
namespace FolderWrite {

// A temporary file in the target folder, created exclusively (never through a link) with the
// user's normal permissions. Removed when destroyed unless it was placed.
class PartFile
{
public:
    // Creates ".pivra-<random>.part" in `folder`; check isOpen().
    explicit PartFile(const QString &folder);
    ~PartFile();
    PartFile(const PartFile &) = delete;
    PartFile &operator=(const PartFile &) = delete;

    bool isOpen() const;
    QString errorString() const { return m_error; }
    QString path() const { return m_path; }
    QFile &file() { return *m_file; }
    // Flushes and closes the file; false with errorString() when the disk refused.
    bool finish();
    // The file was moved away or is to be removed now.
    void release() { m_path.clear(); }

private:
    QString m_path;
    QString m_error;
    std::unique_ptr<QFile> m_file;
};

struct Placement
{
    enum class Kind
    {
        Placed,       // the file is in the folder under `name`
        AlreadyThere, // `name` already held the same bytes; nothing was added
        Failed
    };
    Kind kind = Kind::Failed;
    QString name;
    QString error;
};

// Moves the finished part file into `folder` as `wantedName`, or as the first free
// "base (n).ext"; a name that exists as a regular file with the same bytes ends it as
// AlreadyThere (the part file is removed). Nothing in the folder is ever replaced, and no link
// is followed.
Placement place(PartFile &part, const QString &folder, const QString &wantedName);

// The name in `folder` (wantedName or one of its " (n)" forms) of a regular file that holds the
// same bytes as `source`, or an empty string. Stops at the first free name, as place() would.
QString identicalIn(const QString &folder, const QString &wantedName, const QString &source);

// True when both are regular files (not links) of the same size and content.
bool sameContent(const QString &a, const QString &b);

// True when `path` exists in any form (a dangling link counts): the name is taken.
bool nameTaken(const QString &path);

// True when `path` is a regular file itself, not a link, pipe, socket or device.
bool isRegularFile(const QString &path);

// Opens `path` for reading only when it is a regular file reached without a link; a pipe,
// socket or device is never opened in a way that could block. False with the reason in `why`.
bool openRegularForReading(QFile &file, const QString &path, QString *why);

} // namespace FolderWrite
} // namespace pivra
