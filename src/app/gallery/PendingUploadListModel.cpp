/*
 * Presents the queued files as list rows and turns each new list into row signals. The records,
 * the set of ticked ids and the name of the file being sent are held apart, and a read joins them
 * for its row. So a tick or a move to the next file touches no record, and a new list leaves both
 * as they were. Matching between old and new lists goes by record id, so the ids have to be
 * distinct for the row updates to be right.
 */
#include "app/gallery/PendingUploadListModel.h"

#include <QUrl>

#include <algorithm>

namespace pivra {

PendingUploadListModel::PendingUploadListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

int PendingUploadListModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: a valid parent is itself a row and has no children, so only the root
    // reports rows.
    return parent.isValid() ? 0 : int(m_records.size());
}

QVariant PendingUploadListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_records.size())
        return {};
    const DbPendingUploads &record = m_records.at(index.row());
    switch (role) {
    case RecordIdRole:
        return record.id;
    case FileNameRole:
        return record.fileNameText();
    case FileUrlRole:
        return record.filePath ? QUrl::fromLocalFile(*record.filePath) : QUrl();
    case SelectedRole:
        return m_selected.contains(record.id);
    case UploadingRole:
        return isUploading(record);
    case FilePathRole:
        return record.filePathText();
    case MissingRole:
        return record.fileMissing;
    case FailureRole:
        return record.failure.value_or(QString());
    default:
        return {};
    }
}

QHash<int, QByteArray> PendingUploadListModel::roleNames() const
{
    return {{RecordIdRole, "recordId"}, {FileNameRole, "fileName"},   {FileUrlRole, "fileUrl"},
            {SelectedRole, "selected"}, {UploadingRole, "uploading"}, {FilePathRole, "filePath"},
            {MissingRole, "missing"},   {FailureRole, "failure"}};
}

int PendingUploadListModel::missingCount() const
{
    return int(std::count_if(m_records.cbegin(), m_records.cend(),
                             [](const DbPendingUploads &r) { return r.fileMissing; }));
}

int PendingUploadListModel::failedCount() const
{
    return int(std::count_if(m_records.cbegin(), m_records.cend(),
                             [](const DbPendingUploads &r) { return r.isFailed(); }));
}

std::optional<DbPendingUploads> PendingUploadListModel::recordWithId(qint64 id) const
{
    for (const DbPendingUploads &record : m_records) {
        if (record.id == id)
            return record;
    }
    return std::nullopt;
}

void PendingUploadListModel::setRecords(const QList<DbPendingUploads> &records)
{
    QSet<qint64> kept;
    kept.reserve(records.size());
    for (const DbPendingUploads &record : records)
        kept.insert(record.id);

    // Rows that left, from the end, one contiguous run at a time.
    int row = int(m_records.size()) - 1;
    // Going from the end keeps the lower row numbers valid while rows vanish. With ids 1,2,3,4,5
    // and a new list 1,4,5,6, rows 4 and 3 stay, row 2 starts a run that reaches back to row 1,
    // rows 1 to 2 go in one step, and the search resumes at row 0.
    while (row >= 0) {
        if (kept.contains(m_records.at(row).id)) {
            --row;
            continue;
        }
        int first = row;
        while (first > 0 && !kept.contains(m_records.at(first - 1).id))
            --first;
        beginRemoveRows({}, first, row);
        m_records.remove(first, row - first + 1);
        endRemoveRows();
        row = first - 1;
    }

    // What stayed must be the start of the new list, in order; otherwise start afresh.
    bool isPrefix = m_records.size() <= records.size();
    // In that example 1,4,5 is the start of 1,4,5,6, so only id 6 is inserted. A new list 4,1,5
    // differs at row 0 and leads to a reset.
    for (int i = 0; isPrefix && i < m_records.size(); ++i)
        isPrefix = m_records.at(i).id == records.at(i).id;
    if (!isPrefix) {
        beginResetModel();
        m_records = records;
        endResetModel();
    } else {
        for (int i = 0; i < m_records.size(); ++i) {
            // Compares the whole record, since the same id may come back with another state, such
            // as a failure reason. The signal names no roles, which tells views to read all of
            // them again.
            if (!(m_records.at(i) == records.at(i))) {
                m_records[i] = records.at(i);
                Q_EMIT dataChanged(index(i), index(i));
            }
        }
        if (records.size() > m_records.size()) {
            const int first = int(m_records.size());
            beginInsertRows({}, first, int(records.size()) - 1);
            m_records.append(records.mid(first));
            endInsertRows();
        }
    }
    // The missing and failed counts may change while the number of rows stays.
    Q_EMIT countChanged();
}

void PendingUploadListModel::setSelected(const QList<DbPendingUploads> &selected)
{
    QSet<qint64> ids;
    for (const DbPendingUploads &record : selected)
        ids.insert(record.id);
    // The ids whose tick differs: going from {1,2} to {2,3} gives {1,3}, so row 2 is not
    // repainted.
    const QSet<qint64> changed = (ids - m_selected) + (m_selected - ids);
    m_selected = ids;
    for (int row = 0; !changed.isEmpty() && row < m_records.size(); ++row) {
        if (changed.contains(m_records.at(row).id))
            Q_EMIT dataChanged(index(row), index(row), {SelectedRole});
    }
}

bool PendingUploadListModel::isUploading(const DbPendingUploads &record) const
{
    // Without the test for an empty name, records that have no name would count as being sent
    // while nothing is.
    return !m_uploadingFileName.isEmpty() && record.fileNameText() == m_uploadingFileName;
}

void PendingUploadListModel::setUploadingFileName(const QString &fileName)
{
    if (m_uploadingFileName == fileName)
        return;
    const QString previous = m_uploadingFileName;
    // Stored before the signals go out, because a view may call data() while it handles
    // dataChanged.
    m_uploadingFileName = fileName;
    for (int row = 0; row < m_records.size(); ++row) {
        const QString name = m_records.at(row).fileNameText();
        if ((!previous.isEmpty() && name == previous) || (!fileName.isEmpty() && name == fileName))
            Q_EMIT dataChanged(index(row), index(row), {UploadingRole});
    }
}

} // namespace pivra
