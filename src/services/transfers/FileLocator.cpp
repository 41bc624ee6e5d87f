#include "services/transfers/FileLocator.h"

#include "services/transfers/FolderWrite.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <exception>

namespace pivra {
namespace {

bool isAscii(const QString &text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
}

QString withoutExtension(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > 0 ? name.left(dot) : name;
}

QString extensionOf(const QString &comparableName)
{
    const qsizetype dot = comparableName.lastIndexOf(u'.');
    return dot > 0 ? comparableName.mid(dot + 1) : QString();
}

bool isSidecar(const QString &extension)
{
    return extension == u"xmp";
}

bool isCompanion(const QString &extension)
{
    return isSidecar(extension) || FileLocator::rawExtensions().contains(extension);
}

// The base name a companion belongs to: "img_0001.cr2" and "img_0001.cr2.xmp" both give
// "img_0001".
QString companionStem(const QString &comparableName)
{
    QString stem = withoutExtension(comparableName);
    if (isSidecar(extensionOf(comparableName)) &&
        FileLocator::rawExtensions().contains(extensionOf(stem)))
        stem = withoutExtension(stem);
    return stem;
}

QDateTime modifiedOf(const QString &path)
{
    return QFileInfo(path).lastModified();
}

// Visits every regular file under `folder`: links are never followed, hidden folders (.ssh,
// .config...) are not entered, and pipes, sockets and devices are left alone. False when
// `cancelled` stopped the walk.
template<typename Visit>
bool walkRegularFiles(const QString &folder, bool recursive, const std::atomic_bool *cancelled,
                      Visit visit)
{
    QStringList pending{folder};
    while (!pending.isEmpty()) {
        QDirIterator entries(pending.takeFirst(), QDir::AllEntries | QDir::Hidden | QDir::System |
                                                      QDir::NoDotAndDotDot);
        while (entries.hasNext()) {
            if (cancelled && cancelled->load(std::memory_order_relaxed))
                return false;
            entries.next();
            const QFileInfo info = entries.fileInfo();
            if (info.isSymLink())
                continue;
            if (info.isDir()) {
                if (recursive && !info.fileName().startsWith(u'.'))
                    pending << info.filePath();
            } else if (info.isFile()) {
                visit(info);
            }
        }
    }
    return true;
}

// Files of one name found in several folders: the newest is taken; the others count as
// ambiguous only when their content differs from it (a backup copy of the same file does not).
struct Pick
{
    QString taken;
    QStringList others;
};

Pick newestOf(const QStringList &paths)
{
    Pick pick{paths.first(), {}};
    QDateTime newest = modifiedOf(pick.taken);
    for (qsizetype i = 1; i < paths.size(); ++i) {
        const QDateTime time = modifiedOf(paths.at(i));
        if (time > newest) {
            newest = time;
            pick.taken = paths.at(i);
        }
    }
    for (const QString &path : paths)
        if (path != pick.taken && !FolderWrite::sameContent(path, pick.taken))
            pick.others << path;
    return pick;
}

// Groups paths by a key of each, keeping the order in which keys first appear.
template<typename KeyOf>
QList<QStringList> groupedBy(const QStringList &paths, KeyOf keyOf)
{
    QList<QStringList> groups;
    QHash<QString, qsizetype> groupOfKey;
    for (const QString &path : paths) {
        const QString key = keyOf(path);
        const auto it = groupOfKey.constFind(key);
        if (it == groupOfKey.cend()) {
            groupOfKey.insert(key, groups.size());
            groups << QStringList{path};
        } else {
            groups[*it] << path;
        }
    }
    return groups;
}

} // namespace

FileSearchResult::FileSearchResult(bool success, QString message, QStringList files)
    : m_success(success)
    , m_message(std::move(message))
    , m_files(std::move(files))
{}

FileSearchResult FileSearchResult::found(QStringList files, QStringList notFound,
                                         QList<AmbiguousMatch> ambiguous)
{
    const QString message = QStringLiteral("Found %1 files").arg(files.size());
    FileSearchResult result(true, message, std::move(files));
    result.m_notFound = std::move(notFound);
    result.m_ambiguous = std::move(ambiguous);
    return result;
}

FileSearchResult FileSearchResult::error(QString message)
{
    return FileSearchResult(false, std::move(message), {});
}

const QStringList &FileLocator::rawExtensions()
{
    static const QStringList extensions{
        QStringLiteral("cr2"), QStringLiteral("cr3"), QStringLiteral("crw"), QStringLiteral("nef"),
        QStringLiteral("nrw"), QStringLiteral("arw"), QStringLiteral("srf"), QStringLiteral("sr2"),
        QStringLiteral("raf"), QStringLiteral("orf"), QStringLiteral("rw2"), QStringLiteral("dng"),
        QStringLiteral("pef"), QStringLiteral("srw"), QStringLiteral("x3f"), QStringLiteral("3fr"),
        QStringLiteral("iiq"), QStringLiteral("rwl"), QStringLiteral("raw")};
    return extensions;
}

QString FileLocator::comparableName(const QString &name)
{
    // Most camera names are plain ASCII, for which NFC changes nothing: the walk over a large
    // card dump stays fast.
    if (isAscii(name))
        return name.toLower();
    return name.normalized(QString::NormalizationForm_C).toCaseFolded();
}

FileSearchResult FileLocator::findFiles(const QStringList &fileNames, const QString &folder,
                                        const FindOptions &options,
                                        const std::atomic_bool *cancelled)
{
    try {
        const QFileInfo folderInfo(folder);
        if (folder.isEmpty() || !folderInfo.isDir())
            return FileSearchResult::error(QStringLiteral("Directory does not exist: ") + folder);
        if (!folderInfo.isReadable())
            return FileSearchResult::error(QStringLiteral("Error finding files: ") + folder +
                                           QStringLiteral(" cannot be read"));

        const bool byStem = options.matchWithoutExtension;
        auto keyOf = [byStem](const QString &comparable) {
            return byStem ? withoutExtension(comparable) : comparable;
        };

        // Wanted keys in the order first given, each with the names that ask for it.
        QStringList keys;
        QHash<QString, QStringList> namesOfKey;
        // Only companions of a wanted base name can be taken: the others are not even kept.
        QSet<QString> wantedStems;
        for (const QString &name : fileNames) {
            const QString comparable = comparableName(name);
            if (options.includeCompanions)
                wantedStems.insert(withoutExtension(comparable));
            const QString key = keyOf(comparable);
            auto &names = namesOfKey[key];
            if (names.isEmpty())
                keys << key;
            if (!names.contains(name))
                names << name;
        }

        QHash<QString, QStringList> candidates; // key -> matching files
        QHash<QString, QStringList> companions; // stem -> RAW and XMP files, in any folder
        const bool complete = walkRegularFiles(
            folder, options.searchSubfolders, cancelled, [&](const QFileInfo &info) {
                const QString comparable = comparableName(info.fileName());
                const QString extension = extensionOf(comparable);
                // A sidecar is never the photo itself, even when only its base name is compared.
                if (!(byStem && isSidecar(extension))) {
                    const auto wanted = namesOfKey.constFind(keyOf(comparable));
                    if (wanted != namesOfKey.cend())
                        candidates[wanted.key()] << info.filePath();
                }
                if (options.includeCompanions && isCompanion(extension)) {
                    const QString stem = companionStem(comparable);
                    if (wantedStems.contains(stem))
                        companions[stem] << info.filePath();
                }
            });
        if (!complete)
            return FileSearchResult::error(QStringLiteral("Search cancelled"));

        QStringList found;
        QSet<QString> taken;
        QStringList notFound;
        QList<AmbiguousMatch> ambiguous;
        const auto nameOnDisk = [](const QString &path) {
            return comparableName(QFileInfo(path).fileName());
        };
        for (const QString &key : std::as_const(keys)) {
            const QStringList paths = candidates.value(key);
            if (paths.isEmpty()) {
                notFound << namesOfKey.value(key);
                continue;
            }
            // One file of each name (each extension, when matching without one) wherever it
            // lies: a camera writing JPEGs and RAWs to separate folders still gives one shot.
            QList<QStringList> groups = groupedBy(paths, nameOnDisk);
            if (options.includeCompanions)
                groups << groupedBy(companions.value(byStem ? key : withoutExtension(key)),
                                    nameOnDisk);
            AmbiguousMatch match{namesOfKey.value(key).first(), {}, {}};
            for (const QStringList &group : std::as_const(groups)) {
                const Pick pick = newestOf(group);
                if (taken.contains(pick.taken))
                    continue;
                taken.insert(pick.taken);
                found << pick.taken;
                if (!pick.others.isEmpty()) {
                    match.taken << pick.taken;
                    match.others << pick.others;
                }
            }
            if (!match.taken.isEmpty())
                ambiguous << match;
        }
        return FileSearchResult::found(std::move(found), std::move(notFound), std::move(ambiguous));
    } catch (const std::exception &e) {
        return FileSearchResult::error(QStringLiteral("Error finding files: ") +
                                       QString::fromLocal8Bit(e.what()));
    }
}

} // namespace pivra
