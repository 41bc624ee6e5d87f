#pragma once

// The file-system side of a folder watch: plain functions that run on a worker thread, so a
// large folder or a slow network share never holds up the window.

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace pivra {

// Which file a path names and in what state: a file replaced under the same name, or written
// to, no longer matches.
struct FileIdentity
{
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = -1;
    qint64 modifiedNs = 0;

    // The identity of the regular file at `path` itself (a link is not followed); nothing for a
    // link, a pipe, a device or a file that is gone.
    static std::optional<FileIdentity> of(const QString &path);

    friend bool operator==(const FileIdentity &, const FileIdentity &) = default;
};

// A JPEG file as a listing saw it.
struct ScannedFile
{
    QString path;
    qint64 size = -1;
    qint64 modifiedMs = 0; // last modification, ms since the epoch
    FileIdentity identity;

    bool sameState(const ScannedFile &other) const
    {
        return size == other.size && modifiedMs == other.modifiedMs &&
               identity == other.identity;
    }
};

struct FolderListing
{
    bool folderExists = false;
    QList<ScannedFile> files; // JPEG-named regular files, not hidden, not links
    QStringList folders;      // the folder itself and, when recursive, every sub-folder
};

// Lists the JPEG files of `folder` (and of its sub-folders when `recursive`).
FolderListing listJpegFiles(const QString &folder, bool recursive);

// The state of each path now; nothing for a file that is gone or no longer a regular file.
QList<std::optional<ScannedFile>> statFiles(const QStringList &paths);

// Whether a file is complete: its state before and after a full decode, and the decode's verdict.
struct CompletenessCheck
{
    QString path;
    std::optional<ScannedFile> before;
    std::optional<ScannedFile> after;
    bool wholeJpeg = false;
    QString error;

    // Unchanged while it was read, and it decoded to the end.
    bool complete() const { return wholeJpeg && before && after && before->sameState(*after); }
};

CompletenessCheck checkCompleteness(const QString &path);

} // namespace pivra
