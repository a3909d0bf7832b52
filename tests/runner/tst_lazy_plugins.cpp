// The runner's stand-ins for the plugins whose libraries it loads on first use: nothing is loaded by the
// registration, the first use loads the real plugin and every call reaches it; without the library the
// plugin is "not available", as an absent plugin is.

#include "core/platform/platform_registry.h"
#include "core/platform/plugin_names.h"
#include "lazy_plugins.h"
#include "support/await_task.h"

#include <QCoro/QCoroTask>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <dlfcn.h>

namespace {

const QString kFolder = QStringLiteral(TIDRANEWS_PLUGIN_FOLDER);

// RTLD_NOLOAD makes dlopen return a handle only if the library is already in the process, so
// asking does not load it and spoil the test.
bool isLoaded(const LazyPluginLibrary &library)
{
    const QByteArray path = QFile::encodeName(QDir(kFolder).filePath(QString::fromLatin1(library.fileName)));
    void *handle = dlopen(path.constData(), RTLD_NOW | RTLD_NOLOAD);
    if (handle)
        dlclose(handle); // only the reference taken here
    return handle != nullptr;
}

// The order of these calls is the order registrationOrder() is compared with.
void registerAll(PlatformRegistry &registry, const QString &folder)
{
    registerLazyAudioPlayer(registry, folder);
    registerLazyPasskeys(registry, folder);
    registerLazyVideoPlayer(registry, folder);
}

} // namespace

// Loaded libraries are a state of the whole process, so the first test needs to begin before
// anything has used them. The second works with an empty folder, where no library file can be
// found.
class LazyPluginsTest : public QObject {
    Q_OBJECT

private slots:
    void loadsEachLibraryOnFirstUse()
    {
        // An empty string means that no library is missing, which the rest of this test depends
        // on.
        QCOMPARE(missingLazyPluginLibrary(kFolder), QString());
        for (const LazyPluginLibrary &library : {kLazyAudioPlayer, kLazyPasskeys, kLazyVideoPlayer})
            QVERIFY2(!isLoaded(library), library.fileName);

        PlatformRegistry registry;
        registerAll(registry, kFolder);
        QCOMPARE(registry.registrationOrder(),
                 (QStringList{pluginnames::kAudioPlayer, pluginnames::kPasskeys, pluginnames::kVideoPlayer}));
        // Fetching the registered objects is not yet a use: the loop below finds the libraries
        // still unloaded.
        QVERIFY(registry.passkeys() != nullptr);
        QVERIFY(registry.videoPlayer() != nullptr);
        for (const LazyPluginLibrary &library : {kLazyAudioPlayer, kLazyPasskeys, kLazyVideoPlayer})
            QVERIFY2(!isLoaded(library), library.fileName);

        std::unique_ptr<AudioPlayer> player = registry.createAudioPlayer();
        QVERIFY(player != nullptr);
        QVERIFY(isLoaded(kLazyAudioPlayer));
        // Using one plugin must not pull in the others.
        QVERIFY(!isLoaded(kLazyVideoPlayer));
        QCOMPARE(player->state(), AudioPlayer::State::Stopped);
        QVERIFY(registry.createAudioPlayer() != nullptr); // the library is loaded once, players made anew

        (void)registry.passkeys()->isSupported();
        // The answer is discarded because it depends on the machine; making the call is what has
        // to load the library.
        QVERIFY(isLoaded(kLazyPasskeys));

        // The real player's own refusal, not the stand-in's.
        try {
            (void)registry.videoPlayer()->createVideo(QUrl(QStringLiteral("file:///etc/passwd")));
            QFAIL("a file address was taken");
        } catch (const VideoPlayerError &error) {
            // Matching the message tells the two refusals apart, as both arrive as
            // VideoPlayerError.
            QVERIFY2(error.message().startsWith(QStringLiteral("Not a video address")), qPrintable(error.message()));
        }
        QVERIFY(isLoaded(kLazyVideoPlayer));
    }

    void missingLibraryIsNotAvailable()
    {
        QTemporaryDir empty;
        QVERIFY(empty.isValid());
        // All three files are absent here, and the audio player's path is the one reported.
        QCOMPARE(missingLazyPluginLibrary(empty.path()),
                 QDir(empty.path()).filePath(QString::fromLatin1(kLazyAudioPlayer.fileName)));

        PlatformRegistry registry;
        registerAll(registry, empty.path());
        QCOMPARE(registry.createAudioPlayer(), nullptr);
        // Asked a second time, because a failed load must keep giving null on later calls.
        QCOMPARE(registry.createAudioPlayer(), nullptr);
        QVERIFY(!registry.passkeys()->isSupported());
        // Covers both operations: false registers a credential, true authenticates.
        for (bool signIn : {false, true}) {
            const QString json = QStringLiteral("{}");
            const TaskOutcome<QString> outcome = awaitTask(signIn ? registry.passkeys()->authenticate(json)
                                                                  : registry.passkeys()->registerCredential(json));
            QVERIFY(outcome.finished);
            try {
                (void)outcome.get();
                QFAIL("a passkey was made without an authenticator");
            } catch (const PasskeyError &error) {
                QCOMPARE(error.kind(), PasskeyError::Kind::NotSupported);
            }
        }
        // A well-formed https address, unlike the file address in the other test, so the address
        // gives no reason for a refusal.
        QVERIFY_THROWS_EXCEPTION(VideoPlayerError,
                                 registry.videoPlayer()->createVideo(QUrl(QStringLiteral("https://example.org/v.mp4"))));
    }
};

QTEST_MAIN(LazyPluginsTest)
#include "tst_lazy_plugins.moc"
