#pragma once

// The client half of WebAuthn, everything but the device: reading the service's options (JSON with
// base64url binary fields), deciding whether the relying party may be served at all, building the client
// data, and writing the authenticator's answer back as the JSON the service verifies.

#include "authenticator.h"
#include "core/platform/passkeys.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace webauthn {

// Which relying-party ids this program signs for: the host of one of the service's own addresses, or a
// registrable suffix of it ("tidranews.com" for "www.tidranews.com"). Anything else is refused before an
// authenticator is asked, so a tampered options reply cannot collect a credential or an assertion for
// another site.
class RelyingPartyPolicy {
public:
    // `ownAddresses`: absolute http(s) addresses, the preferred one first. Invalid ones are ignored.
    explicit RelyingPartyPolicy(const QStringList &ownAddresses);

    // The origin the client data names for `rpId` ("https://www.tidranews.com"), taken from the first own
    // address that `rpId` may stand for; nothing when the id is not ours.
    std::optional<QString> originFor(const QString &rpId) const;
    // The id used when the options name none: the host of the preferred own address ("" without any).
    QString defaultRpId() const;

    // `rpId` equals `host` or is a suffix of it on a label boundary that is not a bare top-level label.
    // Addresses (IPv4/IPv6) only match themselves. Case is ignored.
    static bool mayStandFor(const QString &rpId, const QString &host);

private:
    QList<QUrl> m_addresses;
};

// Options read and checked, ready for the authenticator; the parts the answer needs are kept alongside.
struct PreparedRegistration {
    passkeys::RegistrationRequest request;
    // The relying party asked for no attestation: the answer carries the "none" format.
    bool anonymousAttestation = true;
};

struct PreparedAssertion {
    passkeys::AssertionRequest request;
};

// Both throw PasskeyError: Failed for options that are not valid WebAuthn options, NotAllowed for a
// relying party that is not this service.
PreparedRegistration prepareRegistration(const QString &optionsJson, const RelyingPartyPolicy &policy);
PreparedAssertion prepareAssertion(const QString &optionsJson, const RelyingPartyPolicy &policy);

// The credential as JSON text: `id`, `rawId`, `type`, `response` with `clientDataJSON` and the CBOR
// `attestationObject` (or `authenticatorData`, `signature`, `userHandle`), `clientExtensionResults`.
// Throw PasskeyError (Failed) when the authenticator's answer is unusable.
QString registrationResponse(const PreparedRegistration &prepared, const passkeys::RegistrationResult &result);
QString assertionResponse(const PreparedAssertion &prepared, const passkeys::AssertionResult &result);

// The attestation object: the CBOR map {"fmt", "attStmt", "authData"}. `attStmt` is CBOR-encoded itself
// (empty for an empty map). Throws PasskeyError (Failed) when `attStmt` is not one well-formed CBOR map.
QByteArray attestationObject(const std::string &fmt, const passkeys::Bytes &attStmt, const passkeys::Bytes &authData);

// The client data as browsers write it: type, challenge, origin, crossOrigin, in that order.
QByteArray clientDataJson(const QString &type, const QByteArray &challenge, const QString &origin);

// base64url without padding, and its strict reading (padding optional, nothing outside the alphabet).
QString base64Url(const QByteArray &bytes);
std::optional<QByteArray> fromBase64Url(const QString &text);

// The text and kind a reader sees for an authenticator's failure.
PasskeyError toPasskeyError(const passkeys::AuthenticatorError &error);

// Texts of the failures raised here, in the system's language.
inline constexpr char kMalformedRequest[] = "Passkey 请求格式错误";
inline constexpr char kForeignRelyingParty[] = "Passkey 请求的网站不是本服务";
inline constexpr char kMalformedAnswer[] = "安全密钥返回的数据无效";

} // namespace webauthn
