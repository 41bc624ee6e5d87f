#include "services/transfers/FileLocator.h"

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

QString folderKey(const QString &folder, const QString &stem)
{
    return folder + u'\n' + stem;
}

// The files that answered one wanted name, grouped into shots: one file each, or, matching
// without extension, all files of one folder.
QList<QStringList> shotsOf(const QStringList &paths, bool byFolder)
{
    QList<QStringList> shots;
    if (!byFolder) {
        for (const QString &path : paths)
            shots << QStringList{path};
        return shots;
    }
    QHash<QString, qsizetype> shotOfFolder;
    for (const QString &path : paths) {
        const QString folder = QFileInfo(path).path();
        const auto it = shotOfFolder.constFind(folder);
        if (it == shotOfFolder.cend()) {
            shotOfFolder.insert(folder, shots.size());
            shots << QStringList{path};
        } else {
            shots[*it] << path;
        }
    }
    return shots;
}

QDateTime newestOf(const QStringList &paths)
{
    QDateTime newest;
    for (const QString &path : paths) {
        const QDateTime modified = QFileInfo(path).lastModified();
        if (!newest.isValid() || modified > newest)
            newest = modified;
    }
    return newest;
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
                                        const FindOptions &options)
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
        QHash<QString, QStringList> companions; // folder + stem -> RAW and XMP files
        const auto flags =
            options.searchSubfolders ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags;
        QDirIterator entries(folder, QDir::Files | QDir::Hidden | QDir::System, flags);
        while (entries.hasNext()) {
            const QString path = entries.next();
            const QString comparable = comparableName(entries.fileName());
            const QString extension = extensionOf(comparable);
            // A sidecar is never the photo itself, even when only its base name is compared.
            if (!(byStem && isSidecar(extension))) {
                const auto wanted = namesOfKey.constFind(keyOf(comparable));
                if (wanted != namesOfKey.cend())
                    candidates[wanted.key()] << path;
            }
            if (options.includeCompanions && isCompanion(extension)) {
                const QString stem = companionStem(comparable);
                if (wantedStems.contains(stem))
                    companions[folderKey(entries.fileInfo().path(), stem)] << path;
            }
        }

        QStringList found;
        QSet<QString> taken;
        QStringList notFound;
        QList<AmbiguousMatch> ambiguous;
        auto take = [&](const QString &path) {
            if (!taken.contains(path)) {
                taken.insert(path);
                found << path;
            }
        };
        for (const QString &key : std::as_const(keys)) {
            const QStringList paths = candidates.value(key);
            if (paths.isEmpty()) {
                notFound << namesOfKey.value(key);
                continue;
            }
            QList<QStringList> shots = shotsOf(paths, byStem);
            qsizetype newest = 0;
            if (shots.size() > 1) {
                QDateTime newestTime = newestOf(shots.first());
                for (qsizetype i = 1; i < shots.size(); ++i) {
                    const QDateTime time = newestOf(shots.at(i));
                    if (time > newestTime) {
                        newestTime = time;
                        newest = i;
                    }
                }
                AmbiguousMatch match{namesOfKey.value(key).first(), shots.at(newest), {}};
                for (qsizetype i = 0; i < shots.size(); ++i)
                    if (i != newest)
                        match.others << shots.at(i);
                ambiguous << match;
            }
            for (const QString &path : shots.at(newest)) {
                take(path);
                if (options.includeCompanions) {
                    const QFileInfo info(path);
                    const QString stem = withoutExtension(comparableName(info.fileName()));
                    for (const QString &companion : companions.value(folderKey(info.path(), stem)))
                        take(companion);
                }
            }
        }
        return FileSearchResult::found(std::move(found), std::move(notFound), std::move(ambiguous));
    } catch (const std::exception &e) {
        return FileSearchResult::error(QStringLiteral("Error finding files: ") +
                                       QString::fromLocal8Bit(e.what()));
    }
}

} // namespace pivra
