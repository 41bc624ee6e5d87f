/*
 * Builds a test window by wrapping the caller's QML in a Window element as source text and
 * compiling it from memory. A failed build is logged and gives null.
 */
#include "support/QmlWindow.h"

#include <QQmlComponent>
#include <QQuickWindow>
#include <QTest>

namespace pivra::test {

std::unique_ptr<QQuickWindow> qmlWindow(QQmlEngine *engine, const QByteArray &body, int width,
                                        int height)
{
    QQmlComponent component(engine);
    component.setData("import QtQuick\nimport QtQuick.Controls\nimport Pivra\nWindow { width: " +
                          QByteArray::number(width) + "; height: " + QByteArray::number(height) +
                          "; visible: true\n" + body + "\n}",
                      QUrl(QStringLiteral("qrc:/test/Harness.qml")));
    std::unique_ptr<QObject> object(component.create());
    if (!object) {
        qWarning().noquote() << component.errorString();
        return nullptr;
    }
    std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow *>(object.release()));
    if (window)
        QTest::qWaitForWindowExposed(window.get());
    return window;
}

} // namespace pivra::test
