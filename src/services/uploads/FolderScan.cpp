/*
 * Takes snapshots of files with lstat and decodes a JPEG to judge whether it is whole, keeping no
 * state between calls. Listings, later looks at known paths and the snapshots around a decode all
 * build their entries through scanned(), so they can be compared with sameState(). A file that is
 * gone gives an empty optional rather than an error.
 */
#include "services/uploads/FolderScan.h"

#include "data/galleries/MediaType.h"
#include "services/imaging/JpegResizer.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace pivra {
namespace {

std::optional<ScannedFile> scanned(const QString &path)
{
    const std::optional<FileIdentity> identity = FileIdentity::of(path);
    if (!identity)
        return std::nullopt;
    // The milliseconds are cut from the nanoseconds, so 5123456789 becomes 5123; the identity
    // keeps the full value and still tells two writes within one millisecond apart.
    return ScannedFile{path, identity->size, identity->modifiedNs / 1000000, *identity};
}

} // namespace

std::optional<FileIdentity> FileIdentity::of(const QString &path)
{
    struct stat info{};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    return FileIdentity{quint64(info.st_dev), quint64(info.st_ino), qint64(info.st_size),
                        qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

FolderListing listJpegFiles(const QString &folder, bool recursive)
{
    FolderListing listing;
    const QFileInfo root(folder);
    listing.folderExists = root.isDir();
    if (!listing.folderExists)
        return listing;
    listing.folders.append(root.absoluteFilePath());
    // Hidden files are left out: many writers fill a hidden temporary file and rename it.
    const auto flags = recursive ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags;
    // Links are never followed: a link planted in the folder must not send a file from
    // elsewhere. Pipes and devices are not files to send either.
    QDirIterator it(folder, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks,
                    flags);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        if (info.isSymLink())
            continue;
        if (info.isDir()) {
            if (recursive)
                listing.folders.append(info.absoluteFilePath());
        } else if (hasJpegExtension(info.fileName())) {
            if (auto file = scanned(info.filePath()))
                listing.files.append(*file);
        }
    }
    return listing;
}

QList<std::optional<ScannedFile>> statFiles(const QStringList &paths)
{
    QList<std::optional<ScannedFile>> states;
    states.reserve(paths.size());
    for (const QString &path : paths)
        states.append(scanned(path));
    return states;
}

CompletenessCheck checkCompleteness(const QString &path)
{
    CompletenessCheck check;
    check.path = path;
    check.before = statFiles({path}).first();
    // Nothing is decoded then, and complete() is false because before is empty.
    if (!check.before)
        return check;
    std::string error;
    check.wholeJpeg = isWholeJpeg(path.toStdString(), &error);
    check.error = QString::fromStdString(error);
    // Taken after the decode, so a write that happened meanwhile shows as a difference from
    // before, even if the decoder reached the end.
    check.after = statFiles({path}).first();
    return check;
}

} // namespace pivra
