/*
 * Sends the navigator to "/splash" through offAllNamed(), keeping no state.
 */
#include "app/connectivity/AppController.h"

#include "app/navigation/Navigator.h"

namespace pivra {

void AppController::refreshApp()
{
    Navigator::instance()->offAllNamed(QStringLiteral("/splash"));
}

} // namespace pivra
