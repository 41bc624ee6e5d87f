/*
 * Keeps one selected key and a fixed table of the keys and labels to choose from. positions() and
 * keys() both walk that table from its start, so an index from one fits the other. setValue()
 * stores a key without looking it up, and selectedIndex() searches for it on each call.
 */
#include "app/business/WatermarkPositionController.h"

namespace pivra {

namespace {

struct Position
{
    const char *key;
    const char *label;
};

constexpr Position positionTable[] = {
    {"top-left", "Top Left"},           {"top-center", "Top Center"},
    {"top-right", "Top Right"},         {"middle-left", "Middle Left"},
    {"middle-center", "Middle Center"}, {"middle-right", "Middle Right"},
    {"bottom-left", "Bottom Left"},     {"bottom-center", "Bottom Center"},
    {"bottom-right", "Bottom Right"},
};

} // namespace

WatermarkPositionController *WatermarkPositionController::to()
{
    return ServiceRegistry::instance().findOrPut<WatermarkPositionController>(
        [] { return std::make_unique<WatermarkPositionController>(); });
}

QVariantList WatermarkPositionController::positions()
{
    QVariantList list;
    for (const Position &p : positionTable)
        list.append(QVariantMap{{QStringLiteral("key"), QString::fromLatin1(p.key)},
                                {QStringLiteral("label"), QString::fromLatin1(p.label)}});
    return list;
}

QStringList WatermarkPositionController::keys()
{
    QStringList list;
    for (const Position &p : positionTable)
        list.append(QString::fromLatin1(p.key));
    return list;
}

void WatermarkPositionController::setValue(const QString &key)
{
    // Setting the same key again emits nothing, so bindings on the value settle.
    if (key == m_value)
        return;
    m_value = key;
    Q_EMIT valueChanged();
}

int WatermarkPositionController::selectedIndex() const
{
    // "bottom-left" gives 6, the seventh row; a key outside the table gives -1.
    return int(keys().indexOf(m_value));
}

} // namespace pivra
