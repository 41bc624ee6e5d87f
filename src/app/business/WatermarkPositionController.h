#pragma once

#include "core/Registry.h"

#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace pivra {

// The selected item of the watermark position picker: one of the nine position keys.
class WatermarkPositionController : public QObject, public Registrable
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("found through BusinessDetailsController::watermarkPicker")
    Q_PROPERTY(QString value READ value WRITE setValue NOTIFY valueChanged)
    Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY valueChanged)

public:
    using QObject::QObject;

    // The registered controller, or a new one registered (linked to the current route).
    static WatermarkPositionController *to();

    // The positions in the picker's order: [{key, label}].
    Q_INVOKABLE static QVariantList positions();
    static QStringList keys();

    QString value() const { return m_value; }
    void setValue(const QString &key);
    // The index of the value among the positions, -1 for none.
    int selectedIndex() const;
    Q_INVOKABLE void setInitialValue(const QString &key) { setValue(key); }

Q_SIGNALS:
    void valueChanged();

private:
    QString m_value;
};

} // namespace pivra
