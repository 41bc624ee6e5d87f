/*
 * Holds the table of subcommands and the texts common to them. Each entry is built by a factory
 * function declared in Commands.h, and the table is filled once, on the first call, so the
 * reference handed out stays valid afterwards.
 */
#include "Command.h"

#include "Commands.h"
#include "Console.h"

namespace pivra::cli {

const QList<Command> &commands()
{
    static const QList<Command> table{
        loginCommand(),      logoutCommand(),   projectsCommand(),
        galleriesCommand(),  uploadCommand(),   resumeCommand(),   watchCommand(),
        selectionsCommand(), findCopyCommand(), downloadSelectedCommand(),
    };
    return table;
}

QString exitCodeHelp()
{
    return QStringLiteral("Exit codes:\n"
                          "  0    done\n"
                          "  1    the work failed in part or in whole (see the messages)\n"
                          "  2    wrong arguments or options\n"
                          "  3    not signed in, or the service refused the sign-in\n"
                          "  4    the service could not be reached or answered with an error\n"
                          "  5    find-copy: some selected files were not found (the rest was "
                          "copied)\n"
                          "  130  stopped with Ctrl+C; what is left stays queued\n");
}

int usageError(const QString &command, const QString &message)
{
    // The two-argument arg() fills both places in one pass, so a percent sign in the message is
    // not taken for a placeholder. For "upload" and "give the gallery" it prints "pivra upload:
    // give the gallery (see pivra upload --help)".
    printLine(QStringLiteral("pivra %1: %2 (see pivra %1 --help)").arg(command, message), stderr);
    return UsageError;
}

} // namespace pivra::cli
