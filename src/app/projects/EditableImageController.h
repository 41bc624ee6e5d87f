#pragma once

#include "core/Registry.h"

#include <QCoro/QCoroTask>
#include <QJSValue>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace pivra {

// The state of one editable image tile (the business logo, the watermark): the image shown, the
// image the service has, and whether a newly picked file waits for upload. One per key,
// registered under the key's text; a tile drawn again finds the same controller, so a picked
// image survives redraws until it is uploaded or cleared.
class EditableImageController : public QObject, public Registrable
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("found through EditableImageController::forKey")
    Q_PROPERTY(QString image READ image NOTIFY changed)
    Q_PROPERTY(QString savedImage READ savedImage NOTIFY changed)
    Q_PROPERTY(bool uploadBarShown READ uploadBarShown NOTIFY changed)
    // The image shown is a file of this machine (picked, not yet uploaded), not the service's.
    Q_PROPERTY(bool imageIsLocal READ imageIsLocal NOTIFY changed)

public:
    explicit EditableImageController(QObject *parent = nullptr);

    // The controller registered under `key`, or a new one registered there.
    static EditableImageController *forKey(const QString &key);

    QString image() const { return m_image; }
    QString savedImage() const { return m_savedImage; }
    bool uploadBarShown() const { return m_uploadBarShown; }
    bool imageIsLocal() const { return m_imageIsLocal; }

    // The upload bar shows exactly for a local file (a path not starting with "http").
    Q_INVOKABLE void setImage(const QString &path);
    // Shows the service's image (or the placeholder for none), never read as a local file.
    void showServiceImage(const QString &url);
    // The service's image: kept as the saved one, and shown when nothing else is.
    Q_INVOKABLE void setInitialImage(const QString &url);
    void setClearAction(std::function<void()> action) { m_clearAction = std::move(action); }
    // From a screen: a function to call once the image is cleared.
    Q_INVOKABLE void setClearCallback(const QJSValue &callback);

    Q_INVOKABLE void pickImage();
    QCoro::Task<> pickImageTask();
    // A picked, not yet uploaded image goes back to the saved one without asking; a saved
    // image is deleted only after a confirmation.
    Q_INVOKABLE void confirmClearImage();
    Q_INVOKABLE void clearImage();
    // The upload button was pressed: the bar goes.
    Q_INVOKABLE void hideUploadBar();

Q_SIGNALS:
    void changed();

private:
    QString m_image;
    QString m_savedImage;
    bool m_uploadBarShown = false;
    bool m_imageIsLocal = false;
    std::function<void()> m_clearAction;
};

} // namespace pivra
