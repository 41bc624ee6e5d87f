#pragma once

#include "data/galleries/GalleryImage.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace pivra {

// The images the user ticked on a gallery screen, by id, in the order they were ticked. The
// screen's controller owns the one selection; every image list of the screen reads it, so a
// tick shows in all of them at once.
class GalleryImageSelection : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    const QStringList &ids() const { return m_ids; }
    bool contains(const QString &id) const { return m_set.contains(id); }
    bool isEmpty() const { return m_ids.isEmpty(); }
    // Ticks an image that is not ticked, unticks one that is.
    void toggle(const QString &id);
    // Unticks these images (those that were deleted).
    void remove(const QSet<QString> &ids);

Q_SIGNALS:
    // The tick of these images changed.
    void changed(const QSet<QString> &ids);

private:
    QStringList m_ids;
    QSet<QString> m_set;
};

// The images of a gallery as the grids and the full-screen viewer show them, in the service's
// order. Rows change one range at a time (appended pages, deletions, a moved tile), so a grid
// of thousands of images only redraws what moved. Each row also says whether the user ticked it,
// as the screen's selection has it.
class GalleryImageListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the gallery screen's controller")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role
    {
        ImageIdRole = Qt::UserRole + 1,
        FileNameRole,
        SmallUrlRole,
        LargeUrlRole,
        SelectedRole,
    };

    explicit GalleryImageListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_images.size()); }
    const QList<GalleryImage> &images() const { return m_images; }
    bool isEmpty() const { return m_images.isEmpty(); }

    void append(const QList<GalleryImage> &images);
    void clear();
    // Removes every image whose id is in the set; returns how many went.
    int removeIds(const QSet<QString> &ids);
    // Moves the row `from` so that it ends up at `to` (both valid rows).
    void move(int from, int to);
    // The selection the rows' ticks follow (not owned; none: nothing is ticked).
    void setSelection(const GalleryImageSelection *selection);

    Q_INVOKABLE QString imageIdAt(int row) const;
    Q_INVOKABLE QString fileNameAt(int row) const;
    Q_INVOKABLE QString smallUrlAt(int row) const;
    Q_INVOKABLE QString largeUrlAt(int row) const;

Q_SIGNALS:
    void countChanged();

private:
    void selectionChanged(const QSet<QString> &ids);

    QList<GalleryImage> m_images;
    QPointer<const GalleryImageSelection> m_selection;
};

} // namespace pivra
