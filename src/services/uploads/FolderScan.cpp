#include "services/uploads/FolderScan.h"

#include "data/galleries/MediaType.h"
#include "services/imaging/JpegResizer.h"

#include <QDirIterator>
#include <QFileInfo>

namespace pivra {
namespace {

ScannedFile scanned(const QFileInfo &info)
{
    return {info.filePath(), info.size(), info.lastModified().toMSecsSinceEpoch()};
}

} // namespace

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
    QDirIterator it(folder, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, flags);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        if (info.isDir()) {
            if (recursive)
                listing.folders.append(info.absoluteFilePath());
        } else if (hasJpegExtension(info.fileName())) {
            listing.files.append(scanned(info));
        }
    }
    return listing;
}

QList<std::optional<ScannedFile>> statFiles(const QStringList &paths)
{
    QList<std::optional<ScannedFile>> states;
    states.reserve(paths.size());
    for (const QString &path : paths) {
        const QFileInfo info(path);
        states.append(info.isFile() ? std::optional(scanned(info)) : std::nullopt);
    }
    return states;
}

CompletenessCheck checkCompleteness(const QString &path)
{
    CompletenessCheck check;
    check.path = path;
    check.before = statFiles({path}).first();
    if (!check.before)
        return check;
    std::string error;
    check.wholeJpeg = isWholeJpeg(path.toStdString(), &error);
    check.error = QString::fromStdString(error);
    check.after = statFiles({path}).first();
    return check;
}

} // namespace pivra
