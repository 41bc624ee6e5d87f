// A client's selection: listed in an editor's format, its originals found and copied from the
// local disk, or its full-size images downloaded. The same services as the app's section.

#include "Commands.h"
#include "Console.h"
#include "Session.h"

#include "core/Registry.h"
#include "data/api/PageCursor.h"
#include "data/projects/ProjectRepository.h"
#include "services/transfers/FileDownloadService.h"
#include "services/transfers/PhotoCopyService.h"
#include "services/transfers/SelectionExport.h"

#include <QDir>
#include <QFileInfo>

namespace pivra::cli {
namespace {

// The options are shared objects: the same one is added to the parser and later used to query it,
// so the names cannot drift apart. The default makes value(formatOption) give "list" when the
// option is absent.
const QCommandLineOption formatOption(
    QStringLiteral("format"),
    QStringLiteral("lightroom (base names, comma-separated), captureone (base names, "
                   "space-separated), list (one file name per line, the default) or csv."),
    QStringLiteral("FORMAT"), QStringLiteral("list"));
const QCommandLineOption fromOption(QStringLiteral("from"),
                                    QStringLiteral("The folder holding the originals."),
                                    QStringLiteral("DIR"));
// Serves both find-copy and download-selected, so a change to its wording or name shows in both
// commands.
const QCommandLineOption toOption(QStringLiteral("to"),
                                  QStringLiteral("The folder to copy or download into (created "
                                                 "when missing)."),
                                  QStringLiteral("DIR"));
const QCommandLineOption subfoldersOption(QStringLiteral("subfolders"),
                                          QStringLiteral("Also search every folder beneath."));
const QCommandLineOption withoutExtensionOption(
    QStringLiteral("without-extension"),
    QStringLiteral("Match by name without extension (IMG_0001.jpg finds IMG_0001.CR2)."));
const QCommandLineOption companionsOption(
    QStringLiteral("companions"),
    QStringLiteral("Also copy the RAW files and XMP sidecars beside each file found."));

void addGalleryArgument(QCommandLineParser &parser)
{
    // This only describes the argument for the help text. QCommandLineParser does not enforce how
    // many positional arguments are given; galleryArgument does that.
    parser.addPositionalArgument(QStringLiteral("GALLERY"),
                                 QStringLiteral("The photo-selection gallery's id."));
}

// Signs in, then reads every selection of the gallery, all pages; nothing (after a message,
// with the exit code in `code`) when that fails.
QCoro::Task<std::optional<QList<SelectedGalleryImage>>>
loadSelections(const QCommandLineParser *parser, QString gallery, int *code)
{
    *code = co_await Session::signIn(parser);
    // signIn has already printed the reason, so its exit code is passed on without a second
    // message.
    if (*code != Success)
        co_return std::nullopt;
    ProjectRepository *repository = ProjectRepository::to();
    QList<SelectedGalleryImage> selections;
    constexpr qint64 pageSize = 50;
    PageCursor cursor(pageSize);
    // Each round requests the page at the cursor's offset, then tells the cursor how many entries
    // arrived and the total the service reports. The loop ends when advance says there is nothing
    // further to read.
    while (true) {
        ApiResponse<BasePaginationResponse<SelectedGalleryImage>> page;
        try {
            page = co_await repository->getSelectedImages(gallery, cursor.offset());
        } catch (const std::exception &e) {
            *code = reportServiceFailure(QStringLiteral("loading the selections"), e);
            // A failure on a later page drops the pages already gathered. Callers therefore get
            // either the whole selection or nothing, and never copy or download from a partial
            // list.
            co_return std::nullopt;
        }
        // A call can also fail without throwing, so both the success flag and the data are checked
        // before the page is dereferenced.
        if (!page.success || !page.data) {
            *code = reportServiceFailure(QStringLiteral("loading the selections"), page);
            co_return std::nullopt;
        }
        selections << page.data->results;
        if (!cursor.advance(page.data->results.size(), page.data->count))
            co_return selections;
    }
}

// The gallery argument, or a usage error.
std::optional<QString> galleryArgument(const QCommandLineParser *parser, const QString &command,
                                       int *code)
{
    const QStringList positional = parser->positionalArguments();
    // Neither a missing id nor an extra argument is accepted. On success `code` is left untouched,
    // so callers start it at Success.
    if (positional.size() != 1) {
        *code = usageError(command, QStringLiteral("give one gallery id"));
        return std::nullopt;
    }
    return positional.first();
}

void addSelectionsOptions(QCommandLineParser &parser)
{
    addGalleryArgument(parser);
    parser.addOption(formatOption);
}

QCoro::Task<int> selections(const QCommandLineParser *parser)
{
    int code = Success;
    const auto gallery = galleryArgument(parser, QStringLiteral("selections"), &code);
    if (!gallery)
        co_return code;
    // The format is checked before loadSelections, so a mistyped name ends with exit code 2
    // without reading the keychain or calling the service.
    const auto format = SelectionExport::formatFromName(parser->value(formatOption));
    if (!format)
        co_return usageError(QStringLiteral("selections"),
                             QStringLiteral("the format is one of ") +
                                 SelectionExport::formatNames().join(QStringLiteral(", ")));
    const auto list = co_await loadSelections(parser, *gallery, &code);
    if (!list)
        co_return code;
    // File names come from the service: shown as text, never as terminal commands.
    QList<SelectedGalleryImage> shown = *list;
    // Optional fields that are absent stay absent; only present values are replaced by their
    // cleaned text.
    for (SelectedGalleryImage &entry : shown) {
        if (entry.imageDetails.fileName)
            entry.imageDetails.fileName = terminalText(*entry.imageDetails.fileName);
        if (entry.selectedAt)
            entry.selectedAt = terminalText(*entry.selectedAt);
        if (entry.image)
            entry.image = terminalText(*entry.image);
    }
    // Cleaning has to come before formatting: terminalText also removes line feeds, so running it
    // over the finished text would join the entries of a list into one line.
    const QString text = SelectionExport::format(*format, shown);
    // The CSV ends its own lines; the other forms get one line end for the terminal.
    const QByteArray bytes =
        (*format == SelectionExport::Format::Csv || text.isEmpty() ? text : text + u'\n').toUtf8();
    // Written directly and not through printLine, which would strip the line ends inside the text
    // and add another after the CSV.
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
    // An empty selection is not a failure here, whereas find-copy and download-selected return
    // Failed when they have nothing to work on.
    co_return Success;
}

void addFindCopyOptions(QCommandLineParser &parser)
{
    addGalleryArgument(parser);
    parser.addOptions(
        {fromOption, toOption, subfoldersOption, withoutExtensionOption, companionsOption});
}

// Checks the arguments, loads the selection, hands the file names to PhotoCopyService and then
// reports what was missing or ambiguous. Everything that can be checked locally comes before the
// sign-in.
QCoro::Task<int> findCopy(const QCommandLineParser *parser)
{
    const QString command = QStringLiteral("find-copy");
    int code = Success;
    const auto gallery = galleryArgument(parser, command, &code);
    if (!gallery)
        co_return code;
    if (!parser->isSet(fromOption) || !parser->isSet(toOption))
        co_return usageError(command, QStringLiteral("give --from DIR and --to DIR"));
    // Relative paths are resolved against the current directory: run in /photos, "--from raw"
    // becomes /photos/raw. The service and the messages then use the full path.
    const QString from = QFileInfo(parser->value(fromOption)).absoluteFilePath();
    const QString to = QFileInfo(parser->value(toOption)).absoluteFilePath();
    // Only the source has to exist already; the target may be missing, as the help for --to says.
    if (!QFileInfo(from).isDir())
        co_return usageError(command, QStringLiteral("%1 is not a folder").arg(from));

    const auto list = co_await loadSelections(parser, *gallery, &code);
    if (!list)
        co_return code;
    const QStringList names = SelectionExport::fileNames(*list);
    if (names.isEmpty()) {
        printLine(QStringLiteral("No images selected"), stderr);
        co_return Failed;
    }

    FindOptions options;
    options.searchSubfolders = parser->isSet(subfoldersOption);
    options.matchWithoutExtension = parser->isSet(withoutExtensionOption);
    options.includeCompanions = parser->isSet(companionsOption);

    // The selector answers prompts in list order, so the source must stay first and the target
    // second; swapping them would exchange the two folders. It is declared before the service,
    // which holds a pointer to it, and so outlives it.
    PresetDirectorySelector folders({from, to});
    PhotoCopyService service(&folders, ServiceRegistry::instance().find<UserNotifier>(), {});
    service.setFinishPause(std::chrono::milliseconds(0));
    ProgressLine progress;
    QObject::connect(
        &service, &PhotoCopyService::fileCopied, &service,
        [&progress, &service](const QString &target) {
            // current() counts from zero, hence the + 1: with current() at 0 and a total of 12,
            // the line reads "[1/12] copied" and the file name.
            const auto p = service.copyProgressOrEmpty();
            const QString name = QFileInfo(target).fileName();
            progress.show(
                p.current() + 1, p.total(), name,
                QStringLiteral("[%1/%2] copied %3").arg(p.current() + 1).arg(p.total()).arg(name));
        });
    const bool copied = co_await service.findAndCopySelectedImages(names, options);
    // Ends the bar's line first, otherwise the report below would start on the same line as the
    // bar.
    progress.finish();

    // The report is printed before the result is examined, so the user sees the missing and
    // ambiguous names even when the copying failed.
    const QStringList notFound = service.notFoundNames();
    if (!notFound.isEmpty()) {
        printLine(QStringLiteral("Not found (%1):").arg(notFound.size()));
        for (const QString &name : notFound)
            printLine(QStringLiteral("  ") + name);
    }
    // Ambiguous matches are only reported; they do not change the exit code.
    const auto ambiguous = service.ambiguousMatches();
    if (!ambiguous.isEmpty()) {
        printLine(QStringLiteral("Several files matched (the newest was taken):"));
        for (const AmbiguousMatch &match : ambiguous) {
            printLine(QStringLiteral("  %1: took %2")
                          .arg(match.name, match.taken.join(QStringLiteral(", "))));
            for (const QString &other : match.others)
                printLine(QStringLiteral("    not taken: ") + other);
        }
    }
    // A failed copy outranks missing files. With two names not found, the exit code is 1 if
    // copying failed and 5 if it succeeded; with none missing and a successful copy it is 0.
    if (!copied)
        co_return Failed;
    co_return notFound.isEmpty() ? Success : NotAllFound;
}

void addDownloadOptions(QCommandLineParser &parser)
{
    addGalleryArgument(parser);
    parser.addOption(toOption);
}

// Follows the same order as findCopy: arguments first, then sign-in and selection, then the
// transfer. The target folder is passed straight to the service, so no preset folder answers are
// needed.
QCoro::Task<int> downloadSelected(const QCommandLineParser *parser)
{
    const QString command = QStringLiteral("download-selected");
    int code = Success;
    const auto gallery = galleryArgument(parser, command, &code);
    if (!gallery)
        co_return code;
    if (!parser->isSet(toOption))
        co_return usageError(command, QStringLiteral("give --to DIR"));
    const QString to = QFileInfo(parser->value(toOption)).absoluteFilePath();

    const auto list = co_await loadSelections(parser, *gallery, &code);
    if (!list)
        co_return code;
    const QList<DownloadingImage> images = FileDownloadService::downloadListFor(*list);
    // downloadListFor decides which entries can be downloaded, so this can be empty even when the
    // client has selected images.
    if (images.isEmpty()) {
        printLine(QStringLiteral("No selected image can be downloaded"), stderr);
        co_return Failed;
    }

    FileDownloadService service(ServiceRegistry::instance().find<UserNotifier>(), {});
    service.setFinishPause(std::chrono::milliseconds(0));
    ProgressLine progress;
    // Starts at -1 so that the first file, index 0, counts as new.
    int lastIndex = -1;
    QObject::connect(&service, &FileDownloadService::downloadProgressChanged, &service,
                     [&progress, &service, &lastIndex] {
                         const auto p = service.downloadProgressOrEmpty();
                         // The signal can arrive repeatedly for one file, and on a pipe each
                         // show() writes a line, so only a change of index is reported. With 3
                         // files, indexes 0 to 2 print [1/3] to [3/3], and an index of 3 is
                         // ignored because no file belongs to it.
                         if (p.current() == lastIndex || p.current() >= p.total())
                             return;
                         lastIndex = p.current();
                         progress.show(p.current() + 1, p.total(), p.fileName(),
                                       QStringLiteral("[%1/%2] downloading %3")
                                           .arg(p.current() + 1)
                                           .arg(p.total())
                                           .arg(p.fileName()));
                     });
    // The slot above refers to locals of this coroutine, which stay alive in its frame while it is
    // suspended here.
    const bool downloaded = co_await service.downloadFiles(images, to);
    progress.finish();
    // The service said what arrived (or, on stderr, what did not).
    printLine(QStringLiteral("Folder: ") + to);
    co_return downloaded ? Success : Failed;
}

} // namespace

Command selectionsCommand()
{
    // The values fill Command's fields by position: name, arguments, summary, addOptions, run.
    // Reordering the struct's fields means changing each of these initialisers too.
    return {QStringLiteral("selections"), QStringLiteral("GALLERY"),
            QStringLiteral("Print the client's selection as a filter for a photo editor, a file "
                           "list or CSV."),
            &addSelectionsOptions, &selections};
}

Command findCopyCommand()
{
    return {QStringLiteral("find-copy"), QStringLiteral("GALLERY --from DIR --to DIR"),
            QStringLiteral("Find the selected originals on this computer and copy them."),
            &addFindCopyOptions, &findCopy};
}

Command downloadSelectedCommand()
{
    return {QStringLiteral("download-selected"), QStringLiteral("GALLERY --to DIR"),
            QStringLiteral("Download the full-size selected images."), &addDownloadOptions,
            &downloadSelected};
}

} // namespace pivra::cli
