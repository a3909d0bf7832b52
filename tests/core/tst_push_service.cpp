/*
 * Drives PushService against an in-memory cloud core and checks which platform calls it makes, in
 * which order, and what reaches the application as token registrations and events. A test builds
 * the core, hands it to the service, and awaits initialized(), so its checks run once the set-up
 * has ended. After that the emit functions of the core play the platform: messages are checked on
 * the spot, while registrations take 30 ms and need the event loop. The handler from recorder()
 * and the core's call log together show how far the set-up had come when a token was registered.
 */
#include "core/services/push_service.h"

#include "build_config.h"
#include "support/await_task.h"
#include "support/fake_platform.h"

#include <QCoro/QCoroTimer>
#include <QTest>

#include <memory>
#include <stdexcept>

using namespace std::chrono_literals;

// Test data columns keep their values in the meta-type system, so both structs are declared to it
// at global scope, before a data function uses them as a column type.
Q_DECLARE_METATYPE(CloudOptions)
Q_DECLARE_METATYPE(CloudMessage)

namespace {

// Four non-empty values, enough for the service to count as configured. The set-up test compares
// the first and last of them with what the core was asked, so the order has to follow the fields
// of CloudOptions.
CloudOptions completeOptions()
{
    return CloudOptions{"api-key", "app-id", "project-id", "sender-id"};
}

// What the application state's device registration was asked, and what the fake core had seen by then.
struct Registrations {
    QStringList calls;         // "token|platform|provider"
    QList<int> coreCallsSeen;  // size of the core's call log when each registration ended
    // Read after the call has been logged, so a refused registration still appears in calls.
    bool fail = false;
};

// Builds a handler that logs into the shared record. The captures live in the handler object and
// not in the coroutine's frame, so whoever calls it has to keep the handler alive across the
// sleep; the core is a bare pointer and must outlive it too.
PushService::TokenHandler recorder(std::shared_ptr<Registrations> log, FakeCloudCore *core)
{
    return [log, core](QString token, QString platform, QString provider) -> QCoro::Task<void> {
        // A registration takes a while; the set-up must wait for it.
        co_await QCoro::sleepFor(30ms);
        // Logged after the sleep, so an entry shows that the registration was waited out and not
        // merely started.
        log->calls.append(token + "|" + platform + "|" + provider);
        log->coreCallsSeen.append(core->calls.size());
        if (log->fail)
            throw std::runtime_error("registration refused");
    };
}

// Gives the set-up a result that awaitTask can hand back. The 0 says only that no exception came
// out of initialize(). The service is taken by reference and must live until the task ends.
QCoro::Task<int> initialized(PushService &service, PushService::TokenHandler onToken)
{
    co_await service.initialize(std::move(onToken));
    co_return 0;
}

// The complete set-up in call order. Tests compare prefixes of it: the first three entries come
// before the token is registered, so a new or moved step also changes the 3s used below.
const QStringList kAllSteps{"initializeApp", "requestPermission", "token", "onTokenRefresh",
                            "onMessage", "onMessageOpened", "initialMessage"};

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data fills the table for the
// slot it is named after.
class TestPushService : public QObject {
    Q_OBJECT

private slots:
    void staysInactiveUnlessFullyConfigured_data();
    void staysInactiveUnlessFullyConfigured();
    void buildOptionsAreTheConfiguredOnes();
    void setsUpInOrderAndRegistersTheToken();
    void endsTheSetUpSilentlyAtAnyFailure_data();
    void endsTheSetUpSilentlyAtAnyFailure();
    void subscriptionsMadeBeforeAFailureStay();
    void aFailingRegistrationEndsTheSetUpQuietly();
    void tokenRefreshesReplaceTheDeviceToken();
    void turnsMessagesIntoEvents_data();
    void turnsMessagesIntoEvents();
    void dropsMessagesWithoutAHandler();
    void ignoresThePlatformOnceGone();
};

void TestPushService::staysInactiveUnlessFullyConfigured_data()
{
    QTest::addColumn<CloudOptions>("options");
    QTest::addColumn<bool>("withCore");
    QTest::newRow("all empty") << CloudOptions{} << true;
    // One empty value is enough to keep the service inactive; this row and the next try the first
    // and the last field.
    QTest::newRow("api key missing") << CloudOptions{"", "app", "project", "sender"} << true;
    QTest::newRow("sender id missing") << CloudOptions{"key", "app", "project", ""} << true;
    // The options are complete here, so only the absent core can be what keeps the service
    // inactive.
    QTest::newRow("configured, but no cloud plugin") << completeOptions() << false;
}

void TestPushService::staysInactiveUnlessFullyConfigured()
{
    QFETCH(CloudOptions, options);
    QFETCH(bool, withCore);
    FakeCloudCore core;
    // The core has a token to give, so a set-up that went ahead by mistake would show in
    // deviceToken() and in the registrations.
    core.token = QStringLiteral("push-1");
    auto registrations = std::make_shared<Registrations>();
    PushService service(withCore ? &core : nullptr, options);

    QVERIFY(awaitTask(initialized(service, recorder(registrations, &core))).succeeded());
    QVERIFY(core.calls.isEmpty());
    QVERIFY(core.requests.isEmpty());
    QCOMPARE(service.deviceToken(), std::nullopt);
    QVERIFY(registrations->calls.isEmpty());
}

void TestPushService::buildOptionsAreTheConfiguredOnes()
{
    const CloudOptions options = PushService::configuredOptions();
    // The build constants are expected without surrounding blanks, so a value of blanks alone ends
    // up empty.
    QCOMPARE(options.apiKey, QString::fromUtf8(buildconfig::kPushApiKey).trimmed());
    QCOMPARE(options.appId, QString::fromUtf8(buildconfig::kPushAppId).trimmed());
    QCOMPARE(options.projectId, QString::fromUtf8(buildconfig::kPushProjectId).trimmed());
    QCOMPARE(options.messagingSenderId, QString::fromUtf8(buildconfig::kPushSenderId).trimmed());
    // The comparisons above hold for every build; what follows applies only to one without
    // complete options, hence the skip at this point.
    if (options.isComplete())
        QSKIP("this build configures push messaging");

    // The delivered configuration: push never asks the platform for anything.
    FakeCloudCore core;
    // Without a second argument the service falls back on the options compiled into the build.
    PushService service(&core);
    QVERIFY(!service.isConfigured());
    QVERIFY(awaitTask(initialized(service, {})).succeeded());
    QVERIFY(core.calls.isEmpty());
}

void TestPushService::setsUpInOrderAndRegistersTheToken()
{
    FakeCloudCore core;
    core.token = QStringLiteral("push-1");
    core.permissionGranted = false; // the reader said no: the set-up goes on regardless
    core.launchMessage = CloudMessage{QStringLiteral("Launch"), QStringLiteral("Body"), {{"articleId", "a-7"}}};
    auto registrations = std::make_shared<Registrations>();
    QList<PushEvent> events;
    PushService service(&core, completeOptions());
    // Set before the set-up starts, because the launch message is delivered during it and a
    // message without a handler is lost.
    service.setOnEvent([&](const PushEvent &event) { events.append(event); });

    QVERIFY(awaitTask(initialized(service, recorder(registrations, &core))).succeeded());
    QCOMPARE(core.calls, kAllSteps);
    QCOMPARE(core.requests.size(), 1);
    QCOMPARE(core.requests.first().apiKey, QStringLiteral("api-key"));
    QCOMPARE(core.requests.first().messagingSenderId, QStringLiteral("sender-id"));
    QCOMPARE(service.deviceToken(), std::optional<QString>(QStringLiteral("push-1")));
    QCOMPARE(registrations->calls, QStringList{"push-1|desktop|fcm"});
    // Registered before anything was subscribed: the set-up waited for it.
    QCOMPARE(registrations->coreCallsSeen, QList<int>{3});
    QCOMPARE(events.size(), 1);
    QCOMPARE(events.first().title, QStringLiteral("Launch"));
    QCOMPARE(events.first().articleId(), std::optional<QString>(QStringLiteral("a-7")));
}

void TestPushService::endsTheSetUpSilentlyAtAnyFailure_data()
{
    QTest::addColumn<QString>("failAt");
    QTest::addColumn<bool>("refuseInit"); // initializeApp answers false instead of throwing
    QTest::addColumn<int>("stepsTaken");
    // A plain false from initializeApp ends the set-up just as an exception does, after that one
    // call.
    QTest::newRow("init refused") << QString() << true << 1;
    // The failing call is logged as well, so a throw at index i leaves i + 1 entries:
    // onTokenRefresh has index 3 and gives 4 steps.
    for (int i = 0; i < kAllSteps.size(); ++i)
        QTest::newRow(qPrintable("throws at " + kAllSteps.at(i))) << kAllSteps.at(i) << false << i + 1;
}

void TestPushService::endsTheSetUpSilentlyAtAnyFailure()
{
    QFETCH(QString, failAt);
    QFETCH(bool, refuseInit);
    QFETCH(int, stepsTaken);
    FakeCloudCore core;
    core.succeed = !refuseInit;
    core.failAt = failAt;
    core.token = QStringLiteral("push-1");
    auto registrations = std::make_shared<Registrations>();
    PushService service(&core, completeOptions());

    const auto outcome = awaitTask(initialized(service, recorder(registrations, &core)));
    QVERIFY(outcome.succeeded()); // nothing reaches the application
    QCOMPARE(core.calls, kAllSteps.mid(0, stepsTaken));
    // A throw at token is step 3 and yields no token. From step 4 on, the token had been stored
    // and registered before the failure, and it stays.
    const bool tokenTaken = stepsTaken > 3;
    QCOMPARE(service.deviceToken().has_value(), tokenTaken);
    QCOMPARE(registrations->calls.size(), tokenTaken ? 1 : 0);
}

void TestPushService::subscriptionsMadeBeforeAFailureStay()
{
    FakeCloudCore core;
    // This is the sixth step, so the subscriptions to token refreshes and messages already exist
    // when the set-up ends.
    core.failAt = QStringLiteral("onMessageOpened");
    auto registrations = std::make_shared<Registrations>();
    QList<PushEvent> events;
    PushService service(&core, completeOptions());
    service.setOnEvent([&](const PushEvent &event) { events.append(event); });
    QVERIFY(awaitTask(initialized(service, recorder(registrations, &core))).succeeded());
    // No token at set-up: nothing registered then.
    QCOMPARE(service.deviceToken(), std::nullopt);
    QVERIFY(registrations->calls.isEmpty());

    core.emitMessage(CloudMessage{QStringLiteral("Still here"), {}, {}});
    QCOMPARE(events.size(), 1);
    core.emitTokenRefresh(QStringLiteral("push-late"));
    QCOMPARE(service.deviceToken(), std::optional<QString>(QStringLiteral("push-late")));
    // The new token is stored at once, but its registration sleeps first, so this check retries
    // while the event loop runs.
    QTRY_COMPARE(registrations->calls, QStringList{"push-late|desktop|fcm"});
}

void TestPushService::aFailingRegistrationEndsTheSetUpQuietly()
{
    FakeCloudCore core;
    core.token = QStringLiteral("push-1");
    auto registrations = std::make_shared<Registrations>();
    registrations->fail = true;
    PushService service(&core, completeOptions());
    QVERIFY(awaitTask(initialized(service, recorder(registrations, &core))).succeeded());
    // The exception from the handler stops the set-up before the first subscription, yet the token
    // itself is kept.
    QCOMPARE(core.calls, kAllSteps.mid(0, 3));
    QCOMPARE(service.deviceToken(), std::optional<QString>(QStringLiteral("push-1")));
}

void TestPushService::tokenRefreshesReplaceTheDeviceToken()
{
    FakeCloudCore core;
    core.token = QString(); // an empty token counts as none
    auto registrations = std::make_shared<Registrations>();
    PushService service(&core, completeOptions());
    QVERIFY(awaitTask(initialized(service, recorder(registrations, &core))).succeeded());
    // Having no token is no failure: all seven steps run and only the registration is left out.
    QCOMPARE(core.calls, kAllSteps);
    QCOMPARE(service.deviceToken(), std::nullopt);
    QVERIFY(registrations->calls.isEmpty());

    core.emitTokenRefresh(QStringLiteral("push-2"));
    QCOMPARE(service.deviceToken(), std::optional<QString>(QStringLiteral("push-2")));
    registrations->fail = true; // a refused registration stays inside the service
    core.emitTokenRefresh(QStringLiteral("push-3"));
    QCOMPARE(service.deviceToken(), std::optional<QString>(QStringLiteral("push-3")));
    // The handler reads the flag after its sleep, so the refusal can meet push-2 as well; both are
    // logged before they throw. The extra parentheses keep the commas in the braces from splitting
    // the macro's arguments.
    QTRY_COMPARE(registrations->calls, (QStringList{"push-2|desktop|fcm", "push-3|desktop|fcm"}));
}

void TestPushService::turnsMessagesIntoEvents_data()
{
    QTest::addColumn<CloudMessage>("message");
    QTest::addColumn<bool>("opened"); // opened from the system rather than received while running
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QStringList>("data"); // "key=value", sorted by key
    QTest::addColumn<QString>("articleId"); // "-": none

    // The notification's own title and body win over entries of the same name in the data, which
    // still reach the event unchanged.
    QTest::newRow("notification") << CloudMessage{QStringLiteral("Breaking"), QStringLiteral("Read now"),
                                                  {{"title", "ignored"}, {"body", "ignored too"}}}
                                  << false << "Breaking" << "Read now" << QStringList{"body=ignored too", "title=ignored"}
                                  << "-";
    QTest::newRow("data only, with title and article")
        << CloudMessage{{}, {}, {{"title", "From data"}, {"articleId", "a-1"}}} << false << "From data" << ""
        << QStringList{"articleId=a-1", "title=From data"} << "a-1";
    // No title in either place gives the default title, while the body is taken from the data.
    QTest::newRow("data body") << CloudMessage{{}, {}, {{"body", "Body from data"}}} << true << "TIDRA NEWS"
                               << "Body from data" << QStringList{"body=Body from data"} << "-";
    QTest::newRow("nothing named") << CloudMessage{} << true << "TIDRA NEWS" << "" << QStringList() << "-";
    // Numbers and booleans become text, and an invalid QVariant becomes an empty string without
    // losing its key. The numeric id 42 can therefore be read as "42".
    QTest::newRow("values in their text form")
        << CloudMessage{{}, {}, {{"articleId", 42}, {"urgent", true}, {"score", 0.5}, {"none", QVariant()}}} << false
        << "TIDRA NEWS" << "" << QStringList{"articleId=42", "none=", "score=0.5", "urgent=true"} << "42";
}

void TestPushService::turnsMessagesIntoEvents()
{
    QFETCH(CloudMessage, message);
    QFETCH(bool, opened);
    QFETCH(QString, title);
    QFETCH(QString, body);
    QFETCH(QStringList, data);
    QFETCH(QString, articleId);
    FakeCloudCore core;
    QList<PushEvent> events;
    PushService service(&core, completeOptions());
    service.setOnEvent([&](const PushEvent &event) { events.append(event); });
    QVERIFY(awaitTask(initialized(service, {})).succeeded());

    opened ? core.emitMessageOpened(message) : core.emitMessage(message);
    // The core has no launch message here, so the only event is the one just emitted.
    QCOMPARE(events.size(), 1);
    const PushEvent &event = events.first();
    QCOMPARE(event.title, title);
    QCOMPARE(event.body, body);
    QStringList entries;
    // Entries are collected in iteration order and compared with rows sorted by key, so the
    // event's data has to iterate by key.
    for (auto it = event.data.constBegin(); it != event.data.constEnd(); ++it)
        entries.append(it.key() + "=" + it.value());
    QCOMPARE(entries, data);
    QCOMPARE(event.articleId().value_or(QStringLiteral("-")), articleId);
}

void TestPushService::dropsMessagesWithoutAHandler()
{
    FakeCloudCore core;
    core.launchMessage = CloudMessage{QStringLiteral("Launch"), {}, {}};
    PushService service(&core, completeOptions());
    QVERIFY(awaitTask(initialized(service, {})).succeeded());
    core.emitMessage(CloudMessage{QStringLiteral("Early"), {}, {}});

    QList<PushEvent> events;
    service.setOnEvent([&](const PushEvent &event) { events.append(event); });
    QVERIFY(events.isEmpty()); // nothing was kept for later
    core.emitMessage(CloudMessage{QStringLiteral("Later"), {}, {}});
    QCOMPARE(events.size(), 1);
    QCOMPARE(events.first().title, QStringLiteral("Later"));
}

void TestPushService::ignoresThePlatformOnceGone()
{
    FakeCloudCore core;
    auto registrations = std::make_shared<Registrations>();
    int events = 0;
    {
        // The inner scope ends the service while the core lives on, so the emits below reach
        // callbacks whose owner has gone.
        PushService service(&core, completeOptions());
        service.setOnEvent([&](const PushEvent &) { ++events; });
        QVERIFY(awaitTask(initialized(service, recorder(registrations, &core))).succeeded());
    }
    core.emitMessage(CloudMessage{QStringLiteral("After"), {}, {}});
    core.emitTokenRefresh(QStringLiteral("push-9"));
    // Twice the 30 ms of a registration, so one started by mistake would have been logged by now.
    QTest::qWait(60);
    QCOMPARE(events, 0);
    QVERIFY(registrations->calls.isEmpty());
}

// Runs with a core application and no GUI, which gives the timers their event loop. The class is
// declared in a source file, so its moc output has to be included after it.
QTEST_GUILESS_MAIN(TestPushService)
#include "tst_push_service.moc"
