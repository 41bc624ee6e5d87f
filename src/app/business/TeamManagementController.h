#pragma once

#include "app/business/TeamListModels.h"
#include "core/Registry.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <optional>

namespace pivra {

class BusinessRepository;

// The changes of a member or an invitation that the team section sends.
enum class TeamChange
{
    role,
    removal,
    cancellation
};

// The team of the current business: its members and invitations, inviting a new person, and
// changing a role, removing a member or cancelling an invitation. Every call first needs the
// business id, which it takes from the current business (normally the cached one).
class TeamManagementController : public QObject, public Registrable
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by the business route")
    Q_PROPERTY(pivra::MemberListModel *members READ members CONSTANT)
    Q_PROPERTY(pivra::InvitationListModel *invitations READ invitations CONSTANT)
    Q_PROPERTY(bool membersLoading READ membersLoading NOTIFY membersStateChanged)
    Q_PROPERTY(bool invitationsLoading READ invitationsLoading NOTIFY invitationsStateChanged)
    // Why the last read of a list failed, "" after a successful one.
    Q_PROPERTY(QString membersError READ membersError NOTIFY membersStateChanged)
    Q_PROPERTY(QString invitationsError READ invitationsError NOTIFY invitationsStateChanged)
    Q_PROPERTY(bool inviting READ inviting NOTIFY invitingChanged)
    Q_PROPERTY(QString invitationEmail READ invitationEmail WRITE setInvitationEmail NOTIFY
                   invitationFormChanged)
    Q_PROPERTY(QString invitationRole READ invitationRole WRITE setInvitationRole NOTIFY
                   invitationFormChanged)
    Q_PROPERTY(QString invitationEmailError READ invitationEmailError NOTIFY invitationFormChanged)
    // The open role change: which member, and the role chosen so far.
    Q_PROPERTY(bool roleChangeOpen READ roleChangeOpen NOTIFY roleChangeChanged)
    Q_PROPERTY(QString roleChangeMemberName READ roleChangeMemberName NOTIFY roleChangeChanged)
    Q_PROPERTY(
        QString roleChangeRole READ roleChangeRole WRITE setRoleChangeRole NOTIFY roleChangeChanged)

public:
    // Asks through a copy of `repository` bound to this controller: leaving the business screen
    // cancels what it still waits for.
    explicit TeamManagementController(BusinessRepository *repository, QObject *parent = nullptr);

    static TeamManagementController *to();

    // The role choices of the pickers: [{value, label}] in their order.
    Q_INVOKABLE static QVariantList roleChoices();

    // Creation hook: both lists are read side by side.
    void onInit() override;

    MemberListModel *members() { return &m_members; }
    InvitationListModel *invitations() { return &m_invitations; }
    bool membersLoading() const { return m_membersLoading; }
    bool invitationsLoading() const { return m_invitationsLoading; }
    QString membersError() const { return m_membersError; }
    QString invitationsError() const { return m_invitationsError; }
    bool inviting() const { return m_inviting; }
    QString invitationEmail() const { return m_invitationEmail; }
    QString invitationRole() const { return m_invitationRole; }
    QString invitationEmailError() const { return m_invitationEmailError; }
    void setInvitationEmail(const QString &email);
    void setInvitationRole(const QString &role);

    // Drops this business's stored lists, then reads members and invitations one after the other.
    Q_INVOKABLE void refreshTeamData();
    QCoro::Task<> refreshTeamDataTask();
    QCoro::Task<> loadMembers();
    QCoro::Task<> loadInvitations();

    // Checks the address, waits the pause that lets a mistaken press be seen, then sends.
    Q_INVOKABLE void inviteMember();
    QCoro::Task<> inviteMemberTask();
    // The pause before an invitation is sent (shortened by tests).
    void setInvitePause(std::chrono::milliseconds pause) { m_invitePause = pause; }

    QCoro::Task<> updateMemberRole(QString memberId, QString role);
    QCoro::Task<> removeMember(QString memberId);
    QCoro::Task<> cancelInvitation(QString invitationId);

    // The row actions: a confirmation first. The role change is one dialog, answered once.
    Q_INVOKABLE void confirmRemoveMember(int row);
    Q_INVOKABLE void confirmCancelInvitation(int row);
    Q_INVOKABLE void openRoleChange(int row);
    Q_INVOKABLE void confirmRoleChange();
    Q_INVOKABLE void cancelRoleChange();
    bool roleChangeOpen() const { return m_roleChangeMember.has_value(); }
    QString roleChangeMemberName() const;
    QString roleChangeRole() const { return m_roleChangeRole; }
    void setRoleChangeRole(const QString &role);

Q_SIGNALS:
    void membersStateChanged();
    void invitationsStateChanged();
    void invitingChanged();
    void invitationFormChanged();
    void roleChangeChanged();

private:
    // Sends one member or invitation change, then tells how it went and reloads its list.
    QCoro::Task<> runChange(TeamChange change, QString targetId, QString role);
    // The current business's id (normally from the cache); nothing when the business could not
    // be read. A business without an id throws, so the caller ends with its generic error text.
    QCoro::Task<std::optional<QString>> businessId();
    void setMembersLoading(bool loading);
    void setInvitationsLoading(bool loading);

    BusinessRepository *m_repository; // bound to this controller, which owns it
    MemberListModel m_members;
    InvitationListModel m_invitations;
    bool m_membersLoading = true;
    bool m_invitationsLoading = true;
    QString m_membersError;
    QString m_invitationsError;
    bool m_inviting = false;
    QString m_invitationEmail;
    QString m_invitationRole = QStringLiteral("member");
    QString m_invitationEmailError;
    std::chrono::milliseconds m_invitePause = std::chrono::seconds(3);
    std::optional<BusinessMember> m_roleChangeMember;
    QString m_roleChangeRole;
};

} // namespace pivra
