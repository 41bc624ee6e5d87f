#pragma once

#include "core/Registry.h"

#include <QDate>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace pivra {

// The date field of the project form: the date chosen, its text, and the picker dialog. Dates
// can be chosen from today minus 1825 days to today plus 1825 days; a date that the field
// started with outside that range widens it, so an old project keeps its date selectable.
class DatePickerController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the project form")
    // "MMMM dd, yyyy" (January 05, 2025), or "" without a date.
    Q_PROPERTY(QString text READ text NOTIFY dateChanged)
    // The date the picker opens on: the chosen one, or today.
    Q_PROPERTY(int initialYear READ initialYear NOTIFY dateChanged)
    Q_PROPERTY(int initialMonth READ initialMonth NOTIFY dateChanged) // 1-12
    Q_PROPERTY(int initialDay READ initialDay NOTIFY dateChanged)
    Q_PROPERTY(QString firstDate READ firstDateText CONSTANT) // "yyyy-MM-dd"
    Q_PROPERTY(QString lastDate READ lastDateText CONSTANT)

public:
    static constexpr int rangeDays = 1825;

    // `onPicked` hears every date the user confirms. The initial date is shown after
    // `showDelayMs`.
    DatePickerController(std::optional<QDate> initial, std::function<void(QDate)> onPicked,
                         QObject *parent = nullptr, int showDelayMs = 100, QDate today = QDate::currentDate());

    static QString formatted(const QDate &date);

    std::optional<QDate> date() const { return m_date; }
    QString text() const { return m_text; }
    int initialYear() const { return openingDate().year(); }
    int initialMonth() const { return openingDate().month(); }
    int initialDay() const { return openingDate().day(); }
    QDate firstDate() const { return m_first; }
    QDate lastDate() const { return m_last; }
    QString firstDateText() const { return m_first.toString(Qt::ISODate); }
    QString lastDateText() const { return m_last.toString(Qt::ISODate); }

    // Stores and shows the date and hands it to the form.
    void setDate(const QDate &date);

    Q_INVOKABLE bool isSelectable(int year, int month, int day) const;
    Q_INVOKABLE void openPicker();
    // The dialog's OK: a selectable date that differs from the current one is taken; the dialog
    // closes either way. True when the date changed.
    Q_INVOKABLE bool confirm(int year, int month, int day);
    Q_INVOKABLE void closePicker();

Q_SIGNALS:
    void dateChanged();

private:
    QDate openingDate() const;

    std::optional<QDate> m_date;
    QString m_text;
    QDate m_first;
    QDate m_last;
    QDate m_today;
    std::function<void(QDate)> m_onPicked;
    RouteId m_dialog = NoRoute;
};

} // namespace pivra
