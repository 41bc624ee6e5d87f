#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <optional>

namespace pivra {

// Asks the user for a folder. The desktop front end opens the platform's folder picker; tests
// answer on their own.
class DirectorySelector
{
public:
    virtual ~DirectorySelector() = default;

    // The folder picker alone; nothing when the user cancels or the picker fails.
    virtual QCoro::Task<std::optional<QString>> start() = 0;
    // First a dialog with the message, "Ok" and "Cancel"; "Ok" goes on to the picker, "Cancel"
    // gives nothing without opening it.
    virtual QCoro::Task<std::optional<QString>> startWithPrompt(QString message, QString title) = 0;
};

// Shows a folder in the desktop's file manager.
using FolderOpener = std::function<void(const QString &folder)>;

} // namespace pivra
