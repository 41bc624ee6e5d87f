#pragma once

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QQuickItem>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <optional>

class QQmlEngine;
class QJSEngine;

namespace pivra {

// Desktop helpers shared by the screens and controllers: sharing links with their invitation
// texts, opening addresses and folders with the system's opener, small text conversions, and
// the choice of an image source.
class Utils : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static Utils *create(QQmlEngine *, QJSEngine *);

    // Clipboard first, then the notice "URL copied to clipboard".
    Q_INVOKABLE static void shareDigitalGalleryUrl(const QString &url, const QString &pin);
    Q_INVOKABLE static void sharePhotoSelectionUrl(const QString &url, const QString &pin);
    Q_INVOKABLE static void shareAiRegistrationUrl(const QString &url);

    // Only http and https addresses are handed to the system opener; anything else is false.
    Q_INVOKABLE static bool openUrlInBrowser(const QString &url);
    Q_INVOKABLE static bool openDirectoryInExplorer(const QString &path);

    Q_INVOKABLE static void showSnackbar(const QString &message, const QString &title = {});
    Q_INVOKABLE static void closeSnackbar();

    Q_INVOKABLE static QString uCFirst(const QString &text);
    Q_INVOKABLE static int parseInt(const QString &text);
    Q_INVOKABLE static QString formatedDateTime(const QDateTime &dateTime);

    // Where an image view takes a picture the service names from: an https address (or http
    // on this machine) as it is, "assets/..." from the program's own images. Anything else (a
    // local path, file:, plain http to another host) gives an empty URL: the placeholder.
    Q_INVOKABLE static QUrl imageSource(const QString &url);
    // A picture the user picked on this machine: the existing file, or the placeholder.
    Q_INVOKABLE static QUrl localImageSource(const QString &path);
    Q_INVOKABLE static bool isWebAddress(const QString &url);
    // The style draws a field's placeholder as automatic text, which reads markup (and loads
    // images) when the text looks like HTML. Placeholders can come from the service: this makes
    // the field's placeholder plain text.
    Q_INVOKABLE static void showPlaceholderAsPlainText(QQuickItem *field);

    // Replaces the opener (tests check what would be opened without opening anything).
    using Opener = std::function<bool(const QUrl &)>;
    static Opener setOpener(Opener opener);

private:
    explicit Utils(QObject *parent = nullptr);
};

// The platform's file-open dialog, limited to image files. Resolves to the chosen file(s), or
// nothing when the user cancels.
class FileUtils
{
public:
    static QCoro::Task<std::optional<QString>> pickSingleImage();
    // The same dialog allowing several files; resolves to the chosen paths (none on cancel).
    static QCoro::Task<QStringList> pickImages();
    // The platform's save-file dialog proposing `proposedName` in the pictures folder, limited
    // to files ending in `suffix`. Resolves to the chosen path, with the suffix added when the
    // name lacks it, or nothing when the user cancels.
    static QCoro::Task<std::optional<QString>> pickSaveFile(QString title, QString proposedName,
                                                            QString suffix);
};

// The content of an open file-picker dialog and the way it answers.
class FilePickRequest : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened through FileUtils")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QStringList nameFilters READ nameFilters CONSTANT)
    Q_PROPERTY(bool multiple READ multiple CONSTANT)
    // A save dialog: the file it proposes (in the pictures folder), its folder, and the suffix
    // it adds.
    Q_PROPERTY(QUrl proposedFile READ proposedFile CONSTANT)
    Q_PROPERTY(QUrl proposedFolder READ proposedFolder CONSTANT)
    Q_PROPERTY(QString defaultSuffix READ defaultSuffix CONSTANT)
    // Where an open or folder picker starts: the folder the user last picked from (kept across
    // restarts), else the pictures folder.
    Q_PROPERTY(QUrl startFolder READ startFolder CONSTANT)

public:
    // Which remembered folder a picker starts in and updates.
    enum class Remembers
    {
        Nothing,     // a save dialog: it proposes its own folder
        FileFolder,  // the folder of the files picked last
        PickedFolder // the folder picked last
    };

    FilePickRequest(QString title, QStringList nameFilters, bool multiple, QObject *parent = nullptr);
    // Opens the picker that `component` draws as a dialog route; the request answers once.
    static FilePickRequest *open(const QUrl &component, const QString &title,
                                 const QStringList &nameFilters, bool multiple,
                                 Remembers remembers = Remembers::FileFolder);

    QString title() const { return m_title; }
    QStringList nameFilters() const { return m_nameFilters; }
    bool multiple() const { return m_multiple; }
    QUrl proposedFile() const;
    QUrl proposedFolder() const;
    QString defaultSuffix() const { return m_defaultSuffix; }
    QUrl startFolder() const;
    void setRemembers(Remembers remembers) { m_remembers = remembers; }
    void setSaveProposal(QString proposedName, QString defaultSuffix);

    Q_INVOKABLE void accept(const QList<QUrl> &files);
    Q_INVOKABLE void reject();

    quint64 routeId = 0;

Q_SIGNALS:
    void finished(const QStringList &paths);

private:
    void finish(const QStringList &paths, bool closeRoute);

    QString m_title;
    QStringList m_nameFilters;
    bool m_multiple;
    QString m_proposedName;
    QString m_defaultSuffix;
    Remembers m_remembers = Remembers::Nothing;
    bool m_answered = false;
};

} // namespace pivra
