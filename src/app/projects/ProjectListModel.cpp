/*
 * Keeps the loaded projects in a list and presents them to a view as rows with one role. Each
 * change to the list is announced through the model's begin/end calls or dataChanged, so attached
 * views stay in step. The display map is built anew on each read.
 */
#include "app/projects/ProjectListModel.h"

#include "app/projects/ProjectFormat.h"

namespace pivra {

ProjectListModel::ProjectListModel(QObject *parent)
    : QAbstractListModel(parent)
{}

int ProjectListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_projects.size());
}

QVariant ProjectListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_projects.size() || role != ProjectRole)
        return {};
    return ProjectFormat::display(m_projects.at(index.row()));
}

QHash<int, QByteArray> ProjectListModel::roleNames() const
{
    return {{ProjectRole, "project"}};
}

void ProjectListModel::append(const QList<Project> &projects)
{
    if (projects.isEmpty())
        return;
    // The last row given to beginInsertRows is inclusive: 10 projects added to 20 span rows 20 to
    // 29. An empty list would put the last row before the first, hence the return above.
    const int first = int(m_projects.size());
    beginInsertRows({}, first, first + int(projects.size()) - 1);
    m_projects.append(projects);
    endInsertRows();
}

void ProjectListModel::prepend(const Project &project)
{
    beginInsertRows({}, 0, 0);
    m_projects.prepend(project);
    endInsertRows();
}

void ProjectListModel::replace(int row, const Project &project)
{
    if (row < 0 || row >= m_projects.size())
        return;
    m_projects[row] = project;
    Q_EMIT dataChanged(index(row), index(row));
}

void ProjectListModel::remove(int row)
{
    if (row < 0 || row >= m_projects.size())
        return;
    beginRemoveRows({}, row, row);
    m_projects.removeAt(row);
    endRemoveRows();
}

int ProjectListModel::indexOf(const std::optional<QString> &id) const
{
    // Two absent ids compare equal, so without this check a project that has no id would match.
    if (!id)
        return -1;
    for (qsizetype i = 0; i < m_projects.size(); ++i) {
        if (m_projects.at(i).id == id)
            return int(i);
    }
    return -1;
}

} // namespace pivra
