#include "data/api/UploadPace.h"

#include <algorithm>
#include <limits>

namespace pivra {
namespace {

// At most a second's bytes is saved up while nothing is sent, so a pause is not followed by a
// long burst above the limit.
constexpr double burstSeconds = 1.0;
// Readers are woken for half a second's bytes at a time: each wake costs the network layer a
// few hops between threads, which small slices would pay too often (measured: 0.05 s slices
// reached 72 % of the limit, 0.5 s slices 95 %).
constexpr double sliceSeconds = 0.5;

} // namespace

UploadPace::UploadPace()
{
    m_clock.start();
    m_wake.setSingleShot(true);
    connect(&m_wake, &QTimer::timeout, this, &UploadPace::refilled);
}

UploadPace *UploadPace::instance()
{
    static auto *pace = new UploadPace();
    return pace;
}

void UploadPace::setBytesPerSecond(qint64 bytesPerSecond)
{
    m_rate = std::max<qint64>(0, bytesPerSecond);
    m_budget = 0;
    m_clock.restart();
    Q_EMIT refilled();
}

void UploadPace::refill()
{
    const double seconds = double(m_clock.nsecsElapsed()) / 1e9;
    m_clock.restart();
    m_budget = std::min(m_budget + seconds * double(m_rate), double(m_rate) * burstSeconds);
}

qint64 UploadPace::available() const
{
    if (m_rate <= 0)
        return std::numeric_limits<qint64>::max();
    const double seconds = double(m_clock.nsecsElapsed()) / 1e9;
    return qint64(std::min(m_budget + seconds * double(m_rate), double(m_rate) * burstSeconds));
}

qint64 UploadPace::take(qint64 wanted)
{
    if (m_rate <= 0)
        return wanted;
    refill();
    const qint64 granted = std::min<qint64>(wanted, qint64(m_budget));
    m_budget -= double(granted);
    if (granted == 0 && !m_wake.isActive()) {
        // Wake the readers once a slice is due, whatever the size of their reads.
        const double missing = double(m_rate) * sliceSeconds - m_budget;
        m_wake.start(std::max(1, int(missing * 1000 / double(m_rate))));
    }
    return granted;
}

PacedFile::PacedFile(std::unique_ptr<QIODevice> file, UploadPace *pace, QObject *parent)
    : QIODevice(parent)
    , m_file(std::move(file))
    , m_pace(pace)
{
    // Unbuffered: every read asks the pace, never a buffer filled ahead of it.
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    connect(pace, &UploadPace::refilled, this, [this] {
        if (!m_file->atEnd())
            Q_EMIT readyRead();
    });
}

qint64 PacedFile::bytesAvailable() const
{
    // Only what a read would be granted now: the network layer must wait for readyRead when
    // the budget is spent, not poll a device that claims bytes it will not give.
    const qint64 remaining = m_file->bytesAvailable();
    const qint64 allowed = m_pace ? std::min(remaining, m_pace->available()) : remaining;
    return QIODevice::bytesAvailable() + allowed;
}

bool PacedFile::atEnd() const
{
    return QIODevice::bytesAvailable() == 0 && m_file->atEnd();
}

qint64 PacedFile::readData(char *data, qint64 maxSize)
{
    if (m_file->atEnd())
        return -1;
    const qint64 granted = m_pace ? m_pace->take(maxSize) : maxSize;
    if (granted <= 0)
        return 0;
    return m_file->read(data, granted);
}

} // namespace pivra
