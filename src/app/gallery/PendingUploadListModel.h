#pragma once

#include "services/uploads/DbPendingUploads.h"

#include <QAbstractListModel>
#include <QSet>
#include <QtQml/qqmlregistration.h>

namespace pivra {

// The files of a gallery waiting in the upload queue, as the pending grid shows them: the local
// file to preview, whether the user ticked it, whether it is the file being sent right now, and
// whether it cannot be sent (missing on disk, or refused by the service, with the reason).
// A new list from the upload service is applied as removals and an appended tail when it is
// one (the usual case while a run moves on), so the previews on screen are not rebuilt.
class PendingUploadListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the gallery screen's controller")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(int missingCount READ missingCount NOTIFY countChanged)
    Q_PROPERTY(int failedCount READ failedCount NOTIFY countChanged)

public:
    enum Role
    {
        RecordIdRole = Qt::UserRole + 1,
        FileNameRole,
        FileUrlRole,
        SelectedRole,
        UploadingRole,
        FilePathRole,
        MissingRole,
        FailureRole, // the reason, empty unless the service refused the file
    };

    explicit PendingUploadListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_records.size()); }
    int missingCount() const;
    int failedCount() const;
    const QList<DbPendingUploads> &records() const { return m_records; }
    std::optional<DbPendingUploads> recordWithId(qint64 id) const;

    void setRecords(const QList<DbPendingUploads> &records);
    void setSelected(const QList<DbPendingUploads> &selected);
    // The name of the file being uploaded ("" when none is).
    void setUploadingFileName(const QString &fileName);

Q_SIGNALS:
    void countChanged();

private:
    bool isUploading(const DbPendingUploads &record) const;

    QList<DbPendingUploads> m_records;
    QSet<qint64> m_selected;
    QString m_uploadingFileName;
};

} // namespace pivra
