// pivra-bench-find-copy [--files N] [--wanted N] [--runs N] [--tree DIR]
//
// Times FileLocator::findFiles over a card dump of N files (default 100,000): RAW+JPEG pairs
// with a sidecar for every tenth shot, 500 files to a folder as cameras write them, a few names
// in decomposed Unicode. The tree is made once under DIR (default bench/out/find-copy) and kept
// for later runs. Each search looks for `wanted` names (default 500, a large client selection;
// a tenth of them missing) and is run `runs` times; the median and the fastest are printed.
// Run once before timing so the folder listing is in the page cache, as it is on a studio
// machine that just copied the card.

#include "services/transfers/FileLocator.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>

#include <algorithm>
#include <cstdio>

using namespace pivra;

namespace {

constexpr int filesPerFolder = 500;

QString shotName(int shot)
{
    // Every hundredth shot has an accented name, written decomposed as a Mac writes it.
    if (shot % 100 == 7)
        return QStringLiteral("Cafe\u0301_%1").arg(shot, 6, 10, QLatin1Char('0'));
    return QStringLiteral("IMG_%1").arg(shot, 6, 10, QLatin1Char('0'));
}

// Files of the tree: per shot a .CR2 and a .JPG, and an .xmp for every tenth shot.
bool makeTree(const QString &root, int files)
{
    const QString marker = QDir(root).filePath(QStringLiteral(".complete-%1").arg(files));
    if (QFile::exists(marker))
        return true;
    QDir(root).removeRecursively();
    int made = 0;
    int shot = 0;
    QString folder;
    while (made < files) {
        QStringList names{shotName(shot) + QStringLiteral(".CR2"),
                          shotName(shot) + QStringLiteral(".JPG")};
        if (shot % 10 == 0)
            names << shotName(shot) + QStringLiteral(".xmp");
        // A shot's files stay together in one folder, as a camera writes them.
        const QString shotFolder = QDir(root).filePath(
            QStringLiteral("DCIM/%1CANON").arg(100 + made / filesPerFolder));
        if (shotFolder != folder) {
            folder = shotFolder;
            if (!QDir().mkpath(folder))
                return false;
        }
        for (const QString &name : names) {
            if (made >= files)
                break;
            QFile file(QDir(folder).filePath(name));
            if (!file.open(QIODevice::WriteOnly))
                return false;
            ++made;
        }
        ++shot;
    }
    QFile done(marker);
    return done.open(QIODevice::WriteOnly);
}

struct Figures
{
    double medianMs;
    double bestMs;
    qsizetype found;
    qsizetype notFound;
};

Figures measure(const QStringList &wanted, const QString &root, FindOptions options, int runs)
{
    QList<double> times;
    qsizetype found = 0;
    qsizetype notFound = 0;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer clock;
        clock.start();
        const FileSearchResult result = FileLocator::findFiles(wanted, root, options);
        times << double(clock.nsecsElapsed()) / 1e6;
        found = result.files().size();
        notFound = result.notFound().size();
    }
    std::sort(times.begin(), times.end());
    return {times.at(times.size() / 2), times.first(), found, notFound};
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption filesOption("files", "Files in the tree.", "N", "100000");
    const QCommandLineOption wantedOption("wanted", "Names looked for.", "N", "500");
    const QCommandLineOption runsOption("runs", "Searches per case.", "N", "5");
    const QCommandLineOption treeOption("tree", "Where the tree is made.", "DIR",
                                        QStringLiteral("bench/out/find-copy"));
    parser.addOptions({filesOption, wantedOption, runsOption, treeOption});
    parser.process(app);
    const int files = parser.value(filesOption).toInt();
    const int wantedCount = parser.value(wantedOption).toInt();
    const int runs = qMax(1, parser.value(runsOption).toInt());
    const QString root =
        QDir(parser.value(treeOption)).absoluteFilePath(QStringLiteral("tree-%1").arg(files));

    QTextStream out(stdout);
    out << "making the tree of " << files << " files in " << root << "...\n";
    out.flush();
    if (!makeTree(root, files)) {
        std::fprintf(stderr, "cannot make the tree\n");
        return 1;
    }

    // The client's picks as the gallery names them: NFC, lower-case .jpg; every tenth missing.
    const int shots = files * 10 / 21; // 2.1 files a shot
    QStringList wanted;
    for (int i = 0; i < wantedCount; ++i) {
        const int shot = i % 10 == 9 ? shots + 1000 + i : int(qint64(i) * shots / wantedCount);
        wanted << shotName(shot).normalized(QString::NormalizationForm_C) + QStringLiteral(".jpg");
    }
    // Warm the page cache with one unmeasured walk.
    FileLocator::findFiles(wanted, root, FindOptions{true, false, false});

    struct Case
    {
        const char *name;
        FindOptions options;
    };
    const Case cases[] = {
        {"sub-folders, whole names", {true, false, false}},
        {"sub-folders, without extension", {true, true, false}},
        {"sub-folders, whole names, companions", {true, false, true}},
        {"sub-folders, without extension, companions", {true, true, true}},
    };
    out << "search of " << files << " files for " << wanted.size() << " names, " << runs
        << " runs each (median / fastest):\n";
    for (const Case &c : cases) {
        const Figures f = measure(wanted, root, c.options, runs);
        out << QStringLiteral("  %1  %2 ms / %3 ms   found %4 files, %5 names not found\n")
                   .arg(QString::fromLatin1(c.name).leftJustified(44))
                   .arg(f.medianMs, 7, 'f', 1)
                   .arg(f.bestMs, 7, 'f', 1)
                   .arg(f.found)
                   .arg(f.notFound);
        out.flush();
    }
    return 0;
}
