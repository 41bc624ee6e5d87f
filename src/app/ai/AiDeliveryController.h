#pragma once

#include "app/ai/AiRegistrationListModel.h"
#include "app/projects/ManageProjectController.h"
#include "core/Registry.h"
#include "data/ai/AiRecords.h"
#include "data/projects/Project.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace pivra {

class AiRepository;

// What the AI delivery screen shows.
enum class AiDeliveryStates
{
    loading,
    active,
    inactive,
    error
};

// The AI delivery service of the project open in the workspace ("/ai-delivery"): whether one
// exists, activating it, its figures, its QR code and registration link, and its registrations.
class AiDeliveryController : public QObject, public Registrable
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("registered by the AI delivery route")
    // "loading", "active", "inactive" or "error".
    Q_PROPERTY(QString state READ stateName NOTIFY stateChanged)
    Q_PROPERTY(QString projectTitle READ projectTitle NOTIFY projectChanged)
    // The workspace, whose folder page shows the project's AI folders.
    Q_PROPERTY(pivra::ManageProjectController *workspace READ workspace CONSTANT)
    // The activation card's figures.
    Q_PROPERTY(QString usedText READ usedText NOTIFY aiServiceInfoChanged)
    Q_PROPERTY(QString remainingText READ remainingText NOTIFY aiServiceInfoChanged)
    Q_PROPERTY(QString qrImageUrl READ qrImageUrl NOTIFY aiServiceInfoChanged)
    Q_PROPERTY(QString registrationUrl READ getAiRegistrationUrl NOTIFY aiServiceInfoChanged)
    // The four figures as texts ("--" while absent): registrations, totalImages, faces, qrScans.
    Q_PROPERTY(QVariantMap figures READ figures NOTIFY summaryChanged)
    Q_PROPERTY(int selectedNavIndex READ selectedNavIndex NOTIFY selectedNavIndexChanged)
    Q_PROPERTY(pivra::AiRegistrationListModel *registrations READ registrationModel CONSTANT)
    Q_PROPERTY(bool isLoadingRegistrations READ isLoadingRegistrations NOTIFY registrationsChanged)
    Q_PROPERTY(
        bool canLoadMoreRegistrations READ canLoadMoreRegistrations NOTIFY registrationsChanged)

public:
    static constexpr int summaryNavIndex = 0;
    static constexpr int foldersNavIndex = 1;
    static constexpr int qrCodeNavIndex = 2;
    static constexpr int registrationsNavIndex = 3;

    // `workspace` gives the project (may be null: there is nothing to check then). Requests go
    // through a copy of `repository` bound to this controller, so leaving the screen cancels
    // them.
    AiDeliveryController(ManageProjectController *workspace, AiRepository *repository,
                         QObject *parent = nullptr);

    // Creation hook: the first check.
    void onInit() override;

    AiDeliveryStates state() const { return m_state; }
    QString stateName() const;
    std::optional<Project> project() const;
    QString projectTitle() const;
    ManageProjectController *workspace() const { return m_workspace; }
    const std::optional<AiServiceInfo> &aiServiceInfo() const { return m_aiServiceInfo; }
    const std::optional<AiServiceSummary> &summary() const { return m_summary; }
    int selectedNavIndex() const { return m_selectedNavIndex; }
    AiRegistrationListModel *registrationModel() { return &m_registrations; }
    const QList<AiRegistration> &registrations() const { return m_registrations.registrations(); }
    bool isLoadingRegistrations() const { return m_isLoadingRegistrations; }
    // Until a page has told how many there are, more may exist.
    bool canLoadMoreRegistrations() const;

    QString usedText() const;
    QString remainingText() const;
    QString qrImageUrl() const;
    QVariantMap figures() const;
    // A figure as the cards show it: the number, or "--" when absent.
    static QString figureText(std::optional<double> value);

    // The AI registration site's address, "register/", the service id and "/"; empty while no
    // service is known.
    Q_INVOKABLE QString getAiRegistrationUrl() const;

    // Each starts its work and returns; the tasks end when the work has.
    Q_INVOKABLE void refreshAiService();
    Q_INVOKABLE void refreshAiServiceSummary();
    Q_INVOKABLE void activateAiService();
    Q_INVOKABLE void fetchAiRegistrations();
    QCoro::Task<> refreshAiServiceTask();
    QCoro::Task<> refreshAiServiceSummaryTask();
    QCoro::Task<> activateAiServiceTask();
    QCoro::Task<> fetchAiRegistrationsTask();

    // Shows a section; the summary reloads its figures, the registrations load one more page.
    Q_INVOKABLE void onNavItemSelected(int index);
    Q_INVOKABLE void showHelp();
    // Saves the QR code image where the user chooses.
    Q_INVOKABLE void downloadQrCode();

Q_SIGNALS:
    void stateChanged();
    void projectChanged();
    void aiServiceInfoChanged();
    void summaryChanged();
    void selectedNavIndexChanged();
    void registrationsChanged();

private:
    void setState(AiDeliveryStates state);
    QString projectId() const;
    QString serviceId() const;

    QPointer<ManageProjectController> m_workspace;
    AiRepository *m_repository; // bound to this controller, which owns it
    AiDeliveryStates m_state = AiDeliveryStates::loading;
    std::optional<AiServiceInfo> m_aiServiceInfo;
    std::optional<AiServiceSummary> m_summary;
    int m_selectedNavIndex = summaryNavIndex;
    AiRegistrationListModel m_registrations;
    bool m_isLoadingRegistrations = false;
    std::optional<qint64> m_registrationTotal; // the count the last page reported
};

} // namespace pivra
