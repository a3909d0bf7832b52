#pragma once

// The device side of a WebAuthn ceremony: one make-credential or get-assertion call on an authenticator,
// with everything already decided by the client (relying-party id checked, client data built). Free of Qt on
// purpose, so that the Windows layer builds with nothing but the system's own headers.
//
// Calls block until the reader has answered the authenticator (touch, PIN pad, fingerprint) or the time
// limit ran out; the plugin runs them off the event loop.

#include <cstdint>
#include <exception>
#include <string>
#include <vector>

namespace passkeys {

using Bytes = std::vector<unsigned char>;

enum class UserVerification { Discouraged, Preferred, Required };

struct RegistrationRequest {
    std::string rpId;
    std::string rpName;
    Bytes userId;
    std::string userName;
    std::string userDisplayName;
    // COSE algorithm ids in the relying party's order of preference; the authenticator uses the first one
    // it supports.
    std::vector<int> algorithms;
    std::vector<Bytes> excludeCredentials;
    bool residentKey = false;
    UserVerification userVerification = UserVerification::Preferred;
    // "platform", "cross-platform" or empty for either.
    std::string attachment;
    // The exact client data bytes; the authenticator signs over their SHA-256 hash.
    std::string clientDataJson;
    int timeoutMs = 0;
};

struct RegistrationResult {
    Bytes credentialId;
    // The attestation format ("packed", "fido-u2f", "none", …) and statement (a CBOR-encoded map; empty
    // means none), together with the raw authenticator data.
    std::string fmt;
    Bytes attStmt;
    Bytes authData;
    std::vector<std::string> transports; // "usb", "nfc", "internal", …
    std::string attachment;              // "platform" or "cross-platform"
};

struct AssertionRequest {
    std::string rpId;
    std::vector<Bytes> allowCredentials; // empty: any discoverable credential of the relying party
    UserVerification userVerification = UserVerification::Preferred;
    std::string clientDataJson;
    int timeoutMs = 0;
};

struct AssertionResult {
    Bytes credentialId;
    Bytes authData; // raw
    Bytes signature;
    Bytes userHandle; // empty when the authenticator returned none
    std::string attachment;
};

// Why a ceremony did not produce a result. The plugin turns each reason into the text the reader sees.
class AuthenticatorError : public std::exception {
public:
    enum class Reason {
        NoDevice,              // no authenticator present
        UnsupportedAlgorithm,  // none of the requested algorithms
        UnsupportedAttachment, // asked for a kind of authenticator this platform does not have
        PinRequired,           // the authenticator wants a PIN, which this program does not ask for
        Cancelled,             // the reader declined or closed the dialog
        TimedOut,              // the reader did not answer in time
        AlreadyRegistered,     // an excluded credential lives on this authenticator
        NoCredential,          // no credential of this relying party on the authenticator
        DeviceError,           // anything else; `detail` names it
    };

    explicit AuthenticatorError(Reason reason, std::string detail = {})
        : m_reason(reason), m_detail(std::move(detail))
    {}
    Reason reason() const { return m_reason; }
    // A short technical name of the underlying failure (for example "FIDO_ERR_TX"); never secret data.
    const std::string &detail() const { return m_detail; }
    const char *what() const noexcept override { return m_detail.empty() ? "authenticator failure" : m_detail.c_str(); }

private:
    Reason m_reason;
    std::string m_detail;
};

class Authenticator {
public:
    virtual ~Authenticator() = default;
    // Whether an authenticator can be reached right now (a security key plugged in, the system API present).
    virtual bool isAvailable() = 0;
    // Both throw AuthenticatorError.
    virtual RegistrationResult makeCredential(const RegistrationRequest &request) = 0;
    virtual AssertionResult getAssertion(const AssertionRequest &request) = 0;
};

} // namespace passkeys
