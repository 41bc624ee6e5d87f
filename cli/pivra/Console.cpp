/*
 * Carries what the commands exchange with the terminal: cleaned output lines, notices from the
 * services, a progress bar and line input. The notifier methods and the plain form of the progress
 * go through printLine, which strips control characters and flushes. The bar writes its own bytes
 * because it needs a carriage return, so it cleans its label itself.
 */
#include "Console.h"

#include <iostream>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace pivra::cli {

QString terminalText(const QString &text, bool keepTabs)
{
    QString shown;
    shown.reserve(text.size());
    for (const QChar c : text) {
        // C0 and C1 controls and DEL: an escape sequence could retitle the terminal, move the
        // cursor or write the clipboard.
        const bool control = c.category() == QChar::Other_Control;
        if (!control || (keepTabs && c == u'\t'))
            shown.append(c);
    }
    return shown;
}

void printLine(const QString &line, FILE *stream)
{
    const QByteArray bytes = terminalText(line, true).toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

void ConsoleNotifier::showNotice(const QString &title, const QString &message, Kind kind)
{
    printLine(title + QStringLiteral(": ") + message, kind == Kind::Failure ? stderr : stdout);
}

void ConsoleNotifier::showSnackbar(const QString &message, const QString &title)
{
    printLine(title.isEmpty() ? message : title + QStringLiteral(": ") + message);
}

void ConsoleNotifier::showOverlay(const QString &status)
{
    printLine(status);
}

PresetDirectorySelector::PresetDirectorySelector(QStringList answers)
    : m_answers(std::move(answers))
{}

QCoro::Task<std::optional<QString>> PresetDirectorySelector::start()
{
    if (m_answers.isEmpty())
        co_return std::nullopt;
    co_return m_answers.takeFirst();
}

QCoro::Task<std::optional<QString>> PresetDirectorySelector::startWithPrompt(QString, QString)
{
    auto answer = co_await start();
    co_return answer;
}

ProgressLine::ProgressLine()
    : m_terminal(::isatty(STDOUT_FILENO) == 1)
{}

void ProgressLine::show(int done, int total, const QString &label, const QString &line)
{
    if (!m_terminal) {
        printLine(line);
        return;
    }
    constexpr int width = 30;
    // Integer division rounds down: 1 of 4 gives 30 / 4 = 7 filled cells and 23 dots. A total of
    // zero draws an empty bar instead of dividing by it.
    const int filled = total > 0 ? qBound(0, done * width / total, width) : 0;
    const QString shownLabel = terminalText(label);
    QString bar = QStringLiteral("\r[") + QString(filled, u'#') + QString(width - filled, u'.') +
                  QStringLiteral("] %1/%2 ").arg(done).arg(total);
    // Clip the label so the bar stays on one line of an ordinary terminal.
    bar += shownLabel.left(40).leftJustified(40);
    const QByteArray bytes = bar.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
    m_open = true;
}

void ProgressLine::finish()
{
    // On a pipe m_open is never set, so no stray blank line is written, and a second call does
    // nothing.
    if (m_open)
        printLine(QString());
    m_open = false;
}

bool inputIsTerminal()
{
    return ::isatty(STDIN_FILENO) == 1;
}

std::optional<QString> readLine(const QString &prompt, bool hidden)
{
    const bool terminal = inputIsTerminal();
    if (terminal) {
        const QByteArray bytes = prompt.toUtf8();
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
        std::fflush(stderr);
    }
    termios saved{};
    // Echo is touched only when input is a terminal whose settings could be read, since those
    // saved settings are what gets put back.
    const bool hide = hidden && terminal && ::tcgetattr(STDIN_FILENO, &saved) == 0;
    if (hide) {
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    std::string line;
    const bool read = bool(std::getline(std::cin, line));
    // Restored before the result is looked at, so end of input also leaves the terminal echoing.
    // The Enter key was not echoed either, hence the newline.
    if (hide) {
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        std::fputc('\n', stderr);
    }
    // End of input with nothing read gives no value, while an empty line gives an empty string.
    if (!read)
        return std::nullopt;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return QString::fromStdString(line);
}

} // namespace pivra::cli
