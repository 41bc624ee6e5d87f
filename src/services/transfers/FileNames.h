#pragma once

#include <QString>

#include <functional>

namespace pivra {

// File names that come from outside (the service, a URL) are made safe here before they are
// joined to a folder the user chose.
namespace FileNames {

// The last component of `name` with everything removed that could lead elsewhere or that
// Windows refuses: separators of either kind, a drive prefix, the characters <>:"|?* and control
// characters, leading and trailing blanks, trailing dots. A reserved device name (CON, NUL,
// COM1...) gets a leading "_". Empty when nothing usable is left ("..", "/", "C:").
QString safeFileName(const QString &name);

// The name under which a downloaded image is saved: the service's file name made safe; failing
// that the last component of the URL's path (its query ignored) made safe; failing that
// "image-<position>.jpg" with the 1-based position in the run. A name that would be hidden
// (starting with ".") is not used.
QString downloadFileName(const QString &fileName, const QString &url, int index);

// "base (n).ext" of "base.ext" ("base (n)" without an extension).
QString numberedFileName(const QString &name, int n);

// `name`, or the first of "base (1).ext", "base (2).ext", ... that `isTaken` does not claim.
QString freeFileName(const QString &name, const std::function<bool(const QString &)> &isTaken);

} // namespace FileNames
} // namespace pivra
