#pragma once

#include "core/Registry.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace pivra {

// The destinations of the home screen's rail, in the rail's order.
enum class HomeNavigationItem
{
    home,
    projects,
    business,
    billing,
    profile,
    settings
};

// The signed-in workspace: which section the home screen shows, the rail's routes, signing out.
class HomeController : public QObject, public Registrable
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("registered by the home route")
    // The HomeNavigationItem shown in the body, as its index in the rail.
    Q_PROPERTY(int selectedItem READ selectedIndex NOTIFY updated)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY updated)

public:
    explicit HomeController(QObject *parent = nullptr);

    static HomeController *to();

    HomeNavigationItem selectedItem() const { return m_selectedItem; }
    int selectedIndex() const { return int(m_selectedItem); }
    bool isLoading() const { return m_isLoading; }

    // Business and billing open their own screens; every other item becomes the section shown.
    void onNavigationUpdate(HomeNavigationItem item);
    Q_INVOKABLE void onNavigationUpdate(int index);
    Q_INVOKABLE void goToProjects();
    // Asks for confirmation, then signs out.
    Q_INVOKABLE void logOut();

Q_SIGNALS:
    void updated();

private:
    HomeNavigationItem m_selectedItem = HomeNavigationItem::home;
    bool m_isLoading = false;
};

} // namespace pivra
