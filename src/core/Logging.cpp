/*
 * Defines the logging categories once for the whole program, each under a name that logging rules
 * can switch on or off.
 */
#include "core/Logging.h"

Q_LOGGING_CATEGORY(lcApp, "pivra.app")
Q_LOGGING_CATEGORY(lcNav, "pivra.nav")
Q_LOGGING_CATEGORY(lcRegistry, "pivra.registry")
Q_LOGGING_CATEGORY(lcApi, "pivra.api")
Q_LOGGING_CATEGORY(lcStorage, "pivra.storage")
Q_LOGGING_CATEGORY(lcDb, "pivra.db")
Q_LOGGING_CATEGORY(lcUpload, "pivra.upload")
Q_LOGGING_CATEGORY(lcTransfer, "pivra.transfer")
Q_LOGGING_CATEGORY(lcNet, "pivra.net")
Q_LOGGING_CATEGORY(lcUi, "pivra.ui")
