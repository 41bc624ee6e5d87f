#pragma once

#include <QString>

namespace pivra {

// Writes one diagnostic line for every route pushed or popped, dialogs included.
class AppNavigatorObserver
{
public:
    static void didPush(const QString &route, const QString &previousRoute);
    static void didPop(const QString &route, const QString &previousRoute);
};

} // namespace pivra
