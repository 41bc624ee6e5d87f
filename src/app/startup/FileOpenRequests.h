#pragma once

#include <QObject>
#include <QStringList>

namespace pivra {

class UserNotifier;

// Files the desktop asks the program to open: "Open with", or a second launch with files that
// the running window takes over. The open gallery screen takes them into its upload area; with
// no gallery open the user is told how to upload them.
class FileOpenRequests : public QObject
{
    Q_OBJECT

public:
    explicit FileOpenRequests(UserNotifier *notifier, QObject *parent = nullptr);

    // Hands the files to whoever listens to filesOpened, or shows the no-gallery notice.
    void open(const QStringList &paths);

    // The command line's file arguments as absolute local paths: relative paths are resolved
    // against `workingDirectory`, file: URLs become paths, other URLs are left out (nothing is
    // fetched).
    static QStringList localPaths(const QStringList &arguments, const QString &workingDirectory);

    static QString noGalleryTitle();
    static QString noGalleryMessage();

Q_SIGNALS:
    // Listened to by the open gallery screen.
    void filesOpened(const QStringList &paths);

private:
    UserNotifier *m_notifier;
};

} // namespace pivra
