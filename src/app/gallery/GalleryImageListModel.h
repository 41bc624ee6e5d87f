#pragma once

#include "data/galleries/GalleryImage.h"

#include <QAbstractListModel>
#include <QSet>
#include <QtQml/qqmlregistration.h>

namespace pivra {

// The images of a gallery as the grids and the full-screen viewer show them, in the service's
// order. Rows change one range at a time (appended pages, deletions, a moved tile), so a grid
// of thousands of images only redraws what moved. Each row also says whether the user ticked it.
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
    // Which ids show as ticked.
    void setSelectedIds(const QSet<QString> &ids);

    Q_INVOKABLE QString imageIdAt(int row) const;
    Q_INVOKABLE QString fileNameAt(int row) const;
    Q_INVOKABLE QString smallUrlAt(int row) const;
    Q_INVOKABLE QString largeUrlAt(int row) const;

Q_SIGNALS:
    void countChanged();

private:
    QList<GalleryImage> m_images;
    QSet<QString> m_selected;
};

} // namespace pivra
