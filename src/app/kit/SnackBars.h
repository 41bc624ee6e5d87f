#pragma once

#include "app/kit/Notifier.h"

namespace pivra {

// The styled notices by their usual names: "Error" (failure), "Sorry..." (warning), and a
// success with its own title. Each replaces the styled notice on screen.
class SnackBars
{
public:
    static void show(const QString &title, const QString &message, UserNotifier::Kind kind)
    {
        Notifier::instance()->showNotice(title, message, kind);
    }
    static void showError(const QString &message) { Notifier::instance()->showError(message); }
    static void showWarning(const QString &message) { Notifier::instance()->showWarning(message); }
    static void showSuccess(const QString &title, const QString &message)
    {
        Notifier::instance()->showSuccess(title, message);
    }
};

} // namespace pivra
