// pivra COMMAND [options] [arguments]: Pivra Studio from the command line, over the same core as
// the app (the same settings, keychain entries and upload queue). `pivra --help` lists the
// commands and exit codes; `pivra COMMAND --help` explains one. Started as `pivra-upload`, it
// is `pivra upload` (the older tool's name keeps working).

#include "Command.h"
#include "Console.h"
#include "Session.h"

#include "core/Async.h"

#include <QCoreApplication>
#include <QFileInfo>

using namespace pivra;
using namespace pivra::cli;

namespace {

QString generalHelp()
{
    QString text = QStringLiteral(
        "Usage: pivra COMMAND [options] [arguments]\n\n"
        "Pivra Studio from the command line: the same sign-in, settings and upload queue as the "
        "app.\n\nCommands:\n");
    for (const Command &command : commands())
        text +=
            QStringLiteral("  %1  %2\n")
                .arg((command.name + u' ' + command.arguments).leftJustified(40), command.summary);
    text += QStringLiteral("\n\"pivra COMMAND --help\" explains a command.\n\n") + exitCodeHelp();
    return text;
}

QString commandHelp(const Command &command, const QCommandLineParser &parser)
{
    // Qt's own usage line names the executable's path; ours names the command.
    QString options = parser.helpText();
    options = options.mid(options.indexOf(u'\n') + 1);
    return QStringLiteral("Usage: pivra %1 [options] %2\n%3\n%4\n%5")
        .arg(command.name, command.arguments, command.summary, options, exitCodeHelp());
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // The app's names: the same settings file and keychain entries.
    QCoreApplication::setApplicationName(QStringLiteral("PivraStudio"));
    QCoreApplication::setOrganizationName(QStringLiteral("Pivra"));

    QStringList arguments = QCoreApplication::arguments();
    const QString program = arguments.isEmpty() ? QString() : arguments.takeFirst();
    if (QFileInfo(program).fileName() == u"pivra-upload")
        arguments.prepend(QStringLiteral("upload"));

    if (arguments.isEmpty()) {
        printLine(generalHelp(), stderr);
        return UsageError;
    }
    const QString name = arguments.first();
    if (name == u"--help" || name == u"-h" || name == u"help") {
        printLine(generalHelp());
        return Success;
    }
    const auto &table = commands();
    const auto found = std::find_if(table.cbegin(), table.cend(),
                                    [&name](const Command &c) { return c.name == name; });
    if (found == table.cend()) {
        printLine(QStringLiteral("pivra: unknown command \"%1\" (see pivra --help)").arg(name),
                  stderr);
        return UsageError;
    }

    QCommandLineParser parser;
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    const QCommandLineOption helpOption({QStringLiteral("h"), QStringLiteral("help")},
                                        QStringLiteral("Show this help."));
    parser.addOption(helpOption);
    addCommonOptions(parser);
    if (found->addOptions)
        found->addOptions(parser);
    // The parser expects the program's name first.
    arguments.first() = QStringLiteral("pivra ") + name;
    if (!parser.parse(arguments))
        return usageError(name, parser.errorText());
    if (parser.isSet(helpOption)) {
        printLine(commandHelp(*found, parser));
        return Success;
    }

    if (const int opened = Session::open(parser); opened != Success)
        return opened;

    int exitCode = Failed;
    // Queued: the work may end before the event loop has started.
    auto finish = [&exitCode](int code) {
        exitCode = code;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    };
    auto task = found->run(&parser);
    task.then([&finish](int code) { finish(code); },
              [&finish](const std::exception &e) {
                  printLine(QStringLiteral("pivra: ") + QString::fromLocal8Bit(e.what()), stderr);
                  finish(Failed);
              });
    QCoreApplication::exec();
    Session::close();
    return exitCode;
}
