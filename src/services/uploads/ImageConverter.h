#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

class QThreadPool;

namespace pivra {

// Makes the down-scaled upload copy of one JPEG file on a worker thread, so the window never
// waits for the pixel work. Copies go to <documents>/PivraStudio/uploading as <random UUID>.jpg
// and are never reused. A value type: the worker runs with a copy of it.
class ImageConverter
{
public:
    static constexpr int defaultMaxResolution = 2600;

    // `workingFolder` empty: <documents>/PivraStudio/uploading. `pool` null: the global pool.
    explicit ImageConverter(int maxResolution = defaultMaxResolution, QString workingFolder = {},
                            QThreadPool *pool = nullptr);

    static QString defaultWorkingFolder();
    QString workingFolder() const { return m_workingFolder; }
    int maxResolution() const { return m_maxResolution; }

    // Runs convertImage on a worker and waits for its answer: the copy's path, or nothing when
    // no copy was made. A worker that fails or is lost (never runs) counts as nothing; this never
    // throws.
    QCoro::Task<std::optional<QString>> convertImageInBackground(QString file) const;

    // The conversion itself (runs on the worker; callable on any thread).
    std::optional<QString> convertImage(const QString &file) const;

    // Creates the working folder with any missing parents; its path, or empty text on failure.
    QString createDirectoryIfNotExist() const;

    // Deletes the copies and half-written copies that a run which ended abruptly (a crash, a
    // kill) left in `folder`; files with other names are left alone. Returns how many were
    // deleted. Touches the disk: call it on a worker thread.
    static int removeLeftovers(const QString &folder);

private:
    int m_maxResolution;
    QString m_workingFolder;
    QThreadPool *m_pool;
};

} // namespace pivra
