/*
 * Drives an AppState through sign-in, the operations that need a session, and the start and end of
 * a session, against a fake backend and fake platform services. A test routes the replies, loads
 * the state signed in or signed out, awaits an operation, and then compares the requests sent, the
 * state's getters and what was stored. Replies have to be routed before the call that needs them,
 * and a later route for the same method and path takes the place of the earlier one. Failures
 * travel as exception pointers, which failureOf collects and caught turns back into a typed error.
 */
#include "core/services/api_exceptions.h"
#include "core/state/app_state.h"
#include "support/account_replies.h"
#include "support/app_state_harness.h"

#include <QMutex>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <chrono>
#include <functional>

using namespace std::chrono_literals;

using Operation = std::function<QCoro::Task<void>(AppState &)>;
// Test columns hold their values in a QVariant, so a type used with addColumn and QFETCH must be
// known to the meta-type system.
Q_DECLARE_METATYPE(Operation)
Q_DECLARE_METATYPE(FakeReply)

namespace {

using H = AppStateHarness;

// The header expected once the session of acceptSignIn is in use; tests that start signed in
// expect the older token tok-1 until then.
const QByteArray kBearerNew = "Bearer tok-new";

// The failure a task ended with (none when it succeeded).
std::exception_ptr failureOf(QCoro::Task<void> task) {
    // The task is passed to the inner coroutine as a parameter, so the coroutine frame owns it. A
    // lambda capture would live in the temporary closure, which may be gone while the coroutine is
    // still suspended. The returned true only gives the outcome a value type and is not read.
    const TaskOutcome<bool> outcome = awaitTask(
        [](QCoro::Task<void> inner) -> QCoro::Task<bool> {
            co_await std::move(inner);
            co_return true;
        }(std::move(task)));
    // A null pointer means success to the callers, so a task that hangs must not come back as one;
    // the whole run stops instead.
    if (!outcome.finished)
        qFatal("the operation did not end");
    return outcome.error;
}

// Gives a copy of the error if it is an E or derives from E. The result is empty both when there
// was no error and when it was of another type, so a test that expects success checks the pointer
// itself. Asking for a base class yields only the base part of the error.
template <class E> std::optional<E> caught(std::exception_ptr error) {
    // An exception pointer does not show its type, so it is thrown again and sorted by the catch
    // clauses.
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const E &failure) {
        return failure;
    } catch (...) {
    }
    return std::nullopt;
}

// Every answer a sign-in path may need, giving the session "tok-new" with one bookmark, one read and one
// server search.
void acceptSignIn(FakeBackend &backend) {
    // One reply serves the paths in the loop below, so the sign-in methods can be held to the same
    // result. The history entry h1 was read 600 seconds, or ten minutes, before the harness's
    // fixed time.
    const FakeReply session =
        account::session("tok-new", "ann@example.com",
                         account::library({"b1"}, {{"h1", H::kNow.addSecs(-600)}}));
    for (const QByteArray path : {"/api/v1/auth/login", "/api/v1/auth/register", "/api/v1/auth/email-code/login",
                                  "/api/v1/auth/phone/login", "/api/v1/auth/mfa/verify",
                                  "/api/v1/auth/passkey/login/verify"})
        backend.route("POST", path, session);
    // A passkey sign-in takes two calls: this one hands out the challenge, and the verify path in
    // the loop above then gives the session.
    backend.route("POST", "/api/v1/auth/passkey/login/options",
                  FakeReply::envelope(0, QJsonObject{{"publicKey", QJsonObject{{"challenge", "abc"}}},
                                                     {"challengeId", "ch-1"}}));
    // The one search the service knows; since a signed-out state starts without searches of its
    // own, the merged list is expected to be just this entry.
    backend.route("GET", "/api/v1/search-history",
                  FakeReply::envelope(0, QJsonObject{{"items", QJsonArray{QJsonObject{{"query", "server-q"}}}}}));
    backend.route("POST", "/api/v1/search-history", account::ok());
    account::acceptLibraryCalls(backend);
}

// Messages Qt and the program log while a test runs.
QStringList g_logged;
// A Qt message handler can be called from several threads at once, so the list is only appended to
// under this lock.
QMutex g_logMutex;

// Type and source position are dropped, since the test searches the message text alone.
void captureMessage(QtMsgType, const QMessageLogContext &, const QString &message) {
    QMutexLocker lock(&g_logMutex);
    g_logged.append(message);
}

} // namespace

// Each test makes its own harness, so the routed replies and recorded requests of one test do not
// reach the next. Slots ending in _data supply the rows for the test whose name they extend.
class AppStateAccountTest : public QObject {
    Q_OBJECT

private slots:
    // Runs before the first test. Test mode points the standard writable locations at separate
    // test folders, so the settings and data of the person running the tests stay untouched.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // ---- Sign-in paths ----

    void signInPaths_data() {
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QJsonObject>("body");

        // The address loses its outer blanks, but the password goes out exactly as typed, because
        // blanks may be part of it: " pw 1 " stays " pw 1 ".
        QTest::newRow("password")
            << Operation([](AppState &s) { return s.signIn(" ann@example.com ", " pw 1 "); })
            << QByteArray("/api/v1/auth/login")
            << QJsonObject{{"email", "ann@example.com"}, {"password", " pw 1 "}};
        // The name is trimmed like the address, so " Ann " is sent as "Ann", while the password
        // again keeps its blanks.
        QTest::newRow("registration")
            << Operation([](AppState &s) { return s.registerAccount(" ann@example.com ", " pw 1 ", " Ann "); })
            << QByteArray("/api/v1/auth/register")
            << QJsonObject{{"email", "ann@example.com"}, {"password", " pw 1 "}, {"name", "Ann"}};
        QTest::newRow("e-mail code")
            << Operation([](AppState &s) { return s.signInWithEmailCode(" ann@example.com ", " 123456 "); })
            << QByteArray("/api/v1/auth/email-code/login")
            << QJsonObject{{"email", "ann@example.com"}, {"code", "123456"}};
        QTest::newRow("phone code")
            << Operation([](AppState &s) { return s.signInWithPhoneCode(" +8613800000000 ", " 654321 "); })
            << QByteArray("/api/v1/auth/phone/login")
            << QJsonObject{{"phone", "+8613800000000"}, {"code", "654321"}};
        // The row names the options call, since that is the request whose body carries the
        // address; the verify call that follows is not compared here.
        QTest::newRow("passkey")
            << Operation([](AppState &s) { return s.signInWithPasskey(" ann@example.com "); })
            << QByteArray("/api/v1/auth/passkey/login/options") << QJsonObject{{"email", "ann@example.com"}};
    }

    void signInPaths() {
        QFETCH(Operation, operation);
        QFETCH(QByteArray, path);
        QFETCH(QJsonObject, body);

        H h;
        acceptSignIn(h.backend);
        // Stands for what the device would answer to the passkey prompt; the rows for the other
        // methods do not depend on it.
        h.platform.passkeys->authenticationAnswer = QStringLiteral("{\"id\":\"cred-1\"}");
        AppState &state = account::loadSignedOut(h);
        QList<bool> profileShown;
        // The profile is read inside the signal, which records what a listener would see at that
        // moment. Checking after the operation would miss a notification sent too early.
        connect(&state, &AppState::changed, this, [&] { profileShown.append(state.profile().has_value()); });

        QVERIFY(!failureOf(operation(state)));
        // Whole bodies are compared, so an extra field would fail the test as well as a missing
        // one.
        QCOMPARE(account::bodyOf(h.backend.requests("POST", path).first()), body);

        QCOMPARE(state.token().value_or(QString()), QStringLiteral("tok-new"));
        QVERIFY(state.profile());
        QCOMPARE(state.profile()->email, QStringLiteral("ann@example.com"));
        // The token must also reach secure storage, or the session would be lost at the next
        // start.
        QCOMPARE(h.platform.secureStorage->values.value(account::kTokenKey), QStringLiteral("tok-new"));
        // The account's library and searches are merged in and the library goes up.
        QCOMPARE(state.bookmarks(), QStringList{"b1"});
        QCOMPARE(h.store().readHistory().first().id, QStringLiteral("h1"));
        QCOMPARE(state.recentSearches(), QStringList{"server-q"});
        const QList<FakeRequest> uploads = h.backend.requests("POST", "/api/v1/sync");
        // Exactly one upload is expected, and it must carry the new token, so the token has to be
        // in place before the library is sent.
        QCOMPARE(uploads.size(), 1);
        QCOMPARE(uploads.first().header("Authorization"), kBearerNew);
        // Every notification already shows the account.
        QVERIFY(!profileShown.isEmpty());
        QVERIFY(!profileShown.contains(false));

        // The feed checks come after the drain, so they do not depend on the refresh having ended
        // together with the sign-in task.
        QVERIFY(h.drain());
        // The feeds are refreshed for the reader.
        const QList<FakeRequest> preferences = h.backend.requests("GET", "/api/v1/recommendation/preferences");
        QVERIFY(!preferences.isEmpty());
        QCOMPARE(preferences.first().header("Authorization"), kBearerNew);
        QVERIFY(!h.backend.requests("GET", "/api/v1/feed").isEmpty());
    }

    void secondFactor() {
        H h;
        acceptSignIn(h.backend);
        // Routed after acceptSignIn, so the challenge replaces the session as the answer to the
        // password, while the verify path still gives the session.
        h.backend.route("POST", "/api/v1/auth/login", account::mfaRequired("chal-1"));
        AppState &state = account::loadSignedOut(h);
        QSignalSpy spy(&state, &AppState::changed);

        const std::optional<MfaChallengeException> challenge =
            caught<MfaChallengeException>(failureOf(state.signIn("ann@example.com", "pw")));
        QVERIFY(challenge);
        QCOMPARE(challenge->challengeToken(), QStringLiteral("chal-1"));
        // A challenge is not yet a sign-in: until the second code is accepted there is no token,
        // no profile, no stored value and no notification.
        QVERIFY(!state.token());
        QVERIFY(!state.profile());
        QVERIFY(h.platform.secureStorage->values.isEmpty());
        QCOMPARE(spy.count(), 0);

        // The caller hands back the challenge token from the exception. Only the code is trimmed,
        // from " 112233 " to "112233".
        QVERIFY(!failureOf(state.completeMfa(QStringLiteral("chal-1"), QStringLiteral(" 112233 "))));
        // The extra parentheses are needed because braces do not protect commas from the
        // preprocessor, which would otherwise split the object into several macro arguments.
        QCOMPARE(account::bodyOf(h.backend.requests("POST", "/api/v1/auth/mfa/verify").first()),
                 (QJsonObject{{"challengeToken", "chal-1"}, {"code", "112233"}}));
        QCOMPARE(state.token().value_or(QString()), QStringLiteral("tok-new"));
        QVERIFY(state.profile());
        QVERIFY(h.drain());
    }

    // The password, the e-mail code, the challenge token and the second code all contain the word
    // SECRET, so one search over the logged lines and error texts finds any of them. The three
    // calls fail in different ways: a refused password, a demand for a second factor and a refused
    // second code.
    void refusedSignInChangesNothingAndLeaksNothing() {
        H h;
        acceptSignIn(h.backend);
        h.backend.route("POST", "/api/v1/auth/login", account::refused(401, QStringLiteral("密码错误")));
        h.backend.route("POST", "/api/v1/auth/email-code/login", account::mfaRequired("chal-SECRET-3"));
        h.backend.route("POST", "/api/v1/auth/mfa/verify", account::refused(400, QStringLiteral("验证码错误")));
        AppState &state = account::loadSignedOut(h);
        QSignalSpy spy(&state, &AppState::changed);

        // The list is shared by the whole program, so lines from earlier use are removed before
        // capturing starts.
        g_logged.clear();
        const QtMessageHandler previous = qInstallMessageHandler(captureMessage);
        // The errors are only collected here and examined further down, once the former message
        // handler is back.
        const std::exception_ptr wrongPassword = failureOf(state.signIn("ann@example.com", "pw-SECRET-1"));
        const std::exception_ptr challenge = failureOf(state.signInWithEmailCode("ann@example.com", "SECRET-2"));
        const std::exception_ptr wrongCode = failureOf(state.completeMfa("chal-SECRET-3", "SECRET-4"));
        // The drain comes before the handler is put back, so messages from work that is still
        // running are captured too.
        QVERIFY(h.drain());
        qInstallMessageHandler(previous);

        const std::optional<AuthException> refused = caught<AuthException>(wrongPassword);
        QVERIFY(refused);
        QCOMPARE(refused->message(), QStringLiteral("密码错误"));
        // When the service itself refuses, its status and its message both reach the caller
        // unchanged.
        QCOMPARE(refused->status(), 401);
        QVERIFY(caught<MfaChallengeException>(challenge));
        const std::optional<AuthException> badCode = caught<AuthException>(wrongCode);
        QVERIFY(badCode);
        QCOMPARE(badCode->message(), QStringLiteral("验证码错误"));

        QVERIFY(!state.token());
        QVERIFY(!state.profile());
        QVERIFY(h.platform.secureStorage->values.isEmpty());
        QCOMPARE(spy.count(), 0);

        // Both AuthException and MfaChallengeException can be caught as BackendError, so one loop
        // covers the three failures. The readable text and what() are searched separately because
        // they are two ways for an error to end up on screen or in a log.
        for (const std::exception_ptr &error : {wrongPassword, challenge, wrongCode}) {
            const std::optional<BackendError> failure = caught<BackendError>(error);
            QVERIFY(failure);
            QVERIFY2(!failure->text().contains(u"SECRET"), qPrintable(failure->text()));
            QVERIFY(!QByteArray(failure->what()).contains("SECRET"));
        }
        for (const QString &line : std::as_const(g_logged))
            QVERIFY2(!line.contains(u"SECRET"), qPrintable(line));
    }

    void requestsSendTrimmedAddresses_data() {
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QJsonObject>("body");

        QTest::newRow("password reset")
            << Operation([](AppState &s) { return s.requestPasswordReset(" ann@example.com "); })
            << QByteArray("/api/v1/auth/password-reset/request") << QJsonObject{{"email", "ann@example.com"}};
        QTest::newRow("e-mail code")
            << Operation([](AppState &s) { return s.requestEmailCode(" ann@example.com "); })
            << QByteArray("/api/v1/auth/email-code/request") << QJsonObject{{"email", "ann@example.com"}};
        QTest::newRow("phone code")
            << Operation([](AppState &s) { return s.requestPhoneCode(" +8613800000000 "); })
            << QByteArray("/api/v1/auth/phone/request") << QJsonObject{{"phone", "+8613800000000"}};
    }

    void requestsSendTrimmedAddresses() {
        QFETCH(Operation, operation);
        QFETCH(QByteArray, path);
        QFETCH(QJsonObject, body);

        H h;
        // The operation runs twice and takes one reply per run: the first is accepted, and the
        // second is refused for asking too often.
        h.backend.routeSequence("POST", path,
                                {account::ok(), account::refused(429, QStringLiteral("请求太频繁"))});
        AppState &state = account::loadSignedOut(h);
        QVERIFY(!failureOf(operation(state)));
        // Both runs post to the same path; the first request is the one that belongs to the
        // accepted run.
        QCOMPARE(account::bodyOf(h.backend.requests("POST", path).first()), body);

        // The service's own wording has to reach the reader, who needs to know that waiting helps.
        const std::optional<AuthException> refused = caught<AuthException>(failureOf(operation(state)));
        QVERIFY(refused);
        QCOMPARE(refused->message(), QStringLiteral("请求太频繁"));
    }

    // ---- Operations that need a session ----

    void signedOutSessionOperationsRefuse_data() {
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<QString>("message");

        const QString signInFirst = QStringLiteral("请先登录");
        // beginMfaSetup returns a value, while an Operation must return a task without one, so
        // this lambda is a coroutine that awaits the set-up and drops the result. It captures
        // nothing, so its frame does not depend on the lambda object.
        QTest::newRow("mfa set-up") << Operation([](AppState &s) -> QCoro::Task<void> {
            co_await s.beginMfaSetup();
        }) << signInFirst;
        QTest::newRow("mfa confirm") << Operation([](AppState &s) { return s.confirmMfa("123456"); })
                                     << signInFirst;
        QTest::newRow("mfa disable") << Operation([](AppState &s) { return s.disableMfa("123456"); })
                                     << signInFirst;
        QTest::newRow("add passkey") << Operation([](AppState &s) { return s.addPasskey(); }) << signInFirst;
        QTest::newRow("delete passkey") << Operation([](AppState &s) { return s.deletePasskey(12); })
                                        << signInFirst;
        // Commenting has its own wording, which asks the reader to sign in before commenting.
        QTest::newRow("comment") << Operation([](AppState &s) { return s.postArticleComment("a1", "Nice"); })
                                 << QStringLiteral("请先登录后评论");
    }

    void signedOutSessionOperationsRefuse() {
        QFETCH(Operation, operation);
        QFETCH(QString, message);

        H h;
        AppState &state = account::loadSignedOut(h);
        const std::optional<AuthException> refused = caught<AuthException>(failureOf(operation(state)));
        QVERIFY(refused);
        QCOMPARE(refused->message(), message);
        // Status 0 shows that the refusal was made on the device and did not come from a reply of
        // the service.
        QCOMPARE(refused->status(), 0);
        // The reader must not be shown a passkey prompt for an operation that cannot succeed.
        QVERIFY(h.platform.passkeys->requests.isEmpty());
        // Draining first gives a request started in the background time to appear, so the empty
        // list below means that none was sent.
        QVERIFY(h.drain());
        QVERIFY(h.backend.requests().isEmpty());
    }

    // Follows the passkeys of an account through listing, deleting and adding. Listing differs
    // from the other session operations: signed out, it answers with an empty list and does not
    // throw, and it sends no request.
    void passkeysOfTheAccount() {
        H h;
        h.backend.route("GET", "/api/v1/auth/passkeys",
                        FakeReply::envelope(0, QJsonObject{{"items", QJsonArray{QJsonObject{
                                                                         {"id", 12},
                                                                         {"name", "Laptop"},
                                                                         {"createdAt", "2025-01-02T03:04:05Z"}}}}}));
        h.backend.route("POST", "/api/v1/auth/passkeys/12/delete", account::ok());
        h.backend.route("POST", "/api/v1/auth/passkey/register/options",
                        FakeReply::envelope(0, QJsonObject{{"publicKey", QJsonObject{{"challenge", "r"}}}}));
        h.backend.route("POST", "/api/v1/auth/passkey/register/verify", account::ok());
        h.platform.passkeys->registrationAnswer = QStringLiteral("{\"id\":\"cred-2\"}");

        {
            // This state is used only inside the block, because the harness is released at its end
            // and then loads a second, signed-in state.
            AppState &signedOut = account::loadSignedOut(h);
            const std::optional<QList<PasskeyInfo>> none = H::awaitValue(signedOut.listPasskeys());
            QVERIFY(none);
            QVERIFY(none->isEmpty());
            QVERIFY(h.drain());
            QVERIFY(h.backend.requests().isEmpty());
            h.release();
        }

        AppState &state = account::loadSignedIn(h);
        const std::optional<QList<PasskeyInfo>> listed = H::awaitValue(state.listPasskeys());
        QVERIFY(listed);
        QCOMPARE(listed->size(), 1);
        QCOMPARE(listed->first().name, QStringLiteral("Laptop"));
        QCOMPARE(h.backend.requests("GET", "/api/v1/auth/passkeys").first().header("Authorization"),
                 QByteArray("Bearer tok-1"));

        QVERIFY(!failureOf(state.deletePasskey(12)));
        // The number given to deletePasskey becomes part of the path, so 12 must lead to the
        // delete address of passkey 12.
        QCOMPARE(h.backend.requests("POST", "/api/v1/auth/passkeys/12/delete").size(), 1);

        // Adding fetches the options, asks the platform for a credential and sends the answer to
        // the verify path, so the single verify request shows that the chain ran to its end.
        QVERIFY(!failureOf(state.addPasskey()));
        const QList<FakeRequest> verified = h.backend.requests("POST", "/api/v1/auth/passkey/register/verify");
        QCOMPARE(verified.size(), 1);
        QCOMPARE(verified.first().header("Authorization"), QByteArray("Bearer tok-1"));
    }

    void twoStepChangesReloadTheAccount_data() {
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<bool>("enabledAfter");

        QTest::newRow("confirm") << Operation([](AppState &s) { return s.confirmMfa(" 123456 "); })
                                 << QByteArray("/api/v1/auth/mfa/confirm") << true;
        QTest::newRow("disable") << Operation([](AppState &s) { return s.disableMfa(" 123456 "); })
                                 << QByteArray("/api/v1/auth/mfa/disable") << false;
    }

    void twoStepChangesReloadTheAccount() {
        QFETCH(Operation, operation);
        QFETCH(QByteArray, path);
        QFETCH(bool, enabledAfter);

        H h;
        account::acceptLibraryCalls(h.backend);
        // The account starts with the opposite setting. In the confirm row it goes from false to
        // true and in the disable row from true to false, so a state that ignored the change would
        // be noticed.
        AppState &state = account::loadSignedIn(
            h, QStringLiteral("tok-1"), account::session("tok-1", "ann@example.com", {}, !enabledAfter));
        QCOMPARE(state.profile()->mfaEnabled, !enabledAfter);
        h.backend.route("POST", path, account::ok());
        // The reply to the change itself carries no account data. The new setting can therefore
        // only come from this second answer, which must be in place before the operation runs.
        h.backend.route("GET", "/api/v1/auth/me",
                        account::session("tok-1", "ann@example.com", account::library(), enabledAfter));

        QVERIFY(!failureOf(operation(state)));
        QCOMPARE(account::bodyOf(h.backend.requests("POST", path).first()), (QJsonObject{{"code", "123456"}}));
        // One change causes one reload, not several.
        QCOMPARE(h.backend.requests("GET", "/api/v1/auth/me").size(), 1);
        QCOMPARE(state.profile()->mfaEnabled, enabledAfter);

        h.backend.route("POST", "/api/v1/auth/mfa/setup",
                        FakeReply::envelope(0, QJsonObject{{"secret", "S3"},
                                                           {"otpauthUri", "otpauth://totp/x"},
                                                           {"recoveryCodes", QJsonArray{"r1", "r2"}}}));
        // Runs in both rows, so the set-up is tried with two-step sign-in switched on as well as
        // off.
        const std::optional<MfaSetup> setup = H::awaitValue(state.beginMfaSetup());
        QVERIFY(setup);
        QCOMPARE(setup->recoveryCodes, (QStringList{"r1", "r2"}));
    }

    void comments_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QString>("failure"); // "" accepted

        QTest::newRow("trimmed") << " Nice story " << account::ok() << "Nice story" << "";
        // The form checks the length; here blanks go out as an empty comment.
        QTest::newRow("blanks") << "   " << account::ok() << "" << "";
        // The reply holds no message that could be shown, so the fixed text for a failed comment
        // is expected.
        QTest::newRow("refused") << "Nice" << FakeReply::raw(500, "{}") << "Nice" << "评论发送失败";
    }

    void comments() {
        QFETCH(QString, text);
        QFETCH(FakeReply, reply);
        QFETCH(QString, sent);
        QFETCH(QString, failure);

        H h;
        h.backend.route("POST", "/api/v1/articles/a1/comments", reply);
        AppState &state = account::loadSignedIn(h);
        const std::exception_ptr error = failureOf(state.postArticleComment("a1", text));
        const QList<FakeRequest> posted = h.backend.requests("POST", "/api/v1/articles/a1/comments");
        // The comment is sent once in every row; a refusal must not lead to a second attempt,
        // which could post it twice.
        QCOMPARE(posted.size(), 1);
        QCOMPARE(account::bodyOf(posted.first()).value("body").toString(), sent);
        QCOMPARE(posted.first().header("Authorization"), QByteArray("Bearer tok-1"));
        if (failure.isEmpty()) {
            QVERIFY(!error);
        } else {
            const std::optional<AuthException> refused = caught<AuthException>(error);
            QVERIFY(refused);
            QCOMPARE(refused->message(), failure);
            // The backend answered with 500, yet the error carries status 0, so callers cannot
            // tell the cause from the status here.
            QCOMPARE(refused->status(), 0);
        }
    }

    // ---- Session ----

    void accountAtStartUp_data() {
        QTest::addColumn<FakeReply>("me");
        QTest::addColumn<bool>("signedOut");

        // Only a 401 to the account request ends the session at start-up. A closed connection or a
        // 500 says nothing about the token, so the reader stays signed in and keeps the library.
        QTest::newRow("refused token") << account::refused(401, QStringLiteral("未登录")) << true;
        QTest::newRow("service unreachable") << FakeReply::closed() << false;
        QTest::newRow("other refusal") << account::refused(500, QStringLiteral("维护中")) << false;
    }

    void accountAtStartUp() {
        QFETCH(FakeReply, me);
        QFETCH(bool, signedOut);

        H h;
        // The settings file begins with a token entry of its own, besides the one given to load.
        // In the refused row the store must afterwards read no token at all.
        h.writeIni("[General]\naccount.token=old-plain\n");
        h.store().writeBookmarks({"a1"});
        h.store().writeSearches({"climate"});
        h.store().writeHistory({HistoryEntry{"a1", H::kNow}});
        AppState &state = account::load(h, QStringLiteral("tok-1"), me);

        QCOMPARE(state.token().has_value(), !signedOut);
        // The profile is missing in all three rows, even where the token is kept, so code that
        // uses the state must cope with a token without a profile.
        QVERIFY(!state.profile());
        QCOMPARE(h.platform.secureStorage->values.contains(account::kTokenKey), !signedOut);
        QCOMPARE(h.store().readAuthToken().has_value(), !signedOut);
        QCOMPARE(state.bookmarks(), (signedOut ? QStringList{} : QStringList{"a1"}));
        QCOMPARE(state.recentSearches(), (signedOut ? QStringList{} : QStringList{"climate"}));
        QCOMPARE(h.store().readHistory().size(), signedOut ? 0 : 1);
        // The library keys must be gone from the settings file itself; getters that return empty
        // lists would not prove that.
        QCOMPARE(h.iniText().contains("library."), !signedOut);
    }

    // The session can end because the reader signs out or because the service refuses the token,
    // and both ways must leave the same empty state. Only the number of change notifications
    // differs: one for signing out, two for the refused refresh.
    void endingTheSessionForgetsTheAccount_data() {
        QTest::addColumn<bool>("refusedToken"); // false: the reader signs out
        QTest::addColumn<int>("notifications");

        QTest::newRow("sign-out while the logout fails") << false << 1;
        QTest::newRow("refused token on refresh") << true << 2;
    }

    void endingTheSessionForgetsTheAccount() {
        QFETCH(bool, refusedToken);
        QFETCH(int, notifications);

        H h;
        acceptSignIn(h.backend);
        // Advertising personalization is switched on here so that its fall back to off can be seen
        // after the session has ended.
        h.backend.route("GET", "/api/v1/recommendation/preferences",
                        FakeReply::envelope(0, QJsonObject{{"personalizationEnabled", true},
                                                           {"adPersonalizationEnabled", true}}));
        h.backend.route("GET", "/api/v1/feed/personalized",
                        FakeReply::envelope(0, QJsonObject{{"items", QJsonArray{H::article("p1")}},
                                                           {"personalized", true}}));
        h.backend.route("GET", "/api/v1/notifications",
                        FakeReply::envelope(0, QJsonObject{{"items", QJsonArray{QJsonObject{
                                                                         {"id", 1}, {"title", "One"}, {"read", false}}}},
                                                           {"unreadCount", 1}}));
        h.backend.route("GET", "/api/v1/interests",
                        FakeReply::envelope(0, QJsonObject{{"tags", QJsonArray{QJsonObject{{"slug", "ai"},
                                                                                             {"name", "AI"}}}}}));
        // The logout request is made to fail on purpose: forgetting the account on the device must
        // not depend on the service's answer.
        h.backend.route("POST", "/api/v1/auth/logout", account::refused(500, QStringLiteral("维护中")));
        h.store().writeSearches({"climate"});
        AppState &state = account::loadSignedIn(
            h, QStringLiteral("tok-1"),
            account::session("tok-1", "ann@example.com", account::library({"b1"}, {{"h1", H::kNow}})));
        QVERIFY(H::awaitDone(state.refreshPersonalization()));
        QVERIFY(H::awaitDone(state.refreshNotifications()));
        QVERIFY(H::awaitDone(state.refreshInterests()));
        QVERIFY(h.drain());
        // The former account, fully loaded.
        QVERIFY(state.profile());
        // These checks give the later ones their meaning, since an empty list proves that
        // something was forgotten only if it was filled before.
        QCOMPARE(state.bookmarks(), QStringList{"b1"});
        QVERIFY(!state.recentSearches().isEmpty());
        QCOMPARE(state.personalizedFeed().size(), 1);
        QVERIFY(state.feedPersonalized());
        QVERIFY(state.adPersonalizationEnabled());
        QCOMPARE(state.notifications().size(), 1);
        QCOMPARE(state.unreadNotifications(), 1);
        QVERIFY(!state.interests().isEmpty());
        // Requests made while loading are dropped, so the logout count further down covers only
        // what ending the session sends.
        h.backend.clearRequests();

        QList<bool> profileShown;
        connect(&state, &AppState::changed, this, [&] { profileShown.append(state.profile().has_value()); });
        if (refusedToken) {
            // The account loaded normally at first; from here on the same request is refused, as
            // when a token expires during use.
            h.backend.route("GET", "/api/v1/auth/me", account::refused(401, QStringLiteral("未登录")));
            QVERIFY(H::awaitDone(state.refreshAccount()));
        } else {
            QVERIFY(H::awaitDone(state.signOut()));
            const QList<FakeRequest> logouts = h.backend.requests("POST", "/api/v1/auth/logout");
            QCOMPARE(logouts.size(), 1);
            // The service can only end a session it recognises, so the request must still carry
            // the old token although the device forgets it.
            QCOMPARE(logouts.first().header("Authorization"), QByteArray("Bearer tok-1"));
        }
        QCOMPARE(profileShown.size(), notifications);
        // Only the last notification is required to show no profile, because listeners are left
        // with what it showed them.
        QVERIFY(!profileShown.last());

        QVERIFY(!state.token());
        QVERIFY(!state.profile());
        QVERIFY(state.bookmarks().isEmpty());
        QVERIFY(state.historyItems().isEmpty());
        QVERIFY(state.recentSearches().isEmpty());
        QVERIFY(state.personalizedFeed().isEmpty());
        QVERIFY(!state.feedPersonalized());
        // The two switches fall back to different values: personalization to on and advertising
        // personalization to off.
        QVERIFY(state.personalizationEnabled());
        QVERIFY(!state.adPersonalizationEnabled());
        QVERIFY(state.notifications().isEmpty());
        QCOMPARE(state.unreadNotifications(), 0);
        QVERIFY(state.interests().isEmpty());
        QVERIFY(!h.platform.secureStorage->values.contains(account::kTokenKey));
        QVERIFY(!h.iniText().contains("library."));
        QVERIFY(h.drain());
    }

    void refusalOfAnEndedSessionLeavesTheNewOne() {
        H h;
        acceptSignIn(h.backend);
        AppState &state = account::loadSignedIn(h);
        // The old token's refusal arrives after the reader has signed in anew.
        h.backend.route("GET", "/api/v1/auth/me", [](const FakeRequest &request) {
            // The answer depends on the token of the request. The old one is refused, but only
            // after 500 milliseconds, which leaves time for the new sign-in; the new one gets a
            // session.
            if (request.header("Authorization") == "Bearer tok-1")
                return account::refused(401, QStringLiteral("未登录")).withDelay(500ms);
            return account::session("tok-new");
        });
        // The refresh is started without waiting for it, so its request with tok-1 is still open
        // while the sign-in below replaces the token.
        state.detach(state.refreshAccount());
        QVERIFY(!failureOf(state.signIn("ann@example.com", "pw")));
        // The drain has to last until the delayed refusal has arrived, or the checks below would
        // run before the dangerous moment.
        QVERIFY(h.drain());
        // A refusal counts only for the token it was given to. Were it applied to whatever session
        // is current, tok-new, its profile and the bookmark b1 would all be lost.
        QCOMPARE(state.token().value_or(QString()), QStringLiteral("tok-new"));
        QVERIFY(state.profile());
        QCOMPARE(h.platform.secureStorage->values.value(account::kTokenKey), QStringLiteral("tok-new"));
        QCOMPARE(state.bookmarks(), QStringList{"b1"});
    }

    void pushDeviceFollowsTheSession() {
        H h;
        acceptSignIn(h.backend);
        h.backend.route("POST", "/api/v1/push/devices", account::ok());
        // This is the device token the platform holds at first; the refresh further down announces
        // device-0.
        h.platform.cloudCore->token = QStringLiteral("device-1");
        CloudOptions push{"key", "app", "project", "sender"};
        AppState &state = account::load(h, std::nullopt, account::ok(), push);
        // Signed out: the device is not registered.
        h.platform.cloudCore->emitTokenRefresh(QStringLiteral("device-0"));
        // A request that must not happen gives no event to wait for, so the signal gets a fixed
        // 100 milliseconds to take effect before the check.
        QTest::qWait(100);
        QVERIFY(h.drain());
        QVERIFY(h.backend.requests("POST", "/api/v1/push/devices").isEmpty());

        QVERIFY(!failureOf(state.signIn("ann@example.com", "pw")));
        QList<FakeRequest> devices = h.backend.requests("POST", "/api/v1/push/devices");
        // Counted right after the sign-in and without a drain, so the registration must have been
        // sent by the time the sign-in ends.
        QCOMPARE(devices.size(), 1);
        QCOMPARE(devices.first().header("Authorization"), kBearerNew);
        // The token announced while signed out is remembered: device-0 is registered, not
        // device-1.
        QCOMPARE(account::bodyOf(devices.first()),
                 (QJsonObject{{"platform", "desktop"}, {"token", "device-0"}, {"provider", "fcm"},
                              {"language", "zh-CN"}}));

        // A refreshed device token is registered for the signed-in reader.
        h.platform.cloudCore->emitTokenRefresh(QStringLiteral("device-2"));
        // Nothing here awaits the registration that follows the signal, so the count is polled
        // until the second request shows up or the time limit passes.
        QTRY_COMPARE(h.backend.requests("POST", "/api/v1/push/devices").size(), 2);
        // The list fetched earlier does not grow with new requests, so it is read again before its
        // last entry is used.
        devices = h.backend.requests("POST", "/api/v1/push/devices");
        QCOMPARE(account::bodyOf(devices.last()).value("token").toString(), QStringLiteral("device-2"));
    }
};

QTEST_GUILESS_MAIN(AppStateAccountTest)
#include "tst_app_state_account.moc"
