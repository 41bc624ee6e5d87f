/*
 * Holds the state behind the home screen: the chosen section, the dashboard figures, the profile
 * and the password notice. A full refresh runs the dashboard and profile loads side by side and
 * takes a new serial number, by which answers to an older refresh are recognised and dropped. A
 * finished upload run reloads the dashboard alone, without touching the loading state or the
 * serial. The coroutines hold a guarded pointer to the controller and test it after an await
 * before they use members, since the controller can be destroyed while a request is out.
 */
#include "app/home/HomeController.h"

#include "app/auth/AuthController.h"
#include "app/kit/AppDialogs.h"
#include "app/kit/BusyRequest.h"
#include "app/kit/Notifier.h"
#include "app/navigation/Navigator.h"
#include "app/projects/ManageProjectController.h"
#include "app/projects/ProjectController.h"
#include "core/Async.h"
#include "core/ErrorScope.h"
#include "core/Logging.h"
#include "core/Validators.h"
#include "data/api/Http.h"
#include "data/dashboard/DashboardRepository.h"
#include "data/profile/ProfileRepository.h"
#include "services/uploads/GalleryUploadService.h"

#include <QPointer>

namespace pivra {

namespace {
const char *const pleaseWait = "Please wait...";
} // namespace

HomeController::HomeController(QObject *parent)
    : QObject(parent)
    , m_dashboardRepository(DashboardRepository::to()->boundTo(this))
    , m_profileRepository(ProfileRepository::to()->boundTo(this))
{
    m_passwordNoticeTimer.setSingleShot(true);
    m_passwordNoticeTimer.setInterval(4000);
    connect(&m_passwordNoticeTimer, &QTimer::timeout, this, &HomeController::hidePasswordNotice);
    connect(GalleryUploadServiceTracker::instance(), &GalleryUploadServiceTracker::serviceChanged,
            this, &HomeController::followUploads);
    // The signal reports later changes only, so a service that exists already is picked up by this
    // direct call.
    followUploads();
}

// An upload run changes the photo counts of the dashboard.
void HomeController::followUploads()
{
    // Drops the link to the previous service, so that one finished run does not call
    // dashboardOutdated() twice. On the first call the handle is empty and nothing happens.
    disconnect(m_uploadRuns);
    GalleryUploadService *uploads = GalleryUploadServiceTracker::instance()->service();
    if (!uploads)
        return;
    m_uploadRuns = connect(uploads, &GalleryUploadService::runFinished, this,
                           &HomeController::dashboardOutdated);
}

void HomeController::dashboardOutdated()
{
    // Only one reload runs at a time. If three runs finish while a request is out, the flag is set
    // three times but leads to just one further pass.
    if (m_dashboardReloading) {
        m_dashboardReloadAgain = true;
        return;
    }
    fireAndForget(reloadDashboard(), "reloading the dashboard");
}

QCoro::Task<> HomeController::reloadDashboard()
{
    QPointer<HomeController> self(this);
    DashboardRepository *repository = m_dashboardRepository;
    m_dashboardReloading = true;
    do {
        // Cleared before the request leaves, so a run that finishes during the wait sets it again
        // and the loop makes another pass. Clearing it after the answer would lose that run.
        m_dashboardReloadAgain = false;
        // Read anew on each pass. If it is 3 here and refreshHome() raises it to 4 during the
        // wait, this answer is dropped.
        const int serial = m_refreshSerial;
        std::optional<Dashboard> dashboard;
        try {
            auto response = co_await repository->get();
            if (!self)
                co_return;
            dashboard = std::move(response.data);
        } catch (const TransportError &e) {
            if (!self)
                co_return;
            qCWarning(lcApi).noquote() << "dashboard not reloaded, no answer:" << e.message();
        }
        // A failed reload keeps the figures shown; a full refresh meanwhile has newer ones.
        if (dashboard && serial == m_refreshSerial) {
            m_dashboard = std::move(dashboard);
            m_recentEvents.setProjects(m_dashboard->recentEvents);
            Q_EMIT updated();
        }
    } while (m_dashboardReloadAgain);
    m_dashboardReloading = false;
}

void HomeController::onInit()
{
    // The project list's first page is asked for here, before the home data.
    ProjectController::to()->refreshProjects();
    fireAndForget(refreshHome(), "home refresh");
}

// Unlike onInit(), leaves the project list alone and fetches the dashboard and profile only.
void HomeController::reloadHome()
{
    fireAndForget(refreshHome(), "home refresh");
}

HomeController *HomeController::to()
{
    return ServiceRegistry::instance().findOrPut<HomeController>(
        [] { return std::make_unique<HomeController>(); });
}

void HomeController::onNavigationUpdate(HomeNavigationItem item)
{
    // Business and billing open routes of their own and return early, so the selected section
    // stays as it was and no update is sent. The other items switch the section within the home
    // screen.
    switch (item) {
    case HomeNavigationItem::business:
        // A route that is not in this build yet is logged by the navigator; the rail stays.
        Navigator::instance()->toNamed(QStringLiteral("/business"));
        return;
    case HomeNavigationItem::billing:
        Navigator::instance()->toNamed(QStringLiteral("/billing"));
        return;
    default:
        break;
    }
    m_selectedItem = item;
    Q_EMIT updated();
}

void HomeController::onNavigationUpdate(int index)
{
    // Checked before the cast, so a number from the screen cannot become an undefined item. The
    // test relies on home being the lowest and settings the highest value of the enum.
    if (index < int(HomeNavigationItem::home) || index > int(HomeNavigationItem::settings)) {
        qCWarning(lcUi) << "no home destination at index" << index;
        return;
    }
    onNavigationUpdate(HomeNavigationItem(index));
}

void HomeController::goToProjects()
{
    onNavigationUpdate(HomeNavigationItem::projects);
}

void HomeController::logOut()
{
    AppDialogs::show({.message = QStringLiteral("Are you sure you want to log out?"),
                      .title = QStringLiteral("Log Out?"),
                      .positiveButtonText = QStringLiteral("Logout"),
                      .negativeButtonText = QStringLiteral("Cancel"),
                      .onClickPositive = [] {
                          fireAndForget(AuthController::to()->logout(), "sign-out");
                      }});
}

// ---- dashboard and profile

QCoro::Task<> HomeController::refreshHome()
{
    QPointer<HomeController> self(this);
    // Makes the loads of earlier refreshes stale. If refresh 2 starts while refresh 1 is waiting,
    // the answers to 1 are discarded, and only 2 may end the loading state.
    const int serial = ++m_refreshSerial;
    m_isLoading = true;
    Q_EMIT updated();
    // Both requests leave before either is awaited.
    QCoro::Task<> dashboard = loadDashboard(serial);
    QCoro::Task<> profile = loadProfile(serial);
    // A QCoro task starts running when it is called, so awaiting the two in turn takes about as
    // long as the slower one, not the sum.
    co_await std::move(dashboard);
    co_await std::move(profile);
    // A later refresh owns the loading state now.
    if (!self || serial != m_refreshSerial)
        co_return;
    m_isLoading = false;
    Q_EMIT updated();
}

// Each load ends normally, whatever happened: the loading state must end in every case.
QCoro::Task<> HomeController::loadDashboard(int serial)
{
    QPointer<HomeController> self(this);
    std::optional<Dashboard> dashboard;
    try {
        DashboardRepository *repository = m_dashboardRepository;
        auto response = co_await repository->get();
        if (!response.success)
            qCWarning(lcApi).noquote() << "dashboard not loaded:" << response.messageOr(QString());
        dashboard = std::move(response.data);
    } catch (const TransportError &e) {
        qCWarning(lcApi).noquote() << "dashboard not loaded, no answer:" << e.message();
    } catch (...) {
        // Catches the rest too: an exception passed on to refreshHome() would skip the lines that
        // end the loading state.
        ErrorScope::report(std::current_exception(), "loading the dashboard");
    }
    if (!self || serial != m_refreshSerial)
        co_return;
    // After a failure this is empty, so a full refresh clears the old figures and the recent
    // projects, whereas reloadDashboard() keeps them. No signal is sent here, because
    // refreshHome() sends one after both loads.
    m_dashboard = std::move(dashboard);
    // The model gets the same projects in the same order as the dashboard.
    // refreshProjectInListsOnUpdate() depends on this when it uses one index for both.
    m_recentEvents.setProjects(m_dashboard ? m_dashboard->recentEvents : QList<Project>());
}

QCoro::Task<> HomeController::loadProfile(int serial)
{
    QPointer<HomeController> self(this);
    std::optional<Profile> profile;
    try {
        ProfileRepository *repository = m_profileRepository;
        auto response = co_await repository->get();
        if (!response.success)
            qCWarning(lcApi).noquote() << "profile not loaded:" << response.messageOr(QString());
        profile = std::move(response.data);
    } catch (const TransportError &e) {
        qCWarning(lcApi).noquote() << "profile not loaded, no answer:" << e.message();
    } catch (...) {
        ErrorScope::report(std::current_exception(), "loading the profile");
    }
    if (!self || serial != m_refreshSerial)
        co_return;
    // A failed load leaves the profile empty rather than keeping the old one.
    m_profile = std::move(profile);
}

void HomeController::refreshProjectInListsOnUpdate(const Project &project)
{
    // A project without an id matches nothing.
    if (m_dashboard && project.id) {
        // The loop goes on after a match, so a project listed twice is replaced in both places.
        for (qsizetype i = 0; i < m_dashboard->recentEvents.size(); ++i) {
            if (m_dashboard->recentEvents.at(i).id != project.id)
                continue;
            m_dashboard->recentEvents[i] = project;
            m_recentEvents.replace(int(i), project);
            Q_EMIT updated();
        }
    }
    // Then the project list.
    ProjectController::to()->refreshProjectInListOnUpdate(project);
}

void HomeController::openRecentProject(int index)
{
    const QList<Project> &projects = m_recentEvents.projects();
    if (index < 0 || index >= projects.size()) {
        qCWarning(lcUi) << "no recent project at index" << index;
        return;
    }
    ManageProjectController::openProject(projects.at(index));
}

void HomeController::updateProfileName(const QString &name)
{
    fireAndForget(updateProfileNameTask(name), "profile name update");
}

QCoro::Task<> HomeController::updateProfileNameTask(QString name)
{
    QPointer<HomeController> self(this);
    ProfileRepository *repository = m_profileRepository;
    const std::optional<ApiResponse<Profile>> response = co_await awaitBehindOverlay(
        repository->updateProfileName(name), QString::fromLatin1(pleaseWait),
        QStringLiteral("the name change"));
    if (response && !response->success)
        qCWarning(lcApi).noquote() << "name not changed:" << response->messageOr(QString());
    // The shown profile changes only when an answer came, it reports success and it carries a
    // profile. In the other cases the old name stays on screen.
    if (!self || !response || !response->success || !response->data)
        co_return;
    m_profile = response->data;
    Q_EMIT updated();
}

QCoro::Task<std::optional<ServerResponse>> HomeController::changePassword(QString currentPassword,
                                                                          QString newPassword)
{
    // Touches nothing of the controller after the request left: it may go meanwhile (which
    // cancels the request).
    Notifier *notifier = Notifier::instance();
    // The overlay has to come down however the request ends. Both catch clauses therefore fall
    // through to dismissOverlay(), and a failure shows up to the caller as an empty result instead
    // of an exception.
    notifier->showOverlay(QString::fromLatin1(pleaseWait));
    ProfileRepository *repository = m_profileRepository;
    std::optional<ServerResponse> outcome;
    try {
        auto response = co_await repository->changePassword(currentPassword, newPassword);
        outcome = std::move(response.data);
    } catch (const TransportError &e) {
        qCWarning(lcApi).noquote() << "password not changed, no answer:" << e.message();
    } catch (...) {
        ErrorScope::report(std::current_exception(), "changing the password");
    }
    notifier->dismissOverlay();
    co_return outcome;
}

void HomeController::submitPasswordChange(const QString &currentPassword,
                                          const QString &newPassword)
{
    fireAndForget(submitPasswordChangeTask(currentPassword, newPassword), "password change");
}

QCoro::Task<> HomeController::submitPasswordChangeTask(QString currentPassword, QString newPassword)
{
    QPointer<HomeController> self(this);
    const std::optional<ServerResponse> outcome =
        co_await changePassword(currentPassword, newPassword);
    if (!self)
        co_return;
    // Three endings: an empty outcome means no usable answer and gets a general text, a refusal
    // shows the message of the service, and a success also emits a signal ahead of the notice.
    if (!outcome) {
        showPasswordNotice(false, QStringLiteral("Password change failed!"));
    } else if (!outcome->result) {
        showPasswordNotice(false, outcome->message);
    } else {
        Q_EMIT passwordChangeSucceeded();
        showPasswordNotice(true, QStringLiteral("Password changed successfully!"));
    }
}

// The four checks share a convention: an empty string means the value is accepted, other text is
// the message for the field.
QString HomeController::checkDisplayName(const QString &value)
{
    return value.isEmpty() ? QStringLiteral("Please enter your name") : QString();
}

QString HomeController::checkCurrentPassword(const QString &value)
{
    return value.isEmpty() ? QStringLiteral("Please enter your current password") : QString();
}

QString HomeController::checkNewPassword(const QString &value)
{
    if (value.isEmpty())
        return QStringLiteral("Please enter a new password");
    // The message spells out the 8 itself, so a change to the constant needs a change to the text
    // as well. The size counts UTF-16 units, so a character outside the basic plane, such as an
    // emoji, counts as two or more.
    if (value.size() < Validators::minimumPasswordLength)
        return QStringLiteral("Password must be at least 8 characters");
    return {};
}

QString HomeController::checkConfirmPassword(const QString &value, const QString &newPassword)
{
    if (value.isEmpty())
        return QStringLiteral("Please confirm your password");
    // An exact comparison: a difference in case or a trailing space is a mismatch.
    if (value != newPassword)
        return QStringLiteral("Passwords do not match");
    return {};
}

void HomeController::showPasswordNotice(bool success, const QString &message)
{
    m_passwordNoticeSuccess = success;
    m_passwordNoticeTitle =
        success ? QStringLiteral("Password Update") : QStringLiteral("Password Update Failed!");
    m_passwordNoticeMessage = message;
    m_passwordNoticeVisible = true;
    // Starting a running timer begins its interval again. A notice shown at 0 s and replaced at 3
    // s therefore hides at 7 s, not at 4 s.
    m_passwordNoticeTimer.start();
    Q_EMIT passwordNoticeChanged();
}

void HomeController::hidePasswordNotice()
{
    // Runs on the timeout and can also be called earlier. Stopping the timer keeps an old timeout
    // from firing after the notice is gone, and a call with no notice visible sends no signal.
    m_passwordNoticeTimer.stop();
    if (!m_passwordNoticeVisible)
        return;
    m_passwordNoticeVisible = false;
    Q_EMIT passwordNoticeChanged();
}

} // namespace pivra
