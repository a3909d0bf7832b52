#include "core/services/secure_token_store.h"

namespace {

std::optional<QString> usable(const QString &token)
{
    QString trimmed = token.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

} // namespace

SecureTokenStore::SecureTokenStore(SecureStorage *storage) : m_storage(storage) {}

QCoro::Task<std::optional<QString>> SecureTokenStore::read()
{
    if (m_memoryToken)
        co_return usable(*m_memoryToken);
    if (!m_storage)
        co_return std::nullopt;
    try {
        const SecureStorage::ReadResult result = co_await m_storage->read(QString::fromLatin1(kKey));
        if (result.status != SecureStorage::Status::Ok)
            co_return std::nullopt;
        co_return usable(result.value);
    } catch (...) {
        // A plugin that throws is a failing store like any other.
        co_return std::nullopt;
    }
}

QCoro::Task<bool> SecureTokenStore::write(QString token)
{
    SecureStorage::Status status = SecureStorage::Status::Unavailable;
    if (m_storage) {
        try {
            status = co_await m_storage->write(QString::fromLatin1(kKey), token);
        } catch (...) {
            status = SecureStorage::Status::Failed;
        }
    }
    if (status == SecureStorage::Status::Ok) {
        m_memoryToken.reset();
        co_return true;
    }
    m_memoryToken = std::move(token);
    co_return false;
}

QCoro::Task<void> SecureTokenStore::remove()
{
    m_memoryToken.reset();
    if (!m_storage)
        co_return;
    try {
        co_await m_storage->remove(QString::fromLatin1(kKey));
    } catch (...) {
    }
}
