#pragma once

#include "authenticator.h"

namespace passkeys {

// Security keys over USB (hidraw) and NFC through libfido2. There is no platform authenticator on Linux
// and no phone transport: without a key plugged in, every ceremony fails with NoDevice.
//
// The first key found is used. A key that insists on a PIN fails with PinRequired: this program has no PIN
// entry of its own (keys with built-in verification, and keys without a PIN, work).
class Fido2Authenticator final : public Authenticator {
public:
    Fido2Authenticator();
    bool isAvailable() override;
    RegistrationResult makeCredential(const RegistrationRequest &request) override;
    AssertionResult getAssertion(const AssertionRequest &request) override;
};

} // namespace passkeys
