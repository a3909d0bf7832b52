/*
 * Translates between the JSON of WebAuthn options and responses and the plain structs an
 * authenticator works on, doing checks that a browser would do as the client. Preparing a ceremony
 * settles the relying party first, then decodes the other members and builds the client data. The
 * prepared object must be kept until the answer arrives, since the response functions read it
 * again. Malformed options and malformed device answers both surface as PasskeyErrors. Nothing
 * here talks to a device, and the only lasting state is the policy's address list.
 */
#include "webauthn_client.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>

#include <cbor.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

using passkeys::AuthenticatorError;
using passkeys::Bytes;
using passkeys::UserVerification;

namespace webauthn {

namespace {

// What the reader would otherwise wait for indefinitely; options may ask for less or more within these.
constexpr int kDefaultTimeoutMs = 120000;
constexpr int kMinTimeoutMs = 15000;
constexpr int kMaxTimeoutMs = 600000;
// WebAuthn limits user handles to 64 bytes.
constexpr qsizetype kMaxUserIdBytes = 64;
constexpr int kCoseEs256 = -7;
constexpr int kCoseRs256 = -257;

[[noreturn]] void malformedRequest()
{
    throw PasskeyError(PasskeyError::Kind::Failed, QString::fromUtf8(kMalformedRequest));
}

[[noreturn]] void malformedAnswer()
{
    throw PasskeyError(PasskeyError::Kind::Failed, QString::fromUtf8(kMalformedAnswer));
}

QJsonObject parseOptions(const QString &json)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        malformedRequest();
    return document.object();
}

QJsonObject objectMember(const QJsonObject &object, QLatin1String key)
{
    const QJsonValue value = object.value(key);
    if (!value.isObject())
        malformedRequest();
    return value.toObject();
}

// An optional text member: absent or null gives `fallback`; any other non-text is malformed.
QString textMember(const QJsonObject &object, QLatin1String key, const QString &fallback = {})
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return fallback;
    if (!value.isString())
        malformedRequest();
    return value.toString();
}

// Missing, non-text, undecodable and empty values are all malformed, so callers can count on at
// least one byte.
QByteArray requiredBinary(const QJsonObject &object, QLatin1String key)
{
    const QJsonValue value = object.value(key);
    if (!value.isString())
        malformedRequest();
    const std::optional<QByteArray> bytes = fromBase64Url(value.toString());
    if (!bytes || bytes->isEmpty())
        malformedRequest();
    return *bytes;
}

Bytes toBytes(const QByteArray &bytes)
{
    return Bytes(bytes.begin(), bytes.end());
}

QByteArray fromBytes(const Bytes &bytes)
{
    return QByteArray(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size()));
}

std::string utf8(const QString &text)
{
    return text.toStdString();
}

// Credential descriptors of the public-key type; descriptors of other types are skipped, as browsers do.
std::vector<Bytes> credentialList(const QJsonObject &options, QLatin1String key)
{
    const QJsonValue value = options.value(key);
    if (value.isUndefined() || value.isNull())
        return {};
    if (!value.isArray())
        malformedRequest();
    std::vector<Bytes> ids;
    for (const QJsonValue &entry : value.toArray()) {
        if (!entry.isObject())
            malformedRequest();
        const QJsonObject descriptor = entry.toObject();
        // A descriptor without a type reads as empty text and is skipped too. The id is decoded
        // only after this test, so a bad id in a skipped entry does not fail the request.
        if (textMember(descriptor, QLatin1String("type")) != QLatin1String("public-key"))
            continue;
        ids.push_back(toBytes(requiredBinary(descriptor, QLatin1String("id"))));
    }
    return ids;
}

UserVerification userVerificationFrom(const QString &text)
{
    if (text == QLatin1String("required"))
        return UserVerification::Required;
    if (text == QLatin1String("discouraged"))
        return UserVerification::Discouraged;
    return UserVerification::Preferred;
}

// A missing, non-numeric, zero or negative timeout gives the default. Others are clamped as
// doubles before the cast, so a huge number cannot overflow int: 5000 becomes 15000, and 1e12
// becomes 600000.
int timeoutFrom(const QJsonObject &options)
{
    const QJsonValue value = options.value(QLatin1String("timeout"));
    if (!value.isDouble() || value.toDouble() <= 0)
        return kDefaultTimeoutMs;
    return int(std::clamp(value.toDouble(), double(kMinTimeoutMs), double(kMaxTimeoutMs)));
}

// The relying-party id the options name (or the default one) and the origin the client data will carry.
// Refuses ids that are not this service's before anything else happens.
std::pair<QString, QString> relyingParty(const QJsonValue &idValue, const RelyingPartyPolicy &policy)
{
    QString rpId;
    if (idValue.isUndefined() || idValue.isNull())
        rpId = policy.defaultRpId();
    else if (idValue.isString())
        rpId = idValue.toString();
    else
        malformedRequest();
    // An empty id, whether sent in the options or taken from a policy without addresses, finds no
    // origin and is refused as well.
    const std::optional<QString> origin = policy.originFor(rpId);
    if (!origin)
        throw PasskeyError(PasskeyError::Kind::NotAllowed, QString::fromUtf8(kForeignRelyingParty));
    return {rpId, *origin};
}

QString jsonQuoted(const QString &text)
{
    // The text goes through a one-element array to get Qt's JSON escaping, and the brackets are
    // then cut off: a"b is written as ["a\"b"] and returned as "a\"b".
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

// Punycode and lower case make hosts comparable: "Bücher.example" and "xn--bcher-kva.example" come
// out equal. A host that cannot be converted gives empty text, which mayStandFor refuses.
QString canonicalHost(const QString &host)
{
    return QString::fromLatin1(QUrl::toAce(host)).toLower();
}

QString originOf(const QUrl &address)
{
    QString host = QString::fromLatin1(QUrl::toAce(address.host()));
    if (host.contains(QLatin1Char(':')))
        host = QLatin1Char('[') + host + QLatin1Char(']');
    const int defaultPort = address.scheme() == QLatin1String("https") ? 443 : 80;
    QString origin = address.scheme() + QLatin1String("://") + host.toLower();
    // An origin leaves out the scheme's own port, and relying parties compare origins as text:
    // under https, port 443 is dropped while 8443 adds ":8443" at the end.
    if (address.port() != -1 && address.port() != defaultPort)
        origin += QLatin1Char(':') + QString::number(address.port());
    return origin;
}

// An IPv6 address, or an IPv4 one (no top-level domain is all digits).
bool isAddress(const QString &host)
{
    if (host.contains(QLatin1Char(':')))
        return true;
    const QString last = host.section(QLatin1Char('.'), -1);
    return !last.isEmpty() && std::all_of(last.begin(), last.end(), [](QChar c) { return c.isDigit(); });
}

// Gives up one reference rather than destroying the item outright, so an item lives on while a map
// still holds it.
struct CborDeleter {
    void operator()(cbor_item_t *item) const { cbor_decref(&item); }
};
using CborItem = std::unique_ptr<cbor_item_t, CborDeleter>;

} // namespace

// ---- Relying party ---------------------------------------------------------------------------------------

RelyingPartyPolicy::RelyingPartyPolicy(const QStringList &ownAddresses)
{
    // Addresses that are not valid http or https URLs with a host are dropped without an error.
    // The order is kept, since the default id and the choice of origin both go by the first fit.
    // With no address left, every relying-party id is refused.
    for (const QString &text : ownAddresses) {
        const QUrl address(text.trimmed(), QUrl::StrictMode);
        const QString scheme = address.scheme();
        if (address.isValid() && (scheme == QLatin1String("https") || scheme == QLatin1String("http")) &&
            !address.host().isEmpty())
            m_addresses.append(address);
    }
}

std::optional<QString> RelyingPartyPolicy::originFor(const QString &rpId) const
{
    for (const QUrl &address : m_addresses) {
        // The origin comes from the address, not from the id: for the id "example.org" and an
        // address on "news.example.org", the origin names the news host. If several addresses
        // share the parent domain, the earliest one supplies it.
        if (mayStandFor(rpId, address.host()))
            return originOf(address);
    }
    return std::nullopt;
}

QString RelyingPartyPolicy::defaultRpId() const
{
    return m_addresses.isEmpty() ? QString() : m_addresses.first().host();
}

bool RelyingPartyPolicy::mayStandFor(const QString &rpId, const QString &host)
{
    const QString id = canonicalHost(rpId);
    const QString own = canonicalHost(host);
    if (id.isEmpty() || own.isEmpty())
        return false;
    if (id == own)
        return true;
    // An address has no parent domains: "0.0.1" is no suffix of "127.0.0.1".
    if (isAddress(own))
        return false;
    // The dot in front makes the match start at a label boundary: "ample.org" is not accepted for
    // "news.example.org".
    if (!own.endsWith(QLatin1Char('.') + id))
        return false;
    // A bare top-level label ("com") or a malformed id would make every site of that zone ours.
    return !id.startsWith(QLatin1Char('.')) && !id.endsWith(QLatin1Char('.')) && id.contains(QLatin1Char('.')) &&
           !id.contains(QLatin1String(".."));
}

// ---- Options ---------------------------------------------------------------------------------------------

PreparedRegistration prepareRegistration(const QString &optionsJson, const RelyingPartyPolicy &policy)
{
    const QJsonObject options = parseOptions(optionsJson);
    const QJsonObject rp = objectMember(options, QLatin1String("rp"));
    // Settled before the remaining members are decoded, so a foreign id gives NotAllowed even when
    // the challenge or the user is malformed too.
    const auto [rpId, origin] = relyingParty(rp.value(QLatin1String("id")), policy);
    const QByteArray challenge = requiredBinary(options, QLatin1String("challenge"));

    const QJsonObject user = objectMember(options, QLatin1String("user"));
    const QByteArray userId = requiredBinary(user, QLatin1String("id"));
    if (userId.size() > kMaxUserIdBytes)
        malformedRequest();

    PreparedRegistration prepared;
    passkeys::RegistrationRequest &request = prepared.request;
    request.rpId = utf8(rpId);
    request.rpName = utf8(textMember(rp, QLatin1String("name"), rpId));
    request.userId = toBytes(userId);
    request.userName = utf8(textMember(user, QLatin1String("name")));
    request.userDisplayName = utf8(textMember(user, QLatin1String("displayName"), textMember(user, QLatin1String("name"))));

    const QJsonValue params = options.value(QLatin1String("pubKeyCredParams"));
    if (!params.isArray())
        malformedRequest();
    const QJsonArray paramList = params.toArray();
    for (const QJsonValue &entry : paramList) {
        if (!entry.isObject())
            malformedRequest();
        const QJsonObject param = entry.toObject();
        const QJsonValue alg = param.value(QLatin1String("alg"));
        // An entry of another type, or with a missing or fractional number, is skipped rather than
        // refused, so one odd entry does not spoil the list. -7 passes; -7.5 differs from its
        // truncation -7 and is left out.
        if (textMember(param, QLatin1String("type")) != QLatin1String("public-key") || !alg.isDouble() ||
            alg.toDouble() != std::trunc(alg.toDouble()))
            continue;
        request.algorithms.push_back(int(alg.toDouble()));
    }
    // An empty list means "whatever is usual": ES256, then RS256.
    if (paramList.isEmpty())
        request.algorithms = {kCoseEs256, kCoseRs256};
    // Reached with no algorithms only when the list had entries and none was usable; an empty list
    // was filled just above.
    if (request.algorithms.empty())
        throw toPasskeyError(AuthenticatorError(AuthenticatorError::Reason::UnsupportedAlgorithm));

    request.excludeCredentials = credentialList(options, QLatin1String("excludeCredentials"));

    const QJsonValue selectionValue = options.value(QLatin1String("authenticatorSelection"));
    if (!selectionValue.isUndefined() && !selectionValue.isNull() && !selectionValue.isObject())
        malformedRequest();
    // An absent or null value converts to an empty object, so the reads below yield their
    // defaults: no resident key, Preferred verification and either attachment.
    const QJsonObject selection = selectionValue.toObject();
    const QString residentKey = textMember(selection, QLatin1String("residentKey"));
    // The text member takes precedence, and the boolean requireResidentKey counts only when the
    // text is missing or empty. "preferred" together with a true flag therefore still gives false.
    request.residentKey = residentKey == QLatin1String("required") ||
                          (residentKey.isEmpty() && selection.value(QLatin1String("requireResidentKey")).toBool());
    request.userVerification = userVerificationFrom(textMember(selection, QLatin1String("userVerification")));
    request.attachment = utf8(textMember(selection, QLatin1String("authenticatorAttachment")));

    const QString attestation = textMember(options, QLatin1String("attestation"));
    // Absent, "none" and unknown values all mean anonymous attestation, which makes
    // registrationResponse leave out the device's own statement.
    prepared.anonymousAttestation = attestation != QLatin1String("direct") &&
                                    attestation != QLatin1String("indirect") &&
                                    attestation != QLatin1String("enterprise");

    // The text is fixed from here on: the device works on its hash and registrationResponse
    // returns the same bytes. Rebuilding or reformatting it later would make the relying party's
    // hash differ.
    request.clientDataJson = clientDataJson(QStringLiteral("webauthn.create"), challenge, origin).toStdString();
    request.timeoutMs = timeoutFrom(options);
    return prepared;
}

PreparedAssertion prepareAssertion(const QString &optionsJson, const RelyingPartyPolicy &policy)
{
    const QJsonObject options = parseOptions(optionsJson);
    const auto [rpId, origin] = relyingParty(options.value(QLatin1String("rpId")), policy);
    const QByteArray challenge = requiredBinary(options, QLatin1String("challenge"));

    PreparedAssertion prepared;
    passkeys::AssertionRequest &request = prepared.request;
    request.rpId = utf8(rpId);
    request.allowCredentials = credentialList(options, QLatin1String("allowCredentials"));
    request.userVerification = userVerificationFrom(textMember(options, QLatin1String("userVerification")));
    // The type differs from the one used for registration, so the relying party can tell the
    // client data of the two ceremonies apart.
    request.clientDataJson = clientDataJson(QStringLiteral("webauthn.get"), challenge, origin).toStdString();
    request.timeoutMs = timeoutFrom(options);
    return prepared;
}

// ---- Answers ---------------------------------------------------------------------------------------------

QByteArray attestationObject(const std::string &fmt, const Bytes &attStmt, const Bytes &authData)
{
    CborItem statement;
    if (attStmt.empty()) {
        statement.reset(cbor_new_definite_map(0));
    } else {
        cbor_load_result loaded{};
        statement.reset(cbor_load(attStmt.data(), attStmt.size(), &loaded));
        // The statement must be one map and nothing more. cbor_load stops after the first item, so
        // comparing the bytes read with the size rejects trailing data.
        if (!statement || loaded.error.code != CBOR_ERR_NONE || loaded.read != attStmt.size() ||
            !cbor_isa_map(statement.get()))
            malformedAnswer();
    }

    // Keys in CTAP's canonical order (shorter first), as authenticators and browsers write them.
    CborItem map(cbor_new_definite_map(3));
    CborItem fmtKey(cbor_build_string("fmt"));
    CborItem fmtValue(cbor_build_string(fmt.c_str()));
    CborItem statementKey(cbor_build_string("attStmt"));
    CborItem authDataKey(cbor_build_string("authData"));
    CborItem authDataValue(cbor_build_bytestring(authData.data(), authData.size()));
    // The null tests come first, so that || stops before a missing item reaches cbor_map_add. That
    // call takes references of its own, so the unique_ptrs can drop theirs on return, also when a
    // step fails halfway.
    if (!map || !fmtKey || !fmtValue || !statement || !statementKey || !authDataKey || !authDataValue ||
        !cbor_map_add(map.get(), cbor_pair{fmtKey.get(), fmtValue.get()}) ||
        !cbor_map_add(map.get(), cbor_pair{statementKey.get(), statement.get()}) ||
        !cbor_map_add(map.get(), cbor_pair{authDataKey.get(), authDataValue.get()}))
        malformedAnswer();

    unsigned char *buffer = nullptr;
    size_t capacity = 0;
    const size_t length = cbor_serialize_alloc(map.get(), &buffer, &capacity);
    // libcbor allocates the buffer with malloc by default, hence std::free. The QByteArray below
    // copies the bytes before this owner releases them.
    const std::unique_ptr<unsigned char, decltype(&std::free)> owned(buffer, &std::free);
    if (length == 0)
        malformedAnswer();
    return QByteArray(reinterpret_cast<const char *>(buffer), qsizetype(length));
}

QString registrationResponse(const PreparedRegistration &prepared, const passkeys::RegistrationResult &result)
{
    if (result.credentialId.empty() || result.authData.empty())
        malformedAnswer();
    // A result without a format name is treated as anonymous too, since its statement could not be
    // interpreted. The authenticator data goes out unchanged either way; only the format and the
    // statement are replaced by "none" and an empty map.
    const bool anonymous = prepared.anonymousAttestation || result.fmt.empty();
    const QByteArray attestation = anonymous ? attestationObject("none", {}, result.authData)
                                             : attestationObject(result.fmt, result.attStmt, result.authData);

    const QString id = base64Url(fromBytes(result.credentialId));
    QJsonObject response{
        {QStringLiteral("clientDataJSON"), base64Url(QByteArray::fromStdString(prepared.request.clientDataJson))},
        {QStringLiteral("attestationObject"), base64Url(attestation)},
    };
    if (!result.transports.empty()) {
        QJsonArray transports;
        for (const std::string &transport : result.transports)
            transports.append(QString::fromStdString(transport));
        response.insert(QStringLiteral("transports"), transports);
    }
    QJsonObject credential{
        {QStringLiteral("id"), id},
        {QStringLiteral("rawId"), id},
        {QStringLiteral("type"), QStringLiteral("public-key")},
        {QStringLiteral("response"), response},
        {QStringLiteral("clientExtensionResults"), QJsonObject()},
    };
    if (!result.attachment.empty())
        credential.insert(QStringLiteral("authenticatorAttachment"), QString::fromStdString(result.attachment));
    return QString::fromUtf8(QJsonDocument(credential).toJson(QJsonDocument::Compact));
}

QString assertionResponse(const PreparedAssertion &prepared, const passkeys::AssertionResult &result)
{
    Bytes credentialId = result.credentialId;
    // CTAP lets an authenticator leave the id out when only one credential was allowed.
    if (credentialId.empty() && prepared.request.allowCredentials.size() == 1)
        credentialId = prepared.request.allowCredentials.front();
    // Tested after the fallback, so a missing id is an error only when no credential or several
    // were allowed.
    if (credentialId.empty() || result.authData.empty() || result.signature.empty())
        malformedAnswer();

    const QString id = base64Url(fromBytes(credentialId));
    QJsonObject response{
        {QStringLiteral("clientDataJSON"), base64Url(QByteArray::fromStdString(prepared.request.clientDataJson))},
        {QStringLiteral("authenticatorData"), base64Url(fromBytes(result.authData))},
        {QStringLiteral("signature"), base64Url(fromBytes(result.signature))},
    };
    // An empty handle is left out instead of being sent as empty text, so the receiver can tell
    // that none was given.
    if (!result.userHandle.empty())
        response.insert(QStringLiteral("userHandle"), base64Url(fromBytes(result.userHandle)));
    QJsonObject credential{
        {QStringLiteral("id"), id},
        {QStringLiteral("rawId"), id},
        {QStringLiteral("type"), QStringLiteral("public-key")},
        {QStringLiteral("response"), response},
        {QStringLiteral("clientExtensionResults"), QJsonObject()},
    };
    if (!result.attachment.empty())
        credential.insert(QStringLiteral("authenticatorAttachment"), QString::fromStdString(result.attachment));
    return QString::fromUtf8(QJsonDocument(credential).toJson(QJsonDocument::Compact));
}

// ---- Encodings -------------------------------------------------------------------------------------------

QByteArray clientDataJson(const QString &type, const QByteArray &challenge, const QString &origin)
{
    // Assembled by hand because QJsonObject sorts its keys, which would put "challenge" first,
    // while WebAuthn serialises type, challenge, origin and crossOrigin in this order. The
    // variable parts go through jsonQuoted, so a quote inside them cannot end a string early.
    const QString text = QLatin1String("{\"type\":") + jsonQuoted(type) + QLatin1String(",\"challenge\":") +
                         jsonQuoted(base64Url(challenge)) + QLatin1String(",\"origin\":") + jsonQuoted(origin) +
                         QLatin1String(",\"crossOrigin\":false}");
    return text.toUtf8();
}

QString base64Url(const QByteArray &bytes)
{
    // The single byte 0xFF gives "_w", where standard Base64 would give "/w==".
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

std::optional<QByteArray> fromBase64Url(const QString &text)
{
    QByteArray input = text.toLatin1();
    // toLatin1 replaces characters it cannot hold; converting back and comparing catches them
    // before altered text is decoded.
    if (QString::fromLatin1(input) != text)
        return std::nullopt;
    // One character past a full group carries no whole byte: never the output of an encoder.
    qsizetype significant = input.size();
    while (significant > 0 && input.at(significant - 1) == '=')
        --significant;
    // Padding is not counted, so "_w" and "_w==" both have two significant characters and go on,
    // while "A" and "AAAAA" leave a remainder of 1 and are refused.
    if (significant % 4 == 1)
        return std::nullopt;
    // Without the abort flag Qt would skip illegal characters. With it they are errors, including
    // "+" and "/", which belong to the standard alphabet only.
    const auto result = QByteArray::fromBase64Encoding(
        input, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (result.decodingStatus != QByteArray::Base64DecodingStatus::Ok)
        return std::nullopt;
    return result.decoded;
}

// ---- Failures --------------------------------------------------------------------------------------------

PasskeyError toPasskeyError(const AuthenticatorError &error)
{
    using Kind = PasskeyError::Kind;
    using Reason = AuthenticatorError::Reason;
    // There is no default branch, so a compiler can warn when a new reason has no text. Only
    // DeviceError leaves the switch and shows its detail; the detail that comes with PinRequired
    // is not passed on.
    switch (error.reason()) {
    case Reason::NoDevice:
        return PasskeyError(Kind::NotSupported, QStringLiteral("未找到可用的安全密钥"));
    case Reason::UnsupportedAlgorithm:
        return PasskeyError(Kind::NotSupported, QStringLiteral("安全密钥不支持本服务要求的算法"));
    case Reason::UnsupportedAttachment:
        return PasskeyError(Kind::NotSupported, QStringLiteral("此设备没有本服务要求的 Passkey 验证器"));
    case Reason::PinRequired:
        return PasskeyError(Kind::NotSupported, QStringLiteral("此安全密钥需要输入 PIN，暂不支持"));
    case Reason::Cancelled:
        return PasskeyError(Kind::Cancelled, QStringLiteral("已取消 Passkey 操作"));
    case Reason::TimedOut:
        return PasskeyError(Kind::NotAllowed, QStringLiteral("Passkey 操作已超时"));
    case Reason::AlreadyRegistered:
        return PasskeyError(Kind::NotAllowed, QStringLiteral("此安全密钥已为本账号注册过 Passkey"));
    case Reason::NoCredential:
        return PasskeyError(Kind::NotAllowed, QStringLiteral("此安全密钥上没有本账号的 Passkey"));
    case Reason::DeviceError:
        break;
    }
    const QString detail = QString::fromStdString(error.detail());
    return PasskeyError(Kind::Failed, detail.isEmpty() ? QStringLiteral("安全密钥操作失败")
                                                       : QStringLiteral("安全密钥操作失败（%1）").arg(detail));
}

} // namespace webauthn
