/*
 * Keeps a chosen date with its text and hands each newly confirmed one to a callback. openPicker
 * shows the dialog, confirm closes it, checks the range and passes the date to setDate. The
 * constructor fixes the range at once but shows an initial date only after the delay, and without
 * telling the callback.
 */
#include "app/projects/DatePickerController.h"

#include "app/navigation/Navigator.h"

#include <QLocale>
#include <QPointer>
#include <QTimer>

namespace pivra {

DatePickerController::DatePickerController(std::optional<QDate> initial,
                                           std::function<void(QDate)> onPicked, QObject *parent,
                                           int showDelayMs, QDate today)
    : QObject(parent)
    , m_first(today.addDays(-rangeDays))
    , m_last(today.addDays(rangeDays))
    , m_today(today)
    , m_onPicked(std::move(onPicked))
{
    if (!initial || !initial->isValid())
        return;
    const QDate date = *initial;
    // With today 2025-01-05 the range starts at 2020-01-07; an initial date of 2018-03-01 moves
    // the start back to that day.
    m_first = std::min(m_first, date);
    m_last = std::max(m_last, date);
    auto show = [this, date] {
        // A date picked meanwhile wins.
        if (m_date)
            return;
        m_date = date;
        m_text = formatted(date);
        Q_EMIT dateChanged();
    };
    if (showDelayMs <= 0)
        show();
    else
        QTimer::singleShot(showDelayMs, this, show);
}

QString DatePickerController::formatted(const QDate &date)
{
    return QLocale().toString(date, QStringLiteral("MMMM dd, yyyy"));
}

QDate DatePickerController::openingDate() const
{
    return m_date ? *m_date : m_today;
}

void DatePickerController::setDate(const QDate &date)
{
    m_date = date;
    m_text = formatted(date);
    // The callback runs before the signal, so whatever reacts to dateChanged finds the date
    // already handed over.
    if (m_onPicked)
        m_onPicked(date);
    Q_EMIT dateChanged();
}

bool DatePickerController::isSelectable(int year, int month, int day) const
{
    const QDate date(year, month, day);
    return date.isValid() && date >= m_first && date <= m_last;
}

void DatePickerController::openPicker()
{
    // The id can outlive its dialog, so the navigator is asked as well.
    if (m_dialog != NoRoute && Navigator::instance()->contains(m_dialog))
        return;
    QPointer<DatePickerController> self(this);
    m_dialog = Navigator::instance()->openDialog(
        QStringLiteral("/date-picker"), QUrl(QStringLiteral("qrc:/Pivra/DatePickerDialog.qml")),
        [self](RouteId) {
            return QVariantMap{{QStringLiteral("picker"), QVariant::fromValue(self.data())}};
        });
}

bool DatePickerController::confirm(int year, int month, int day)
{
    closePicker();
    const QDate date(year, month, day);
    // Without a chosen date, confirming today still counts as a change, although the picker opened
    // on it.
    if (!isSelectable(year, month, day) || (m_date && *m_date == date))
        return false;
    setDate(date);
    return true;
}

void DatePickerController::closePicker()
{
    const RouteId dialog = std::exchange(m_dialog, NoRoute);
    if (dialog != NoRoute)
        Navigator::instance()->closeDialog(dialog);
}

} // namespace pivra
