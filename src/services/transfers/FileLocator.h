#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>

namespace pivra {

// How the originals of a selection are looked for. Everything off is the plain search: whole
// names, in the chosen folder only.
struct FindOptions
{
    bool searchSubfolders = false;      // also look in every folder beneath
    bool matchWithoutExtension = false; // "IMG_0001.jpg" also finds IMG_0001.CR2 or .tif
    bool includeCompanions = false;     // also copy the RAW files and XMP sidecars of a match

    friend bool operator==(const FindOptions &, const FindOptions &) = default;
};

// A wanted name that files of different content answered: the newest of each name was taken,
// the others not.
struct AmbiguousMatch
{
    QString name;
    QStringList taken; // the files taken where there was a choice
    QStringList others;

    friend bool operator==(const AmbiguousMatch &, const AmbiguousMatch &) = default;
};

// The outcome of a search: the full paths of the files found, or why the search failed; and
// which wanted names no file answered and which several did.
class FileSearchResult
{
public:
    static FileSearchResult found(QStringList files, QStringList notFound = {},
                                  QList<AmbiguousMatch> ambiguous = {});
    static FileSearchResult error(QString message);

    bool success() const { return m_success; }
    QString message() const { return m_message; }
    QStringList files() const { return m_files; }
    // The wanted names, as given, that no file answered (each once, in the order given).
    QStringList notFound() const { return m_notFound; }
    QList<AmbiguousMatch> ambiguous() const { return m_ambiguous; }

private:
    FileSearchResult(bool success, QString message, QStringList files);

    bool m_success;
    QString m_message;
    QStringList m_files;
    QStringList m_notFound;
    QList<AmbiguousMatch> m_ambiguous;
};

// Finds files by name on the local disk.
class FileLocator
{
public:
    // The extensions (lower case, without the dot) of camera RAW files and of XMP sidecars.
    static const QStringList &rawExtensions();

    // Names compare after Unicode normalisation (NFC) and case folding, so a name a Mac wrote in
    // decomposed form, or in other letter case, still matches. Only regular files count: links
    // are not followed, hidden folders are not searched, pipes, sockets and devices are left
    // alone. Each name on disk gives one file wherever it lies (matching without extension, one
    // per extension: JPG/IMG_1.JPG and RAW/IMG_1.CR2 are one shot); where several folders hold
    // a name, the newest is taken and, when their content differs, the rest is reported.
    // Companion files are RAW files and XMP sidecars ("IMG_0001.xmp" or "IMG_0001.CR2.xmp") of a
    // found base name, in any searched folder. Each file appears once, in the order of the
    // wanted names. Setting `cancelled` stops the walk with an error. Blocks on the disk: call
    // it off the interface thread.
    static FileSearchResult findFiles(const QStringList &fileNames, const QString &folder,
                                      const FindOptions &options = {},
                                      const std::atomic_bool *cancelled = nullptr);

    // The form names are compared in: NFC, case folded.
    static QString comparableName(const QString &name);
};

} // namespace pivra
