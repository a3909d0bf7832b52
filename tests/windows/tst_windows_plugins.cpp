// The plugin libraries of the Windows program on Windows' own services: Media Foundation, the credential store,
// webauthn.dll and the shell.

#include "audio_player/audio_player_plugin.h"
#include "cloud_core/cloud_core_plugin.h"
#include "file_selector/file_selector_plugin.h"
#include "passkeys/passkeys_plugin.h"
#include "secure_storage/secure_storage_plugin.h"
#include "url_launcher/url_launcher_plugin.h"
#include "video_player/video_player_plugin.h"

#include "core/platform/platform_registry.h"
#include "core/platform/plugin_names.h"

#include "support/await_task.h"

#include <QBuffer>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTest>
#include <QUuid>

#include <windows.h>


namespace {

// A registry filled as on Linux, each plugin from its own DLL (the cloud core is linked in).
struct Registered {
    PlatformRegistry registry;

    Registered()
    {
        registerAudioPlayerPlugin(registry.registrarFor(QString::fromLatin1(pluginnames::kAudioPlayer)));
        registerFileSelectorPlugin(registry.registrarFor(QString::fromLatin1(pluginnames::kFileSelector)));
        registerCloudCorePlugin(registry.registrarFor(QString::fromLatin1(pluginnames::kCloudCore)));
        registerSecureStoragePlugin(registry.registrarFor(QString::fromLatin1(pluginnames::kSecureStorage)));
        registerPasskeysPlugin(registry.registrarFor(QString::fromLatin1(pluginnames::kPasskeys)));
        registerUrlLauncherPlugin(registry.registrarFor(QString::fromLatin1(pluginnames::kUrlLauncher)));
        registerVideoPlayerPlugin(registry.registrarFor(QString::fromLatin1(pluginnames::kVideoPlayer)));
    }
};

// A short PCM WAV: what the radio's music beds are.
QByteArray wavTone()
{
    const int rate = 8000, samples = rate / 2;
    QByteArray pcm(samples * 2, '\0');
    for (int i = 0; i < samples; ++i) {
        const qint16 value = qint16((i % 40 < 20) ? 6000 : -6000);
        pcm[2 * i] = char(value & 0xff);
        pcm[2 * i + 1] = char((value >> 8) & 0xff);
    }
    QByteArray wav;
    QDataStream out(&wav, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    out << quint32(36 + pcm.size());
    out.writeRawData("WAVEfmt ", 8);
    out << quint32(16) << quint16(1) << quint16(1) << quint32(rate) << quint32(rate * 2) << quint16(2) << quint16(16);
    out.writeRawData("data", 4);
    out << quint32(pcm.size());
    out.writeRawData(pcm.constData(), pcm.size());
    return wav;
}

class UrlCatcher : public QObject {
    Q_OBJECT
public slots:
    void open(const QUrl &url) { opened.append(url); }

public:
    QList<QUrl> opened;
};

} // namespace

class WindowsPluginsTest : public QObject {
    Q_OBJECT

private slots:
    void everyPluginFillsItsPlaceInTheRegistry()
    {
        Registered plugins;
        const PlatformRegistry &registry = plugins.registry;
        QVERIFY(registry.createAudioPlayer() != nullptr);
        QVERIFY(registry.fileSelector() != nullptr);
        QVERIFY(registry.cloudCore() != nullptr);
        QVERIFY(registry.secureStorage() != nullptr);
        QVERIFY(registry.passkeys() != nullptr);
        QVERIFY(registry.urlLauncher() != nullptr);
        QVERIFY(registry.videoPlayer() != nullptr);
    }

    // The shell opens whatever it is given, programs and shares included: only web addresses reach it.
    void onlyWebAddressesReachTheShell_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("opened");
        QTest::newRow("https") << "https://news.example.com/a?b=1" << true;
        QTest::newRow("http") << "http://news.example.com/" << true;
        QTest::newRow("drive path, read as scheme c") << "C:/Windows/System32/calc.exe" << false;
        QTest::newRow("backslash drive path") << "C:\\Windows\\notepad.exe" << false;
        QTest::newRow("file url") << "file:///C:/Windows/System32/cmd.exe" << false;
        QTest::newRow("share") << "file://server/share/run.exe" << false;
        QTest::newRow("protocol handler") << "ms-settings:privacy" << false;
        QTest::newRow("search protocol") << "search-ms:query=x" << false;
        QTest::newRow("no host") << "https:///path" << false;
    }

    void onlyWebAddressesReachTheShell()
    {
        QFETCH(QString, address);
        QFETCH(bool, opened);
        Registered plugins;
        // Catches what would reach the shell; every scheme Qt hands to the shell is caught here.
        UrlCatcher catcher;
        const QStringList schemes{"http", "https", "file", "c", "ms-settings", "search-ms"};
        for (const QString &scheme : schemes)
            QDesktopServices::setUrlHandler(scheme, &catcher, "open");
        const auto outcome = awaitTask(plugins.registry.urlLauncher()->launch(QUrl(address)));
        for (const QString &scheme : schemes)
            QDesktopServices::unsetUrlHandler(scheme);
        QVERIFY(outcome.succeeded());
        QCOMPARE(*outcome.value, opened);
        QCOMPARE(catcher.opened.size(), opened ? 1 : 0);
    }

    void theCredentialStoreKeepsAndForgetsAToken()
    {
        Registered plugins;
        SecureStorage *storage = plugins.registry.secureStorage();
        const QString key = QStringLiteral("test-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        // A session token is a few hundred characters; the value is not ASCII on purpose.
        const QString token = QStringLiteral("eyJhbGciOi.") + QString(600, QLatin1Char('x')) + QStringLiteral(".签名ü");

        const auto missing = awaitTask(storage->read(key));
        QVERIFY(missing.succeeded());
        QCOMPARE(missing.value->status, SecureStorage::Status::NotFound);

        QCOMPARE(*awaitTask(storage->write(key, token)).value, SecureStorage::Status::Ok);
        const auto stored = awaitTask(storage->read(key));
        QCOMPARE(stored.value->status, SecureStorage::Status::Ok);
        QCOMPARE(stored.value->value, token);

        QCOMPARE(*awaitTask(storage->write(key, QStringLiteral("second"))).value, SecureStorage::Status::Ok);
        QCOMPARE(awaitTask(storage->read(key)).value->value, QStringLiteral("second"));

        QCOMPARE(*awaitTask(storage->remove(key)).value, SecureStorage::Status::Ok);
        QCOMPARE(awaitTask(storage->read(key)).value->status, SecureStorage::Status::NotFound);
        // Removing again is still a success.
        QCOMPARE(*awaitTask(storage->remove(key)).value, SecureStorage::Status::Ok);
    }

    // The messaging refusal is thrown inside the executable's cloud core and must arrive as itself.
    void theCloudCoreRefusesMessaging()
    {
        Registered plugins;
        CloudCore *core = plugins.registry.cloudCore();
        QVERIFY(!*awaitTask(core->initializeApp(CloudOptions{"key", "", "project", "sender"})).value);
        QVERIFY(*awaitTask(core->initializeApp(CloudOptions{"key", "app", "project", "sender"})).value);
        const auto token = awaitTask(core->messagingToken());
        QVERIFY(token.finished);
        QVERIFY_THROWS_EXCEPTION(CloudError, token.get());
    }

    // Without webauthn.dll (wine has none, nor have Windows versions before 1903) there is no authenticator:
    // the failure thrown inside the plugin's DLL reaches the caller as the kind the sign-in sheet shows.
    void passkeysWithoutWebAuthnAreNotSupported()
    {
        if (LoadLibraryExW(L"webauthn.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32) != nullptr)
            QSKIP("this system has webauthn.dll");
        Registered plugins;
        Passkeys *passkeys = plugins.registry.passkeys();
        QVERIFY(!passkeys->isSupported());
        const QString options = QStringLiteral(
            R"({"challenge":"AAECAwQFBgcICQoLDA0ODw","rpId":"www.tidranews.com","allowCredentials":[],)"
            R"("userVerification":"preferred","timeout":60000})");
        const auto outcome = awaitTask(passkeys->authenticate(options));
        QVERIFY(outcome.finished);
        try {
            outcome.get();
            QFAIL("an authentication without an authenticator succeeded");
        } catch (const PasskeyError &error) {
            QCOMPARE(error.kind(), PasskeyError::Kind::NotSupported);
            QVERIFY(!error.message().isEmpty());
        }
    }

    // Media Foundation plays the sound or says why not; a player that does neither leaves the radio silent
    // and stuck.
    void theAudioPlayerStartsOrReportsFailure()
    {
        Registered plugins;
        std::unique_ptr<AudioPlayer> player = plugins.registry.createAudioPlayer();
        int started = 0, failed = 0;
        QString failure;
        AudioPlayer::Events events;
        events.started = [&] { ++started; };
        events.failed = [&](const QString &message) {
            ++failed;
            failure = message;
        };
        player->setEvents(std::move(events));
        player->setSourceBytes(wavTone(), QStringLiteral("tone.wav"));
        player->play();
        QTRY_VERIFY_WITH_TIMEOUT(started + failed > 0, 20000);
        QCOMPARE(started + failed, 1);
        if (failed) {
            QVERIFY2(!failure.isEmpty(), "a failure without a reason");
            qInfo("the media backend could not play the sound: %s", qPrintable(failure));
        }
        player->stop();
    }

    // A video whose server does not answer ends in VideoPlayerError instead of waiting forever.
    void aVideoThatCannotLoadFails()
    {
        Registered plugins;
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close(); // nothing listens there any more
        std::unique_ptr<VideoPlayer::Video> video =
            plugins.registry.videoPlayer()->createVideo(QUrl(QStringLiteral("http://127.0.0.1:%1/clip.mp4").arg(port)));
        QElapsedTimer clock;
        clock.start();
        const auto outcome = awaitTask(video->initialize(), std::chrono::seconds(60));
        QVERIFY2(outcome.finished, "the video neither loaded nor failed");
        QVERIFY_THROWS_EXCEPTION(VideoPlayerError, outcome.get());
        QVERIFY(clock.elapsed() < 30000);
        const auto released = awaitTask([](VideoPlayer::Video &v) -> QCoro::Task<int> {
            co_await v.release();
            co_return 0;
        }(*video));
        QVERIFY(released.succeeded());
    }
};

QTEST_MAIN(WindowsPluginsTest)
#include "tst_windows_plugins.moc"
