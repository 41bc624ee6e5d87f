// Signing in and out, and listing what the signed-in user can reach.

#include "Commands.h"
#include "Console.h"
#include "Session.h"

#include "core/Registry.h"
#include "data/api/ApiClient.h"
#include "data/api/PageCursor.h"
#include "data/auth/ApiAuthProvider.h"
#include "data/auth/LoginRequest.h"
#include "data/projects/ProjectRepository.h"

namespace pivra::cli {
namespace {

// Implements the login, logout, projects and galleries subcommands as coroutines whose result is
// the exit status of the command. The functions at the end hand each one out as a Command,
// together with its help texts and, where needed, the function that declares its arguments. Login
// obtains tokens and passes them to Session for storing; the two listings go through
// Session::signIn first and then print page after page. Results go to standard output, while
// failures go to standard error or through usageError().
const QCommandLineOption emailOption(QStringLiteral("email"),
                                     QStringLiteral("The e-mail address to sign in with (else "
                                                    "asked for)."),
                                     QStringLiteral("EMAIL"));
const QCommandLineOption passwordStdinOption(
    QStringLiteral("password-stdin"),
    QStringLiteral("Read the password from the first line of standard input (for scripts)."));

// Registers the same option objects that login() later queries, so the names declared and the
// names looked up cannot drift apart.
void addLoginOptions(QCommandLineParser &parser)
{
    parser.addOption(emailOption);
    parser.addOption(passwordStdinOption);
}

// Checks input before contacting the service, and returns Success only once the tokens are stored
// as well as received.
QCoro::Task<int> login(const QCommandLineParser *parser)
{
    QString email = parser->value(emailOption).trimmed();
    if (email.isEmpty()) {
        // End of input yields no value and is treated like an empty line; the e-mail is checked
        // together with the password below.
        const auto typed = readLine(QStringLiteral("E-mail: "), false);
        email = typed.value_or(QString()).trimmed();
    }
    // The password is never taken from the command line, where other users could see it, and
    // never echoed. Without --password-stdin it comes only from a terminal: a pipe that was
    // meant for something else is not read as a password.
    if (!parser->isSet(passwordStdinOption) && !inputIsTerminal())
        co_return usageError(QStringLiteral("login"),
                             QStringLiteral("the password is read from a terminal; a script "
                                            "gives --password-stdin"));
    // Unlike the e-mail, the password is not trimmed, since spaces may belong to it. Input that
    // ended and an empty line are both refused.
    const auto password = readLine(QStringLiteral("Password: "), true);
    if (email.isEmpty() || !password || password->isEmpty())
        co_return usageError(QStringLiteral("login"),
                             QStringLiteral("give an e-mail address and a password"));

    ApiAuthProvider provider(ServiceRegistry::instance().find<ApiClient>());
    ApiResponse<LoginResponse> response;
    try {
        response = co_await provider.login(LoginRequest{email, *password});
    } catch (const std::exception &e) {
        co_return reportServiceFailure(QStringLiteral("sign-in"), e);
    }
    // An answer can arrive without an exception and still be no sign-in, so the success flag, the
    // data and the tokens are all required before the tokens are read.
    if (!response.success || !response.data || !response.data->hasTokens()) {
        printLine(QStringLiteral("pivra login: ") +
                      response.messageOr(QStringLiteral("the service refused the sign-in")),
                  stderr);
        co_return NotSignedIn;
    }
    const bool stored =
        co_await Session::storeSignIn(response.data->access, response.data->refresh);
    if (!stored) {
        printLine(QStringLiteral("pivra login: signed in, but the keychain cannot keep the "
                                 "sign-in, so it ends with this command"),
                  stderr);
        // The service accepted the sign-in, but a later command would not find it, so scripts must
        // not see Success here.
        co_return NotSignedIn;
    }
    printLine(QStringLiteral("Signed in as %1.").arg(email));
    co_return Success;
}

// Needs no Session::signIn before it, unlike the listings. The parser is unnamed because logout
// has no arguments, but the Command entry expects this signature.
QCoro::Task<int> logout(const QCommandLineParser *)
{
    const bool removed = co_await Session::forgetSignIn();
    if (!removed) {
        printLine(QStringLiteral("pivra logout: the keychain did not answer; the sign-in is "
                                 "removed at the next start"),
                  stderr);
        co_return Failed;
    }
    printLine(QStringLiteral("Signed out."));
    co_return Success;
}

QCoro::Task<int> projects(const QCommandLineParser *parser)
{
    // The status of a failed sign-in is passed on unchanged as the command's own.
    const int signedIn = co_await Session::signIn(parser);
    if (signedIn != Success)
        co_return signedIn;
    ProjectRepository *repository = ProjectRepository::to();
    constexpr qint64 pageSize = 50;
    PageCursor cursor;
    // Pages are printed as they arrive, not collected. If a later page fails, the earlier rows are
    // already on standard output, and only the exit status tells that the list is incomplete.
    while (true) {
        ApiResponse<BasePaginationResponse<Project>> page;
        try {
            page = co_await repository->getList(pageSize, cursor.offset());
        } catch (const std::exception &e) {
            co_return reportServiceFailure(QStringLiteral("projects"), e);
        }
        if (!page.success || !page.data)
            co_return reportServiceFailure(QStringLiteral("projects"), page);
        // A missing field prints as empty, so a row keeps its four columns. The single arg() call
        // with four values fills the places in one pass: a title containing "%3" stays as it is,
        // whereas chained calls would put the date into it.
        for (const Project &project : page.data->results)
            printLine(QStringLiteral("%1\t%2\t%3\t%4")
                          .arg(terminalText(project.id.value_or(QString())),
                               terminalText(project.title.value_or(QString())),
                               terminalText(project.date.value_or(QString())),
                               terminalText(project.statusName.value_or(QString()))));
        // The cursor gets the number of rows received and the service's total; false means there
        // is no further page to ask for.
        if (!cursor.advance(page.data->results.size(), page.data->count))
            co_return Success;
    }
}

void addGalleriesArguments(QCommandLineParser &parser)
{
    parser.addPositionalArgument(QStringLiteral("PROJECT"), QStringLiteral("The project's id."));
}

// Kinds other than selection and AI print as "digital", so a gallery type added later would show
// up under that word until it gets a case here.
QString kindName(std::optional<double> type)
{
    switch (galleryTypeFromNumber(type)) {
    case GalleryTypes::photoSelectionGallery:
        return QStringLiteral("selection");
    case GalleryTypes::aiGallery:
        return QStringLiteral("ai");
    default:
        return QStringLiteral("digital");
    }
}

QCoro::Task<int> galleries(const QCommandLineParser *parser)
{
    // Kept as a local copy, so the project id stays valid across the suspensions of the page loop.
    const QStringList positional = parser->positionalArguments();
    // Checked before the sign-in, so a wrong call ends without one.
    if (positional.size() != 1)
        co_return usageError(QStringLiteral("galleries"), QStringLiteral("give one project id"));
    const int signedIn = co_await Session::signIn(parser);
    if (signedIn != Success)
        co_return signedIn;
    ProjectRepository *repository = ProjectRepository::to();
    PageCursor cursor;
    while (true) {
        ApiResponse<BasePaginationResponse<Gallery>> page;
        try {
            page = co_await repository->getGalleries(positional.first(), cursor.offset());
        } catch (const std::exception &e) {
            co_return reportServiceFailure(QStringLiteral("galleries"), e);
        }
        if (!page.success || !page.data)
            co_return reportServiceFailure(QStringLiteral("galleries"), page);
        for (const Gallery &gallery : page.data->results)
            printLine(QStringLiteral("%1\t%2\t%3")
                          .arg(terminalText(gallery.id.value_or(QString())), kindName(gallery.type),
                               terminalText(gallery.name.value_or(QString()))));
        if (!cursor.advance(page.data->results.size(), page.data->count))
            co_return Success;
    }
}

} // namespace

// The other overload below ends here. Only an error of type unauthorize gives NotSignedIn; other
// errors, and failures without an ApiError, give ServiceError, so a script can tell when signing
// in again may help.
int reportServiceFailure(const QString &what, const std::optional<ApiError> &error,
                         const QString &message)
{
    printLine(QStringLiteral("pivra: %1 failed: %2").arg(what, message), stderr);
    return error && error->type() == ErrorType::unauthorize ? NotSignedIn : ServiceError;
}

int reportServiceFailure(const QString &what, const std::exception &failure)
{
    // The pointer form of dynamic_cast yields null for other exceptions instead of throwing. An
    // ApiError keeps its type and so can lead to NotSignedIn, while a std::runtime_error always
    // ends as ServiceError.
    if (const auto *error = dynamic_cast<const ApiError *>(&failure))
        return reportServiceFailure(what, *error, error->message());
    return reportServiceFailure(what, std::nullopt, QString::fromLocal8Bit(failure.what()));
}

Command loginCommand()
{
    return {QStringLiteral("login"), QString(),
            QStringLiteral("Sign in and keep the sign-in in the keychain, as the app does."),
            &addLoginOptions, &login};
}

Command logoutCommand()
{
    return {QStringLiteral("logout"), QString(),
            QStringLiteral("Remove the stored sign-in (the app's too)."), nullptr, &logout};
}

Command projectsCommand()
{
    return {QStringLiteral("projects"), QString(),
            QStringLiteral("List the projects: id, title, date, status (tab-separated)."), nullptr,
            &projects};
}

// The PROJECT shown here repeats the name declared in addGalleriesArguments(), so the two must be
// changed together.
Command galleriesCommand()
{
    return {QStringLiteral("galleries"), QStringLiteral("PROJECT"),
            QStringLiteral("List a project's galleries: id, kind, name (tab-separated)."),
            &addGalleriesArguments, &galleries};
}

} // namespace pivra::cli
