// Not a test: walks the business screen against a fresh stand-in service and saves a picture of
// every section at 1200 and 1600 wide, for a person to look at. Run it under Xvfb with the xcb
// platform so that the Material backgrounds are drawn:
//   xvfb-run -a -s "-screen 0 1700x1000x24" dbus-run-session -- \
//     env QT_QPA_PLATFORM=xcb PIVRA_SERVICE_BIN=build/service/pivra-service \
//     build/tests/ui/business/business_screens_tour OUT_DIR

#include "app/auth/AuthController.h"
#include "app/business/BusinessController.h"
#include "app/business/BusinessDetailsController.h"
#include "app/business/TeamManagementController.h"
#include "app/navigation/Navigator.h"
#include "core/Registry.h"
#include "support/ServiceProcess.h"
#include "support/TaskWait.h"
#include "support/app/AppUnderTest.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(PivraPlugin)

using namespace pivra;

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(out);

    test::ServiceProcess service;
    if (!service.start()) {
        qCritical().noquote() << service.errorText();
        return 1;
    }
    test::useService(service);
    auto *engine = new QQmlApplicationEngine;
    QQuickWindow *window = test::showAppWindow(*engine);
    if (!window)
        return 1;

    const auto [access, refresh] = service.signIn();
    test::waitForTask(AuthController::to()->saveCredentials(access, refresh, Profile{}));
    Navigator::instance()->offAllNamed(QStringLiteral("/home"));
    QTest::qWait(3000);
    window->grabWindow().save(out + QStringLiteral("/dashboard-1200.png"));
    Navigator::instance()->toNamed(QStringLiteral("/business"));
    auto *screen = ServiceRegistry::instance().find<BusinessController>();
    QTest::qWaitFor([screen] { return !screen->isLoading(); }, 20000);

    const char *names[] = {"overview", "details", "branding", "team"};
    for (int width : {1200, 1600}) {
        window->resize(width, width == 1200 ? 720 : 900);
        for (int section = 0; section < 4; ++section) {
            screen->onNavItemSelected(section);
            QTest::qWait(2500);
            window->grabWindow().save(QStringLiteral("%1/%2-%3.png")
                                          .arg(out, QString::fromLatin1(names[section]))
                                          .arg(width));
        }
        // The details form in edit mode, and the role change dialog.
        screen->onNavItemSelected(1);
        screen->detailsController()->toggleEditMode();
        QTest::qWait(1500);
        window->grabWindow().save(QStringLiteral("%1/details-edit-%2.png").arg(out).arg(width));
        screen->detailsController()->toggleEditMode();
        screen->onNavItemSelected(3);
        screen->teamController()->openRoleChange(1);
        QTest::qWait(1500);
        window->grabWindow().save(QStringLiteral("%1/role-change-%2.png").arg(out).arg(width));
        screen->teamController()->cancelRoleChange();
    }
    // A new logo, then back on the dashboard, which shows it.
    window->resize(1200, 720);
    QImage logo(240, 240, QImage::Format_RGB32);
    logo.fill(QColor(0x57, 0x39, 0x93));
    const QString logoPath = out + QStringLiteral("/new-logo.png");
    logo.save(logoPath);
    screen->onNavItemSelected(2);
    test::waitForTask(screen->detailsController()->updateLogoTask(logoPath));
    QTest::qWait(2000);
    window->grabWindow().save(out + QStringLiteral("/branding-new-logo-1200.png"));
    Navigator::instance()->back();
    QTest::qWait(3000);
    window->grabWindow().save(out + QStringLiteral("/dashboard-after-logo-1200.png"));
    delete engine;
    ServiceRegistry::instance().clear();
    return 0;
}
