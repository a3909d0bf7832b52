/*
 * Stores the app's options once they are complete and refuses every messaging call by throwing
 * CloudError through one shared helper. Registration puts a single shared instance into the
 * registry.
 */
#include "cloud_core_plugin.h"

#ifdef _WIN32
#include "engine_registrar.h"
#endif

#include "core/platform/platform_registry.h"

namespace {

[[noreturn]] void noMessaging()
{
    throw CloudError("push messaging is not available on this platform");
}

} // namespace

QCoro::Task<bool> DesktopCloudCore::initializeApp(CloudOptions options)
{
    // The same refusal an SDK would give: an app needs every one of its options.
    if (!options.isComplete())
        co_return false;
    // Reached only with complete options, so a refused call leaves any earlier options and the
    // initialised flag as they were.
    m_options = std::move(options);
    m_initialized = true;
    co_return true;
}

QCoro::Task<bool> DesktopCloudCore::requestNotificationPermission()
{
    noMessaging();
    // Never reached, but the co_return makes this a coroutine: the exception is kept in the task
    // and rethrown when it is awaited, not at the call.
    co_return false;
}

QCoro::Task<std::optional<QString>> DesktopCloudCore::messagingToken()
{
    noMessaging();
    co_return std::nullopt;
}

void DesktopCloudCore::onTokenRefresh(TokenHandler)
{
    // No coroutine here, so the exception reaches the caller directly.
    noMessaging();
}

void DesktopCloudCore::onMessage(MessageHandler)
{
    noMessaging();
}

void DesktopCloudCore::onMessageOpened(MessageHandler)
{
    noMessaging();
}

QCoro::Task<std::optional<CloudMessage>> DesktopCloudCore::initialMessage()
{
    noMessaging();
    co_return std::nullopt;
}

void registerCloudCorePlugin(const PluginRegistrar &registrar)
{
    registrar.registry().setCloudCore(std::make_shared<DesktopCloudCore>());
}

#ifdef _WIN32
extern "C" void RegisterCloudCorePlugin(EnginePluginRegistrarRef registrar)
{
    registerThroughEngine(registrar, registerCloudCorePlugin);
}
#endif
