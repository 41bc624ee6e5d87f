#pragma once

#include <QMetaType>
#include <QObject>
#include <QString>

namespace pivra {

// Where an upload run stands: one immutable snapshot, replaced as the run moves on.
class UploadProgress
{
    Q_GADGET
    Q_PROPERTY(int current READ current CONSTANT)
    Q_PROPERTY(int total READ total CONSTANT)
    Q_PROPERTY(double progress READ progress CONSTANT)
    Q_PROPERTY(QString fileName READ fileName CONSTANT)
    Q_PROPERTY(QString status READ status CONSTANT)

public:
    UploadProgress() = default;
    UploadProgress(int current, int total, double progress, QString fileName, QString status)
        : m_current(current)
        , m_total(total)
        , m_progress(progress)
        , m_fileName(std::move(fileName))
        , m_status(std::move(status))
    {}

    int current() const { return m_current; }       // files done so far in this phase
    int total() const { return m_total; }           // files in this phase
    double progress() const { return m_progress; }  // 0 to 1, for the progress bar
    QString fileName() const { return m_fileName; } // the file in hand, or a phase text
    QString status() const { return m_status; }     // "Processing", "Uploading" or "Finished"

    friend bool operator==(const UploadProgress &, const UploadProgress &) = default;

private:
    int m_current = 0;
    int m_total = 0;
    double m_progress = 0;
    QString m_fileName;
    QString m_status;
};

} // namespace pivra

Q_DECLARE_METATYPE(pivra::UploadProgress)
