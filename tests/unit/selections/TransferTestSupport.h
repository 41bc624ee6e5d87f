#pragma once

// Shared by the selection tests: folder prompts answered from a script, and a record of the
// folders a run opened.

#include "services/transfers/DirectorySelector.h"

#include <QList>
#include <QStringList>

#include <optional>

namespace pivra::test {

// Answers each prompt with the next scripted folder (nothing = the user cancelled); records
// which prompts were asked.
class ScriptedDirectorySelector : public DirectorySelector
{
public:
    QList<std::optional<QString>> answers;
    QStringList askedTitles; // "" for the picker alone

    QCoro::Task<std::optional<QString>> start() override
    {
        askedTitles << QString();
        co_return next();
    }
    QCoro::Task<std::optional<QString>> startWithPrompt(QString, QString title) override
    {
        askedTitles << title;
        co_return next();
    }

private:
    std::optional<QString> next() { return answers.isEmpty() ? std::nullopt : answers.takeFirst(); }
};

// The folders a run asked the desktop to open.
struct OpenedFolders
{
    QStringList folders;
    FolderOpener opener()
    {
        return [this](const QString &folder) {
            folders << folder;
        };
    }
};

} // namespace pivra::test
