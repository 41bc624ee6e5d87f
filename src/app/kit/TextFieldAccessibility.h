#pragma once

#include <QAccessibleObject>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace pivra {

// What screen readers see of the kit's one-line text fields. Qt 6.4's own description of a Qt
// Quick text field hands any accessibility client the characters of a password field, and
// loses the field's name once the field turns to password mode. The kit's fields use this one
// instead: the name comes from the field's `accessibleName` property, a password field is
// announced as one, and its text reads as the dots the window shows. Text set through the
// accessibility interface is edited in like typing, so the form sees it.
class TextFieldAccessibility : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static TextFieldAccessibility *create(QQmlEngine *, QJSEngine *);

    // Gives `field` (a TextField declaring `property string accessibleName`) this description.
    Q_INVOKABLE static void attach(QQuickItem *field);

private:
    explicit TextFieldAccessibility(QObject *parent = nullptr);
};

class AccessibleTextField : public QAccessibleObject,
                            public QAccessibleTextInterface,
                            public QAccessibleEditableTextInterface,
                            public QAccessibleActionInterface
{
public:
    explicit AccessibleTextField(QQuickItem *field);

    QWindow *window() const override;
    QAccessibleInterface *parent() const override;
    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    QString text(QAccessible::Text type) const override;
    void setText(QAccessible::Text type, const QString &text) override;
    void *interface_cast(QAccessible::InterfaceType type) override;

    // Text: what the window shows (dots in a password field).
    void selection(int selectionIndex, int *startOffset, int *endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint &point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int *startOffset, int *endOffset) const override;

    // Editing, through the field's own insert and remove, as typing does.
    void deleteText(int startOffset, int endOffset) override;
    void insertText(int offset, const QString &text) override;
    void replaceText(int startOffset, int endOffset, const QString &text) override;

    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;
    QStringList keyBindingsForAction(const QString &actionName) const override;

private:
    QQuickItem *field() const;
    bool obscured() const;
    bool editable() const;
    QString shownText() const;
    QList<QQuickItem *> accessibleChildren() const;
};

} // namespace pivra
