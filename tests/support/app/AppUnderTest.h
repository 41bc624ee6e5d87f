#pragma once

// The app's own start-up for tests that drive it against the stand-in service: its settings, its
// secure store and its window, built the way the program builds them.

#include <QSize>

class QQmlApplicationEngine;
class QQuickWindow;

namespace pivra::test {

class ServiceProcess;

// Points the app at the stand-in (API, reachability probe, gallery site, AI registration page)
// and gives it a fresh store for the sign-in.
void useService(const ServiceProcess &service);

// Builds the app's window as the program does and waits until it is shown, resized to `size`
// unless that is empty. Null when the QML does not build; the engine owns the window.
QQuickWindow *showAppWindow(QQmlApplicationEngine &engine, QSize size = QSize(1200, 720));

// Opens the start screen without its start-up decision, so nothing navigates on its own.
void openStartScreenOnly();

} // namespace pivra::test
