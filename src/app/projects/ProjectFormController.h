#pragma once

#include "app/projects/DatePickerController.h"
#include "core/Registry.h"
#include "data/projects/Project.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace pivra {

class ProjectRepository;

// The project form of "/project/create" (empty) and "/project/edit" (filled from the project
// handed over). It holds the request being built; the name inputs come from the chosen event
// type's name fields, and whatever is typed into them is kept under its field's key, also when
// the user switches to another type.
class ProjectFormController : public QObject, public Registrable
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("registered by the project form routes")
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(bool isEditMode READ isEditMode CONSTANT)
    // [{id, name}] for the two dropdowns; the index of the chosen entry, or -1.
    Q_PROPERTY(QVariantList eventTypes READ eventTypeList NOTIFY eventTypesChanged)
    Q_PROPERTY(QVariantList eventStatuses READ eventStatusList NOTIFY eventStatusesChanged)
    Q_PROPERTY(int eventTypeIndex READ eventTypeIndex NOTIFY selectionChanged)
    Q_PROPERTY(int eventStatusIndex READ eventStatusIndex NOTIFY selectionChanged)
    // The texts the fields start with.
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString venue READ venue CONSTANT)
    Q_PROPERTY(QString venueAddress READ venueAddress CONSTANT)
    Q_PROPERTY(QString note READ note CONSTANT)
    // [{key, fieldName, label, hint, text}]: changes only when the set of inputs changes.
    Q_PROPERTY(QVariantList nameInputs READ nameInputs NOTIFY nameInputsChanged)
    Q_PROPERTY(pivra::DatePickerController *datePicker READ datePicker CONSTANT)
    // Field key -> error text, from the last submit.
    Q_PROPERTY(QVariantMap errors READ errors NOTIFY errorsChanged)

public:
    static constexpr const char *defaultNameKey = "event_name";

    // `argument` is the route's argument: a Project in edit mode, anything else to create.
    // Requests go through a copy of `repository` bound to this controller, so leaving the form
    // cancels them.
    ProjectFormController(const QVariant &argument, ProjectRepository *repository,
                          QObject *parent = nullptr, int dateShowDelayMs = 100);

    static ProjectFormController *to();

    void onInit() override;

    bool isLoading() const { return m_isLoading; }
    bool isEditMode() const { return m_isEditMode; }
    const ProjectCreate &formData() const { return m_formData; }
    const QList<EventType> &eventTypes() const { return m_eventTypes; }
    const QList<EventStatus> &eventStatuses() const { return m_eventStatuses; }
    QVariantList eventTypeList() const;
    QVariantList eventStatusList() const;
    int eventTypeIndex() const;
    int eventStatusIndex() const;
    QString title() const { return m_formData.title.value_or(QString()); }
    QString venue() const { return m_formData.venue; }
    QString venueAddress() const { return m_formData.venueAddress; }
    QString note() const { return m_formData.note; }
    QVariantList nameInputs() const;
    DatePickerController *datePicker() { return m_datePicker; }
    QVariantMap errors() const { return m_errors; }

    QCoro::Task<> loadEventTypes();
    QCoro::Task<> loadEventStatuses();

    // --- the fields' changes
    Q_INVOKABLE void updateTitle(const QString &text);
    void updateEventType(const EventType &eventType);
    Q_INVOKABLE void selectEventType(int index);
    void updateNamesData(const QJsonObject &names);
    // One name input changed: every name becomes text, and the input's key takes `text`.
    Q_INVOKABLE void updateNameField(const QString &fieldName, const QString &text);
    void updateEventStatus(const EventStatus &status);
    Q_INVOKABLE void selectEventStatus(int index);
    void updateDate(const std::optional<QDate> &date);
    Q_INVOKABLE void updateVenue(const QString &text);
    Q_INVOKABLE void updateVenueAddress(const QString &text);
    Q_INVOKABLE void updateNote(const QString &text);

    // The checks of every field shown: field key -> message; empty when all pass.
    QVariantMap validate() const;
    // Checks, then saves. False when a check failed (the messages are in `errors`).
    Q_INVOKABLE bool submitForm();
    QCoro::Task<> save();
    Q_INVOKABLE void cancelForm();

    // A name value as the inputs show it: text as it is, a number in decimal, nothing as "".
    static QString nameText(const QJsonValue &value);

Q_SIGNALS:
    void isLoadingChanged();
    void eventTypesChanged();
    void eventStatusesChanged();
    void selectionChanged();
    void formDataChanged();
    void nameInputsChanged();
    void errorsChanged();

private:
    struct NameInput
    {
        QString key;       // "name_field_" + fieldName
        QString fieldName; // the key in the names object
        QString label;
        QString hint;
    };
    QList<NameInput> currentNameInputs() const;
    void refreshNameInputs();
    void handleError(const QString &text);

    ProjectRepository *m_repository; // bound to this controller, which owns it
    bool m_isLoading = false;
    bool m_isEditMode = false;
    ProjectCreate m_formData = ProjectCreate::empty();
    QList<EventType> m_eventTypes;
    QList<EventStatus> m_eventStatuses;
    QStringList m_nameInputKeys; // what the screen shows now, to notice a change of inputs
    QVariantMap m_errors;
    DatePickerController *m_datePicker = nullptr;
};

} // namespace pivra
