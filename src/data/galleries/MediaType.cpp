/*
 * Works out a media type from the extension alone, never opening the file: JPEG names first, then
 * a missing extension, then Qt's type database.
 */
#include "data/galleries/MediaType.h"

#include <QFileInfo>
#include <QMimeDatabase>

namespace pivra {

bool hasJpegExtension(const QString &path)
{
    // Only the text after the last dot counts: "a.b.JPG" gives "jpg".
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == u"jpg" || suffix == u"jpeg" || suffix == u"jpe";
}

QString mediaTypeOf(const QString &path)
{
    if (hasJpegExtension(path))
        return QStringLiteral("image/jpeg");
    if (QFileInfo(path).suffix().isEmpty())
        return QStringLiteral("application/octet-stream");
    return QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension).name();
}

} // namespace pivra
