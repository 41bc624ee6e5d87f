/*
 * Logs route pushes and pops to the lcNav debug category; the previous route is accepted but left
 * out of the text.
 */
#include "app/navigation/AppNavigatorObserver.h"

#include "core/Logging.h"

namespace pivra {

void AppNavigatorObserver::didPush(const QString &route, const QString &)
{
    qCDebug(lcNav).noquote() << "AppNavigatorObserver didPush : " + route;
}

void AppNavigatorObserver::didPop(const QString &route, const QString &)
{
    qCDebug(lcNav).noquote() << "AppNavigatorObserver didPop : " + route;
}

} // namespace pivra
