/*
 * Starts the application after deciding whether this process should run at all. Informational
 * options come first, then the single-instance check, then the settings, so only a primary
 * instance reaches the QML engine and the event loop. The launch files are worked out once and go
 * either to the running instance or to this one's engine.
 */
#include "app/startup/FileOpenRequests.h"
#include "app/startup/Initializer.h"
#include "app/startup/PivraApp.h"
#include "app/startup/SingleInstance.h"
#include "core/AppSettings.h"
#include "core/Registry.h"

#include <QDir>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QtQml/qqmlextensionplugin.h>

// Nothing else refers to a statically linked plugin, so without this the linker could drop it.
Q_IMPORT_QML_PLUGIN(PivraPlugin)

int main(int argc, char *argv[])
{
    // Answered before QGuiApplication is constructed, since that normally needs a display.
    if (const auto code = pivra::PivraApp::answerInformationalOptions(argc, argv))
        return *code;
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("PivraStudio"));
    QGuiApplication::setOrganizationName(QStringLiteral("Pivra"));
    QGuiApplication::setApplicationDisplayName(QString::fromLatin1(pivra::PivraApp::title));

    // One window per user: a later launch hands its files to the running one and ends.
    const QStringList arguments = QGuiApplication::arguments();
    const QStringList launchFiles = pivra::FileOpenRequests::localPaths(
        pivra::AppSettings::positionalArguments(arguments), QDir::currentPath());
    pivra::SingleInstance instance(pivra::SingleInstance::defaultFolder());
    switch (instance.start(launchFiles)) {
    case pivra::SingleInstance::Role::HandedOver:
        return 0;
    case pivra::SingleInstance::Role::Unanswered:
        return 1;
    case pivra::SingleInstance::Role::Primary:
        break;
    }

    // Reached by the primary instance only; the other roles have returned by now.
    pivra::AppSettings::setCurrent(pivra::AppSettings::load(arguments));

    return pivra::Initializer::init([&] {
        pivra::PivraApp::configureProcess();
        QQmlApplicationEngine engine;
        if (!pivra::PivraApp::build(engine))
            return 1;
        pivra::PivraApp::acceptOpenRequests(engine, instance, launchFiles);
        const int code = QGuiApplication::exec();
        // Controllers and services go while the objects they use still exist.
        pivra::ServiceRegistry::instance().clear();
        return code;
    });
}
