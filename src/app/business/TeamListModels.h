#pragma once

#include "data/business/Business.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QList>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace pivra {

// The member rows of the team screen, with their texts and chips ready to show.
class MemberListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by TeamManagementController")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Role
    {
        MemberIdRole = Qt::UserRole + 1,
        NameRole,
        EmailRole,
        RoleValueRole,
        RoleTextRole,
        RoleToneRole,
        RoleIconRole,
        JoinedRole,
        ActiveRole,
        StatusTextRole,
    };

    using QAbstractListModel::QAbstractListModel;

    void setMembers(QList<BusinessMember> members);
    const QList<BusinessMember> &members() const { return m_members; }
    // The member of a row, or nothing for a row that does not exist.
    std::optional<BusinessMember> at(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void countChanged();

private:
    QList<BusinessMember> m_members;
};

// The invitation rows (every status), with the expiry judged when the list was set.
class InvitationListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by TeamManagementController")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Role
    {
        InvitationIdRole = Qt::UserRole + 1,
        EmailRole,
        RoleTextRole,
        RoleToneRole,
        RoleIconRole,
        SentRole,
        ExpiresRole,
        ExpiredRole,
        StatusTextRole,
        StatusToneRole,
        CanCancelRole,
    };

    // `now` is injectable so expiry can be checked at a fixed moment.
    explicit InvitationListModel(std::function<QDateTime()> now = &QDateTime::currentDateTimeUtc,
                                 QObject *parent = nullptr);

    void setInvitations(QList<BusinessInvitation> invitations);
    const QList<BusinessInvitation> &invitations() const { return m_invitations; }
    std::optional<BusinessInvitation> at(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void countChanged();

private:
    std::function<QDateTime()> m_now;
    QList<BusinessInvitation> m_invitations;
    QList<bool> m_expired;
};

} // namespace pivra
