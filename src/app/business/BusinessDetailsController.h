#pragma once

#include "core/Registry.h"
#include "data/business/Business.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace pivra {

class BusinessRepository;
class WatermarkPositionController;

// The business record that the overview, details and branding sections show, the details form
// and the branding changes (logo, watermark, watermark position).
class BusinessDetailsController : public QObject, public Registrable
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by the business route")
    Q_MOC_INCLUDE("app/business/WatermarkPositionController.h")
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY stateChanged)
    // Why the business could not be read, "" when it was.
    Q_PROPERTY(QString loadError READ loadError NOTIFY stateChanged)
    Q_PROPERTY(bool editMode READ editMode NOTIFY stateChanged)

    // The form's fields, as typed.
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY fieldsChanged)
    Q_PROPERTY(QString description READ description WRITE setDescription NOTIFY fieldsChanged)
    Q_PROPERTY(QString website READ website WRITE setWebsite NOTIFY fieldsChanged)
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY fieldsChanged)
    Q_PROPERTY(QString phone READ phone WRITE setPhone NOTIFY fieldsChanged)
    Q_PROPERTY(QString address READ address WRITE setAddress NOTIFY fieldsChanged)
    Q_PROPERTY(QString nameError READ nameError NOTIFY fieldsChanged)
    Q_PROPERTY(QString emailError READ emailError NOTIFY fieldsChanged)

    // The record as the service last sent it (the overview's summary and figures).
    Q_PROPERTY(QString businessName READ businessName NOTIFY recordChanged)
    Q_PROPERTY(QString businessEmail READ businessEmail NOTIFY recordChanged)
    Q_PROPERTY(QString businessPhone READ businessPhone NOTIFY recordChanged)
    Q_PROPERTY(QString businessWebsite READ businessWebsite NOTIFY recordChanged)
    Q_PROPERTY(QString businessDescription READ businessDescription NOTIFY recordChanged)
    Q_PROPERTY(int memberCount READ memberCount NOTIFY recordChanged)
    Q_PROPERTY(QString watermarkPosition READ watermarkPosition NOTIFY recordChanged)
    Q_PROPERTY(QString logoUrl READ logoUrl NOTIFY recordChanged)
    Q_PROPERTY(QString watermarkUrl READ watermarkUrl NOTIFY recordChanged)

public:
    static inline const QString logoTileKey = QStringLiteral("brand-logo");
    static inline const QString watermarkTileKey = QStringLiteral("brand-watermark");

    explicit BusinessDetailsController(BusinessRepository *repository, QObject *parent = nullptr);

    static BusinessDetailsController *to();

    // Creation hook: fills the record and the form (from the cache when it is fresh), and
    // follows the business screen's later reads.
    void onInit() override;

    bool isLoading() const { return m_isLoading; }
    QString loadError() const { return m_loadError; }
    bool editMode() const { return m_editMode; }
    const Business &business() const { return m_business; }

    QString name() const { return m_name; }
    QString description() const { return m_description; }
    QString website() const { return m_website; }
    QString email() const { return m_email; }
    QString phone() const { return m_phone; }
    QString address() const { return m_address; }
    void setName(const QString &value);
    void setDescription(const QString &value);
    void setWebsite(const QString &value);
    void setEmail(const QString &value);
    void setPhone(const QString &value);
    void setAddress(const QString &value);
    QString nameError() const { return m_nameError; }
    QString emailError() const { return m_emailError; }

    QString businessName() const { return m_business.name.value_or(QString()); }
    QString businessEmail() const { return m_business.email.value_or(QString()); }
    QString businessPhone() const { return m_business.phone.value_or(QString()); }
    QString businessWebsite() const { return m_business.website.value_or(QString()); }
    QString businessDescription() const { return m_business.description.value_or(QString()); }
    int memberCount() const { return int(m_business.memberCount.value_or(0)); }
    QString watermarkPosition() const { return m_business.watermarkPosition.value_or(QString()); }
    QString logoUrl() const { return m_logoUrl; }
    QString watermarkUrl() const { return m_watermarkUrl; }

    // The selection of the branding section's position picker.
    Q_INVOKABLE pivra::WatermarkPositionController *watermarkPicker();

    // Reads the business again after a failed read.
    Q_INVOKABLE void reload();
    QCoro::Task<> populateFormFields();
    // Leaving edit mode throws unsaved edits away.
    Q_INVOKABLE void toggleEditMode();
    QCoro::Task<> toggleEditModeTask();
    // The form's checks; true when every field is acceptable.
    Q_INVOKABLE bool validate();

    Q_INVOKABLE void saveBusiness();
    QCoro::Task<> saveBusinessTask();
    Q_INVOKABLE void updateLogo(const QString &path);
    Q_INVOKABLE void updateWatermark(const QString &path);
    QCoro::Task<> updateLogoTask(QString path);
    QCoro::Task<> updateWatermarkTask(QString path);
    Q_INVOKABLE void deleteLogo();
    Q_INVOKABLE void deleteWatermark();
    QCoro::Task<> deleteLogoTask();
    QCoro::Task<> deleteWatermarkTask();
    Q_INVOKABLE void updateWatermarkPosition(const QString &key);
    QCoro::Task<> updateWatermarkPositionTask(QString key);

Q_SIGNALS:
    void stateChanged();
    void fieldsChanged();
    void recordChanged();

private:
    enum class Image
    {
        logo,
        watermark
    };

    // Takes a fresh record; the form follows unless the user is editing it.
    void applyBusiness(const Business &business, bool refillFields);
    void setField(QString &field, const QString &value);
    void setLoading(bool loading);
    QCoro::Task<> uploadImage(Image image, QString path);
    QCoro::Task<> deleteImage(Image image);
    void noteChangeForDashboard();

    BusinessRepository *m_repository; // bound to this controller, which owns it
    Business m_business;
    bool m_isLoading = true;
    QString m_loadError;
    bool m_editMode = false;
    QString m_name, m_description, m_website, m_email, m_phone, m_address;
    QString m_nameError, m_emailError;
    QString m_logoUrl;
    QString m_watermarkUrl;
};

} // namespace pivra
