/*
 * Feeds a table view with registrations that arrive in batches. Rows enter through append(), which
 * announces the insertion to attached views and then the new count. data() checks the index, picks
 * the row and passes it to one static text function per role, so a cell's text is worked out anew
 * on each read and never cached.
 */
#include "app/ai/AiRegistrationListModel.h"

#include "core/TextUtils.h"

#include <QDateTime>

namespace pivra {
namespace {

const QString kAbsent = QStringLiteral("--");

QString orAbsent(const std::optional<QString> &text)
{
    // Blank text counts as absent, but text that passes is returned untrimmed: "  " becomes "--"
    // while " Ann" keeps its space.
    return text && !text->trimmed().isEmpty() ? *text : kAbsent;
}

} // namespace

AiRegistrationListModel::AiRegistrationListModel(QObject *parent)
    : QAbstractListModel(parent)
{}

int AiRegistrationListModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a row of this flat list, and rows have no children.
    return parent.isValid() ? 0 : int(m_registrations.size());
}

QVariant AiRegistrationListModel::data(const QModelIndex &index, int role) const
{
    // This also rejects rows past the end and indexes of other models, which keeps at() below in
    // range.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const AiRegistration &registration = m_registrations.at(index.row());
    switch (role) {
    case TimeRole:
        return timeText(registration);
    case UserRole:
        return userText(registration);
    case MobileRole:
        return mobileText(registration);
    case MatchedRole:
        return matchedText(registration);
    default:
        return {};
    }
}

QHash<int, QByteArray> AiRegistrationListModel::roleNames() const
{
    return {
        {TimeRole, "time"}, {UserRole, "user"}, {MobileRole, "mobile"}, {MatchedRole, "matched"}};
}

void AiRegistrationListModel::append(const QList<AiRegistration> &registrations)
{
    // An empty batch would give a last row before the first, which beginInsertRows() does not
    // allow.
    if (registrations.isEmpty())
        return;
    const int first = int(m_registrations.size());
    // The last row is inclusive: with 20 rows held and 10 added, the range is 20 to 29.
    beginInsertRows({}, first, first + int(registrations.size()) - 1);
    m_registrations.append(registrations);
    endInsertRows();
    Q_EMIT countChanged();
}

QString AiRegistrationListModel::timeText(const AiRegistration &registration)
{
    if (!registration.registeredAt || registration.registeredAt->trimmed().isEmpty())
        return kAbsent;
    const QString &text = *registration.registeredAt;
    const QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!time.isValid())
        return text;
    // Text with "Z" or an offset is converted here; text without one was already parsed as local
    // time and keeps its clock time.
    return TextUtils::formatedDateTime(time.toLocalTime());
}

QString AiRegistrationListModel::userText(const AiRegistration &registration)
{
    return orAbsent(registration.name);
}

QString AiRegistrationListModel::mobileText(const AiRegistration &registration)
{
    if (!registration.mobileNumber || registration.mobileNumber->trimmed().isEmpty())
        return kAbsent;
    if (!registration.countryCode || registration.countryCode->trimmed().isEmpty())
        return *registration.mobileNumber;
    QString code = registration.countryCode->trimmed();
    // Both "49" and "+49" lead to "+49".
    if (!code.startsWith(u'+'))
        code.prepend(u'+');
    return code + u' ' + *registration.mobileNumber;
}

QString AiRegistrationListModel::matchedText(const AiRegistration &registration)
{
    // A count of zero shows as "0"; only a missing count gives "--".
    return registration.matchCount ? QString::number(*registration.matchCount, 'g', 15) : kAbsent;
}

} // namespace pivra
