/*
 * Runs NotificationsApiClient against a FakeBackend and checks both the requests it sends and what
 * it makes of the replies. The row-driven tests store either a call or a prepared reply per row,
 * then run it through awaitTask, which yields a value or an exception. describe() flattens that
 * exception to text, so success and failure are compared in the same way. Replies must be
 * registered on the backend before the call is awaited, and the backend is rebuilt for each row,
 * so recorded requests and routes never carry over.
 */
#include "core/services/api_exceptions.h"
#include "core/services/notifications_api.h"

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

using Call = std::function<QCoro::Task<int>(NotificationsApiClient &)>;

// Reduces a page to its item count so that fetch fits the int-returning Call type next to the
// marking calls. The task is taken by value, so this coroutine's frame owns it while it is
// suspended.
QCoro::Task<int> itemCount(QCoro::Task<NotificationsPage> task) {
    const NotificationsPage page = co_await std::move(task);
    co_return int(page.items.size());
}

// Rethrowing is the way to get at the type held by an exception_ptr. The prefix records which
// handler matched, so a failure of the wrong type cannot pass merely because its text is right.
QString describe(const std::exception_ptr &error) {
    // std::rethrow_exception must not be given a null pointer, so success is answered first.
    if (!error)
        return QStringLiteral("ok");
    try {
        std::rethrow_exception(error);
    } catch (const NotificationsApiException &e) {
        return QStringLiteral("Notifications|%1").arg(e.message());
    } catch (const std::exception &e) {
        return QStringLiteral("Other|%1").arg(QString::fromUtf8(e.what()));
    }
}

} // namespace

// Registers the type with Qt's metatype system, through which addColumn and QFETCH pass row
// values. The macro has to stand at global scope, outside the anonymous namespace.
Q_DECLARE_METATYPE(Call)
Q_DECLARE_METATYPE(FakeReply)
Q_DECLARE_METATYPE(AppNotification)

class TestNotificationsApi : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before each data row, not just once per test function.
    void init() { m_backend = std::make_unique<FakeBackend>(); }
    void cleanup() { m_backend.reset(); }

    void sendsEachCallAsDocumented_data();
    void sendsEachCallAsDocumented();
    void readsNotifications_data();
    void readsNotifications();
    void readsPages();
    void unreadCountAfterMarking_data();
    void unreadCountAfterMarking();
    void failures_data();
    void failures();

private:
    // Reads the base URL from the current backend, so it can only be called once init() has run.
    // The default limit leaves ordinary replies ample time; failures() passes a short one to
    // provoke the timeout.
    NotificationsApiClient client(std::chrono::milliseconds limit = 3s) {
        return NotificationsApiClient(m_backend->baseUrl(), limit);
    }

    std::unique_ptr<FakeBackend> m_backend;
};

void TestNotificationsApi::sendsEachCallAsDocumented_data() {
    QTest::addColumn<Call>("call");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("query");
    QTest::addColumn<QByteArray>("body");

    // Only the token is passed, so the expected limit=30 has to come from the client itself.
    QTest::newRow("fetch") << Call([](NotificationsApiClient &c) { return itemCount(c.fetch("tok-1")); })
                           << QByteArray("GET") << QByteArray("/api/v1/notifications")
                           << QByteArray("limit=30") << QByteArray();
    // The second id does not fit in 32 bits (the unsigned maximum is 4294967295), so narrowing it
    // or writing it in exponent form would change the expected body.
    QTest::newRow("mark some read") << Call([](NotificationsApiClient &c) {
        return c.markRead("tok-1", {5, 9007199254740});
    }) << QByteArray("POST") << QByteArray("/api/v1/notifications/read")
                                    << QByteArray() << QByteArray(R"({"ids":[5,9007199254740]})");
    // Shares its path with the call for single ids; the body alone tells the two apart.
    QTest::newRow("mark all read") << Call([](NotificationsApiClient &c) { return c.markAllRead("tok-1"); })
                                   << QByteArray("POST") << QByteArray("/api/v1/notifications/read")
                                   << QByteArray() << QByteArray(R"({"all":true})");
}

void TestNotificationsApi::sendsEachCallAsDocumented() {
    QFETCH(Call, call);
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, query);
    QFETCH(QByteArray, body);
    // No route is set here, so a request to a wrong path is still answered and then shows up in
    // the path comparison below.
    m_backend->setFallback([](const FakeRequest &) { return FakeReply::envelope(0, QJsonObject()); });
    NotificationsApiClient api = client();

    const auto outcome = awaitTask(call(api));
    QCOMPARE(describe(outcome.error), QStringLiteral("ok"));

    const QList<FakeRequest> requests = m_backend->requests();
    // QCOMPARE returns from the function on a mismatch, so first() is not reached with an empty
    // list. It also rules out a repeated request.
    QCOMPARE(requests.size(), 1);
    const FakeRequest &request = requests.first();
    QCOMPARE(request.method, method);
    QCOMPARE(request.path, path);
    QCOMPARE(request.query, query);
    QCOMPARE(request.header("Accept"), QByteArray("application/json"));
    // Expected on the GET as well, although its body is empty.
    QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
    QCOMPARE(request.header("Authorization"), QByteArray("Bearer tok-1"));
    QCOMPARE(request.body, body);
}

void TestNotificationsApi::readsNotifications_data() {
    QTest::addColumn<QByteArray>("item");
    QTest::addColumn<AppNotification>("expected");

    AppNotification full;
    full.id = 12;
    full.title = QStringLiteral("新消息");
    full.body = QStringLiteral("你关注的频道有更新");
    full.url = QStringLiteral("https://www.tidranews.com/zh-CN/news/a1/");
    full.kind = QStringLiteral("channel");
    full.read = true;
    full.createdAt = QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5, 678), Qt::UTC);
    QTest::newRow("every field")
        << QByteArray(
               R"({"id":12,"title":"新消息","body":"你关注的频道有更新","url":"https://www.tidranews.com/zh-CN/news/a1/",)"
               R"("kind":"channel","read":true,"createdAt":"2025-01-02T03:04:05.678Z"})")
        << full;

    QTest::newRow("nothing but an id") << QByteArray(R"({"id":3})") << [] {
        AppNotification n;
        n.id = 3;
        return n;
    }();
    // The fraction is cut off, not rounded: 41.9 gives 41.
    QTest::newRow("fractional id") << QByteArray(R"({"id":41.9})") << [] {
        AppNotification n;
        n.id = 41;
        return n;
    }();
    // Text is not converted to a number or a boolean, so the fields keep their defaults. The entry
    // itself still counts as an item, as the size check in the test requires.
    QTest::newRow("id as text, read as text")
        << QByteArray(R"({"id":"8","read":"true","kind":null})") << AppNotification();
    // A bad time costs only that field: createdAt stays without a value and the id is kept.
    QTest::newRow("unreadable time") << QByteArray(R"({"id":1,"createdAt":"yesterday"})") << [] {
        AppNotification n;
        n.id = 1;
        return n;
    }();
    // 11:04:05 at +08:00 is 03:04:05 UTC.
    QTest::newRow("time with offset")
        << QByteArray(R"({"id":2,"createdAt":"2025-01-02T11:04:05+08:00"})") << [] {
               AppNotification n;
               n.id = 2;
               n.createdAt = QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5), Qt::UTC);
               return n;
           }();
}

void TestNotificationsApi::readsNotifications() {
    QFETCH(QByteArray, item);
    QFETCH(AppNotification, expected);
    // The row's text is spliced into the items array, so it must be one complete JSON value.
    m_backend->route("GET", "/api/v1/notifications",
                     FakeReply::raw(200, R"({"code":0,"data":{"items":[)" + item + R"(],"unreadCount":1}})"));
    NotificationsApiClient api = client();

    const auto outcome = awaitTask(api.fetch("tok-1"));
    QCOMPARE(describe(outcome.error), QStringLiteral("ok"));
    QCOMPARE(outcome.value->items.size(), 1);
    const AppNotification &got = outcome.value->items.first();
    QCOMPARE(got.id, expected.id);
    QCOMPARE(got.title, expected.title);
    QCOMPARE(got.body, expected.body);
    QCOMPARE(got.url, expected.url);
    QCOMPARE(got.kind, expected.kind);
    QCOMPARE(got.read, expected.read);
    // Presence is compared first, so both optionals hold a value whenever the next comparison
    // dereferences them.
    QCOMPARE(got.createdAt.has_value(), expected.createdAt.has_value());
    if (expected.createdAt)
        QCOMPARE(got.createdAt->toUTC(), *expected.createdAt);
}

void TestNotificationsApi::readsPages() {
    // Elements that are not objects are skipped; the others keep reply order.
    m_backend->route(
        "GET", "/api/v1/notifications",
        FakeReply::raw(200,
                       R"({"code":0,"data":{"items":[{"id":2},7,null,"x",{"id":1}],"unreadCount":4.6}})"));
    NotificationsApiClient api = client();
    auto outcome = awaitTask(api.fetch("tok-1"));
    QCOMPARE(describe(outcome.error), QStringLiteral("ok"));
    QCOMPARE(outcome.value->items.size(), 2);
    QCOMPARE(outcome.value->items.at(0).id, 2);
    QCOMPARE(outcome.value->items.at(1).id, 1);
    // The count is truncated like a fractional id: 4.6 gives 4.
    QCOMPARE(outcome.value->unreadCount, 4);

    // A success with no data at all is an empty page.
    m_backend->route("GET", "/api/v1/notifications", FakeReply::raw(200, R"({"code":0})"));
    outcome = awaitTask(api.fetch("tok-1"));
    QCOMPARE(describe(outcome.error), QStringLiteral("ok"));
    QVERIFY(outcome.value->items.isEmpty());
    QCOMPARE(outcome.value->unreadCount, 0);
}

void TestNotificationsApi::unreadCountAfterMarking_data() {
    QTest::addColumn<FakeReply>("reply");
    QTest::addColumn<int>("unread");

    QTest::newRow("count given") << FakeReply::envelope(0, QJsonObject{{"unreadCount", 4}}) << 4;
    // The number of updated entries is not taken for the unread count, so the 3 here must still
    // give 0.
    QTest::newRow("count missing") << FakeReply::envelope(0, QJsonObject{{"updated", 3}}) << 0;
    QTest::newRow("data null") << FakeReply::envelope(0, QJsonValue::Null) << 0;
    QTest::newRow("no data") << FakeReply::raw(200, R"({"code":0})") << 0;
    // Only the code decides: an HTTP error status with code 0 is a success.
    QTest::newRow("500 with code 0") << FakeReply::envelope(0, QJsonObject{{"unreadCount", 2}},
                                                            QJsonValue::Undefined, 500)
                                     << 2;
}

void TestNotificationsApi::unreadCountAfterMarking() {
    QFETCH(FakeReply, reply);
    QFETCH(int, unread);
    m_backend->route("POST", "/api/v1/notifications/read", reply);
    NotificationsApiClient api = client();

    // Both marking calls use the same route, so one reply serves the two and they must read it
    // alike.
    const auto all = awaitTask(api.markAllRead("tok-1"));
    QCOMPARE(describe(all.error), QStringLiteral("ok"));
    QCOMPARE(*all.value, unread);
    const auto some = awaitTask(api.markRead("tok-1", {1}));
    QCOMPARE(describe(some.error), QStringLiteral("ok"));
    QCOMPARE(*some.value, unread);
}

void TestNotificationsApi::failures_data() {
    QTest::addColumn<FakeReply>("reply");
    QTest::addColumn<QString>("outcome");

    QTest::newRow("connection closed") << FakeReply::closed() << "Notifications|通知服务暂不可用";
    // The body would be a success, but the 1500 ms delay exceeds the 300 ms limit that failures()
    // gives its client, so the timeout alone causes the error.
    QTest::newRow("time limit") << FakeReply::envelope(0, QJsonObject()).withDelay(1500ms)
                                << "Notifications|通知服务暂不可用";
    QTest::newRow("body not JSON") << FakeReply::raw(200, "<html>", "text/html")
                                   << "Notifications|通知服务返回异常";
    QTest::newRow("array body") << FakeReply::raw(200, "[1]") << "Notifications|通知服务返回异常";
    // A 401 overrides code 0, unlike the 500 accepted in unreadCountAfterMarking, and the reply's
    // own message is not shown.
    QTest::newRow("401 with a JSON body")
        << FakeReply::envelope(0, QJsonObject(), "ignored", 401) << "Notifications|请先登录";
    // Being unreadable as JSON outweighs the status here, so the sign-in text is not used.
    QTest::newRow("401 without JSON")
        << FakeReply::raw(401, "Unauthorized", "text/plain") << "Notifications|通知服务返回异常";
    QTest::newRow("refusal with message")
        << FakeReply::envelope(40, QJsonValue::Null, "通知不存在") << "Notifications|通知不存在";
    // Without a message from the service, a refusal gets the same text as a lost connection.
    QTest::newRow("refusal without message")
        << FakeReply::raw(200, R"({"code":40})") << "Notifications|通知服务暂不可用";
    // Missing data is accepted as an empty page, but data that is present as a string is an error.
    QTest::newRow("data of another type")
        << FakeReply::envelope(0, QStringLiteral("x")) << "Notifications|通知服务返回异常";
}

void TestNotificationsApi::failures() {
    QFETCH(FakeReply, reply);
    QFETCH(QString, outcome);
    m_backend->route("GET", "/api/v1/notifications", reply);
    m_backend->route("POST", "/api/v1/notifications/read", reply);
    NotificationsApiClient api = client(300ms);

    const auto fetched = awaitTask(api.fetch("tok-1"));
    // Checked before the error, so a call that did not finish is reported as such and not as a
    // text mismatch.
    QVERIFY(fetched.finished);
    QCOMPARE(describe(fetched.error), outcome);
    const auto marked = awaitTask(api.markRead("tok-1", {1, 2}));
    QVERIFY(marked.finished);
    QCOMPARE(describe(marked.error), outcome);
}

QTEST_GUILESS_MAIN(TestNotificationsApi)

#include "tst_notifications_api.moc"
