/*
 * Drives PasskeyService through registration and login against a fake HTTP backend and a fake
 * authenticator. Both operations take the same path: fetch options from the server, hand their
 * publicKey object to the authenticator, and send its answer to the verify endpoint. init()
 * scripts a successful run of both, and a test then replaces the one reply or answer it is about.
 * The checks cover the outcome, flattened to a line by describe(), and the requests that the
 * backend and the authenticator recorded.
 */
#include "core/services/api_exceptions.h"
#include "core/services/auth_api.h"
#include "core/services/passkey_service.h"

#include "support/await_task.h"
#include "support/fake_backend.h"
#include "support/fake_platform.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <memory>

using namespace std::chrono_literals;

namespace {

// Used both to script the backend and to look up what it received, so the two uses cannot drift
// apart.
const QByteArray kRegisterOptions = "/api/v1/auth/passkey/register/options";
const QByteArray kRegisterVerify = "/api/v1/auth/passkey/register/verify";
const QByteArray kLoginOptions = "/api/v1/auth/passkey/login/options";
const QByteArray kLoginVerify = "/api/v1/auth/passkey/login/verify";

// Comparing parsed objects instead of text makes the checks independent of key order and spacing.
// Text that is not a JSON object becomes an empty object.
QJsonObject json(const QByteArray &text)
{
    return QJsonDocument::fromJson(text).object();
}

// What the server sends for a registration. The authenticator has to receive it unchanged, so the
// test compares the whole object.
const QJsonObject kCreationOptions = json(
    R"({"rp":{"id":"tidranews.com","name":"TidraNews"},"user":{"id":"dXNlci03","name":"li@example.com",)"
    R"("displayName":"Li"},"challenge":"Y2hhbGxlbmdlLXJlZw","pubKeyCredParams":[{"type":"public-key","alg":-7}],)"
    R"("timeout":60000,"attestation":"none"})");
// The login counterpart, which lists the credentials allowed to answer instead of describing a
// user to create.
const QJsonObject kRequestOptions = json(
    R"({"challenge":"Y2hhbGxlbmdlLWxvZ2lu","rpId":"tidranews.com","timeout":60000,)"
    R"("allowCredentials":[{"type":"public-key","id":"Y3JlZC0x"}],"userVerification":"preferred"})");
// Kept as text because the authenticator answers with a string; the service has to parse it before
// it can send it on as an object.
const QByteArray kRegistrationAnswer =
    R"({"id":"Y3JlZC0x","rawId":"Y3JlZC0x","type":"public-key",)"
    R"("response":{"clientDataJSON":"e30","attestationObject":"oA"},"clientExtensionResults":{}})";
// A login answer carries a signature and authenticator data where a registration carries an
// attestation object.
const QByteArray kAssertionAnswer =
    R"({"id":"Y3JlZC0x","rawId":"Y3JlZC0x","type":"public-key","response":{"clientDataJSON":"e30",)"
    R"("authenticatorData":"AA","signature":"AQ","userHandle":"dXNlci03"},"clientExtensionResults":{}})";
// Only the data part of the verify reply; init() puts the envelope around it.
const QByteArray kSessionData = R"({"token":"tok-passkey","user":{"id":7,"email":"li@example.com","name":"Li",)"
                                R"("emailVerified":true,"mfaEnabled":false},"library":{"bookmarks":["a1"]}})";

// Chooses the service call of a data row, so that one test body covers both operations.
enum class Operation { Register, Login };

// One comparable line per outcome: the failure's type and the fields a caller reads, or "ok".
QString describe(const std::exception_ptr &error)
{
    // A null exception_ptr means that the task finished; rethrowing it is not allowed, so it is
    // handled before the try block.
    if (!error)
        return QStringLiteral("ok");
    try {
        // Rethrowing is the way to get at the type behind an exception_ptr. The first matching
        // handler wins, so std::exception has to stay last or it would swallow the specific types
        // derived from it.
        std::rethrow_exception(error);
    } catch (const AuthException &e) {
        // A refusal with HTTP status 400 and the message "Passkey 验证失败" becomes "Auth|Passkey
        // 验证失败|400".
        return QStringLiteral("Auth|%1|%2").arg(e.message()).arg(e.status());
    } catch (const FormatError &) {
        // Only the type is compared here, so the wording of a format error can change without
        // touching the tests.
        return QStringLiteral("Format");
    } catch (const TransportError &) {
        return QStringLiteral("Transport");
    } catch (const PasskeyError &e) {
        return QStringLiteral("Passkey|%1|%2").arg(int(e.kind())).arg(e.message());
    } catch (const std::exception &e) {
        return QStringLiteral("Other|%1").arg(QString::fromUtf8(e.what()));
    }
}

} // namespace

// Qt Test stores the data columns as QVariant, which needs these types declared as metatypes. The
// macro has to stand outside any namespace, hence its place after the anonymous one.
Q_DECLARE_METATYPE(Operation)
Q_DECLARE_METATYPE(FakeReply)
Q_DECLARE_METATYPE(std::optional<PasskeyError::Kind>)

class TestPasskeyService : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this before each test function and each data row, so request counts start from
    // zero and a reply replaced by one row does not reach the next.
    void init()
    {
        m_backend = std::make_unique<FakeBackend>();
        m_api = std::make_unique<AuthApiClient>(m_backend->baseUrl(), 3s);
        m_platform = std::make_unique<FakePlatform>();
        m_platform->passkeys->registrationAnswer = QString::fromUtf8(kRegistrationAnswer);
        m_platform->passkeys->authenticationAnswer = QString::fromUtf8(kAssertionAnswer);
        m_backend->route("POST", kRegisterOptions, FakeReply::envelope(0, QJsonObject{{"publicKey", kCreationOptions}}));
        // Null data with code 0 is a complete success here, since registration returns nothing to
        // the caller.
        m_backend->route("POST", kRegisterVerify, FakeReply::envelope(0, QJsonValue::Null));
        m_backend->route("POST", kLoginOptions,
                         FakeReply::envelope(0, QJsonObject{{"publicKey", kRequestOptions}, {"challengeId", "ch-42"}}));
        // Written as raw text because kSessionData is already JSON text and can be joined in as it
        // is.
        m_backend->route("POST", kLoginVerify, FakeReply::raw(200, R"({"code":0,"data":)" + kSessionData + "}"));
    }
    // The client goes before the backend whose address it was built with.
    void cleanup()
    {
        m_api.reset();
        m_backend.reset();
        m_platform.reset();
    }

    void registrationHandsTheOptionsOnAndStoresTheCredential();
    void loginHandsTheOptionsOnAndReturnsTheSession();
    void authenticatorIsTakenOnFirstUseAndKept();
    void failuresStopBeforeTheVerifyEndpoint_data();
    void failuresStopBeforeTheVerifyEndpoint();
    void verifyRefusalReachesTheCaller_data();
    void verifyRefusalReachesTheCaller();

private:
    // Gives each test a new service that refers to the client and the registry of the fixture, so
    // it must not outlive cleanup(). The tests keep it as a local variable.
    PasskeyService service() { return PasskeyService(*m_api, &m_platform->registry); }

    std::unique_ptr<FakeBackend> m_backend;
    std::unique_ptr<AuthApiClient> m_api;
    std::unique_ptr<FakePlatform> m_platform;
};

void TestPasskeyService::registrationHandsTheOptionsOnAndStoresTheCredential()
{
    PasskeyService passkeys = service();
    // registerPasskey() has no result, so a small coroutine turns it into a task with an int for
    // awaitTask(). It reaches passkeys through the captures of a temporary lambda, which lives
    // until the end of this full expression and thus as long as the wait.
    const auto outcome = awaitTask([&]() -> QCoro::Task<int> {
        co_await passkeys.registerPasskey(QStringLiteral("tok-1"));
        co_return 0;
    }());
    QCOMPARE(describe(outcome.error), QStringLiteral("ok"));

    const QList<FakeRequest> options = m_backend->requests("POST", kRegisterOptions);
    QCOMPARE(options.size(), 1);
    // The reader's token goes with both requests of a registration, this one and the verify
    // request below.
    QCOMPARE(options.first().header("Authorization"), QByteArray("Bearer tok-1"));

    // The authenticator gets the publicKey object itself, not the envelope around it.
    QCOMPARE(m_platform->passkeys->requests.size(), 1);
    QCOMPARE(json(m_platform->passkeys->requests.first().toUtf8()), kCreationOptions);

    const QList<FakeRequest> verify = m_backend->requests("POST", kRegisterVerify);
    QCOMPARE(verify.size(), 1);
    QCOMPARE(verify.first().header("Authorization"), QByteArray("Bearer tok-1"));
    // The answer is sent as a nested object under "credential", not as a string holding JSON.
    QCOMPARE(json(verify.first().body), QJsonObject({{"credential", json(kRegistrationAnswer)}}));
}

void TestPasskeyService::loginHandsTheOptionsOnAndReturnsTheSession()
{
    PasskeyService passkeys = service();
    const auto outcome = awaitTask(passkeys.login(QStringLiteral("li@example.com")));
    // Compared before get(), so a failed login is reported with its description.
    QCOMPARE(describe(outcome.error), QStringLiteral("ok"));
    const AuthSession session = outcome.get();
    QCOMPARE(session.token, QStringLiteral("tok-passkey"));
    QCOMPARE(session.profile.email, QStringLiteral("li@example.com"));
    QVERIFY(session.library.bookmarks.contains(QStringLiteral("a1")));

    const QList<FakeRequest> options = m_backend->requests("POST", kLoginOptions);
    QCOMPARE(options.size(), 1);
    QCOMPARE(json(options.first().body), QJsonObject({{"email", "li@example.com"}}));
    // The reader has no session yet at login, so no token may be sent.
    QVERIFY(!options.first().hasHeader("Authorization"));

    QCOMPARE(m_platform->passkeys->requests.size(), 1);
    QCOMPARE(json(m_platform->passkeys->requests.first().toUtf8()), kRequestOptions);

    const QList<FakeRequest> verify = m_backend->requests("POST", kLoginVerify);
    QCOMPARE(verify.size(), 1);
    // "ch-42" came with the options and has to be returned with the answer, so the server can
    // match the two.
    QCOMPARE(json(verify.first().body),
             QJsonObject({{"challengeId", "ch-42"}, {"credential", json(kAssertionAnswer)}}));
}

void TestPasskeyService::authenticatorIsTakenOnFirstUseAndKept()
{
    int asked = 0;
    FakePasskeys authenticator;
    authenticator.registrationAnswer = QString::fromUtf8(kRegistrationAnswer);
    authenticator.authenticationAnswer = QString::fromUtf8(kAssertionAnswer);
    // Takes the authenticator from a function instead of the registry, which lets the test count
    // how often it is asked for.
    PasskeyService passkeys(*m_api, [&]() -> Passkeys * {
        ++asked;
        return &authenticator;
    });
    // Building the service must not ask for the authenticator yet.
    QCOMPARE(asked, 0);

    QVERIFY(awaitTask(passkeys.login(QStringLiteral("li@example.com"))).succeeded());
    QVERIFY(awaitTask([&]() -> QCoro::Task<int> {
                co_await passkeys.registerPasskey(QStringLiteral("tok-1"));
                co_return 0;
            }())
                .succeeded());
    // Login and registration ran on one service, so two requests reached the authenticator while
    // the source was asked once.
    QCOMPARE(asked, 1);
    QCOMPARE(authenticator.requests.size(), 2);

    // A platform without any authenticator fails as "not supported", after the options and before verify.
    PasskeyService none(*m_api, PasskeyService::AuthenticatorSource{});
    // An empty source stands for a platform without passkeys.
    const auto outcome = awaitTask(none.login(QStringLiteral("li@example.com")));
    QCOMPARE(describe(outcome.error), QStringLiteral("Passkey|%1|%2")
                                          .arg(int(PasskeyError::Kind::NotSupported))
                                          .arg(QString::fromUtf8(PasskeyService::kNoAuthenticator)));
    // The one request is from the successful login above; the failed one adds none.
    QCOMPARE(m_backend->requests("POST", kLoginVerify).size(), 1);
}

// Each row breaks one step before verify. authenticatorAsked says how far the run gets: false when
// the options already fail, true when the authenticator or its answer does.
void TestPasskeyService::failuresStopBeforeTheVerifyEndpoint_data()
{
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<QByteArray>("optionsPath");
    QTest::addColumn<FakeReply>("optionsReply");
    QTest::addColumn<std::optional<PasskeyError::Kind>>("authenticatorFailure");
    QTest::addColumn<QString>("authenticatorAnswer"); // empty: the scripted good answer
    QTest::addColumn<bool>("authenticatorAsked");
    QTest::addColumn<QString>("expected");

    // Same replies as in init(), for the rows whose failure comes after the options.
    const FakeReply loginOk = FakeReply::envelope(0, QJsonObject{{"publicKey", kRequestOptions}, {"challengeId", "ch-42"}});
    const FakeReply registerOk = FakeReply::envelope(0, QJsonObject{{"publicKey", kCreationOptions}});
    const auto none = std::optional<PasskeyError::Kind>();
    // Built with the same int(kind) as in describe(), so the rows do not depend on the enum's
    // numbers.
    const QString cancelled = QStringLiteral("Passkey|%1|fake passkey failure").arg(int(PasskeyError::Kind::Cancelled));
    const QString notAllowed = QStringLiteral("Passkey|%1|fake passkey failure").arg(int(PasskeyError::Kind::NotAllowed));

    // Status 0 because the reply itself succeeded and the service found the gap in its data. The
    // options are otherwise good, yet the authenticator is not troubled.
    QTest::newRow("login: no challenge id")
        << Operation::Login << kLoginOptions << FakeReply::envelope(0, QJsonObject{{"publicKey", kRequestOptions}})
        << none << QString() << false << QStringLiteral("Auth|Passkey 登录挑战缺失|0");
    // A null id is treated like a missing one.
    QTest::newRow("login: challenge id null")
        << Operation::Login << kLoginOptions
        << FakeReply::envelope(0, QJsonObject{{"publicKey", kRequestOptions}, {"challengeId", QJsonValue::Null}})
        << none << QString() << false << QStringLiteral("Auth|Passkey 登录挑战缺失|0");
    // The value is the string "{}", not an object. It is refused although its text would parse as
    // one.
    QTest::newRow("login: publicKey not an object")
        << Operation::Login << kLoginOptions
        << FakeReply::envelope(0, QJsonObject{{"publicKey", "{}"}, {"challengeId", "ch-42"}}) << none << QString()
        << false << QStringLiteral("Format");
    QTest::newRow("register: publicKey missing")
        << Operation::Register << kRegisterOptions << FakeReply::envelope(0, QJsonObject{}) << none << QString()
        << false << QStringLiteral("Format");
    // The status in the error is the HTTP one, 404, and not the envelope's code 40401.
    QTest::newRow("login: options refused")
        << Operation::Login << kLoginOptions
        << FakeReply::envelope(40401, QJsonValue::Null, QStringLiteral("该账号没有 Passkey"), 404) << none
        << QString() << false << QStringLiteral("Auth|该账号没有 Passkey|404");
    // The envelope has no message, so the error gets a general text that contains the number 401.
    QTest::newRow("register: session refused")
        << Operation::Register << kRegisterOptions << FakeReply::envelope(401, QJsonValue::Null, QJsonValue::Undefined, 401)
        << none << QString() << false << QStringLiteral("Auth|账号服务请求失败（401）|401");
    QTest::newRow("register: reader cancelled")
        << Operation::Register << kRegisterOptions << registerOk
        << std::optional(PasskeyError::Kind::Cancelled) << QString() << true << cancelled;
    QTest::newRow("login: reader cancelled")
        << Operation::Login << kLoginOptions << loginOk << std::optional(PasskeyError::Kind::Cancelled) << QString()
        << true << cancelled;
    // Refusal by the platform keeps its own kind, so a caller can tell it from a cancelled prompt.
    QTest::newRow("login: platform refused the request")
        << Operation::Login << kLoginOptions << loginOk << std::optional(PasskeyError::Kind::NotAllowed)
        << QString() << true << notAllowed;
    // The authenticator reports success here, but its text cannot be parsed, so nothing is sent to
    // the server.
    QTest::newRow("register: answer not JSON")
        << Operation::Register << kRegisterOptions << registerOk << none << QStringLiteral("not json") << true
        << QStringLiteral("Format");
    // Valid JSON is not enough; the answer has to be an object.
    QTest::newRow("login: answer is an array")
        << Operation::Login << kLoginOptions << loginOk << none << QStringLiteral("[]") << true
        << QStringLiteral("Format");
}

void TestPasskeyService::failuresStopBeforeTheVerifyEndpoint()
{
    QFETCH(Operation, operation);
    QFETCH(QByteArray, optionsPath);
    QFETCH(FakeReply, optionsReply);
    QFETCH(std::optional<PasskeyError::Kind>, authenticatorFailure);
    QFETCH(QString, authenticatorAnswer);
    QFETCH(bool, authenticatorAsked);
    QFETCH(QString, expected);

    // Replaces the good reply that init() set for this path; the other endpoints keep theirs.
    m_backend->route("POST", optionsPath, optionsReply);
    // Rows without an authenticator failure pass an empty optional, which leaves the fake
    // answering normally.
    m_platform->passkeys->failWith = authenticatorFailure;
    if (!authenticatorAnswer.isEmpty()) {
        // Both answers are replaced because the row's operation decides which one is used.
        m_platform->passkeys->registrationAnswer = authenticatorAnswer;
        m_platform->passkeys->authenticationAnswer = authenticatorAnswer;
    }

    PasskeyService passkeys = service();
    std::exception_ptr error;
    if (operation == Operation::Login) {
        error = awaitTask(passkeys.login(QStringLiteral("li@example.com"))).error;
    } else {
        error = awaitTask([&]() -> QCoro::Task<int> {
                    co_await passkeys.registerPasskey(QStringLiteral("tok-1"));
                    co_return 0;
                }())
                    .error;
    }

    QCOMPARE(describe(error), expected);
    QCOMPARE(m_platform->passkeys->requests.size(), authenticatorAsked ? 1 : 0);
    // Both verify endpoints are checked whatever the operation, so a request sent to the wrong one
    // would be noticed too.
    QCOMPARE(m_backend->requests("POST", kLoginVerify).size(), 0);
    QCOMPARE(m_backend->requests("POST", kRegisterVerify).size(), 0);
}

// Here the options and the authenticator succeed and the server refuses at the last step.
void TestPasskeyService::verifyRefusalReachesTheCaller_data()
{
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<QByteArray>("verifyPath");
    QTest::addColumn<FakeReply>("verifyReply");
    QTest::addColumn<QString>("expected");

    QTest::newRow("register verify refused")
        << Operation::Register << kRegisterVerify
        << FakeReply::envelope(40001, QJsonValue::Null, QStringLiteral("Passkey 验证失败"), 400)
        << QStringLiteral("Auth|Passkey 验证失败|400");
    // HTTP 200 with a code other than 0 is still a refusal, and the error then carries status 200.
    QTest::newRow("login verify refused")
        << Operation::Login << kLoginVerify << FakeReply::envelope(40001, QJsonValue::Null, QStringLiteral("挑战已过期"), 200)
        << QStringLiteral("Auth|挑战已过期|200");
}

void TestPasskeyService::verifyRefusalReachesTheCaller()
{
    QFETCH(Operation, operation);
    QFETCH(QByteArray, verifyPath);
    QFETCH(FakeReply, verifyReply);
    QFETCH(QString, expected);

    // Set before the service runs; the options replies and the authenticator's answers stay as
    // init() scripted them.
    m_backend->route("POST", verifyPath, verifyReply);
    PasskeyService passkeys = service();
    std::exception_ptr error;
    if (operation == Operation::Login) {
        error = awaitTask(passkeys.login(QStringLiteral("li@example.com"))).error;
    } else {
        error = awaitTask([&]() -> QCoro::Task<int> {
                    co_await passkeys.registerPasskey(QStringLiteral("tok-1"));
                    co_return 0;
                }())
                    .error;
    }
    // The server's own message and the HTTP status reach the caller unchanged.
    QCOMPARE(describe(error), expected);
    // Sent once: nothing is retried.
    QCOMPARE(m_backend->requests("POST", verifyPath).size(), 1);
}

// No GUI is needed, as the authenticator prompt is faked.
QTEST_GUILESS_MAIN(TestPasskeyService)
#include "tst_passkey_service.moc"
