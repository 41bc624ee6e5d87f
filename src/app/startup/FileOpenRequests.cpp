/*
 * Turns command-line arguments into absolute local paths and passes opened files on by signal.
 * localPaths only rewrites text and does not check that a file exists. open emits filesOpened when
 * something is connected to it; otherwise it shows a warning notice and drops the paths, so a
 * gallery opened later does not receive them.
 */
#include "app/startup/FileOpenRequests.h"

#include "core/Logging.h"
#include "core/UserNotifier.h"

#include <QDir>
#include <QMetaMethod>
#include <QRegularExpression>
#include <QUrl>

namespace pivra {

FileOpenRequests::FileOpenRequests(UserNotifier *notifier, QObject *parent)
    : QObject(parent)
    , m_notifier(notifier)
{}

void FileOpenRequests::open(const QStringList &paths)
{
    if (paths.isEmpty())
        return;
    if (isSignalConnected(QMetaMethod::fromSignal(&FileOpenRequests::filesOpened))) {
        qCDebug(lcApp) << "handing" << paths.size() << "opened files to the gallery";
        Q_EMIT filesOpened(paths);
        return;
    }
    if (m_notifier)
        m_notifier->showNotice(noGalleryTitle(), noGalleryMessage(), UserNotifier::Kind::Warning);
}

QStringList FileOpenRequests::localPaths(const QStringList &arguments,
                                         const QString &workingDirectory)
{
    // "scheme:" followed by "//": an address, not a file name with a colon in it.
    static const QRegularExpression address(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
    const QDir base(workingDirectory);
    QStringList paths;
    for (const QString &argument : arguments) {
        // An empty argument would otherwise resolve to the working folder itself.
        if (argument.isEmpty())
            continue;
        QString path = argument;
        if (argument.startsWith(u"file:", Qt::CaseInsensitive)) {
            const QUrl url(argument);
            if (!url.isValid() || !url.isLocalFile())
                continue;
            path = url.toLocalFile();
        } else if (address.match(argument).hasMatch()) {
            qCWarning(lcApp) << "not opening" << argument << "(only local files are opened)";
            continue;
        }
        // With /home/u as the working folder, ../b.jpg becomes /home/b.jpg; an absolute path
        // ignores the folder.
        paths << QDir::cleanPath(base.absoluteFilePath(path));
    }
    return paths;
}

QString FileOpenRequests::noGalleryTitle()
{
    return QStringLiteral("No gallery open");
}

QString FileOpenRequests::noGalleryMessage()
{
    return QStringLiteral("To upload these photos, open a gallery and then open them again, or "
                          "drop them on its upload area.");
}

} // namespace pivra
