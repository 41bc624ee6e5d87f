/*
 * Gives QML small helpers for sharing, opening and classifying addresses, and runs the file
 * dialogs. A pick starts with a FilePickRequest owned by the Navigator, which openFileDialog()
 * puts on a route. accept(), reject() or the closing of that route all lead to finish(), which
 * emits finished once and schedules the request's deletion, so the request must not be kept after
 * it has answered. The FileUtils coroutines wait for that signal and turn it into paths or an
 * empty result. Settings keep the last folder between picks.
 */
#include "app/kit/Utils.h"

#include "app/kit/Notifier.h"
#include "app/navigation/Navigator.h"
#include "core/AppSettings.h"
#include "core/Logging.h"
#include "core/TextUtils.h"

#include <QClipboard>
#include <QCoro/QCoroSignal>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJSEngine>
#include <QSettings>
#include <QStandardPaths>

namespace pivra {
namespace {

Utils::Opener &opener()
{
    // Shared by both open methods below and replaced through setOpener(), hence the reference.
    static Utils::Opener current = [](const QUrl &url) {
        return QDesktopServices::openUrl(url);
    };
    return current;
}

void copyAndNotify(const QString &text)
{
    if (auto *clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
    Notifier::instance()->showSnackbar(QStringLiteral("URL copied to clipboard"));
}

} // namespace

Utils::Utils(QObject *parent)
    : QObject(parent)
{}

Utils *Utils::create(QQmlEngine *, QJSEngine *)
{
    return new Utils; // stateless; QML owns this small facade
}

void Utils::shareDigitalGalleryUrl(const QString &url, const QString &pin)
{
    copyAndNotify(TextUtils::digitalGalleryInvitation(url, pin));
}

void Utils::sharePhotoSelectionUrl(const QString &url, const QString &pin)
{
    copyAndNotify(TextUtils::photoSelectionInvitation(url, pin));
}

void Utils::shareAiRegistrationUrl(const QString &url)
{
    copyAndNotify(url);
}

bool Utils::openUrlInBrowser(const QString &url)
{
    const QUrl parsed(url, QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    if (!parsed.isValid() || parsed.host().isEmpty() || (scheme != u"http" && scheme != u"https")) {
        qCWarning(lcUi) << "refusing to open" << url;
        return false;
    }
    // The opener can be replaced, so whatever it throws becomes a plain false.
    try {
        return opener()(parsed);
    } catch (...) {
        return false;
    }
}

bool Utils::openDirectoryInExplorer(const QString &path)
{
    try {
        const QFileInfo info(path);
        if (!info.exists() || !info.isDir()) {
            qCDebug(lcUi).noquote() << "Directory does not exist: " + path;
            return false;
        }
        // A relative path is made absolute first, because a file URL needs the full path.
        return opener()(QUrl::fromLocalFile(info.absoluteFilePath()));
    } catch (const std::exception &e) {
        qCDebug(lcUi).noquote() << "Error opening directory: " + QString::fromLocal8Bit(e.what());
        return false;
    }
}

void Utils::showSnackbar(const QString &message, const QString &title)
{
    Notifier::instance()->showSnackbar(message, title);
}

void Utils::closeSnackbar()
{
    Notifier::instance()->closeSnackbar();
}

QString Utils::uCFirst(const QString &text)
{
    return TextUtils::uCFirst(text);
}

int Utils::parseInt(const QString &text)
{
    return TextUtils::parseInt(text);
}

QString Utils::formatedDateTime(const QDateTime &dateTime)
{
    return TextUtils::formatedDateTime(dateTime);
}

bool Utils::isWebAddress(const QString &url)
{
    if (url.startsWith(u"http", Qt::CaseInsensitive))
        return true;
    const QUrl parsed(url, QUrl::StrictMode);
    return parsed.isValid() && !parsed.host().isEmpty() &&
           (parsed.scheme() == u"http" || parsed.scheme() == u"https");
}

QUrl Utils::imageSource(const QString &url)
{
    if (url.isEmpty())
        return {};
    // "assets/logo.png" becomes "qrc:/Pivra/assets/logo.png"; a path with ".." does not take this
    // way into the resources and has to pass the check below.
    if (url.startsWith(u"assets/") && !url.contains(u".."))
        return QUrl(QStringLiteral("qrc:/Pivra/") + url);
    const QUrl address(url, QUrl::StrictMode);
    // Anything isAllowedContentUrl() turns down gives an empty URL, so the image has no source to
    // load.
    return address.isValid() && isAllowedContentUrl(address) ? address : QUrl();
}

void Utils::showPlaceholderAsPlainText(QQuickItem *field)
{
    if (!field)
        return;
    // The text input itself is the content item; the only text item among the children is
    // the style's placeholder.
    for (QQuickItem *child : field->childItems()) {
        // Matching by class name also covers types derived from Qt's private text class. Plain
        // text makes markup in a placeholder show as typed characters.
        if (child->inherits("QQuickText"))
            child->setProperty("textFormat", Qt::PlainText);
    }
}

QUrl Utils::localImageSource(const QString &path)
{
    if (path.isEmpty())
        return {};
    // Takes a plain path or a file: URL. Folders and missing files give an empty URL.
    const QFileInfo file(path.startsWith(u"file:") ? QUrl(path).toLocalFile() : path);
    if (file.exists() && file.isFile())
        return QUrl::fromLocalFile(file.absoluteFilePath());
    return {};
}

Utils::Opener Utils::setOpener(Opener newOpener)
{
    // The old opener is handed back so the caller can restore it; the slot is refilled on the next
    // line.
    Opener previous = std::move(opener());
    opener() = std::move(newOpener);
    return previous;
}

// ---- file picking

FilePickRequest::FilePickRequest(QString title, QStringList nameFilters, bool multiple,
                                 QObject *parent)
    : QObject(parent)
    , m_title(std::move(title))
    , m_nameFilters(std::move(nameFilters))
    , m_multiple(multiple)
{
    // The route is already gone here, so finish() gets false and does not close it again. Routes
    // of other dialogs are told apart by routeId.
    connect(Navigator::instance(), &Navigator::dialogClosed, this, [this](quint64 id) {
        if (id == routeId)
            finish({}, false);
    });
}

void FilePickRequest::setSaveProposal(QString proposedName, QString defaultSuffix)
{
    m_proposedName = std::move(proposedName);
    m_defaultSuffix = std::move(defaultSuffix);
}

namespace {

// A fresh account may have no pictures folder yet: the dialog then starts in the home folder,
// not in the working folder (which it would list under the pictures folder's name).
QString picturesOrHome()
{
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    return QFileInfo(pictures).isDir() ? pictures : QDir::homePath();
}

} // namespace

QUrl FilePickRequest::proposedFolder() const
{
    return QUrl::fromLocalFile(picturesOrHome());
}

// Built as a local file, so characters such as '#' stay part of the name.
QUrl FilePickRequest::proposedFile() const
{
    if (m_proposedName.isEmpty())
        return {};
    return QUrl::fromLocalFile(QDir(picturesOrHome()).filePath(m_proposedName));
}

namespace {

QString rememberedFolderKey(FilePickRequest::Remembers remembers)
{
    // Two keys, so choosing a folder does not move the place where the file dialogs start.
    return remembers == FilePickRequest::Remembers::PickedFolder
               ? QStringLiteral("filePicker/lastPickedFolder")
               : QStringLiteral("filePicker/lastFileFolder");
}

} // namespace

QUrl FilePickRequest::startFolder() const
{
    if (m_remembers != Remembers::Nothing) {
        const QString last = QSettings().value(rememberedFolderKey(m_remembers)).toString();
        // The remembered folder may have been removed since; the pictures or home folder then
        // takes its place.
        if (!last.isEmpty() && QFileInfo(last).isDir())
            return QUrl::fromLocalFile(last);
    }
    return QUrl::fromLocalFile(picturesOrHome());
}

void FilePickRequest::accept(const QList<QUrl> &files)
{
    QStringList paths;
    for (const QUrl &file : files) {
        const QString path = file.isLocalFile() ? file.toLocalFile() : file.toString();
        if (!path.isEmpty())
            paths << path;
    }
    // Only an absolute path is stored, which leaves out non-local URLs. An empty pick keeps the
    // earlier memory.
    if (m_remembers != Remembers::Nothing && !paths.isEmpty() &&
        QDir::isAbsolutePath(paths.first())) {
        const QFileInfo first(paths.first());
        // Picking the folder /home/a/pics stores that path itself; picking the file
        // /home/a/pics/x.jpg stores /home/a/pics.
        const QString folder = m_remembers == Remembers::PickedFolder ? first.absoluteFilePath()
                                                                      : first.absolutePath();
        QSettings().setValue(rememberedFolderKey(m_remembers), folder);
    }
    finish(paths, true);
}

void FilePickRequest::reject()
{
    finish({}, true);
}

void FilePickRequest::finish(const QStringList &paths, bool closeRoute)
{
    if (m_answered)
        return;
    // Set before the route closes: if closing brings dialogClosed back to this object, that nested
    // call returns at once instead of answering with no paths.
    m_answered = true;
    if (closeRoute)
        Navigator::instance()->closeDialog(routeId);
    Q_EMIT finished(paths);
    QMetaObject::invokeMethod(this, &QObject::deleteLater,
                              Qt::QueuedConnection); // after the answer
}

namespace {

// Opens `component` on `route`; the dialog answers `request`.
FilePickRequest *openFileDialog(FilePickRequest *request, const QString &route,
                                const QUrl &component)
{
    Navigator::instance()->openDialog(
        route, component,
        [request](RouteId id) {
            // Without the id, closeDialog() could not find the route and dialogClosed could not be
            // matched to this request.
            request->routeId = id;
            return QVariantMap{{QStringLiteral("request"), QVariant::fromValue(request)}};
        },
        RouteKind::System);
    return request;
}

FilePickRequest *openImagePicker(const QString &title, const QString &filter, bool multiple)
{
    return FilePickRequest::open(QUrl(QStringLiteral("qrc:/Pivra/FilePickerDialog.qml")), title,
                                 {filter}, multiple);
}

} // namespace

FilePickRequest *FilePickRequest::open(const QUrl &component, const QString &title,
                                       const QStringList &nameFilters, bool multiple,
                                       Remembers remembers)
{
    auto *request = new FilePickRequest(title, nameFilters, multiple, Navigator::instance());
    // Set before opening, so startFolder() can use the remembered folder when the dialog asks.
    request->setRemembers(remembers);
    return openFileDialog(request, QStringLiteral("/file-picker"), component);
}

// The arguments are taken by value because the coroutine outlives the call while it waits; suffix
// is read again afterwards.
QCoro::Task<std::optional<QString>> FileUtils::pickSaveFile(QString title, QString proposedName,
                                                            QString suffix)
{
    // For "zip" this reads "ZIP (*.zip)".
    const QString filter = suffix.toUpper() + QStringLiteral(" (*.") + suffix + u')';
    auto *request = new FilePickRequest(title, {filter}, false, Navigator::instance());
    request->setSaveProposal(proposedName, suffix);
    openFileDialog(request, QStringLiteral("/file-save"),
                   QUrl(QStringLiteral("qrc:/Pivra/FileSaveDialog.qml")));
    // A timeout of -1 waits without limit; this form of qCoro returns an optional, so both it and
    // an empty list are checked.
    const auto paths =
        co_await qCoro(request, &FilePickRequest::finished, std::chrono::milliseconds(-1));
    if (!paths || paths->isEmpty())
        co_return std::nullopt;
    QString path = paths->first();
    // "album" becomes "album.zip", while "album.ZIP" stays as it is.
    if (!path.endsWith(u'.' + suffix, Qt::CaseInsensitive))
        path += u'.' + suffix;
    co_return path;
}

QCoro::Task<std::optional<QString>> FileUtils::pickSingleImage()
{
    FilePickRequest *request = openImagePicker(
        QStringLiteral("Choose an image"),
        QStringLiteral("Images (*.jpg *.jpeg *.png *.webp *.gif *.bmp *.JPG *.JPEG *.PNG)"), false);
    const auto paths =
        co_await qCoro(request, &FilePickRequest::finished, std::chrono::milliseconds(-1));
    if (!paths || paths->isEmpty())
        co_return std::nullopt;
    co_return paths->first();
}

QCoro::Task<QStringList> FileUtils::pickImages()
{
    FilePickRequest *request = openImagePicker(
        QStringLiteral("Choose images"),
        QStringLiteral(
            "Images (*.jpg *.jpeg *.jpe *.png *.webp *.gif *.bmp *.JPG *.JPEG *.JPE *.PNG)"),
        true);
    const auto paths =
        co_await qCoro(request, &FilePickRequest::finished, std::chrono::milliseconds(-1));
    if (!paths)
        co_return QStringList();
    // A cancelled pick also arrives here, as an empty list.
    co_return *paths;
}

} // namespace pivra
