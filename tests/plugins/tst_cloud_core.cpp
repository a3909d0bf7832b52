/*
 * Exercises DesktopCloudCore alone and then beneath PushService. The tests run each coroutine
 * through awaitTask, whose outcome carries either a value or the exception that ended the task.
 * Initialization succeeds with complete options, yet the messaging calls made afterwards still
 * raise CloudError, and the last test shows PushService absorbing that state without failing.
 */
#include "cloud_core/cloud_core_plugin.h"

#include "core/platform/platform_registry.h"
#include "core/platform/plugin_names.h"
#include "core/services/push_service.h"

#include "support/await_task.h"

#include <QTest>

namespace {

CloudOptions completeOptions()
{
    return CloudOptions{"api-key", "app-id", "project-id", "sender-id"};
}

// Gives awaitTask a task with a result, 0, to hold. An exception from initialize passes through
// the co_await and ends this task too, so it shows in the outcome. The service is taken by
// reference and must outlive the task.
QCoro::Task<int> initialized(PushService &service, PushService::TokenHandler onToken)
{
    co_await service.initialize(std::move(onToken));
    co_return 0;
}

} // namespace

class TestCloudCore : public QObject {
    Q_OBJECT

private slots:
    void registersItself()
    {
        PlatformRegistry registry;
        registerCloudCorePlugin(registry.registrarFor(QString::fromLatin1(pluginnames::kCloudCore)));
        QVERIFY(dynamic_cast<DesktopCloudCore *>(registry.cloudCore()));
    }

    void keepsTheOptionsOfACompleteApp()
    {
        DesktopCloudCore core;
        // The star unwraps the outcome, so this expects a plain false for the empty app id, not an
        // exception. The refusal leaves no options behind, and the same core accepts a complete
        // set next.
        QVERIFY(!*awaitTask(core.initializeApp(CloudOptions{"key", "", "project", "sender"})).value);
        QVERIFY(!core.isInitialized());
        QVERIFY(!core.options());

        QVERIFY(*awaitTask(core.initializeApp(completeOptions())).value);
        QVERIFY(core.isInitialized());
        QCOMPARE(core.options()->appId, QStringLiteral("app-id"));
        QCOMPARE(core.options()->messagingSenderId, QStringLiteral("sender-id"));
    }

    void refusesEveryMessagingCall()
    {
        DesktopCloudCore core;
        QVERIFY(*awaitTask(core.initializeApp(completeOptions())).value);
        // An exception_ptr does not reveal its type, so the error is rethrown and sorted by the
        // catch clauses; any other type counts as a failure.
        const auto raisesCloudError = [](const std::exception_ptr &error) {
            try {
                std::rethrow_exception(error);
            } catch (const CloudError &) {
                return true;
            } catch (...) {
                return false;
            }
        };
        QVERIFY(raisesCloudError(awaitTask(core.requestNotificationPermission()).error));
        QVERIFY(raisesCloudError(awaitTask(core.messagingToken()).error));
        QVERIFY(raisesCloudError(awaitTask(core.initialMessage()).error));
        // These three throw from the call itself, not through a task, so there is no outcome to
        // look into.
        QVERIFY_THROWS_EXCEPTION(CloudError, core.onTokenRefresh([](QString) {}));
        QVERIFY_THROWS_EXCEPTION(CloudError, core.onMessage([](CloudMessage) {}));
        QVERIFY_THROWS_EXCEPTION(CloudError, core.onMessageOpened([](CloudMessage) {}));
    }

    // A build with push options on this platform: the app is set up, then push ends quietly.
    void pushEndsQuietlyWithoutAMessagingSdk()
    {
        // Declared before the service, which holds a pointer to it, so that it is destroyed after
        // it.
        DesktopCloudCore core;
        PushService service(&core, completeOptions());
        bool registered = false;
        int events = 0;
        service.setOnEvent([&](const PushEvent &) { ++events; });
        const auto outcome = awaitTask(initialized(service, [&registered](QString, QString, QString) -> QCoro::Task<void> {
            registered = true;
            co_return;
        }));
        QVERIFY(outcome.succeeded());
        QVERIFY(core.isInitialized());
        QCOMPARE(core.options()->apiKey, QStringLiteral("api-key"));
        QCOMPARE(service.deviceToken(), std::nullopt);
        QVERIFY(!registered);
        QCOMPARE(events, 0);
    }
};

QTEST_GUILESS_MAIN(TestCloudCore)
#include "tst_cloud_core.moc"
