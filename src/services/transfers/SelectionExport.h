#pragma once

#include "data/galleries/SelectedGalleryImage.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace pivra {

// A client's selection written out for the tools photographers paste it into: a photo editor's
// filter, a file manager's search, a spreadsheet.
namespace SelectionExport {

enum class Format
{
    Lightroom,  // one line of base names separated by ", " (the catalogue holds the RAW files)
    CaptureOne, // base names separated by spaces
    FileList,   // the file names, one per line
    Csv,        // position, file name, image id, selected at; with a header row
};

// "lightroom", "captureone", "list" or "csv" (as the command line spells them).
std::optional<Format> formatFromName(const QString &name);
QStringList formatNames();

// The file name of each selection, in list order (entries without one are left out).
QStringList fileNames(const QList<SelectedGalleryImage> &selections);

// The name without its last extension ("IMG_0001.JPG" gives "IMG_0001"; a name without a dot,
// or with only a leading one, stays as it is). Any folder part is dropped first.
QString baseName(const QString &fileName);

// The selection in the given format. Lightroom and Capture One lists hold each base name once,
// in the order of its first selection; the file list and the CSV hold every entry. The CSV uses
// CRLF line ends and quotes a field that holds a comma, a quote or a line break.
QString format(Format format, const QList<SelectedGalleryImage> &selections);

} // namespace SelectionExport
} // namespace pivra
