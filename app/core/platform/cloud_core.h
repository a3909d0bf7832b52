#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>
#include <stdexcept>

// The cloud-services core that push messaging initialises before anything else.
struct CloudOptions {
    QString apiKey;
    QString appId;
    QString projectId;
    QString messagingSenderId;

    bool isComplete() const
    {
        return !apiKey.isEmpty() && !appId.isEmpty() && !projectId.isEmpty() && !messagingSenderId.isEmpty();
    }
};

// One push message as the platform hands it over.
struct CloudMessage {
    // The notification part, when the message has one and it carries these.
    std::optional<QString> notificationTitle;
    std::optional<QString> notificationBody;
    // The data entries as sent.
    QVariantMap data;
};

// A messaging call the platform cannot answer (no push messaging here, permission machinery missing, ...).
class CloudError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class CloudCore {
public:
    using TokenHandler = std::function<void(QString token)>;
    using MessageHandler = std::function<void(CloudMessage message)>;

    virtual ~CloudCore() = default;
    // True once the core and the default app are initialised with `options`.
    virtual QCoro::Task<bool> initializeApp(CloudOptions options) = 0;
    virtual bool isInitialized() const = 0;

    // Push messaging of the initialised app. Each call throws CloudError where the platform has none.
    // Asks the reader, where the platform does, for permission to show notifications; true when granted.
    virtual QCoro::Task<bool> requestNotificationPermission() = 0;
    // This device's push token; nothing when the platform has none yet.
    virtual QCoro::Task<std::optional<QString>> messagingToken() = 0;
    // One handler of each kind; a later one replaces the earlier. Handlers run on the event loop.
    virtual void onTokenRefresh(TokenHandler handler) = 0;
    // Messages that arrive while the application runs.
    virtual void onMessage(MessageHandler handler) = 0;
    // Messages the reader opened from the system's notification list while the application ran.
    virtual void onMessageOpened(MessageHandler handler) = 0;
    // The message whose notification launched the application, if one did.
    virtual QCoro::Task<std::optional<CloudMessage>> initialMessage() = 0;
};
