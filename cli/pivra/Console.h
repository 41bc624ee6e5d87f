#pragma once

#include "core/UserNotifier.h"
#include "services/transfers/DirectorySelector.h"

#include <QString>
#include <QStringList>

#include <cstdio>
#include <optional>

namespace pivra::cli {

// Text as a terminal may show it: control characters (escape sequences among them) removed;
// tabs too unless `keepTabs`. Every text that came from the service passes here before it is
// printed.
QString terminalText(const QString &text, bool keepTabs = false);

// Writes one line to standard output at once (a script may be reading it as it goes), its
// control characters removed (tabs, the columns of a listing, stay).
void printLine(const QString &line, FILE *stream = stdout);

// Notices as lines: failures on standard error, everything else on standard output.
class ConsoleNotifier : public UserNotifier
{
public:
    void showNotice(const QString &title, const QString &message, Kind kind) override;
    void showSnackbar(const QString &message, const QString &title = {}) override;
    void closeSnackbar() override {}
    void showOverlay(const QString &status) override;
    void dismissOverlay() override {}
};

// Answers the folder prompts of a transfer with the folders given on the command line, in the
// order they are asked for; nothing once they are used up.
class PresetDirectorySelector : public DirectorySelector
{
public:
    explicit PresetDirectorySelector(QStringList answers);

    QCoro::Task<std::optional<QString>> start() override;
    QCoro::Task<std::optional<QString>> startWithPrompt(QString message, QString title) override;

private:
    QStringList m_answers;
};

// A one-line progress bar redrawn in place on a terminal; on a pipe or file, one line per step
// (what scripts and logs can read).
class ProgressLine
{
public:
    ProgressLine();
    // `line` is the plain line written when the output is not a terminal.
    void show(int done, int total, const QString &label, const QString &line);
    // Ends the bar's line, if one is drawn.
    void finish();

private:
    bool m_terminal;
    bool m_open = false;
};

bool inputIsTerminal();

// Reads one line from standard input; with `hidden`, the terminal does not echo it.
std::optional<QString> readLine(const QString &prompt, bool hidden);

} // namespace pivra::cli
