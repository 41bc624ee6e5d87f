#pragma once

#include "core/Registry.h"
#include "data/business/Business.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace pivra {

class BusinessDetailsController;
class BusinessRepository;
class TeamManagementController;

// The business screen: which section it shows, and the business read on entry and by Refresh
// (always from the service, never from the cache).
class BusinessController : public QObject, public Registrable
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("registered by the business route")
    Q_MOC_INCLUDE("app/business/BusinessDetailsController.h")
    Q_MOC_INCLUDE("app/business/TeamManagementController.h")
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY loadingChanged)
    // 0 Overview, 1 Business Details, 2 Branding & Logo, 3 Team Management.
    Q_PROPERTY(int selectedSection READ selectedSection NOTIFY selectedSectionChanged)

public:
    enum Section
    {
        overview,
        details,
        branding,
        team
    };
    Q_ENUM(Section)

    // Asks through a copy of `repository` bound to this controller.
    explicit BusinessController(BusinessRepository *repository, QObject *parent = nullptr);

    static BusinessController *to();

    // Creation hook: the first read of the business.
    void onInit() override;
    // Disposal hook: a business changed during the visit is shown fresh on the dashboard.
    void onClose() override;

    bool isLoading() const { return m_isLoading; }
    int selectedSection() const { return m_selectedSection; }
    const std::optional<Business> &currentBusiness() const { return m_currentBusiness; }

    Q_INVOKABLE void refreshBusiness();
    QCoro::Task<> refreshBusinessTask();
    Q_INVOKABLE void onNavItemSelected(int index);
    Q_INVOKABLE void showHelp();

    // The controllers of the sections, created on first use.
    Q_INVOKABLE pivra::BusinessDetailsController *detailsController();
    Q_INVOKABLE pivra::TeamManagementController *teamController();

    // Something the dashboard shows (name, logo) was changed.
    void noteBusinessChanged() { m_businessChanged = true; }

Q_SIGNALS:
    void loadingChanged();
    void selectedSectionChanged();
    // A fresh business was read from the service.
    void businessLoaded();

private:
    QCoro::Task<> loadCurrentBusiness();

    BusinessRepository *m_repository; // bound to this controller, which owns it
    std::optional<Business> m_currentBusiness;
    bool m_isLoading = true;
    int m_selectedSection = overview;
    bool m_businessChanged = false;
};

} // namespace pivra
