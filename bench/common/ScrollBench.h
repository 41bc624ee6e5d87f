#pragma once

// What the scrolling benchmarks share: resident memory, an event-loop wait that never sleeps,
// and one even scroll of a view from its top to its bottom with the frame intervals it took.

#include "BenchOutput.h"
#include "app/navigation/Navigator.h"
#include "core/Registry.h"
#include "data/auth/TokenStorage.h"
#include "support/QuickItems.h"
#include "support/ServiceProcess.h"
#include "support/TaskWait.h"
#include "support/app/AppUnderTest.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>


#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>

namespace pivra::bench {

// Resident memory now, in MB.
inline double residentMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

inline double peakResidentMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// Unlike QTest::qWaitFor, never sleeps between turns of the event loop, so the frames measured
// while it waits are not held back.
inline bool waitUntil(const std::function<bool()> &done, std::chrono::milliseconds timeout)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeout.count())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

inline double percentile(QList<double> values, double p)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto at =
        qsizetype(std::min<double>(double(values.size() - 1), p * double(values.size())));
    return values.at(at);
}

struct ScrollResult
{
    QList<double> frameIntervalsMs;
    double scrolledPx = 0;
    int maxItemsAlive = 0; // children of the view's content item
    double peakSampleMb = 0;
};

// Scrolls `view` (a Flickable) from its top to its bottom at an even speed over `seconds`,
// recording every frame interval of `window`, the most delegates alive at once and the
// resident memory (sampled every 200 ms).
inline ScrollResult scrollTopToBottom(QQuickWindow *window, QQuickItem *view, int seconds)
{
    ScrollResult result;
    result.peakSampleMb = residentMb();
    QElapsedTimer frameClock;
    frameClock.start();
    qint64 lastFrame = -1;
    const auto frames = QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
        const qint64 now = frameClock.nsecsElapsed();
        if (lastFrame >= 0)
            result.frameIntervalsMs << double(now - lastFrame) / 1e6;
        lastFrame = now;
    });

    const double top = view->property("originY").toDouble();
    result.scrolledPx = view->property("contentHeight").toDouble() - view->height();
    QElapsedTimer scroll;
    scroll.start();
    const double duration = double(seconds) * 1000.0;
    QTimer stepper;
    stepper.setInterval(16);
    QObject::connect(&stepper, &QTimer::timeout, [&] {
        const double t = std::min(1.0, double(scroll.elapsed()) / duration);
        view->setProperty("contentY", top + t * result.scrolledPx);
        window->update();
    });
    QTimer sampler;
    sampler.setInterval(200);
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        result.peakSampleMb = std::max(result.peakSampleMb, residentMb());
        const QQuickItem *content = view->property("contentItem").value<QQuickItem *>();
        if (content)
            result.maxItemsAlive =
                std::max(result.maxItemsAlive, int(content->childItems().size()));
    });
    stepper.start();
    sampler.start();
    waitUntil([&] { return scroll.elapsed() >= qint64(duration) + 2000; },
              std::chrono::milliseconds(qint64(duration) + 60000));
    stepper.stop();
    sampler.stop();
    QObject::disconnect(frames);
    return result;
}

// The application's window at 1200 x 720 against the started stand-in service, signed in as the
// demo user (the access token is handed back), on the start screen without its start-up
// decision, so that nothing navigates on its own. Null when the window could not be built.
inline std::unique_ptr<QQmlApplicationEngine>
openSignedInWindow(const test::ServiceProcess &service, QString &access)
{
    test::useService(service);
    QString refresh;
    std::tie(access, refresh) = service.signIn();
    test::waitForTask(TokenStorage().saveTokens(access, refresh));

    auto engine = std::make_unique<QQmlApplicationEngine>();
    if (!test::showAppWindow(*engine))
        return nullptr;
    test::openStartScreenOnly();
    return engine;
}

inline QQuickWindow *windowOf(const QQmlApplicationEngine &engine)
{
    return qobject_cast<QQuickWindow *>(engine.rootObjects().first());
}

// "frames drawn" and "frame interval ms" lines of a scroll.
inline void printFrames(const ScrollResult &r)
{
    const auto &intervals = r.frameIntervalsMs;
    const auto slow =
        std::count_if(intervals.cbegin(), intervals.cend(), [](double ms) { return ms > 50; });
    print(QStringLiteral("frames drawn:              %1").arg(intervals.size() + 1));
    print(QStringLiteral(
              "frame interval ms:         median %1, p95 %2, p99 %3, max %4; over 50 ms: %5")
              .arg(percentile(intervals, 0.5), 0, 'f', 1)
              .arg(percentile(intervals, 0.95), 0, 'f', 1)
              .arg(percentile(intervals, 0.99), 0, 'f', 1)
              .arg(percentile(intervals, 1.0), 0, 'f', 1)
              .arg(slow));
}

// Waits for the grid named `gridName` to show, lets its first screen of pictures come in, scrolls
// it from top to bottom over `seconds` and prints what it took: `counted` (what the grid holds,
// with its columns), the frames, the delegates alive at once and the resident memory against
// `baselineMb` (the window before the grid). The grid has a `columns` property (ThumbnailGrid,
// the projects grid). False when the grid did not show.
inline bool scrollGridAndReport(QQuickWindow *window, const QString &gridName, int seconds,
                                const QString &counted, double baselineMb)
{
    QQuickItem *grid = nullptr;
    waitUntil(
        [&] {
            grid = test::findVisible(window, gridName);
            return grid != nullptr;
        },
        std::chrono::seconds(10));
    if (!grid) {
        print(QStringLiteral("the grid %1 did not show").arg(gridName));
        return false;
    }
    waitUntil([] { return false; }, std::chrono::seconds(3)); // the first screen comes in
    const double start = residentMb();

    const ScrollResult scrolled = scrollTopToBottom(window, grid, seconds);

    print(QStringLiteral("%1 (%2 columns, scrolled %3 px in %4 s)")
              .arg(counted)
              .arg(grid->property("columns").toInt())
              .arg(qRound(scrolled.scrolledPx))
              .arg(seconds));
    printFrames(scrolled);
    print(QStringLiteral("delegates alive at once (max): %1").arg(scrolled.maxItemsAlive));
    print(QStringLiteral("resident MB:               window %1, grid shown %2, peak while "
                         "scrolling %3, process peak %4")
              .arg(baselineMb, 0, 'f', 0)
              .arg(start, 0, 'f', 0)
              .arg(scrolled.peakSampleMb, 0, 'f', 0)
              .arg(peakResidentMb(), 0, 'f', 0));
    return true;
}

} // namespace pivra::bench
