#include "secure_storage_plugin.h"

#ifdef _WIN32
#include "engine_registrar.h"
#endif

#include "core/platform/platform_registry.h"

#include <QCoro/QCoroSignal>
#include <qt6keychain/keychain.h>

#include <memory>

namespace {

// Runs one job to its end. The job is started before waiting; its result arrives through the event loop
// (QtKeychain starts and finishes jobs asynchronously), so the signal is never missed, and the check of
// `done` covers a backend that answers at once all the same.
QCoro::Task<void> run(QKeychain::Job &job)
{
    bool done = false;
    const QMetaObject::Connection watch =
        QObject::connect(&job, &QKeychain::Job::finished, &job, [&done] { done = true; });
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    job.start();
    if (!done)
        co_await qCoro(&job, &QKeychain::Job::finished);
    QObject::disconnect(watch);
}

} // namespace

KeychainSecureStorage::KeychainSecureStorage(QString service) : m_service(std::move(service)) {}

SecureStorage::Status KeychainSecureStorage::statusFor(int keychainError)
{
    switch (keychainError) {
    case QKeychain::NoError:
        return Status::Ok;
    case QKeychain::EntryNotFound:
        return Status::NotFound;
    // No secret store: no backend, none on this platform, or (Secret Service without a session bus, a
    // keyring that is locked or has no default collection) a failure QtKeychain only knows as "other".
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
    case QKeychain::OtherError:
        return Status::Unavailable;
    case QKeychain::CouldNotDeleteEntry:
    case QKeychain::AccessDeniedByUser:
    case QKeychain::AccessDenied:
    default:
        return Status::Failed;
    }
}

// Error texts are not logged: the caller decides, and the value never appears in them anyway.
QCoro::Task<SecureStorage::ReadResult> KeychainSecureStorage::read(QString key)
{
    auto job = std::make_unique<QKeychain::ReadPasswordJob>(m_service);
    job->setKey(key);
    co_await run(*job);
    const Status status = statusFor(job->error());
    if (status != Status::Ok)
        co_return ReadResult{status, {}};
    co_return ReadResult{Status::Ok, job->textData()};
}

QCoro::Task<SecureStorage::Status> KeychainSecureStorage::write(QString key, QString value)
{
    auto job = std::make_unique<QKeychain::WritePasswordJob>(m_service);
    job->setKey(key);
    job->setTextData(value);
    co_await run(*job);
    co_return statusFor(job->error());
}

QCoro::Task<SecureStorage::Status> KeychainSecureStorage::remove(QString key)
{
    auto job = std::make_unique<QKeychain::DeletePasswordJob>(m_service);
    job->setKey(key);
    co_await run(*job);
    const Status status = statusFor(job->error());
    // Removing what is not there leaves the store as wanted.
    co_return status == Status::NotFound ? Status::Ok : status;
}

void registerSecureStoragePlugin(const PluginRegistrar &registrar)
{
    registrar.registry().setSecureStorage(std::make_shared<KeychainSecureStorage>());
}

#ifdef _WIN32
extern "C" void RegisterSecureStoragePlugin(EnginePluginRegistrarRef registrar)
{
    registerThroughEngine(registrar, registerSecureStoragePlugin);
}
#endif
