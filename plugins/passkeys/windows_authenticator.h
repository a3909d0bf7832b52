#pragma once

#include "authenticator.h"

#include <memory>

namespace passkeys {

// Windows Hello, security keys and phones through the system's WebAuthn API (webauthn.dll, Windows 10 1903
// and later), which shows its own dialogs. The library is loaded from the system folder at run time: a
// Windows without it (and wine, which has none) simply has no authenticator.
class WindowsAuthenticator final : public Authenticator {
public:
    WindowsAuthenticator();
    ~WindowsAuthenticator() override;
    WindowsAuthenticator(const WindowsAuthenticator &) = delete;
    WindowsAuthenticator &operator=(const WindowsAuthenticator &) = delete;

    bool isAvailable() override;
    RegistrationResult makeCredential(const RegistrationRequest &request) override;
    AssertionResult getAssertion(const AssertionRequest &request) override;

private:
    struct Api;
    std::unique_ptr<Api> m_api;
};

} // namespace passkeys
