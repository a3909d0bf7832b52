#pragma once

#include "plugin_export.h"

#include "authenticator.h"
#include "core/platform/passkeys.h"
#include "webauthn_client.h"

#include <memory>

class PluginRegistrar;

// The platform's WebAuthn authenticator behind the application's Passkeys interface: security keys through
// libfido2 on Linux, the system WebAuthn API on Windows. Options are checked (relying party included)
// before a device is asked; device calls run off the event loop, since they wait for the reader.
class PlatformPasskeys final : public Passkeys {
public:
    PlatformPasskeys(std::shared_ptr<passkeys::Authenticator> authenticator, webauthn::RelyingPartyPolicy policy);

    bool isSupported() const override;
    QCoro::Task<QString> registerCredential(QString optionsJson) override;
    QCoro::Task<QString> authenticate(QString optionsJson) override;

    // The service's own addresses from the build: the public web address, then the backend's base address.
    static webauthn::RelyingPartyPolicy buildPolicy();
    // This platform's authenticator.
    static std::shared_ptr<passkeys::Authenticator> systemAuthenticator();

private:
    std::shared_ptr<passkeys::Authenticator> m_authenticator;
    webauthn::RelyingPartyPolicy m_policy;
};

TIDRANEWS_PLUGIN_EXPORT void registerPasskeysPlugin(const PluginRegistrar &registrar);
