#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace pivra {

// The drop zone's behaviour: files dropped from the file manager or chosen in the picker are
// passed on as local paths, through filesSelected (the screen connects it to the gallery
// controller). Holds nothing else; one per drop zone.
class DragAndDropWidgetController : public QObject
{
    Q_OBJECT
    QML_ELEMENT

public:
    explicit DragAndDropWidgetController(QObject *parent = nullptr);

    // The local files among dropped URLs, in the order given; other URLs are left out.
    static QStringList localPaths(const QList<QUrl> &urls);

    // A drop on the zone.
    Q_INVOKABLE void onDropped(const QList<QUrl> &urls);
    // A click on the zone: the picker for several images; cancelling passes nothing on.
    Q_INVOKABLE void pickFiles();

Q_SIGNALS:
    void filesSelected(const QStringList &paths);

private:
    QCoro::Task<> pick();
};

} // namespace pivra
