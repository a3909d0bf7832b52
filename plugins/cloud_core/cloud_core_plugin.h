#pragma once

#include "core/platform/cloud_core.h"

class PluginRegistrar;

// The cloud-services core of the desktop build. There is no push-messaging SDK for this platform: the core
// takes and keeps the app's options (so an app exists, as it would with an SDK), and every messaging call
// throws CloudError, which ends the push set-up quietly.
class DesktopCloudCore : public CloudCore {
public:
    QCoro::Task<bool> initializeApp(CloudOptions options) override;
    bool isInitialized() const override { return m_initialized; }

    QCoro::Task<bool> requestNotificationPermission() override;
    QCoro::Task<std::optional<QString>> messagingToken() override;
    void onTokenRefresh(TokenHandler handler) override;
    void onMessage(MessageHandler handler) override;
    void onMessageOpened(MessageHandler handler) override;
    QCoro::Task<std::optional<CloudMessage>> initialMessage() override;

    // The options of the initialised app.
    const std::optional<CloudOptions> &options() const { return m_options; }

private:
    bool m_initialized = false;
    std::optional<CloudOptions> m_options;
};

void registerCloudCorePlugin(const PluginRegistrar &registrar);
