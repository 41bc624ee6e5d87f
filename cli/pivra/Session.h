#pragma once

#include <QCoro/QCoroTask>

#include <QCommandLineParser>
#include <QString>
#include <QUrl>

#include <memory>

namespace pivra::cli {

// Options every command takes.
void addCommonOptions(QCommandLineParser &parser);

// What a command works with, registered in the service registry as the app registers it: the
// settings, the console notices, the service client with its sign-in, the upload queue.
//
// The sign-in comes from the same keychain entries as the app's, renewed and stored back the
// same way. For scripts and CI, PIVRA_ACCESS_TOKEN and PIVRA_REFRESH_TOKEN (or the upload
// command's token options) take their place; such tokens stay in memory only.
class Session
{
public:
    // Reads the settings and registers the service client; an exit code other than Success
    // when it cannot.
    static int open(const QCommandLineParser &parser);
    // Gives the client the stored sign-in (or the one given for this run); NotSignedIn, with a
    // message, when there is none. Commands call it once their arguments are checked.
    static QCoro::Task<int> signIn(const QCommandLineParser *parser);
    // Removes everything registered (before the application object goes).
    static void close();

    // Keeps the tokens of a new sign-in in the keychain; false when the keychain cannot
    // keep them.
    static QCoro::Task<bool> storeSignIn(QString access, QString refresh);
    // Removes the stored sign-in; false when the keychain still holds it.
    static QCoro::Task<bool> forgetSignIn();

    static QUrl apiBaseUrl();
};

} // namespace pivra::cli
