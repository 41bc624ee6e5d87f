#include "data/auth/KeychainBackend.h"

#include "core/LaterDelete.h"
#include <QCoro/QCoroSignal>
#include <qt6keychain/keychain.h>

#include <memory>

namespace pivra {
namespace {

// Starts the job and waits until it reports. The job is deleted by us, not by itself, so its
// report cannot be lost to an early deletion; a job that never reports is left behind (the
// caller's time-out gives up on it).
QCoro::Task<LaterDeleted<QKeychain::Job>> run(QKeychain::Job *job, QString key)
{
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->setKey(key);
    job->start(); // queued by QtKeychain: the report always comes later
    co_await qCoro(job, &QKeychain::Job::finished);
    co_return LaterDeleted<QKeychain::Job>(job);
}

[[noreturn]] void fail(const QKeychain::Job &job, const char *what)
{
    throw StorageUnavailable(QStringLiteral("%1 failed: %2 (code %3)")
                                 .arg(QLatin1String(what), job.errorString())
                                 .arg(int(job.error())));
}

} // namespace

KeychainBackend::KeychainBackend(QString service)
    : m_service(std::move(service))
{}

QCoro::Task<std::optional<QString>> KeychainBackend::read(QString key)
{
    auto job = co_await run(new QKeychain::ReadPasswordJob(m_service), key);
    switch (job->error()) {
    case QKeychain::NoError:
        co_return static_cast<QKeychain::ReadPasswordJob *>(job.get())->textData();
    case QKeychain::EntryNotFound:
        co_return std::nullopt;
    default:
        fail(*job, "reading");
    }
}

QCoro::Task<> KeychainBackend::write(QString key, std::optional<QString> value)
{
    if (value) {
        auto *writeJob = new QKeychain::WritePasswordJob(m_service);
        writeJob->setTextData(*value);
        auto job = co_await run(writeJob, key);
        if (job->error() != QKeychain::NoError)
            fail(*job, "writing");
        co_return;
    }
    auto job = co_await run(new QKeychain::DeletePasswordJob(m_service), key);
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
        fail(*job, "removing");
}

} // namespace pivra
