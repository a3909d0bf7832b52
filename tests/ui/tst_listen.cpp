// The listening bars and sheets over a state on the fake backend and fake audio players: what they show for
// each state of the read-aloud controller and the radio, and what their controls change.

#include "features/listen/full_player.h"
#include "features/listen/listen_parts.h"
#include "features/listen/radio_bar.h"
#include "features/listen/read_aloud_bar.h"
#include "features/listen/read_aloud_settings.h"

#include "core/state/online_radio_controller.h"
#include "core/state/radio_music_controller.h"
#include "core/state/read_aloud_controller.h"
#include "core/widgets/image_loader.h"
#include "core/widgets/overlay_host.h"
#include "core/widgets/page_stack.h"
#include "core/widgets/painted_text.h"
#include "core/widgets/soft_icon_button.h"
#include "support/app_state_harness.h"
#include "support/screen_fixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QSlider>
#include <QStandardPaths>
#include <QTest>
#include <QVBoxLayout>

#include <chrono>
#include <cmath>
#include <memory>

using namespace std::chrono_literals;
using H = AppStateHarness;
using listen::RoundIconButton;
using listen::TextPill;

namespace {

// Each case builds its own Listening, which writes the settings and routes, loads an app state
// over the fake backend and waits for start-up to settle, and then puts the widget under test over
// that state. Clicks go through the widgets and are checked on the state; player events and
// backend replies go in from the other side and are checked on the widgets after refreshNow().
// Replies have to be routed before the request that needs them, and delayed replies hold a loading
// state open long enough to be seen. Asynchronous steps are awaited with QTRY macros or
// awaitDone(), which keep the event loop running.
const QByteArray kCatalogPath = "/api/v1/tts/catalog";
const QByteArray kSynthesizePath = "/api/v1/tts/synthesize";

// The label is derived from the id, so "en-a" reads "Voice en-a". The checks on voice labels,
// badges and footers expect exactly this form.
QJsonObject voice(const QString &id, const QString &gender, bool official) {
    return QJsonObject{{"id", id}, {"label", QStringLiteral("Voice ") + id}, {"gender", gender}, {"official", official}};
}

// English with two voices (one male and official, one not) and two dialects, one with a style.
QJsonObject catalog(double min = 0.5, double max = 3.0, bool enabled = true) {
    // The defaults name the first voice and the first dialect, so settingsWithCatalog finds index
    // 0 selected in both lists before it clicks index 1.
    const QJsonObject english{
        {"code", "en"},
        {"voices", QJsonArray{voice("en-a", "male", true), voice("en-b", "female", false)}},
        {"dialects", QJsonArray{QJsonObject{{"id", "plain"}, {"label", "Plain"}, {"style", ""}},
                                QJsonObject{{"id", "south"}, {"label", "Southern"}, {"style", "southern"}}}},
        {"defaultVoice", "en-a"},
        {"defaultDialect", "plain"}};
    // The range goes out as given, without a check, so that settingsWithUnusableSpeedRange can
    // serve an empty, inverted or huge one.
    return QJsonObject{{"enabled", enabled},
                       {"speed", QJsonObject{{"min", min}, {"max", max}, {"default", 1.0}}},
                       {"fallback", false},
                       {"languages", QJsonArray{english}}};
}

// The bytes argument is the size of the audio before base64 encoding. That is the size the
// settings sheet reports: 12800 bytes read as 12.5 KB, though the encoded text is longer.
FakeReply speechReply(int bytes = 9, bool cached = false) {
    return FakeReply::envelope(0, QJsonObject{{"audio", QString::fromLatin1(QByteArray(bytes, 'a').toBase64())},
                                              {"mimeType", "audio/mpeg"},
                                              {"cached", cached}});
}

// Both languages carry the same text, so a title check does not depend on which of the two the
// state asks for. The id is part of the title, which tells stories apart on screen.
NewsArticle story(const QString &id) {
    NewsArticle::Fields fields;
    fields.id = id;
    fields.category = NewsCategory::tech;
    fields.coverAsset = QStringLiteral("city.jpg");
    fields.source = QStringLiteral("Tidra Wire");
    fields.views = 1200;
    fields.publishedAt = H::kNow.addSecs(-3600);
    ArticleText english;
    english.title = QStringLiteral("Title ") + id;
    english.summary = QStringLiteral("Summary ") + id;
    english.paragraphs = {QStringLiteral("Text of ") + id + QStringLiteral(".")};
    fields.texts = {{QStringLiteral("en"), english}, {QStringLiteral("zh-CN"), english}};
    return NewsArticle(fields);
}

// A state in English over demo content, with the speech routes answering.
struct Listening {
    // The settings file and the routes must be in place before load(), because start-up reads the
    // language and requests the feed. Failures here end the run with qFatal: a QVERIFY in a
    // constructor would only return from it and let the case go on with a half-ready state.
    explicit Listening(FakeReply speech = speechReply()) {
        h.writeIni("[General]\nsettings.language=en\n");
        h.backend.route("GET", "/api/v1/feed", FakeReply::closed());
        h.backend.route("POST", kSynthesizePath, std::move(speech));
        AppState &s = h.load();
        if (!h.drain())
            qFatal("start-up did not settle");
        // Speech kept from an earlier case could answer a request before it reached the backend.
        // settingsTest counts the requests sent, and radioBarShowsSpeechFailures needs the failing
        // reply to be met.
        if (!H::awaitDone(s.readAloud().clearAudioCache()))
            qFatal("the speech cache did not clear");
    }
    // The body runs while the member h is still whole, so the state, backend and fake players are
    // there for the wait. Widgets a case declares after its Listening are already gone by now,
    // since locals are destroyed in reverse order.
    ~Listening() {
        // The radio's and the reader's speech requests must be answered before the state goes.
        if (h.state) {
            // Stopped before the wait, so that the radio does not go on asking for speech while
            // the last request is being waited out.
            h.state->radio().stop();
            // The wait runs the event loop for up to five seconds, which lets delayed replies
            // arrive. A timeout only warns, and the teardown goes on.
            if (!QTest::qWaitFor([this] { return !h.state->readAloud().isLoading(); }, 5000))
                qWarning("speech still loading at the end of the case");
            QTest::qWait(50);
        }
    }
    AppState &state() { return *h.state; }
    // Gives the last player in the platform's list, or null before there is one, so callers check
    // the result. The radio cases take the first player instead, to signal the start of the run.
    FakeAudioPlayer *speechPlayer() { return h.platform.audioPlayers.empty() ? nullptr : h.platform.audioPlayers.back(); }

    AppStateHarness h;
};

// A window with an overlay host, for what opens sheets.
struct Window {
    // The layout is a child of the frame and is deleted with it, hence the plain pointer. Declare
    // a Window after the Listening it works with, so that widgets inside the frame go before the
    // state they refer to.
    Window() {
        frame.resize(900, 900);
        column = new QVBoxLayout(&frame);
        host = uitest::addOverlayHost(&frame);
    }
    QWidget frame;
    QVBoxLayout *column;
    OverlayHost *host;
};

// Looks only at the topmost sheet. The result is null when no sheet is open and also when the top
// one holds another type, so one QVERIFY on it covers both.
template <class T> T *sheetContent(OverlayHost *host) {
    return host->top() ? qobject_cast<T *>(host->top()->content()) : nullptr;
}

} // namespace

// Qt Test runs each private slot as a case, in the order declared. A slot with a partner named
// with _data runs once for each row that partner adds, and initTestCase runs once before the rest.
class TestListen : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // Must come before anything asks for a standard path. From here on QStandardPaths gives
        // separate test locations, so the run does not write into the user's own settings or
        // caches.
        QStandardPaths::setTestModeEnabled(true);
        m_loader = uitest::prepareScreenTests();
    }

    void speedTexts_data();
    void speedTexts();
    void sliderArithmetic_data();
    void sliderArithmetic();
    void waveformMarksPlayedBars();

    void barTakesOverAnotherArticle();
    void barLeavesItsOwnArticleAlone();
    void barFollowsTheController();
    void speedPillCycles();
    void fullPlayerControls();

    void radioBarFollowsTheRun();
    void radioBarShowsSpeechFailures();

    void settingsWithoutCatalog();
    void settingsWithCatalog();
    void settingsWithUnusableSpeedRange_data();
    void settingsWithUnusableSpeedRange();
    void settingsTest_data();
    void settingsTest();
    void settingsTestAfterClose();

    void screenshots_data();
    void screenshots();

private:
    // Made once in initTestCase and kept until the test object goes, so it outlives the widgets
    // that the cases build.
    std::unique_ptr<ImageLoader> m_loader;
};

// The pill pads a quarter speed to two decimals but keeps one for a whole number, so 1.5 reads
// "1.50x" and 1.0 reads "1.0x". The short form does not pad: 1.5 stays "1.5". The next speed goes
// up by 0.25 and wraps from 1.75 to 0.75.
void TestListen::speedTexts_data() {
    QTest::addColumn<double>("speed");
    QTest::addColumn<QString>("pill");
    QTest::addColumn<QString>("shortForm");
    QTest::addColumn<double>("next");
    QTest::newRow("0.75") << 0.75 << "0.75x" << "0.75" << 1.0;
    QTest::newRow("1.0") << 1.0 << "1.0x" << "1.0" << 1.25;
    QTest::newRow("1.25") << 1.25 << "1.25x" << "1.25" << 1.5;
    QTest::newRow("1.5") << 1.5 << "1.50x" << "1.5" << 1.75;
    QTest::newRow("1.75") << 1.75 << "1.75x" << "1.75" << 0.75;
    // The pill's own cycle stops at 1.75, but the full player and the settings slider can store
    // 2.0. The pill must still label it, and its next tap joins the cycle again at 0.75.
    QTest::newRow("2.0 set elsewhere") << 2.0 << "2.0x" << "2.0" << 0.75;
}

void TestListen::speedTexts() {
    QFETCH(double, speed);
    QFETCH(QString, pill);
    QFETCH(QString, shortForm);
    QFETCH(double, next);
    QCOMPARE(listen::pillSpeedLabel(speed), pill);
    QCOMPARE(listen::shortSpeed(speed), shortForm);
    QCOMPARE(listen::nextPillSpeed(speed), next);
}

// The step count is the range in quarters: (2.0 - 0.75) / 0.25 = 5 and (3.0 - 0.5) / 0.25 = 10. A
// stored speed is the nearest quarter: 1.3 is 5.2 quarters, which becomes 5, or 1.25.
void TestListen::sliderArithmetic_data() {
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    QTest::addColumn<int>("steps");
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("stored");
    QTest::newRow("no catalogue") << 0.75 << 2.0 << 5 << 1.3 << 1.25;
    QTest::newRow("0.5 to 3") << 0.5 << 3.0 << 10 << 2.9 << 3.0;
    // A minimum off the quarter grid: (2.0 - 0.6) / 0.25 = 5.6 is expected as 6 steps. The two
    // rows lie on either side of a rounding edge: 1.1 is 4.4 quarters and goes down to 1.0, while
    // 1.15 is 4.6 and goes up to 1.25.
    QTest::newRow("0.6 to 2, 1.1") << 0.6 << 2.0 << 6 << 1.1 << 1.0;
    QTest::newRow("0.6 to 2, 1.15") << 0.6 << 2.0 << 6 << 1.15 << 1.25;
}

void TestListen::sliderArithmetic() {
    QFETCH(double, min);
    QFETCH(double, max);
    QFETCH(int, steps);
    QFETCH(double, value);
    QFETCH(double, stored);
    // QCOMPARE on doubles allows a tiny relative difference, so these results need not match to
    // the last bit.
    QCOMPARE(listen::speedSteps(min, max), steps);
    QCOMPARE(listen::quarterRound(value), stored);
}

void TestListen::waveformMarksPlayedBars() {
    listen::Waveform wave;
    // The height leaves room for the tallest bar. By the formula below, its three factors reach at
    // most 1.0 each, giving 42 + 10 = 52, or 54.6 with the 1.05 enlargement.
    QCOMPARE(wave.height(), 66);
    wave.set(0.5, false);
    QCOMPARE(wave.playedCount(), 27); // bars 0 to 26: 26 / 52 = 0.5
    // The bar that lies exactly on the progress counts as played; the next one, at 27 / 52 =
    // 0.519, does not.
    QVERIFY(listen::Waveform::isPlayed(26, 0.5));
    QVERIFY(!listen::Waveform::isPlayed(27, 0.5));
    // Bar 0: sin 0 = 0, cos 0 = 1 -> 0.5 * 0.7 * 1.0 * 42 + 10.
    QCOMPARE(listen::Waveform::barHeight(0), 0.5 * 0.7 * 42 + 10);
    // At bar 7 the three waves all contribute, unlike at bar 0, where both sines vanish. The
    // result is about 11.35. The bar is also on the played side of 0.5, which the enlarged check
    // below needs.
    const int i = 7;
    const double expected = (std::sin(0.62 * i) * 0.5 + 0.5) * (std::sin(0.17 * i) * 0.3 + 0.7) *
                                (std::cos(0.09 * i) * 0.2 + 0.8) * 42 + 10;
    QCOMPARE(listen::Waveform::barHeight(i), expected);
    QCOMPARE(wave.targetHeight(i), expected);
    wave.set(0.5, true);
    QCOMPARE(wave.targetHeight(i), expected * 1.05);
    // Bar 40 is at 40 / 52 = 0.77, past the progress of 0.5, so it keeps its plain height while
    // the played bars grow.
    QCOMPARE(wave.targetHeight(40), listen::Waveform::barHeight(40));
}

void TestListen::barTakesOverAnotherArticle() {
    Listening l;
    AppState &state = l.state();
    // The radio must own the reader first; otherwise there would be nothing for the bar to take
    // over.
    QVERIFY(H::awaitDone(state.radio().start()));
    QTRY_VERIFY(state.radio().isActive());
    QVERIFY(!l.h.platform.audioPlayers.empty());
    // The fake player's start is signalled by hand, and the wait for the first story comes after
    // it.
    l.h.platform.audioPlayers.front()->emitStarted();
    QTRY_VERIFY(state.readAloud().article().has_value());
    // Kept as a copy of the id, because the controller's article is replaced later in this case.
    const QString onAir = state.readAloud().article()->id();

    const NewsArticle mine = story(QStringLiteral("mine"));
    QVERIFY(onAir != mine.id());
    ReadAloudBar bar(state, mine);
    // Not while the bar is being built: after the frame.
    QCOMPARE(state.readAloud().article()->id(), onAir);
    // QTRY runs the event loop, which is what lets the bar's postponed takeover happen. The plain
    // QCOMPARE above does not, so it still sees the radio's story.
    QTRY_COMPARE(state.readAloud().article()->id(), mine.id());
    QVERIFY(!state.radio().isActive());
    // The completion callback has to go along with the radio; left in place, the end of this
    // article could be handled as the end of a radio item.
    QVERIFY(!state.readAloud().hasOnComplete());
    QVERIFY(!state.readAloud().isPlaying());
    QCOMPARE(*state.readAloud().language(), state.language());

    // A bar gone before the frame takes nothing over.
    const NewsArticle other = story(QStringLiteral("other"));
    { ReadAloudBar gone(state, other); }
    // Gives a takeover left over from the destroyed bar the chance to run. Without this the check
    // below would pass even if one were still pending.
    uitest::settle();
    QCOMPARE(state.readAloud().article()->id(), mine.id());
}

void TestListen::barLeavesItsOwnArticleAlone() {
    Listening l;
    AppState &state = l.state();
    const NewsArticle mine = story(QStringLiteral("mine"));
    state.readAloud().loadArticle(mine, state.language());
    // A position away from the start makes a needless reload visible, since that would lose the
    // progress. The seek comes before the spy is attached, so its own notice is not counted.
    state.readAloud().seekToFraction(0.4);
    const double progress = state.readAloud().progress();
    QSignalSpy notices(&state.readAloud(), &ReadAloudController::changed);
    ReadAloudBar bar(state, mine);
    // The takeover is postponed until after the bar is built, so the zero count means something
    // only once the event loop has run.
    uitest::settle();
    QCOMPARE(notices.count(), 0);
    QCOMPARE(state.readAloud().progress(), progress);
}

void TestListen::barFollowsTheController() {
    // The speech request waits, so that the preparing state can be seen.
    Listening l(speechReply().withDelay(400ms));
    AppState &state = l.state();
    const NewsArticle mine = story(QStringLiteral("mine"));
    ReadAloudBar bar(state, mine);
    int settingsOpened = 0;
    bar.setOnSettings([&settingsOpened] { ++settingsOpened; });
    QTRY_VERIFY(state.readAloud().article().has_value());
    // Refreshes at once, so the checks do not depend on when the bar would next do it by itself.
    bar.refreshNow();

    // Idle without a catalogue: the voice label is the "Read aloud" text itself.
    QCOMPARE(bar.voiceLabel(), QStringLiteral("Read aloud"));
    QCOMPARE(bar.statusLine()->text(), QStringLiteral("Read aloud · Read aloud"));
    QCOMPARE(bar.statusLine()->mark(), QStringLiteral("headphones"));
    QCOMPARE(bar.title(), QStringLiteral("Title mine"));
    // The checks use isHidden() because this bar is never shown: isVisible() would be false for
    // each child here, whatever the bar had decided about it.
    QVERIFY(bar.configureButton()->isHidden());
    QCOMPARE(bar.playButton()->icon(), QStringLiteral("play_arrow"));

    // Preparing: spinner, and the play button ignores taps.
    uitest::click(bar.playButton());
    QTRY_VERIFY(state.readAloud().isLoading());
    bar.refreshNow();
    QVERIFY(bar.statusLine()->mark().isEmpty());
    QCOMPARE(bar.statusLine()->text(), QStringLiteral("Synthesizing…"));
    QVERIFY(bar.playButton()->isLoading());
    QVERIFY(!bar.playButton()->isInteractive());
    // This tap falls in the loading state and must not disturb the request; playback is still
    // expected to begin below.
    uitest::click(bar.playButton());

    // Playing: equaliser, voice label and elapsed time, pause icon.
    QTRY_VERIFY(state.readAloud().isPlaying());
    FakeAudioPlayer *speech = l.speechPlayer();
    QVERIFY(speech);
    // Position 5000 of 20000 is a quarter of the way. The expected text comes from the
    // controller's own formattedElapsed(), so the check is about the bar following it and not
    // about the time format.
    speech->emitDuration(20000);
    speech->emitPosition(5000);
    bar.refreshNow();
    QCOMPARE(bar.statusLine()->mark(), QStringLiteral("graphic_eq"));
    QCOMPARE(bar.statusLine()->text(), QStringLiteral("Read aloud · ") + state.readAloud().formattedElapsed());
    QCOMPARE(bar.playButton()->icon(), QStringLiteral("pause"));

    // A player failure: error icon, the message, and the configure button calling onSettings.
    speech->emitFailure(QStringLiteral("device lost"));
    QTRY_VERIFY(state.readAloud().error().has_value());
    bar.refreshNow();
    QCOMPARE(bar.statusLine()->mark(), QStringLiteral("error"));
    QCOMPARE(bar.statusLine()->text(), *state.readAloud().error());
    QVERIFY(!bar.configureButton()->isHidden());
    QCOMPARE(bar.configureButton()->toolTip(), QStringLiteral("Configure"));
    QCOMPARE(bar.playButton()->icon(), QStringLiteral("play_arrow"));
    uitest::click(bar.configureButton());
    QCOMPARE(settingsOpened, 1);
}

void TestListen::speedPillCycles() {
    Listening l;
    AppState &state = l.state();
    ReadAloudBar bar(state, story(QStringLiteral("mine")));
    // Starts from the default rate of 1.0 and goes once round, ending at 1.0 again.
    const QList<double> cycle{1.25, 1.5, 1.75, 0.75, 1.0};
    for (double expected : cycle) {
        uitest::click(bar.speedPill());
        // The click stores the new rate in the state before it returns; only the label has to wait
        // for the refresh.
        QCOMPARE(state.speechRate(), expected);
        bar.refreshNow();
        QCOMPARE(bar.speedPill()->text(), listen::pillSpeedLabel(expected));
    }
    state.setSpeechRate(2.0);
    bar.refreshNow();
    QCOMPARE(bar.speedPill()->text(), QStringLiteral("2.0x"));
    uitest::click(bar.speedPill());
    QCOMPARE(state.speechRate(), 0.75);
}

void TestListen::fullPlayerControls() {
    Listening l;
    AppState &state = l.state();
    Window window;
    // The frame owns the bar, so it is destroyed with the window and before the state, which was
    // declared earlier.
    auto *bar = new ReadAloudBar(state, story(QStringLiteral("mine")), &window.frame);
    window.column->addWidget(bar);
    window.column->addStretch(1);
    int nexts = 0;
    // Only the next action is set. That leaves the previous button without one, which the
    // inert-button checks below rely on.
    bar->setOnNext([&nexts] { ++nexts; });
    window.frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window.frame));
    QTRY_VERIFY(state.readAloud().article().has_value());

    // A tap on the bar's text opens the player.
    uitest::click(bar, QPointF(bar->width() / 2.0 - 60, bar->height() / 2.0));
    QVERIFY(bar->fullPlayer());
    auto *player = sheetContent<listen::FullPlayer>(window.host);
    QVERIFY(player);
    QCOMPARE(player->titleText(), QStringLiteral("Title mine"));
    QCOMPARE(player->metaText(), QStringLiteral("Tidra Wire · ") +
                                     story("mine").formattedViews(state.language()) + QStringLiteral(" views"));
    QCOMPARE(player->badgeText(), QStringLiteral("Read aloud"));
    QCOMPARE(player->footerText(), QStringLiteral("Voice · Read aloud"));

    // No previous story: dimmed and inert; next runs its action.
    QVERIFY(!player->previousButton()->hasAction());
    QVERIFY(!player->previousButton()->isInteractive());
    uitest::click(player->nextButton());
    QCOMPARE(nexts, 1);

    // Speed choices: the current one selected; a choice sets the rate.
    QCOMPARE(player->speedChoices().size(), 5);
    // Index 1 is the starting rate of 1.0, index 3 is 1.5 and index 4 is 2.0.
    QVERIFY(player->speedChoices().at(1)->isSelected());
    QCOMPARE(player->speedChoices().at(4)->text(), QStringLiteral("2.0x"));
    uitest::click(player->speedChoices().at(3));
    QCOMPARE(state.speechRate(), 1.5);
    player->refreshNow();
    QVERIFY(player->speedChoices().at(3)->isSelected());
    QVERIFY(!player->speedChoices().at(1)->isSelected());

    // Dragging the slider seeks.
    QSlider *slider = player->slider();
    // Press, move and release go through the same QSlider signals as a drag with the mouse, so the
    // handlers run without exact pixel positions.
    slider->setSliderDown(true);
    slider->setSliderPosition(600);
    slider->setSliderDown(false);
    // Slider position 600 stands for 0.6 of the article. The tolerance lets the controller land
    // close to the requested point instead of exactly on it.
    QVERIFY(std::abs(state.readAloud().progress() - 0.6) < 0.05);
    player->refreshNow();
    QCOMPARE(player->totalText(), state.readAloud().formattedTotal());
    QVERIFY(player->waveform()->playedCount() > 0);

    // Play from the player, then close it.
    uitest::click(player->playButton());
    QTRY_VERIFY(state.readAloud().isPlaying());
    player->refreshNow();
    QCOMPARE(player->playButton()->icon(), QStringLiteral("pause"));
    uitest::click(static_cast<QWidget *>(player->closeButton()));
    QVERIFY(!bar->fullPlayer());
    // Closing the player is not relied on to end the speech it started, so the speech is paused
    // here.
    state.readAloud().pause();
}

void TestListen::radioBarFollowsTheRun() {
    Listening l;
    AppState &state = l.state();
    RadioBar bar(state);
    // No layout holds this bar, so it is given a size by hand.
    bar.resize(900, 80);
    bar.refreshNow();
    QCOMPARE(bar.title(), QStringLiteral("Online radio"));
    QCOMPARE(bar.status(), QStringLiteral("Today’s ranked news, read one after another · AI ranked · soft music · voice first"));
    QVERIFY(!bar.startButton()->isHidden());
    QVERIFY(bar.controls()->isHidden());
    QCOMPARE(bar.startButton()->text(), QStringLiteral("Listen"));

    uitest::click(bar.startButton());
    QTRY_VERIFY(state.radio().isActive());
    l.h.platform.audioPlayers.front()->emitStarted();
    QTRY_VERIFY(state.readAloud().isPlaying());
    const int length = state.radio().length();
    // The two skips below go from item 1 to item 3, so a shorter run would make the "3/" check
    // meaningless.
    QVERIFY(length >= 3);
    state.radio().next();
    state.radio().next();
    QTRY_VERIFY(state.readAloud().isPlaying());
    bar.refreshNow();
    // The total comes from the controller, which keeps the check independent of how many stories
    // the demo content ranks.
    QCOMPARE(bar.status(), QStringLiteral("3/%1 · Broadcasting · AI ranked · soft music · voice first").arg(length));
    QCOMPARE(bar.title(), state.radio().current()->textFor(state.language()).title);
    QVERIFY(bar.startButton()->isHidden());
    QVERIFY(!bar.controls()->isHidden());
    QVERIFY(bar.retryButton()->isHidden());
    QCOMPARE(bar.playButton()->icon(), QStringLiteral("pause"));
    QCOMPARE(bar.playButton()->toolTip(), QStringLiteral("Pause"));
    QCOMPARE(bar.stopButton()->toolTip(), QStringLiteral("Stop radio"));

    // Music off from the bar.
    uitest::click(bar.musicButton());
    // The bar changes the controller's flag within the click; the status text and the struck icon
    // follow at the next refresh.
    QVERIFY(!state.radio().music()->enabled());
    bar.refreshNow();
    QVERIFY(bar.status().endsWith(QStringLiteral("AI ranked · music off")));
    QVERIFY(bar.musicButton()->isStruck());

    // Paused.
    uitest::click(bar.playButton());
    QTRY_VERIFY(!state.readAloud().isPlaying());
    bar.refreshNow();
    QVERIFY(bar.status().contains(QStringLiteral(" · Paused · ")));
    QCOMPARE(bar.playButton()->toolTip(), QStringLiteral("Play"));

    uitest::click(bar.stopButton());
    QVERIFY(!state.radio().isActive());
    bar.refreshNow();
    QCOMPARE(bar.title(), QStringLiteral("Online radio"));
    QVERIFY(!bar.startButton()->isHidden());
    // The music flag is the controller's, also while stopped.
    QVERIFY(bar.status().endsWith(QStringLiteral("AI ranked · music off")));
}

void TestListen::radioBarShowsSpeechFailures() {
    // The server's own words, "speech down", are not what the bar shows. For this failure it is
    // expected to use its own text, "Speech service unavailable · Retry".
    Listening l(FakeReply::envelope(500, QJsonValue(), QStringLiteral("speech down"), 500));
    AppState &state = l.state();
    RadioBar bar(state);
    bar.resize(900, 80);

    // An error left from reading an article shows on the stopped card, which still offers only Listen.
    state.readAloud().loadArticle(story(QStringLiteral("mine")), state.language());
    // play() finishes normally even though the request fails. The failure is found in error(),
    // which is what the bar reads.
    QVERIFY(H::awaitDone(state.readAloud().play()));
    QTRY_VERIFY(state.readAloud().error().has_value());
    bar.refreshNow();
    QCOMPARE(bar.status(), QStringLiteral("Speech service unavailable · Retry"));
    QVERIFY(!bar.startButton()->isHidden());
    QVERIFY(bar.controls()->isHidden());

    // The radio fails the same way: the retry button is shown, and a retry that works hides it again.
    uitest::click(bar.startButton());
    QTRY_VERIFY(state.radio().isActive());
    l.h.platform.audioPlayers.front()->emitStarted();
    // Also waits until no request is running, so that the refresh reads a settled state and not
    // one in the middle of a load.
    QTRY_VERIFY(state.readAloud().error().has_value() && !state.readAloud().isLoading());
    bar.refreshNow();
    QCOMPARE(bar.status(), QStringLiteral("Speech service unavailable · Retry"));
    QVERIFY(!bar.retryButton()->isHidden());
    QCOMPARE(bar.retryButton()->toolTip(), QStringLiteral("Retry"));

    // Routing the same method and path again replaces the failing reply for later requests, so it
    // has to come before the retry click.
    l.h.backend.route("POST", kSynthesizePath, speechReply());
    uitest::click(bar.retryButton());
    QTRY_VERIFY(state.readAloud().isPlaying());
    bar.refreshNow();
    QVERIFY(bar.retryButton()->isHidden());
    // The retry repeats the item that failed instead of moving on, so the position is still the
    // first.
    QVERIFY(bar.status().startsWith(QStringLiteral("1/")));
}

void TestListen::settingsWithoutCatalog() {
    Listening l;
    AppState &state = l.state();
    // Checks the precondition: this case routes no catalogue, so the sheet has to fall back to its
    // defaults.
    QVERIFY(!state.ttsCatalog());
    listen::ReadAloudSettingsSheet sheet(state);
    QCOMPARE(sheet.statusText(), QStringLiteral("TTS backend unavailable. Check the service or try again."));
    QCOMPARE(sheet.statusLine()->mark(), QStringLiteral("cloud_off"));
    QVERIFY(sheet.voiceTiles().isEmpty());
    QVERIFY(!sheet.noVoicesText()->isHidden());
    QVERIFY(sheet.dialectSection()->isHidden());
    QVERIFY(sheet.fallbackNote()->isHidden());
    // The default range of 0.75 to 2.0 in quarters gives (2.0 - 0.75) / 0.25 = 5, and the slider
    // counts from 0 to 5.
    QCOMPARE(sheet.speedSlider()->maximum(), 5);
    QCOMPARE(sheet.sliderMinimum(), 0.75);
    QCOMPARE(sheet.sliderMaximum(), 2.0);
    QCOMPARE(sheet.speedText(), QStringLiteral("1.0x"));
    sheet.speedSlider()->setValue(2); // 0.75 + 2 * 0.25
    QCOMPARE(state.speechRate(), 1.25);
    sheet.refreshNow();
    QCOMPARE(sheet.speedText(), QStringLiteral("1.25x"));
    // The way back: the stored 1.25 must map to (1.25 - 0.75) / 0.25 = 2, or a refresh would move
    // the slider off the value just chosen.
    QCOMPARE(sheet.speedSlider()->value(), 2);
}

// Equal ends leave no steps and inverted ends a negative count. The huge maximum gives about 4e12
// quarters, far beyond the int that QSlider counts with.
void TestListen::settingsWithUnusableSpeedRange_data() {
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    QTest::newRow("empty") << 1.0 << 1.0;
    QTest::newRow("inverted") << 2.0 << 0.75;
    QTest::newRow("huge maximum") << 0.75 << 1e12;
}

// A range the slider cannot use gives the default slider, which still stores quarter speeds.
void TestListen::settingsWithUnusableSpeedRange() {
    QFETCH(double, min);
    QFETCH(double, max);
    Listening l;
    AppState &state = l.state();
    l.h.backend.route("GET", kCatalogPath, FakeReply::envelope(0, catalog(min, max)));
    QVERIFY(H::awaitDone(state.refreshTtsCatalog()));
    // The catalogue itself is accepted; it is only its speed range that the slider does not use.
    QVERIFY(state.ttsCatalog().has_value());
    listen::ReadAloudSettingsSheet sheet(state);
    QCOMPARE(sheet.sliderMinimum(), 0.75);
    QCOMPARE(sheet.sliderMaximum(), 2.0);
    QCOMPARE(sheet.speedSlider()->maximum(), 5);
    // The current rate of 1.0 is one quarter above the default minimum of 0.75, hence position 1.
    QCOMPARE(sheet.speedSlider()->value(), 1);
    sheet.speedSlider()->setValue(5);
    QCOMPARE(state.speechRate(), 2.0);
    sheet.refreshNow();
    QCOMPARE(sheet.speedText(), QStringLiteral("2.0x"));
}

void TestListen::settingsWithCatalog() {
    Listening l;
    AppState &state = l.state();
    l.h.backend.route("GET", kCatalogPath, FakeReply::envelope(0, catalog()).withDelay(300ms));
    listen::ReadAloudSettingsSheet sheet(state);
    // A load started elsewhere disables the refresh button too.
    QCoro::Task<void> loading = state.refreshTtsCatalog();
    // A QCoro task runs at once up to its first suspension, so the load is already under way here
    // although the event loop has not run. The delay on the route keeps it there for the checks.
    sheet.refreshNow();
    QCOMPARE(sheet.statusText(), QStringLiteral("Loading…"));
    QVERIFY(sheet.refreshButton()->isLoading());
    QVERIFY(!sheet.refreshButton()->isInteractive());
    QVERIFY(H::awaitDone(std::move(loading)));
    sheet.refreshNow();
    QCOMPARE(sheet.statusText(), QStringLiteral("Ready"));
    QCOMPARE(sheet.statusLine()->mark(), QStringLiteral("cloud_done"));
    QVERIFY(!sheet.refreshButton()->isLoading());

    const QList<listen::VoiceTile *> tiles = sheet.voiceTiles();
    QCOMPARE(tiles.size(), 2);
    QCOMPARE(tiles.at(0)->voiceId(), QStringLiteral("en-a"));
    QVERIFY(tiles.at(0)->isMale());
    QVERIFY(tiles.at(0)->badge().isEmpty());
    QVERIFY(tiles.at(0)->isSelected());
    // The badge goes with the official flag being false: en-b has it, while the official en-a has
    // none.
    QCOMPARE(tiles.at(1)->badge(), QStringLiteral("Multilingual"));
    QVERIFY(!tiles.at(1)->isMale());
    QVERIFY(sheet.noVoicesText()->isHidden());

    uitest::click(tiles.at(1));
    QCOMPARE(state.currentVoiceKey(), QStringLiteral("en-b"));
    sheet.refreshNow();
    // The tiles are fetched again after the refresh, so the check does not depend on the earlier
    // pointers outliving it. The dialect pills are treated the same way below.
    QVERIFY(sheet.voiceTiles().at(1)->isSelected());
    QVERIFY(!sheet.voiceTiles().at(0)->isSelected());

    QVERIFY(!sheet.dialectSection()->isHidden());
    const QList<TextPill *> dialects = sheet.dialectChoices();
    QCOMPARE(dialects.size(), 2);
    QVERIFY(dialects.at(0)->isSelected());
    uitest::click(dialects.at(1));
    QCOMPARE(state.currentTtsDialect()->id, QStringLiteral("south"));
    sheet.refreshNow();
    QVERIFY(sheet.dialectChoices().at(1)->isSelected());

    // The catalogue's range: 0.5 to 3.0 in ten steps.
    QCOMPARE(sheet.speedSlider()->maximum(), 10);
    QCOMPARE(sheet.sliderValue(10), 3.0);
    // Position 9 is 0.5 + 9 * 0.25 = 2.75. With the default minimum it would be 3.0, so this shows
    // that the catalogue's minimum is used.
    sheet.speedSlider()->setValue(9);
    QCOMPARE(state.speechRate(), 2.75);

    // A bar built now shows the dialect before the voice; the full player's badge leaves it out.
    ReadAloudBar bar(state, story(QStringLiteral("mine")));
    QCOMPARE(bar.voiceLabel(), QStringLiteral("Southern · Voice en-b"));
    listen::FullPlayer player(state, {story(QStringLiteral("mine")), {}, {}, {}});
    QCOMPARE(player.badgeText(), QStringLiteral("Voice en-b"));
    QCOMPARE(player.footerText(), QStringLiteral("Voice · Voice en-b · Southern"));
}

// Sizes are in units of 1024 bytes with one decimal: 12800 / 1024 = 12.5 and 2048 / 1024 = 2.0.
// The refused row expects the message sent with the non-zero code to reach the user as it is.
void TestListen::settingsTest_data() {
    QTest::addColumn<FakeReply>("reply");
    QTest::addColumn<bool>("failed");
    QTest::addColumn<QString>("message");
    QTest::newRow("cached answer") << speechReply(12800, true) << false
                                   << QStringLiteral("Synthesis succeeded · 12.5 KB · cached");
    QTest::newRow("fresh answer") << speechReply(2048, false) << false
                                  << QStringLiteral("Synthesis succeeded · 2.0 KB");
    QTest::newRow("refused") << FakeReply::envelope(42, QJsonValue(), QStringLiteral("voice not allowed")) << true
                             << QStringLiteral("voice not allowed");
}

void TestListen::settingsTest() {
    QFETCH(FakeReply, reply);
    QFETCH(bool, failed);
    QFETCH(QString, message);
    // The delay keeps the answer back while the busy state is checked straight after the click.
    Listening l(reply.withDelay(150ms));
    AppState &state = l.state();
    listen::ReadAloudSettingsSheet sheet(state);
    uitest::click(sheet.testButton());
    QVERIFY(sheet.isTesting());
    QVERIFY(sheet.testButton()->isBusy());
    QCOMPARE(sheet.testButton()->text(), QStringLiteral("Synthesizing…"));
    QTRY_VERIFY(!sheet.isTesting());
    QCOMPARE(sheet.testFailed(), failed);
    // Looks for the expected part only, so the message may carry more around it. On failure the
    // actual text is printed.
    QVERIFY2(sheet.testMessage().value_or(QString()).contains(message),
             qPrintable(sheet.testMessage().value_or(QStringLiteral("<none>"))));
    QCOMPARE(sheet.resultLine()->mark(), failed ? QStringLiteral("error") : QStringLiteral("check_circle"));
    QCOMPARE(sheet.testButton()->text(), QStringLiteral("Test voice"));
    // The test neither plays nor touches the controller.
    QVERIFY(!state.readAloud().article().has_value());
    QVERIFY(l.h.platform.audioPlayers.empty());
    const QList<FakeRequest> sent = l.h.backend.requests("POST", kSynthesizePath);
    // Exactly one request also shows that the click was not sent twice.
    QCOMPARE(sent.size(), 1);
    const QJsonObject body = QJsonDocument::fromJson(sent.first().body).object();
    QCOMPARE(body.value("text").toString(), QStringLiteral("Hello, welcome to Tidra News."));
    QCOMPARE(body.value("language").toString(), QStringLiteral("en"));
}

void TestListen::settingsTestAfterClose() {
    // The delay leaves time to close the sheet while its request is still open.
    Listening l(speechReply().withDelay(200ms));
    AppState &state = l.state();
    Window window;
    window.frame.show();
    showReadAloudSettings(&window.frame, state);
    auto *sheet = sheetContent<listen::ReadAloudSettingsSheet>(window.host);
    QVERIFY(sheet);
    uitest::click(sheet->testButton());
    QVERIFY(sheet->isTesting());
    // QPointer turns null when the sheet is deleted. The host drops the modal during the click,
    // but the sheet itself may go later, so that part is awaited.
    QPointer<listen::ReadAloudSettingsSheet> guard(sheet);
    uitest::click(sheet->doneButton());
    QVERIFY(!window.host->hasModal());
    QTRY_VERIFY(!guard);
    // The answer arrives for a sheet that is gone.
    QVERIFY(l.h.drain());
    QCOMPARE(l.h.backend.requests("POST", kSynthesizePath).size(), 1);
}

// The row names become part of the file names, so they must stay distinct and usable as file
// names.
void TestListen::screenshots_data() {
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QSize>("size");
    QTest::newRow("wide-light") << false << QSize(1440, 940);
    QTest::newRow("wide-dark") << true << QSize(1440, 940);
    QTest::newRow("narrow-light") << false << QSize(390, 844);
    QTest::newRow("narrow-dark") << true << QSize(390, 844);
}

void TestListen::screenshots() {
    QFETCH(bool, dark);
    QFETCH(QSize, size);
    Listening l;
    AppState &state = l.state();
    l.h.backend.route("GET", kCatalogPath, FakeReply::envelope(0, catalog()));
    // Loaded before the window is built, so that the settings picture shows voices, dialects and
    // the catalogue's speed range.
    QVERIFY(H::awaitDone(state.refreshTtsCatalog()));
    uitest::ThemedWindow themed(state, dark);
    QWidget &frame = themed.frame;
    auto *column = new QVBoxLayout(&frame);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(16);
    column->addWidget(new RadioBar(state, &frame));
    auto *bar = new ReadAloudBar(state, story(QStringLiteral("shot")), &frame);
    column->addWidget(bar);
    column->addStretch(1);
    OverlayHost *host = uitest::addOverlayHost(&frame);
    frame.resize(size);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    // The bar takes its story over only after the first frame; without this wait the first picture
    // could show the reader still empty.
    QTRY_VERIFY(state.readAloud().article().has_value());
    const QString tag = QString::fromLatin1(QTest::currentDataTag());
    QVERIFY(uitest::saveScreenshot(uitest::settledGrab(&frame), QStringLiteral("listen-bars-%1.png").arg(tag)));

    bar->openFullPlayer();
    QVERIFY(uitest::saveScreenshot(uitest::settledGrab(&frame), QStringLiteral("listen-player-%1.png").arg(tag)));
    // The player is closed before the settings open, so that the two sheets are not stacked in the
    // next picture.
    host->closeAll();
    uitest::settle();
    showReadAloudSettings(&frame, state);
    QVERIFY(uitest::saveScreenshot(uitest::settledGrab(&frame), QStringLiteral("listen-settings-%1.png").arg(tag)));
    host->closeAll();
    uitest::settle();

    // The radio running, its controls shown.
    QVERIFY(H::awaitDone(state.radio().start()));
    QTRY_VERIFY(state.radio().isActive());
    uitest::settle();
    QVERIFY(uitest::saveScreenshot(uitest::settledGrab(&frame), QStringLiteral("listen-radio-%1.png").arg(tag)));
}

// With Qt Widgets in use this macro creates a QApplication, which the widgets need. The moc output
// is included below because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestListen)
#include "tst_listen.moc"
