/*
 * Holds the state of the form that creates or edits a project, from the argument it was opened
 * with to the saved record. The field methods write into m_formData and emit signals; the chosen
 * event type decides which name inputs exist once the type list has arrived. submitForm validates
 * and starts save, which sends a copy of m_formData, hands the answer to the controllers
 * registered at that moment and goes back. The type and status lists load independently, so the
 * code has to work while either is empty.
 */
#include "app/projects/ProjectFormController.h"

#include "app/home/HomeController.h"
#include "app/kit/Notifier.h"
#include "app/kit/SnackBars.h"
#include "app/navigation/Navigator.h"
#include "app/projects/ManageProjectController.h"
#include "app/projects/ProjectController.h"
#include "app/projects/ProjectFormat.h"
#include "core/Async.h"
#include "core/Logging.h"
#include "core/Validators.h"
#include "data/projects/ProjectRepository.h"

#include <QPointer>

#include <algorithm>

namespace pivra {

namespace {

// Validation errors share one map, so the prefix keeps a name field called "title" apart from the
// title's own key: it becomes "name_field_title".
const QString kNamePrefix = QStringLiteral("name_field_");

QString required(const QString &text)
{
    return Validators::validateEmpty(text).value_or(QString());
}

} // namespace

// `repository` must not be null, since boundTo is called on it at once. A Project as the argument
// makes this an edit form filled from it; any other argument, an empty QVariant included, leaves
// the form in create mode.
ProjectFormController::ProjectFormController(const QVariant &argument,
                                             ProjectRepository *repository, QObject *parent,
                                             int dateShowDelayMs)
    : QObject(parent)
    , m_repository(repository->boundTo(this))
{
    if (argument.metaType() == QMetaType::fromType<Project>()) {
        m_formData = ProjectCreate::fromProject(argument.value<Project>());
        m_isEditMode = true;
    }
    std::optional<QDate> initialDate;
    if (const auto parsed = ProjectFormat::parseDate(m_formData.date))
        initialDate = parsed->date();
    m_datePicker = new DatePickerController(
        initialDate, [this](QDate date) { updateDate(date); }, this, dateShowDelayMs);
    // The starting point for the comparison in refreshNameInputs. No event types are loaded yet,
    // so it describes the default input alone, and the arriving list emits nameInputsChanged only
    // if it leads to other inputs.
    m_nameInputKeys = [this] {
        QStringList keys;
        for (const NameInput &input : currentNameInputs())
            keys << input.key + u'|' + input.label + u'|' + input.hint;
        return keys;
    }();
}

ProjectFormController *ProjectFormController::to()
{
    // A controller built here takes its argument from the top page; without a page it gets an
    // empty QVariant and becomes a create form.
    return ServiceRegistry::instance().findOrPut<ProjectFormController>([] {
        const auto top = Navigator::instance()->topPage();
        return std::make_unique<ProjectFormController>(top ? top->argument : QVariant(),
                                                       ProjectRepository::to());
    });
}

void ProjectFormController::onInit()
{
    fireAndForget(loadEventTypes(), "loading the event types");
    fireAndForget(loadEventStatuses(), "loading the project statuses");
}

// ---- the lists

QCoro::Task<> ProjectFormController::loadEventTypes()
{
    // The controller may be gone when the answer arrives, so self is checked before a member is
    // touched. The catch block touches none and needs no check.
    QPointer<ProjectFormController> self(this);
    ProjectRepository *repository = m_repository;
    try {
        auto response = co_await repository->getEventTypes();
        if (!self)
            co_return;
        if (response.success && response.data && !response.data->results.isEmpty()) {
            m_eventTypes = response.data->results;
            Q_EMIT eventTypesChanged();
            // The index depends on the list as well as on the stored id: an edited project of type
            // 7 reads -1 until now and the row of type 7 afterwards, so the selection changes
            // although nobody chose anything.
            Q_EMIT selectionChanged();
            refreshNameInputs();
        }
    } catch (const TransportError &e) {
        qCWarning(lcApi).noquote() << "event types not loaded, no answer:" << e.message();
    }
}

QCoro::Task<> ProjectFormController::loadEventStatuses()
{
    QPointer<ProjectFormController> self(this);
    ProjectRepository *repository = m_repository;
    try {
        auto response = co_await repository->getEventStatuses();
        if (!self)
            co_return;
        if (response.success && response.data && !response.data->results.isEmpty()) {
            m_eventStatuses = response.data->results;
            Q_EMIT eventStatusesChanged();
            Q_EMIT selectionChanged();
        }
    } catch (const TransportError &e) {
        qCWarning(lcApi).noquote() << "statuses not loaded, no answer:" << e.message();
    }
}

QVariantList ProjectFormController::eventTypeList() const
{
    QVariantList list;
    // An entry without an id or name still gets a row, because selectEventType uses the row number
    // as an index into m_eventTypes.
    for (const EventType &type : m_eventTypes)
        list.append(QVariantMap{{QStringLiteral("id"), type.id ? QVariant(*type.id) : QVariant()},
                                {QStringLiteral("name"), type.eventTypeName.value_or(QStringLiteral("Unknown"))}});
    return list;
}

QVariantList ProjectFormController::eventStatusList() const
{
    QVariantList list;
    for (const EventStatus &status : m_eventStatuses)
        list.append(QVariantMap{{QStringLiteral("id"), status.id ? QVariant(*status.id) : QVariant()},
                                {QStringLiteral("name"), status.name.value_or(QStringLiteral("Unknown"))}});
    return list;
}

// Gives -1 both when nothing is chosen and when the list does not hold the id. The form keeps
// whole numbers and the list optional doubles, so a stored 7 matches 7.0, and an entry without an
// id matches nothing.
int ProjectFormController::eventTypeIndex() const
{
    if (!m_formData.eventType)
        return -1;
    for (qsizetype i = 0; i < m_eventTypes.size(); ++i) {
        if (m_eventTypes.at(i).id == double(*m_formData.eventType))
            return int(i);
    }
    return -1;
}

int ProjectFormController::eventStatusIndex() const
{
    if (!m_formData.status)
        return -1;
    for (qsizetype i = 0; i < m_eventStatuses.size(); ++i) {
        if (m_eventStatuses.at(i).id == double(*m_formData.status))
            return int(i);
    }
    return -1;
}

// ---- names

QString ProjectFormController::nameText(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    // Whole numbers are written without a fraction: 3.0 gives "3", while 2.5 takes the 17-digit
    // form and gives "2.5".
    case QJsonValue::Double: {
        const double number = value.toDouble();
        if (number == double(qint64(number)))
            return QString::number(qint64(number));
        return QString::number(number, 'g', 17);
    }
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    // Null, arrays, objects and the undefined value of a missing key count as no text, so an input
    // without a stored name starts blank.
    default:
        return QString();
    }
}

QList<ProjectFormController::NameInput> ProjectFormController::currentNameInputs() const
{
    const EventType *chosen = nullptr;
    if (m_formData.eventType) {
        for (const EventType &type : m_eventTypes) {
            if (type.id == double(*m_formData.eventType)) {
                chosen = &type;
                break;
            }
        }
    }
    QList<NameInput> inputs;
    // The fields of the chosen type replace the default input, which serves while no type is
    // chosen, its list has not arrived, or the type lists no fields.
    if (chosen && chosen->nameFields && !chosen->nameFields->isEmpty()) {
        QList<NameFields> fields = *chosen->nameFields;
        // The sort works on a copy, so m_eventTypes keeps its order. A missing position counts as
        // 0: positions 2, none, 1 come out as none, 1, 2, and equal positions stay in the
        // service's order.
        std::stable_sort(fields.begin(), fields.end(), [](const NameFields &a, const NameFields &b) {
            return a.position.value_or(0) < b.position.value_or(0);
        });
        for (const NameFields &field : fields) {
            if (!field.fieldName)
                continue;
            const QString label = field.displayName.value_or(*field.fieldName);
            inputs.append({kNamePrefix + *field.fieldName, *field.fieldName, label,
                           field.placeholder.value_or(QStringLiteral("Enter ") + label)});
        }
        return inputs;
    }
    const QString key = QString::fromLatin1(defaultNameKey);
    inputs.append({kNamePrefix + key, key, QStringLiteral("Event Name"),
                   QStringLiteral("Enter event name")});
    return inputs;
}

QVariantList ProjectFormController::nameInputs() const
{
    QVariantList list;
    for (const NameInput &input : currentNameInputs())
        list.append(QVariantMap{{QStringLiteral("key"), input.key},
                                {QStringLiteral("fieldName"), input.fieldName},
                                {QStringLiteral("label"), input.label},
                                {QStringLiteral("hint"), input.hint},
                                {QStringLiteral("text"), nameText(m_formData.names.value(input.fieldName))}});
    return list;
}

void ProjectFormController::refreshNameInputs()
{
    QStringList keys;
    for (const NameInput &input : currentNameInputs())
        keys << input.key + u'|' + input.label + u'|' + input.hint;
    // Typing changes the names but not the inputs: the inputs are rebuilt only when they change,
    // so a field being typed into keeps its focus.
    if (keys == m_nameInputKeys)
        return;
    m_nameInputKeys = keys;
    Q_EMIT nameInputsChanged();
}

void ProjectFormController::updateNamesData(const QJsonObject &names)
{
    m_formData.names = names;
    Q_EMIT formDataChanged();
}

// The other names are rewritten as text too, so a stored number 3 becomes "3" and a null becomes
// an empty string as soon as one field is edited.
void ProjectFormController::updateNameField(const QString &fieldName, const QString &text)
{
    QJsonObject names;
    for (auto it = m_formData.names.constBegin(); it != m_formData.names.constEnd(); ++it)
        names.insert(it.key(), nameText(it.value()));
    names.insert(fieldName, text);
    updateNamesData(names);
}

// ---- the other fields

void ProjectFormController::updateTitle(const QString &text)
{
    m_formData.title = text;
    Q_EMIT formDataChanged();
}

// Names entered for the previous type stay in m_formData.names, so choosing that type again brings
// them back. refreshNameInputs has to run after the new type is stored, because it reads it from
// there.
void ProjectFormController::updateEventType(const EventType &eventType)
{
    m_formData.eventType =
        eventType.id ? std::optional<qint64>(qint64(*eventType.id)) : std::nullopt;
    Q_EMIT formDataChanged();
    Q_EMIT selectionChanged();
    refreshNameInputs();
}

void ProjectFormController::selectEventType(int index)
{
    if (index < 0 || index >= m_eventTypes.size())
        return;
    updateEventType(m_eventTypes.at(index));
}

void ProjectFormController::updateEventStatus(const EventStatus &status)
{
    m_formData.status = status.id ? std::optional<qint64>(qint64(*status.id)) : std::nullopt;
    Q_EMIT formDataChanged();
    Q_EMIT selectionChanged();
}

void ProjectFormController::selectEventStatus(int index)
{
    if (index < 0 || index >= m_eventStatuses.size())
        return;
    updateEventStatus(m_eventStatuses.at(index));
}

void ProjectFormController::updateDate(const std::optional<QDate> &date)
{
    // An invalid date clears the held one just as an absent date does, so m_formData.date never
    // takes text from an invalid QDate here.
    if (date && date->isValid())
        m_formData.date = date->toString(QStringLiteral("yyyy-MM-dd"));
    else
        m_formData.date.reset();
    Q_EMIT formDataChanged();
}

void ProjectFormController::updateVenue(const QString &text)
{
    m_formData.venue = text;
    Q_EMIT formDataChanged();
}

void ProjectFormController::updateVenueAddress(const QString &text)
{
    m_formData.venueAddress = text;
    Q_EMIT formDataChanged();
}

void ProjectFormController::updateNote(const QString &text)
{
    m_formData.note = text;
    Q_EMIT formDataChanged();
}

// ---- checks and saving

QVariantMap ProjectFormController::validate() const
{
    QVariantMap errors;
    auto check = [&errors](const QString &key, const QString &message) {
        if (!message.isEmpty())
            errors.insert(key, message);
    };
    if (m_isEditMode)
        check(QStringLiteral("title"), required(m_formData.title.value_or(QString())));
    // A dropdown still waiting for its list takes part in no check.
    if (!m_eventTypes.isEmpty() && eventTypeIndex() < 0)
        check(QStringLiteral("eventType"), QStringLiteral("Please select an event type"));
    // Only the inputs of the present event type are checked, each under its own key; names left
    // over from another type do not count.
    for (const NameInput &input : currentNameInputs())
        check(input.key, required(nameText(m_formData.names.value(input.fieldName))));
    if (!m_eventStatuses.isEmpty() && eventStatusIndex() < 0)
        check(QStringLiteral("status"), QStringLiteral("Please select an event status"));
    // The date held by the form, not the field's text: an edited project's date counts even
    // before the field has shown it.
    check(QStringLiteral("date"), required(m_formData.date.value_or(QString())));
    check(QStringLiteral("venue"), required(m_formData.venue));
    check(QStringLiteral("venueAddress"), required(m_formData.venueAddress));
    return errors;
}

bool ProjectFormController::submitForm()
{
    if (m_isLoading)
        return false;
    m_errors = validate();
    Q_EMIT errorsChanged();
    if (!m_errors.isEmpty())
        return false;
    // save sets m_isLoading before its first co_await, so a second submit is turned away.
    // Returning true means that the save has started, not that it succeeded.
    fireAndForget(save(), "saving the project");
    return true;
}

QCoro::Task<> ProjectFormController::save()
{
    QPointer<ProjectFormController> self(this);
    ProjectRepository *repository = m_repository;
    // The copy fixes what is sent: typing during the request changes m_formData but not the body,
    // and the copy stays usable if the controller is deleted meanwhile. Its id picks between
    // update and create.
    const ProjectCreate body = m_formData;
    const bool editing = body.id.has_value();
    m_isLoading = true;
    Q_EMIT isLoadingChanged();
    Notifier *notifier = Notifier::instance();
    notifier->showOverlay(QStringLiteral("Saving project..."));

    std::optional<ApiResponse<Project>> response;
    QString failure;
    try {
        if (editing)
            response = co_await repository->updateProject(*body.id, body.toJson());
        else
            response = co_await repository->createProject(body.toJson());
    } catch (const Error &e) {
        // The text is only kept here: handleError touches members, so it has to wait for the check
        // of self below.
        failure = e.message();
    } catch (const std::exception &e) {
        failure = QString::fromLocal8Bit(e.what());
    }
    // The overlay belongs to the shared notifier, not to this controller, so it has to be
    // dismissed even when the controller is gone, or it would stay up.
    if (!self) {
        notifier->dismissOverlay();
        co_return;
    }
    if (!response) {
        handleError(QStringLiteral("Error: ") + failure);
        co_return;
    }
    if (!response->success) {
        handleError(response->messageOr(QStringLiteral("Failed to save project")));
        co_return;
    }

    auto &registry = ServiceRegistry::instance();
    if (editing) {
        // updateProject brings the home lists up to date itself, so the home screen is told
        // directly only when no workspace is registered. That branch needs a record, while
        // updateProject accepts an absent one.
        if (registry.isRegistered<ManageProjectController>())
            ManageProjectController::to()->updateProject(response->data);
        else if (registry.isRegistered<HomeController>() && response->data)
            HomeController::to()->refreshProjectInListsOnUpdate(*response->data);
    } else {
        // After a create, both the home screen and the project list are told if registered. The
        // refresh is not waited for, and addProject ignores an absent record.
        if (registry.isRegistered<HomeController>())
            fireAndForget(HomeController::to()->refreshHome(), "home refresh");
        if (registry.isRegistered<ProjectController>())
            ProjectController::to()->addProject(response->data);
    }
    notifier->dismissOverlay();
    m_isLoading = false;
    Q_EMIT isLoadingChanged();
    if (editing)
        SnackBars::showSuccess(QStringLiteral("Project Updated"),
                               QStringLiteral("Project has been successfully updated."));
    else
        SnackBars::showSuccess(QStringLiteral("Project Created"),
                               QStringLiteral("New project has been successfully created."));
    // Going back comes last: leaving the route can delete this controller, so no member may be
    // touched after it.
    Navigator::instance()->back();
}

// The form stays open with its data, and clearing m_isLoading lets submitForm run again.
void ProjectFormController::handleError(const QString &text)
{
    Notifier::instance()->dismissOverlay();
    m_isLoading = false;
    Q_EMIT isLoadingChanged();
    SnackBars::showError(text);
}

void ProjectFormController::cancelForm()
{
    Navigator::instance()->back();
}

} // namespace pivra
