/*
 * Turns dropped URLs and picked images into one signal, filesSelected, which is not emitted for an
 * empty list. Drops are handled at once, while picking runs as a coroutine started by pickFiles().
 */
#include "app/gallery/DragAndDropWidgetController.h"

#include "app/kit/Utils.h"
#include "core/Async.h"

#include <QPointer>

namespace pivra {

DragAndDropWidgetController::DragAndDropWidgetController(QObject *parent)
    : QObject(parent)
{
}

QStringList DragAndDropWidgetController::localPaths(const QList<QUrl> &urls)
{
    QStringList paths;
    for (const QUrl &url : urls) {
        if (url.isLocalFile() && !url.toLocalFile().isEmpty())
            paths << url.toLocalFile();
    }
    return paths;
}

void DragAndDropWidgetController::onDropped(const QList<QUrl> &urls)
{
    const QStringList paths = localPaths(urls);
    if (!paths.isEmpty())
        Q_EMIT filesSelected(paths);
}

void DragAndDropWidgetController::pickFiles()
{
    fireAndForget(pick(), "picking images");
}

QCoro::Task<> DragAndDropWidgetController::pick()
{
    // The drop zone can be destroyed while the picker is open, so this is tested before the signal
    // is emitted.
    QPointer<DragAndDropWidgetController> self(this);
    const QStringList paths = co_await FileUtils::pickImages();
    if (!self || paths.isEmpty())
        co_return;
    Q_EMIT filesSelected(paths);
}

} // namespace pivra
