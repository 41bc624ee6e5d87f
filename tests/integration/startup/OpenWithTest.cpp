// "Open with" from the desktop while the app runs: a later launch hands its JPEG files to the
// running instance, and they are uploaded into the gallery that is open, or, with none open,
// the user gets a notice.

#include "UploadStack.h"
#include "app/gallery/ManageGalleryController.h"
#include "app/startup/FileOpenRequests.h"
#include "app/startup/PivraApp.h"
#include "app/startup/SingleInstance.h"
#include "core/Registry.h"

#include <QFuture>
#include <QQmlApplicationEngine>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtConcurrent/QtConcurrentRun>

using namespace pivra;
using namespace pivra::test;

class OpenWithTest : public QObject
{
    Q_OBJECT

    UploadServiceFixture fixture;
    QTemporaryDir dir;
    UploadStack uploads;
    std::unique_ptr<SingleInstance> running;
    QQmlApplicationEngine engine;

    // A later launch of the program, started in `workingDirectory` with these arguments; it
    // runs on a worker thread because it blocks while the running instance answers.
    bool launchLater(const QStringList &arguments, const QString &workingDirectory)
    {
        const QString folder = dir.filePath(QStringLiteral("runtime"));
        QFuture<SingleInstance::Role> launch = QtConcurrent::run([=] {
            SingleInstance later(folder);
            return later.start(FileOpenRequests::localPaths(arguments, workingDirectory));
        });
        if (!QTest::qWaitFor([&launch] { return launch.isFinished(); }, 15000))
            return false;
        return launch.result() == SingleInstance::Role::HandedOver;
    }

    Gallery galleryRecord(const QString &id) const
    {
        const auto reply = fixture.service.request(
            "GET", fixture.api(QStringLiteral("events/galleries/%1/").arg(id)), {},
            fixture.access.toUtf8());
        return Gallery::fromJson(reply.json.object());
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(fixture.start());
        QVERIFY(uploads.build(fixture, dir.path()));

        // What the program does at start: the hand-over point, then the single instance.
        ServiceRegistry::instance().put<FileOpenRequests>(
            std::make_unique<FileOpenRequests>(uploads.notifier.get()), {}, true);
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("runtime"))));
        running = std::make_unique<SingleInstance>(dir.filePath(QStringLiteral("runtime")));
        QCOMPARE(running->start({}), SingleInstance::Role::Primary);
        PivraApp::acceptOpenRequests(engine, *running, {});
    }

    void cleanupTestCase()
    {
        running.reset();
        ServiceRegistry::instance().clear();
    }

    void filesGoToTheOpenGalleryOrBecomeANotice()
    {
        const QString photos = dir.filePath(QStringLiteral("photos"));
        QVERIFY(QDir().mkpath(photos));
        for (const QString &name : {QStringLiteral("first.jpg"), QStringLiteral("second.jpg")})
            QVERIFY(writeJpeg(QDir(photos).filePath(name)));

        // No gallery open: nothing is uploaded, the user is told what to do.
        QVERIFY(launchLater({QStringLiteral("first.jpg")}, photos));
        QTRY_COMPARE(uploads.notifier->messagesTitled(FileOpenRequests::noGalleryTitle()),
                     QStringList{FileOpenRequests::noGalleryMessage()});
        QVERIFY(!uploads.service->isRunActive());

        // A gallery open: the files are uploaded into it.
        const QString galleryId = fixture.createGallery(QStringLiteral("opened with"));
        QVERIFY(!galleryId.isEmpty());
        auto gallery = std::make_unique<ManageGalleryController>(
            QVariant::fromValue(galleryRecord(galleryId)),
            QVariantMap{{QStringLiteral("type"), QStringLiteral("1")}}, uploads.repository.get(),
            uploads.service.get(), uploads.notifier.get(), ManageGalleryController::Timings());
        QSignalSpy finished(uploads.service.get(), &GalleryUploadService::runFinished);
        QVERIFY(launchLater(
            {QStringLiteral("first.jpg"), QDir(photos).filePath(QStringLiteral("second.jpg"))},
            dir.filePath(QStringLiteral("photos"))));
        QVERIFY(finished.wait(30000));
        QCOMPARE(fixture.galleryNameCounts(galleryId),
                 (QMap<QString, int>{{QStringLiteral("first.jpg"), 1},
                                     {QStringLiteral("second.jpg"), 1}}));

        // Closed again: back to the notice.
        gallery.reset();
        QVERIFY(launchLater({QStringLiteral("second.jpg")}, photos));
        QTRY_COMPARE(uploads.notifier->messagesTitled(FileOpenRequests::noGalleryTitle()).size(),
                     2);
        QCOMPARE(fixture.galleryNameCounts(galleryId).size(), 2);
    }
};

QTEST_MAIN(OpenWithTest)
#include "OpenWithTest.moc"
