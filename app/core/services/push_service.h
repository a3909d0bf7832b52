#pragma once

#include "core/models/push_event.h"
#include "core/platform/cloud_core.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// Push messaging: obtains this device's push token for registration with the account service and turns
// incoming messages into PushEvents. Active only when the build configures all four push project options;
// otherwise `initialize` returns at once and the platform is never asked for anything. No failure of the
// push platform reaches the application: a failing set-up just leaves push inactive.
class PushService {
public:
    // The account service's registration of a device token; awaited during the set-up.
    using TokenHandler = std::function<QCoro::Task<void>(QString token, QString platform, QString provider)>;
    using EventHandler = std::function<void(const PushEvent &event)>;

    static constexpr char kPlatform[] = "desktop";
    static constexpr char kProvider[] = "fcm";
    // The title of a message that names none.
    static constexpr char kDefaultTitle[] = "TIDRA NEWS";

    // `core` may be null (no cloud plugin registered) and must outlive the service. `options` are the push
    // project options; by default those of the build.
    explicit PushService(CloudCore *core, CloudOptions options = configuredOptions());
    ~PushService();
    PushService(const PushService &) = delete;
    PushService &operator=(const PushService &) = delete;

    // The build's push project options, trimmed.
    static CloudOptions configuredOptions();
    // Push counts as configured only when all four options are set: the platform needs every one of them.
    bool isConfigured() const { return m_options.isComplete(); }

    // The last push token received, if any. The application state registers it after a sign-in.
    const std::optional<QString> &deviceToken() const { return m_deviceToken; }
    // Installed by the application state before `initialize`; messages that arrive without one are dropped.
    void setOnEvent(EventHandler handler) { m_onEvent = std::move(handler); }

    // Sets push up: initialises the cloud app, asks for notification permission, hands the device token to
    // `onToken` (awaited) and again on every refresh (not awaited), subscribes to messages and passes on the
    // message that launched the application. Any failure ends the set-up silently; the subscriptions made
    // before it stay.
    QCoro::Task<void> initialize(TokenHandler onToken);

private:
    void handleMessage(const CloudMessage &message);
    void takeToken(const QString &token, const TokenHandler &onToken);

    CloudCore *m_core;
    CloudOptions m_options;
    std::optional<QString> m_deviceToken;
    EventHandler m_onEvent;
    // Platform callbacks hold a weak reference: one arriving after the service has gone does nothing.
    std::shared_ptr<PushService *> m_self;
};
