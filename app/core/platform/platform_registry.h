#pragma once

#include "audio_player.h"
#include "cloud_core.h"
#include "file_selector.h"
#include "passkeys.h"
#include "secure_storage.h"
#include "url_launcher.h"
#include "video_player.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// How the application reaches the native plugins. The runner fills one registry before it loads the
// application; tests fill one with fakes. Header-only on purpose: the runner and the plugin libraries use it
// without linking the application library.
class PlatformRegistry;

// What one plugin receives when it is registered: its own name and the registry to put itself in.
class PluginRegistrar {
public:
    PluginRegistrar(PlatformRegistry &registry, QString name) : m_registry(registry), m_name(std::move(name)) {}
    PlatformRegistry &registry() const { return m_registry; }
    const QString &name() const { return m_name; }

private:
    PlatformRegistry &m_registry;
    QString m_name;
};

class PlatformRegistry {
public:
    using AudioPlayerFactory = std::function<std::unique_ptr<AudioPlayer>()>;

    PluginRegistrar registrarFor(const QString &name)
    {
        m_registered.append(name);
        return PluginRegistrar(*this, name);
    }
    // Registrar names in the order the plugins were registered.
    const QStringList &registrationOrder() const { return m_registered; }

    void setAudioPlayerFactory(AudioPlayerFactory factory) { m_audioPlayerFactory = std::move(factory); }
    void setFileSelector(std::shared_ptr<FileSelector> p) { m_fileSelector = std::move(p); }
    void setCloudCore(std::shared_ptr<CloudCore> p) { m_cloudCore = std::move(p); }
    void setSecureStorage(std::shared_ptr<SecureStorage> p) { m_secureStorage = std::move(p); }
    void setPasskeys(std::shared_ptr<Passkeys> p) { m_passkeys = std::move(p); }
    void setUrlLauncher(std::shared_ptr<UrlLauncher> p) { m_urlLauncher = std::move(p); }
    void setVideoPlayer(std::shared_ptr<VideoPlayer> p) { m_videoPlayer = std::move(p); }

    // Null when no such plugin was registered; callers treat that as "not available on this platform".
    std::unique_ptr<AudioPlayer> createAudioPlayer() const
    {
        return m_audioPlayerFactory ? m_audioPlayerFactory() : nullptr;
    }
    FileSelector *fileSelector() const { return m_fileSelector.get(); }
    CloudCore *cloudCore() const { return m_cloudCore.get(); }
    SecureStorage *secureStorage() const { return m_secureStorage.get(); }
    Passkeys *passkeys() const { return m_passkeys.get(); }
    UrlLauncher *urlLauncher() const { return m_urlLauncher.get(); }
    VideoPlayer *videoPlayer() const { return m_videoPlayer.get(); }

private:
    QStringList m_registered;
    AudioPlayerFactory m_audioPlayerFactory;
    std::shared_ptr<FileSelector> m_fileSelector;
    std::shared_ptr<CloudCore> m_cloudCore;
    std::shared_ptr<SecureStorage> m_secureStorage;
    std::shared_ptr<Passkeys> m_passkeys;
    std::shared_ptr<UrlLauncher> m_urlLauncher;
    std::shared_ptr<VideoPlayer> m_videoPlayer;
};
