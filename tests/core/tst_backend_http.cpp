/*
 * Runs an HTTP client and the rules built on it against a fake server in the same process,
 * checking both what goes over the wire and what the caller gets back. A test gives the server
 * canned replies, creates a BackendHttp on its address with a time limit, waits for the coroutine
 * with awaitTask, then reads the server's request log. Results and exceptions are flattened into
 * one line of text, so a table row can state an outcome as a string. Wide cases are table-driven:
 * a _data function fills rows that the function of the same name fetches column by column. Routes
 * must be set before the request is sent, and the client must outlive the task that uses it.
 */
#include "core/services/api_config.h"
#include "core/services/api_exceptions.h"
#include "core/services/backend_envelope.h"
#include "core/services/backend_http.h"
#include "core/services/backend_rules.h"
#include "core/services/json_body.h"

#include "build_config.h"
#include "support/await_task.h"
#include "support/fake_backend.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <memory>

using namespace std::chrono_literals;

// Registered as metatypes so that values of these types can travel through addColumn and QFETCH;
// FakeReply is itself a column in the time limit and broken connection tables.
Q_DECLARE_METATYPE(QueryItem)
Q_DECLARE_METATYPE(FakeReply)
using Method = BackendHttp::Method;

namespace {

// The dash keeps an absent number apart from a real zero: a translation refused with code 0 ends
// in "|0|201", one without a code in "|-|500".
QString optionalText(std::optional<int> value) {
    return value ? QString::number(*value) : QStringLiteral("-");
}

// One comparable line per outcome: the failure's type and fields, or what the call returned.
QString describe(const std::exception_ptr &error) {
    // Rethrowing is the only way to get at the type behind an exception_ptr. The first matching
    // handler wins, so std::exception has to stay last or it would swallow the types derived from
    // it. ContentApiException has no handler here; describeContent deals with it beforehand.
    try {
        std::rethrow_exception(error);
    } catch (const AuthException &e) {
        return QStringLiteral("Auth|%1|%2").arg(e.message()).arg(e.status());
    } catch (const InterestsApiException &e) {
        return QStringLiteral("Interests|%1|%2").arg(e.message(), optionalText(e.status()));
    } catch (const NotificationsApiException &e) {
        return QStringLiteral("Notifications|%1").arg(e.message());
    } catch (const TranslationApiException &e) {
        // The envelope's code comes before the HTTP status, here and for Tts, so "|9|500" means
        // code 9 in a reply with status 500.
        return QStringLiteral("Translation|%1|%2|%3")
            .arg(e.message(), optionalText(e.code()), optionalText(e.status()));
    } catch (const TtsApiException &e) {
        return QStringLiteral("Tts|%1|%2|%3")
            .arg(e.message(), optionalText(e.code()), optionalText(e.status()));
    } catch (const TransportError &e) {
        // Only the timeout is told apart. Refused, cut and silently closed connections all become
        // "Transport", so rows don't depend on the system's error text.
        return e.kind() == TransportError::Kind::Timeout ? QStringLiteral("Timeout")
                                                         : QStringLiteral("Transport");
    } catch (const FormatError &) {
        return QStringLiteral("Format");
    } catch (const RequestError &) {
        return QStringLiteral("Request");
    } catch (const std::exception &e) {
        return QStringLiteral("Other|%1").arg(QString::fromUtf8(e.what()));
    }
}

// QJsonObject keeps its keys sorted, so the text is the same whatever order the reply used. Tests
// on key order must therefore compare raw bytes, as writesBodyKeysInOrder does.
QString compact(const QJsonObject &object) {
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// The order of checks matters: the value may be read only once the task has finished without an
// error. Only a QJsonObject is spelled out; for other results, such as a BackendReply, the line is
// a plain "ok" and the test looks at the fields itself.
template <class T> QString describe(const TaskOutcome<T> &outcome) {
    if (!outcome.finished)
        return QStringLiteral("unfinished");
    if (outcome.error)
        return describe(outcome.error);
    if constexpr (std::is_same_v<T, QJsonObject>)
        return QStringLiteral("ok|") + compact(*outcome.value);
    else
        return QStringLiteral("ok");
}

} // namespace

// Qt Test finds the private slots through the meta-object, runs them in declaration order and
// pairs each test with the _data slot of the same name. init() and cleanup() surround every single
// row, not just every function.
class TestBackendHttp : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void resolveBaseAddress_data();
    void resolveBaseAddress();
    void readsAnyTopLevelValue_data();
    void readsAnyTopLevelValue();
    void writesBodyKeysInOrder();

    void joinsAddressAndEncodesQuery_data();
    void joinsAddressAndEncodesQuery();
    void putsHostileIdsInOneSegment_data();
    void putsHostileIdsInOneSegment();
    void refusesIdsThatNameAnotherPath_data();
    void refusesIdsThatNameAnotherPath();

    void clientRules_data();
    void clientRules();
    void transportFailuresPerClient_data();
    void transportFailuresPerClient();
    void oversizedRepliesFailLikeBadBodies_data();
    void oversizedRepliesFailLikeBadBodies();
    void replyAtTheCapArrivesWhole();

    void sendsHeaderSets();
    void sendsClientKeyOnlyWhenSet_data();
    void sendsClientKeyOnlyWhenSet();
    void refusesLineBreaksInHeaders_data();
    void refusesLineBreaksInHeaders();
    void neverFollowsRedirects();
    void keepsNoCookies();

    void totalTimeLimit_data();
    void totalTimeLimit();
    void trickledBodyWithinLimitArrivesWhole();
    void usableAgainAfterTimeout();
    void brokenConnectionsAreTransportFailures_data();
    void brokenConnectionsAreTransportFailures();
    void refusedConnection();
    void overlappingRequestsKeepTheirOwnReplies_data();
    void overlappingRequestsKeepTheirOwnReplies();

private:
    // Created in init() and destroyed in cleanup(), so each row starts with no routes and an empty
    // request log; exact counts such as requests().size() == 1 rely on that. It is null while a
    // _data function runs, because that happens before init().
    std::unique_ptr<FakeBackend> m_backend;
};

void TestBackendHttp::init() {
    m_backend = std::make_unique<FakeBackend>();
}

void TestBackendHttp::cleanup() {
    m_backend.reset();
}

// ---- Base address
// -------------------------------------------------------------------------------------------

void TestBackendHttp::resolveBaseAddress_data() {
    // Read from the build configuration rather than written out, so the rows for empty and blank
    // input stay right when a build uses another address.
    const QString fallback = QString::fromUtf8(buildconfig::kPublicWebUrl);
    QTest::addColumn<QString>("configured");
    QTest::addColumn<QString>("expected");
    QTest::newRow("blanks and two slashes") << "  https://api.example.com//  "
                                            << "https://api.example.com";
    QTest::newRow("path prefix kept") << "https://example.com/news/"
                                      << "https://example.com/news";
    QTest::newRow("as it stands") << "http://127.0.0.1:8080"
                                  << "http://127.0.0.1:8080";
    QTest::newRow("empty") << "" << fallback;
    QTest::newRow("blank") << " \t " << fallback;
}

void TestBackendHttp::resolveBaseAddress() {
    QFETCH(QString, configured);
    QFETCH(QString, expected);
    QCOMPARE(ApiConfig::resolve(configured), expected);
    // A null string must fall back just like an empty one. This also ties the build's default
    // address to https, whichever row is running.
    QVERIFY(ApiConfig::resolve(QString()).startsWith(QLatin1String("https://")));
}

// ---- Bodies
// -------------------------------------------------------------------------------------------------

void TestBackendHttp::readsAnyTopLevelValue_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("expected"); // the value's text form, or "error"
    QTest::newRow("object") << QByteArray(" {\"a\":1} \n") << "{\"a\":1}";
    QTest::newRow("array") << QByteArray("[1,2]") << "[1,2]";
    QTest::newRow("text") << QByteArray("\"s\"") << "s";
    // The text form drops a fraction of zero, so 42.0 reads "42", while 0.5 in the next row keeps
    // its digits.
    QTest::newRow("number") << QByteArray("42.0") << "42";
    QTest::newRow("fraction") << QByteArray("0.5") << "0.5";
    QTest::newRow("truth") << QByteArray("true") << "true";
    // JSON null is a valid value whose text is empty. It differs from the failing rows because
    // tryParseJson still returns a value.
    QTest::newRow("null") << QByteArray("null") << "";
    QTest::newRow("empty") << QByteArray("") << "error";
    QTest::newRow("blank") << QByteArray("  ") << "error";
    QTest::newRow("garbage after") << QByteArray("[1] x") << "error";
    // Put between brackets to admit bare values, this would read [1,2], a valid array, so such a
    // reader has to insist on exactly one element. The next row would read [1],[2], which is two
    // arrays.
    QTest::newRow("two values") << QByteArray("1,2") << "error";
    QTest::newRow("bracket trick") << QByteArray("1],[2") << "error";
    QTest::newRow("html") << QByteArray("<html>502</html>") << "error";
    // Four ways of breaking UTF-8 inside otherwise valid JSON: a byte that never occurs in it, NUL
    // stretched to two bytes, an encoded surrogate (U+D800), and a three-byte sequence that stops
    // after two. All must be refused, not replaced by a substitute character.
    QTest::newRow("bad byte") << QByteArray("{\"a\":\"\xFF\"}") << "error";
    QTest::newRow("overlong") << QByteArray("{\"a\":\"\xC0\x80\"}") << "error";
    QTest::newRow("surrogate") << QByteArray("{\"a\":\"\xED\xA0\x80\"}") << "error";
    QTest::newRow("cut sequence") << QByteArray("{\"a\":\"\xE2\x82\"}") << "error";
    QTest::newRow("good utf-8") << QByteArray("\"\xC3\xA9\xE4\xB8\xAD\"")
                                << QString::fromUtf8("\xC3\xA9\xE4\xB8\xAD");
}

void TestBackendHttp::readsAnyTopLevelValue() {
    QFETCH(QByteArray, body);
    QFETCH(QString, expected);
    const std::optional<QJsonValue> value = backend::tryParseJson(body);
    // Both entry points must agree on bad input: the try variant returns nothing, the other throws
    // FormatError. The early return is needed because there is no value to read afterwards.
    if (expected == QLatin1String("error")) {
        QVERIFY(!value);
        QVERIFY_THROWS_EXCEPTION(FormatError, backend::parseJson(body));
        return;
    }
    QVERIFY(value);
    QCOMPARE(backend::jsonText(*value), expected);
}

void TestBackendHttp::writesBodyKeysInOrder() {
    // The keys are deliberately not alphabetical: a QJsonObject would put "alpha" before "zeta",
    // while JsonBody has to keep the order of the add calls, inside nested bodies too.
    const QByteArray body =
        JsonBody()
            .add(u"zeta", 1)
            .add(u"alpha", QStringLiteral("a\"b"))
            .add(u"history", QList<JsonBody>{JsonBody().add(u"readAt", 2).add(u"id", QStringLiteral("x"))})
            .addReal(u"speed", 1.0)
            .add(u"dialectKey", QJsonValue::Null)
            .toJson();
    // Comparing bytes also fixes the number forms: add(1) writes 1, addReal(1.0) writes 1.0 and
    // must not shrink to 1. A null value is written out, not left away, and the quote inside a"b
    // is escaped.
    QCOMPARE(body, QByteArray("{\"zeta\":1,\"alpha\":\"a\\\"b\",\"history\":[{\"readAt\":2,\"id\":\"x\"}],"
                              "\"speed\":1.0,\"dialectKey\":null}"));
    QCOMPARE(JsonBody().toJson(), QByteArray("{}"));
}

// ---- Addresses
// ----------------------------------------------------------------------------------------------

void TestBackendHttp::joinsAddressAndEncodesQuery_data() {
    QTest::addColumn<QString>("baseSuffix");
    QTest::addColumn<QString>("path");
    QTest::addColumn<Query>("query");
    QTest::addColumn<QByteArray>("expectedPath");
    QTest::addColumn<QByteArray>("expectedQuery");
    QTest::newRow("plain") << ""
                           << "/api/v1/feed" << Query{} << QByteArray("/api/v1/feed") << QByteArray();
    // The base ends in two slashes and the path starts with one, yet exactly one may remain at the
    // joint: "/news//" and "/api/v1/feed" give "/news/api/v1/feed".
    QTest::newRow("path prefix and trailing slashes")
        << "/news//"
        << "/api/v1/feed" << Query{} << QByteArray("/news/api/v1/feed") << QByteArray();
    QTest::newRow("keys in order")
        << ""
        << "/api/v1/feed"
        << Query{{"lang", "zh-CN"}, {"section", "top"}, {"page", "2"}, {"pageSize", "50"}, {"sort", "latest"}}
        << QByteArray("/api/v1/feed") << QByteArray("lang=zh-CN&section=top&page=2&pageSize=50&sort=latest");
    // Form rules apply to the value: the blank becomes +, so a real plus must become %2B to stay
    // distinct. Likewise & turns into %26, = into %3D, / into %2F and # into %23, or they would
    // split or end the query; é is escaped as its two UTF-8 bytes.
    QTest::newRow("form encoding") << ""
                                   << "/api/v1/search"
                                   << Query{{"q", QString::fromUtf8("a b+c&d=e/\xC3\xA9#")}}
                                   << QByteArray("/api/v1/search")
                                   << QByteArray("q=a+b%2Bc%26d%3De%2F%C3%A9%23");
    QTest::newRow("unencoded value") << ""
                                     << "/api/v1/leaderboard"
                                     << Query{{"kind", "views", false}, {"period", "week"}}
                                     << QByteArray("/api/v1/leaderboard")
                                     << QByteArray("kind=views&period=week");
}

void TestBackendHttp::joinsAddressAndEncodesQuery() {
    QFETCH(QString, baseSuffix);
    QFETCH(QString, path);
    QFETCH(Query, query);
    QFETCH(QByteArray, expectedPath);
    QFETCH(QByteArray, expectedQuery);
    BackendHttp http(m_backend->baseUrl() + baseSuffix, 2s);
    const auto outcome = awaitTask(http.get(path, query));
    QVERIFY2(outcome.succeeded(), qPrintable(describe(outcome)));
    QCOMPARE(outcome.value->status, 404); // the fallback answers; only the address matters here
    // The log is what the server received, so path and query are checked as they were on the wire,
    // after any rewriting by the URL and network classes.
    const QList<FakeRequest> requests = m_backend->requests();
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.first().path, expectedPath);
    QCOMPARE(requests.first().query, expectedQuery);
}

void TestBackendHttp::putsHostileIdsInOneSegment_data() {
    QTest::addColumn<QString>("id");
    QTest::addColumn<QByteArray>("segment");
    QTest::newRow("digits") << "42" << QByteArray("42");
    // Once the slashes are escaped, the leading dots are just part of a longer segment and climb
    // nowhere, so they may stay as they are. The question mark must be escaped or it would start a
    // query.
    QTest::newRow("climbs out") << "../auth/logout?" << QByteArray("..%2Fauth%2Flogout%3F");
    QTest::newRow("query and fragment") << "a?b=1#c" << QByteArray("a%3Fb%3D1%23c");
    // The percent sign itself is escaped, so decoding once gives back the id "%2e%2e" and not two
    // dots.
    QTest::newRow("encoded dots") << "%2e%2e" << QByteArray("%252e%252e");
    // Only one or two dots have a special meaning as a path segment; three are an ordinary name
    // and must be let through.
    QTest::newRow("three dots") << "..." << QByteArray("...");
    QTest::newRow("blank and backslash") << " a\\b" << QByteArray("%20a%5Cb");
    QTest::newRow("non-ascii") << QString::fromUtf8("\xE6\x97\xA5") << QByteArray("%E6%97%A5");
}

void TestBackendHttp::putsHostileIdsInOneSegment() {
    QFETCH(QString, id);
    QFETCH(QByteArray, segment);
    BackendHttp http(m_backend->baseUrl(), 2s);
    // The id sits between fixed parts on purpose. If it held a live ? or #, "/comments" would drop
    // out of the path, and with a live slash there would be extra segments.
    const QString path =
        QStringLiteral("/api/v1/articles/") + backend::pathSegment(id) + QStringLiteral("/comments");
    const auto outcome = awaitTask(http.get(path));
    QVERIFY2(outcome.succeeded(), qPrintable(describe(outcome)));
    const QList<FakeRequest> requests = m_backend->requests();
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.first().path, "/api/v1/articles/" + segment + "/comments");
    QCOMPARE(requests.first().query, QByteArray());
}

void TestBackendHttp::refusesIdsThatNameAnotherPath_data() {
    // Escaping can't help with these ids. Dots need no escaping and are resolved as path steps, so
    // "/articles/../comments" would mean "/comments", and an empty id would leave an empty
    // segment. pathSegment therefore throws instead of returning text.
    QTest::addColumn<QString>("id");
    QTest::newRow("empty") << "";
    QTest::newRow("dot") << ".";
    QTest::newRow("dot dot") << "..";
}

void TestBackendHttp::refusesIdsThatNameAnotherPath() {
    QFETCH(QString, id);
    QVERIFY_THROWS_EXCEPTION(RequestError, backend::pathSegment(id));
}

// ---- Success rules
// ------------------------------------------------------------------------------------------

enum class Client { Content, Account, Interests, Notifications, Translation, Tts };
// A Client value picks one branch of callClientRule, which lets the same table column drive six
// different sets of rules. A new value needs a branch there and, if it uses GET, an entry in the
// method choice of clientRules.
Q_DECLARE_METATYPE(Client)

namespace {

// All branches of callClientRule ask for this one path, so a test needs just one route per HTTP
// method to decide what any client receives.
const QByteArray kProbe = "/api/v1/probe";

// Takes one request through the rules of the chosen client. Content, Translation and Tts send with
// the plain client and apply their rules to the reply here; the other three leave both steps to a
// helper. The client is held by reference across co_await, so the caller must keep it alive until
// the task is done.
QCoro::Task<QJsonObject> callClientRule(BackendHttp &http, Client client) {
    switch (client) {
    case Client::Content: {
        const BackendReply reply = co_await http.get(kProbe, {}, RequestHeaders().acceptJson());
        // The status is judged before the body is parsed. A 201 with a perfect envelope is thus
        // reported as "HTTP 201", and a body is only ever called malformed when the status was
        // fine.
        if (!backend::contentStatusOk(reply))
            throw ContentApiException(backend::contentHttpMessage(reply.status));
        // Parsing throws FormatError for text that isn't JSON. A body of [] is valid JSON, so it
        // passes this line and is refused by contentEnvelopeOk instead, with the general content
        // message.
        const backend::Envelope envelope = backend::Envelope::parse(reply.body);
        if (!backend::contentEnvelopeOk(envelope))
            throw ContentApiException(envelope.messageOr(backend::kContentError));
        // Content data may be an array, as in {"data":[1]}, while this coroutine returns an
        // object; the wrapper lets all clients share one return type.
        co_return QJsonObject{{QStringLiteral("data"), envelope.data()}};
    }
    case Client::Account:
        co_return co_await backend::accountRequest(http, Method::Post, kProbe, JsonBody().add(u"k", 1),
                                                   QStringLiteral("token"));
    case Client::Interests:
        co_return co_await backend::interestsRequest(http, Method::Get, kProbe, QStringLiteral("token"));
    case Client::Notifications:
        co_return co_await backend::notificationsRequest(http, Method::Get, kProbe, QStringLiteral("token"));
    case Client::Translation: {
        // The decoder gets the whole reply, not just the body, because its errors report the HTTP
        // status as well as the envelope's code.
        const BackendReply reply = co_await http.post(kProbe, "{}", RequestHeaders().sendJson().acceptJson());
        co_return backend::decodeTranslationReply(reply);
    }
    case Client::Tts: {
        const BackendReply reply = co_await http.post(kProbe, "{}", RequestHeaders().sendJson().acceptJson());
        co_return backend::decodeTtsReply(reply);
    }
    }
    // Reached only if a value has no case above. Since this is a coroutine, the exception is
    // stored in the task and shows up as "Other|unknown client", not as a crash of the test.
    throw std::logic_error("unknown client");
}

// Handles the one exception type that describe doesn't know and passes everything else on. The
// empty catch-all only ends the attempt: an exception_ptr can be rethrown again, so describe still
// sees the same error.
QString describeContent(const TaskOutcome<QJsonObject> &outcome) {
    if (outcome.finished && outcome.error) {
        try {
            std::rethrow_exception(outcome.error);
        } catch (const ContentApiException &e) {
            return QStringLiteral("Content|%1").arg(e.message());
        } catch (...) {
        }
    }
    return describe(outcome);
}

} // namespace

void TestBackendHttp::clientRules_data() {
    QTest::addColumn<Client>("client");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("expected");

    // The typed parameters turn the literals into the exact column types. Streamed directly, a
    // string literal would be stored as a QString and not match the QByteArray column for the
    // body.
    const auto row = [](const char *name, Client client, int status, const QByteArray &body,
                        const QString &expected) {
        QTest::newRow(name) << client << status << body << expected;
    };
    // Code and shape are those of a success, so the bad byte alone decides the outcome.
    const QByteArray badUtf8 = "{\"code\":0,\"data\":{\"a\":\"\xFF\"}}";

    // Content accepts nothing but status 200 together with code 0.
    row("content 200 code 0", Client::Content, 200, R"({"code":0,"data":[1]})", R"(ok|{"data":[1]})");
    row("content 201 refused", Client::Content, 201, R"({"code":0,"data":[]})", "Content|内容接口 HTTP 201");
    row("content code 3", Client::Content, 200, R"({"code":3,"message":"停"})", "Content|停");
    row("content not an object", Client::Content, 200, "[]", "Content|内容接口返回错误");
    row("content not json", Client::Content, 200, "<html>", "Format");
    row("content bad utf-8", Client::Content, 200, badUtf8, "Format");

    // Account takes any status below 400 as long as the code is the number 0, hence the rows at
    // 302, 399 and 400. Missing or null data becomes an empty object, but data of another type is
    // a FormatError.
    row("account 200 code 0", Client::Account, 200, R"({"code":0,"data":{"a":1}})", R"(ok|{"a":1})");
    row("account 302 code 0", Client::Account, 302, R"({"code":0,"data":{"a":2}})", R"(ok|{"a":2})");
    row("account 399 no data", Client::Account, 399, R"({"code":0})", "ok|{}");
    row("account null data", Client::Account, 200, R"({"code":0,"data":null})", "ok|{}");
    row("account array data", Client::Account, 200, R"({"code":0,"data":[1]})", "Format");
    row("account code 5", Client::Account, 200, R"({"code":5,"message":"密码错误"})", "Auth|密码错误|200");
    // The code must be a JSON number: "0" as text counts as a refusal, although the status is 200.
    row("account code as text", Client::Account, 200, R"({"code":"0","data":{}})",
        "Auth|账号服务请求失败（200）|200");
    row("account 401 no message", Client::Account, 401, R"({"code":401})",
        "Auth|账号服务请求失败（401）|401");
    row("account 400 code 0", Client::Account, 400, R"({"code":0,"message":null})",
        "Auth|账号服务请求失败（400）|400");
    // A message that isn't text is still shown, in its text form, so 123 becomes "123". A null
    // message counts as missing and brings up the standard text with the status in it.
    row("account numeric message", Client::Account, 500, R"({"code":1,"message":123})", "Auth|123|500");
    // Valid JSON that isn't an object gives an AuthException with status 0 in place of the real
    // 200. Text that isn't JSON at all stays a FormatError, even with status 502.
    row("account array body", Client::Account, 200, "[]", "Auth|账号服务返回格式错误|0");
    row("account text body", Client::Account, 200, R"("ok")", "Auth|账号服务返回格式错误|0");
    row("account not json", Client::Account, 502, "Bad Gateway", "Format");
    row("account empty body", Client::Account, 200, "", "Format");
    row("account bad utf-8", Client::Account, 200, badUtf8, "Format");

    // The same limit of 400 as for accounts, but unreadable bodies come out as the client's own
    // exception with the HTTP status, not as a FormatError.
    row("interests 200 code 0", Client::Interests, 200, R"({"code":0,"data":{"tags":[]}})",
        R"(ok|{"tags":[]})");
    row("interests 399 code 0", Client::Interests, 399, R"({"code":0,"data":{}})", "ok|{}");
    row("interests not json", Client::Interests, 200, "<html>",
        "Interests|兴趣接口返回格式错误（HTTP 200）|200");
    row("interests array body", Client::Interests, 502, "[]",
        "Interests|兴趣接口返回格式错误（HTTP 502）|502");
    row("interests bad utf-8", Client::Interests, 200, badUtf8,
        "Interests|兴趣接口返回格式错误（HTTP 200）|200");
    // Here the data is required. The error carries no status, shown as the dash, because the reply
    // was accepted up to this point and only its content is at fault.
    row("interests data missing", Client::Interests, 200, R"({"code":0})",
        "Interests|兴趣接口返回格式错误|-");
    row("interests code 7", Client::Interests, 200, R"({"code":7,"message":"不行"})", "Interests|不行|200");
    row("interests 403 no message", Client::Interests, 403, R"({"code":0})",
        "Interests|兴趣接口调用失败|403");

    // For notifications only 401 overrules the envelope: a 500 with code 0 in the next row still
    // succeeds.
    row("notifications 401 code 0", Client::Notifications, 401, R"({"code":0,"data":{}})",
        "Notifications|请先登录");
    row("notifications 500 code 0", Client::Notifications, 500, R"({"code":0,"data":{"unreadCount":1}})",
        R"(ok|{"unreadCount":1})");
    row("notifications no data", Client::Notifications, 200, R"({"code":0})", "ok|{}");
    row("notifications number data", Client::Notifications, 200, R"({"code":0,"data":5})",
        "Notifications|通知服务返回异常");
    row("notifications code 3", Client::Notifications, 200, R"({"code":3})",
        "Notifications|通知服务暂不可用");
    row("notifications message", Client::Notifications, 200, R"({"code":3,"message":"稍后"})",
        "Notifications|稍后");
    // The body is checked before the status: a 401 whose body can't be read gives the format
    // message, not the request to log in.
    row("notifications 401 not json", Client::Notifications, 401, "denied", "Notifications|通知服务返回异常");
    row("notifications array body", Client::Notifications, 200, "[]", "Notifications|通知服务返回异常");

    // Translation treats a missing or null code as success, but requires status 200: the 201 row
    // fails with code 0.
    row("translation no code", Client::Translation, 200, R"({"data":{"title":"t"}})", R"(ok|{"title":"t"})");
    row("translation null code", Client::Translation, 200, R"({"code":null,"data":{}})", "ok|{}");
    row("translation not json", Client::Translation, 502, "Bad Gateway",
        "Translation|翻译后台返回了非 JSON 响应（HTTP 502）|-|502");
    row("translation bad utf-8", Client::Translation, 200, badUtf8,
        "Translation|翻译后台返回了非 JSON 响应（HTTP 200）|-|200");
    row("translation 500 code 9", Client::Translation, 500, R"({"code":9,"message":"忙"})",
        "Translation|忙|9|500");
    // The status is judged before the shape: an array with status 500 is a failed request, whereas
    // "[1]" with status 200 below is a format error with neither code nor status.
    row("translation 500 array", Client::Translation, 500, "[]", "Translation|翻译请求失败|-|500");
    row("translation 201", Client::Translation, 201, R"({"code":0,"data":{}})",
        "Translation|翻译请求失败|0|201");
    // The status is filled in only when it is part of the trouble. Code 4 with status 200 gives
    // "4|-", code 9 with status 500 gives "9|500".
    row("translation code 4", Client::Translation, 200, R"({"code":4})", "Translation|翻译请求失败|4|-");
    row("translation array data", Client::Translation, 200, R"({"code":0,"data":[]})",
        "Translation|翻译返回格式错误|-|-");
    row("translation array body", Client::Translation, 200, "[1]", "Translation|翻译返回格式错误|-|-");

    // Speech returns the entire envelope, so "data" is still a key in the result. A reply of [1]
    // has no object to return and yields an empty one without failing.
    row("tts whole envelope", Client::Tts, 200, R"({"data":"x"})", R"(ok|{"data":"x"})");
    row("tts not an object", Client::Tts, 200, "[1]", "ok|{}");
    row("tts empty body", Client::Tts, 503, "", "Tts|语音合成后台返回了非 JSON 响应（HTTP 503）|-|503");
    row("tts code 2", Client::Tts, 200, R"({"code":2,"message":"配额"})", "Tts|配额|2|-");
    row("tts 404", Client::Tts, 404, R"({"code":1})", "Tts|语音合成请求失败|1|404");

    // A blank message would be an empty failure notice: each client's own text stands in.
    row("content empty message", Client::Content, 200, R"({"code":3,"message":""})", "Content|内容接口返回错误");
    // The raw literal leaves \n as a JSON escape, so the decoded message is a blank and a line
    // break. Whitespace alone must count as empty too.
    row("account blank message", Client::Account, 500, R"({"code":1,"message":" \n"})",
        "Auth|账号服务请求失败（500）|500");
    row("interests empty message", Client::Interests, 200, R"({"code":7,"message":""})",
        "Interests|兴趣接口调用失败|200");
    row("notifications empty message", Client::Notifications, 200, R"({"code":3,"message":""})",
        "Notifications|通知服务暂不可用");
    row("translation empty message", Client::Translation, 500, R"({"code":2,"message":""})",
        "Translation|翻译请求失败|2|500");
    row("tts blank message", Client::Tts, 200, R"({"code":2,"message":"\t"})", "Tts|语音合成请求失败|2|-");
}

void TestBackendHttp::clientRules() {
    QFETCH(Client, client);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, expected);
    // The method has to match what callClientRule sends for this client; with the wrong one the
    // route wouldn't be hit and the server's 404 fallback would be judged instead.
    m_backend->route(
        client == Client::Content || client == Client::Interests || client == Client::Notifications ? "GET"
                                                                                                    : "POST",
        kProbe, FakeReply::raw(status, body));
    BackendHttp http(m_backend->baseUrl(), 2s);
    const auto outcome = awaitTask(callClientRule(http, client));
    QCOMPARE(describeContent(outcome), expected);
    // Exactly one request also for the failing rows: a refused or malformed reply must not cause a
    // repeat.
    QCOMPARE(m_backend->requests().size(), 1);
}

void TestBackendHttp::transportFailuresPerClient_data() {
    QTest::addColumn<Client>("client");
    QTest::addColumn<QString>("expected"); // a trailing "*" compares the beginning only
    QTest::newRow("content") << Client::Content << "Transport";
    QTest::newRow("account") << Client::Account << "Transport";
    // Interests wraps the failure in its own exception and appends a description that depends on
    // the system, so only the beginning can be compared. Notifications replaces it with a fixed
    // text, and the remaining clients let the TransportError through.
    QTest::newRow("interests") << Client::Interests << "Interests|无法连接兴趣接口：*";
    QTest::newRow("notifications") << Client::Notifications << "Notifications|通知服务暂不可用";
    QTest::newRow("translation") << Client::Translation << "Transport";
    QTest::newRow("tts") << Client::Tts << "Transport";
}

void TestBackendHttp::transportFailuresPerClient() {
    QFETCH(Client, client);
    QFETCH(QString, expected);
    // Both methods get the same reply, so the test needn't know which one the client uses.
    m_backend->route("GET", kProbe, FakeReply::closed());
    m_backend->route("POST", kProbe, FakeReply::closed());
    BackendHttp http(m_backend->baseUrl(), 2s);
    const QString outcome = describeContent(awaitTask(callClientRule(http, client)));
    if (expected.endsWith(QLatin1Char('*'))) {
        QVERIFY2(outcome.startsWith(expected.chopped(1)), qPrintable(outcome));
        // The expected text still includes the star, so this asks for at least two characters
        // after the prefix.
        QVERIFY(outcome.size() > expected.size()); // the description follows the prefix
    } else {
        QCOMPARE(outcome, expected);
    }
}

// A well-formed envelope that is merely too long: past the cap every client fails as it does for a body that
// is not JSON, whether the length was announced or the body simply keeps coming.
void TestBackendHttp::oversizedRepliesFailLikeBadBodies_data() {
    QTest::addColumn<Client>("client");
    QTest::addColumn<bool>("chunked");
    QTest::addColumn<QString>("expected");
    const struct {
        const char *name;
        Client client;
        const char *expected;
    } rows[] = {
        {"content", Client::Content, "Format"},
        {"account", Client::Account, "Format"},
        {"interests", Client::Interests, "Interests|兴趣接口返回格式错误（HTTP 200）|200"},
        {"notifications", Client::Notifications, "Notifications|通知服务返回异常"},
        {"translation", Client::Translation, "Translation|翻译后台返回了非 JSON 响应（HTTP 200）|-|200"},
        {"tts", Client::Tts, "Tts|语音合成后台返回了非 JSON 响应（HTTP 200）|-|200"},
    };
    for (const auto &row : rows) {
        // Each client appears twice, with and without an announced length, because the cap must
        // hold both when the size is known up front and when it only shows while the body is being
        // read.
        QTest::addRow("%s, length announced", row.name) << row.client << false << QString::fromUtf8(row.expected);
        QTest::addRow("%s, chunked", row.name) << row.client << true << QString::fromUtf8(row.expected);
    }
}

namespace {

// {"code":0,"data":{"pad":"xx…"}} of exactly `size` bytes.
QByteArray paddedEnvelope(qsizetype size) {
    // The frame takes 28 bytes, 25 in front and 3 behind, so a size of 100 gets 72 filler
    // characters. The size must not be below 28, or the filler count turns negative and the result
    // no longer has the length asked for.
    const QByteArray head = R"({"code":0,"data":{"pad":")";
    const QByteArray tail = R"("}})";
    return head + QByteArray(size - head.size() - tail.size(), 'x') + tail;
}

} // namespace

void TestBackendHttp::oversizedRepliesFailLikeBadBodies() {
    QFETCH(Client, client);
    QFETCH(bool, chunked);
    QFETCH(QString, expected);
    // One MiB past the cap. The envelope itself is valid with code 0, so without the cap these
    // clients would report success.
    FakeReply reply = FakeReply::raw(200, paddedEnvelope(BackendHttp::kMaxReplyBytes + 1024 * 1024),
                                     "application/octet-stream");
    reply.chunked = chunked;
    m_backend->route("GET", kProbe, reply);
    m_backend->route("POST", kProbe, reply);
    BackendHttp http(m_backend->baseUrl(), 20s);
    // The wait is longer than the client's own 20 s, so a stalled transfer would show up as the
    // client's timeout and not as an unfinished task.
    QCOMPARE(describeContent(awaitTask(callClientRule(http, client), 30s)), expected);
}

void TestBackendHttp::replyAtTheCapArrivesWhole() {
    // The cap is inclusive: a body of exactly kMaxReplyBytes must be delivered in full and without
    // the oversized mark, whichever way it is sent.
    const QByteArray body = paddedEnvelope(BackendHttp::kMaxReplyBytes);
    for (const bool chunked : {false, true}) {
        FakeReply reply = FakeReply::raw(200, body, "application/octet-stream");
        reply.chunked = chunked;
        m_backend->route("GET", kProbe, reply);
        BackendHttp http(m_backend->baseUrl(), 20s);
        const auto outcome = awaitTask(http.get(kProbe), 30s);
        QVERIFY(outcome.succeeded());
        QVERIFY(!outcome.value->oversized);
        // The size goes first because a mismatch prints both numbers; the comparison of the
        // contents after it only says true or false and doesn't print the huge body.
        QCOMPARE(outcome.value->body.size(), body.size());
        QVERIFY(outcome.value->body == body);
    }
}

// ---- Headers, redirects, cookies
// ----------------------------------------------------------------------------

void TestBackendHttp::sendsHeaderSets() {
    m_backend->route("POST", "/api/v1/auth/login", FakeReply::envelope(0, QJsonObject()));
    m_backend->route("GET", "/api/v1/auth/me", FakeReply::envelope(0, QJsonObject()));
    m_backend->route("GET", "/api/v1/interests", FakeReply::envelope(0, QJsonObject()));
    m_backend->route("GET", "/api/v1/channels", FakeReply::envelope(0, QJsonArray()));
    BackendHttp http(m_backend->baseUrl(), 2s);

    QVERIFY(awaitTask(
                backend::accountRequest(
                    http, Method::Post, "/api/v1/auth/login",
                    JsonBody().add(u"email", QStringLiteral("a@b.c")).add(u"password", QStringLiteral("pw"))))
                .succeeded());
    QVERIFY(awaitTask(backend::accountRequest(http, Method::Get, "/api/v1/auth/me", std::nullopt,
                                              QStringLiteral("tok-1")))
                .succeeded());
    QVERIFY(
        awaitTask(backend::interestsRequest(http, Method::Get, "/api/v1/interests", QStringLiteral("tok-2")))
            .succeeded());
    QVERIFY(
        awaitTask(http.get("/api/v1/channels", {{"lang", "en"}}, RequestHeaders().acceptJson())).succeeded());

    // Each call was awaited before the next began, so the log is in the order of the calls and the
    // positions 0 to 3 can be relied on.
    const QList<FakeRequest> requests = m_backend->requests();
    QCOMPARE(requests.size(), 4);
    const FakeRequest &login = requests.at(0);
    QCOMPARE(login.header("Content-Type"), "application/json");
    QCOMPARE(login.header("Accept"), "application/json");
    // Neither a token nor a client key was given, so both headers must be missing altogether, not
    // sent with an empty value.
    QVERIFY(!login.hasHeader("Authorization"));
    QVERIFY(!login.hasHeader("X-Client-Key"));
    QCOMPARE(login.body, R"({"email":"a@b.c","password":"pw"})");

    const FakeRequest &me = requests.at(1);
    QCOMPARE(me.method, "GET");
    QCOMPARE(me.header("Authorization"), "Bearer tok-1");
    // The account helper sends the JSON content type even on a GET without a body; the plain
    // content request further down must not.
    QCOMPARE(me.header("Content-Type"), "application/json");
    QVERIFY(me.body.isEmpty());

    QCOMPARE(requests.at(2).header("Authorization"), "Bearer tok-2");
    QCOMPARE(requests.at(2).header("Content-Type"), "application/json");

    const FakeRequest &channels = requests.at(3);
    QCOMPARE(channels.header("Accept"), "application/json");
    QVERIFY(!channels.hasHeader("Content-Type"));
    QVERIFY(!channels.hasHeader("Authorization"));
}

void TestBackendHttp::sendsClientKeyOnlyWhenSet_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QByteArray>("sent"); // empty: no header at all
    QTest::newRow("set") << "key-1" << QByteArray("key-1");
    QTest::newRow("trimmed") << "  key-2 \t" << QByteArray("key-2");
    QTest::newRow("blank") << "   " << QByteArray();
    QTest::newRow("none") << "" << QByteArray();
}

void TestBackendHttp::sendsClientKeyOnlyWhenSet() {
    QFETCH(QString, key);
    QFETCH(QByteArray, sent);
    m_backend->route("POST", "/api/v1/tts/synthesize", FakeReply::envelope(0, QJsonObject()));
    BackendHttp http(m_backend->baseUrl(), 2s, key);
    QVERIFY(awaitTask(http.post("/api/v1/tts/synthesize", "{}", RequestHeaders().sendJson().acceptJson()))
                .succeeded());
    // value(0) gives an empty request if none arrived, where first() would assert, so the test
    // fails with a readable comparison.
    const FakeRequest request = m_backend->requests().value(0);
    // Checked apart from the value, since a header that is present but empty would pass the
    // comparison below in the blank rows.
    QCOMPARE(request.hasHeader("X-Client-Key"), !sent.isEmpty());
    QCOMPARE(request.header("X-Client-Key"), sent);
}

void TestBackendHttp::refusesLineBreaksInHeaders_data() {
    QTest::addColumn<QString>("token");
    // Written out unchanged, this token would end the Authorization line and begin a header of its
    // own. The next two rows check that either half of the line break is refused by itself as
    // well.
    QTest::newRow("crlf") << "abc\r\nX-Evil: 1";
    QTest::newRow("lf") << "abc\nX-Evil: 1";
    QTest::newRow("cr") << "abc\rX-Evil: 1";
}

void TestBackendHttp::refusesLineBreaksInHeaders() {
    QFETCH(QString, token);
    BackendHttp http(m_backend->baseUrl(), 2s);
    const auto outcome =
        awaitTask(backend::accountRequest(http, Method::Get, "/api/v1/auth/me", std::nullopt, token));
    QCOMPARE(describe(outcome), QStringLiteral("Request"));
    // Gives a request that was sent in spite of the error time to reach the log; without the wait,
    // a count of zero would prove little.
    QTest::qWait(50);
    QCOMPARE(m_backend->requests().size(), 0);
}

void TestBackendHttp::neverFollowsRedirects() {
    FakeBackend elsewhere;
    // "localhost" instead of 127.0.0.1 and another port: another origin.
    const QByteArray target = QStringLiteral("http://localhost:%1/collect").arg(elsewhere.port()).toUtf8();
    m_backend->route(
        "POST", "/api/v1/auth/mfa/verify",
        FakeReply::raw(302, R"({"code":0,"data":{"moved":true}})").withHeader("Location", target));
    m_backend->route("GET", "/api/v1/tts/catalog",
                     FakeReply::raw(301, R"({"code":0,"data":{}})").withHeader("Location", target));
    // Two clients, one sending a session token and the other a client key, so both kinds of
    // credential are shown to stay with the first server.
    BackendHttp account(m_backend->baseUrl(), 2s);
    BackendHttp speech(m_backend->baseUrl(), 2s, QStringLiteral("secret-key"));

    const auto accountOutcome = awaitTask(backend::accountRequest(
        account, Method::Post, "/api/v1/auth/mfa/verify", JsonBody().add(u"code", QStringLiteral("123456")),
        QStringLiteral("session-token")));
    QCOMPARE(describe(accountOutcome), R"(ok|{"moved":true})"); // a 302 below 400 with code 0 is a success
    const auto speechOutcome =
        awaitTask(speech.get("/api/v1/tts/catalog", {}, RequestHeaders().acceptJson()));
    QVERIFY(speechOutcome.succeeded());
    // The plain client hands the 301 to its caller as an ordinary reply. The header is found as
    // "location" although the server set "Location", so the lookup ignores case.
    QCOMPARE(speechOutcome.value->status, 301);
    QCOMPARE(speechOutcome.value->header("location"), target);

    QTest::qWait(100); // a followed redirect would be on its way by now
    QCOMPARE(elsewhere.requests().size(), 0);
    QCOMPARE(m_backend->requests().size(), 2);
}

void TestBackendHttp::keepsNoCookies() {
    m_backend->route("GET", "/api/v1/auth/me",
                     FakeReply::envelope(0, QJsonObject()).withHeader("Set-Cookie", "sid=abc; Path=/"));
    // One client makes both calls, as a cookie could only be carried over within it. The first
    // request can't have one yet, so the second is the one that is checked.
    BackendHttp http(m_backend->baseUrl(), 2s);
    for (int i = 0; i < 2; ++i) {
        QVERIFY(awaitTask(backend::accountRequest(http, Method::Get, "/api/v1/auth/me", std::nullopt,
                                                  QStringLiteral("tok")))
                    .succeeded());
    }
    const QList<FakeRequest> requests = m_backend->requests();
    QCOMPARE(requests.size(), 2);
    QVERIFY(!requests.at(1).hasHeader("Cookie"));
}

// ---- Time limit and broken exchanges
// ------------------------------------------------------------------------

void TestBackendHttp::totalTimeLimit_data() {
    QTest::addColumn<FakeReply>("reply");
    QTest::addColumn<QByteArray>("method");
    // 40 bytes at one per 40 ms: bytes keep arriving, so only a limit on the whole exchange can stop it.
    QTest::newRow("trickling json body")
        << FakeReply::raw(200, QByteArray(R"({"code":0,"data":{"t":"xxxxxxxxxxxxxx"}})")).trickled(1, 40ms)
        << QByteArray("GET");
    // The delay lies well beyond the 1000 ms upper bound in the test, so an answer that was simply
    // waited for can't pass. The trickled body would take about 1.6 s, for the same reason.
    QTest::newRow("no answer yet") << FakeReply::envelope(0, QJsonObject()).withDelay(2s)
                                   << QByteArray("GET");
    QTest::newRow("post, no answer yet")
        << FakeReply::envelope(0, QJsonObject()).withDelay(2s) << QByteArray("POST");
}

void TestBackendHttp::totalTimeLimit() {
    QFETCH(FakeReply, reply);
    QFETCH(QByteArray, method);
    m_backend->route(method, "/api/v1/slow", reply);
    BackendHttp http(m_backend->baseUrl(), 300ms);
    QElapsedTimer clock;
    clock.start();
    const auto outcome =
        awaitTask(method == "GET" ? http.get("/api/v1/slow") : http.post("/api/v1/slow", "{}"));
    const qint64 elapsed = clock.elapsed();
    QCOMPARE(describe(outcome), QStringLiteral("Timeout"));
    // The lower bound leaves 20 ms for a timer that fires a little early, yet still rules out an
    // immediate failure; the upper one proves that the limit of 300 ms ended the call.
    QVERIFY2(elapsed >= 280 && elapsed < 1000, qPrintable(QString::number(elapsed)));
}

void TestBackendHttp::trickledBodyWithinLimitArrivesWhole() {
    const QByteArray body = R"({"code":0,"data":{"n":1}})";
    // The body has 25 bytes, so it comes in five pieces with four pauses, 160 ms in all. That is
    // far within the 3 s, and the client must put the pieces together before it returns.
    m_backend->route("GET", "/api/v1/slow", FakeReply::raw(200, body).trickled(5, 40ms));
    BackendHttp http(m_backend->baseUrl(), 3s);
    QElapsedTimer clock;
    clock.start();
    const auto outcome = awaitTask(http.get("/api/v1/slow"));
    QVERIFY2(outcome.succeeded(), qPrintable(describe(outcome)));
    QCOMPARE(outcome.value->body, body);
    QVERIFY(clock.elapsed() >= 150); // it did trickle: 5 pieces, 4 pauses
}

void TestBackendHttp::usableAgainAfterTimeout() {
    // The slow answer is due after 1500 ms, but the client gives up after 250 ms, so the second
    // request starts while the server still owes the first reply. That reply must not be taken for
    // the answer to the second.
    m_backend->route("GET", "/api/v1/slow", FakeReply::envelope(0, QJsonObject()).withDelay(1500ms));
    m_backend->route("GET", "/api/v1/fast", FakeReply::envelope(0, QJsonObject{{"ok", true}}));
    BackendHttp http(m_backend->baseUrl(), 250ms);
    QCOMPARE(describe(awaitTask(http.get("/api/v1/slow"))), QStringLiteral("Timeout"));
    const auto outcome = awaitTask(http.get("/api/v1/fast"));
    QVERIFY2(outcome.succeeded(), qPrintable(describe(outcome)));
    QCOMPARE(outcome.value->body, R"({"code":0,"data":{"ok":true}})");
}

void TestBackendHttp::brokenConnectionsAreTransportFailures_data() {
    QTest::addColumn<FakeReply>("reply");
    // The status 200 has already arrived when the connection ends after 10 bytes of the body. A
    // partial body must fail the call, not be returned as a short reply.
    FakeReply cut = FakeReply::raw(200, R"({"code":0,"data":{"text":"a long enough body"}})");
    cut.cutAfter = 10;
    QTest::newRow("body cut off after the status") << cut;
    QTest::newRow("closed without a reply") << FakeReply::closed();
    QTest::newRow("closed after a wait") << FakeReply::closed().withDelay(50ms);
}

void TestBackendHttp::brokenConnectionsAreTransportFailures() {
    QFETCH(FakeReply, reply);
    m_backend->route("GET", "/api/v1/broken", reply);
    BackendHttp http(m_backend->baseUrl(), 2s);
    QCOMPARE(describe(awaitTask(http.get("/api/v1/broken"))), QStringLiteral("Transport"));
}

void TestBackendHttp::refusedConnection() {
    QString base;
    {
        // The inner scope destroys the server before the client connects, leaving an address on
        // which nothing listens any more. The address is copied out first.
        FakeBackend gone;
        base = gone.baseUrl();
    }
    BackendHttp http(base, 2s);
    QElapsedTimer clock;
    clock.start();
    const auto outcome = awaitTask(http.get("/api/v1/feed"));
    QCOMPARE(describe(outcome), QStringLiteral("Transport"));
    // Less than the client's 2 s limit, so the refusal itself must end the call and not the timer.
    QVERIFY(clock.elapsed() < 1500);
    try {
        // get() rethrows the stored error, which gives access to its text. The comparison above
        // has already shown that it is a TransportError.
        outcome.get();
    } catch (const TransportError &e) {
        QVERIFY(!e.text().isEmpty());
    }
}

void TestBackendHttp::overlappingRequestsKeepTheirOwnReplies_data() {
    QTest::addColumn<bool>("keepAlive");
    QTest::newRow("keep-alive") << true;
    QTest::newRow("connection close") << false;
}

void TestBackendHttp::overlappingRequestsKeepTheirOwnReplies() {
    QFETCH(bool, keepAlive);
    // A server of its own, because the keep-alive option is passed on construction and the shared
    // one is built with its defaults.
    FakeBackend server(FakeBackend::Options{keepAlive});
    // The first request answers last.
    for (int i = 0; i < 4; ++i) {
        // The delays are 200, 150, 100 and 50 ms for items 0 to 3, so the replies come back in the
        // reverse order of the requests.
        server.route(
            "GET", "/api/v1/item/" + QByteArray::number(i),
            FakeReply::envelope(0, QJsonObject{{"n", i}}).withDelay(std::chrono::milliseconds(200 - 50 * i)));
    }
    BackendHttp http(server.baseUrl(), 3s);
    // QCoro tasks start running when they are called, so all four requests are under way before
    // the first one is awaited. Tasks can only be moved, hence the std::move below.
    std::vector<QCoro::Task<BackendReply>> tasks;
    for (int i = 0; i < 4; ++i)
        tasks.push_back(http.get(QStringLiteral("/api/v1/item/%1").arg(i)));
    for (int i = 0; i < 4; ++i) {
        const auto outcome = awaitTask(std::move(tasks[i]));
        QVERIFY2(outcome.succeeded(), qPrintable(describe(outcome)));
        // Each body holds its own item number, so a reply given to the wrong task shows up as a
        // mismatch even though all of them succeed.
        QCOMPARE(outcome.value->body, QStringLiteral(R"({"code":0,"data":{"n":%1}})").arg(i).toUtf8());
    }
    // Then one after another on the same client.
    for (int round = 0; round < 3; ++round) {
        const auto outcome = awaitTask(http.get("/api/v1/item/3"));
        QVERIFY2(outcome.succeeded(), qPrintable(describe(outcome)));
        // Confirms that the server really ran in the mode of this row, so that both the reuse of a
        // connection and a new one per request are exercised.
        QCOMPARE(outcome.value->header("Connection").toLower() == "close", !keepAlive);
    }
    // Four overlapping requests and three in sequence: a silent repeat after a closed connection
    // would push the count above seven.
    QCOMPARE(server.requests().size(), 7);
}

// Provides an application object with an event loop but no GUI, which is enough for networking and
// timers. The .moc include after it is needed because a Q_OBJECT class is defined in a source file
// and not in a header.
QTEST_GUILESS_MAIN(TestBackendHttp)
#include "tst_backend_http.moc"
