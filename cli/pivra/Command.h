#pragma once

#include <QCommandLineParser>
#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

namespace pivra::cli {

// What a command's exit status means; scripts rely on these numbers.
enum ExitCode : int
{
    Success = 0,
    Failed = 1,       // the work did not (fully) succeed: a file failed, nothing was found...
    UsageError = 2,   // wrong arguments or options
    NotSignedIn = 3,  // no stored sign-in, or the service refused it
    ServiceError = 4, // the service could not be reached or answered with an error
    NotAllFound = 5,  // find-copy: some selected files were not found (the others were copied)
    Interrupted = 130 // stopped with Ctrl+C before the work was done
};

// The exit codes as the help text lists them.
QString exitCodeHelp();

// One subcommand: its name, its arguments as the help shows them, one line of summary, the
// options it adds to the parser, and the work. `run` gets the parsed command line, which lives
// until the process ends; a command that talks to the service as the user checks its
// arguments, then calls Session::signIn.
struct Command
{
    QString name;
    QString arguments;
    QString summary;
    void (*addOptions)(QCommandLineParser &parser) = nullptr;
    QCoro::Task<int> (*run)(const QCommandLineParser *parser) = nullptr;
};

// Every command, in the order the help lists them.
const QList<Command> &commands();

// Prints the message and the hint to --help on standard error; gives UsageError.
int usageError(const QString &command, const QString &message);

} // namespace pivra::cli
