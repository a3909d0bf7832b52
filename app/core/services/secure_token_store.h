#pragma once

#include "core/platform/secure_storage.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

// The session token, kept in the platform's secret store so the reader stays signed in across runs.
//
// When there is no secret store (no plugin, no Secret Service on the bus, a locked keyring) or it refuses a
// write, the token is held in this object's memory for the rest of the run and nowhere else: never in the
// preferences, never in a file. The reader signs in again at the next start. The token is never logged.
//
// No operation throws; a failing store reads as "signed out", writes as false and deletes as nothing.
class SecureTokenStore {
public:
    static constexpr char kKey[] = "tidranews.auth.token";

    // What asking for the token found. Only `Absent` is an answer that there is none: a store that is missing,
    // locked, crashed or failing says nothing about the session.
    struct Lookup {
        enum class Outcome { Found, Absent, Unavailable };
        Outcome outcome = Outcome::Unavailable;
        std::optional<QString> token; // trimmed; set only when Found
    };

    // `storage` may be null: no secret store on this platform. It must outlive the store.
    explicit SecureTokenStore(SecureStorage *storage);

    QCoro::Task<Lookup> lookup();

    // The stored token, trimmed; nothing when none is stored, when it is blank, or when the store fails.
    QCoro::Task<std::optional<QString>> read();
    // Stores `token` as it is, replacing any earlier one. True when the secret store holds it; false when it
    // only lives in memory for this run.
    QCoro::Task<bool> write(QString token);
    // Removes the token from the secret store and from memory; a failure is ignored.
    QCoro::Task<void> remove();

private:
    SecureStorage *m_storage;
    // A token the secret store could not take. It wins over whatever the store still holds, which is older.
    std::optional<QString> m_memoryToken;
};
