#include "services/transfers/FileLocator.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QSet>

#include <exception>

namespace pivra {

FileSearchResult::FileSearchResult(bool success, QString message, QStringList files)
    : m_success(success)
    , m_message(std::move(message))
    , m_files(std::move(files))
{}

FileSearchResult FileSearchResult::found(QStringList files)
{
    const QString message = QStringLiteral("Found %1 files").arg(files.size());
    return FileSearchResult(true, message, std::move(files));
}

FileSearchResult FileSearchResult::error(QString message)
{
    return FileSearchResult(false, std::move(message), {});
}

FileSearchResult FileLocator::findFiles(const QStringList &fileNames, const QString &folder)
{
    try {
        const QFileInfo folderInfo(folder);
        if (folder.isEmpty() || !folderInfo.isDir())
            return FileSearchResult::error(QStringLiteral("Directory does not exist: ") + folder);
        if (!folderInfo.isReadable())
            return FileSearchResult::error(QStringLiteral("Error finding files: ") + folder +
                                           QStringLiteral(" cannot be read"));

        QSet<QString> wanted;
        for (const QString &name : fileNames)
            wanted.insert(name.toLower());

        QStringList found;
        // Files only, and links to files: a sub-folder is not entered.
        QDirIterator entries(folder, QDir::Files | QDir::Hidden | QDir::System);
        while (entries.hasNext()) {
            const QFileInfo entry(entries.next());
            if (entry.isFile() && wanted.contains(entry.fileName().toLower()))
                found << entry.filePath();
        }
        return FileSearchResult::found(std::move(found));
    } catch (const std::exception &e) {
        return FileSearchResult::error(QStringLiteral("Error finding files: ") +
                                       QString::fromLocal8Bit(e.what()));
    }
}

} // namespace pivra
