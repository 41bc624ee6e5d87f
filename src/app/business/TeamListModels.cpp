/*
 * Holds the members and invitations of the team lists and answers the view's questions about them
 * row by row. The controller replaces a whole list at a time, which resets the model, and the
 * texts and chips are worked out through TeamFormat each time data() is asked. Expiry is the
 * exception: it is settled once, when the invitations are set, and kept beside them.
 */
#include "app/business/TeamListModels.h"

#include "app/business/TeamFormat.h"

namespace pivra {

// ---- members

void MemberListModel::setMembers(QList<BusinessMember> members)
{
    beginResetModel();
    m_members = std::move(members);
    endResetModel();
    // The reset tells views about the rows but not about the `count` property, which needs its own
    // signal.
    Q_EMIT countChanged();
}

// Hands out a copy, so the caller can keep the member after the list has been replaced.
std::optional<BusinessMember> MemberListModel::at(int row) const
{
    if (row < 0 || row >= m_members.size())
        return std::nullopt;
    return m_members.at(row);
}

int MemberListModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: a valid parent is one of its rows, and rows have no children.
    return parent.isValid() ? 0 : int(m_members.size());
}

QVariant MemberListModel::data(const QModelIndex &index, int role) const
{
    // A valid index has no negative row, so only the upper bound is left to check before
    // m_members.at().
    if (!index.isValid() || index.row() >= m_members.size())
        return {};
    const BusinessMember &member = m_members.at(index.row());
    switch (role) {
    case MemberIdRole:
        return member.id.value_or(QString());
    case NameRole:
        return member.userName.value_or(QStringLiteral("Unknown"));
    case EmailRole:
        return member.email.value_or(QStringLiteral("No email"));
    case RoleValueRole:
        // The lower-case value for comparing with TeamFormat::roleValues, next to the label for
        // display: "MANAGER" gives "manager" here and "Manager" under RoleTextRole.
        return TeamFormat::normalisedRole(member.role);
    case RoleTextRole:
        return TeamFormat::roleChip(member.role).text;
    case RoleToneRole:
        return TeamFormat::roleChip(member.role).tone;
    case RoleIconRole:
        return TeamFormat::roleChip(member.role).icon;
    case JoinedRole:
        return TeamFormat::date(member.joinedAt);
    case ActiveRole:
        // A member whose active flag is missing counts as inactive, here and in the status text
        // below.
        return member.isActive.value_or(false);
    case StatusTextRole:
        return member.isActive.value_or(false) ? QStringLiteral("Active")
                                               : QStringLiteral("Inactive");
    default:
        return {};
    }
}

// Delegates reach the values by these names, so a new Role needs an entry here as well as a case
// in data().
QHash<int, QByteArray> MemberListModel::roleNames() const
{
    return {{MemberIdRole, "memberId"},    {NameRole, "name"},         {EmailRole, "email"},
            {RoleValueRole, "roleValue"},  {RoleTextRole, "roleText"}, {RoleToneRole, "roleTone"},
            {RoleIconRole, "roleIcon"},    {JoinedRole, "joined"},     {ActiveRole, "active"},
            {StatusTextRole, "statusText"}};
}

// ---- invitations

InvitationListModel::InvitationListModel(std::function<QDateTime()> now, QObject *parent)
    : QAbstractListModel(parent)
    , m_now(std::move(now))
{}

// Fills m_expired in step with m_invitations: entry i of one belongs to entry i of the other, and
// data() relies on both having the same length. The flags stay as they are until the next call,
// even if an invitation runs out in between.
void InvitationListModel::setInvitations(QList<BusinessInvitation> invitations)
{
    beginResetModel();
    m_invitations = std::move(invitations);
    // The clock is read once, so all rows are judged against the same moment.
    const QDateTime now = m_now();
    // Flags left from the previous list would push the new ones out of line with their rows.
    m_expired.clear();
    for (const BusinessInvitation &invitation : m_invitations)
        m_expired.append(TeamFormat::isExpired(invitation.expiresAt, now));
    endResetModel();
    Q_EMIT countChanged();
}

std::optional<BusinessInvitation> InvitationListModel::at(int row) const
{
    if (row < 0 || row >= m_invitations.size())
        return std::nullopt;
    return m_invitations.at(row);
}

int InvitationListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_invitations.size());
}

QVariant InvitationListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_invitations.size())
        return {};
    const BusinessInvitation &invitation = m_invitations.at(index.row());
    // The row check above covers this list too, since both have the same length.
    const bool expired = m_expired.at(index.row());
    switch (role) {
    case InvitationIdRole:
        return invitation.id.value_or(QString());
    case EmailRole:
        return invitation.email.value_or(QStringLiteral("Unknown"));
    case RoleTextRole:
        return TeamFormat::roleChip(invitation.role).text;
    case RoleToneRole:
        return TeamFormat::roleChip(invitation.role).tone;
    case RoleIconRole:
        return TeamFormat::roleChip(invitation.role).icon;
    case SentRole:
        return TeamFormat::date(invitation.invitedAt);
    case ExpiresRole:
        return TeamFormat::date(invitation.expiresAt);
    case ExpiredRole:
        return expired;
    case StatusTextRole:
        // The chip and canCancel get the same stored flag, so a row that reads "Expired" does not
        // offer cancelling, even if the clock has moved on.
        return TeamFormat::statusChip(invitation.status, expired).text;
    case StatusToneRole:
        return TeamFormat::statusChip(invitation.status, expired).tone;
    case CanCancelRole:
        return TeamFormat::canCancel(invitation.status, expired);
    default:
        return {};
    }
}

QHash<int, QByteArray> InvitationListModel::roleNames() const
{
    return {{InvitationIdRole, "invitationId"}, {EmailRole, "email"},
            {RoleTextRole, "roleText"},         {RoleToneRole, "roleTone"},
            {RoleIconRole, "roleIcon"},         {SentRole, "sent"},
            {ExpiresRole, "expires"},           {ExpiredRole, "expired"},
            {StatusTextRole, "statusText"},     {StatusToneRole, "statusTone"},
            {CanCancelRole, "canCancel"}};
}

} // namespace pivra
