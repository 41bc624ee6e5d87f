#pragma once

#include "core/Registry.h"

#include <QObject>

namespace pivra {

// Application-wide actions.
class AppController : public QObject, public Registrable
{
    Q_OBJECT
public:
    using QObject::QObject;

    // A fresh start: the whole stack goes and the splash screen decides again.
    static void refreshApp();
};

} // namespace pivra
