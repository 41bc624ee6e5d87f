#include "app/kit/Notifier.h"
#include "app/navigation/Navigator.h"
#include "core/Registry.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(PivraPlugin)

using namespace pivra;

// The shared controls, each in a small window of its own.
class KitControlsUiTest : public QObject
{
    Q_OBJECT

    QQmlEngine *engine = nullptr;
    QTemporaryDir dir;

    // Builds a window holding `body` (QML with the kit imported); the window owns everything.
    QQuickWindow *window(const QByteArray &body)
    {
        QQmlComponent component(engine);
        component.setData("import QtQuick\nimport QtQuick.Controls\nimport Pivra\n"
                          "Window { width: 400; height: 300; visible: true\n" + body + "\n}",
                          QUrl(QStringLiteral("qrc:/test/Harness.qml")));
        QObject *object = component.create();
        if (!object)
            qWarning() << component.errorString();
        auto *w = qobject_cast<QQuickWindow *>(object);
        if (w)
            QTest::qWaitForWindowExposed(w);
        return w;
    }
    static QQuickItem *item(QQuickWindow *w, const char *name)
    {
        return w->findChild<QQuickItem *>(QString::fromLatin1(name));
    }
    static void click(QQuickWindow *w, QQuickItem *target)
    {
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier,
                          target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint());
    }

private Q_SLOTS:
    void initTestCase()
    {
        ServiceRegistry::instance().put<UserNotifier>(std::make_unique<Notifier>(Notifier::Durations()), {}, true);
        engine = new QQmlEngine;
        engine->addImportPath(QStringLiteral("qrc:/")); // where the module's qmldir lives (Qt 6.4)
    }

    void cleanupTestCase()
    {
        delete engine;
        ServiceRegistry::instance().clear();
    }

    void aLoadingButtonIgnoresClicks()
    {
        std::unique_ptr<QQuickWindow> w(window(
            "property int presses: 0\n"
            "CustomButton { objectName: 'busy'; text: 'Save'; isLoading: true; onPressedAction: presses++ }\n"
            "CustomButton { objectName: 'idle'; y: 100; text: 'Save'; onPressedAction: presses += 10 }"));
        QVERIFY(w);
        click(w.get(), item(w.get(), "busy"));
        QCOMPARE(w->property("presses").toInt(), 0);
        click(w.get(), item(w.get(), "idle"));
        QCOMPARE(w->property("presses").toInt(), 10);
    }

    void buttonsCanBePressedThroughAccessibility()
    {
        std::unique_ptr<QQuickWindow> w(window(
            "property int presses: 0\n"
            "CustomButton { objectName: 'save'; text: 'Save'; onPressedAction: presses++ }\n"
            "AppTextButton { objectName: 'cancel'; y: 100; text: 'Cancel'; onClicked: presses += 10 }"));
        QVERIFY(w);
        for (const char *name : {"save", "cancel"}) {
            QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(item(w.get(), name));
            QVERIFY(accessible);
            QCOMPARE(accessible->role(), QAccessible::Button);
            QCOMPARE(accessible->text(QAccessible::Name), QString::fromLatin1(name) == u"save" ? u"Save" : u"Cancel");
            QVERIFY(accessible->actionInterface());
            accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        }
        QTRY_COMPARE(w->property("presses").toInt(), 11);
    }

    void textFieldsAreNamedByTheirLabel()
    {
        std::unique_ptr<QQuickWindow> w(window(
            "CustomTextFormField { objectName: 'email'; width: 300; label: 'Email'; hintText: 'you@studio.com' }"));
        QVERIFY(w);
        auto *field = item(w.get(), "email")->findChild<QQuickItem *>(QStringLiteral("field"));
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(field);
        QVERIFY(accessible);
        QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("Email"));
    }

    void imagesFallBackToThePlaceholder()
    {
        const QString deleted = dir.filePath(QStringLiteral("gone.jpg"));
        std::unique_ptr<QQuickWindow> w(window(
            "CustomImageWidget { objectName: 'web'; width: 100; height: 100; url: 'http://127.0.0.1:1/cover.jpg' }\n"
            "ImageWidget { objectName: 'local'; x: 120; width: 100; height: 100; radius: 50; url: '"
            + deleted.toUtf8() + "' }\n"
            "CustomImageWidget { objectName: 'asset'; x: 240; width: 100; height: 100; url: 'assets/images/logo_square.svg' }"));
        QVERIFY(w);
        QTRY_VERIFY_WITH_TIMEOUT(item(w.get(), "web")->property("showsPlaceholder").toBool(), 10000);
        QVERIFY(item(w.get(), "local")->property("showsPlaceholder").toBool());
        QTRY_VERIFY(!item(w.get(), "asset")->property("showsPlaceholder").toBool());
    }

    void aScreenThatFailsToBuildShowsTheErrorWidget()
    {
        // The real root window with a route whose screen does not exist.
        QQmlApplicationEngine app;
        RouteSpec broken;
        broken.name = QStringLiteral("/broken");
        broken.screen = QUrl(QStringLiteral("qrc:/Pivra/NoSuchView.qml"));
        Navigator::instance()->setRoutes({broken});
        app.load(QUrl(QStringLiteral("qrc:/Pivra/Main.qml")));
        QVERIFY(!app.rootObjects().isEmpty());
        Navigator::instance()->offAllNamed(QStringLiteral("/broken"));
        auto *root = qobject_cast<QQuickWindow *>(app.rootObjects().first());
        auto errorWidget = [root]() -> QQuickItem * {
            for (auto *candidate : root->findChildren<QQuickItem *>()) {
                if (QString::fromLatin1(candidate->metaObject()->className()).startsWith(u"CustomErrorWidget"))
                    return candidate;
            }
            return nullptr;
        };
        QTRY_VERIFY(errorWidget());
        QVERIFY(errorWidget()->property("errorText").toString().contains(QStringLiteral("NoSuchView")));
    }
};

QTEST_MAIN(KitControlsUiTest)
#include "KitControlsUiTest.moc"
