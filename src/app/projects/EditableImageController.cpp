/*
 * Tracks the image a tile shows against the one the service has. A picked file goes through
 * setImage and raises the upload bar; setInitialImage records the service's image without pushing
 * a picked one aside. Clearing returns to the saved image while the bar shows, and otherwise asks
 * before dropping both.
 */
#include "app/projects/EditableImageController.h"

#include "app/kit/AppDialogs.h"
#include "app/kit/Utils.h"
#include "core/Async.h"

#include <QPointer>

namespace pivra {

EditableImageController::EditableImageController(QObject *parent)
    : QObject(parent)
{}

EditableImageController *EditableImageController::forKey(const QString &key)
{
    return ServiceRegistry::instance().findOrPut<EditableImageController>(
        [] { return std::make_unique<EditableImageController>(); }, key);
}

void EditableImageController::setImage(const QString &path)
{
    m_image = path;
    m_uploadBarShown = !path.startsWith(QStringLiteral("http"));
    m_imageIsLocal = m_uploadBarShown && !path.isEmpty();
    Q_EMIT changed();
}

void EditableImageController::showServiceImage(const QString &url)
{
    m_image = url;
    m_uploadBarShown = false;
    m_imageIsLocal = false;
    Q_EMIT changed();
}

void EditableImageController::setInitialImage(const QString &url)
{
    if (url.isEmpty())
        return;
    // While a picked file is on show, only savedImage changes, so the signal is sent just for a
    // different url.
    const bool savedChanged = m_savedImage != url;
    m_savedImage = url;
    if (m_image.isEmpty())
        showServiceImage(url);
    else if (savedChanged)
        Q_EMIT changed();
}

void EditableImageController::setClearCallback(const QJSValue &callback)
{
    if (!callback.isCallable()) {
        m_clearAction = nullptr;
        return;
    }
    m_clearAction = [callback]() mutable {
        callback.call();
    };
}

void EditableImageController::pickImage()
{
    fireAndForget(pickImageTask(), "choosing an image");
}

QCoro::Task<> EditableImageController::pickImageTask()
{
    QPointer<EditableImageController> self(this);
    const std::optional<QString> file = co_await FileUtils::pickSingleImage();
    // No file means the choice was cancelled, and the tile keeps its image.
    if (!self || !file)
        co_return;
    setImage(*file);
}

void EditableImageController::confirmClearImage()
{
    // The bar alone decides: once hideUploadBar has run, a picked image takes the question path
    // too.
    if (m_uploadBarShown) {
        showServiceImage(m_savedImage);
        return;
    }
    QPointer<EditableImageController> self(this);
    AppDialogs::show({.message = QStringLiteral("Are you sure you want to delete the image?"),
                      .title = QStringLiteral("Delete Image"),
                      .positiveButtonText = QStringLiteral("Delete"),
                      .negativeButtonText = QStringLiteral("Cancel"),
                      .onClickPositive = [self] {
                          if (self)
                              self->clearImage();
                      }});
}

void EditableImageController::clearImage()
{
    // Both images are empty before the signal goes out, and the clear action runs last.
    m_savedImage.clear();
    showServiceImage(QString());
    if (m_clearAction)
        m_clearAction();
}

void EditableImageController::hideUploadBar()
{
    if (!m_uploadBarShown)
        return;
    // m_imageIsLocal stays as it is, because the image shown is still the same file.
    m_uploadBarShown = false;
    Q_EMIT changed();
}

} // namespace pivra
