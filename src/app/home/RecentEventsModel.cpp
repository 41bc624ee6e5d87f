/*
 * Serves the stored projects to views, one row each, and works out the card texts on every read,
 * so no derived text has to be kept in step with a project. setProjects swaps the whole list
 * through a model reset; replace changes one row and leaves the others alone.
 */
#include "app/home/RecentEventsModel.h"

#include "app/home/HomeViews.h"

namespace pivra {

RecentEventsModel::RecentEventsModel(QObject *parent)
    : QAbstractListModel(parent)
{}

int RecentEventsModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: a valid parent is one of its rows, and rows have no children.
    return parent.isValid() ? 0 : int(m_projects.size());
}

QVariant RecentEventsModel::data(const QModelIndex &index, int role) const
{
    // A bad index gives an invalid QVariant, which also keeps at() within its bounds.
    if (!index.isValid() || index.row() < 0 || index.row() >= m_projects.size())
        return {};
    const Project &p = m_projects.at(index.row());
    switch (role) {
    case ProjectIdRole:
        return p.id.value_or(QString());
    case TitleRole:
        return p.title && !p.title->trimmed().isEmpty() ? *p.title : QStringLiteral("Unnamed Event");
    case StatusTextRole:
        return p.statusName && !p.statusName->trimmed().isEmpty() ? *p.statusName
                                                                   : QStringLiteral("Unknown");
    case StatusColorRole:
        // A missing status is passed on as an empty name, which gives the blue chip beside the
        // text "Unknown".
        return HomeText::statusColor(p.statusName.value_or(QString()));
    case DateTextRole:
        return HomeText::date(p.date, QStringLiteral("Date not available"));
    case PlaceTextRole:
        return HomeText::place(p);
    case GalleriesTextRole:
        return QString::number(p.galleryCount) + QStringLiteral(" Galleries");
    case PhotosTextRole:
        return QString::number(p.photoCount) + QStringLiteral(" Photos");
    case CoverImageRole:
        return p.coverImage.value_or(QString());
    default:
        return {};
    }
}

// Delegates reach the roles by these names, so renaming one here breaks the QML that uses it, and
// a new role needs an entry too.
QHash<int, QByteArray> RecentEventsModel::roleNames() const
{
    return {{ProjectIdRole, "projectId"},         {TitleRole, "title"},
            {StatusTextRole, "statusText"},       {StatusColorRole, "statusColor"},
            {DateTextRole, "dateText"},           {PlaceTextRole, "placeText"},
            {GalleriesTextRole, "galleriesText"}, {PhotosTextRole, "photosText"},
            {CoverImageRole, "coverImage"}};
}

void RecentEventsModel::setProjects(QList<Project> projects)
{
    // Must be worked out before the move overwrites the old list. Replacing 3 projects with 3
    // others resets the rows but emits no countChanged.
    const bool countChanges = projects.size() != m_projects.size();
    beginResetModel();
    // The list may change only between the begin and end calls, or views would hold indexes into
    // rows that no longer exist.
    m_projects = std::move(projects);
    endResetModel();
    if (countChanges)
        Q_EMIT countChanged();
}

void RecentEventsModel::replace(int row, const Project &project)
{
    if (row < 0 || row >= m_projects.size())
        return;
    m_projects[row] = project;
    const QModelIndex at = index(row);
    // Without a list of roles the signal covers them all, so views read the whole row again. The
    // count cannot change here.
    Q_EMIT dataChanged(at, at);
}

} // namespace pivra
