#include "app/kit/DesktopDirectorySelector.h"

#include "app/kit/AppDialogs.h"
#include "app/kit/Utils.h"

#include <QCoro/QCoroSignal>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace pivra {

QCoro::Task<std::optional<QString>> DesktopDirectorySelector::start()
{
    FilePickRequest *request = FilePickRequest::open(
        QUrl(QStringLiteral("qrc:/Pivra/FolderPickerDialog.qml")), QString::fromLatin1(pickerTitle),
        {}, false, FilePickRequest::Remembers::PickedFolder);
    // The request answers exactly once, also when navigation removes the picker.
    const auto paths =
        co_await qCoro(request, &FilePickRequest::finished, std::chrono::milliseconds(-1));
    if (!paths || paths->isEmpty())
        co_return std::nullopt;
    const QString folder = paths->first();
    // The picker handed back something that is not a folder of this computer (a folder that
    // does not exist yet is fine: the transfers create it).
    const QFileInfo info(folder);
    if (!QDir::isAbsolutePath(folder) || (info.exists() && !info.isDir())) {
        AppDialogs::show({.message = QStringLiteral("Failed to select directory"),
                          .title = QStringLiteral("Error")});
        co_return std::nullopt;
    }
    co_return folder;
}

QCoro::Task<std::optional<QString>> DesktopDirectorySelector::startWithPrompt(QString message,
                                                                              QString title)
{
    const DialogAnswer answer =
        co_await AppDialogs::ask({.message = message,
                                  .title = title,
                                  .positiveButtonText = QStringLiteral("Ok"),
                                  .negativeButtonText = QStringLiteral("Cancel")});
    if (answer != DialogAnswer::Positive)
        co_return std::nullopt;
    const std::optional<QString> folder = co_await start();
    co_return folder;
}

} // namespace pivra
