#pragma once

#include <optional>

#include <QString>
#include <QStringList>

class QQmlApplicationEngine;

namespace pivra {

class SingleInstance;

// The root application object: window title, first route, theme, locale, the route table and
// the start-up registrations.
class PivraApp
{
public:
    static constexpr const char *title = "Pivra Studio";
    static constexpr const char *firstRoute = "/splash";

    // Builds the root window in `engine`; false when the root QML could not be loaded.
    static bool build(QQmlApplicationEngine &engine);
    // --help and --version print and end the program, as every desktop program's do, before
    // anything starts (no window, no display needed, no folder created): the exit code, or
    // nothing for an ordinary start.
    static std::optional<int> answerInformationalOptions(int argc, char **argv);

    // Process-wide settings that must be in place before the QML engine exists.
    static void configureProcess();

    // Once the window exists: files given at launch, and later launches that hand over their
    // files, go to the open gallery; a later launch also brings the window to the front.
    static void acceptOpenRequests(QQmlApplicationEngine &engine, SingleInstance &instance,
                                   const QStringList &launchFiles);
};

} // namespace pivra
