#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace pivra {

class EditableImageController;
class ProjectController;

// How screens that are not handed a controller by their route find the project controllers
// in the service registry. The registry keeps ownership of what it returns.
class ProjectLookup : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static ProjectLookup *create(QQmlEngine *, QJSEngine *);

    // The project list of the home screen.
    Q_INVOKABLE pivra::ProjectController *projectController();
    // The tile state registered under `key` ("brand-logo", "brand-watermark").
    Q_INVOKABLE pivra::EditableImageController *editableImage(const QString &key);

private:
    explicit ProjectLookup(QObject *parent = nullptr);
};

} // namespace pivra
