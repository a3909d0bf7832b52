/*
 * Drives the passkey plugin with a scripted authenticator in place of a security key, then checks
 * both sides of each ceremony: the request that reaches the authenticator and the JSON answer or
 * error that comes back. A test builds browser-style options as JSON, passes them through
 * registerCredential or authenticate, and lets run() turn the finished coroutine into a plain
 * value or failure text. The fake's recorded requests show whether the authenticator was reached,
 * which is how the refusal tests prove that checks come first. init() rebuilds fake and plugin, so
 * recorded calls and scripted answers never carry over. The last test uses the system
 * authenticator instead and is skipped when a key is present.
 */
#include "passkeys/passkeys_plugin.h"
#include "passkeys/webauthn_client.h"

#include "build_config.h"
#include "core/platform/platform_registry.h"
#include "core/platform/plugin_names.h"
#include "support/await_task.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <cbor.h>

#include <memory>

using passkeys::AuthenticatorError;
using passkeys::Bytes;

namespace {

// The policy under test is built from these two. The first one supplies the default relying party
// id, and origins are expected without its trailing slash, while the port of the second one stays
// in its origin.
const QStringList kOwnAddresses{QStringLiteral("https://www.tidranews.com/"), QStringLiteral("http://127.0.0.1:8080")};
// The bytes are picked to exercise the URL alphabet: the first three, 00 fb ff, encode to "APv_",
// where plain base64 would write a slash at the end.
const QByteArray kChallenge = QByteArray::fromHex("00fbff10203040506070809a0b0c0d0e0f5a");
// The explicit length keeps this a byte string: six letters and digits plus ff fe, eight in all.
// The last two are not valid UTF-8, so a detour through text would damage the id.
const QByteArray kUserId = QByteArray("user-7\xff\xfe", 8);
// Has a zero byte in the middle, so code that treats it as a C string would cut it short. Its
// seven bytes encode to "wP_uAPv_AQ", with two padding characters dropped.
const QByteArray kCredentialId = QByteArray::fromHex("c0ffee00fbff01");
// 37 bytes that the tests treat as opaque: they must come out of both ceremonies exactly as the
// authenticator gave them.
const QByteArray kAuthData = QByteArray::fromHex("49960de5880e8c687434170f6476605b8fe4aeb9a28632c7995cf3ba831d9763"
                                                 "4500000001");
const QByteArray kSignature = QByteArray::fromHex("3045022100ab");

// Empty input gives an empty vector, which is how assertionAnswer scripts a missing id or user
// handle.
Bytes bytes(const QByteArray &data)
{
    return Bytes(data.begin(), data.end());
}

// Copies the bytes, so the result stays valid after the vector is gone.
QByteArray qbytes(const Bytes &data)
{
    return QByteArray(reinterpret_cast<const char *>(data.data()), qsizetype(data.size()));
}

// Builds the unpadded URL-safe form independently of webauthn::base64Url, so expectations do not
// lean on the code under test.
QString b64(const QByteArray &data)
{
    return QString::fromLatin1(data.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// Decodes leniently: Qt skips characters outside the alphabet unless told to abort, and a missing
// value becomes an empty array. Matching bytes therefore do not prove that the text was well
// formed, which is why isStrictBase64Url is checked separately.
QByteArray unb64(const QJsonValue &value)
{
    return QByteArray::fromBase64(value.toString().toLatin1(), QByteArray::Base64UrlEncoding);
}

QString text(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Text that is not a JSON object gives an empty object, so a bad answer shows up as a failed
// comparison of its members.
QJsonObject parse(const QString &json)
{
    return QJsonDocument::fromJson(json.toUtf8()).object();
}

// A valid set of registration options, built anew on each call so that a test can alter its copy.
// The entry of an unknown type sits between the two usable algorithms to show that it is skipped
// without disturbing their order. There is no "attestation" member, which makes this the "no
// preference" case.
QJsonObject creationOptions()
{
    return QJsonObject{
        {"rp", QJsonObject{{"id", "tidranews.com"}, {"name", "TidraNews"}}},
        {"user", QJsonObject{{"id", b64(kUserId)}, {"name", "li@example.com"}, {"displayName", "Li Wei"}}},
        {"challenge", b64(kChallenge)},
        {"pubKeyCredParams", QJsonArray{QJsonObject{{"type", "public-key"}, {"alg", -8}},
                                        QJsonObject{{"type", "future-kind"}, {"alg", -9}},
                                        QJsonObject{{"type", "public-key"}, {"alg", -7}}}},
        {"timeout", 60000},
        {"excludeCredentials", QJsonArray{QJsonObject{{"type", "public-key"}, {"id", b64("old-cred")}}}},
        {"authenticatorSelection", QJsonObject{{"residentKey", "required"}, {"userVerification", "required"}}},
    };
}

// The counterpart for signing in. User verification differs from creationOptions() so that a fixed
// value in the plugin would be noticed, and kCredentialId comes first because assertionAnswer
// shortens the list from the end.
QJsonObject requestOptions()
{
    return QJsonObject{
        {"challenge", b64(kChallenge)},
        {"rpId", "tidranews.com"},
        {"timeout", 60000},
        {"allowCredentials", QJsonArray{QJsonObject{{"type", "public-key"}, {"id", b64(kCredentialId)}},
                                        QJsonObject{{"type", "public-key"}, {"id", b64("second")}}}},
        {"userVerification", "discouraged"},
    };
}

// The result is compared byte for byte, so member order and the lack of blanks matter, not just
// the JSON content. The three values go into a single arg() call, which replaces the markers in
// one pass and leaves percent signs inside a value alone.
QByteArray expectedClientData(const char *type, const QString &origin)
{
    return QStringLiteral(R"({"type":"%1","challenge":"%2","origin":"%3","crossOrigin":false})")
        .arg(QLatin1String(type), b64(kChallenge), origin)
        .toUtf8();
}

// A CBOR attestation statement as a packed-format authenticator writes it: {"alg": -7, "sig": bytes}.
Bytes packedStatement()
{
    // A definite map has a fixed capacity; two matches the two pairs added below.
    cbor_item_t *map = cbor_new_definite_map(2);
    // cbor_map_add takes its own reference to key and value. cbor_move gives up the builder's
    // reference, so the map ends up as sole owner and nothing leaks. CBOR stores a negative
    // integer as -1 - n, hence 6 for -7.
    cbor_map_add(map, cbor_pair{cbor_move(cbor_build_string("alg")), cbor_move(cbor_build_negint8(6))});
    cbor_map_add(map, cbor_pair{cbor_move(cbor_build_string("sig")),
                                cbor_move(cbor_build_bytestring(
                                    reinterpret_cast<const unsigned char *>(kSignature.constData()),
                                    size_t(kSignature.size())))});
    unsigned char *buffer = nullptr;
    size_t capacity = 0;
    // Allocates the buffer itself and returns the encoded length. Capacity may be larger, so only
    // the length is used for the copy.
    const size_t length = cbor_serialize_alloc(map, &buffer, &capacity);
    Bytes encoded(buffer, buffer + length);
    // The buffer belongs to the caller and is released only after its bytes were copied into the
    // result.
    free(buffer);
    // Dropping the last reference also releases the keys and values held by the map.
    cbor_decref(&map);
    return encoded;
}

// libcbor strings carry no terminating zero, so the length has to be passed along. The item must
// be a definite text string; callers check the type first where it is in doubt.
QString cborText(const cbor_item_t *item)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(cbor_string_handle(item)),
                             qsizetype(cbor_string_length(item)));
}

// A software stand-in for the security key: records what it was asked and answers as scripted.
class FakeAuthenticator : public passkeys::Authenticator {
public:
    bool isAvailable() override { return available; }
    passkeys::RegistrationResult makeCredential(const passkeys::RegistrationRequest &request) override
    {
        // Recorded before the scripted failure is thrown, so an attempt that fails still counts as
        // having reached the authenticator.
        registrations.push_back(request);
        if (failure)
            throw AuthenticatorError(*failure, failureDetail);
        return registration;
    }
    passkeys::AssertionResult getAssertion(const passkeys::AssertionRequest &request) override
    {
        // Same order as in makeCredential: record first, then fail or answer.
        assertions.push_back(request);
        if (failure)
            throw AuthenticatorError(*failure, failureDetail);
        return assertion;
    }

    bool available = true;
    // While unset, both methods answer with the members below; once set, both throw until the next
    // init().
    std::optional<AuthenticatorError::Reason> failure;
    std::string failureDetail;
    // The fake offers a "packed" statement no matter what the options ask for. Whether it reaches
    // the service is the plugin's decision, and that is what the conveyance rows look at.
    passkeys::RegistrationResult registration{bytes(kCredentialId), "packed", packedStatement(), bytes(kAuthData),
                                              {"usb"}, "cross-platform"};
    passkeys::AssertionResult assertion{bytes(kCredentialId), bytes(kAuthData), bytes(kSignature), bytes(kUserId),
                                        "cross-platform"};
    // The tests read these after the call. Their sizes tell "refused beforehand" from "asked and
    // failed".
    std::vector<passkeys::RegistrationRequest> registrations;
    std::vector<passkeys::AssertionRequest> assertions;
};

// A coroutine's result flattened into two strings, so that a mismatch in QCOMPARE prints something
// readable.
struct Outcome {
    QString value;
    QString failure; // "kind|message", empty on success
};

// Waits for the task and sorts its end into one of four forms: a value, "unfinished",
// "kind|message" for a PasskeyError, or "other|what" for another standard exception.
Outcome run(QCoro::Task<QString> task)
{
    const auto outcome = awaitTask(std::move(task));
    // Has to come first: a task that did not finish has neither a value nor an error to look at.
    if (!outcome.finished)
        return {{}, QStringLiteral("unfinished")};
    if (!outcome.error)
        return {*outcome.value, {}};
    try {
        // Rethrowing is the way to learn the type behind an exception_ptr. The handlers are tried
        // in order, so a PasskeyError keeps its kind and the rest fall through to the "other"
        // form.
        std::rethrow_exception(outcome.error);
    } catch (const PasskeyError &e) {
        return {{}, QStringLiteral("%1|%2").arg(int(e.kind())).arg(e.message())};
    } catch (const std::exception &e) {
        return {{}, QStringLiteral("other|%1").arg(QString::fromUtf8(e.what()))};
    }
}

// Writes an expected error in the same "kind|message" form that run() produces; the two formats
// must change together.
QString failure(PasskeyError::Kind kind, const char *message)
{
    return QStringLiteral("%1|%2").arg(int(kind)).arg(QString::fromUtf8(message));
}

// Rejects padding and the two characters that only plain base64 uses: "-_8" passes, "+/8=" does
// not. It looks at nothing else, so an empty string passes as well.
bool isStrictBase64Url(const QString &value)
{
    return !value.contains(QLatin1Char('=')) && !value.contains(QLatin1Char('+')) &&
           !value.contains(QLatin1Char('/'));
}

} // namespace

// Qt Test runs a slot once for each row of the slot with the same name and the suffix _data, and
// calls init() before every such run.
class PasskeysTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // The test keeps its own pointer to the fake, so it can script answers before the call and
        // read the recorded requests afterwards.
        m_fake = std::make_shared<FakeAuthenticator>();
        m_passkeys = std::make_unique<PlatformPasskeys>(m_fake, webauthn::RelyingPartyPolicy(kOwnAddresses));
    }

    void registrationAsksTheAuthenticatorWithTheCheckedOptions();
    void registrationAnswerCarriesTheAttestationObject_data();
    void registrationAnswerCarriesTheAttestationObject();
    void assertionAnswer_data();
    void assertionAnswer();
    void relyingPartyIsCheckedBeforeTheAuthenticator_data();
    void relyingPartyIsCheckedBeforeTheAuthenticator();
    void buildPolicyServesThePublicWebAddress();
    void malformedOptionsAreRefused_data();
    void malformedOptionsAreRefused();
    void authenticatorFailuresReachTheCaller_data();
    void authenticatorFailuresReachTheCaller();
    void base64Url_data();
    void base64Url();
    void withoutASecurityKeyEveryCeremonyFailsCleanly();

private:
    std::shared_ptr<FakeAuthenticator> m_fake;
    std::unique_ptr<PlatformPasskeys> m_passkeys;
};

// Follows one valid registration from the options text to the request, member by member, to show
// that nothing is lost or altered on the way.
void PasskeysTest::registrationAsksTheAuthenticatorWithTheCheckedOptions()
{
    const Outcome outcome = run(m_passkeys->registerCredential(text(creationOptions())));
    QCOMPARE(outcome.failure, QString());
    QCOMPARE(m_fake->registrations.size(), size_t(1));

    const passkeys::RegistrationRequest &request = m_fake->registrations.front();
    QCOMPARE(QString::fromStdString(request.rpId), QStringLiteral("tidranews.com"));
    QCOMPARE(QString::fromStdString(request.rpName), QStringLiteral("TidraNews"));
    QCOMPARE(qbytes(request.userId), kUserId);
    QCOMPARE(QString::fromStdString(request.userName), QStringLiteral("li@example.com"));
    QCOMPARE(QString::fromStdString(request.userDisplayName), QStringLiteral("Li Wei"));
    // The unknown "future-kind" entry with -9 is gone, and -8 still precedes -7, because the order
    // of the list expresses the service's preference.
    QCOMPARE(request.algorithms, (std::vector<int>{-8, -7}));
    QCOMPARE(request.excludeCredentials, (std::vector<Bytes>{bytes("old-cred")}));
    QVERIFY(request.residentKey);
    QVERIFY(request.userVerification == passkeys::UserVerification::Required);
    QCOMPARE(request.timeoutMs, 60000);
    // The authenticator hashes exactly the client data that the answer hands the service.
    QCOMPARE(QByteArray::fromStdString(request.clientDataJson),
             expectedClientData("webauthn.create", QStringLiteral("https://www.tidranews.com")));
    const QJsonObject response = parse(outcome.value).value("response").toObject();
    // Answer and request must hold identical bytes. If the JSON were built a second time with any
    // difference, the service would compute another hash than the one that was signed.
    QCOMPARE(unb64(response.value("clientDataJSON")), QByteArray::fromStdString(request.clientDataJson));
}

void PasskeysTest::registrationAnswerCarriesTheAttestationObject_data()
{
    QTest::addColumn<QJsonValue>("conveyance");
    QTest::addColumn<QString>("fmt");

    // Undefined stands for a member left out of the options altogether, as opposed to one that
    // spells out "none".
    QTest::newRow("no preference: none") << QJsonValue(QJsonValue::Undefined) << QStringLiteral("none");
    QTest::newRow("none") << QJsonValue("none") << QStringLiteral("none");
    QTest::newRow("direct: the key's own") << QJsonValue("direct") << QStringLiteral("packed");
    QTest::newRow("enterprise: the key's own") << QJsonValue("enterprise") << QStringLiteral("packed");
}

// Checks the JSON envelope first, then takes the binary attestation object apart with libcbor
// instead of trusting the plugin's own encoder.
void PasskeysTest::registrationAnswerCarriesTheAttestationObject()
{
    QFETCH(QJsonValue, conveyance);
    QFETCH(QString, fmt);

    QJsonObject options = creationOptions();
    if (!conveyance.isUndefined())
        options.insert("attestation", conveyance);
    const Outcome outcome = run(m_passkeys->registerCredential(text(options)));
    QCOMPARE(outcome.failure, QString());

    const QJsonObject credential = parse(outcome.value);
    QCOMPARE(credential.value("id").toString(), b64(kCredentialId));
    QCOMPARE(credential.value("rawId").toString(), b64(kCredentialId));
    QCOMPARE(credential.value("type").toString(), QStringLiteral("public-key"));
    QCOMPARE(credential.value("authenticatorAttachment").toString(), QStringLiteral("cross-platform"));
    // toObject() turns a missing member into an empty object too, so isObject() is needed to prove
    // that the member is really there.
    QVERIFY(credential.value("clientExtensionResults").isObject());
    QVERIFY(credential.value("clientExtensionResults").toObject().isEmpty());
    const QJsonObject response = credential.value("response").toObject();
    QCOMPARE(response.value("transports").toArray(), QJsonArray{"usb"});
    for (const QString key : {"clientDataJSON", "attestationObject"})
        QVERIFY2(isStrictBase64Url(response.value(key).toString()), qPrintable(key));
    QVERIFY(isStrictBase64Url(credential.value("id").toString()));

    // The attestation object, read back with libcbor: a definite map fmt, attStmt, authData in that order.
    const QByteArray encoded = unb64(response.value("attestationObject"));
    cbor_load_result loaded{};
    cbor_item_t *root = cbor_load(reinterpret_cast<const unsigned char *>(encoded.constData()), size_t(encoded.size()),
                                  &loaded);
    // Must precede the guard below, which would otherwise release a null item.
    QVERIFY(root);
    // A failed QCOMPARE or QVERIFY returns from the function at once; the guard releases the
    // decoded tree on those paths as well.
    const auto release = qScopeGuard([&] { cbor_decref(&root); });
    QCOMPARE(loaded.error.code, CBOR_ERR_NONE);
    // Everything was consumed, so no stray bytes follow the map.
    QCOMPARE(loaded.read, size_t(encoded.size()));
    QVERIFY(cbor_isa_map(root) && cbor_map_is_definite(root));
    QCOMPARE(cbor_map_size(root), size_t(3));
    // Borrowed from root and valid until the guard runs. The checks on type and size above make
    // indexes 0 to 2 legal here.
    const cbor_pair *pairs = cbor_map_handle(root);
    QStringList keys;
    for (size_t i = 0; i < 3; ++i) {
        QVERIFY(cbor_isa_string(pairs[i].key));
        keys << cborText(pairs[i].key);
    }
    QCOMPARE(keys, (QStringList{"fmt", "attStmt", "authData"}));

    QVERIFY(cbor_isa_string(pairs[0].value));
    QCOMPARE(cborText(pairs[0].value), fmt);

    QVERIFY(cbor_isa_map(pairs[1].value));
    // For "none" the fake's packed statement has to be dropped in favour of an empty map, while
    // the map itself must still be present.
    if (fmt == QLatin1String("none")) {
        QCOMPARE(cbor_map_size(pairs[1].value), size_t(0));
    } else {
        // The key's statement is carried as it was, not re-encoded as something else.
        QCOMPARE(cbor_map_size(pairs[1].value), size_t(2));
        const cbor_pair *statement = cbor_map_handle(pairs[1].value);
        QCOMPARE(cborText(statement[0].key), QStringLiteral("alg"));
        // cbor_get_int returns the stored magnitude without its sign, so the type check is what
        // tells -7 from a plain 6.
        QVERIFY(cbor_isa_negint(statement[0].value));
        QCOMPARE(cbor_get_int(statement[0].value), uint64_t(6)); // -1 - 6 = -7
        QCOMPARE(cborText(statement[1].key), QStringLiteral("sig"));
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(cbor_bytestring_handle(statement[1].value)),
                            qsizetype(cbor_bytestring_length(statement[1].value))),
                 kSignature);
    }

    // The authenticator data is the same in each row: dropping the statement must not touch it.
    QVERIFY(cbor_isa_bytestring(pairs[2].value));
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(cbor_bytestring_handle(pairs[2].value)),
                        qsizetype(cbor_bytestring_length(pairs[2].value))),
             kAuthData);
}

void PasskeysTest::assertionAnswer_data()
{
    QTest::addColumn<QByteArray>("returnedId");
    QTest::addColumn<QByteArray>("userHandle");
    QTest::addColumn<int>("allowed"); // how many of the two allowed credentials the options keep
    QTest::addColumn<QByteArray>("expectedId");

    // The fake returns its id, and the answer repeats it in both "id" and "rawId".
    QTest::newRow("all fields") << kCredentialId << kUserId << 2 << kCredentialId;
    QTest::newRow("no user handle") << kCredentialId << QByteArray() << 2 << kCredentialId;
    // With a single allowed credential there is only one that can have signed, so the answer takes
    // its id from the options when the authenticator leaves it out.
    QTest::newRow("id left out, one allowed") << QByteArray() << kUserId << 1 << kCredentialId;
}

void PasskeysTest::assertionAnswer()
{
    QFETCH(QByteArray, returnedId);
    QFETCH(QByteArray, userHandle);
    QFETCH(int, allowed);
    QFETCH(QByteArray, expectedId);

    QJsonObject options = requestOptions();
    QJsonArray allowList = options.value("allowCredentials").toArray();
    // Shortening from the end keeps kCredentialId, the first entry, which the checks below rely
    // on.
    while (allowList.size() > allowed)
        allowList.removeLast();
    options.insert("allowCredentials", allowList);
    // Replaces parts of the fake's default answer; an empty column becomes an empty vector,
    // meaning "not returned".
    m_fake->assertion.credentialId = bytes(returnedId);
    m_fake->assertion.userHandle = bytes(userHandle);

    const Outcome outcome = run(m_passkeys->authenticate(text(options)));
    QCOMPARE(outcome.failure, QString());

    QCOMPARE(m_fake->assertions.size(), size_t(1));
    const passkeys::AssertionRequest &request = m_fake->assertions.front();
    QCOMPARE(QString::fromStdString(request.rpId), QStringLiteral("tidranews.com"));
    QCOMPARE(request.allowCredentials.size(), size_t(allowed));
    QCOMPARE(qbytes(request.allowCredentials.front()), kCredentialId);
    QVERIFY(request.userVerification == passkeys::UserVerification::Discouraged);
    QCOMPARE(QByteArray::fromStdString(request.clientDataJson),
             expectedClientData("webauthn.get", QStringLiteral("https://www.tidranews.com")));

    const QJsonObject credential = parse(outcome.value);
    QCOMPARE(credential.value("id").toString(), b64(expectedId));
    QCOMPARE(credential.value("rawId").toString(), b64(expectedId));
    QCOMPARE(credential.value("type").toString(), QStringLiteral("public-key"));
    QVERIFY(credential.value("clientExtensionResults").toObject().isEmpty());
    const QJsonObject response = credential.value("response").toObject();
    QCOMPARE(unb64(response.value("clientDataJSON")), QByteArray::fromStdString(request.clientDataJson));
    QCOMPARE(unb64(response.value("authenticatorData")), kAuthData);
    QCOMPARE(unb64(response.value("signature")), kSignature);
    // Without a user handle the member must be absent, not present with an empty string.
    QCOMPARE(response.contains("userHandle"), !userHandle.isEmpty());
    if (!userHandle.isEmpty())
        QCOMPARE(unb64(response.value("userHandle")), userHandle);
    for (const QString key : {"clientDataJSON", "authenticatorData", "signature"})
        QVERIFY2(isStrictBase64Url(response.value(key).toString()), qPrintable(key));
}

// Each row gives an rp id and the origin expected in the client data. The id has to be the host of
// an own address or a parent domain of it, and the origin is always that of the matching own
// address, never something built from the id.
void PasskeysTest::relyingPartyIsCheckedBeforeTheAuthenticator_data()
{
    QTest::addColumn<QJsonValue>("rpId");
    QTest::addColumn<QString>("origin"); // empty: refused

    const QString web = QStringLiteral("https://www.tidranews.com");
    QTest::newRow("own host") << QJsonValue("www.tidranews.com") << web;
    QTest::newRow("registrable suffix") << QJsonValue("tidranews.com") << web;
    QTest::newRow("case ignored") << QJsonValue("TidraNews.COM") << web;
    // Left out, the id falls back to the host of the first own address. The last row differs: an
    // id that is present but empty is refused.
    QTest::newRow("not named: own host") << QJsonValue(QJsonValue::Undefined) << web;
    // An IP address is accepted only as a whole, and its origin keeps scheme and port. The "0.0.1"
    // row further down shows why: it follows a dot in the address, yet addresses have no parent
    // domains.
    QTest::newRow("backend address") << QJsonValue("127.0.0.1") << QStringLiteral("http://127.0.0.1:8080");
    QTest::newRow("other host") << QJsonValue("example.com") << QString();
    QTest::newRow("look-alike prefix") << QJsonValue("evil-tidranews.com") << QString();
    QTest::newRow("own name inside another") << QJsonValue("tidranews.com.evil.com") << QString();
    // The text is a true suffix of the own host, but it starts inside the label "www". A bare
    // endsWith() would let it through; a match has to begin right after a dot.
    QTest::newRow("not on a label boundary") << QJsonValue("ww.tidranews.com") << QString();
    QTest::newRow("below the own host") << QJsonValue("login.www.tidranews.com") << QString();
    // This one does begin after a dot, so the label rule alone would accept it. A single top-level
    // label is refused nonetheless.
    QTest::newRow("top-level label") << QJsonValue("com") << QString();
    QTest::newRow("leading dot") << QJsonValue(".tidranews.com") << QString();
    QTest::newRow("trailing dot") << QJsonValue("tidranews.com.") << QString();
    QTest::newRow("part of an address") << QJsonValue("0.0.1") << QString();
    QTest::newRow("with a port") << QJsonValue("tidranews.com:443") << QString();
    QTest::newRow("empty") << QJsonValue("") << QString();
}

// Runs both ceremonies with the same id, since registration reads it from rp.id and sign-in from
// rpId, and both must come to the same verdict.
void PasskeysTest::relyingPartyIsCheckedBeforeTheAuthenticator()
{
    QFETCH(QJsonValue, rpId);
    QFETCH(QString, origin);

    QJsonObject creation = creationOptions();
    QJsonObject rp = creation.value("rp").toObject();
    // Removed first so that an undefined column leaves the member out entirely.
    rp.remove("id");
    if (!rpId.isUndefined())
        rp.insert("id", rpId);
    creation.insert("rp", rp);
    QJsonObject request = requestOptions();
    request.remove("rpId");
    if (!rpId.isUndefined())
        request.insert("rpId", rpId);

    const Outcome registered = run(m_passkeys->registerCredential(text(creation)));
    const Outcome asserted = run(m_passkeys->authenticate(text(request)));

    if (origin.isEmpty()) {
        const QString refused = failure(PasskeyError::Kind::NotAllowed, webauthn::kForeignRelyingParty);
        QCOMPARE(registered.failure, refused);
        QCOMPARE(asserted.failure, refused);
        // The error alone would not show when the refusal happened; the empty records prove that
        // the authenticator was never asked.
        QCOMPARE(m_fake->registrations.size(), size_t(0));
        QCOMPARE(m_fake->assertions.size(), size_t(0));
        return;
    }
    QCOMPARE(registered.failure, QString());
    QCOMPARE(asserted.failure, QString());
    QCOMPARE(QByteArray::fromStdString(m_fake->registrations.front().clientDataJson),
             expectedClientData("webauthn.create", origin));
    QCOMPARE(QByteArray::fromStdString(m_fake->assertions.front().clientDataJson),
             expectedClientData("webauthn.get", origin));
    const QString expectedRp = rpId.isUndefined() ? QStringLiteral("www.tidranews.com") : rpId.toString();
    QCOMPARE(QString::fromStdString(m_fake->registrations.front().rpId), expectedRp);
    QCOMPARE(QString::fromStdString(m_fake->assertions.front().rpId), expectedRp);
}

// Ties the policy used by the real application to the address configured at build time. The
// expected origin consists of scheme and host only, so a port in that address would not appear in
// it.
void PasskeysTest::buildPolicyServesThePublicWebAddress()
{
    const QUrl publicWeb(QString::fromUtf8(buildconfig::kPublicWebUrl).trimmed());
    const webauthn::RelyingPartyPolicy policy = PlatformPasskeys::buildPolicy();
    QCOMPARE(policy.defaultRpId(), publicWeb.host());
    QCOMPARE(policy.originFor(publicWeb.host()), std::optional<QString>(publicWeb.scheme() + "://" + publicWeb.host()));
    QCOMPARE(policy.originFor(QStringLiteral("evil.example")), std::nullopt);
}

// Most rows take a valid set of options and spoil one member, so that the refusal can only come
// from that member. The boolean selects the ceremony that receives the text.
void PasskeysTest::malformedOptionsAreRefused_data()
{
    QTest::addColumn<bool>("registration");
    QTest::addColumn<QString>("options");
    QTest::addColumn<QString>("expected");

    const QString malformed = failure(PasskeyError::Kind::Failed, webauthn::kMalformedRequest);
    // An undefined value removes the member; anything else replaces it.
    auto creationWith = [](const QString &key, const QJsonValue &value) {
        QJsonObject options = creationOptions();
        if (value.isUndefined())
            options.remove(key);
        else
            options.insert(key, value);
        return text(options);
    };
    auto requestWith = [](const QString &key, const QJsonValue &value) {
        QJsonObject options = requestOptions();
        if (value.isUndefined())
            options.remove(key);
        else
            options.insert(key, value);
        return text(options);
    };
    auto userWith = [&](const QJsonValue &id) {
        QJsonObject user = creationOptions().value("user").toObject();
        if (id.isUndefined())
            user.remove("id");
        else
            user.insert("id", id);
        return creationWith("user", user);
    };

    QTest::newRow("not JSON") << true << QStringLiteral("{publicKey") << malformed;
    // Valid JSON, but the top level has to be an object.
    QTest::newRow("an array") << false << QStringLiteral("[]") << malformed;
    QTest::newRow("no challenge") << false << requestWith("challenge", QJsonValue::Undefined) << malformed;
    QTest::newRow("empty challenge") << true << creationWith("challenge", "") << malformed;
    // These characters are the plain base64 form of fb ff. The URL-safe spelling would be "-_8",
    // so accepting this one would mean mixing the alphabets.
    QTest::newRow("challenge in plain base64") << false << requestWith("challenge", "+/8=") << malformed;
    // Five characters are one group of four plus one left over. That one carries six bits, too few
    // for a byte, so no encoder can have produced it.
    QTest::newRow("challenge of one stray character") << false << requestWith("challenge", "AAAAA") << malformed;
    QTest::newRow("challenge a number") << true << creationWith("challenge", 5) << malformed;
    QTest::newRow("no rp") << true << creationWith("rp", QJsonValue::Undefined) << malformed;
    QTest::newRow("rp id a number") << false << requestWith("rpId", 7) << malformed;
    QTest::newRow("no user id") << true << userWith(QJsonValue::Undefined) << malformed;
    // One byte above the limit of 64.
    QTest::newRow("user id over 64 bytes") << true << userWith(b64(QByteArray(65, 'u'))) << malformed;
    QTest::newRow("no algorithm list") << true << creationWith("pubKeyCredParams", QJsonValue::Undefined)
                                       << malformed;
    QTest::newRow("exclusions not a list") << true << creationWith("excludeCredentials", "x") << malformed;
    QTest::newRow("allowed id not base64url")
        << false << requestWith("allowCredentials", QJsonArray{QJsonObject{{"type", "public-key"}, {"id", "a b"}}})
        << malformed;
    // Well formed, but no entry is left once unknown types are skipped. That is reported as "not
    // supported" instead of "malformed", and the usable number -7 does not rescue an entry of
    // another type.
    QTest::newRow("no public-key algorithm")
        << true << creationWith("pubKeyCredParams", QJsonArray{QJsonObject{{"type", "other"}, {"alg", -7}}})
        << QStringLiteral("%1|安全密钥不支持本服务要求的算法").arg(int(PasskeyError::Kind::NotSupported));
}

void PasskeysTest::malformedOptionsAreRefused()
{
    QFETCH(bool, registration);
    QFETCH(QString, options);
    QFETCH(QString, expected);

    const Outcome outcome =
        run(registration ? m_passkeys->registerCredential(options) : m_passkeys->authenticate(options));
    QCOMPARE(outcome.failure, expected);
    // Whatever the ceremony, bad options are turned away before the authenticator sees a request.
    QCOMPARE(m_fake->registrations.size() + m_fake->assertions.size(), size_t(0));
}

// Each reason maps to a kind and a message of its own, and both ceremonies have to agree on them.
void PasskeysTest::authenticatorFailuresReachTheCaller_data()
{
    using Reason = AuthenticatorError::Reason;
    QTest::addColumn<int>("reason"); // -1: the authenticator answers, but unusably
    QTest::addColumn<QString>("expected");

    QTest::newRow("cancelled") << int(Reason::Cancelled)
                               << QStringLiteral("%1|已取消 Passkey 操作").arg(int(PasskeyError::Kind::Cancelled));
    QTest::newRow("no device") << int(Reason::NoDevice)
                               << QStringLiteral("%1|未找到可用的安全密钥").arg(int(PasskeyError::Kind::NotSupported));
    QTest::newRow("timed out") << int(Reason::TimedOut)
                               << QStringLiteral("%1|Passkey 操作已超时").arg(int(PasskeyError::Kind::NotAllowed));
    // The only row whose message carries the authenticator's detail text. The test sets that
    // detail for the other reasons too, so they also show that it is left out there.
    QTest::newRow("device error") << int(Reason::DeviceError)
                                  << QStringLiteral("%1|安全密钥操作失败（FIDO_ERR_TX）").arg(int(PasskeyError::Kind::Failed));
    QTest::newRow("empty answer") << -1 << failure(PasskeyError::Kind::Failed, webauthn::kMalformedAnswer);
}

void PasskeysTest::authenticatorFailuresReachTheCaller()
{
    QFETCH(int, reason);
    QFETCH(QString, expected);

    if (reason >= 0) {
        // The data column holds a plain int, which leaves room for -1 as a marker beside the
        // enum's values.
        m_fake->failure = AuthenticatorError::Reason(reason);
        m_fake->failureDetail = "FIDO_ERR_TX";
    } else {
        // An answer that arrives without an exception but lacks a part the service needs. Each
        // ceremony gets its own gap, and both must end in the same error.
        m_fake->registration.authData.clear();
        m_fake->assertion.signature.clear();
    }
    QCOMPARE(run(m_passkeys->registerCredential(text(creationOptions()))).failure, expected);
    QCOMPARE(run(m_passkeys->authenticate(text(requestOptions()))).failure, expected);
}

// Reading accepts more than writing produces, hence two flags: "valid" is about decoding,
// "canonical" about encoding back to the same text.
void PasskeysTest::base64Url_data()
{
    QTest::addColumn<QString>("encoded");
    QTest::addColumn<QByteArray>("decoded");
    QTest::addColumn<bool>("canonical"); // what base64Url writes for `decoded`
    QTest::addColumn<bool>("valid");

    QTest::newRow("empty") << "" << QByteArray() << true << true;
    QTest::newRow("one byte") << "Zg" << QByteArray("f") << true << true;
    QTest::newRow("two bytes") << "Zm8" << QByteArray("fo") << true << true;
    QTest::newRow("three bytes") << "Zm9v" << QByteArray("foo") << true << true;
    // The bits of fb ff split into 62, 63 and 60, which gives "-", "_" and "8". It covers both
    // characters in which the alphabets differ.
    QTest::newRow("url alphabet") << "-_8" << QByteArray("\xfb\xff") << true << true;
    // Complete padding may be read but is never written, so the row is valid without being
    // canonical. A single "=" after two characters, as in "Zg=" below, is incomplete and refused.
    QTest::newRow("padding accepted") << "Zg==" << QByteArray("f") << false << true;
    QTest::newRow("plus") << "+_8" << QByteArray() << false << false;
    QTest::newRow("slash") << "-/8" << QByteArray() << false << false;
    QTest::newRow("half padding") << "Zg=" << QByteArray() << false << false;
    QTest::newRow("stray character") << "Zm9vZ" << QByteArray() << false << false;
    // Must be refused, not skipped: Qt's lenient decoding would drop the blank and yield "foo".
    QTest::newRow("blank") << "Zm 9v" << QByteArray() << false << false;
    QTest::newRow("non-ASCII") << QStringLiteral("Zm9v\u00e9") << QByteArray() << false << false;
}

void PasskeysTest::base64Url()
{
    QFETCH(QString, encoded);
    QFETCH(QByteArray, decoded);
    QFETCH(bool, canonical);
    QFETCH(bool, valid);

    const std::optional<QByteArray> read = webauthn::fromBase64Url(encoded);
    // Comes before the dereference below; an invalid text must give no value at all, not an empty
    // one.
    QCOMPARE(read.has_value(), valid);
    if (valid)
        QCOMPARE(*read, decoded);
    if (canonical)
        QCOMPARE(webauthn::base64Url(decoded), encoded);
}

// Goes through the plugin registration and the system's own authenticator, so it covers the wiring
// that the fake bypasses.
void PasskeysTest::withoutASecurityKeyEveryCeremonyFailsCleanly()
{
    auto authenticator = PlatformPasskeys::systemAuthenticator();
    // The expected error depends on the machine, and with a key present the ceremonies could wait
    // for a touch.
    if (authenticator->isAvailable())
        QSKIP("a security key is plugged in; this case needs a machine without one");

    PlatformRegistry registry;
    registerPasskeysPlugin(registry.registrarFor(QString::fromLatin1(pluginnames::kPasskeys)));
    Passkeys *platform = registry.passkeys();
    QVERIFY(platform);
    QVERIFY(!platform->isSupported());

    // Options for the build's own site, so that only the missing device can stop them.
    const QString ownHost = PlatformPasskeys::buildPolicy().defaultRpId();
    QJsonObject creation = creationOptions();
    creation.insert("rp", QJsonObject{{"id", ownHost}, {"name", "TidraNews"}});
    QJsonObject request = requestOptions();
    request.insert("rpId", ownHost);

    const QString noDevice = QStringLiteral("%1|未找到可用的安全密钥").arg(int(PasskeyError::Kind::NotSupported));
    QCOMPARE(run(platform->registerCredential(text(creation))).failure, noDevice);
    QCOMPARE(run(platform->authenticate(text(request))).failure, noDevice);
}

// Starts a QCoreApplication only, so the test needs no display.
QTEST_GUILESS_MAIN(PasskeysTest)
#include "tst_passkeys.moc"
