#pragma once

#include <QString>
#include <QStringList>

namespace pivra {

// The outcome of a search: the full paths of the files found, or why the search failed.
class FileSearchResult
{
public:
    static FileSearchResult found(QStringList files);
    static FileSearchResult error(QString message);

    bool success() const { return m_success; }
    QString message() const { return m_message; }
    QStringList files() const { return m_files; }

private:
    FileSearchResult(bool success, QString message, QStringList files);

    bool m_success;
    QString m_message;
    QStringList m_files;
};

// Finds files by name in one folder of the local disk.
class FileLocator
{
public:
    // The files directly inside `folder` (sub-folders are not searched, symbolic links are
    // followed) whose whole name, extension included, equals one of `fileNames` without regard
    // to letter case. Each file appears once, in the order the folder listing gave. Blocks on
    // the disk: call it off the interface thread.
    static FileSearchResult findFiles(const QStringList &fileNames, const QString &folder);
};

} // namespace pivra
