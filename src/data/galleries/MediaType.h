#pragma once

#include <QString>

namespace pivra {

// The media type of a file, looked up from the extension of its path (any letter case):
// "image/jpeg" for .jpg, .jpeg and .jpe; otherwise what the system's type database says, or
// "application/octet-stream".
QString mediaTypeOf(const QString &path);

// True when the path's extension names a JPEG file (.jpg, .jpeg, .jpe, any letter case).
bool hasJpegExtension(const QString &path);

} // namespace pivra
