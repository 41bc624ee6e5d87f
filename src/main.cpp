#include "app/startup/Initializer.h"
#include "app/startup/PivraApp.h"
#include "core/AppSettings.h"
#include "core/Registry.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(PivraPlugin)

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("PivraStudio"));
    QGuiApplication::setOrganizationName(QStringLiteral("Pivra"));
    QGuiApplication::setApplicationDisplayName(QString::fromLatin1(pivra::PivraApp::title));
    pivra::AppSettings::setCurrent(pivra::AppSettings::load(QGuiApplication::arguments()));

    return pivra::Initializer::init([] {
        pivra::PivraApp::configureProcess();
        QQmlApplicationEngine engine;
        if (!pivra::PivraApp::build(engine))
            return 1;
        const int code = QGuiApplication::exec();
        // Controllers and services go while the objects they use still exist.
        pivra::ServiceRegistry::instance().clear();
        return code;
    });
}
