#pragma once

#include <QMetaType>
#include <QString>

#include <limits>
#include <optional>

namespace pivra {

// One file queued for upload into a gallery, as the upload queue database keeps it.
struct DbPendingUploads
{
    Q_GADGET
    Q_PROPERTY(qint64 id MEMBER id)
    Q_PROPERTY(QString fileName READ fileNameText)
    Q_PROPERTY(QString filePath READ filePathText)
    Q_PROPERTY(QString galleryId MEMBER galleryId)
    Q_PROPERTY(bool isUploaded MEMBER isUploaded)
    Q_PROPERTY(bool isFailed READ isFailed)
    Q_PROPERTY(bool fileMissing MEMBER fileMissing)

public:
    // The id of a record that was not inserted yet; the database assigns ascending ids.
    static constexpr qint64 unassignedId = std::numeric_limits<qint64>::min();

    qint64 id = unassignedId;
    std::optional<QString> fileName; // last component of the path
    std::optional<QString> filePath; // full local path
    QString galleryId;               // exact, case-sensitive
    bool isUploaded = false;
    std::optional<QString> typeId; // kept in the schema; never set by this version
    // Whether this file is sent as a down-scaled copy, fixed when it was recorded. Absent in
    // records written before the choice was kept: those are sent as they are on disk.
    std::optional<bool> downscale;
    // Why the service cannot take this file (it refused it as an image); such a record is not
    // sent again and stays listed until the user removes it.
    std::optional<QString> failure;
    // Not stored: the file was not found when the queue was last read.
    bool fileMissing = false;

    bool isInserted() const { return id != unassignedId; }
    bool isFailed() const { return failure.has_value(); }
    QString fileNameText() const { return fileName.value_or(QString()); }
    QString filePathText() const { return filePath.value_or(QString()); }

    friend bool operator==(const DbPendingUploads &, const DbPendingUploads &) = default;
};

// Declared in the schema; nothing reads or writes it yet.
struct DBProjects
{
    qint64 id = DbPendingUploads::unassignedId;
    std::optional<QString> imageUrl;
    std::optional<QString> title;
    std::optional<QString> uuid;
};

} // namespace pivra

Q_DECLARE_METATYPE(pivra::DbPendingUploads)
