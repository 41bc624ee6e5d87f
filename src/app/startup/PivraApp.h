#pragma once

#include <QString>

class QQmlApplicationEngine;

namespace pivra {

// The root application object: window title, first route, theme, locale, the route table and
// the start-up registrations.
class PivraApp
{
public:
    static constexpr const char *title = "Pivra Studio";
    static constexpr const char *firstRoute = "/splash";

    // Builds the root window in `engine`; false when the root QML could not be loaded.
    static bool build(QQmlApplicationEngine &engine);

    // Process-wide settings that must be in place before the QML engine exists.
    static void configureProcess();
};

} // namespace pivra
