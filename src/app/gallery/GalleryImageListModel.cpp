/*
 * Keeps the rows of a gallery image list together with the user's ticks, which live in a separate
 * selection that several lists can share. Ticks are stored by image id, not by row, so they
 * survive paging, deletions and moves. A change of the selection travels as a set of ids, and a
 * listening model turns it into row updates for the images it holds.
 */
#include "app/gallery/GalleryImageListModel.h"

namespace pivra {
namespace {

QString urlOf(const std::optional<Image> &size)
{
    return size && size->url ? *size->url : QString();
}

} // namespace

void GalleryImageSelection::toggle(const QString &id)
{
    // QSet::remove returns whether the id was there, so one lookup decides the branch. The set
    // answers contains quickly and the list keeps the tick order; both must change together.
    // Ticking a, b and then a again leaves b.
    if (m_set.remove(id))
        m_ids.removeOne(id);
    else {
        m_set.insert(id);
        m_ids.append(id);
    }
    Q_EMIT changed({id});
}

void GalleryImageSelection::remove(const QSet<QString> &ids)
{
    // Only ids that were ticked are reported: with a and b ticked, removing b and c emits b alone.
    const QSet<QString> ticked = m_set & ids;
    if (ticked.isEmpty())
        return;
    m_set -= ticked;
    m_ids.removeIf([&](const QString &id) { return ticked.contains(id); });
    Q_EMIT changed(ticked);
}

GalleryImageListModel::GalleryImageListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

int GalleryImageListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_images.size());
}

QVariant GalleryImageListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_images.size())
        return {};
    const GalleryImage &image = m_images.at(index.row());
    switch (role) {
    case ImageIdRole:
        return image.id.value_or(QString());
    case FileNameRole:
        return image.fileName.value_or(QString());
    case SmallUrlRole:
        return urlOf(image.small);
    case LargeUrlRole:
        return urlOf(image.large);
    case SelectedRole:
        // The QPointer reads null once the selection is destroyed, and the row then counts as
        // unticked.
        return image.id && m_selection && m_selection->contains(*image.id);
    default:
        return {};
    }
}

QHash<int, QByteArray> GalleryImageListModel::roleNames() const
{
    return {{ImageIdRole, "imageId"},
            {FileNameRole, "fileName"},
            {SmallUrlRole, "smallUrl"},
            {LargeUrlRole, "largeUrl"},
            {SelectedRole, "selected"}};
}

void GalleryImageListModel::append(const QList<GalleryImage> &images)
{
    if (images.isEmpty())
        return;
    const int first = int(m_images.size());
    // The last row is inclusive: 2 images added to 3 rows announce rows 3 to 4.
    beginInsertRows({}, first, first + int(images.size()) - 1);
    m_images.append(images);
    endInsertRows();
    Q_EMIT countChanged();
}

void GalleryImageListModel::clear()
{
    if (m_images.isEmpty())
        return;
    beginResetModel();
    m_images.clear();
    endResetModel();
    Q_EMIT countChanged();
}

int GalleryImageListModel::removeIds(const QSet<QString> &ids)
{
    int removed = 0;
    // From the end, one contiguous run of rows at a time.
    int row = int(m_images.size()) - 1;
    // With rows 1, 2 and 5 of six going, row 5 is announced first, then rows 1 to 2, so the lower
    // indexes stay valid. Images without an id stay.
    while (row >= 0) {
        const auto goes = [&](int r) {
            const auto &id = m_images.at(r).id;
            return id && ids.contains(*id);
        };
        if (!goes(row)) {
            --row;
            continue;
        }
        int first = row;
        while (first > 0 && goes(first - 1))
            --first;
        beginRemoveRows({}, first, row);
        m_images.remove(first, row - first + 1);
        endRemoveRows();
        removed += row - first + 1;
        row = first - 1;
    }
    if (removed > 0)
        Q_EMIT countChanged();
    return removed;
}

void GalleryImageListModel::move(int from, int to)
{
    const int n = int(m_images.size());
    // Qt rejects a move onto the same row, hence the check. Going from 1 to 3 announces
    // destination 4; from 3 to 1 it announces 1.
    if (from == to || from < 0 || to < 0 || from >= n || to >= n)
        return;
    // The model's destination is the row before which the item goes, counted before the move.
    beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
    m_images.move(from, to);
    endMoveRows();
}

void GalleryImageListModel::setSelection(const GalleryImageSelection *selection)
{
    // Dropping the old connection first keeps a repeated call from connecting twice.
    if (m_selection)
        disconnect(m_selection, nullptr, this, nullptr);
    m_selection = selection;
    if (selection)
        connect(selection, &GalleryImageSelection::changed, this,
                &GalleryImageListModel::selectionChanged);
    if (!m_images.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_images.size()) - 1), {SelectedRole});
}

void GalleryImageListModel::selectionChanged(const QSet<QString> &ids)
{
    for (int row = 0; row < m_images.size(); ++row) {
        const auto &id = m_images.at(row).id;
        if (id && ids.contains(*id))
            Q_EMIT dataChanged(index(row), index(row), {SelectedRole});
    }
}

// A row out of range gives an empty string, as does an unset id.
QString GalleryImageListModel::imageIdAt(int row) const
{
    return row >= 0 && row < m_images.size() ? m_images.at(row).id.value_or(QString()) : QString();
}

QString GalleryImageListModel::fileNameAt(int row) const
{
    return row >= 0 && row < m_images.size() ? m_images.at(row).fileName.value_or(QString())
                                             : QString();
}

QString GalleryImageListModel::smallUrlAt(int row) const
{
    return row >= 0 && row < m_images.size() ? urlOf(m_images.at(row).small) : QString();
}

QString GalleryImageListModel::largeUrlAt(int row) const
{
    return row >= 0 && row < m_images.size() ? urlOf(m_images.at(row).large) : QString();
}

} // namespace pivra
