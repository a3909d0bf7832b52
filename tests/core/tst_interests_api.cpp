/*
 * Checks what InterestsApiClient sends and how it turns answers into an InterestsSnapshot or an
 * exception. Each networked test gives a FakeBackend its reply, runs one client call to its end
 * with awaitTask() and compares the outcome as a line of text from describe(). The snapshot is
 * looked at only after that line has read "ok". Every data row gets a new backend, so its routes
 * and recorded requests start empty.
 */
#include "core/services/api_exceptions.h"
#include "core/services/interests_api.h"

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

using Call = std::function<QCoro::Task<InterestsSnapshot>(InterestsApiClient &)>;

// For object texts only: malformed JSON or an array gives an empty object without an error, so a
// typo in a fixture shows up later as an empty snapshot.
QJsonObject json(const QByteArray &text) {
    return QJsonDocument::fromJson(text).object();
}

// The adjacent literals join into one JSON object. The custom tag carries keywords that
// expectedSnapshot() doesn't mention, so reading has to cope with that additional key.
const QByteArray kSnapshotData =
    R"({"channels":[{"slug":"tech","name":"科技"},{"slug":"world","name":"国际"}],)"
    R"("tags":[{"slug":"ai","name":"人工智能"}],)"
    R"("customTags":[{"slug":"quantum","name":"量子","keywords":["qubit"]}]})";

// Must be kept in step with kSnapshotData, including the order within each list.
InterestsSnapshot expectedSnapshot() {
    InterestsSnapshot snapshot;
    snapshot.channels = {{"tech", "科技"}, {"world", "国际"}};
    snapshot.tags = {{"ai", "人工智能"}};
    snapshot.customTags = {{"quantum", "量子"}};
    return snapshot;
}

// One comparable line per outcome: "ok", or the failure's type, message and status.
QString describe(const std::exception_ptr &error) {
    // A null pointer means the call succeeded. It has to be handled before the rethrow, which is
    // undefined for a null exception_ptr.
    if (!error)
        return QStringLiteral("ok");
    try {
        // Rethrowing is how the stored exception gets its type back. The second handler labels
        // other standard exceptions "Other", so a wrong type shows as a text mismatch instead of
        // escaping from the test.
        std::rethrow_exception(error);
    } catch (const InterestsApiException &e) {
        // A missing status becomes "-". Both values go into a single arg() call, so a "%2" inside
        // the message would not be replaced.
        return QStringLiteral("Interests|%1|%2")
            .arg(e.message(), e.status() ? QString::number(*e.status()) : QStringLiteral("-"));
    } catch (const std::exception &e) {
        return QStringLiteral("Other|%1").arg(QString::fromUtf8(e.what()));
    }
}

} // namespace

// Lets QtTest store these types in data columns. The macro has to stand at global scope, outside
// the unnamed namespace, and before the first use of the type.
Q_DECLARE_METATYPE(Call)
Q_DECLARE_METATYPE(FakeReply)
Q_DECLARE_METATYPE(InterestsSnapshot)

class TestInterestsApi : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls this before each data row and cleanup() after it. That is why a test can expect
    // exactly one recorded request.
    void init() { m_backend = std::make_unique<FakeBackend>(); }
    void cleanup() { m_backend.reset(); }

    void sendsEachCallAsDocumented_data();
    void sendsEachCallAsDocumented();
    void readsSnapshots_data();
    void readsSnapshots();
    void failures_data();
    void failures();
    void snapshotLookups();

private:
    // The added slash makes every test use a base URL ending in "/"; the expected paths still
    // begin with a single one. The limit is generous by default, and failures() shortens it to
    // provoke a timeout.
    InterestsApiClient client(std::chrono::milliseconds limit = 3s) {
        return InterestsApiClient(m_backend->baseUrl() + QStringLiteral("/"), limit);
    }

    // Clients receive only its URL, so it must stay alive until their calls have finished.
    std::unique_ptr<FakeBackend> m_backend;
};

void TestInterestsApi::sendsEachCallAsDocumented_data() {
    // The column holds a function taking the client, not a started call: data functions run before
    // init(), when there is no backend to address yet.
    QTest::addColumn<Call>("call");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("body"); // exact text; empty for GET

    QTest::newRow("fetch") << Call([](InterestsApiClient &c) { return c.fetch("tok-1"); })
                           << QByteArray("GET") << QByteArray("/api/v1/interests") << QByteArray();
    // The body is compared byte for byte, with slug before follow. QJsonObject sorts its keys and
    // would write follow first, so building the body that way would fail this row.
    QTest::newRow("follow channel") << Call([](InterestsApiClient &c) {
        return c.setChannel("tok-1", "tech", true);
    }) << QByteArray("POST") << QByteArray("/api/v1/interests/channels")
                                    << QByteArray(R"({"slug":"tech","follow":true})");
    QTest::newRow("unfollow tag") << Call([](InterestsApiClient &c) {
        return c.setTag("tok-1", "ai", false);
    }) << QByteArray("POST") << QByteArray("/api/v1/interests/tags")
                                  << QByteArray(R"({"slug":"ai","follow":false})");
    QTest::newRow("create custom tag") << Call([](InterestsApiClient &c) {
        return c.createCustomTag("tok-1", "量子", {"qubit", "量子计算"});
    }) << QByteArray("POST") << QByteArray("/api/v1/interests/custom-tags")
                                       << QByteArray(R"({"name":"量子","keywords":["qubit","量子计算"]})");
    // Without keywords, the key is still sent with an empty list.
    QTest::newRow("create custom tag without keywords")
        << Call([](InterestsApiClient &c) { return c.createCustomTag("tok-1", "Space", {}); })
        << QByteArray("POST") << QByteArray("/api/v1/interests/custom-tags")
        << QByteArray(R"({"name":"Space","keywords":[]})");
    // Deleting uses the same method and path as creating; the action key in the body tells the two
    // apart.
    QTest::newRow("delete custom tag")
        << Call([](InterestsApiClient &c) { return c.deleteCustomTag("tok-1", "quantum"); })
        << QByteArray("POST") << QByteArray("/api/v1/interests/custom-tags")
        << QByteArray(R"({"action":"delete","slug":"quantum"})");
}

void TestInterestsApi::sendsEachCallAsDocumented() {
    QFETCH(Call, call);
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, body);
    // Answers whatever path is requested, so a wrong method or path shows up in the comparisons
    // below rather than as a failed call.
    m_backend->setFallback([](const FakeRequest &) { return FakeReply::envelope(0, json(kSnapshotData)); });
    InterestsApiClient api = client();

    const auto outcome = awaitTask(call(api));
    // Must come before the value is dereferenced: a failed call stops the test here with its
    // message.
    QCOMPARE(describe(outcome.error), QStringLiteral("ok"));
    // Whatever the call, the answer is the service's whole new state.
    QCOMPARE(*outcome.value, expectedSnapshot());

    const QList<FakeRequest> requests = m_backend->requests();
    QCOMPARE(requests.size(), 1);
    const FakeRequest &request = requests.first();
    QCOMPARE(request.method, method);
    QCOMPARE(request.path, path);
    // The empty query shows that the token travels in the Authorization header and not in the URL.
    QCOMPARE(request.query, QByteArray());
    QCOMPARE(request.header("Accept"), QByteArray("application/json"));
    // Expected for the GET as well, although it has no body.
    QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
    QCOMPARE(request.header("Authorization"), QByteArray("Bearer tok-1"));
    QCOMPARE(request.body, body);
}

void TestInterestsApi::readsSnapshots_data() {
    QTest::addColumn<FakeReply>("reply");
    QTest::addColumn<InterestsSnapshot>("expected");

    QTest::newRow("all three lists") << FakeReply::envelope(0, json(kSnapshotData)) << expectedSnapshot();
    // A missing customTags key gives an empty list and leaves the other two untouched.
    InterestsSnapshot noCustom = expectedSnapshot();
    noCustom.customTags.clear();
    QTest::newRow("without customTags")
        << FakeReply::envelope(
               0, json(R"({"channels":[{"slug":"tech","name":"科技"},{"slug":"world","name":"国际"}],)"
                       R"("tags":[{"slug":"ai","name":"人工智能"}]})"))
        << noCustom;
    // An empty data object is a valid, empty snapshot, unlike the null data in failures_data(),
    // which is an error.
    QTest::newRow("empty data") << FakeReply::envelope(0, QJsonObject()) << InterestsSnapshot();
    // A list that is null counts as absent. One of another type, such as a string, is a failure.
    QTest::newRow("null lists") << FakeReply::raw(200, R"({"code":0,"data":{"channels":null,"tags":null}})")
                                << InterestsSnapshot();
    // A missing slug or name is read as an empty string, and the entry is kept rather than
    // dropped.
    InterestsSnapshot blanks;
    blanks.channels = {{"", "Only a name"}, {"no-name", ""}};
    QTest::newRow("missing texts") << FakeReply::envelope(
                                          0,
                                          json(R"({"channels":[{"name":"Only a name"},{"slug":"no-name"}]})"))
                                   << blanks;
    // Status below 400 with code 0 succeeds, a redirect answer included (redirects are never followed).
    QTest::newRow("302 with code 0") << FakeReply::raw(302, QByteArray(R"({"code":0,"data":)") +
                                                                kSnapshotData + "}")
                                            .withHeader("Location", "http://127.0.0.1:1/elsewhere")
                                     << expectedSnapshot();
}

void TestInterestsApi::readsSnapshots() {
    QFETCH(FakeReply, reply);
    QFETCH(InterestsSnapshot, expected);
    m_backend->route("GET", "/api/v1/interests", reply);
    InterestsApiClient api = client();

    const auto outcome = awaitTask(api.fetch("tok-1"));
    QCOMPARE(describe(outcome.error), QStringLiteral("ok"));
    QCOMPARE(*outcome.value, expected);
    // For the 302 row, this shows that the Location address was not requested from this backend
    // and that nothing was retried.
    QCOMPARE(m_backend->requests().size(), 1);
}

void TestInterestsApi::failures_data() {
    QTest::addColumn<FakeReply>("reply");
    QTest::addColumn<QString>("outcome"); // a trailing "*" matches any rest of the message

    // A body that isn't a JSON object gives the format error with the HTTP status both in the
    // message and as the status, whether that status is 200 or 502.
    QTest::newRow("body not JSON") << FakeReply::raw(200, "<html>", "text/html")
                                   << "Interests|兴趣接口返回格式错误（HTTP 200）|200";
    QTest::newRow("502 page") << FakeReply::raw(502, "Bad gateway", "text/plain")
                              << "Interests|兴趣接口返回格式错误（HTTP 502）|502";
    QTest::newRow("array body") << FakeReply::raw(200, "[]")
                                << "Interests|兴趣接口返回格式错误（HTTP 200）|200";
    // Here the envelope itself is valid and only data has the wrong type. The message then has no
    // HTTP part and the exception no status.
    QTest::newRow("data null") << FakeReply::envelope(0, QJsonValue::Null)
                               << "Interests|兴趣接口返回格式错误|-";
    QTest::newRow("data an array") << FakeReply::envelope(0, QJsonArray{})
                                   << "Interests|兴趣接口返回格式错误|-";
    // The service's own message is passed on, and the status is the HTTP 200, not the service code
    // 7.
    QTest::newRow("service refusal") << FakeReply::envelope(7, QJsonValue::Null, "频道不存在")
                                     << "Interests|频道不存在|200";
    QTest::newRow("expired session") << FakeReply::envelope(401, QJsonValue::Null, "登录已过期", 401)
                                     << "Interests|登录已过期|401";
    // Code 0 alone isn't success: HTTP 500 still fails, with the general message because the reply
    // brings none.
    QTest::newRow("500 with code 0") << FakeReply::envelope(0, json(kSnapshotData), QJsonValue::Undefined,
                                                            500)
                                     << "Interests|兴趣接口调用失败|500";
    // The text "0" is not accepted as the number 0, so this fails despite HTTP 200.
    QTest::newRow("code as text") << FakeReply::raw(200, R"({"code":"0","data":{}})")
                                  << "Interests|兴趣接口调用失败|200";
    // A message that is a number is turned into text.
    QTest::newRow("numeric message") << FakeReply::raw(400, R"({"code":3,"message":42})")
                                     << "Interests|42|400";
    // One bad entry fails the whole answer, even though the first channel is valid. Such reading
    // errors carry the same prefix as transport errors and have no status.
    QTest::newRow("number among channels")
        << FakeReply::envelope(0, json(R"({"channels":[{"slug":"a","name":"A"},5]})"))
        << "Interests|无法连接兴趣接口：*|-";
    QTest::newRow("tags not a list") << FakeReply::envelope(0, json(R"({"tags":"ai"})"))
                                     << "Interests|无法连接兴趣接口：*|-";
    QTest::newRow("connection closed") << FakeReply::closed() << "Interests|无法连接兴趣接口：*|-";
    // The reply is held back for 1500 ms while failures() allows 300 ms, so the limit is reached
    // first.
    QTest::newRow("time limit") << FakeReply::envelope(0, json(kSnapshotData)).withDelay(1500ms)
                                << "Interests|无法连接兴趣接口：*|-";
}

void TestInterestsApi::failures() {
    QFETCH(FakeReply, reply);
    QFETCH(QString, outcome);
    m_backend->route("POST", "/api/v1/interests/tags", reply);
    InterestsApiClient api = client(300ms);

    const auto result = awaitTask(api.setTag("tok-1", "ai", true));
    // Confirms that the call ended at all before its error is judged.
    QVERIFY(result.finished);
    const QString described = describe(result.error);
    // Without a star the index is -1 and the whole line must match. With one,
    // "Interests|无法连接兴趣接口：*|-" splits into the prefix up to the star and the ending "|-".
    const qsizetype star = outcome.indexOf(QLatin1Char('*'));
    if (star < 0) {
        QCOMPARE(described, outcome);
    } else {
        // The wrapped description is the transport's or reader's own: only its prefix and the status are
        // fixed.
        QVERIFY2(described.startsWith(outcome.left(star)), qPrintable(described));
        // Size minus one is the length of prefix and ending without the star, 21 characters in
        // these rows. Needing more than that ensures the wrapped description isn't empty.
        QVERIFY2(described.size() > outcome.size() - 1, qPrintable(described));
        QVERIFY2(described.endsWith(outcome.mid(star + 1)), qPrintable(described));
    }

    // The client is usable again at once.
    m_backend->route("POST", "/api/v1/interests/tags", FakeReply::envelope(0, json(kSnapshotData)));
    // Uses the same client object and limit, so anything left over from a timed-out or closed call
    // would show here.
    const auto again = awaitTask(api.setTag("tok-1", "ai", true));
    QCOMPARE(describe(again.error), QStringLiteral("ok"));
}

// Needs no request. Lookups go by slug, and each list is searched on its own: "ai" is a tag and
// therefore not a followed channel.
void TestInterestsApi::snapshotLookups() {
    const InterestsSnapshot snapshot = expectedSnapshot();
    QVERIFY(snapshot.followsChannel("world"));
    QVERIFY(!snapshot.followsChannel("ai"));
    QVERIFY(snapshot.followsTag("ai"));
    QVERIFY(!snapshot.followsTag("quantum")); // a custom tag is not a followed tag
    QVERIFY(!snapshot.isEmpty());
    QVERIFY(InterestsSnapshot().isEmpty());
}

QTEST_GUILESS_MAIN(TestInterestsApi)

#include "tst_interests_api.moc"
