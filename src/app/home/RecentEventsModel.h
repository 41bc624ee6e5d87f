/*
 * Declares a flat, read-only list model over a list of projects, which C++ code fills as a whole
 * or row by row and QML reads through named roles.
 */
#pragma once

#include "data/projects/Project.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

namespace pivra {

// The dashboard's recent projects, one row per project, with the texts the cards show.
class RecentEventsModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the home controller")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    // Starts above Qt::UserRole to stay clear of Qt's built-in roles.
    enum Role {
        ProjectIdRole = Qt::UserRole + 1,
        TitleRole,
        StatusTextRole,
        StatusColorRole,
        DateTextRole,
        PlaceTextRole,
        GalleriesTextRole,
        PhotosTextRole,
        CoverImageRole,
    };
    Q_ENUM(Role)

    explicit RecentEventsModel(QObject *parent = nullptr);

    // The default parent lets the count property use this as its getter.
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Refers to the live list, so its contents change with setProjects and replace.
    const QList<Project> &projects() const { return m_projects; }
    void setProjects(QList<Project> projects);
    void replace(int row, const Project &project);

Q_SIGNALS:
    void countChanged();

private:
    QList<Project> m_projects;
};

} // namespace pivra
