#pragma once

#include <QElapsedTimer>
#include <QIODevice>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <memory>

namespace pivra {

// A shared speed limit for uploads: every file in flight draws its bytes from one budget, so
// the venue's link stays usable whatever the number of files. Off (no limit) by default.
// UI thread only.
class UploadPace : public QObject
{
    Q_OBJECT
public:
    // The process-wide pace of storage uploads.
    static UploadPace *instance();

    // Bytes a second; 0 turns the limit off.
    void setBytesPerSecond(qint64 bytesPerSecond);
    qint64 bytesPerSecond() const { return m_rate; }
    static qint64 bytesPerSecondOfMbps(double mbps) { return qint64(mbps * 1000 * 1000 / 8); }

    // How many bytes may go now, without taking them.
    qint64 available() const;
    // Up to `wanted` bytes that may go now; 0 when the budget is spent (refilled() follows).
    qint64 take(qint64 wanted);

Q_SIGNALS:
    // The budget has bytes again (or the limit was lifted).
    void refilled();

private:
    UploadPace();
    void refill();

    qint64 m_rate = 0;
    double m_budget = 0;
    QElapsedTimer m_clock;
    QTimer m_wake;
};

// Reads a file as fast as the pace allows: a sequential device whose bytes become available as
// the budget grants them. Owns the file.
class PacedFile : public QIODevice
{
    Q_OBJECT
public:
    PacedFile(std::unique_ptr<QIODevice> file, UploadPace *pace, QObject *parent = nullptr);

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override;
    bool atEnd() const override;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    std::unique_ptr<QIODevice> m_file;
    QPointer<UploadPace> m_pace;
};

} // namespace pivra
