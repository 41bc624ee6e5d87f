#pragma once

#include "core/Registry.h"

#include <QString>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>

#include <functional>

namespace pivra {

// Page: a screen; Dialog and Sheet: drawn in a popup above it; System: a native dialog
// (file picker) that draws itself.
enum class RouteKind { Page, Dialog, Sheet, System };

// One screen on the navigation stack.
struct RouteEntry
{
    RouteId id = NoRoute;
    QString name;
    QVariant argument;      // what the opener handed over (a project, a gallery...)
    QVariantMap parameters; // query parameters ("type" of a gallery...)
    RouteKind kind = RouteKind::Page;
};

// A row of the route table: the screen a route shows and the binding that registers that
// screen's controllers before it is built.
struct RouteDefinition
{
    QString name;
    QUrl screen;
    // Registers the route's controllers; runs with the new route current in the registry.
    std::function<void(const RouteEntry &)> binding;
    // The screen's initial (required) properties, usually its controllers looked up from the
    // registry; runs after the binding, so a lazy factory builds here.
    std::function<QVariantMap(const RouteEntry &)> screenProperties;
    // The window's back action (Escape, the mouse's back button) does nothing on this route.
    bool refusesUserBack = false;
    // A full-screen page: while it is the top page, the window's close button closes this page
    // instead of the application.
    bool closesBeforeWindow = false;
};

} // namespace pivra
