/*
 * Runs the account service client against a local fake backend and checks both directions: the
 * exact HTTP request a call sends, and the value or exception it makes of a reply. Most tests are
 * table driven: a data slot lists rows, and the slot of the same name sets up a reply, creates a
 * client, drives one coroutine to its end with awaitTask and compares the outcome. Failures are
 * compared as short strings, so one text column can cover results and several exception types. A
 * fresh backend for each row keeps routes and recorded requests apart, while the session rows pass
 * their result through one file-wide variable that the test resets first.
 */
#include "core/services/api_exceptions.h"
#include "core/services/auth_api.h"

#include "support/await_task.h"
#include "support/fake_backend.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <functional>
#include <memory>

using namespace std::chrono_literals;

namespace {

// One client call whose result the row does not look at.
struct Call {
    // The common int result lets calls with different result types share one test column. The
    // client is taken by reference, so it has to outlive the task; the tests keep it as a local
    // beside awaitTask.
    std::function<QCoro::Task<int>(AuthApiClient &)> run;
};

// Drops the result, so it fits tasks of any result type, void included. The task is taken by value
// because a coroutine keeps its parameters in its own frame; a reference would dangle once the
// caller's temporary is gone. An exception from the inner task passes through co_await unchanged,
// so awaitTask still reports the original type.
template <class T>
QCoro::Task<int> done(QCoro::Task<T> task)
{
    co_await std::move(task);
    co_return 0;
}

// Handed to the client as its clock by client(). It differs from the times used in the rows, so a
// passkey date equal to it must have come from the fallback to "now".
const QDateTime kFixedNow(QDate(2025, 3, 4), QTime(5, 6, 7), Qt::UTC);

// Where the session rows leave what their call returned.
AuthSession s_session;

// Stores the session on the side because a Call can only yield an int. If the task throws, the
// assignment is not reached and s_session keeps its former value, which is why readsSessions
// clears it before the call.
QCoro::Task<int> keep(QCoro::Task<AuthSession> task)
{
    s_session = co_await std::move(task);
    co_return 0;
}

// Text that does not parse, or whose top level is not an object, gives an empty object without any
// error: json("[1]") is {}. A typo in a row's JSON therefore shows up only as missing fields, and
// bodies that must not be objects go through FakeReply::raw instead.
QJsonObject json(const QByteArray &text)
{
    return QJsonDocument::fromJson(text).object();
}

// One comparable line per outcome: the failure's type and fields, or "ok".
QString describe(const std::exception_ptr &error)
{
    // Rethrowing a null exception_ptr is undefined, so success has to be handled before the try
    // block.
    if (!error)
        return QStringLiteral("ok");
    // Rethrowing is the way to get at the concrete type behind an exception_ptr. The
    // std::exception handler must stay last, as it would also take any earlier type derived from
    // it; a new failure type needs its own handler above it or it will be reported as "Other|...".
    try {
        std::rethrow_exception(error);
    } catch (const AuthException &e) {
        // Message and HTTP status both go into the line, so a 400 reply with the message "bad"
        // becomes "Auth|bad|400".
        return QStringLiteral("Auth|%1|%2").arg(e.message()).arg(e.status());
    } catch (const MfaChallengeException &e) {
        return QStringLiteral("Mfa|%1").arg(e.challengeToken());
    } catch (const TransportError &e) {
        return e.kind() == TransportError::Kind::Timeout ? QStringLiteral("Timeout") : QStringLiteral("Transport");
    } catch (const FormatError &) {
        return QStringLiteral("Format");
    } catch (const std::exception &e) {
        return QStringLiteral("Other|%1").arg(QString::fromUtf8(e.what()));
    }
}

// The text a caller gets when it turns the failure into text.
QString failureText(const std::exception_ptr &error)
{
    // Needs a non-null error, unlike describe; both users test for null first. It reads what()
    // rather than the typed fields, since what() is the text that generic handlers and logs would
    // get.
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        // Decoding as UTF-8 matters here: secondFactorChallenge compares this text with a Chinese
        // string.
        return QString::fromUtf8(e.what());
    }
}

// A full sign-in reply shared by several tests. The bookmark 42 is a number on purpose of the
// comparison: it has to come back as the text "42". The history time carries milliseconds, so
// losing them would break the comparison in readsSessions.
const QByteArray kSessionData = R"({"token":"tok-new","user":{"id":7,"email":"li@example.com","name":"Li",)"
                                R"("emailVerified":true,"mfaEnabled":false},)"
                                R"("library":{"bookmarks":["a1",42],"history":[{"id":"h1","readAt":"2025-01-02T03:04:05.678Z"}],)"
                                R"("deletedHistory":["h9"]}})";

} // namespace

// QFETCH and addColumn store values by meta type, so custom column types are declared here. The
// macro has to be used at global scope, hence after the unnamed namespace is closed.
Q_DECLARE_METATYPE(Call)
Q_DECLARE_METATYPE(FakeReply)
Q_DECLARE_METATYPE(AccountProfile)

class TestAuthApi : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls init before each row and cleanup after it, not just once per test function.
    // The check for exactly one recorded request relies on this.
    void init() { m_backend = std::make_unique<FakeBackend>(); }
    // The test function has returned by now, so its local client is already destroyed when the
    // backend goes away.
    void cleanup() { m_backend.reset(); }

    // Qt Test pairs slots by name: the one ending in _data supplies the rows and the other runs
    // once per row. Both names must change together, or QFETCH finds no data.
    void sendsEachEndpointAsDocumented_data();
    void sendsEachEndpointAsDocumented();
    void readsSessions_data();
    void readsSessions();
    void meKeepsTheGivenToken();
    void secondFactorChallenge_data();
    void secondFactorChallenge();
    void failures_data();
    void failures();
    void failureTextsCarryNoSecrets_data();
    void failureTextsCarryNoSecrets();
    void readsLibraries_data();
    void readsLibraries();
    void syncSendsTheWholeLibraryAndReadsTheAnswer();
    void readsAccountProfiles_data();
    void readsAccountProfiles();
    void readsPasskeyList();
    void passkeyOptions_data();
    void passkeyOptions();
    void readsMfaSetup();
    void sendsTimesInTheServiceFormat_data();
    void sendsTimesInTheServiceFormat();

private:
    // Reads the base URL of the current backend, so it can only be called between init and
    // cleanup. The default limit leaves ample time for undelayed replies; tests of the time limit
    // pass 300ms, well below their 1500ms reply delay.
    AuthApiClient client(std::chrono::milliseconds limit = 3s)
    {
        return AuthApiClient(m_backend->baseUrl(), limit, [] { return kFixedNow; });
    }

    // Null outside a running row.
    std::unique_ptr<FakeBackend> m_backend;
};

// ---- Requests ------------------------------------------------------------------------------------------------

void TestAuthApi::sendsEachEndpointAsDocumented_data()
{
    // Values must be streamed in the order of these columns and with exactly these types. A bare
    // string literal would be stored as a QString, so the byte columns wrap theirs in QByteArray,
    // while the QString columns of other tests take plain literals.
    QTest::addColumn<Call>("call");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("bearer"); // empty: no session header
    QTest::addColumn<QByteArray>("body");   // exact text; empty for GET


    // The body is compared byte by byte, so member order counts. It is not the sorted order a
    // QJsonObject keeps: register expects email, password, name, where sorting would put name
    // before password.
    QTest::newRow("login") << Call{[](AuthApiClient &c) { return done(c.login("li@example.com", "pass word")); }} << QByteArray("POST") << QByteArray("/api/v1/auth/login") << QByteArray()
                           << QByteArray(R"({"email":"li@example.com","password":"pass word"})");
    // The call takes the name before the password. Both are strings, so swapping them would still
    // compile; the distinct values "Li" and "pw1" make a swap visible in the body.
    QTest::newRow("register") << Call{[](AuthApiClient &c) { return done(c.registerAccount("li@example.com", "Li", "pw1")); }} << QByteArray("POST") << QByteArray("/api/v1/auth/register") << QByteArray()
                              << QByteArray(R"({"email":"li@example.com","password":"pw1","name":"Li"})");
    // The code comes first in the call but second in the body. The phone row below has the same
    // twist.
    QTest::newRow("email code login") << Call{[](AuthApiClient &c) { return done(c.loginWithEmailCode("123456", "li@example.com")); }} << QByteArray("POST") << QByteArray("/api/v1/auth/email-code/login") << QByteArray()
                                      << QByteArray(R"({"email":"li@example.com","code":"123456"})");
    QTest::newRow("phone code login") << Call{[](AuthApiClient &c) { return done(c.loginWithPhoneCode("654321", "+8613800000000")); }} << QByteArray("POST") << QByteArray("/api/v1/auth/phone/login") << QByteArray()
                                      << QByteArray(R"({"phone":"+8613800000000","code":"654321"})");
    QTest::newRow("request email code") << Call{[](AuthApiClient &c) { return done(c.requestEmailCode("li@example.com")); }} << QByteArray("POST") << QByteArray("/api/v1/auth/email-code/request") << QByteArray()
                                        << QByteArray(R"({"email":"li@example.com"})");
    QTest::newRow("request phone code") << Call{[](AuthApiClient &c) { return done(c.requestPhoneCode("+8613800000000")); }} << QByteArray("POST") << QByteArray("/api/v1/auth/phone/request") << QByteArray()
                                        << QByteArray(R"({"phone":"+8613800000000"})");
    QTest::newRow("password reset") << Call{[](AuthApiClient &c) { return done(c.requestPasswordReset("li@example.com")); }} << QByteArray("POST") << QByteArray("/api/v1/auth/password-reset/request") << QByteArray()
                                    << QByteArray(R"({"email":"li@example.com"})");
    QTest::newRow("verify mfa") << Call{[](AuthApiClient &c) { return done(c.verifyMfa("challenge-1", "000111")); }} << QByteArray("POST") << QByteArray("/api/v1/auth/mfa/verify") << QByteArray()
                                << QByteArray(R"({"challengeToken":"challenge-1","code":"000111"})");
    QTest::newRow("me") << Call{[](AuthApiClient &c) { return done(c.me("tok-1")); }}
                        << QByteArray("GET") << QByteArray("/api/v1/auth/me") << QByteArray("Bearer tok-1")
                        << QByteArray();
    // A POST with nothing to say still sends an empty JSON object, not an empty body. The setup,
    // delete and register options rows expect the same.
    QTest::newRow("logout") << Call{[](AuthApiClient &c) { return done(c.logout("tok-1")); }}
                            << QByteArray("POST") << QByteArray("/api/v1/auth/logout") << QByteArray("Bearer tok-1")
                            << QByteArray("{}");
    QTest::newRow("mfa setup") << Call{[](AuthApiClient &c) { return done(c.startMfaSetup("tok-1")); }}
                               << QByteArray("POST") << QByteArray("/api/v1/auth/mfa/setup")
                               << QByteArray("Bearer tok-1") << QByteArray("{}");
    QTest::newRow("mfa confirm") << Call{[](AuthApiClient &c) { return done(c.confirmMfa("tok-1", "222333")); }} << QByteArray("POST") << QByteArray("/api/v1/auth/mfa/confirm") << QByteArray("Bearer tok-1")
                                 << QByteArray(R"({"code":"222333"})");
    QTest::newRow("mfa disable") << Call{[](AuthApiClient &c) { return done(c.disableMfa("tok-1", "444555")); }} << QByteArray("POST") << QByteArray("/api/v1/auth/mfa/disable") << QByteArray("Bearer tok-1")
                                 << QByteArray(R"({"code":"444555"})");
    QTest::newRow("list passkeys") << Call{[](AuthApiClient &c) { return done(c.listPasskeys("tok-1")); }} << QByteArray("GET") << QByteArray("/api/v1/auth/passkeys") << QByteArray("Bearer tok-1") << QByteArray();
    // The id goes into the path, not the body.
    QTest::newRow("delete passkey 12") << Call{[](AuthApiClient &c) { return done(c.deletePasskey("tok-1", 12)); }} << QByteArray("POST") << QByteArray("/api/v1/auth/passkeys/12/delete") << QByteArray("Bearer tok-1")
                                       << QByteArray("{}");
    QTest::newRow("passkey register options") << Call{[](AuthApiClient &c) { return done(c.passkeyRegisterOptions("tok-1")); }} << QByteArray("POST") << QByteArray("/api/v1/auth/passkey/register/options") << QByteArray("Bearer tok-1")
                                              << QByteArray("{}");
    // The credential is nested whole under its own key, with its members passed on as given.
    QTest::newRow("passkey register verify") << Call{[](AuthApiClient &c) { return done(c.passkeyRegisterVerify("tok-1", json(R"({"id":"cred-1","type":"public-key"})"))); }} << QByteArray("POST") << QByteArray("/api/v1/auth/passkey/register/verify") << QByteArray("Bearer tok-1")
                                             << QByteArray(R"({"credential":{"id":"cred-1","type":"public-key"}})");
    QTest::newRow("passkey login options") << Call{[](AuthApiClient &c) { return done(c.passkeyLoginOptions("li@example.com")); }} << QByteArray("POST") << QByteArray("/api/v1/auth/passkey/login/options") << QByteArray()
                                           << QByteArray(R"({"email":"li@example.com"})");
    QTest::newRow("passkey login verify") << Call{[](AuthApiClient &c) { return done(c.passkeyLoginVerify("ch-9", json(R"({"id":"cred-1"})"))); }} << QByteArray("POST") << QByteArray("/api/v1/auth/passkey/login/verify") << QByteArray()
                                          << QByteArray(R"({"challengeId":"ch-9","credential":{"id":"cred-1"}})");
    // Bookmarks and history keep the caller's order: b2 stays before b1, and the newer h1 before
    // h0. The time of h0 has no milliseconds set but is still written with .000.
    QTest::newRow("sync") << Call{[](AuthApiClient &c) { return done(c.sync({"b2", "b1"},
                        {HistoryEntry{"h1", QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5, 678), Qt::UTC)},
                         HistoryEntry{"h0", QDateTime(QDate(2024, 12, 31), QTime(23, 0), Qt::UTC)}},
                        "tok-1")); }} << QByteArray("POST") << QByteArray("/api/v1/sync") << QByteArray("Bearer tok-1")
                          << QByteArray(R"({"bookmarks":["b2","b1"],"history":[{"id":"h1","readAt":"2025-01-02T03:04:05.678Z"},)"
                                        R"({"id":"h0","readAt":"2024-12-31T23:00:00.000Z"}],"replaceBookmarks":true})");
    // Empty lists are written as [] rather than left out. As replaceBookmarks is true, the request
    // still states that there are no bookmarks.
    QTest::newRow("sync, empty library") << Call{[](AuthApiClient &c) { return done(c.sync({}, {}, "tok-1")); }} << QByteArray("POST") << QByteArray("/api/v1/sync") << QByteArray("Bearer tok-1")
                                         << QByteArray(R"({"bookmarks":[],"history":[],"replaceBookmarks":true})");
    // The bool selects the action: true sends "add", and false in the next row sends "remove".
    QTest::newRow("bookmark added") << Call{[](AuthApiClient &c) { return done(c.updateBookmark("a1", true, "tok-1")); }} << QByteArray("POST") << QByteArray("/api/v1/sync/bookmarks") << QByteArray("Bearer tok-1")
                                    << QByteArray(R"({"articleId":"a1","action":"add"})");
    QTest::newRow("bookmark removed") << Call{[](AuthApiClient &c) { return done(c.updateBookmark("a1", false, "tok-1")); }} << QByteArray("POST") << QByteArray("/api/v1/sync/bookmarks") << QByteArray("Bearer tok-1")
                                      << QByteArray(R"({"articleId":"a1","action":"remove"})");
    // Six milliseconds are padded to .006; unpadded, .6 would mean 600.
    QTest::newRow("history read") << Call{[](AuthApiClient &c) { return done(c.updateHistory("h1", QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5, 6), Qt::UTC), "tok-1")); }} << QByteArray("POST") << QByteArray("/api/v1/sync/history") << QByteArray("Bearer tok-1")
                                  << QByteArray(R"({"id":"h1","readAt":"2025-01-02T03:04:05.006Z"})");
    // Reading and deleting share one path; only the body tells them apart, with deleted in place
    // of readAt.
    QTest::newRow("history deleted") << Call{[](AuthApiClient &c) { return done(c.deleteHistory("h1", "tok-1")); }} << QByteArray("POST") << QByteArray("/api/v1/sync/history") << QByteArray("Bearer tok-1")
                                     << QByteArray(R"({"id":"h1","deleted":true})");
    // Two tokens are in play: push-tok identifies the device and belongs in the body, tok-1 is the
    // session and belongs in the header. The arguments start with the language, which comes last
    // in the body.
    QTest::newRow("push device") << Call{[](AuthApiClient &c) { return done(c.registerPushDevice("zh-CN", "desktop", "fcm", "push-tok", "tok-1")); }} << QByteArray("POST") << QByteArray("/api/v1/push/devices") << QByteArray("Bearer tok-1")
                                 << QByteArray(R"({"platform":"desktop","token":"push-tok","provider":"fcm","language":"zh-CN"})");
}

void TestAuthApi::sendsEachEndpointAsDocumented()
{
    QFETCH(Call, call);
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, bearer);
    QFETCH(QByteArray, body);
    // Every reply a call can read: options need their publicKey object, sign-ins their token, the rest ignore
    // both.
    m_backend->setFallback([](const FakeRequest &) {
        return FakeReply::envelope(0, QJsonObject{{"publicKey", QJsonObject{{"challenge", "c"}}},
                                                  {"challengeId", "x"},
                                                  {"token", "t"}});
    });
    AuthApiClient api = client();

    const auto outcome = awaitTask(call.run(api));
    // describe turns a null error into "ok", so a call that has not ended must be ruled out first.
    QVERIFY(outcome.finished);
    QCOMPARE(describe(outcome.error), QStringLiteral("ok"));

    const QList<FakeRequest> requests = m_backend->requests();
    // QCOMPARE returns from the function on a mismatch, so first() below is reached only with one
    // entry. It also catches a call that sends a second request.
    QCOMPARE(requests.size(), 1);
    const FakeRequest &request = requests.first();
    QCOMPARE(request.method, method);
    QCOMPARE(request.path, path);
    QCOMPARE(request.query, QByteArray());
    QCOMPARE(request.header("Accept"), QByteArray("application/json"));
    QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
    // Presence is checked apart from the value. For rows without a bearer the expected value is
    // empty, and the value alone could not tell a blank header from an absent one.
    QCOMPARE(request.hasHeader("Authorization"), !bearer.isEmpty());
    QCOMPARE(request.header("Authorization"), bearer);
    QCOMPARE(request.body, body);
}

// ---- Sessions ------------------------------------------------------------------------------------------------

void TestAuthApi::readsSessions_data()
{
    QTest::addColumn<Call>("call"); // leaves the session in s_session
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("withLibrary");

    // Besides the library, this reply leaves out mfaEnabled. Both variants share one expected
    // profile, so a missing flag has to read as false.
    const QByteArray noLibrary = R"({"token":"tok-new","user":{"email":"li@example.com","name":"Li","emailVerified":true}})";
    // Adds two rows per sign-in call, for example "login" and "login, no library". The six calls
    // below therefore give twelve rows, and a new way to sign in needs just one more line.
    const auto add = [&](const char *name, const char *path, Call call) {
        QTest::newRow(name) << call << QByteArray(path) << kSessionData << true;
        QTest::newRow(QByteArray(name).append(", no library").constData()) << call << QByteArray(path) << noLibrary << false;
    };
    add("login", "/api/v1/auth/login", Call{[](AuthApiClient &c) { return keep(c.login("li@example.com", "pw")); }});
    add("register", "/api/v1/auth/register", Call{[](AuthApiClient &c) { return keep(c.registerAccount("li@example.com", "Li", "pw")); }});
    add("email code", "/api/v1/auth/email-code/login", Call{[](AuthApiClient &c) { return keep(c.loginWithEmailCode("1", "li@example.com")); }});
    add("phone code", "/api/v1/auth/phone/login", Call{[](AuthApiClient &c) { return keep(c.loginWithPhoneCode("1", "+86")); }});
    add("verify mfa", "/api/v1/auth/mfa/verify", Call{[](AuthApiClient &c) { return keep(c.verifyMfa("ch", "1")); }});
    add("passkey", "/api/v1/auth/passkey/login/verify", Call{[](AuthApiClient &c) { return keep(c.passkeyLoginVerify("ch", QJsonObject())); }});
}

void TestAuthApi::readsSessions()
{
    QFETCH(Call, call);
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, data);
    QFETCH(bool, withLibrary);
    m_backend->route("POST", path, FakeReply::envelope(0, json(data)));
    AuthApiClient api = client();
    // s_session outlives a row. Without this reset, a call that stored nothing could pass with the
    // session of the row before.
    s_session = AuthSession();

    const auto outcome = awaitTask(call.run(api));
    QCOMPARE(describe(outcome.error), QStringLiteral("ok"));
    QCOMPARE(s_session.token, QStringLiteral("tok-new"));
    // The extra parentheses are needed because the preprocessor does not treat braces as grouping:
    // the commas inside would split the value into several macro arguments.
    QCOMPARE(s_session.profile, (AccountProfile{"li@example.com", "Li", true, false}));
    if (withLibrary) {
        QCOMPARE(s_session.library.bookmarks, (QStringList{"a1", "42"}));
        QCOMPARE(s_session.library.history,
                 (QList<HistoryEntry>{{"h1", QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5, 678), Qt::UTC)}}));
        QCOMPARE(s_session.library.deletedHistory, QStringList{"h9"});
    } else {
        // A reply without a library still gives a usable session, with an empty library instead of
        // a failure.
        QVERIFY(s_session.library.isEmpty());
    }
}

// The reply contains the token tok-new, yet the session must hold the tok-mine that was passed in.
// Profile and library do come from the reply.
void TestAuthApi::meKeepsTheGivenToken()
{
    m_backend->route("GET", "/api/v1/auth/me", FakeReply::envelope(0, json(kSessionData)));
    AuthApiClient api = client();
    const auto outcome = awaitTask(api.me("tok-mine"));
    QVERIFY(outcome.succeeded());
    QCOMPARE(outcome.value->token, QStringLiteral("tok-mine"));
    QCOMPARE(outcome.value->profile.email, QStringLiteral("li@example.com"));
    QCOMPARE(outcome.value->library.bookmarks, (QStringList{"a1", "42"}));
}

void TestAuthApi::secondFactorChallenge_data()
{
    // The outcome is either "Mfa|" plus the challenge token or "session|" plus the session token.
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("outcome");

    QTest::newRow("login, challenge") << QByteArray("/api/v1/auth/login")
                                      << QByteArray(R"({"mfaRequired":true,"challengeToken":"ch-77"})")
                                      << "Mfa|ch-77";
    // A challenge without a token is still raised as a challenge, with an empty token, so callers
    // have to expect that case.
    QTest::newRow("login, no challenge token") << QByteArray("/api/v1/auth/login")
                                               << QByteArray(R"({"mfaRequired":true})") << "Mfa|";
    QTest::newRow("email code, challenge") << QByteArray("/api/v1/auth/email-code/login")
                                           << QByteArray(R"({"mfaRequired":true,"challengeToken":"ch-1"})")
                                           << "Mfa|ch-1";
    // Only the value true asks for the second factor.
    QTest::newRow("mfaRequired as text") << QByteArray("/api/v1/auth/login")
                                         << QByteArray(R"({"mfaRequired":"true","challengeToken":"ch-2","token":"t"})")
                                         << "session|t";
    QTest::newRow("mfaRequired false") << QByteArray("/api/v1/auth/login")
                                       << QByteArray(R"({"mfaRequired":false,"token":"t2"})") << "session|t2";
    // The answer to a challenge is never itself a challenge.
    QTest::newRow("verify ignores the flag") << QByteArray("/api/v1/auth/mfa/verify")
                                             << QByteArray(R"({"mfaRequired":true,"challengeToken":"c","token":"t3"})")
                                             << "session|t3";
}

void TestAuthApi::secondFactorChallenge()
{
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, data);
    QFETCH(QString, outcome);
    m_backend->route("POST", path, FakeReply::envelope(0, json(data)));
    AuthApiClient api = client();

    // The row's path picks the call, and any path not named here ends in login. A row for another
    // endpoint needs its own branch, or login would be sent while the reply waits on a different
    // route.
    const auto result = path.endsWith("/mfa/verify")     ? awaitTask(api.verifyMfa("c", "1"))
                        : path.endsWith("/email-code/login") ? awaitTask(api.loginWithEmailCode("1", "e"))
                                                           : awaitTask(api.login("e", "p"));
    QVERIFY(result.finished);
    // The two branches build different prefixes, so a session where a challenge was expected, or
    // the reverse, fails the comparison in either branch.
    if (result.error) {
        QCOMPARE(describe(result.error), outcome);
        // The challenge travels in its own field; the text shown is fixed.
        QCOMPARE(failureText(result.error), QStringLiteral("需要两步验证"));
    } else {
        QCOMPARE(QStringLiteral("session|") + result.value->token, outcome);
    }
}

// ---- Failures ------------------------------------------------------------------------------------------------

void TestAuthApi::failures_data()
{
    QTest::addColumn<FakeReply>("reply");
    QTest::addColumn<QString>("outcome");

    // The Location header points elsewhere, so getting tok-new shows that the body of the 302
    // itself was read and the redirect was not followed. A 302 with code 0 counts as success,
    // whereas the 400 row below fails despite its code 0.
    QTest::newRow("302 with code 0 is a success")
        << FakeReply::raw(302, QByteArray(R"({"code":0,"data":)") + kSessionData + "}")
               .withHeader("Location", "http://127.0.0.1:1/elsewhere")
        << "ok";
    // HTTP 200 alone is not success: a non-zero code fails the call, and the exception keeps the
    // status 200.
    QTest::newRow("200 with code 5") << FakeReply::envelope(5, QJsonValue::Null, "密码错误", 200) << "Auth|密码错误|200";
    // Without a usable message the client builds its own text around the HTTP status. A null
    // message is treated the same way in the next row, while the number 42 further down is turned
    // into text.
    QTest::newRow("401 without message") << FakeReply::raw(401, R"({"code":401})") << "Auth|账号服务请求失败（401）|401";
    QTest::newRow("401 with null message") << FakeReply::raw(401, R"({"code":401,"message":null})")
                                           << "Auth|账号服务请求失败（401）|401";
    QTest::newRow("400 with code 0") << FakeReply::envelope(0, QJsonObject(), "bad", 400) << "Auth|bad|400";
    QTest::newRow("500 with numeric message") << FakeReply::raw(500, R"({"code":1,"message":42})") << "Auth|42|500";
    // The code has to be the number 0; the text "0" counts as a refusal even with status 200 and a
    // data object.
    QTest::newRow("code as text") << FakeReply::raw(200, R"({"code":"0","data":{},"message":"x"})") << "Auth|x|200";
    // Two kinds of bad reply are kept apart: an array is valid JSON but no envelope and gives an
    // AuthException with status 0, while text that does not parse gives a FormatError.
    QTest::newRow("array body") << FakeReply::raw(200, "[]") << "Auth|账号服务返回格式错误|0";
    QTest::newRow("not JSON") << FakeReply::raw(200, "<html>", "text/html") << "Format";
    QTest::newRow("data not an object") << FakeReply::raw(200, R"({"code":0,"data":[1]})") << "Format";
    // Success without a session token is no sign-in.
    QTest::newRow("code 0 without a token") << FakeReply::envelope(0, json(R"({"user":{"email":"li@example.com"}})"))
                                            << "Auth|账号服务返回格式错误|0";
    // Two spaces count as no token, so a check for an empty string alone would not be enough.
    QTest::newRow("blank token") << FakeReply::envelope(0, json(R"({"token":"  "})")) << "Auth|账号服务返回格式错误|0";
    QTest::newRow("connection closed") << FakeReply::closed() << "Transport";
    QTest::newRow("time limit") << FakeReply::envelope(0, QJsonObject()).withDelay(1500ms) << "Timeout";
}

void TestAuthApi::failures()
{
    QFETCH(FakeReply, reply);
    QFETCH(QString, outcome);
    m_backend->route("POST", "/api/v1/auth/login", reply);
    // The short limit is what makes the row delayed by 1500ms end in "Timeout"; with the default
    // of 3s that reply would arrive in time.
    AuthApiClient api = client(300ms);

    const auto result = awaitTask(api.login("li@example.com", "pw"));
    QVERIFY(result.finished);
    QCOMPARE(describe(result.error), outcome);
    // Only the 302 row gets here, and its token comes from kSessionData.
    if (!result.error)
        QCOMPARE(result.value->token, QStringLiteral("tok-new"));
}

void TestAuthApi::failureTextsCarryNoSecrets_data()
{
    QTest::addColumn<FakeReply>("reply");
    QTest::addColumn<int>("failures"); // of the six calls below
    QTest::newRow("refused") << FakeReply::raw(401, R"({"code":401})") << 6;
    QTest::newRow("array body") << FakeReply::raw(200, "[]") << 6;
    QTest::newRow("not JSON") << FakeReply::raw(500, "oops", "text/plain") << 6;
    QTest::newRow("closed") << FakeReply::closed() << 6;
    // The calls run one after another and each has to hit the 300ms limit, so this row takes about
    // 1.8 seconds.
    QTest::newRow("time limit") << FakeReply::envelope(0, QJsonObject()).withDelay(1500ms) << 6;
    // Only the two sign-ins raise the challenge.
    QTest::newRow("challenge")
        << FakeReply::envelope(0, QJsonObject{{"mfaRequired", true}, {"challengeToken", "CHALLENGE-SECRET"},
                                              {"token", "t"}})
        << 2;
}

void TestAuthApi::failureTextsCarryNoSecrets()
{
    QFETCH(FakeReply, reply);
    // In the challenge row, login and loginWithEmailCode fail, while the reply's token "t" lets
    // verifyMfa and me succeed and the last two calls need no token, which leaves 2.
    QFETCH(int, failures);
    // The reply is captured by copy because the backend keeps the function and calls it later,
    // once per request.
    m_backend->setFallback([reply](const FakeRequest &) { return reply; });
    AuthApiClient api = client(300ms);
    // These markers must match the arguments used in the calls below. They are unusual enough not
    // to turn up in a normal error text by chance.
    const QStringList secrets{"PASSWORD-SECRET", "CODE-SECRET", "TOKEN-SECRET", "CHALLENGE-SECRET"};

    QStringList texts;
    const auto collect = [&](const std::exception_ptr &error) {
        if (error)
            texts.append(failureText(error));
    };
    collect(awaitTask(api.login("li@example.com", "PASSWORD-SECRET")).error);
    collect(awaitTask(api.loginWithEmailCode("CODE-SECRET", "li@example.com")).error);
    collect(awaitTask(api.verifyMfa("CHALLENGE-SECRET", "CODE-SECRET")).error);
    collect(awaitTask(api.me("TOKEN-SECRET")).error);
    collect(awaitTask(done(api.confirmMfa("TOKEN-SECRET", "CODE-SECRET"))).error);
    collect(awaitTask(done(api.registerPushDevice("en", "desktop", "fcm", "TOKEN-SECRET", "TOKEN-SECRET"))).error);
    // Without this count the loop below would pass on an empty list, for instance if the calls
    // stopped failing.
    QCOMPARE(texts.size(), failures);
    for (const QString &text : std::as_const(texts)) {
        // Each text is checked against all the markers, not just those passed to its own call. The
        // message on failure is fixed, so the test log does not repeat the text itself.
        for (const QString &secret : secrets)
            QVERIFY2(!text.contains(secret), qPrintable(QStringLiteral("a failure text names a secret")));
    }
}

// ---- Reading replies -----------------------------------------------------------------------------------------

void TestAuthApi::readsLibraries_data()
{
    // Holds the JSON of the library value alone, which may be null or of the wrong type.
    QTest::addColumn<QByteArray>("library");
    QTest::addColumn<QStringList>("bookmarks");
    QTest::addColumn<QStringList>("history"); // "id@ISO time"
    QTest::addColumn<QStringList>("deleted");

    QTest::newRow("absent") << QByteArray("null") << QStringList() << QStringList() << QStringList();
    QTest::newRow("not an object") << QByteArray(R"(["a"])") << QStringList() << QStringList() << QStringList();
    // The first occurrence fixes the position: "b", 7, "b", 1.5 gives b, 7, 1.5. Numbers become
    // text before the comparison, in both bookmarks and deleted ids.
    QTest::newRow("ids in their text form, duplicates once")
        << QByteArray(R"({"bookmarks":["b",7,"b",1.5],"deletedHistory":[3,"x",3]})") << QStringList{"b", "7", "1.5"}
        << QStringList() << QStringList{"3", "x"};
    // Entry a is first seen on 1 January and again on the 5th, so it takes the later time but
    // stays in front. Entry b has the 3rd and then the 2nd, so the later entry in the list does
    // not win by position.
    QTest::newRow("the later time of a repeated id wins, in first place")
        << QByteArray(R"({"history":[{"id":"a","readAt":"2025-01-01T10:00:00.000Z"},)"
                      R"({"id":"b","readAt":"2025-01-03T10:00:00.000Z"},)"
                      R"({"id":"a","readAt":"2025-01-05T10:00:00.000Z"},)"
                      R"({"id":"b","readAt":"2025-01-02T10:00:00.000Z"}]})")
        << QStringList() << QStringList{"a@2025-01-05T10:00:00.000Z", "b@2025-01-03T10:00:00.000Z"} << QStringList();
    // Six entries are dropped one by one: empty id, no id, unreadable time, no time, a number as
    // time, and a plain string as entry. The last survives: its id 9 becomes text, and 10:00:00.5
    // at +02:00 is 08:00:00.500 in UTC.
    QTest::newRow("entries without id or readable time dropped")
        << QByteArray(R"({"history":[{"id":"","readAt":"2025-01-01T10:00:00Z"},{"readAt":"2025-01-01T10:00:00Z"},)"
                      R"({"id":"c","readAt":"yesterday"},{"id":"d"},{"id":"e","readAt":12},"f",)"
                      R"({"id":9,"readAt":"2025-01-01T10:00:00.5+02:00"}]})")
        << QStringList() << QStringList{"9@2025-01-01T08:00:00.500Z"} << QStringList();
    QTest::newRow("fields of the wrong type read as empty")
        << QByteArray(R"({"bookmarks":"a","history":{"id":"a"},"deletedHistory":5})") << QStringList() << QStringList()
        << QStringList();
}

void TestAuthApi::readsLibraries()
{
    QFETCH(QByteArray, library);
    QFETCH(QStringList, bookmarks);
    QFETCH(QStringList, history);
    QFETCH(QStringList, deleted);
    // A QJsonDocument holds an object or an array at its top level, so a bare null could not be
    // parsed this way. Wrapping gives [null], whose first element is the value wanted.
    const QJsonValue value = QJsonDocument::fromJson("[" + library + "]").array().first();

    const SyncLibrary read = SyncLibrary::fromJson(value);
    QCOMPARE(read.bookmarks, bookmarks);
    QStringList readHistory;
    // Times are converted to UTC before they are printed, so entries compare by instant, whatever
    // offset they arrived with.
    for (const HistoryEntry &entry : read.history)
        readHistory.append(entry.id + "@" + entry.readAt.toUTC().toString(Qt::ISODateWithMs));
    QCOMPARE(readHistory, history);
    QCOMPARE(read.deletedHistory, deleted);
}

void TestAuthApi::syncSendsTheWholeLibraryAndReadsTheAnswer()
{
    // The ids in the answer differ from the "a" that is sent, so returning the library that was
    // passed in would fail. The data object is itself the library here, not a wrapper around one
    // as in a sign-in reply.
    m_backend->route("POST", "/api/v1/sync",
                     FakeReply::raw(200, R"({"code":0,"data":{"bookmarks":["s1"],)"
                                         R"("history":[{"id":"s2","readAt":"2025-02-01T00:00:00.000Z"}],"deletedHistory":["s3"]}})"));
    AuthApiClient api = client();
    const auto outcome = awaitTask(api.sync({"a"}, {}, "tok"));
    QVERIFY(outcome.succeeded());
    QCOMPARE(outcome.value->bookmarks, QStringList{"s1"});
    QCOMPARE(outcome.value->history.size(), 1);
    QCOMPARE(outcome.value->history.first().id, QStringLiteral("s2"));
    QCOMPARE(outcome.value->deletedHistory, QStringList{"s3"});
}

void TestAuthApi::readsAccountProfiles_data()
{
    QTest::addColumn<QByteArray>("user");
    QTest::addColumn<AccountProfile>("profile");
    QTest::newRow("complete") << QByteArray(R"({"id":1,"email":"a@b","name":"A","emailVerified":true,"mfaEnabled":true})")
                              << AccountProfile{"a@b", "A", true, true};
    // Neither the text "true" nor the number 1 sets a flag, so an unclear reply cannot mark an
    // address as verified. A null name reads as empty.
    QTest::newRow("flags only when exactly true")
        << QByteArray(R"({"email":"a@b","name":null,"emailVerified":"true","mfaEnabled":1})")
        << AccountProfile{"a@b", "", false, false};
    QTest::newRow("not an object") << QByteArray(R"("someone")") << AccountProfile{};
    QTest::newRow("absent") << QByteArray("null") << AccountProfile{};
}

void TestAuthApi::readsAccountProfiles()
{
    QFETCH(QByteArray, user);
    QFETCH(AccountProfile, profile);
    // The user value is spliced in as raw text, which allows values that are not objects. The
    // token "t" is present in every row, so sign-in succeeds even when the profile comes back with
    // defaults.
    m_backend->route("POST", "/api/v1/auth/login",
                     FakeReply::raw(200, R"({"code":0,"data":{"token":"t","user":)" + user + "}}"));
    AuthApiClient api = client();
    const auto outcome = awaitTask(api.login("a", "b"));
    QVERIFY(outcome.succeeded());
    QCOMPARE(outcome.value->profile, profile);
}

void TestAuthApi::readsPasskeyList()
{
    m_backend->route("GET", "/api/v1/auth/passkeys",
                     FakeReply::raw(200, R"({"code":0,"data":{"items":[)"
                                         R"({"id":3.9,"name":"Laptop","createdAt":"2025-01-02T03:04:05.000Z","lastUsedAt":"x"},)"
                                         R"({"name":null,"createdAt":"not a time"},)"
                                         R"("junk",)"
                                         R"({"id":12,"createdAt":17}]}})"));
    AuthApiClient api = client();
    const auto outcome = awaitTask(api.listPasskeys("tok"));
    QVERIFY(outcome.succeeded());
    // The id 3.9 is cut to 3 and a missing id becomes 0. A null or missing name becomes "Passkey",
    // and a creation time that is unreadable or a number becomes the fixed clock value. The string
    // "junk" is skipped without failing the whole list.
    const QList<PasskeyInfo> expected{
        {3, "Laptop", QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5), Qt::UTC)},
        {0, "Passkey", kFixedNow},
        {12, "Passkey", kFixedNow},
    };
    QCOMPARE(*outcome.value, expected);

    // Setting the route again replaces the earlier reply for the same client. Null data gives an
    // empty list here, not a failure.
    m_backend->route("GET", "/api/v1/auth/passkeys", FakeReply::envelope(0, QJsonValue::Null));
    const auto empty = awaitTask(api.listPasskeys("tok"));
    QVERIFY(empty.succeeded());
    QVERIFY(empty.value->isEmpty());
}

void TestAuthApi::passkeyOptions_data()
{
    QTest::addColumn<bool>("signIn");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("outcome"); // "ok|<publicKey>|<challengeId or ->" or a failure

    QTest::newRow("sign-in with challenge") << true << QByteArray(R"({"publicKey":{"challenge":"abc"},"challengeId":"c-1"})")
                                            << R"(ok|{"challenge":"abc"}|c-1)";
    // An empty publicKey object is enough, as its content is not examined, and the numeric id 55
    // is handed on as text.
    QTest::newRow("sign-in, numeric challenge id") << true << QByteArray(R"({"publicKey":{},"challengeId":55})")
                                                   << "ok|{}|55";
    QTest::newRow("sign-in without challenge") << true << QByteArray(R"({"publicKey":{"rpId":"x"}})")
                                               << R"(ok|{"rpId":"x"}|-)";
    QTest::newRow("sign-in, publicKey missing") << true << QByteArray(R"({"challengeId":"c-1"})") << "Format";
    // Registration leaves challengeId unset even if the reply has one, so the last part is "-".
    QTest::newRow("registration") << false << QByteArray(R"({"publicKey":{"user":{"name":"li"}},"challengeId":"ignored"})")
                                  << R"(ok|{"user":{"name":"li"}}|-)";
    // A string that happens to contain JSON is not parsed; publicKey must be an object.
    QTest::newRow("registration, publicKey a text") << false << QByteArray(R"({"publicKey":"{}"})") << "Format";
}

void TestAuthApi::passkeyOptions()
{
    QFETCH(bool, signIn);
    QFETCH(QByteArray, data);
    QFETCH(QString, outcome);
    // A fallback serves both flows, since each asks for its options on a different path.
    m_backend->setFallback([data](const FakeRequest &) { return FakeReply::envelope(0, json(data)); });
    AuthApiClient api = client();

    const auto result = signIn ? awaitTask(api.passkeyLoginOptions("li@example.com"))
                               : awaitTask(api.passkeyRegisterOptions("tok"));
    QVERIFY(result.finished);
    if (result.error) {
        QCOMPARE(describe(result.error), outcome);
        return;
    }
    // Passing both values in one arg call replaces them in a single pass, so a percent sign in the
    // JSON is not taken for a placeholder. The compact form has no white space and can be compared
    // with the literals in the rows.
    const QString described = QStringLiteral("ok|%1|%2").arg(
        QString::fromUtf8(QJsonDocument(result.value->publicKey).toJson(QJsonDocument::Compact)),
        result.value->challengeId.value_or(QStringLiteral("-")));
    QCOMPARE(described, outcome);
}

void TestAuthApi::readsMfaSetup()
{
    m_backend->route("POST", "/api/v1/auth/mfa/setup",
                     FakeReply::raw(200, R"({"code":0,"data":{"secret":"JBSWY3DP","otpauthUri":"otpauth://totp/x",)"
                                         R"("recoveryCodes":["r1",22]}})"));
    AuthApiClient api = client();
    const auto outcome = awaitTask(api.startMfaSetup("tok"));
    QVERIFY(outcome.succeeded());
    QCOMPARE(outcome.value->secret, QStringLiteral("JBSWY3DP"));
    QCOMPARE(outcome.value->otpauthUri, QStringLiteral("otpauth://totp/x"));
    QCOMPARE(outcome.value->recoveryCodes, (QStringList{"r1", "22"}));

    // The second reply has no fields at all. It still succeeds, with an empty secret and no
    // recovery codes, so callers cannot take a successful result as proof that a secret is there.
    m_backend->route("POST", "/api/v1/auth/mfa/setup", FakeReply::envelope(0, QJsonObject()));
    const auto empty = awaitTask(api.startMfaSetup("tok"));
    QVERIFY(empty.succeeded());
    QCOMPARE(empty.value->secret, QString());
    QVERIFY(empty.value->recoveryCodes.isEmpty());
}

void TestAuthApi::sendsTimesInTheServiceFormat_data()
{
    QTest::addColumn<QDateTime>("time");
    QTest::addColumn<QString>("sent");
    QTest::newRow("UTC") << QDateTime(QDate(2025, 6, 7), QTime(8, 9, 10, 11), Qt::UTC) << "2025-06-07T08:09:10.011Z";
    QTest::newRow("whole second keeps its milliseconds") << QDateTime(QDate(2025, 6, 7), QTime(8, 9, 10), Qt::UTC)
                                                         << "2025-06-07T08:09:10.000Z";
    // Local time is sent as it stands, without a zone, so the expected text does not depend on the
    // time zone of the machine running the test.
    QTest::newRow("local time has no suffix") << QDateTime(QDate(2025, 6, 7), QTime(8, 9, 10, 500), Qt::LocalTime)
                                              << "2025-06-07T08:09:10.500";
    // The offset is 8 hours in seconds: 08:09:10.500 at +08:00 is 00:09:10.500 in UTC, and the Z
    // suffix marks it as such.
    QTest::newRow("another offset goes as UTC")
        << QDateTime(QDate(2025, 6, 7), QTime(8, 9, 10, 500), Qt::OffsetFromUTC, 8 * 3600) << "2025-06-07T00:09:10.500Z";
}

void TestAuthApi::sendsTimesInTheServiceFormat()
{
    QFETCH(QDateTime, time);
    QFETCH(QString, sent);
    m_backend->route("POST", "/api/v1/sync/history", FakeReply::envelope(0, QJsonValue::Null));
    AuthApiClient api = client();
    QVERIFY(awaitTask(done(api.updateHistory("h", time, "tok"))).succeeded());
    // value(0) gives a default request if none was recorded, where first() would assert. Its empty
    // body parses to an empty object, and the comparison then fails on an empty string.
    QCOMPARE(json(m_backend->requests().value(0).body).value("readAt").toString(), sent);
}

// Supplies a main with a QCoreApplication, so no display is needed. The generated moc file has to
// be included below because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestAuthApi)
#include "tst_auth_api.moc"
