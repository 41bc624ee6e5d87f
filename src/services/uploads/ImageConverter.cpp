/*
 * Makes a resized JPEG copy of a file under a fresh random name and hands back its path, or
 * nothing when that fails. convertImageInBackground queues convertImage on a thread pool and
 * suspends its coroutine until the worker has filled a shared answer. The copies stay on disk
 * after the call; removeLeftovers recognises them by name alone, so run it before conversions into
 * the same folder begin.
 */
#include "services/uploads/ImageConverter.h"

#include "core/Logging.h"
#include "services/imaging/JpegResizer.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QPromise>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThreadPool>
#include <QUuid>

#include <memory>

namespace pivra {

ImageConverter::ImageConverter(int maxResolution, QString workingFolder, QThreadPool *pool)
    : m_maxResolution(maxResolution)
    , m_workingFolder(workingFolder.isEmpty() ? defaultWorkingFolder() : std::move(workingFolder))
    , m_pool(pool)
{}

QString ImageConverter::defaultWorkingFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) +
           QStringLiteral("/PivraStudio/") + QStringLiteral("uploading");
}

QString ImageConverter::createDirectoryIfNotExist() const
{
    if (!QDir().mkpath(m_workingFolder))
        return {};
    return m_workingFolder;
}

int ImageConverter::removeLeftovers(const QString &folder)
{
    // Only the names this class writes: <uuid>.jpg, and the down-scaler's hidden temporary
    // .<uuid>.jpg.<16 hex digits>.part beside it (older versions left out the dot).
    static const QString uuid =
        QStringLiteral("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}");
    // Both anchors make the whole name count, so holiday.jpg, or a copy renamed to end in .bak, is
    // kept. Lower-case hex is enough because QUuid::toString writes lower case.
    static const QRegularExpression ownName(
        QStringLiteral("^(?:%1\\.jpg|\\.?%1\\.jpg\\.[0-9a-f]{16}\\.part)$").arg(uuid));
    int removed = 0;
    // Hidden is needed to list the dot-named temporaries; with no subdirectory flag the search
    // stays in this one folder.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    while (it.hasNext()) {
        it.next();
        if (!ownName.match(it.fileName()).hasMatch())
            continue;
        if (QFile::remove(it.filePath()))
            ++removed;
        else
            qCWarning(lcUpload).noquote()
                << "cannot delete the left-over upload copy" << it.filePath();
    }
    if (removed > 0)
        qCInfo(lcUpload) << "deleted" << removed << "upload copies left by an earlier run";
    return removed;
}

std::optional<QString> ImageConverter::convertImage(const QString &file) const
{
    // Whatever is thrown in here becomes an empty result, so the worker's lambda still goes on to
    // finish its promise.
    try {
        // A new UUID per call keeps parallel conversions, even of the same file, from writing to
        // one output.
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const QString folder = createDirectoryIfNotExist();
        if (folder.isEmpty())
            throw std::runtime_error("cannot create the working folder " +
                                     m_workingFolder.toStdString());
        const QString output = folder + u'/' + id + QStringLiteral(".jpg");
        std::string why;
        const bool written =
            resizeJpeg(QFile::encodeName(file).toStdString(),
                       QFile::encodeName(output).toStdString(), m_maxResolution, &why);
        if (!written) {
            qCInfo(lcUpload).noquote() << "Error resizing image:" << QString::fromStdString(why);
            return std::nullopt;
        }
        return output;
    } catch (const std::exception &e) {
        qCWarning(lcUpload).noquote() << "Error converting image:" << e.what();
    } catch (...) {
        qCWarning(lcUpload) << "Error converting image: unknown failure";
    }
    return std::nullopt;
}

QCoro::Task<std::optional<QString>> ImageConverter::convertImageInBackground(QString file) const
{
    // The answer travels through shared state; the promise ends the future. A task that is
    // dropped without running destroys its promise, which cancels and finishes the future, so
    // the wait below always ends.
    struct Answer
    {
        std::optional<QString> path;
    };
    auto answer = std::make_shared<Answer>();
    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> future = promise->future();
    promise->start();

    // The worker gets its own copy, since this object may be destroyed while the coroutine is
    // suspended.
    const ImageConverter converter = *this;
    QThreadPool *pool = m_pool ? m_pool : QThreadPool::globalInstance();
    try {
        pool->start([converter, file, answer, promise]() {
            // The path is written before finish() ends the wait, so the coroutine can read it
            // without a lock.
            answer->path = converter.convertImage(file);
            promise->finish();
        });
    } catch (...) {
        co_return std::nullopt;
    }
    // A reference kept here through the wait would hold the promise alive after a dropped task,
    // and the future would never finish.
    promise.reset(); // the task holds the only reference now

    try {
        co_await qCoro(future).waitForFinished();
    } catch (...) {
        co_return std::nullopt;
    }
    if (future.isCanceled())
        co_return std::nullopt;
    co_return answer->path;
}

} // namespace pivra
