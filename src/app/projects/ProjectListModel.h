#pragma once

#include "data/projects/Project.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

namespace pivra {

// The loaded projects, in list order, for the project grid. Each row hands its screen the
// project's display texts (see ProjectFormat::display) under the role "project".
class ProjectListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by ProjectController")

public:
    enum Role { ProjectRole = Qt::UserRole + 1 };

    explicit ProjectListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<Project> &projects() const { return m_projects; }

    void append(const QList<Project> &projects);
    void prepend(const Project &project);
    void replace(int row, const Project &project);
    void remove(int row);
    // The row of the first project with that id; -1 when there is none (or no id).
    int indexOf(const std::optional<QString> &id) const;

private:
    QList<Project> m_projects;
};

} // namespace pivra
