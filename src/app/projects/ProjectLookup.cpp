#include "app/projects/ProjectLookup.h"

#include "app/projects/EditableImageController.h"
#include "app/projects/ProjectController.h"

#include <QJSEngine>

namespace pivra {

namespace {
// Objects handed to QML stay the registry's: QML must never collect them.
template<class T>
T *keptByCpp(T *object)
{
    if (object)
        QJSEngine::setObjectOwnership(object, QJSEngine::CppOwnership);
    return object;
}
} // namespace

ProjectLookup::ProjectLookup(QObject *parent)
    : QObject(parent)
{}

ProjectLookup *ProjectLookup::create(QQmlEngine *, QJSEngine *)
{
    return new ProjectLookup; // stateless; QML owns this small facade
}

ProjectController *ProjectLookup::projectController()
{
    return keptByCpp(ProjectController::to());
}

EditableImageController *ProjectLookup::editableImage(const QString &key)
{
    return keptByCpp(EditableImageController::forKey(key));
}

} // namespace pivra
