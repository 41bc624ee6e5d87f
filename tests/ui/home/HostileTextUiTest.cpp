// Names a studio does not expect, against the stand-in service: a project title, venue and folder
// name of 2,000 characters mixing right-to-left text and emoji. The home dashboard, the project
// list's card, the workspace's hero block and its folder list keep their layout: no text that
// holds such a name reaches past the window's right edge. With PIVRA_SHOT_DIR set (and the xcb
// platform) it leaves a picture of each screen.

#include "app/auth/AuthController.h"
#include "app/home/HomeController.h"
#include "app/navigation/Navigator.h"
#include "app/projects/ManageProjectController.h"
#include "core/Registry.h"
#include "support/QuickItems.h"
#include "support/ServiceProcess.h"
#include "support/TaskWait.h"
#include "support/app/AppUnderTest.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(PivraPlugin)

using namespace pivra;

namespace {

// 2,000 characters: Arabic and Hebrew words, emoji (with a skin tone and a family joined by
// zero-width joiners) and Latin text, with no space for long stretches.
QString hostileName(const QString &start)
{
    const QString piece =
        QStringLiteral("زفاف_אירוע_📸👰🏽‍♀️👨‍👩‍👧_Ballroom");
    QString name = start;
    while (name.size() < 2000)
        name += piece;
    return name.left(2000);
}

} // namespace

class HostileTextUiTest : public QObject
{
    Q_OBJECT

    test::ServiceProcess service;
    QString access;
    QQmlApplicationEngine *engine = nullptr;
    QQuickWindow *window = nullptr;
    QJsonObject project;
    const QString title = hostileName(QStringLiteral("TITLE "));
    const QString venue = hostileName(QStringLiteral("VENUE "));
    const QString folderName = hostileName(QStringLiteral("FOLDER "));

    QQuickItem *findVisible(const QString &objectName) const
    {
        return test::findVisible(window, objectName);
    }
    void waitForPages() { test::waitForPages(window); }

    // Visible texts that show part of one of the names, and those of them that reach past the
    // window's right edge (or start left of it).
    void collectTexts(QQuickItem *item, QStringList &shown, QStringList &overflowing) const
    {
        if (!item->isVisible() || item->opacity() <= 0)
            return;
        if (item->inherits("QQuickText") || item->inherits("QQuickTextInput") ||
            item->inherits("QQuickTextEdit")) {
            const QString text = item->property("text").toString();
            for (const QString &start :
                 {QStringLiteral("TITLE "), QStringLiteral("VENUE "), QStringLiteral("FOLDER ")}) {
                if (!text.contains(start))
                    continue;
                shown << start.trimmed();
                const QRectF rect = test::sceneRect(item);
                if (rect.left() < -1 || rect.right() > window->width() + 1)
                    overflowing << QStringLiteral("%1 (%2, x %3 to %4)")
                                       .arg(start.trimmed(),
                                            QString::fromLatin1(item->metaObject()->className()))
                                       .arg(rect.left())
                                       .arg(rect.right());
            }
        }
        for (QQuickItem *child : item->childItems())
            collectTexts(child, shown, overflowing);
    }
    // Checks that the screen shows `expected` of the names and that none overflows.
    void checkLayout(const QStringList &expected, const QString &shot)
    {
        QStringList shown;
        QStringList overflowing;
        const bool allShown = QTest::qWaitFor(
            [&] {
                shown.clear();
                overflowing.clear();
                collectTexts(window->contentItem(), shown, overflowing);
                for (const QString &name : expected)
                    if (!shown.contains(name))
                        return false;
                return true;
            },
            15000);
        QVERIFY2(allShown, qPrintable(QStringLiteral("shown: ") + shown.join(u' ')));
        test::saveShot(window, shot);
        QVERIFY2(overflowing.isEmpty(), qPrintable(overflowing.join(QStringLiteral("; "))));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(service.start(), qPrintable(service.errorText()));
        test::useService(service);
        QString refresh;
        std::tie(access, refresh) = service.signIn();
        QVERIFY(!access.isEmpty());

        // A project and folder made through the API, then given names longer than the API
        // takes (the developer endpoints store them as given).
        const auto created =
            service.request("POST", service.baseUrl().resolved(QUrl(QStringLiteral("events/"))),
                            {{QStringLiteral("event_type"), 1},
                             {QStringLiteral("date"), QDate::currentDate().toString(Qt::ISODate)},
                             {QStringLiteral("title"), QStringLiteral("short")},
                             {QStringLiteral("names"), QJsonObject{}}},
                            access.toUtf8());
        QVERIFY2(created.status == 201, created.body.constData());
        const QString projectId = created.json.object().value(QStringLiteral("id")).toString();
        const auto folder = service.request(
            "POST", service.baseUrl().resolved(QUrl(QStringLiteral("events/galleries/"))),
            {{QStringLiteral("event"), projectId},
             {QStringLiteral("name"), QStringLiteral("short")},
             {QStringLiteral("type"), 1}},
            access.toUtf8());
        QVERIFY2(folder.status == 201, folder.body.constData());
        QCOMPARE(service
                     .dev("PATCH", QStringLiteral("projects/%1").arg(projectId),
                          {{QStringLiteral("title"), title},
                           {QStringLiteral("venue"), venue},
                           {QStringLiteral("venue_address"), venue}})
                     .status,
                 200);
        QCOMPARE(service
                     .dev("PATCH",
                          QStringLiteral("galleries/%1")
                              .arg(folder.json.object().value(QStringLiteral("id")).toString()),
                          {{QStringLiteral("name"), folderName}})
                     .status,
                 200);
        const auto read = service.request(
            "GET", service.baseUrl().resolved(QUrl(QStringLiteral("events/%1/").arg(projectId))),
            {}, access.toUtf8());
        QCOMPARE(read.status, 200);
        project = read.json.object();
        if (project.contains(QStringLiteral("data")))
            project = project.value(QStringLiteral("data")).toObject();
        QCOMPARE(project.value(QStringLiteral("title")).toString(), title);

        engine = new QQmlApplicationEngine;
        window = test::showAppWindow(*engine);
        QVERIFY(window);
        test::waitForTask(AuthController::to()->saveCredentials(access, refresh, Profile{}));
    }

    void cleanupTestCase()
    {
        delete engine;
        ServiceRegistry::instance().clear();
    }

    void theDashboardAndTheProjectList()
    {
        Navigator::instance()->offAllNamed(QStringLiteral("/home"));
        QTRY_VERIFY(ServiceRegistry::instance().isRegistered<HomeController>());
        auto *home = ServiceRegistry::instance().find<HomeController>();
        QTRY_VERIFY_WITH_TIMEOUT(!home->isLoading(), 20000);
        waitForPages();
        // The newest project leads the dashboard's recent projects.
        checkLayout({QStringLiteral("TITLE")}, QStringLiteral("hostile-dashboard"));

        home->onNavigationUpdate(int(HomeNavigationItem::projects));
        QTRY_COMPARE(home->selectedItem(), HomeNavigationItem::projects);
        checkLayout({QStringLiteral("TITLE")}, QStringLiteral("hostile-project-card"));
    }

    void theWorkspaceHeroAndFolderList()
    {
        ManageProjectController::openProject(Project::fromJson(project));
        QTRY_VERIFY(findVisible(QStringLiteral("manageProjectView")));
        auto *workspace = ServiceRegistry::instance().find<ManageProjectController>();
        QTRY_VERIFY_WITH_TIMEOUT(!workspace->isLoading(), 20000);
        waitForPages();
        // The overview: the hero block with the title and the venue.
        checkLayout({QStringLiteral("TITLE"), QStringLiteral("VENUE")},
                    QStringLiteral("hostile-workspace-hero"));
        // The digital folders' page lists the folder.
        workspace->onNavItemSelected(1);
        checkLayout({QStringLiteral("FOLDER")}, QStringLiteral("hostile-folder-list"));
        // The same at the wide layout, with the side navigation's labels.
        window->resize(1600, 900);
        QTRY_COMPARE(findVisible(QStringLiteral("projectSideNavigation"))->width(), 240.0);
        checkLayout({QStringLiteral("FOLDER")}, QStringLiteral("hostile-folder-list-1600"));
        workspace->onNavItemSelected(0);
        checkLayout({QStringLiteral("TITLE"), QStringLiteral("VENUE")},
                    QStringLiteral("hostile-workspace-hero-1600"));
        window->resize(1200, 720);
    }
};

QTEST_MAIN(HostileTextUiTest)
#include "HostileTextUiTest.moc"
