/*
 * Describes the kit's text fields to assistive technology in place of Qt Quick's own description.
 * attach() marks a field and installs a factory once; when Qt asks for the field's interface, the
 * factory checks the mark and builds an AccessibleTextField. That object keeps no state of its
 * own: it reads and changes the field by property and method name, so answers follow the field as
 * it is at that moment. Text handed out goes through shownText(), so characters, counts and values
 * agree; edits go through deleteText() and insertText(), which refuse disabled or read-only
 * fields.
 */
#include "TextFieldAccessibility.h"

#include <QQuickWindow>

namespace pivra {

namespace {

// Set on the fields this description is for; the factory below looks for it.
constexpr char kDescribedField[] = "pivraAccessibleTextField";

// Qt's `Accessible.ignored`: an ignored item has no description of its own.
bool isIgnored(const QObject *item)
{
    // The attached object is a child of the item and its class is private to Qt, so it is found by
    // class name. An item without one is not ignored.
    for (const QObject *child : item->children()) {
        if (child->inherits("QQuickAccessibleAttached"))
            return child->property("ignored").toBool();
    }
    return false;
}

QAccessibleInterface *describeTextField(const QString &, QObject *object)
{
    auto *item = qobject_cast<QQuickItem *>(object);
    // Returning null passes the object on to the factories installed earlier, so other items keep
    // the description Qt Quick gives them.
    if (!item || !item->property(kDescribedField).toBool() || isIgnored(item))
        return nullptr;
    return new AccessibleTextField(item);
}

// Accessible items below `item`, looking through the ones that are not, as Qt Quick does.
void collectAccessible(QQuickItem *item, QList<QQuickItem *> *found)
{
    for (QQuickItem *child : item->childItems()) {
        // The search stops at an accessible item, since whatever lies below is that item's own. An
        // undescribed row holding two buttons yields both buttons.
        if (QAccessible::queryAccessibleInterface(child))
            found->append(child);
        else
            collectAccessible(child, found);
    }
}

} // namespace

TextFieldAccessibility::TextFieldAccessibility(QObject *parent)
    : QObject(parent)
{}

TextFieldAccessibility *TextFieldAccessibility::create(QQmlEngine *, QJSEngine *)
{
    return new TextFieldAccessibility;
}

void TextFieldAccessibility::attach(QQuickItem *field)
{
    if (!field)
        return;
    // Factories installed later are asked first, so this one comes before Qt Quick's.
    static const bool installed = (QAccessible::installFactory(&describeTextField), true);
    Q_UNUSED(installed);
    // The mark has to be set before the query below, because the factory looks for it.
    field->setProperty(kDescribedField, true);
    // A screen reader may have asked about the field while it was being built.
    QAccessibleInterface *described = QAccessible::queryAccessibleInterface(field);
    // Qt caches interfaces, so one built before the mark was set would stay in use. It is deleted
    // and the second query builds ours. A field that already has ours is left alone, so attaching
    // twice changes nothing.
    if (described && !dynamic_cast<AccessibleTextField *>(described)) {
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(described));
        QAccessible::queryAccessibleInterface(field);
    }
}

AccessibleTextField::AccessibleTextField(QQuickItem *field)
    : QAccessibleObject(field)
{}

QQuickItem *AccessibleTextField::field() const
{
    return static_cast<QQuickItem *>(object());
}

bool AccessibleTextField::obscured() const
{
    // Any mode but Normal counts, so NoEcho and PasswordEchoOnEdit fields are obscured too.
    return field()->property("echoMode").toInt() != 0; // TextInput.Normal
}

bool AccessibleTextField::editable() const
{
    return field()->isEnabled() && !field()->property("readOnly").toBool();
}

QString AccessibleTextField::shownText() const
{
    return field()->property(obscured() ? "displayText" : "text").toString();
}

QWindow *AccessibleTextField::window() const
{
    return field()->window();
}

QAccessibleInterface *AccessibleTextField::parent() const
{
    QQuickWindow *window = field()->window();
    for (QQuickItem *item = field()->parentItem(); item; item = item->parentItem()) {
        // The window's content item stands for the window itself. Ancestors without a description
        // are skipped, matching how collectAccessible looks through them from above.
        if (window && item == window->contentItem())
            return QAccessible::queryAccessibleInterface(window);
        if (QAccessibleInterface *described = QAccessible::queryAccessibleInterface(item))
            return described;
    }
    return nullptr;
}

QList<QQuickItem *> AccessibleTextField::accessibleChildren() const
{
    // Gathered anew on every call, so an index is good only until the field's children change.
    QList<QQuickItem *> children;
    collectAccessible(field(), &children);
    return children;
}

int AccessibleTextField::childCount() const
{
    return int(accessibleChildren().size());
}

QAccessibleInterface *AccessibleTextField::child(int index) const
{
    const QList<QQuickItem *> children = accessibleChildren();
    if (index < 0 || index >= children.size())
        return nullptr;
    return QAccessible::queryAccessibleInterface(children.at(index));
}

int AccessibleTextField::indexOfChild(const QAccessibleInterface *child) const
{
    if (!child)
        return -1;
    return int(accessibleChildren().indexOf(qobject_cast<QQuickItem *>(child->object())));
}

QRect AccessibleTextField::rect() const
{
    QQuickItem *item = field();
    if (!item->window() || !item->isVisible())
        return {};
    // Screen coordinates; fractions of width and height are cut, 120.7 becoming 120.
    return QRect(item->mapToGlobal(QPointF(0, 0)).toPoint(),
                 QSize(int(item->width()), int(item->height())));
}

QAccessible::Role AccessibleTextField::role() const
{
    return QAccessible::EditableText;
}

QAccessible::State AccessibleTextField::state() const
{
    QQuickItem *item = field();
    const QQuickWindow *window = item->window();
    QAccessible::State state;
    // A fully transparent field counts as invisible even though isVisible() can be true for it.
    state.invisible =
        !window || !window->isVisible() || !item->isVisible() || qFuzzyIsNull(item->opacity());
    state.disabled = !item->isEnabled();
    state.focusable = true;
    state.focused = item->hasActiveFocus();
    state.readOnly = item->property("readOnly").toBool();
    state.editable = !state.readOnly;
    state.passwordEdit = obscured();
    return state;
}

QString AccessibleTextField::text(QAccessible::Text type) const
{
    switch (type) {
    case QAccessible::Name:
        return field()->property("accessibleName").toString();
    case QAccessible::Description:
        return field()->property("placeholderText").toString();
    case QAccessible::Value:
        return shownText();
    default:
        return {};
    }
}

void AccessibleTextField::setText(QAccessible::Text type, const QString &text)
{
    // Only the value can be written. The end offset is the length of the real text, so the whole
    // content goes: "abc" set to "de" removes 0 to 3 and inserts at 0.
    if (type == QAccessible::Value)
        replaceText(0, int(field()->property("text").toString().size()), text);
}

void *AccessibleTextField::interface_cast(QAccessible::InterfaceType type)
{
    // Each base interface sits at its own offset in the object and the caller gets a bare pointer,
    // so every case must cast to exactly the type asked for.
    switch (type) {
    case QAccessible::TextInterface:
        return static_cast<QAccessibleTextInterface *>(this);
    case QAccessible::EditableTextInterface:
        return static_cast<QAccessibleEditableTextInterface *>(this);
    case QAccessible::ActionInterface:
        return static_cast<QAccessibleActionInterface *>(this);
    default:
        return QAccessibleObject::interface_cast(type);
    }
}

void AccessibleTextField::selection(int selectionIndex, int *startOffset, int *endOffset) const
{
    *startOffset = 0;
    *endOffset = 0;
    if (selectionIndex == 0 && selectionCount() == 1) {
        *startOffset = field()->property("selectionStart").toInt();
        *endOffset = field()->property("selectionEnd").toInt();
    }
}

int AccessibleTextField::selectionCount() const
{
    return field()->property("selectionStart").toInt() != field()->property("selectionEnd").toInt()
               ? 1
               : 0;
}

void AccessibleTextField::addSelection(int startOffset, int endOffset)
{
    setSelection(0, startOffset, endOffset);
}

void AccessibleTextField::removeSelection(int selectionIndex)
{
    if (selectionIndex == 0)
        QMetaObject::invokeMethod(field(), "deselect");
}

void AccessibleTextField::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    if (selectionIndex == 0)
        QMetaObject::invokeMethod(field(), "select", Q_ARG(int, startOffset),
                                  Q_ARG(int, endOffset));
}

int AccessibleTextField::cursorPosition() const
{
    return field()->property("cursorPosition").toInt();
}

void AccessibleTextField::setCursorPosition(int position)
{
    field()->setProperty("cursorPosition", position);
}

QString AccessibleTextField::text(int startOffset, int endOffset) const
{
    const QString shown = shownText();
    // A negative or too large end means the end of the text: with "hello", 1 and -1 give "ello".
    // An end before the start gives an empty string.
    if (endOffset < 0 || endOffset > shown.size())
        endOffset = int(shown.size());
    return shown.mid(startOffset, qMax(0, endOffset - startOffset));
}

int AccessibleTextField::characterCount() const
{
    return int(shownText().size());
}

QRect AccessibleTextField::characterRect(int offset) const
{
    QRectF box;
    if (!QMetaObject::invokeMethod(field(), "positionToRectangle", Q_RETURN_ARG(QRectF, box),
                                   Q_ARG(int, offset)))
        return {};
    return QRect(field()->mapToGlobal(box.topLeft()).toPoint(), box.size().toSize());
}

int AccessibleTextField::offsetAtPoint(const QPoint &point) const
{
    QVariant offset;
    // Asks the input for the cursor position at the point, after turning screen coordinates into
    // the field's own. -1 stands for no answer.
    if (!QMetaObject::invokeMethod(field(), "inputMethodQuery", Q_RETURN_ARG(QVariant, offset),
                                   Q_ARG(Qt::InputMethodQuery, Qt::ImCursorPosition),
                                   Q_ARG(QVariant, field()->mapFromGlobal(QPointF(point)))))
        return -1;
    return offset.isValid() ? offset.toInt() : -1;
}

void AccessibleTextField::scrollToSubstring(int, int)
{
    // A one-line field keeps its cursor in view by itself.
}

QString AccessibleTextField::attributes(int offset, int *startOffset, int *endOffset) const
{
    *startOffset = offset;
    *endOffset = offset;
    return {};
}

void AccessibleTextField::deleteText(int startOffset, int endOffset)
{
    // Method calls are not typing, so read-only and disabled state is checked here.
    if (editable())
        QMetaObject::invokeMethod(field(), "remove", Q_ARG(int, startOffset),
                                  Q_ARG(int, endOffset));
}

void AccessibleTextField::insertText(int offset, const QString &text)
{
    if (editable())
        QMetaObject::invokeMethod(field(), "insert", Q_ARG(int, offset), Q_ARG(QString, text));
}

void AccessibleTextField::replaceText(int startOffset, int endOffset, const QString &text)
{
    // Deletion comes first, so startOffset still marks the gap: in "abcdef", replacing 2 to 4 with
    // "XY" goes through "abef" to "abXYef".
    deleteText(startOffset, endOffset);
    insertText(startOffset, text);
}

QStringList AccessibleTextField::actionNames() const
{
    return {setFocusAction()};
}

void AccessibleTextField::doAction(const QString &actionName)
{
    // Other action names are ignored.
    if (actionName == setFocusAction())
        field()->forceActiveFocus(Qt::OtherFocusReason);
}

QStringList AccessibleTextField::keyBindingsForAction(const QString &) const
{
    return {};
}

} // namespace pivra
