// The video player plugin with the real media backend: a small clip made with GStreamer's own tools and
// served over loopback HTTP loads and tells its shape; unreachable and silent servers fail in time; the
// controls play it and take the placeholder away once a frame shows.

#include "video_player/video_player_plugin.h"

#include "core/widgets/image_loader.h"
#include "features/article/article_video.h"
#include "support/app_state_harness.h"
#include "support/await_task.h"
#include "support/screen_fixture.h"

#include <httplib.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <thread>

// Qt's PulseAudio layer leaks its connection attempt when there is no sound server; not ours to fix.
extern "C" const char *__lsan_default_suppressions()
{
    // LeakSanitizer looks this function up by its unmangled name, hence the extern "C". A leak is
    // ignored when a frame of its allocation stack matches the pattern.
    return "leak:libpulse.so\n";
}

using namespace std::chrono_literals;

// The clips and both servers are made once in initTestCase and shared by the tests. A test creates
// its own player and video, so no playback state passes from one to the next.
class VideoPlayerTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void loadsAndTellsItsShape_data();
    void loadsAndTellsItsShape();
    void playsWithControls();
    void failsInTime_data();
    void failsInTime();
    void releaseEndsAPendingInitialisation();
    void refusesAnAddressThatIsNoAddress();
    void articleVideoWithTheRealPlayer();

private:
    // Valid only after initTestCase has bound the server, because m_port is 0 until then.
    QUrl clipUrl() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/clip.webm").arg(m_port)); }

    // Both the output folder of the clips and the root the HTTP server serves. It is removed with
    // the test object, after cleanupTestCase has ended the server thread.
    QTemporaryDir m_dir;
    // Stays false when the tool is absent or its pipeline fails; the tests that need the clip then
    // skip instead of failing.
    bool m_haveClip = false;
    bool m_haveMp4 = false; // an MP4 with MPEG-4 video, decoded by the libav plugins as most news videos are
    httplib::Server m_server;
    // Runs the blocking accept loop, so the main thread stays free for Qt's event loop.
    std::thread m_serverThread;
    int m_port = 0;
    // Accepts connections and never answers.
    QTcpServer m_silent;
    // Keeps the accepted sockets open until cleanup, so a client sees a connection that yields no
    // data rather than one that closes.
    QList<QTcpSocket *> m_held;
};

void VideoPlayerTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("gst-launch-1.0"));
    if (!tool.isEmpty()) {
        // One second of a 320x240 test picture: a 4:3 shape, so a reported 16:9 would show.
        QProcess make;
        // 30 buffers at 30 frames a second give 30 / 30 = 1 s, which playsWithControls relies on
        // when it expects a duration of 1000 and "0:01".
        make.start(tool, {QStringLiteral("-q"), QStringLiteral("videotestsrc"), QStringLiteral("num-buffers=30"),
                          QStringLiteral("!"), QStringLiteral("video/x-raw,width=320,height=240,framerate=30/1"),
                          QStringLiteral("!"), QStringLiteral("vp8enc"), QStringLiteral("!"),
                          QStringLiteral("webmmux"), QStringLiteral("!"), QStringLiteral("filesink"),
                          QStringLiteral("location=") + m_dir.filePath(QStringLiteral("clip.webm"))});
        // The order matters: the exit code means something only once the process has finished. The
        // size check also rejects a run that left an empty file behind.
        m_haveClip = make.waitForFinished(30000) && make.exitCode() == 0 &&
                     QFileInfo(m_dir.filePath(QStringLiteral("clip.webm"))).size() > 0;
        QProcess mp4;
        mp4.start(tool, {QStringLiteral("-q"), QStringLiteral("videotestsrc"), QStringLiteral("num-buffers=30"),
                         QStringLiteral("!"), QStringLiteral("video/x-raw,width=320,height=240,framerate=30/1"),
                         QStringLiteral("!"), QStringLiteral("avenc_mpeg4"), QStringLiteral("!"),
                         QStringLiteral("mp4mux"), QStringLiteral("!"), QStringLiteral("filesink"),
                         QStringLiteral("location=") + m_dir.filePath(QStringLiteral("clip.mp4"))});
        m_haveMp4 = mp4.waitForFinished(30000) && mp4.exitCode() == 0 &&
                    QFileInfo(m_dir.filePath(QStringLiteral("clip.mp4"))).size() > 0;
    }
    QVERIFY(m_server.set_mount_point("/", m_dir.path().toStdString()));
    // Binding here, before the thread starts, makes the chosen port known to every test without
    // waiting for the thread. A failed bind gives a value that is not positive.
    m_port = m_server.bind_to_any_port("127.0.0.1");
    QVERIFY(m_port > 0);
    m_serverThread = std::thread([this] { m_server.listen_after_bind(); });

    QVERIFY(m_silent.listen(QHostAddress::LocalHost));
    connect(&m_silent, &QTcpServer::newConnection, this, [this] {
        // Drains whatever is pending until null is returned. The sockets are stored without being
        // read or answered.
        while (QTcpSocket *socket = m_silent.nextPendingConnection())
            m_held.append(socket);
    });
}

// stop() makes listen_after_bind return, so it has to come before join(), which would otherwise
// wait forever. The thread is not joinable if initTestCase failed before starting it, and
// destroying a thread that is still joinable would terminate the program.
void VideoPlayerTest::cleanupTestCase()
{
    m_server.stop();
    if (m_serverThread.joinable())
        m_serverThread.join();
    qDeleteAll(m_held);
}

void VideoPlayerTest::loadsAndTellsItsShape_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("WebM, VP8") << QStringLiteral("clip.webm");
    QTest::newRow("MP4, MPEG-4 video") << QStringLiteral("clip.mp4");
}

void VideoPlayerTest::loadsAndTellsItsShape()
{
    QFETCH(QString, file);
    // Both rows need the WebM clip; the MP4 row additionally needs its own encoder to have worked.
    if (!m_haveClip)
        QSKIP("gst-launch-1.0 (Debian package gstreamer1.0-tools) with vp8enc is needed to make the clip");
    if (file.endsWith(QLatin1String(".mp4")) && !m_haveMp4)
        QSKIP("the MP4 clip needs avenc_mpeg4 (Debian package gstreamer1.0-libav)");
    const QUrl url(QStringLiteral("http://127.0.0.1:%1/").arg(m_port) + file);
    MultimediaVideoPlayer player;
    std::unique_ptr<VideoPlayer::Video> video = player.createVideo(url);
    QCOMPARE(video->url(), url);
    const TaskOutcome<double> outcome = awaitTask(video->initialize(), 15s);
    // Checked apart from success, so that running out of the 15 s reads differently from an
    // initialisation that ended with an error.
    QVERIFY(outcome.finished);
    QVERIFY(outcome.succeeded());
    // 320 / 240 is 1.333, while 16:9 would be 1.778, far outside the tolerance of 0.01.
    QVERIFY2(qAbs(*outcome.value - 4.0 / 3.0) < 0.01, qPrintable(QString::number(*outcome.value)));
    // Asked again, it answers at once with the same shape.
    QCOMPARE(*awaitTask(video->initialize(), 1s).value, *outcome.value);

    QCoro::waitFor(video->release());
    // The interface does not expose stage, player or picture, so the test goes down to the
    // concrete type. After release the object itself still exists, but its media player and
    // picture are gone.
    auto *ours = static_cast<MultimediaVideo *>(video.get());
    QCOMPARE(ours->stage(), MultimediaVideo::Stage::Released);
    QVERIFY(ours->player() == nullptr);
    QVERIFY(ours->picture() == nullptr);
}

void VideoPlayerTest::playsWithControls()
{
    if (!m_haveClip)
        QSKIP("gst-launch-1.0 (Debian package gstreamer1.0-tools) with vp8enc is needed to make the clip");
    MultimediaVideoPlayer player;
    std::unique_ptr<VideoPlayer::Video> video = player.createVideo(clipUrl());
    const TaskOutcome<double> outcome = awaitTask(video->initialize(), 15s);
    QVERIFY(outcome.succeeded());

    QWidget window;
    window.resize(480, 360);
    VideoPlayer::ControlsOptions options;
    options.aspectRatio = 4.0 / 3.0;
    // Guarded pointer: it turns null when the widget is deleted, which later shows that the
    // controls took ownership of the placeholder.
    QPointer<QWidget> poster = new QWidget;
    options.placeholder = poster;
    // Also guarded, since the controls are a child of the window and are deleted by hand further
    // down, before the window goes.
    QPointer<QWidget> made = player.createControls(*video, options, &window);
    auto *controls = qobject_cast<VideoControls *>(made.data());
    QVERIFY(controls);
    // The height follows from the aspect ratio passed in: 400 / (4 / 3) = 300.
    QCOMPARE(controls->heightForWidth(400), 300);
    controls->resize(400, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // Nothing starts by itself.
    QTest::qWait(300);
    QVERIFY(!controls->isPlaying());
    QVERIFY(controls->placeholderShown());
    QCOMPARE(controls->seekBar()->position(), 0);

    controls->togglePlay();
    // Loading and decoding are asynchronous, so the state is polled. The placeholder has to go
    // first, and only then is the position expected to advance.
    QTRY_VERIFY_WITH_TIMEOUT(!controls->placeholderShown(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(controls->seekBar()->position() > 0, 10000);
    QCOMPARE(controls->seekBar()->duration(), 1000);
    QVERIFY(controls->timeText().endsWith(QStringLiteral(" / 0:01")));

    // The picture is painted with the other widgets, not by a native window of its own over them: the test
    // pattern's bars are in the controls' own picture, above the bar.
    const auto patternShows = [&] {
        const QImage shot = controls->grab().toImage();
        // For a 400x300 grab this samples x = 200 and y = (300 - 44) / 2 = 128, the middle of the
        // area above the bar. A black or unpainted picture has a value near 0 and stays under the
        // threshold of 60.
        const QColor centre = shot.pixelColor(shot.width() / 2, (shot.height() - 44) / 2);
        return centre.value() > 60;
    };
    QTRY_VERIFY_WITH_TIMEOUT(patternShows(), 10000);

    controls->toggleFullScreen();
    QVERIFY(controls->isFullScreen());
    controls->toggleFullScreen();
    QVERIFY(!controls->isFullScreen());

    // The one-second clip ends by itself. A double click on the picture then changes full screen and
    // nothing else; a single click plays, from the beginning again, once the double-click time has passed.
    QTRY_VERIFY_WITH_TIMEOUT(!controls->isPlaying(), 10000);
    auto *ours = static_cast<MultimediaVideo *>(video.get());
    QWidget *picture = ours->picture();
    // Sent straight to the picture, as the window system delivers them (a double click ends with a release).
    const auto send = [picture](QEvent::Type type) {
        // The position is worked out at each call because the picture changes size between full
        // screen and the window.
        const QPointF at(picture->width() / 2.0, picture->height() / 2.0);
        // The last button argument is the set still held after the event, so a release carries
        // none while a press or double click carries the left button.
        QMouseEvent event(type, at, picture->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        // Delivered synchronously: the checks that follow see the handler's effect without an
        // event loop turn.
        QCoreApplication::sendEvent(picture, &event);
    };
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonPress,
                              QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease})
        send(type);
    QVERIFY(controls->isFullScreen());
    // Waits past the double-click interval, so a single click left pending by the first press and
    // release would have started playback by now.
    QTest::qWait(QApplication::doubleClickInterval() + 200);
    QVERIFY(!controls->isPlaying());
    controls->toggleFullScreen();
    QVERIFY(!controls->isFullScreen());
    send(QEvent::MouseButtonPress);
    send(QEvent::MouseButtonRelease);
    // Right after the release the click is still undecided, as a second one could follow; playback
    // may begin only after the interval, which the next line waits for.
    QVERIFY(!controls->isPlaying());
    QTRY_VERIFY_WITH_TIMEOUT(controls->isPlaying(), 5000);
    // The clip had ended at about 1000 ms, so a position under 900 shows that it restarted instead
    // of staying at the end.
    QVERIFY(ours->player()->position() < 900);
    // Pauses through the video rather than the controls, which must notice the change by
    // themselves.
    video->pause();
    QTRY_VERIFY_WITH_TIMEOUT(!controls->isPlaying(), 2000);
    QVERIFY(ours->player()->playbackState() == QMediaPlayer::PausedState);

    // The controls go first and give the picture back; then the video lets go of everything.
    delete made.data();
    QVERIFY(poster.isNull());
    QVERIFY(ours->picture() != nullptr);
    // Without a parent the picture is not deleted along with the window, so it remains the video's
    // to destroy on release.
    QVERIFY(ours->picture()->parent() == nullptr);
    QVERIFY(ours->player()->playbackState() != QMediaPlayer::PlayingState);
    QCoro::waitFor(video->release());
    QVERIFY(ours->player() == nullptr);
}

void VideoPlayerTest::failsInTime_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("refused port") << QStringLiteral("refused");
    QTest::newRow("silent server") << QStringLiteral("silent");
    QTest::newRow("no such file") << QStringLiteral("missing");
}

void VideoPlayerTest::failsInTime()
{
    QFETCH(QString, kind);
    QUrl url;
    if (kind == QLatin1String("refused")) {
        // A port that was just free: nothing listens there.
        QTcpServer probe;
        // Listening without a port number lets the system choose a free one. The probe is
        // destroyed at the end of this branch, which closes the port before the player tries it;
        // serverPort() has to be read while it still listens.
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        url = QUrl(QStringLiteral("http://127.0.0.1:%1/clip.webm").arg(probe.serverPort()));
    } else if (kind == QLatin1String("silent")) {
        // The connection is accepted but no byte comes back, so here only the player's own time
        // limit can end the wait.
        url = QUrl(QStringLiteral("http://127.0.0.1:%1/clip.webm").arg(m_silent.serverPort()));
    } else {
        // This server does answer, but the file does not exist in its folder.
        url = QUrl(QStringLiteral("http://127.0.0.1:%1/none.webm").arg(m_port));
    }
    // The limit of 800 ms lies well below the 5000 ms checked later and the 10 s of awaitTask,
    // leaving room for a slow machine while still telling a working limit from a missing one.
    MultimediaVideoPlayer player(800ms);
    QElapsedTimer clock;
    clock.start();
    std::unique_ptr<VideoPlayer::Video> video = player.createVideo(url);
    const TaskOutcome<double> outcome = awaitTask(video->initialize(), 10s);
    QVERIFY(outcome.finished);
    QVERIFY(outcome.error);
    QString message;
    try {
        // get() rethrows the stored error. Only VideoPlayerError is caught, so a failure of
        // another type does not pass as the expected one.
        outcome.get();
    } catch (const VideoPlayerError &error) {
        message = error.message();
    }
    QVERIFY(!message.isEmpty());
    // The time limit is the latest it gives up.
    QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
    // Release has to complete after a failed initialisation too.
    QCoro::waitFor(video->release());
}

void VideoPlayerTest::releaseEndsAPendingInitialisation()
{
    // The 30 s limit is longer than the 5 s the test waits, so a finished task can only have been
    // ended by the release.
    MultimediaVideoPlayer player(30s);
    std::unique_ptr<VideoPlayer::Video> video =
        player.createVideo(QUrl(QStringLiteral("http://127.0.0.1:%1/clip.webm").arg(m_silent.serverPort())));
    QCoro::Task<double> waiting = video->initialize();
    // Fires while awaitTask runs the event loop, with initialize() still suspended on the silent
    // server. Capturing by reference works because the video outlives that wait.
    QTimer::singleShot(100, this, [&video] { (void)video->release(); });
    const TaskOutcome<double> outcome = awaitTask(std::move(waiting), 5s);
    QVERIFY(outcome.finished);
    QVERIFY(outcome.error);
}

void VideoPlayerTest::refusesAnAddressThatIsNoAddress()
{
    MultimediaVideoPlayer player;
    // createVideo itself throws, before there is any task to await. A bare file name has neither
    // scheme nor host.
    QVERIFY_THROWS_EXCEPTION(VideoPlayerError, player.createVideo(QUrl(QStringLiteral("clip.webm"))));
    QVERIFY_THROWS_EXCEPTION(VideoPlayerError, player.createVideo(QUrl()));
    // Only the web reaches the media framework.
    for (const char *address : {"file:///etc/passwd", "rtsp://127.0.0.1/clip", "smb://host/share/clip.webm",
                                "http:///clip.webm", "data:video/webm;base64,AAAA"})
        QVERIFY_THROWS_EXCEPTION(VideoPlayerError, player.createVideo(QUrl(QString::fromLatin1(address))));
}

void VideoPlayerTest::articleVideoWithTheRealPlayer()
{
    if (!m_haveClip)
        QSKIP("gst-launch-1.0 (Debian package gstreamer1.0-tools) with vp8enc is needed to make the clip");
    // Not used by name again, but held for the whole test; being declared first, it is destroyed
    // after the window and the state.
    const std::unique_ptr<ImageLoader> loader = uitest::prepareScreenTests();
    AppStateHarness h;
    // The player is registered and the settings are written before load(), so the state is created
    // with both in place.
    h.platform.registry.setVideoPlayer(std::make_shared<MultimediaVideoPlayer>(2s));
    h.writeIni("[General]\nsettings.language=en\n");
    AppState &state = h.load();
    uitest::ThemedWindow window(state, false);
    auto *column = new QVBoxLayout(&window.frame);
    auto *good = new ArticleVideo(state, clipUrl().toString(), QStringLiteral("assets/images/city.jpg"), &window.frame);
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost));
    const QString refused = QStringLiteral("http://127.0.0.1:%1/clip.webm").arg(probe.serverPort());
    // Closed by hand because the probe lives until the function ends; the port was read
    // beforehand, since a closed server reports 0.
    probe.close();
    auto *bad = new ArticleVideo(state, refused, QString(), &window.frame);
    column->addWidget(good);
    column->addWidget(bad);
    window.frame.resize(420, 640);
    window.frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window.frame));

    QTRY_COMPARE_WITH_TIMEOUT(good->view(), ArticleVideo::View::Ready, 15000);
    QVERIFY(qAbs(good->aspectRatio() - 4.0 / 3.0) < 0.01);
    auto *controls = qobject_cast<VideoControls *>(good->controls());
    QVERIFY(controls);
    QVERIFY(!controls->isPlaying());
    QVERIFY(controls->placeholderShown());
    // The player was given a 2 s limit, so 10 s is ample even if the refusal goes unnoticed until
    // then.
    QTRY_COMPARE_WITH_TIMEOUT(bad->view(), ArticleVideo::View::Failed, 10000);
    QVERIFY(bad->retryButton());
    QVERIFY(uitest::saveScreenshot(uitest::settledGrab(&window.frame), QStringLiteral("article_video_real.png")));

    controls->togglePlay();
    QTRY_VERIFY_WITH_TIMEOUT(!controls->placeholderShown(), 10000);
    QTest::qWait(200);
    QVERIFY(uitest::saveScreenshot(window.frame.grab().toImage(), QStringLiteral("article_video_real_playing.png")));
    // Deleted soon after playback began, so teardown is exercised without pausing or releasing
    // first, while the failed video stays in the window.
    delete good;
    QVERIFY(h.drain());
}

QTEST_MAIN(VideoPlayerTest)
#include "tst_video_player.moc"
