/*
 * Drives the AI delivery screen: it asks the repository about the open project's service, keeps
 * the answers and announces them by signals. The availability check comes first, because its
 * answer holds the service id that the figures, the registrations and the registration link need;
 * without one they end early or stay empty. The work runs in coroutines, which touch members after
 * a wait only once they have seen that the controller still exists. A successful activation runs
 * the check again, and that loads the figures.
 */
#include "app/ai/AiDeliveryController.h"

#include "app/ai/QrCodeUtils.h"
#include "app/home/HomeController.h"
#include "app/kit/AppDialogs.h"
#include "app/kit/Utils.h"
#include "core/AppSettings.h"
#include "core/Async.h"
#include "core/Logging.h"
#include "data/ai/AiRepository.h"
#include "data/api/Http.h"

#include <QUrl>

namespace pivra {

namespace {

const QString kSomethingWentWrong = QStringLiteral("Something went wrong..");

} // namespace

// `repository` must not be null, since the bound copy is made from it here.
AiDeliveryController::AiDeliveryController(ManageProjectController *workspace,
                                           AiRepository *repository, QObject *parent)
    : QObject(parent)
    , m_workspace(workspace)
    , m_repository(repository->boundTo(this))
{
    // An update of the workspace only renews the project's title for the view; it does not repeat
    // the availability check.
    if (workspace)
        connect(workspace, &ManageProjectController::updated, this,
                &AiDeliveryController::projectChanged);
}

void AiDeliveryController::onInit()
{
    refreshAiService();
}

// ---- state for the screen

QString AiDeliveryController::stateName() const
{
    // There is no default, so compilers can warn when a state is added without a name. `loading`
    // leaves the switch and takes the return below.
    switch (m_state) {
    case AiDeliveryStates::active:
        return QStringLiteral("active");
    case AiDeliveryStates::inactive:
        return QStringLiteral("inactive");
    case AiDeliveryStates::error:
        return QStringLiteral("error");
    case AiDeliveryStates::loading:
        break;
    }
    return QStringLiteral("loading");
}

void AiDeliveryController::setState(AiDeliveryStates state)
{
    // An unchanged state emits nothing. After an activation the state is already `loading` when
    // the new check sets it again, so the view sees one change and not two.
    if (state == m_state)
        return;
    m_state = state;
    Q_EMIT stateChanged();
}

std::optional<Project> AiDeliveryController::project() const
{
    // The pointer turns null when the workspace is destroyed, so the project is asked for anew
    // each time and reads as absent from then on.
    return m_workspace ? m_workspace->project() : std::nullopt;
}

QString AiDeliveryController::projectTitle() const
{
    const auto held = project();
    return held ? held->title.value_or(QString()) : QString();
}

QString AiDeliveryController::projectId() const
{
    const auto held = project();
    return held ? held->id.value_or(QString()) : QString();
}

QString AiDeliveryController::serviceId() const
{
    if (!m_aiServiceInfo || !m_aiServiceInfo->service)
        return {};
    return m_aiServiceInfo->service->id.value_or(QString());
}

QString AiDeliveryController::figureText(std::optional<double> value)
{
    // Up to 15 significant digits without trailing zeros: 12.0 reads "12" and 2.5 reads "2.5".
    // From 1e15 on the text switches to an exponent, "1e+15".
    return value ? QString::number(*value, 'g', 15) : QStringLiteral("--");
}

QString AiDeliveryController::usedText() const
{
    // Before the first answer this reads "0" and not "--", because the fallback is a present
    // value.
    return figureText(m_aiServiceInfo ? m_aiServiceInfo->used : 0.0);
}

QString AiDeliveryController::remainingText() const
{
    const qint64 limit = m_aiServiceInfo ? m_aiServiceInfo->limit : 0;
    // The service marks an allowance without limit by a negative figure.
    return limit < 0 ? QStringLiteral("Unlimited") : QString::number(limit);
}

QString AiDeliveryController::qrImageUrl() const
{
    if (!m_aiServiceInfo || !m_aiServiceInfo->service)
        return {};
    return m_aiServiceInfo->service->qrImageUrl.value_or(QString());
}

QVariantMap AiDeliveryController::figures() const
{
    const AiServiceSummary s = m_summary.value_or(AiServiceSummary());
    return {{QStringLiteral("registrations"), figureText(s.registrationCount)},
            {QStringLiteral("totalImages"), figureText(s.totalImages)},
            {QStringLiteral("faces"), figureText(s.faceCount)},
            {QStringLiteral("qrScans"), figureText(s.qrScanCount)}};
}

QString AiDeliveryController::getAiRegistrationUrl() const
{
    const QString id = serviceId();
    if (id.isEmpty())
        return {};
    QString root = AppSettings::current().aiRegistrationUrl.toString();
    // Without the closing slash "register/" would run into the last part of the root. The id is
    // percent-encoded, so a "/" inside it becomes "%2F" and stays within one path segment.
    if (!root.endsWith(u'/'))
        root += u'/';
    return root + QStringLiteral("register/") + QString::fromLatin1(QUrl::toPercentEncoding(id)) +
           u'/';
}

bool AiDeliveryController::canLoadMoreRegistrations() const
{
    if (serviceId().isEmpty())
        return false;
    // With 45 reported and 20 loaded there is more to fetch; at 45 of 45 there is not.
    return !m_registrationTotal || registrations().size() < *m_registrationTotal;
}

// ---- the availability check and the activation

void AiDeliveryController::refreshAiService()
{
    fireAndForget(refreshAiServiceTask(), "checking the AI delivery service");
}

QCoro::Task<> AiDeliveryController::refreshAiServiceTask()
{
    // The controller may be destroyed while the request is out. The guarded pointer lives in the
    // coroutine and can still be asked then, which a member could not.
    QPointer<AiDeliveryController> self(this);
    AiRepository *repository = m_repository;
    setState(AiDeliveryStates::loading);
    const QString id = projectId();
    if (id.isEmpty()) {
        qCWarning(lcUi) << "AI delivery opened without a project";
        setState(AiDeliveryStates::error);
        co_return;
    }
    // Stays empty when the transport fails, which tells "no answer" from an answer that reports an
    // error.
    std::optional<ApiResponse<AiServiceInfo>> response;
    try {
        response = co_await repository->getAiInfo(id);
    } catch (const TransportError &e) {
        qCWarning(lcApi).noquote() << "AI availability not checked, no answer:" << e.message();
    }
    // Has to stand before any use of a member after the wait.
    if (!self)
        co_return;
    // No answer ends in the error panel as a refused one does, so "Try Again" is offered.
    if (!response || response->error || !response->data) {
        setState(AiDeliveryStates::error);
        co_return;
    }
    m_aiServiceInfo = response->data;
    Q_EMIT aiServiceInfoChanged();
    // canLoadMoreRegistrations depends on the service id, which may just have arrived, so the
    // registrations' properties are announced too.
    Q_EMIT registrationsChanged();
    // The info is stored by now, and the summary reads its service id from there.
    if (m_aiServiceInfo->serviceExists) {
        setState(AiDeliveryStates::active);
        refreshAiServiceSummary();
    } else {
        setState(AiDeliveryStates::inactive);
    }
}

void AiDeliveryController::activateAiService()
{
    fireAndForget(activateAiServiceTask(), "activating the AI delivery service");
}

QCoro::Task<> AiDeliveryController::activateAiServiceTask()
{
    QPointer<AiDeliveryController> self(this);
    AiRepository *repository = m_repository;
    setState(AiDeliveryStates::loading);
    std::optional<ApiResponse<AiServiceData>> response;
    try {
        response = co_await repository->createAiService(projectId());
    } catch (const TransportError &e) {
        qCWarning(lcApi).noquote() << "AI delivery not activated, no answer:" << e.message();
    }
    if (!self)
        co_return;
    if (response && response->success) {
        // The state stays `loading` until this check has its answer, which then decides between
        // active, inactive and error.
        refreshAiService();
        auto &registry = ServiceRegistry::instance();
        if (registry.isRegistered<HomeController>())
            fireAndForget(HomeController::to()->refreshHome(), "home refresh");
        co_return;
    }
    // An empty message counts as none, so the dialog falls back to the general text, as it does
    // without an answer.
    const std::optional<QString> message = response ? response->message : std::nullopt;
    AppDialogs::show({.message = message && !message->isEmpty() ? *message : kSomethingWentWrong,
                      .title = QStringLiteral("Error")});
    setState(AiDeliveryStates::error);
}

// ---- figures

void AiDeliveryController::refreshAiServiceSummary()
{
    fireAndForget(refreshAiServiceSummaryTask(), "loading the AI delivery figures");
}

QCoro::Task<> AiDeliveryController::refreshAiServiceSummaryTask()
{
    QPointer<AiDeliveryController> self(this);
    AiRepository *repository = m_repository;
    // The id comes from the last availability check and is read before the wait.
    const QString id = serviceId();
    // Without a service there is nothing to ask for.
    if (id.isEmpty())
        co_return;
    std::optional<ApiResponse<AiServiceSummary>> response;
    try {
        response = co_await repository->getAiSummary(id);
    } catch (const TransportError &e) {
        qCWarning(lcApi).noquote() << "AI figures not loaded, no answer:" << e.message();
    }
    if (!self)
        co_return;
    // A failure keeps the figures shown.
    if (!response || !response->success || !response->data)
        co_return;
    m_summary = response->data;
    Q_EMIT summaryChanged();
}

// ---- registrations

void AiDeliveryController::fetchAiRegistrations()
{
    fireAndForget(fetchAiRegistrationsTask(), "loading AI registrations");
}

QCoro::Task<> AiDeliveryController::fetchAiRegistrationsTask()
{
    // A second call during a load would ask with the same offset and append the same page twice.
    if (m_isLoadingRegistrations)
        co_return;
    const QString id = serviceId();
    if (id.isEmpty())
        co_return;
    QPointer<AiDeliveryController> self(this);
    AiRepository *repository = m_repository;
    // Set before the wait, so that a call arriving in the meantime sees it.
    m_isLoadingRegistrations = true;
    Q_EMIT registrationsChanged();
    // The rows already loaded give the start of the next page: after a first page of 20 the next
    // request starts at 20. A failed load appends nothing, so the next try asks for the same page.
    const qint64 offset = registrations().size();
    std::optional<ApiResponse<BasePaginationResponse<AiRegistration>>> response;
    try {
        response = co_await repository->getRegistrations(id, offset);
    } catch (const TransportError &e) {
        qCWarning(lcApi).noquote() << "AI registrations not loaded, no answer:" << e.message();
    }
    if (!self)
        co_return;
    // A failure keeps what was loaded, and says so: an empty list would read as "nobody yet".
    if (response && response->success && response->data) {
        m_registrationTotal = response->data->count;
        m_registrations.append(response->data->results);
    } else {
        Utils::showSnackbar(QStringLiteral("The registrations could not be loaded."));
    }
    // Cleared after success and failure alike, or one failed load would block all later ones. It
    // comes before the signal, so that listeners read the final value.
    m_isLoadingRegistrations = false;
    Q_EMIT registrationsChanged();
}

// ---- navigation and the QR code

void AiDeliveryController::onNavItemSelected(int index)
{
    // Choosing the open section again emits nothing, but the load below still runs: the summary is
    // renewed, the registrations ask for a further page. A negative index is ignored.
    if (index >= 0 && index != m_selectedNavIndex) {
        m_selectedNavIndex = index;
        Q_EMIT selectedNavIndexChanged();
    }
    if (index == summaryNavIndex)
        refreshAiServiceSummary();
    else if (index == registrationsNavIndex)
        fetchAiRegistrations();
}

void AiDeliveryController::showHelp()
{
    Utils::showSnackbar(QStringLiteral("Help documentation coming soon"));
}

void AiDeliveryController::downloadQrCode()
{
    fireAndForget(QrCodeUtils::downloadQrCode(qrImageUrl(), projectTitle()), "saving the QR code");
}

} // namespace pivra
