#include "core/services/push_service.h"

#include "build_config.h"
#include "core/services/backend_envelope.h"

#include <QJsonValue>

namespace {

// A registration started from a token refresh runs on its own; its failure is the account side's concern
// and must not escape into the event loop.
QCoro::Task<void> registerQuietly(PushService::TokenHandler onToken, QString token)
{
    try {
        co_await onToken(std::move(token), QString::fromLatin1(PushService::kPlatform),
                         QString::fromLatin1(PushService::kProvider));
    } catch (...) {
    }
}

} // namespace

PushService::PushService(CloudCore *core, CloudOptions options)
    : m_core(core), m_options(std::move(options)), m_self(std::make_shared<PushService *>(this))
{
}

PushService::~PushService() = default;

CloudOptions PushService::configuredOptions()
{
    CloudOptions options;
    options.apiKey = QString::fromUtf8(buildconfig::kPushApiKey).trimmed();
    options.appId = QString::fromUtf8(buildconfig::kPushAppId).trimmed();
    options.projectId = QString::fromUtf8(buildconfig::kPushProjectId).trimmed();
    options.messagingSenderId = QString::fromUtf8(buildconfig::kPushSenderId).trimmed();
    return options;
}

void PushService::takeToken(const QString &token, const TokenHandler &onToken)
{
    m_deviceToken = token;
    if (onToken)
        registerQuietly(onToken, token);
}

QCoro::Task<void> PushService::initialize(TokenHandler onToken)
{
    if (!isConfigured() || !m_core)
        co_return;
    // The service may go while a platform call is awaited; after each wait nothing of it is touched then.
    const std::weak_ptr<PushService *> self = m_self;
    CloudCore *const core = m_core;
    try {
        if (!co_await core->initializeApp(m_options) || self.expired())
            co_return;
        co_await core->requestNotificationPermission();
        if (self.expired())
            co_return;

        const std::optional<QString> token = co_await core->messagingToken();
        if (self.expired())
            co_return;
        if (token && !token->isEmpty()) {
            m_deviceToken = *token;
            if (onToken)
                co_await onToken(*token, QString::fromLatin1(kPlatform), QString::fromLatin1(kProvider));
            if (self.expired())
                co_return;
        }

        core->onTokenRefresh([self, onToken](QString refreshed) {
            if (const auto service = self.lock())
                (*service)->takeToken(refreshed, onToken);
        });
        const auto toHandler = [self](CloudMessage message) {
            if (const auto service = self.lock())
                (*service)->handleMessage(message);
        };
        core->onMessage(toHandler);
        core->onMessageOpened(toHandler);

        const std::optional<CloudMessage> launch = co_await core->initialMessage();
        if (launch && !self.expired())
            handleMessage(*launch);
    } catch (...) {
        // Push stays inactive (or partly subscribed); the application runs on without it.
    }
}

void PushService::handleMessage(const CloudMessage &message)
{
    QMap<QString, QString> data;
    for (auto it = message.data.constBegin(); it != message.data.constEnd(); ++it)
        data.insert(it.key(), backend::jsonText(QJsonValue::fromVariant(it.value())));
    if (!m_onEvent)
        return;

    PushEvent event;
    if (message.notificationTitle)
        event.title = *message.notificationTitle;
    else if (const auto title = data.constFind(QStringLiteral("title")); title != data.constEnd())
        event.title = *title;
    else
        event.title = QString::fromLatin1(kDefaultTitle);

    if (message.notificationBody)
        event.body = *message.notificationBody;
    else if (const auto body = data.constFind(QStringLiteral("body")); body != data.constEnd())
        event.body = *body;

    event.data = std::move(data);
    m_onEvent(event);
}
