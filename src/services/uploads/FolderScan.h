#pragma once

// The file-system side of a folder watch: plain functions that run on a worker thread, so a
// large folder or a slow network share never holds up the window.

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace pivra {

// A JPEG file as a listing saw it.
struct ScannedFile
{
    QString path;
    qint64 size = -1;
    qint64 modifiedMs = 0; // last modification, ms since the epoch

    bool sameState(const ScannedFile &other) const
    {
        return size == other.size && modifiedMs == other.modifiedMs;
    }
};

struct FolderListing
{
    bool folderExists = false;
    QList<ScannedFile> files; // JPEG-named, not hidden
    QStringList folders;      // the folder itself and, when recursive, every sub-folder
};

// Lists the JPEG files of `folder` (and of its sub-folders when `recursive`).
FolderListing listJpegFiles(const QString &folder, bool recursive);

// The state of each path now; nothing for a file that is gone.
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
