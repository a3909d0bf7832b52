#include "audio_player/audio_player_plugin.h"

#include "core/platform/platform_registry.h"
#include "core/platform/plugin_names.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QTest>
#include <QtEndian>

#include <cmath>

// Qt's PulseAudio layer leaks its connection attempt when there is no sound server (as on a build machine);
// not ours to fix, so a sanitizer build is told to look away.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libpulse.so\n";
}

namespace {

// A mono 16-bit PCM WAV of a soft sine tone.
QByteArray toneWav(int milliseconds, double frequency = 440.0)
{
    constexpr int rate = 22050;
    const int frames = rate * milliseconds / 1000;
    QByteArray pcm(frames * 2, Qt::Uninitialized);
    for (int i = 0; i < frames; ++i) {
        const auto sample = static_cast<qint16>(8000.0 * std::sin(2.0 * M_PI * frequency * i / rate));
        qToLittleEndian(sample, pcm.data() + 2 * i);
    }
    QByteArray wav;
    auto u32 = [&wav](quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        wav.append(b, 4);
    };
    auto u16 = [&wav](quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        wav.append(b, 2);
    };
    wav.append("RIFF");
    u32(36 + pcm.size());
    wav.append("WAVEfmt ");
    u32(16);
    u16(1);        // PCM
    u16(1);        // mono
    u32(rate);
    u32(rate * 2); // bytes per second
    u16(2);        // block align
    u16(16);       // bits per sample
    wav.append("data");
    u32(pcm.size());
    wav.append(pcm);
    return wav;
}

// Everything one player reported, with the wall-clock time of each completion.
struct Recorder {
    QList<qint64> positions;
    QList<qint64> durations;
    int completed = 0;
    int started = 0;
    QStringList failures;
    QElapsedTimer clock;
    qint64 completedAt = -1;
    std::function<void()> onCompleted;

    void attach(AudioPlayer &player)
    {
        clock.start();
        player.setEvents({
            [this](qint64 ms) { positions.append(ms); },
            [this](qint64 ms) { durations.append(ms); },
            [this] {
                ++completed;
                completedAt = clock.elapsed();
                if (onCompleted)
                    onCompleted();
            },
            [this](const QString &message) { failures.append(message); },
            [this] { ++started; },
        });
    }
    qint64 lastPosition() const { return positions.isEmpty() ? -1 : positions.last(); }
    int wraps() const
    {
        int count = 0;
        for (int i = 1; i < positions.size(); ++i)
            count += positions[i] + 100 < positions[i - 1] ? 1 : 0;
        return count;
    }
};

// QTest's own waiting polls the event queue between short sleeps, which leaves the media pipeline's bus
// messages waiting for hundreds of milliseconds; a real event loop delivers them as they come.
bool waitUntil(const std::function<bool()> &condition, int timeoutMs)
{
    QElapsedTimer elapsed;
    elapsed.start();
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (condition() || elapsed.elapsed() >= timeoutMs)
            loop.quit();
    });
    poll.start();
    if (!condition())
        loop.exec();
    return condition();
}

void runFor(int ms)
{
    waitUntil([] { return false; }, ms);
}

std::unique_ptr<AudioPlayer> newPlayer()
{
    PlatformRegistry registry;
    registerAudioPlayerPlugin(registry.registrarFor(QString::fromLatin1(pluginnames::kAudioPlayer)));
    return registry.createAudioPlayer();
}

} // namespace

class AudioPlayerTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        qunsetenv("QT_MEDIA_BACKEND");
        QVERIFY(newPlayer() != nullptr);
        QCOMPARE(qgetenv("QT_MEDIA_BACKEND"), QByteArray("gstreamer"));
    }

    void assetNames_data()
    {
        QTest::addColumn<QString>("asset");
        QTest::addColumn<QString>("url");
        QTest::newRow("relative") << "assets/audio/radio/calm.wav" << "qrc:/assets/audio/radio/calm.wav";
        QTest::newRow("resource path") << ":/assets/audio/radio/calm.wav" << "qrc:/assets/audio/radio/calm.wav";
        QTest::newRow("resource url") << "qrc:/assets/a.wav" << "qrc:/assets/a.wav";
        QTest::newRow("leading slash") << "/assets/a.wav" << "qrc:/assets/a.wav";
    }

    void assetNames()
    {
        QFETCH(QString, asset);
        QFETCH(QString, url);
        QCOMPARE(MultimediaAudioPlayer::assetUrl(asset), QUrl(url));
    }

    // Bytes in memory play to their end; the position moves, holds while paused and carries on from there.
    void playsPausesResumesAndCompletes()
    {
        auto player = newPlayer();
        Recorder events;
        events.attach(*player);
        player->setReleaseMode(AudioPlayer::ReleaseMode::Stop);
        player->setSourceBytes(toneWav(1000), QStringLiteral("tone.wav"));
        player->play();
        QVERIFY(waitUntil([&] { return events.started == 1; }, 3000));
        QCOMPARE(player->state(), AudioPlayer::State::Playing);
        QVERIFY(waitUntil([&] { return events.lastPosition() >= 300; }, 3000));
        QVERIFY(!events.durations.isEmpty());
        QVERIFY2(qAbs(events.durations.last() - 1000) <= 60, qPrintable(QString::number(events.durations.last())));

        player->pause();
        runFor(50);
        const qint64 pausedAt = player->position();
        runFor(350);
        QCOMPARE(player->state(), AudioPlayer::State::Paused);
        QVERIFY(qAbs(player->position() - pausedAt) <= 30);
        QCOMPARE(events.completed, 0);

        player->resume();
        QVERIFY(waitUntil([&] { return events.completed == 1; }, 3000));
        QCOMPARE(events.started, 2);
        QVERIFY(player->position() >= 900 || player->position() == 0);
        QCOMPARE(player->state(), AudioPlayer::State::Completed);
        // Resumed, not restarted: the whole run took the tone's length plus the pause, not more.
        QVERIFY2(events.completedAt >= 1300 && events.completedAt < 2300, qPrintable(QString::number(events.completedAt)));
        QVERIFY(events.failures.isEmpty());
        for (int i = 1; i < events.positions.size(); ++i)
            QVERIFY(events.positions[i] >= events.positions[i - 1] || events.positions[i] == 0);
    }

    // What the speech chunks do: the completion handler at once loads and plays the next source.
    void nextSourceFromTheCompletionHandler()
    {
        auto player = newPlayer();
        Recorder events;
        events.attach(*player);
        int loaded = 1;
        events.onCompleted = [&] {
            if (loaded == 3)
                return;
            ++loaded;
            player->setSourceBytes(toneWav(300, 300.0 + 100 * loaded), QStringLiteral("chunk.wav"));
            player->resume();
        };
        player->setSourceBytes(toneWav(300), QStringLiteral("chunk.wav"));
        player->resume();
        QVERIFY(waitUntil([&] { return events.completed == 3; }, 5000));
        runFor(100);
        QCOMPARE(events.completed, 3);
        QCOMPARE(events.started, 3);
        QVERIFY(events.failures.isEmpty());
    }

    void loopModeLoopsUntilStopped()
    {
        auto player = newPlayer();
        Recorder events;
        events.attach(*player);
        player->setReleaseMode(AudioPlayer::ReleaseMode::Loop);
        player->setSourceBytes(toneWav(300), QStringLiteral("loop.wav"));
        player->play();
        QVERIFY(waitUntil([&] { return events.wraps() >= 2; }, 4000));
        QCOMPARE(events.completed, 0);
        QCOMPARE(player->state(), AudioPlayer::State::Playing);

        player->stop();
        QCOMPARE(player->state(), AudioPlayer::State::Stopped);
        const int wraps = events.wraps();
        runFor(400);
        QCOMPARE(events.wraps(), wraps);
        QCOMPARE(events.completed, 0);
        QVERIFY(player->position() == 0);
    }

    void stopEndsPlaybackWithoutCompletion()
    {
        auto player = newPlayer();
        Recorder events;
        events.attach(*player);
        player->setSourceBytes(toneWav(600), QStringLiteral("tone.wav"));
        player->play();
        QVERIFY(waitUntil([&] { return events.lastPosition() >= 200; }, 3000));
        player->stop();
        QCOMPARE(player->state(), AudioPlayer::State::Stopped);
        runFor(500);
        QCOMPARE(events.completed, 0);
        QCOMPARE(player->position(), 0);

        // After a stop, resume starts the source again from its beginning.
        events.positions.clear();
        player->resume();
        QVERIFY(waitUntil([&] { return events.completed == 1; }, 3000));
        QVERIFY(events.positions.size() >= 2);
        QVERIFY(events.positions.first() < 300);
    }

    // A player deleted mid-stream, after a stop or while it plays, from bytes or from a packaged file, must
    // let its pipeline go without touching freed memory. The fault is in the media backend's teardown and never
    // crashes reliably, so the test is run under a memory checker too (plugins_media_teardown); no timing here.
    void deletedMidStreamLeavesCleanly_data()
    {
        QTest::addColumn<bool>("fromBytes");
        QTest::addColumn<bool>("stopFirst");
        QTest::newRow("bytes, stopped") << true << true;
        QTest::newRow("bytes, playing") << true << false;
        QTest::newRow("asset, stopped") << false << true;
        QTest::newRow("asset, playing") << false << false;
    }

    void deletedMidStreamLeavesCleanly()
    {
        QFETCH(bool, fromBytes);
        QFETCH(bool, stopFirst);
        auto player = newPlayer();
        Recorder events;
        events.attach(*player);
        if (fromBytes)
            player->setSourceBytes(toneWav(3000), QStringLiteral("tone.wav"));
        else
            player->setSourceAsset(QStringLiteral("assets/audio/radio/calm.wav"));
        player->play();
        QVERIFY(waitUntil([&] { return events.lastPosition() > 0; }, 30000));
        if (stopFirst)
            player->stop();
        player.reset();
        runFor(50);
        QVERIFY2(events.failures.isEmpty(), qPrintable(events.failures.join(QStringLiteral("; "))));
    }

    // A rate chosen before the media ran still applies once it runs.
    void rateSetBeforePlaybackApplies()
    {
        auto player = newPlayer();
        Recorder events;
        events.attach(*player);
        player->setPlaybackRate(2.0);
        player->setSourceBytes(toneWav(2000), QStringLiteral("tone.wav"));
        QElapsedTimer wall;
        wall.start();
        player->play();
        QVERIFY(waitUntil([&] { return events.completed == 1; }, 4000));
        QVERIFY2(wall.elapsed() < 1600, qPrintable(QString::number(wall.elapsed())));
    }

    // Undecodable bytes fail once; playing them again says so again; the next good source plays at once.
    void brokenBytesFailAndThePlayerRecovers()
    {
        auto player = newPlayer();
        Recorder events;
        events.attach(*player);
        player->setSourceBytes(QByteArray(4096, 'x'), QStringLiteral("chunk.mp3"));
        player->play();
        QVERIFY(waitUntil([&] { return events.failures.size() == 1; }, 5000));
        QVERIFY(!events.failures.first().isEmpty());
        runFor(100);
        QCOMPARE(events.failures.size(), 1);
        QCOMPARE(events.started, 0);

        player->resume();
        QVERIFY(waitUntil([&] { return events.failures.size() == 2; }, 2000));
        QCOMPARE(events.completed, 0);

        // A failed media pipeline blocks the caller for a second on its next stop or source; the player
        // must not hand that on.
        QElapsedTimer call;
        call.start();
        player->stop();
        player->setSourceBytes(toneWav(200), QStringLiteral("chunk.wav"));
        player->play();
        QVERIFY2(call.elapsed() < 300, qPrintable(QString::number(call.elapsed())));
        QVERIFY(waitUntil([&] { return events.completed == 1; }, 3000));
        QCOMPARE(events.started, 1);
        QCOMPARE(events.failures.size(), 2);
    }

    void packagedAssets()
    {
        auto player = newPlayer();
        Recorder events;
        events.attach(*player);
        player->setSourceAsset(QStringLiteral("assets/audio/radio/no-such-loop.wav"));
        player->play();
        QVERIFY(waitUntil([&] { return events.failures.size() == 1; }, 2000));
        QCOMPARE(events.started, 0);

        player->setReleaseMode(AudioPlayer::ReleaseMode::Loop);
        player->setVolume(0.05);
        player->setSourceAsset(QStringLiteral("assets/audio/radio/calm.wav"));
        player->play();
        QVERIFY(waitUntil([&] { return events.started == 1; }, 3000));
        QVERIFY(waitUntil([&] { return !events.durations.isEmpty() && events.durations.last() > 15000; }, 3000));
        QCOMPARE(events.failures.size(), 1);
        player->stop();
        QCOMPARE(player->state(), AudioPlayer::State::Stopped);
    }
};

QTEST_GUILESS_MAIN(AudioPlayerTest)
#include "tst_audio_player.moc"
