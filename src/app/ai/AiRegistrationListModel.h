#pragma once

#include "data/ai/AiRecords.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

namespace pivra {

// The registrations loaded so far, one row per guest, with the texts of the table's cells.
class AiRegistrationListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the AI delivery controller")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Role
    {
        TimeRole = Qt::UserRole + 1,
        UserRole,
        MobileRole,
        MatchedRole,
    };
    Q_ENUM(Role)

    explicit AiRegistrationListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<AiRegistration> &registrations() const { return m_registrations; }
    void append(const QList<AiRegistration> &registrations);

    // The cells: "--" for what is absent. A time that reads as an ISO 8601 date-time is shown
    // in local time; any other text as received.
    static QString timeText(const AiRegistration &registration);
    static QString userText(const AiRegistration &registration);
    // "+", the country code, a blank and the number; the number alone without a country code.
    static QString mobileText(const AiRegistration &registration);
    static QString matchedText(const AiRegistration &registration);

Q_SIGNALS:
    void countChanged();

private:
    QList<AiRegistration> m_registrations;
};

} // namespace pivra
