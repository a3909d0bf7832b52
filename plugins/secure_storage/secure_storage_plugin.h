#pragma once

#include "plugin_export.h"

#include "core/platform/secure_storage.h"

class PluginRegistrar;

// The platform's secret store through QtKeychain: the Secret Service (gnome-keyring, KWallet) on Linux, the
// Credential Manager on Windows. QtKeychain's insecure fallback, which would put the value in a plain
// settings file, is never switched on: without a secret store every operation reports Unavailable and the
// caller keeps the value in memory.
class KeychainSecureStorage : public SecureStorage {
public:
    // Entries live under `service` (one per application), each under its own key.
    explicit KeychainSecureStorage(QString service = QStringLiteral("TidraNews"));

    QCoro::Task<ReadResult> read(QString key) override;
    QCoro::Task<Status> write(QString key, QString value) override;
    QCoro::Task<Status> remove(QString key) override;

    // QtKeychain's error code (QKeychain::Error) as our status.
    static Status statusFor(int keychainError);

private:
    QString m_service;
};

TIDRANEWS_PLUGIN_EXPORT void registerSecureStoragePlugin(const PluginRegistrar &registrar);
