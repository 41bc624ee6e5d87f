#pragma once

#include <QMetaType>
#include <QObject>
#include <QString>

namespace pivra {

// Where a copy or download run stands: one immutable snapshot, replaced as the run moves on.
class TransferProgress
{
    Q_GADGET
    Q_PROPERTY(int current READ current CONSTANT)
    Q_PROPERTY(int total READ total CONSTANT)
    Q_PROPERTY(double progress READ progress CONSTANT)
    Q_PROPERTY(QString fileName READ fileName CONSTANT)

public:
    TransferProgress() = default;
    TransferProgress(int current, int total, double progress, QString fileName)
        : m_current(current)
        , m_total(total)
        , m_progress(progress)
        , m_fileName(std::move(fileName))
    {}

    // A copy counts the files done so far; a download the index of the file in hand.
    int current() const { return m_current; }
    int total() const { return m_total; }
    double progress() const { return m_progress; }  // 0 to 1, for the progress bar
    QString fileName() const { return m_fileName; } // the file in hand, or a phase text

    friend bool operator==(const TransferProgress &, const TransferProgress &) = default;

private:
    int m_current = 0;
    int m_total = 0;
    double m_progress = 0;
    QString m_fileName;
};

// The copy's bar shows the share of files done; the download's the share of the current file's
// bytes.
using CopyProgress = TransferProgress;
using DownloadProgress = TransferProgress;

} // namespace pivra

Q_DECLARE_METATYPE(pivra::TransferProgress)
