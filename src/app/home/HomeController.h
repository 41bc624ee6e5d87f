#pragma once

#include "app/home/HomeViews.h"
#include "app/home/RecentEventsModel.h"
#include "core/Registry.h"
#include "data/api/ServerResponse.h"
#include "data/dashboard/Dashboard.h"
#include "data/profile/Profile.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace pivra {

class DashboardRepository;
class ProfileRepository;

// The destinations of the home screen's rail, in the rail's order.
enum class HomeNavigationItem
{
    home,
    projects,
    business,
    billing,
    profile,
    settings
};

// The signed-in workspace: which section the home screen shows, the rail's routes, signing out.
class HomeController : public QObject, public Registrable
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("registered by the home route")
    // The HomeNavigationItem shown in the body, as its index in the rail.
    Q_PROPERTY(int selectedItem READ selectedIndex NOTIFY updated)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY updated)
    // The dashboard and the signed-in user, with the screens' fallbacks applied.
    Q_PROPERTY(pivra::DashboardInfo dashboard READ dashboardInfo NOTIFY updated)
    Q_PROPERTY(pivra::ProfileInfo profile READ profileInfo NOTIFY updated)
    Q_PROPERTY(pivra::RecentEventsModel *recentEvents READ recentEvents CONSTANT)
    // The notice of the password card.
    Q_PROPERTY(bool passwordNoticeVisible READ passwordNoticeVisible NOTIFY passwordNoticeChanged)
    Q_PROPERTY(QString passwordNoticeTitle READ passwordNoticeTitle NOTIFY passwordNoticeChanged)
    Q_PROPERTY(
        QString passwordNoticeMessage READ passwordNoticeMessage NOTIFY passwordNoticeChanged)
    Q_PROPERTY(bool passwordNoticeSuccess READ passwordNoticeSuccess NOTIFY passwordNoticeChanged)

public:
    // Asks through copies of the registered dashboard and profile repositories bound to this
    // controller: leaving the home screen cancels what it still waits for.
    explicit HomeController(QObject *parent = nullptr);

    static HomeController *to();

    HomeNavigationItem selectedItem() const { return m_selectedItem; }
    int selectedIndex() const { return int(m_selectedItem); }
    bool isLoading() const { return m_isLoading; }

    // Absent until loaded, and after a failed load.
    const std::optional<Dashboard> &dashboard() const { return m_dashboard; }
    const std::optional<Profile> &profile() const { return m_profile; }
    DashboardInfo dashboardInfo() const { return DashboardInfo::from(m_dashboard); }
    ProfileInfo profileInfo() const { return ProfileInfo::from(m_profile); }
    RecentEventsModel *recentEvents() { return &m_recentEvents; }

    // Creation hook: the first load of the home data.
    void onInit() override;

    // Reloads the dashboard and the profile side by side; the loading state ends when both
    // have answered or failed, whether or not an answer arrived at all.
    QCoro::Task<> refreshHome();
    // "Try again" of a section whose data did not load: the same reload, started from the screen.
    Q_INVOKABLE void reloadHome();
    // Puts a changed project in place of every recent project with its id, then into the
    // project list.
    void refreshProjectInListsOnUpdate(const Project &project);
    // Something the counters count changed (a project, its folders, an upload): the dashboard
    // is asked again; what it shows stays until the new answer is in.
    void dashboardOutdated();
    // Opens the workspace of the recent project at `index`.
    Q_INVOKABLE void openRecentProject(int index);

    // Busy overlay while the name is sent; the profile takes the service's answer on success.
    Q_INVOKABLE void updateProfileName(const QString &name);
    QCoro::Task<> updateProfileNameTask(QString name);
    // Busy overlay while the change is sent; the outcome record, or nothing when the answer
    // carries none (a refusal, or no answer at all).
    QCoro::Task<std::optional<ServerResponse>> changePassword(QString currentPassword,
                                                              QString newPassword);
    // The password card's button, after its checks passed: the change, then the card's notice.
    Q_INVOKABLE void submitPasswordChange(const QString &currentPassword,
                                          const QString &newPassword);
    QCoro::Task<> submitPasswordChangeTask(QString currentPassword, QString newPassword);

    // The field checks of the profile forms: the error text, or "" when acceptable.
    Q_INVOKABLE static QString checkDisplayName(const QString &value);
    Q_INVOKABLE static QString checkCurrentPassword(const QString &value);
    Q_INVOKABLE static QString checkNewPassword(const QString &value);
    Q_INVOKABLE static QString checkConfirmPassword(const QString &value,
                                                    const QString &newPassword);

    bool passwordNoticeVisible() const { return m_passwordNoticeVisible; }
    QString passwordNoticeTitle() const { return m_passwordNoticeTitle; }
    QString passwordNoticeMessage() const { return m_passwordNoticeMessage; }
    bool passwordNoticeSuccess() const { return m_passwordNoticeSuccess; }
    Q_INVOKABLE void hidePasswordNotice();

    // Business and billing open their own screens; every other item becomes the section shown.
    void onNavigationUpdate(HomeNavigationItem item);
    Q_INVOKABLE void onNavigationUpdate(int index);
    Q_INVOKABLE void goToProjects();
    // Asks for confirmation, then signs out.
    Q_INVOKABLE void logOut();

Q_SIGNALS:
    void updated();
    void passwordNoticeChanged();
    // The password was changed: the card empties its fields.
    void passwordChangeSucceeded();

private:
    QCoro::Task<> loadDashboard(int serial);
    QCoro::Task<> reloadDashboard();
    void followUploads();
    QCoro::Task<> loadProfile(int serial);
    void showPasswordNotice(bool success, const QString &message);

    DashboardRepository *m_dashboardRepository; // bound to this controller, which owns it
    ProfileRepository *m_profileRepository;     // bound to this controller, which owns it
    HomeNavigationItem m_selectedItem = HomeNavigationItem::home;
    bool m_isLoading = true;
    int m_refreshSerial = 0;
    std::optional<Dashboard> m_dashboard;
    std::optional<Profile> m_profile = Profile{};
    RecentEventsModel m_recentEvents;
    QMetaObject::Connection m_uploadRuns;
    bool m_dashboardReloading = false;
    bool m_dashboardReloadAgain = false;

    QTimer m_passwordNoticeTimer;
    bool m_passwordNoticeVisible = false;
    QString m_passwordNoticeTitle;
    QString m_passwordNoticeMessage;
    bool m_passwordNoticeSuccess = false;
};

} // namespace pivra
