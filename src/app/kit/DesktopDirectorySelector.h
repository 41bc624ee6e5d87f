#pragma once

#include "services/transfers/DirectorySelector.h"

namespace pivra {

// Folder prompts of the desktop: the confirmation dialog and the platform's folder picker, both
// opened as dialog routes of the navigator.
class DesktopDirectorySelector : public DirectorySelector
{
public:
    static constexpr const char *pickerTitle = "Select Image Source Directory";

    QCoro::Task<std::optional<QString>> start() override;
    QCoro::Task<std::optional<QString>> startWithPrompt(QString message, QString title) override;
};

} // namespace pivra
