#include "lazy_plugins.h"

#include "core/platform/platform_registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <memory>

#include <dlfcn.h>

namespace {

using RegisterEntry = void (*)(const PluginRegistrar *registrar);

// One library, loaded once, the first time it is asked for; its plugin lives in `registry`. A library that
// cannot be loaded is reported once and leaves the registry empty, which the stand-ins treat as "not
// available on this platform".
class LazyLibrary {
public:
    LazyLibrary(const LazyPluginLibrary &library, const QString &folder)
        : m_library(library), m_path(QDir(folder).filePath(QString::fromLatin1(library.fileName)))
    {
    }

    PlatformRegistry &registry()
    {
        if (m_tried)
            return m_registry;
        // Set before the attempt, so a failed load is not tried again: later calls get the same
        // empty registry and print nothing more.
        m_tried = true;
        // Never unloaded: the plugin's objects and the code they run stay until the process ends. Global,
        // as a library bound at start would be, so its types are the ones the application sees.
        void *handle = dlopen(QFile::encodeName(m_path).constData(), RTLD_NOW | RTLD_GLOBAL);
        const auto entry = handle ? reinterpret_cast<RegisterEntry>(dlsym(handle, m_library.entry)) : nullptr;
        if (entry == nullptr) {
            // Read before any other dl call, which could replace the message. It covers a failed
            // dlopen as well as a failed dlsym.
            const char *reason = dlerror();
            std::fprintf(stderr, "tidranews: cannot load the plugin library %s: %s\n",
                         QFile::encodeName(m_path).constData(), reason ? reason : "no registration entry");
            std::fflush(stderr);
            return m_registry;
        }
        const PluginRegistrar registrar = m_registry.registrarFor(QString::fromLatin1(m_library.registrarName));
        // The registrar is a local, so the pointer is good only while the entry function runs.
        entry(&registrar);
        return m_registry;
    }

private:
    LazyPluginLibrary m_library;
    QString m_path;
    PlatformRegistry m_registry;
    bool m_tried = false;
};

class LazyPasskeys final : public Passkeys {
public:
    explicit LazyPasskeys(const QString &folder) : m_library(kLazyPasskeys, folder) {}

    bool isSupported() const override
    {
        // Even this question loads the library, since the answer comes from the real object.
        Passkeys *real = this->real();
        return real != nullptr && real->isSupported();
    }
    QCoro::Task<QString> registerCredential(QString optionsJson) override
    {
        // orUnsupported() runs inside the coroutine, so its PasskeyError reaches the caller
        // through the awaited task, not from the call itself.
        co_return co_await orUnsupported()->registerCredential(std::move(optionsJson));
    }
    QCoro::Task<QString> authenticate(QString optionsJson) override
    {
        co_return co_await orUnsupported()->authenticate(std::move(optionsJson));
    }

private:
    Passkeys *real() const { return m_library.registry().passkeys(); }
    Passkeys *orUnsupported() const
    {
        if (Passkeys *real = this->real())
            return real;
        throw PasskeyError(PasskeyError::Kind::NotSupported, QStringLiteral("no passkey support is installed"));
    }

    // Mutable because the const isSupported() may be the call that triggers the load.
    mutable LazyLibrary m_library;
};

class LazyVideoPlayer final : public VideoPlayer {
public:
    explicit LazyVideoPlayer(const QString &folder) : m_library(kLazyVideoPlayer, folder) {}

    std::unique_ptr<Video> createVideo(const QUrl &url) override { return real().createVideo(url); }
    QWidget *createControls(Video &video, const ControlsOptions &options, QWidget *parent) override
    {
        // A video exists only when the real player made it.
        return m_library.registry().videoPlayer()->createControls(video, options, parent);
    }

private:
    VideoPlayer &real()
    {
        if (VideoPlayer *player = m_library.registry().videoPlayer())
            return *player;
        // Thrown straight out of createVideo(), which is no coroutine.
        throw VideoPlayerError(QStringLiteral("no video player is installed"));
    }

    LazyLibrary m_library;
};

} // namespace

QString missingLazyPluginLibrary(const QString &folder)
{
    // Returns the first path that is not a file, in this order, or an empty string when all three
    // exist. Nothing is opened, so a library that is present may still fail to load.
    for (const LazyPluginLibrary &library : {kLazyAudioPlayer, kLazyPasskeys, kLazyVideoPlayer}) {
        const QString path = QDir(folder).filePath(QString::fromLatin1(library.fileName));
        if (!QFileInfo(path).isFile())
            return path;
    }
    return {};
}

void registerLazyAudioPlayer(PlatformRegistry &registry, const QString &folder)
{
    registry.registrarFor(QString::fromLatin1(kLazyAudioPlayer.registrarName));
    auto library = std::make_shared<LazyLibrary>(kLazyAudioPlayer, folder);
    registry.setAudioPlayerFactory([library]() -> std::unique_ptr<AudioPlayer> {
        return library->registry().createAudioPlayer();
    });
}

void registerLazyPasskeys(PlatformRegistry &registry, const QString &folder)
{
    registry.registrarFor(QString::fromLatin1(kLazyPasskeys.registrarName));
    registry.setPasskeys(std::make_shared<LazyPasskeys>(folder));
}

void registerLazyVideoPlayer(PlatformRegistry &registry, const QString &folder)
{
    registry.registrarFor(QString::fromLatin1(kLazyVideoPlayer.registrarName));
    registry.setVideoPlayer(std::make_shared<LazyVideoPlayer>(folder));
}
