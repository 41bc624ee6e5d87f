/*
 * Loads the members and invitations of the current business into two list models, and sends
 * invitations, role changes, removals and cancellations. Each request first asks businessId()
 * which business it is for, and a successful change reloads the list it touched. The plain methods
 * start coroutines and return at once, so results arrive through signals and snack bars. The
 * controller can be destroyed while a coroutine waits, so the tasks hold a QPointer to it and
 * check that before touching members again.
 */
#include "app/business/TeamManagementController.h"

#include "app/business/TeamFormat.h"
#include "app/kit/AppDialogs.h"
#include "app/kit/SnackBars.h"
#include "app/kit/Utils.h"
#include "core/Async.h"
#include "core/Error.h"
#include "core/Logging.h"
#include "core/Validators.h"
#include "data/business/BusinessRepository.h"

#include <QPointer>

namespace pivra {

namespace {

// The business answer carried no id: the operation ends with its generic error text.
class MissingBusinessId : public Error
{
public:
    // Has a type of its own so that refreshTeamDataTask can pass over this one failure; elsewhere
    // it lands in the general catch blocks.
    MissingBusinessId()
        : Error(QStringLiteral("the current business has no id"))
    {}
};

// What the signed-in user sees of the person a dialog is about.
QString personName(const BusinessMember &member)
{
    // The email stands in only when the name is missing, not when it is present but empty; with
    // neither, the text is empty.
    return member.userName ? *member.userName : member.email.value_or(QString());
}

} // namespace

// The repository is used right here, so it must not be null. Later calls go through the one
// boundTo returns, not the one passed in.
TeamManagementController::TeamManagementController(BusinessRepository *repository, QObject *parent)
    : QObject(parent)
    , m_repository(repository->boundTo(this))
{}

TeamManagementController *TeamManagementController::to()
{
    return ServiceRegistry::instance().findOrPut<TeamManagementController>(
        [] { return std::make_unique<TeamManagementController>(BusinessRepository::to()); });
}

// Pairs the value sent to the service with the label shown for it, such as "admin" with "Admin",
// in the order of roleValues.
QVariantList TeamManagementController::roleChoices()
{
    QVariantList choices;
    for (const QString &value : TeamFormat::roleValues)
        choices.append(QVariantMap{{QStringLiteral("value"), value},
                                   {QStringLiteral("label"), TeamFormat::roleLabel(value)}});
    return choices;
}

void TeamManagementController::onInit()
{
    // The two loads do not wait for each other, and each looks up the business and keeps its error
    // on its own.
    fireAndForget(loadMembers(), "loading the team members");
    fireAndForget(loadInvitations(), "loading the invitations");
}

void TeamManagementController::setInvitationEmail(const QString &email)
{
    if (email == m_invitationEmail)
        return;
    m_invitationEmail = email;
    // The message goes as soon as the address is acceptable again.
    if (!m_invitationEmailError.isEmpty() && !Validators::validateEmail(email))
        m_invitationEmailError.clear();
    // One signal covers both the address and its message. Typing can only remove the message;
    // inviteMemberTask is what sets it.
    Q_EMIT invitationFormChanged();
}

void TeamManagementController::setInvitationRole(const QString &role)
{
    // The match is exact, so "Admin" is ignored just like an unknown role, and the previous choice
    // stays.
    if (!TeamFormat::roleValues.contains(role) || role == m_invitationRole)
        return;
    m_invitationRole = role;
    Q_EMIT invitationFormChanged();
}

// Signals even when the flag keeps its value, because loadMembers also relies on this signal to
// announce a new m_membersError.
void TeamManagementController::setMembersLoading(bool loading)
{
    m_membersLoading = loading;
    Q_EMIT membersStateChanged();
}

void TeamManagementController::setInvitationsLoading(bool loading)
{
    m_invitationsLoading = loading;
    Q_EMIT invitationsStateChanged();
}

// Has three outcomes: the id, nothing when the answer holds no business (which is logged), or
// MissingBusinessId when the business came without an id. Callers must handle the last two
// separately.
QCoro::Task<std::optional<QString>> TeamManagementController::businessId()
{
    BusinessRepository *repository = m_repository;
    const ApiResponse<Business> answer = co_await repository->getCurrentBusiness();
    // From here on only the local answer is used, not the controller, so no QPointer check is
    // needed after the wait.
    if (!answer.data) {
        qCWarning(lcApi).noquote() << "no current business:" << answer.messageOr(QString());
        co_return std::nullopt;
    }
    if (!answer.data->id)
        throw MissingBusinessId();
    co_return *answer.data->id;
}

// ---- lists

void TeamManagementController::refreshTeamData()
{
    fireAndForget(refreshTeamDataTask(), "refreshing the team");
}

// Looks up the id only to clear the stored lists, then loads both. Without an id there is nothing
// to clear, but the loads still run so that their error texts get set.
QCoro::Task<> TeamManagementController::refreshTeamDataTask()
{
    QPointer<TeamManagementController> self(this);
    // The stored lists would answer the reads below without asking the service.
    try {
        const std::optional<QString> id = co_await businessId();
        if (!self)
            co_return;
        if (id)
            m_repository->clearTeamCache(*id);
    } catch (const MissingBusinessId &) {
        // The loads below report it.
    }
    // The loads run one after the other here, unlike in onInit, and the controller may disappear
    // between them.
    co_await loadMembers();
    if (!self)
        co_return;
    co_await loadInvitations();
}

// Gathers the outcome in a local error text and publishes it once at the end, together with the
// loading flag. The rows are replaced only by a successful answer, so a failed load leaves the
// previous members on screen.
QCoro::Task<> TeamManagementController::loadMembers()
{
    QPointer<TeamManagementController> self(this);
    setMembersLoading(true);
    QString error;
    try {
        const std::optional<QString> id = co_await businessId();
        if (!self)
            co_return;
        if (!id) {
            // This case sets the error text without a snack bar; businessId() has already logged
            // it.
            error = QStringLiteral("Failed to load team members");
        } else {
            BusinessRepository *repository = m_repository;
            const auto response = co_await repository->getBusinessMembers(*id);
            if (!self)
                co_return;
            if (response.success && response.data) {
                m_members.setMembers(*response.data);
            } else if (!response.success) {
                // The service's own message comes first; the fixed text is used when it sent none.
                error = response.messageOr(QStringLiteral("Failed to load team members"));
                Utils::showSnackbar(error);
            }
        }
    } catch (...) {
        // The failure is reported even if the controller is gone; only the snack bar depends on it
        // still being there.
        ErrorScope::report(std::current_exception(), "loading the team members");
        error = QStringLiteral("An error occurred while loading team members");
        if (self)
            Utils::showSnackbar(error);
    }
    if (!self)
        co_return;
    // Must come before setMembersLoading, whose signal makes readers fetch the error too. The
    // other way round, they would see the old text.
    m_membersError = error;
    setMembersLoading(false);
}

// Takes the same course as loadMembers with its own flag, error and model, so one list can fail
// while the other shows its rows.
QCoro::Task<> TeamManagementController::loadInvitations()
{
    QPointer<TeamManagementController> self(this);
    setInvitationsLoading(true);
    QString error;
    try {
        const std::optional<QString> id = co_await businessId();
        if (!self)
            co_return;
        if (!id) {
            error = QStringLiteral("Failed to load invitations");
        } else {
            BusinessRepository *repository = m_repository;
            const auto response = co_await repository->getBusinessInvitations(*id);
            if (!self)
                co_return;
            if (response.success && response.data) {
                // Setting the list also judges every expiry afresh, so a reload can turn a
                // "Pending" chip into "Expired".
                m_invitations.setInvitations(*response.data);
            } else if (!response.success) {
                error = response.messageOr(QStringLiteral("Failed to load invitations"));
                Utils::showSnackbar(error);
            }
        }
    } catch (...) {
        ErrorScope::report(std::current_exception(), "loading the invitations");
        error = QStringLiteral("An error occurred while loading invitations");
        if (self)
            Utils::showSnackbar(error);
    }
    if (!self)
        co_return;
    // Stored before the flag for the same reason as in loadMembers: the signal below announces
    // both.
    m_invitationsError = error;
    setInvitationsLoading(false);
}

// ---- inviting

void TeamManagementController::inviteMember()
{
    fireAndForget(inviteMemberTask(), "sending an invitation");
}

// Checks the address, waits m_invitePause, looks up the business and sends the invitation. The
// address is checked before m_inviting is set, so a rejected one leaves no flag to take back.
QCoro::Task<> TeamManagementController::inviteMemberTask()
{
    // The flag is set before the first wait, so a second press during the pause or the request
    // ends here.
    if (m_inviting)
        co_return;
    if (const auto problem = Validators::validateEmail(m_invitationEmail)) {
        m_invitationEmailError = *problem;
        Q_EMIT invitationFormChanged();
        co_return;
    }
    QPointer<TeamManagementController> self(this);
    m_inviting = true;
    Q_EMIT invitingChanged();
    try {
        co_await delay(m_invitePause);
        if (!self)
            co_return;
        const std::optional<QString> id = co_await businessId();
        // Without a business the code falls through to the end rather than returning, so that
        // m_inviting is still reset.
        if (self && id) {
            BusinessRepository *repository = m_repository;
            const auto response =
                co_await repository->inviteMember(*id, m_invitationEmail, m_invitationRole);
            if (self && response.success) {
                SnackBars::showSuccess(QStringLiteral("Success"),
                                       QStringLiteral("Invitation sent successfully"));
                // The form is emptied only after a success; a refused invitation keeps the typed
                // address for another try. The chosen role stays in either case.
                m_invitationEmail.clear();
                m_invitationEmailError.clear();
                Q_EMIT invitationFormChanged();
                // m_inviting stays true until this reload is done. loadInvitations handles its own
                // failures, so a failed reload is not shown as a failed invitation.
                co_await loadInvitations();
            } else if (self) {
                SnackBars::showError(
                    response.messageOr(QStringLiteral("Failed to send invitation")));
            }
        }
    } catch (...) {
        ErrorScope::report(std::current_exception(), "sending an invitation");
        if (self)
            SnackBars::showError(QStringLiteral("An error occurred while sending invitation"));
    }
    if (!self)
        co_return;
    // Success, refusal and exception all meet here; a path that skipped this would block further
    // invitations.
    m_inviting = false;
    Q_EMIT invitingChanged();
}

// ---- changes

namespace {

// The texts for one kind of change: `fallback` for a refusal without a message, `generic` for an
// exception and `where` for the error report. They point to string literals, so they stay valid
// across the waits in runChange.
struct ChangeTexts
{
    const char *success;
    const char *fallback;
    const char *generic;
    const char *where;
};

ChangeTexts textsOf(TeamChange change)
{
    switch (change) {
    case TeamChange::role:
        return {"Member role updated successfully", "Failed to update member role",
                "An error occurred while updating member role", "changing a member's role"};
    case TeamChange::removal:
        return {"Member removed successfully", "Failed to remove member",
                "An error occurred while removing member", "removing a member"};
    case TeamChange::cancellation:
        // Leaves the switch for the return below, so every path returns a value. A new TeamChange
        // would get the cancellation texts until it has its own case.
        break;
    }
    return {"Invitation cancelled successfully", "Failed to cancel invitation",
            "An error occurred while cancelling invitation", "cancelling an invitation"};
}

} // namespace

QCoro::Task<> TeamManagementController::updateMemberRole(QString memberId, QString role)
{
    co_await runChange(TeamChange::role, memberId, role);
}

QCoro::Task<> TeamManagementController::removeMember(QString memberId)
{
    // runChange passes the role on for TeamChange::role alone, so it can be empty here and for a
    // cancellation.
    co_await runChange(TeamChange::removal, memberId, QString());
}

QCoro::Task<> TeamManagementController::cancelInvitation(QString invitationId)
{
    co_await runChange(TeamChange::cancellation, invitationId, QString());
}

// The shared course of the three changes: find the business, send the request, show the outcome
// and reload. The ids and the role are taken by value because the coroutine still needs them after
// the caller's own strings may be gone.
QCoro::Task<> TeamManagementController::runChange(TeamChange change, QString targetId, QString role)
{
    QPointer<TeamManagementController> self(this);
    const ChangeTexts texts = textsOf(change);
    try {
        const std::optional<QString> id = co_await businessId();
        if (!self || !id)
            co_return;
        BusinessRepository *repository = m_repository;
        // Only the chosen branch of the conditional is evaluated, so exactly one request is made.
        // A further TeamChange would end up in the last branch and be sent as a cancellation.
        QCoro::Task<ApiResponse<bool>> call =
            change == TeamChange::role      ? repository->updateMemberRole(*id, targetId, role)
            : change == TeamChange::removal ? repository->removeMember(*id, targetId)
                                            : repository->cancelInvitation(*id, targetId);
        const ApiResponse<bool> response = co_await std::move(call);
        if (!self)
            co_return;
        if (!response.success) {
            // After a refusal no list is reloaded.
            SnackBars::showError(response.messageOr(QString::fromLatin1(texts.fallback)));
            co_return;
        }
        SnackBars::showSuccess(QStringLiteral("Success"), QString::fromLatin1(texts.success));
        // A cancellation touches the invitations, a role change or removal the members, so only
        // that list is read again.
        if (change == TeamChange::cancellation)
            co_await loadInvitations();
        else
            co_await loadMembers();
    } catch (...) {
        ErrorScope::report(std::current_exception(), texts.where);
        if (self)
            SnackBars::showError(QString::fromLatin1(texts.generic));
    }
}

// ---- row actions

void TeamManagementController::confirmRemoveMember(int row)
{
    const std::optional<BusinessMember> member = m_members.at(row);
    if (!member)
        return;
    // The dialog can outlive the controller, so its button must not rely on a plain `this`.
    QPointer<TeamManagementController> self(this);
    // The id is kept rather than the row: if the list is reloaded while the dialog is open, the
    // same row may hold someone else.
    const std::optional<QString> memberId = member->id;
    AppDialogs::show({.message = QStringLiteral("Are you sure you want to remove %1 from the team?")
                                     .arg(personName(*member)),
                      .title = QStringLiteral("Remove Team Member"),
                      .isDismissible = false,
                      .positiveButtonText = QStringLiteral("Remove"),
                      .negativeButtonText = QStringLiteral("Cancel"),
                      .onClickPositive = [self, memberId] {
                          // For a member without an id, confirming sends nothing.
                          if (self && memberId)
                              fireAndForget(self->removeMember(*memberId), "removing a member");
                      }});
}

void TeamManagementController::confirmCancelInvitation(int row)
{
    const std::optional<BusinessInvitation> invitation = m_invitations.at(row);
    if (!invitation)
        return;
    QPointer<TeamManagementController> self(this);
    // Kept instead of the row for the same reason as in confirmRemoveMember.
    const std::optional<QString> invitationId = invitation->id;
    AppDialogs::show(
        {.message = QStringLiteral("Are you sure you want to cancel the invitation sent to %1?")
                        .arg(invitation->email.value_or(QString())),
         .title = QStringLiteral("Cancel Invitation"),
         .isDismissible = false,
         .positiveButtonText = QStringLiteral("Cancel Invitation"),
         .negativeButtonText = QStringLiteral("Keep Invitation"),
         .onClickPositive = [self, invitationId] {
             if (self && invitationId)
                 fireAndForget(self->cancelInvitation(*invitationId), "cancelling an invitation");
         }});
}

void TeamManagementController::openRoleChange(int row)
{
    const std::optional<BusinessMember> member = m_members.at(row);
    if (!member)
        return;
    // A set m_roleChangeMember is what marks a role change as open; the other role change methods
    // test it. It is a copy, so reloading the list does not alter it.
    m_roleChangeMember = member;
    const QString role = TeamFormat::normalisedRole(member->role);
    // The picker offers just roleValues, so a role such as "owner" starts on "member", while
    // "ADMIN" is lowered first and starts on "admin".
    m_roleChangeRole = TeamFormat::roleValues.contains(role) ? role : QStringLiteral("member");
    Q_EMIT roleChangeChanged();
}

QString TeamManagementController::roleChangeMemberName() const
{
    return m_roleChangeMember ? personName(*m_roleChangeMember) : QString();
}

void TeamManagementController::setRoleChangeRole(const QString &role)
{
    // A choice made when no role change is open is dropped, as is one the picker does not offer.
    if (!m_roleChangeMember || !TeamFormat::roleValues.contains(role) || role == m_roleChangeRole)
        return;
    m_roleChangeRole = role;
    Q_EMIT roleChangeChanged();
}

void TeamManagementController::confirmRoleChange()
{
    if (!m_roleChangeMember)
        return;
    // Closed before the request leaves, so a second press has nothing left to confirm.
    const std::optional<QString> memberId = m_roleChangeMember->id;
    // Both values are copied first because cancelRoleChange empties the fields they come from.
    const QString role = m_roleChangeRole;
    cancelRoleChange();
    if (memberId)
        fireAndForget(updateMemberRole(*memberId, role), "changing a member's role");
}

void TeamManagementController::cancelRoleChange()
{
    // Closing twice is harmless: the second call finds nothing open and sends no signal.
    if (!m_roleChangeMember)
        return;
    m_roleChangeMember.reset();
    m_roleChangeRole.clear();
    Q_EMIT roleChangeChanged();
}

} // namespace pivra
