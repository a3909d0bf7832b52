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

QCoro::Task<SecureTokenStore::Lookup> SecureTokenStore::lookup()
{
    using Outcome = Lookup::Outcome;
    const auto answer = [](const QString &value) {
        std::optional<QString> token = usable(value);
        return token ? Lookup{Outcome::Found, std::move(token)} : Lookup{Outcome::Absent, std::nullopt};
    };
    if (m_memoryToken)
        co_return answer(*m_memoryToken);
    if (!m_storage)
        co_return Lookup{};
    try {
        const SecureStorage::ReadResult result = co_await m_storage->read(QString::fromLatin1(kKey));
        switch (result.status) {
        case SecureStorage::Status::Ok:
            co_return answer(result.value);
        case SecureStorage::Status::NotFound:
            co_return Lookup{Outcome::Absent, std::nullopt};
        case SecureStorage::Status::Unavailable:
        case SecureStorage::Status::Failed:
            break;
        }
    } catch (...) {
        // A plugin that throws is a failing store like any other.
    }
    co_return Lookup{};
}

QCoro::Task<std::optional<QString>> SecureTokenStore::read()
{
    co_return (co_await lookup()).token;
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
