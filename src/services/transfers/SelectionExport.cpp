/*
 * Turns a list of selected images into one text, with format() choosing the shape. The name lists
 * start from fileNames(), which leaves out entries without a name; two of them also pass through
 * uniqueBaseNames() to drop extensions and repeats. The CSV reads the entries directly, so an
 * entry without a file name still gets its row there.
 */
#include "services/transfers/SelectionExport.h"

#include <QRegularExpression>
#include <QSet>

namespace pivra::SelectionExport {
namespace {

// Files that differ only in extension share one base: "IMG_1.CR3" and "IMG_1.JPG" give a single
// "IMG_1". The comparison is case-sensitive.
QStringList uniqueBaseNames(const QList<SelectedGalleryImage> &selections)
{
    QStringList names;
    QSet<QString> seen;
    for (const QString &name : fileNames(selections)) {
        const QString base = baseName(name);
        if (!base.isEmpty() && !seen.contains(base)) {
            seen.insert(base);
            names << base;
        }
    }
    return names;
}

QString csvField(const QString &text)
{
    // A cell a spreadsheet would read as a formula is kept as text by a leading apostrophe.
    static const QString formulaStarts = QStringLiteral("=+-@\t\r");
    const QString value =
        !text.isEmpty() && formulaStarts.contains(text.front()) ? u'\'' + text : text;
    static const QRegularExpression needsQuotes(QStringLiteral("[,\"\r\n]"));
    if (!value.contains(needsQuotes))
        return value;
    // Inner quotes are doubled before the outer pair is added, or the outer pair would be doubled
    // too: a"b becomes "a""b".
    QString quoted = value;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

QString csv(const QList<SelectedGalleryImage> &selections)
{
    const QString lineEnd = QStringLiteral("\r\n");
    QString text = QStringLiteral("position,file_name,image_id,selected_at") + lineEnd;
    int position = 0;
    for (const SelectedGalleryImage &entry : selections) {
        // The entry's own image id wins over the one in its details; with neither, the cell stays
        // empty so that the columns keep their places.
        const QString imageId = entry.image.value_or(entry.imageDetails.id.value_or(QString()));
        const QStringList fields{QString::number(++position),
                                 csvField(entry.imageDetails.fileName.value_or(QString())),
                                 csvField(imageId), csvField(entry.selectedAt.value_or(QString()))};
        text += fields.join(u',') + lineEnd;
    }
    return text;
}

} // namespace

std::optional<Format> formatFromName(const QString &name)
{
    const QString key = name.trimmed().toLower();
    if (key == u"lightroom")
        return Format::Lightroom;
    if (key == u"captureone")
        return Format::CaptureOne;
    if (key == u"list")
        return Format::FileList;
    if (key == u"csv")
        return Format::Csv;
    return std::nullopt;
}

QStringList formatNames()
{
    return {QStringLiteral("lightroom"), QStringLiteral("captureone"), QStringLiteral("list"),
            QStringLiteral("csv")};
}

QStringList fileNames(const QList<SelectedGalleryImage> &selections)
{
    QStringList names;
    for (const SelectedGalleryImage &entry : selections)
        if (entry.imageDetails.fileName && !entry.imageDetails.fileName->isEmpty())
            names << *entry.imageDetails.fileName;
    return names;
}

QString baseName(const QString &fileName)
{
    static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
    const QString name = fileName.section(separators, -1);
    const qsizetype dot = name.lastIndexOf(u'.');
    // A dot at index 0, or none at all (-1), keeps the whole name: ".nef" stays as it is, while
    // "a.b.jpg" gives "a.b".
    return dot > 0 ? name.left(dot) : name;
}

QString format(Format format, const QList<SelectedGalleryImage> &selections)
{
    switch (format) {
    case Format::Lightroom:
        return uniqueBaseNames(selections).join(QStringLiteral(", "));
    case Format::CaptureOne:
        return uniqueBaseNames(selections).join(u' ');
    case Format::FileList:
        return fileNames(selections).join(u'\n');
    case Format::Csv:
        return csv(selections);
    }
    // Reached only by a value outside the enum. A new format needs its own case above and its name
    // in formatFromName() and formatNames().
    return {};
}

} // namespace pivra::SelectionExport
