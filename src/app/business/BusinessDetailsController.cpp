/*
 * Lets the user edit the business's details and change its logo, watermark and watermark position.
 * It keeps two sets of values: the record as last received, and the form fields the user types
 * into. applyBusiness brings an answer into the record and, on request, into the fields. Saving
 * validates the fields, sends them and then reads the business again, while image and position
 * changes update just their own part of the record, so text being edited survives them. Successful
 * changes to details or images are also noted for the dashboard.
 */
#include "app/business/BusinessDetailsController.h"

#include "app/business/BusinessController.h"
#include "app/business/WatermarkPositionController.h"
#include "app/kit/BusyRequest.h"
#include "app/kit/SnackBars.h"
#include "app/projects/EditableImageController.h"
#include "core/Async.h"
#include "core/Validators.h"
#include "data/business/BusinessRepository.h"

#include <QFileInfo>
#include <QJSEngine>
#include <QPointer>
#include <QUrl>

namespace pivra {

namespace {

const QString pleaseWait = QStringLiteral("Please wait...");

// A picked file may arrive as a file:// address.
QString localPath(const QString &path)
{
    return path.startsWith(QLatin1String("file:")) ? QUrl(path).toLocalFile() : path;
}

// The tile of `key`, when its screen has one.
EditableImageController *tileOf(const QString &key)
{
    // Returns null when no tile is registered under the key, so callers have to check the result.
    auto &registry = ServiceRegistry::instance();
    return registry.isRegistered<EditableImageController>(key)
               ? registry.find<EditableImageController>(key)
               : nullptr;
}

// The tile shows what the service has again: the image, or the placeholder.
void showSavedImage(const QString &key, const QString &url)
{
    EditableImageController *tile = tileOf(key);
    if (!tile)
        return;
    tile->setInitialImage(url);
    tile->showServiceImage(url);
}

} // namespace

BusinessDetailsController::BusinessDetailsController(BusinessRepository *repository,
                                                     QObject *parent)
    : QObject(parent)
    , m_repository(repository->boundTo(this))
{}

BusinessDetailsController *BusinessDetailsController::to()
{
    return ServiceRegistry::instance().findOrPut<BusinessDetailsController>(
        [] { return std::make_unique<BusinessDetailsController>(BusinessRepository::to()); });
}

void BusinessDetailsController::onInit()
{
    auto &registry = ServiceRegistry::instance();
    if (registry.isRegistered<BusinessController>()) {
        // Refresh on the business screen reads the business afresh: the sections show it.
        BusinessController *screen = registry.find<BusinessController>();
        // The record is always updated, but the fields are refilled only outside edit mode, so a
        // refresh doesn't wipe out what the user is typing. Passing this as the context ends the
        // connection when this controller is destroyed.
        connect(screen, &BusinessController::businessLoaded, this, [this, screen] {
            if (screen->currentBusiness())
                applyBusiness(*screen->currentBusiness(), !m_editMode);
        });
    }
    fireAndForget(populateFormFields(), "reading the business details");
}

void BusinessDetailsController::setLoading(bool loading)
{
    // An unchanged value emits nothing, so bindings aren't evaluated again for no reason.
    if (loading == m_isLoading)
        return;
    m_isLoading = loading;
    Q_EMIT stateChanged();
}

void BusinessDetailsController::applyBusiness(const Business &business, bool refillFields)
{
    // toggleEditMode passes m_business itself, so the parameter can refer to the very member that
    // is assigned here.
    m_business = business;
    m_logoUrl = business.logoText();
    m_watermarkUrl = business.watermarkText();
    if (refillFields) {
        // A value missing from the record becomes an empty field. The error messages are cleared
        // along with the fields, since they were about the text being replaced.
        m_name = business.name.value_or(QString());
        m_description = business.description.value_or(QString());
        m_website = business.website.value_or(QString());
        m_email = business.email.value_or(QString());
        m_phone = business.phone.value_or(QString());
        m_address = business.address.value_or(QString());
        m_nameError.clear();
        m_emailError.clear();
        Q_EMIT fieldsChanged();
    }
    Q_EMIT recordChanged();
}

WatermarkPositionController *BusinessDetailsController::watermarkPicker()
{
    // The registry owns it: QML must never collect it.
    WatermarkPositionController *picker = WatermarkPositionController::to();
    QJSEngine::setObjectOwnership(picker, QJSEngine::CppOwnership);
    return picker;
}

void BusinessDetailsController::reload()
{
    fireAndForget(populateFormFields(), "reading the business details");
}

QCoro::Task<> BusinessDetailsController::populateFormFields()
{
    QPointer<BusinessDetailsController> self(this);
    // Only a reload after a failure goes back to the loading state here. A reload with no error
    // showing keeps the present content on screen until the answer comes.
    if (!m_loadError.isEmpty()) {
        m_loadError.clear();
        m_isLoading = true;
        Q_EMIT stateChanged();
    }
    // Kept in a local variable because the catch block can run after the controller is gone; the
    // member is written only after the check below.
    QString error;
    try {
        BusinessRepository *repository = m_repository;
        const ApiResponse<Business> response = co_await repository->getCurrentBusiness();
        if (!self)
            co_return;
        // Refills the fields whatever the edit mode, unlike the handler of businessLoaded.
        if (response.data)
            applyBusiness(*response.data, true);
        else
            error = response.messageOr(QStringLiteral("Failed to load business"));
    } catch (...) {
        ErrorScope::report(std::current_exception(), "reading the business details");
        error = QStringLiteral("An error occurred while loading business details");
    }
    if (!self)
        co_return;
    // A failed read ends the waiting too: the sections show why instead of a spinner.
    m_loadError = error;
    m_isLoading = false;
    Q_EMIT stateChanged();
}

void BusinessDetailsController::toggleEditMode()
{
    m_editMode = !m_editMode;
    // Entering edit mode needs no refill, because the fields already hold the record's values.
    if (!m_editMode)
        applyBusiness(m_business, true); // a cancel: the record's values come back
    Q_EMIT stateChanged();
}

// ---- the form

void BusinessDetailsController::setField(QString &field, const QString &value)
{
    // Returning on an equal value stops a text field and its property from notifying each other in
    // circles.
    if (field == value)
        return;
    // The parameter refers to one of the form's members, so the new value must be stored before
    // the checks below read m_name and m_email.
    field = value;
    // Messages go as soon as their field is acceptable again.
    if (!m_nameError.isEmpty() && !Validators::validateEmpty(m_name))
        m_nameError.clear();
    // Typing only removes messages. With an email message showing, the first edit that makes the
    // address valid clears it, but a new message appears only through validate.
    if (!m_emailError.isEmpty() && !Validators::validateEmail(m_email))
        m_emailError.clear();
    Q_EMIT fieldsChanged();
}

void BusinessDetailsController::setName(const QString &value)
{
    setField(m_name, value);
}
void BusinessDetailsController::setDescription(const QString &value)
{
    setField(m_description, value);
}
void BusinessDetailsController::setWebsite(const QString &value)
{
    setField(m_website, value);
}
void BusinessDetailsController::setEmail(const QString &value)
{
    setField(m_email, value);
}
void BusinessDetailsController::setPhone(const QString &value)
{
    setField(m_phone, value);
}
void BusinessDetailsController::setAddress(const QString &value)
{
    setField(m_address, value);
}

bool BusinessDetailsController::validate()
{
    // The validators return a message or nothing, and an empty string stands for no error. Both
    // fields are checked before returning, so both messages can show at once. The other four
    // fields are sent without a check here.
    m_nameError = Validators::validateEmpty(m_name).value_or(QString());
    m_emailError = Validators::validateEmail(m_email).value_or(QString());
    Q_EMIT fieldsChanged();
    return m_nameError.isEmpty() && m_emailError.isEmpty();
}

void BusinessDetailsController::saveBusiness()
{
    fireAndForget(saveBusinessTask(), "saving the business details");
}

QCoro::Task<> BusinessDetailsController::saveBusinessTask()
{
    // validate comes last because it sets the messages: a call outside edit mode or during a load
    // must not make any appear. The loading flag also keeps a second save from starting while one
    // is running.
    if (!m_editMode || m_isLoading || !validate())
        co_return;
    QPointer<BusinessDetailsController> self(this);
    setLoading(true);
    try {
        // The id is not an argument of the update; its absence means that there is no usable
        // record to change. Throwing inside the try block leads to the same error message and end
        // of loading as a failed request.
        if (!m_business.id)
            throw Error(QStringLiteral("the business has no id"));
        BusinessRepository *repository = m_repository;
        const ApiResponse<Business> response = co_await repository->updateBusinessDetails(
            m_name, m_description, m_website, m_email, m_phone, m_address);
        if (!self)
            co_return;
        if (response.success) {
            SnackBars::showSuccess(QStringLiteral("Success"),
                                   QStringLiteral("Business details updated successfully"));
            // No signal is emitted at this point; the stateChanged at the end announces it
            // together with the end of loading.
            m_editMode = false;
            noteChangeForDashboard();
            // The answer is applied first, so the form already shows the saved values while the
            // second read is running.
            if (response.data)
                applyBusiness(*response.data, true);
            // The read refills the cache that the change has just emptied.
            const ApiResponse<Business> fresh = co_await repository->getCurrentBusiness(true);
            // The second wait needs its own check, since the controller may have been destroyed
            // since the first.
            if (!self)
                co_return;
            // If this read brings no data, the values applied from the save's answer stay.
            if (fresh.data)
                applyBusiness(*fresh.data, true);
        } else {
            SnackBars::showError(
                response.messageOr(QStringLiteral("Failed to update business details")));
        }
    } catch (...) {
        ErrorScope::report(std::current_exception(), "saving the business details");
        if (self)
            SnackBars::showError(
                QStringLiteral("An error occurred while updating business details"));
    }
    if (!self)
        co_return;
    // Not done through setLoading, which would stay silent if a reload finishing meanwhile had
    // already cleared the flag, and the end of edit mode would then go unannounced.
    m_isLoading = false;
    Q_EMIT stateChanged();
}

// ---- branding

void BusinessDetailsController::noteChangeForDashboard()
{
    // Sets a flag that BusinessController reads in onClose, so several changes in one visit lead
    // to one dashboard refresh. Without a registered screen controller nothing is noted.
    auto &registry = ServiceRegistry::instance();
    if (registry.isRegistered<BusinessController>())
        registry.find<BusinessController>()->noteBusinessChanged();
}

void BusinessDetailsController::updateLogo(const QString &path)
{
    fireAndForget(updateLogoTask(path), "uploading the logo");
}

void BusinessDetailsController::updateWatermark(const QString &path)
{
    fireAndForget(updateWatermarkTask(path), "uploading the watermark");
}

QCoro::Task<> BusinessDetailsController::updateLogoTask(QString path)
{
    co_await uploadImage(Image::logo, path);
}

QCoro::Task<> BusinessDetailsController::updateWatermarkTask(QString path)
{
    co_await uploadImage(Image::watermark, path);
}

// Serves both images: the choice of image picks the request, the tile and the messages. The record
// and the address shown change only after a success that carries data, so the failure path can
// still restore the previous image from them.
QCoro::Task<> BusinessDetailsController::uploadImage(Image image, QString path)
{
    const QString file = localPath(path);
    // An empty path, a folder or a file that no longer exists ends here, before any request or
    // overlay.
    if (file.isEmpty() || !QFileInfo(file).isFile())
        co_return;
    QPointer<BusinessDetailsController> self(this);
    const bool isLogo = image == Image::logo;
    BusinessRepository *repository = m_repository;
    QCoro::Task<ApiResponse<Business>> request =
        isLogo ? repository->updateBusinessLogo(file) : repository->updateBusinessWatermark(file);
    const QString what =
        isLogo ? QStringLiteral("the logo upload") : QStringLiteral("the watermark upload");
    // The result is empty when the wait yields no response at all; this is treated as a refusal
    // with the fallback text.
    const std::optional<ApiResponse<Business>> response =
        co_await awaitBehindOverlay(std::move(request), pleaseWait, what);
    if (!self)
        co_return;
    const QString key = isLogo ? logoTileKey : watermarkTileKey;
    // Success alone is not enough, because the new image's address is taken from the answer.
    // Without data the old image is shown again.
    if (response && response->success && response->data) {
        if (isLogo) {
            // Copies just the one image instead of calling applyBusiness, so the rest of the
            // record and any unsaved text in the form stay as they are.
            m_business.logo = response->data->logo;
            m_logoUrl = response->data->logoText();
        } else {
            m_business.watermark = response->data->watermark;
            m_watermarkUrl = response->data->watermarkText();
        }
        noteChangeForDashboard();
        Q_EMIT recordChanged();
        showSavedImage(key, isLogo ? m_logoUrl : m_watermarkUrl);
        co_return;
    }
    // Refused: the tile must not look as if the service had the picked image.
    showSavedImage(key, isLogo ? m_logoUrl : m_watermarkUrl);
    const QString fallback = isLogo ? QStringLiteral("Failed to upload logo")
                                    : QStringLiteral("Failed to upload watermark");
    SnackBars::showError(response ? response->messageOr(fallback) : fallback);
}

void BusinessDetailsController::deleteLogo()
{
    fireAndForget(deleteLogoTask(), "deleting the logo");
}

void BusinessDetailsController::deleteWatermark()
{
    fireAndForget(deleteWatermarkTask(), "deleting the watermark");
}

QCoro::Task<> BusinessDetailsController::deleteLogoTask()
{
    co_await deleteImage(Image::logo);
}

QCoro::Task<> BusinessDetailsController::deleteWatermarkTask()
{
    co_await deleteImage(Image::watermark);
}

// Mirrors uploadImage, but starts from a tile that is already empty, so the tile is touched only
// when the removal fails.
QCoro::Task<> BusinessDetailsController::deleteImage(Image image)
{
    QPointer<BusinessDetailsController> self(this);
    const bool isLogo = image == Image::logo;
    BusinessRepository *repository = m_repository;
    QCoro::Task<ApiResponse<Business>> request =
        isLogo ? repository->deleteLogo() : repository->deleteWatermark();
    const QString what =
        isLogo ? QStringLiteral("the logo removal") : QStringLiteral("the watermark removal");
    const std::optional<ApiResponse<Business>> response =
        co_await awaitBehindOverlay(std::move(request), pleaseWait, what);
    if (!self)
        co_return;
    // Needs no data, unlike an upload: the outcome is known to be no image, and the record is set
    // to that directly.
    if (response && response->success) {
        if (isLogo) {
            // The record gets an explicit JSON null and the address is emptied, so both agree that
            // there is no image.
            m_business.logo = QJsonValue(QJsonValue::Null);
            m_logoUrl.clear();
        } else {
            m_business.watermark = QJsonValue(QJsonValue::Null);
            m_watermarkUrl.clear();
        }
        noteChangeForDashboard();
        Q_EMIT recordChanged();
        co_return;
    }
    // Refused: the tile was emptied when the user confirmed; the image is still there.
    showSavedImage(isLogo ? logoTileKey : watermarkTileKey, isLogo ? m_logoUrl : m_watermarkUrl);
    const QString fallback = isLogo ? QStringLiteral("Failed to delete logo")
                                    : QStringLiteral("Failed to delete watermark");
    SnackBars::showError(response ? response->messageOr(fallback) : fallback);
}

void BusinessDetailsController::updateWatermarkPosition(const QString &key)
{
    fireAndForget(updateWatermarkPositionTask(key), "changing the watermark position");
}

// Takes the key by value, so the coroutine keeps its own copy however long the caller's string
// lives.
QCoro::Task<> BusinessDetailsController::updateWatermarkPositionTask(QString key)
{
    QPointer<BusinessDetailsController> self(this);
    BusinessRepository *repository = m_repository;
    const std::optional<ApiResponse<Business>> response =
        co_await awaitBehindOverlay(repository->updateWatermarkPosition(key), pleaseWait,
                                    QStringLiteral("the watermark position change"));
    if (!self)
        co_return;
    if (response && response->success && response->data) {
        // The position is taken from the answer and not from the requested key, so the record
        // holds what the service reports. The dashboard isn't told about this change.
        m_business.watermarkPosition = response->data->watermarkPosition;
        Q_EMIT recordChanged();
        co_return;
    }
    // Refused: the picker goes back to the position the service still has.
    auto &registry = ServiceRegistry::instance();
    // The record was not touched, so it still gives the earlier position. If no picker is
    // registered there is nothing to set back, and just the message is shown.
    if (registry.isRegistered<WatermarkPositionController>())
        registry.find<WatermarkPositionController>()->setValue(watermarkPosition());
    SnackBars::showError(
        response ? response->messageOr(QStringLiteral("Failed to update watermark position"))
                 : QStringLiteral("Failed to update watermark position"));
}

} // namespace pivra
