#pragma once

#include <QString>

namespace pivra {

// What long-lived work (uploads, copies, downloads) tells the user. The desktop front end shows
// notices and the busy overlay; a command-line front end prints. Registered in the service
// registry under this type.
class UserNotifier
{
public:
    enum class Kind { Success, Failure, Warning };

    virtual ~UserNotifier() = default;

    // Styled notice with a title (replaces the one on screen).
    virtual void showNotice(const QString &title, const QString &message, Kind kind) = 0;
    // The same notice, staying until the user closes it: for outcomes that must not be missed.
    virtual void showLastingNotice(const QString &title, const QString &message, Kind kind)
    {
        showNotice(title, message, kind);
    }
    void showSuccess(const QString &title, const QString &message) { showNotice(title, message, Kind::Success); }
    void showError(const QString &message) { showNotice(QStringLiteral("Error"), message, Kind::Failure); }
    void showWarning(const QString &message) { showNotice(QStringLiteral("Sorry..."), message, Kind::Warning); }

    // Plain notice at the bottom of the window, optional title above the message.
    virtual void showSnackbar(const QString &message, const QString &title = {}) = 0;
    virtual void closeSnackbar() = 0;

    // Busy overlay with a status text above every screen; a second show replaces the first.
    virtual void showOverlay(const QString &status) = 0;
    virtual void dismissOverlay() = 0;
};

} // namespace pivra
