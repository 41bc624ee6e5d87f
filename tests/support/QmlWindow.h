#pragma once

// A small window holding a piece of QML with the Pivra module imported, for tests of single
// controls.

#include <QByteArray>

#include <memory>

class QQmlEngine;
class QQuickWindow;

namespace pivra::test {

// Builds `Window { width; height; visible: true; <body> }` and waits until it is exposed; null
// (with the QML errors in the log) when it does not build. The window owns everything in it.
std::unique_ptr<QQuickWindow> qmlWindow(QQmlEngine *engine, const QByteArray &body, int width = 400,
                                        int height = 300);

} // namespace pivra::test
