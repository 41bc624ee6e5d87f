/*
 * Builds the kit's QML controls from inline snippets, drives them with mouse clicks, accessibility
 * actions or property writes, and checks what they report back. Most snippets declare counters or
 * flags on the window's root (`presses`, `chosen`, `requested`), which their signal handlers
 * change and the test then reads with `property()`. One engine and one registered notifier, set up
 * before the first test, serve these windows, so a test that shows a notice also closes it. Each
 * test owns its window and drops it when it returns. The last test differs: it loads the
 * application's real root window in an engine of its own.
 */
#include "app/kit/Notifier.h"
#include "app/navigation/Navigator.h"
#include "core/Registry.h"
#include "support/LoopbackHttpServer.h"
#include "support/QmlWindow.h"
#include "support/QuickItems.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// The plugin is linked statically and no C++ here refers to it, so this reference is what keeps
// the linker from dropping it and the snippets' import of the kit from failing.
Q_IMPORT_QML_PLUGIN(PivraPlugin)

using namespace pivra;

// The shared controls, each in a small window of its own.
class KitControlsUiTest : public QObject
{
    Q_OBJECT

    QQmlEngine *engine = nullptr;
    // Only lends a path to the image test, and removes itself when the test object is destroyed.
    QTemporaryDir dir;

    // A window holding `body` (QML with the kit imported); the window owns everything.
    QQuickWindow *window(const QByteArray &body) { return test::qmlWindow(engine, body).release(); }
    // Searches the window's QObject tree by `objectName`, hidden items included, and gives null
    // when nothing matches. Most callers use the result at once, so the name must be one the
    // snippet or the control sets.
    static QQuickItem *item(QQuickWindow *w, const char *name)
    {
        return w->findChild<QQuickItem *>(QString::fromLatin1(name));
    }
    // Drawn in full inside the window: visible, not faded out, not collapsed.
    static bool shownInside(QQuickWindow *w, const char *name)
    {
        QQuickItem *shown = item(w, name);
        if (!shown || !shown->isVisible() || shown->height() <= 0)
            return false;
        // `opacity()` holds an item's own value only, while drawing multiplies it by that of each
        // ancestor. An item at 1 inside a parent at 0.5 is drawn at 0.5, so the whole chain is
        // multiplied here.
        qreal opacity = 1;
        for (QQuickItem *i = shown; i; i = i->parentItem())
            opacity *= i->opacity();
        // Scene coordinates take in the position of every ancestor, so a notice that is still
        // sliding counts where it is now, not where it will rest.
        const QRectF area = shown->mapRectToScene(QRectF(0, 0, shown->width(), shown->height()));
        // The limit of 0.99 leaves room for rounding in the product. The whole rectangle has to
        // fit: an item with even its last few pixels below the window's bottom edge is not yet
        // shown.
        return opacity > 0.99 && QRectF(0, 0, w->width(), w->height()).contains(area);
    }
    // Clicks the middle of the item through the window, so normal event delivery decides who gets
    // it: whatever lies on top there may take the click instead. A 120 by 40 item is hit at its
    // local point (60, 20). The target must not be null.
    static void click(QQuickWindow *w, QQuickItem *target)
    {
        QTest::mouseClick(
            w, Qt::LeftButton, Qt::NoModifier,
            target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint());
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Runs once, before any window is built, so the notice tests find the notifier in place.
        ServiceRegistry::instance().put<UserNotifier>(
            std::make_unique<Notifier>(Notifier::Durations()), {}, true);
        engine = new QQmlEngine;
        engine->addImportPath(QStringLiteral("qrc:/")); // where the module's qmldir lives (Qt 6.4)
    }

    void cleanupTestCase()
    {
        // The engine goes before the registry is cleared, so the services still exist while it is
        // torn down.
        delete engine;
        ServiceRegistry::instance().clear();
    }

    void aLoadingButtonIgnoresClicks()
    {
        // `window()` gives up ownership of what it returns, so the pointer here must take it; the
        // window and its controls are then deleted at the end of the test, also when a check
        // returns early. The two buttons add 1 and 10, so the total tells which of them reacted.
        std::unique_ptr<QQuickWindow> w(window("property int presses: 0\n"
                                               "CustomButton { objectName: 'busy'; text: 'Save'; "
                                               "isLoading: true; onPressedAction: presses++ }\n"
                                               "CustomButton { objectName: 'idle'; y: 100; text: "
                                               "'Save'; onPressedAction: presses += 10 }"));
        QVERIFY(w);
        click(w.get(), item(w.get(), "busy"));
        QCOMPARE(w->property("presses").toInt(), 0);
        // The control case: the same kind of click on a button that is not loading does count, so
        // the 0 above comes from `isLoading` and not from a click that missed. A late press from
        // the busy button would make this 11.
        click(w.get(), item(w.get(), "idle"));
        QCOMPARE(w->property("presses").toInt(), 10);
    }

    void buttonsCanBePressedThroughAccessibility()
    {
        std::unique_ptr<QQuickWindow> w(
            window("property int presses: 0\n"
                   "CustomButton { objectName: 'save'; text: 'Save'; onPressedAction: presses++ }\n"
                   "AppTextButton { objectName: 'cancel'; y: 100; text: 'Cancel'; onClicked: "
                   "presses += 10 }"));
        QVERIFY(w);
        // The two button types signal a press differently (`onPressedAction` and `onClicked`), yet
        // both have to offer the same role, name and press action.
        for (const char *name : {"save", "cancel"}) {
            QAccessibleInterface *accessible =
                QAccessible::queryAccessibleInterface(item(w.get(), name));
            QVERIFY(accessible);
            QCOMPARE(accessible->role(), QAccessible::Button);
            QCOMPARE(accessible->text(QAccessible::Name),
                     QString::fromLatin1(name) == u"save" ? u"Save" : u"Cancel");
            QVERIFY(accessible->actionInterface());
            accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        }
        // 1 from `save` and 10 from `cancel`: 11 is reached only when each was pressed exactly
        // once. The wait allows for a press that is delivered through the event loop.
        QTRY_COMPARE(w->property("presses").toInt(), 11);
    }

    void textFieldsAreNamedByTheirLabel()
    {
        std::unique_ptr<QQuickWindow> w(
            window("CustomTextFormField { objectName: 'email'; width: 300; label: 'Email'; "
                   "hintText: 'you@studio.com' }"));
        QVERIFY(w);
        // The control is a wrapper; the item that takes the text is its inner child named `field`,
        // and that is the one assistive tools meet.
        auto *field = item(w.get(), "email")->findChild<QQuickItem *>(QStringLiteral("field"));
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(field);
        QVERIFY(accessible);
        QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("Email"));
    }

    void textSetThroughAccessibilityReachesTheForm()
    {
        // What AT-SPI's "set text contents" does with a Qt Quick text field.
        std::unique_ptr<QQuickWindow> w(
            window("CustomTextFormField { objectName: 'password'; width: 300; label: 'Password'; "
                   "obscureText: true\n"
                   "  property string seen\n"
                   "  validator: function(value) { return value.length > 0 ? '' : 'empty' }\n"
                   "  onChanged: (value) => seen = value }"));
        QVERIFY(w);
        QQuickItem *form = item(w.get(), "password");
        auto *field = form->findChild<QQuickItem *>(QStringLiteral("field"));
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(field);
        QVERIFY(accessible);
        QCOMPARE(accessible->role(), QAccessible::EditableText);
        QVERIFY(accessible->state().passwordEdit);
        QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("Password"));

        // The text is followed through three stages below: the inner field, the form control's own
        // `text`, and `seen`, which changes only if the `changed` signal fired. Text stopping at
        // the first stage would be visible but missing from the form.
        accessible->setText(QAccessible::Value, QStringLiteral("secret-123"));
        QCOMPARE(field->property("text").toString(), QStringLiteral("secret-123"));
        QCOMPARE(form->property("text").toString(), QStringLiteral("secret-123"));
        QCOMPARE(form->property("seen").toString(), QStringLiteral("secret-123"));
        QVariant error;
        // A QML function without type annotations returns a QVariant, so the return argument has
        // to be declared as one for the call to match.
        QVERIFY(QMetaObject::invokeMethod(form, "validate", Q_RETURN_ARG(QVariant, error)));
        QCOMPARE(error.toString(), QString()); // the form's check sees the text

        // Screen readers read what the window shows: dots, as many as there are characters.
        const auto readable = [&] {
            // Covers each way the text is read here: the value, the text interface's full range,
            // and a part of it. Characters 0 to 6 are exactly where "secret" stands, so a mask
            // that misses partial reads shows up.
            return QStringList{accessible->text(QAccessible::Value),
                               accessible->textInterface()->text(0, -1),
                               accessible->textInterface()->text(0, 6)};
        };
        for (const QString &shown : readable())
            QVERIFY2(!shown.contains(u"secret"), qPrintable(shown));
        // "secret-123" has 10 characters, and hiding them must not change the count, or the
        // positions used for editing would no longer fit the text.
        QCOMPARE(accessible->textInterface()->characterCount(), 10);

        // Shown and hidden again (the eye button): named all along, readable only while shown.
        form->setProperty("obscureText", false);
        // The same interface pointer is used before and after the switch, so its state has to
        // follow the property instead of being fixed when the interface was made.
        QVERIFY(!accessible->state().passwordEdit);
        QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("Password"));
        QCOMPARE(accessible->text(QAccessible::Value), QStringLiteral("secret-123"));
        form->setProperty("obscureText", true);
        QVERIFY(accessible->state().passwordEdit);
        QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("Password"));
        for (const QString &shown : readable())
            QVERIFY2(!shown.contains(u"secret"), qPrintable(shown));

        // An edit in the middle, as an assistive tool makes it, is an edit like typing.
        accessible->editableTextInterface()->replaceText(6, 7, QStringLiteral("_"));
        QCOMPARE(form->property("text").toString(), QStringLiteral("secret_123"));
        // Removes the seven characters of "secret_" and leaves "123". Reading `seen` this time
        // shows that such an edit also fires the `changed` signal.
        accessible->editableTextInterface()->deleteText(0, 7);
        QCOMPARE(form->property("seen").toString(), QStringLiteral("123"));
    }

    // A read-only field refuses text from the accessibility interface, as it refuses typing.
    void aReadOnlyFieldKeepsItsText()
    {
        std::unique_ptr<QQuickWindow> w(
            window("CustomTextFormField { objectName: 'link'; width: 300; label: 'Link'; "
                   "readOnly: true; initialValue: 'https://example.com/g/1' }"));
        QVERIFY(w);
        QQuickItem *form = item(w.get(), "link");
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(
            form->findChild<QQuickItem *>(QStringLiteral("field")));
        QVERIFY(accessible);
        // The state tells an assistive tool beforehand that the field takes no text; the write
        // below is tried regardless, since a tool may not look.
        QVERIFY(accessible->state().readOnly);
        accessible->setText(QAccessible::Value, QStringLiteral("changed"));
        // Both sides are compared, so the form and what a screen reader reads cannot drift apart
        // after the refused write.
        QCOMPARE(form->property("text").toString(), QStringLiteral("https://example.com/g/1"));
        QCOMPARE(accessible->text(QAccessible::Value), QStringLiteral("https://example.com/g/1"));
    }

    void placeholdersFromTheServiceAreDrawnAsPlainText()
    {
        // A hint can come from the service (a project type's name placeholder): markup in it is
        // shown as typed, and an image in it is never fetched.
        test::LoopbackHttpServer server;
        // The server has to listen before its addresses are put into the QML, as the image is
        // requested as soon as the window loads.
        QVERIFY(server.listen());
        // Uses single quotes only, because the hint is placed inside double-quoted QML strings
        // below; a double quote would end the string early.
        const QByteArray hostile = "<b>bold</b><img src='" +
                                   server.url(QStringLiteral("/hint.png")).toEncoded() + "'>";
        // The single-line field, the one with `maxLines: 3` and the profile field all get the same
        // hint, so each is checked for how it draws it.
        std::unique_ptr<QQuickWindow> w(window(
            "Column { width: 300\n"
            "  CustomTextFormField { objectName: 'line'; width: 300; label: 'Name'; "
            "hintText: \"" + hostile + "\" }\n"
            "  CustomTextFormField { objectName: 'area'; width: 300; label: 'Notes'; "
            "maxLines: 3; hintText: \"" + hostile + "\" }\n"
            "  ProfileTextField { objectName: 'profile'; width: 300; label: 'Venue'; "
            "hintText: \"" + hostile + "\" } }\n"
            // Loaded after the fields: once it was asked for, a fetch from a hint would have been.
            "Image { y: 400; source: '" + server.url(QStringLiteral("/after.png")).toEncoded() + "' }"));
        QVERIFY(w);
        int placeholders = 0;
        for (const char *name : {"line", "area", "profile"}) {
            for (auto *text : item(w.get(), name)->findChildren<QQuickItem *>()) {
                // A text item's `text` property returns its source whatever the format, so finding
                // the raw markup here only identifies the placeholder. It is the `textFormat`
                // check below that shows the markup is not interpreted.
                if (!text->inherits("QQuickText") || text->property("text").toByteArray() != hostile)
                    continue;
                ++placeholders;
                QCOMPARE(text->property("textFormat").toInt(), int(Qt::PlainText));
            }
        }
        // Without this count the loop would also pass if no placeholder had been found at all.
        QVERIFY(placeholders >= 3);
        // The request for "/after.png" marks the point from which the absence of "/hint.png" means
        // something; checked earlier, the list could be empty just because nothing had loaded yet.
        QTRY_VERIFY(!server.requests().isEmpty());
        for (const test::RawRequest &request : server.requests())
            QCOMPARE(request.path, QByteArray("/after.png"));
    }

    void imagesFallBackToThePlaceholder()
    {
        // Nothing is ever written at this path, so the local image is missing from the start.
        const QString deleted = dir.filePath(QStringLiteral("gone.jpg"));
        // Three sources, three outcomes: a web address on loopback port 1, where a connection is
        // expected to fail without leaving the machine, a local file that does not exist, and an
        // image bundled with the application that has to load.
        std::unique_ptr<QQuickWindow> w(
            window("CustomImageWidget { objectName: 'web'; width: 100; height: 100; url: "
                   "'http://127.0.0.1:1/cover.jpg' }\n"
                   "ImageWidget { objectName: 'local'; x: 120; width: 100; height: 100; radius: "
                   "50; url: '" +
                   deleted.toUtf8() +
                   "' }\n"
                   "CustomImageWidget { objectName: 'asset'; x: 240; width: 100; height: 100; url: "
                   "'assets/images/logo_square.svg' }"));
        QVERIFY(w);
        // A failed connection is reported later through the event loop, hence the wait with a
        // generous limit.
        QTRY_VERIFY_WITH_TIMEOUT(item(w.get(), "web")->property("showsPlaceholder").toBool(),
                                 10000);
        QVERIFY(item(w.get(), "local")->property("showsPlaceholder").toBool());
        // The counterpart to the two failures: a control that always showed its placeholder would
        // pass the checks above but not this one.
        QTRY_VERIFY(!item(w.get(), "asset")->property("showsPlaceholder").toBool());
    }

    void theSideNavigationFollowsTheWindowWidthAndTheScreenReader()
    {
        // `Dimens.windowWidth` is bound directly, so the layout changes without resizing the real
        // window. The two values sit on either side of the limit: 1200 still gives the narrow bar
        // of 60, 1201 the wide one of 240. `chosen` starts at -1 so that a choice of index 0 can
        // be told from no choice.
        std::unique_ptr<QQuickWindow> w(window(
            "property bool wide: false\n"
            "property int chosen: -1\n"
            "property bool helped: false\n"
            "Binding { target: Dimens; property: 'windowWidth'; value: wide ? 1201 : 1200 }\n"
            "SideNavigation { objectName: 'nav'; height: 300; selectedIndex: 1\n"
            "  onItemSelected: (index) => chosen = index\n"
            "  SideNavigationHeading { objectName: 'heading'; text: 'GALLERY' }\n"
            "  SideNavigationItem { objectName: 'settings'; itemIndex: 0; label: 'Settings'; "
            "iconName: 'settings' }\n"
            "  SideNavigationItem { objectName: 'images'; itemIndex: 1; label: 'Images'; iconName: "
            "'photo_library' }\n"
            "  SideNavigationItem { objectName: 'help'; itemIndex: -1; label: 'Help'; iconName: "
            "'help'\n"
            "    onTapped: helped = true }\n"
            "}"));
        QVERIFY(w);
        QQuickItem *nav = item(w.get(), "nav");
        QCOMPARE(nav->width(), 60.0);
        QVERIFY(!item(w.get(), "heading")->isVisible());
        w->setProperty("wide", true);
        QTRY_COMPARE(nav->width(), 240.0);
        QVERIFY(item(w.get(), "heading")->isVisible());
        // Back to narrow as well, so the width is shown to follow the property both ways and not
        // just to grow once.
        w->setProperty("wide", false);
        QTRY_COMPARE(nav->width(), 60.0);

        QAccessibleInterface *images =
            QAccessible::queryAccessibleInterface(item(w.get(), "images"));
        QAccessibleInterface *settings =
            QAccessible::queryAccessibleInterface(item(w.get(), "settings"));
        QCOMPARE(images->role(), QAccessible::PageTab);
        QCOMPARE(settings->role(), QAccessible::PageTab);
        QCOMPARE(images->text(QAccessible::Name), QStringLiteral("Images"));
        // `selectedIndex` is 1, the `itemIndex` of "Images", so that entry alone of the two
        // reports itself selected.
        QVERIFY(images->state().selected);
        QVERIFY(!settings->state().selected);
        settings->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QTRY_COMPARE(w->property("chosen").toInt(), 0);
        // This entry has an `itemIndex` of -1 and its own `onTapped` handler, which sets `helped`.
        QAccessible::queryAccessibleInterface(item(w.get(), "help"))
            ->actionInterface()
            ->doAction(QAccessibleActionInterface::pressAction());
        QTRY_VERIFY(w->property("helped").toBool());
        // The 0 is left from the press on "Settings"; had this entry been reported as a selection
        // too, its index of -1 would have replaced it.
        QCOMPARE(w->property("chosen").toInt(),
                 0); // an entry with an action of its own selects nothing
    }

    void theTableShowsItsRowsAndAsksForPages()
    {
        // The first two columns show the text of their role, while the status column hands its
        // value to the `statusCell` component. The table only asks for pages through its signals;
        // `requested` and `more` record what it asked for.
        std::unique_ptr<QQuickWindow> w(
            window("property int requested: 0\n"
                   "property int more: 0\n"
                   "ListModel { id: rows; objectName: 'rows'\n"
                   "  ListElement { date: 'Jan 5, 2025'; amount: '₹1,200'; status: 'paid' }\n"
                   "  ListElement { date: 'Feb 5, 2025'; amount: '₹1,200'; status: 'failed' } }\n"
                   "Component { id: statusCell; Chip { property var value; property var row; "
                   "objectName: 'statusCell'; text: value } }\n"
                   "DataTable { objectName: 'table'; width: 400; model: rows; pager: 'pages'; "
                   "page: 1; pageCount: 3\n"
                   "  columns: [{ title: 'Date', role: 'date', width: 2 }, { title: 'Amount', "
                   "role: 'amount', align: 'right' },\n"
                   "            { title: 'Status', role: 'status', cell: statusCell }]\n"
                   "  onPageRequested: (page) => requested = page\n"
                   "  onLoadMoreRequested: more++ }"));
        QVERIFY(w);
        QQuickItem *table = item(w.get(), "table");
        QCOMPARE(test::visibleItems(table, QStringLiteral("tableRow")).size(), 2);
        QQuickItem *first = test::findVisible(table, QStringLiteral("tableRow"));
        // A row is read as one phrase: its cell values in column order, joined by commas, with the
        // custom cell's value included.
        QCOMPARE(QAccessible::queryAccessibleInterface(first)->text(QAccessible::Name),
                 QStringLiteral("Jan 5, 2025, ₹1,200, paid"));
        QCOMPARE(test::textOf(first, QStringLiteral("statusCell")), QStringLiteral("paid"));
        QCOMPARE(test::textOf(table, QStringLiteral("pageLabel")), QStringLiteral("Page 1 of 3"));

        // Presses through accessibility, so the button's place in the table does not matter. A
        // failed check inside a lambda leaves only the lambda: the test is marked as failed, but
        // the lines after the call still run.
        const auto press = [&](const char *name) {
            QQuickItem *button = test::findVisible(table, QString::fromLatin1(name));
            QVERIFY2(button, name);
            QVERIFY2(button->isEnabled(), name);
            QAccessible::queryAccessibleInterface(button)->actionInterface()->doAction(
                QAccessibleActionInterface::pressAction());
        };
        // Page 1 has nothing before it, so the button stays visible but disabled; `findVisible`
        // would give null if it were hidden.
        QVERIFY(!test::findVisible(table, QStringLiteral("previousPageButton"))->isEnabled());
        press("nextPageButton");
        // Page 1 plus one. The table does not turn the page itself, so `page` is set by hand next,
        // as a controller would do.
        QTRY_COMPARE(w->property("requested").toInt(), 2);
        // The controller answers with the page; the last one has no next.
        table->setProperty("page", 3);
        QCOMPARE(test::textOf(table, QStringLiteral("pageLabel")), QStringLiteral("Page 3 of 3"));
        QVERIFY(!test::findVisible(table, QStringLiteral("nextPageButton"))->isEnabled());
        press("previousPageButton");
        QTRY_COMPARE(w->property("requested").toInt(), 2);

        // "Load More" while there is more and nothing is loading.
        table->setProperty("pager", QStringLiteral("loadMore"));
        // Switching the pager style removes the page label, and the new button does not appear
        // either until `canLoadMore` is set.
        QVERIFY(!test::findVisible(table, QStringLiteral("pageLabel")));
        QVERIFY(!test::findVisible(table, QStringLiteral("loadMoreButton")));
        table->setProperty("canLoadMore", true);
        press("loadMoreButton");
        QTRY_COMPARE(w->property("more").toInt(), 1);
        // Loading takes the button away, so a second request cannot be started while one is
        // running, and shows the loading row instead. `canLoadMore` is still true here, so it is
        // `loading` alone that hides it.
        table->setProperty("loading", true);
        QVERIFY(!test::findVisible(table, QStringLiteral("loadMoreButton")));
        QVERIFY(test::findVisible(table, QStringLiteral("tableLoading")));

        // No rows: the empty text.
        QMetaObject::invokeMethod(w->findChild<QObject *>(QStringLiteral("rows")), "clear");
        // The rows were cleared while the table was still loading; the empty text is looked for
        // only after loading ends.
        table->setProperty("loading", false);
        table->setProperty("emptyText", QStringLiteral("No transactions yet."));
        QTRY_COMPARE(test::textOf(table, QStringLiteral("tableEmpty")),
                     QStringLiteral("No transactions yet."));
    }

    void noticesShowInsideTheWindowEachTimeTheyAreShown()
    {
        // Both kinds of notice sit in one window and listen to the same notifier: `showPlain`
        // brings up `snackbarMessage`, `show` brings up `styledNotice`.
        std::unique_ptr<QQuickWindow> w(window("PlainNotice {}\nStyledNotice {}"));
        QVERIFY(w);
        Notifier *notifier = Notifier::instance();
        // The second showing starts where the first one slid out to (below the window).
        for (int round = 0; round < 2; ++round) {
            notifier->showPlain(QStringLiteral("Folder created"));
            notifier->show(QStringLiteral("Saved"), QStringLiteral("The gallery is published."),
                           QStringLiteral("success"));
            // Waits for the end of the slide and fade, since `shownInside` is false until the
            // notice is opaque and wholly within the window.
            QTRY_VERIFY(shownInside(w.get(), "snackbarMessage"));
            QTRY_VERIFY(shownInside(w.get(), "styledNotice"));
            // Closed by hand, so the test does not depend on how long a notice stays up by itself.
            notifier->closePlain();
            notifier->hideNotice();
            // Both have to be gone before the next round; otherwise the second showing would start
            // from a notice still on screen and not from its hidden position.
            QTRY_VERIFY(!item(w.get(), "snackbarMessage")->isVisible());
            QTRY_VERIFY(!item(w.get(), "styledNotice")->isVisible());
        }
    }

    // A notice lies over the bottom of the window, where screens keep buttons (the full-screen
    // viewer's); a click there still reaches the button.
    void clicksUnderANoticeReachTheControlsBelow()
    {
        std::unique_ptr<QQuickWindow> w(window(
            "property int presses: 0\n"
            "Button { objectName: 'under'; anchors.bottom: parent.bottom; anchors.bottomMargin: 30;"
            " anchors.horizontalCenter: parent.horizontalCenter; width: 120; height: 40;"
            " onClicked: presses++ }\n"
            "PlainNotice {}\nStyledNotice {}"));
        QVERIFY(w);
        Notifier *notifier = Notifier::instance();
        notifier->showPlain(QStringLiteral("URL copied to clipboard"));
        notifier->show(QStringLiteral("Saved"), QStringLiteral("The gallery is published."),
                       QStringLiteral("success"));
        QTRY_VERIFY(shownInside(w.get(), "snackbarMessage"));
        QTRY_VERIFY(shownInside(w.get(), "styledNotice"));
        QQuickItem *under = item(w.get(), "under");
        const QRectF button = under->mapRectToScene(QRectF(0, 0, under->width(), under->height()));
        // Makes sure the click below is a real test: y grows downwards, so a notice whose top edge
        // is above the button's bottom edge reaches into the button's height. The 1 by 1 rectangle
        // is just a way to map the notice's top left corner.
        QVERIFY(item(w.get(), "styledNotice")->mapRectToScene(QRectF(0, 0, 1, 1)).y() <
                button.bottom());
        click(w.get(), under);
        QTRY_COMPARE(w->property("presses").toInt(), 1);
        // The notifier outlives this window, so its notices are closed here and not left for the
        // next test.
        notifier->closePlain();
        notifier->hideNotice();
        QTRY_VERIFY(!item(w.get(), "snackbarMessage")->isVisible());
    }

    // An error line that comes and goes never moves the fields below it.
    void fieldsStayInPlaceWhenAnErrorLineComesAndGoes()
    {
        // A Column places the second field by the height of the first, so any growth of the first
        // shows up as a change in the second one's `y`.
        std::unique_ptr<QQuickWindow> w(window(
            "Column { width: 360\n"
            "  CustomTextFormField { objectName: 'first'; label: 'Email'; width: parent.width }\n"
            "  CustomTextFormField { objectName: 'second'; label: 'Password'; width: parent.width "
            "} }"));
        QVERIFY(w);
        QQuickItem *first = item(w.get(), "first");
        QQuickItem *second = item(w.get(), "second");
        // The Column positions its children during layout, and until then `y` is 0. A baseline
        // taken too early would make the later comparisons meaningless.
        QTRY_VERIFY(second->y() > 0);
        const qreal before = second->y();
        first->setProperty("errorText", QStringLiteral("Email can't be empty."));
        QVERIFY(test::findVisible(first, QStringLiteral("fieldErrorText")));
        QTRY_COMPARE(second->y(), before);
        // An empty string is what clears the error; the line disappears but the second field has
        // to stay at the same `y`.
        first->setProperty("errorText", QString());
        QTRY_VERIFY(!test::findVisible(first, QStringLiteral("fieldErrorText")));
        QCOMPARE(second->y(), before);
    }

    // A switch sits level with its label, however many lines the caption beneath takes.
    void aSwitchSitsLevelWithItsLabel()
    {
        // The caption is long enough to wrap at a width of 360, which is the case that matters: a
        // switch centred on the whole row would slide down with each added line.
        std::unique_ptr<QQuickWindow> w(window("Column { width: 360\n"
                                               "  SwitchRow { width: parent.width; label: 'Upload "
                                               "Original Images'; switchName: 'toggle'\n"
                                               "    caption: 'Upload original image may reduce "
                                               "your uploading speed, and when disabled "
                                               "the images will be compressed before upload "
                                               "without affecting the quality of image.' } }"));
        QVERIFY(w);
        QQuickItem *toggle = item(w.get(), "toggle");
        // Only `switchName: 'toggle'` is given above; the label is found under that name with
        // "Label" added.
        QQuickItem *label = item(w.get(), "toggleLabel");
        QVERIFY(toggle && label);
        QTRY_VERIFY(label->height() > 0);
        // Both middles are taken in scene coordinates, because `y` is relative to an item's own
        // parent and the label and switch need not share one.
        const qreal labelMiddle =
            label->mapRectToScene(QRectF(0, 0, label->width(), label->height())).center().y();
        const qreal switchMiddle =
            toggle->mapRectToScene(QRectF(0, 0, toggle->width(), toggle->height())).center().y();
        // Up to 2 pixels of difference are accepted: a label at 20 and a switch at 21.5 pass, 20
        // and 23 do not.
        QVERIFY2(
            qAbs(labelMiddle - switchMiddle) <= 2,
            qPrintable(
                QStringLiteral("label at %1, switch at %2").arg(labelMiddle).arg(switchMiddle)));
    }

    void aScreenThatFailsToBuildShowsTheErrorWidget()
    {
        // The real root window with a route whose screen does not exist.
        QQmlApplicationEngine app;
        RouteDefinition broken;
        broken.name = QStringLiteral("/broken");
        broken.screen = QUrl(QStringLiteral("qrc:/Pivra/NoSuchView.qml"));
        // The routes have to be known before the navigation to "/broken" below.
        Navigator::instance()->setRoutes({broken});
        app.load(QUrl(QStringLiteral("qrc:/Pivra/Main.qml")));
        // The root window itself must load; only the screen inside it is meant to fail.
        QVERIFY(!app.rootObjects().isEmpty());
        Navigator::instance()->offAllNamed(QStringLiteral("/broken"));
        auto *root = qobject_cast<QQuickWindow *>(app.rootObjects().first());
        // QML gives its types generated class names with a suffix after the type's name, so only
        // the beginning can be compared. The search runs afresh on each call, which lets the wait
        // below notice a widget created later.
        auto errorWidget = [root]() -> QQuickItem * {
            for (auto *candidate : root->findChildren<QQuickItem *>()) {
                if (QString::fromLatin1(candidate->metaObject()->className())
                        .startsWith(u"CustomErrorWidget"))
                    return candidate;
            }
            return nullptr;
        };
        QTRY_VERIFY(errorWidget());
        // The message has to name the screen that failed, so an error widget shown for some other
        // reason does not pass.
        QVERIFY(
            errorWidget()->property("errorText").toString().contains(QStringLiteral("NoSuchView")));
    }
};

// Creates the application object that windows and accessibility need, then runs the private slots
// in the order they are declared, between `initTestCase` and `cleanupTestCase`.
QTEST_MAIN(KitControlsUiTest)
#include "KitControlsUiTest.moc"
