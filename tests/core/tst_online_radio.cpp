/*
 * Exercises OnlineRadioController with its RadioMusicController and a real ReadAloudController,
 * while the speech service and the audio players are fakes driven by the test. A test starts the
 * radio, answers the music player with emitStarted() or a failure, lets the synthesizer answer,
 * and ends a story with a completion event, which makes the radio load the next one. Checks placed
 * directly after such an event rely on the controllers reacting inside the call; steps that need
 * the event loop are waited for with qWaitFor(). With stories and a music player, start() stays
 * pending until the music answers, stop() is called or the patience runs out.
 */
#include "core/services/api_exceptions.h"
#include "core/services/tts_api.h"
#include "core/services/tts_cache.h"
#include "core/state/online_radio_controller.h"
#include "core/state/radio_music_controller.h"
#include "core/state/read_aloud_controller.h"

#include "support/fake_platform.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <coroutine>
#include <memory>

namespace {

// A synthesis the test answers when it likes: at once (the default) or on release().
class HeldSynthesizer : public SpeechSynthesizer {
public:
    // One request as the test sees it. It is held by shared_ptr both in calls and in the
    // coroutine, so it lives until both let go. failure is read only after the gate opens, so a
    // test may still set it on a waiting call, as musicDucksUnderSpeech() does with calls[1].
    struct Call {
        QString text;
        bool open = true;
        std::optional<QString> failure;
        std::coroutine_handle<> waiter;
    };
    // Awaiter that suspends the synthesis while open is false. An open call passes without
    // suspending, so with hold unset synthesize() reaches its result inside the call.
    struct Gate {
        Call *call;
        bool await_ready() const noexcept { return call->open; }
        // Keeps the handle of the suspended synthesis for release(); as long as it is null there
        // is nothing to resume.
        void await_suspend(std::coroutine_handle<> handle) const noexcept { call->waiter = handle; }
        void await_resume() const noexcept {}
    };

    // Records the request, waits at the gate, then throws or returns. The audio is the text behind
    // "audio:", so the bytes in the player tell which story was synthesized: the text "Poems."
    // gives "audio:Poems.".
    QCoro::Task<TtsAudio> synthesize(QString text, QString, QString, std::optional<QString>, double) override
    {
        auto call = std::make_shared<Call>();
        call->text = text;
        // hold is read once, here. Clearing it later does not open calls that already wait; those
        // still need release().
        call->open = !hold;
        // The exchange empties failNext, so one setting fails one call and the call after it is
        // unaffected.
        call->failure = failNext ? std::exchange(failNext, std::nullopt) : std::nullopt;
        // Appended before the wait, so calls.size() shows that a request has arrived even while it
        // is held.
        calls.append(call);
        co_await Gate{call.get()};
        if (call->failure)
            throw TtsApiException(*call->failure);
        co_return TtsAudio{"audio:" + text.toUtf8(), QStringLiteral("audio/mpeg"), false};
    }

    // Answers the call at this position in calls, counted from 0 in order of arrival.
    void release(int index)
    {
        Call &call = *calls.at(index);
        call.open = true;
        // The handle is taken out before resuming, because a coroutine may be resumed only while
        // it is suspended. A second release() of the same call finds no waiter and does nothing.
        if (call.waiter)
            std::exchange(call.waiter, {}).resume();
    }

    bool hold = false;
    std::optional<QString> failNext;
    QList<std::shared_ptr<Call>> calls;
};

// Builds an article with one English paragraph. A Chinese title adds a zh-CN text that copies the
// English one and differs only in its title, so a test about the language has just the title to go
// by.
NewsArticle story(const QString &id, const QString &title, NewsCategory category = NewsCategory::culture,
                  const QString &chineseTitle = QString())
{
    NewsArticle::Fields fields;
    fields.id = id;
    fields.category = category;
    ArticleText english;
    english.title = title;
    english.paragraphs = {QStringLiteral("A short paragraph about ") + id + u'.'};
    fields.texts = {{QStringLiteral("en"), english}};
    if (!chineseTitle.isEmpty()) {
        ArticleText chinese = english;
        chinese.title = chineseTitle;
        fields.texts.append({QStringLiteral("zh-CN"), chinese});
    }
    return NewsArticle(fields);
}

// The radio with a real read-aloud controller over fake players: speech and music each from a registry of
// their own, so a test always knows which player is which.
struct Rig {
    // Declaration order is construction order: the synthesizer, platforms, stories and language
    // come before the controllers that point to them or reach them through this, and readAloud
    // comes before radio. Destruction runs in reverse, so the radio goes before the controller it
    // points to, and the cache directory goes last.
    QTemporaryDir cacheDir;
    HeldSynthesizer synth;
    FakePlatform speechPlatform;
    FakePlatform musicPlatform;
    // The radio reads this through a lambda, so a test can replace the list during a run.
    QList<NewsArticle> today;
    AppLanguage language = AppLanguage::english;
    ReadAloudController readAloud;
    OnlineRadioController radio;

    explicit Rig(QList<NewsArticle> stories)
        : today(std::move(stories)),
          readAloud(&synth, [this] { return speechPlatform.registry.createAudioPlayer(); },
                    std::make_unique<TtsCache>(cacheDir.path())),
          radio(&readAloud, [this] { return today; }, [this] { return language; },
                [this] { return musicPlatform.registry.createAudioPlayer(); })
    {
    }

    // Null until the radio has asked for a player, which is how a test can tell that none was
    // created.
    FakeAudioPlayer *music() const
    {
        return musicPlatform.audioPlayers.empty() ? nullptr : musicPlatform.audioPlayers.front();
    }
    FakeAudioPlayer *speech() const
    {
        return speechPlatform.audioPlayers.empty() ? nullptr : speechPlatform.audioPlayers.front();
    }
    // Id of the article loaded in the reader, whether or not it is playing; empty when none is
    // loaded.
    QString spokenId() const { return readAloud.article() ? readAloud.article()->id() : QString(); }

    // start() up to the point where the music has started and the first story has been handed on.
    void startRunning()
    {
        // Pending until the music answers, so emitStarted() has to come before the readiness
        // check.
        QCoro::Task<void> started = radio.start();
        QVERIFY(music());
        music()->emitStarted();
        QVERIFY(started.isReady());
        QVERIFY(waitForSpeech());
    }
    // Speech audio has been put into the player and is meant to play.
    bool waitForSpeech()
    {
        // Runs the event loop for at most 2000 ms. The player is checked first because callers use
        // speech() without a null check afterwards.
        return QTest::qWaitFor([this] { return speech() && readAloud.isPlaying(); }, 2000);
    }
    // The speech player reaches the end of the story's (one-chunk) audio.
    void finishStory()
    {
        // Duration and position are both 3000, so playback stands at the end when the completion
        // arrives.
        speech()->emitDuration(3000);
        speech()->emitPosition(3000);
        speech()->emitCompleted();
    }
};

QList<NewsArticle> threeStories()
{
    return {story("s1", "Museum opens a new wing"), story("s2", "Library hours extended"),
            story("s3", "Garden festival returns")};
}

} // namespace

// Keeps no state between tests: a slot that needs a radio builds its own, so counts of calls and
// signals start from zero.
class OnlineRadioTest : public QObject {
    Q_OBJECT

private slots:
    // Where a title holds a term, its category leads to another loop, so a pass proves that the
    // title decided. The other rows fall back to the category.
    void loopForAStory_data()
    {
        QTest::addColumn<NewsArticle>("article");
        QTest::addColumn<AppLanguage>("language");
        QTest::addColumn<QString>("asset");
        const QString energy = RadioMusicController::kEnergyLoop;
        const QString focus = RadioMusicController::kFocusLoop;
        const QString world = RadioMusicController::kWorldLoop;
        const QString calm = RadioMusicController::kCalmLoop;
        const AppLanguage en = AppLanguage::english;
        QTest::newRow("champion beats category") << story("a", "Champion of chess", NewsCategory::tech) << en << energy;
        // "Finally" contains "final": terms match inside words, not only as whole words.
        QTest::newRow("final inside a word") << story("a", "Finally, spring", NewsCategory::culture) << en << energy;
        QTest::newRow("case ignored") << story("a", "LEAGUE TABLE", NewsCategory::health) << en << energy;
        // The letters "ai" in "said" are enough for the focus loop, where culture alone would give
        // calm.
        QTest::newRow("ai inside said") << story("a", "Mayor said no", NewsCategory::culture) << en << focus;
        // "Tech" stands before "final" in the title, so the kind of term decides and not its
        // position.
        QTest::newRow("energy term wins over focus term")
            << story("a", "Tech firms in the final", NewsCategory::culture) << en << energy;
        QTest::newRow("chinese focus term") << story("a", "x", NewsCategory::culture, "股市收涨")
                                            << AppLanguage(AppLanguage::chinese) << focus;
        // Only the Chinese title holds an energy term. The next row asks for the same story in
        // English and gets calm, the loop of its category.
        QTest::newRow("title of the language asked")
            << story("a", "Quiet evening", NewsCategory::culture, "冠军归来") << AppLanguage(AppLanguage::chinese)
            << energy;
        QTest::newRow("same story in english") << story("a", "Quiet evening", NewsCategory::culture, "冠军归来")
                                               << en << calm;
        // From here the category decides: sports gives energy, business and tech give focus, world
        // and china give the world loop, culture and health give calm.
        QTest::newRow("sports") << story("a", "Runners go west", NewsCategory::sports) << en << energy;
        QTest::newRow("business") << story("a", "Quarterly numbers", NewsCategory::business) << en << focus;
        QTest::newRow("tech") << story("a", "New phones", NewsCategory::tech) << en << focus;
        QTest::newRow("world") << story("a", "Summit opens", NewsCategory::world) << en << world;
        QTest::newRow("china") << story("a", "Rivers rise", NewsCategory::china) << en << world;
        QTest::newRow("culture") << story("a", "Museum opens", NewsCategory::culture) << en << calm;
        QTest::newRow("health") << story("a", "Sleep better", NewsCategory::health) << en << calm;
    }

    void loopForAStory()
    {
        QFETCH(NewsArticle, article);
        QFETCH(AppLanguage, language);
        QFETCH(QString, asset);
        // Called on the class, so the choice can be tested without a controller or a player.
        QCOMPARE(RadioMusicController::assetFor(article, language), asset);
    }

    // An empty playlist ends start() at once. One change is signalled, but no music player is
    // created and no completion hook is left on the reader.
    void startWithoutStoriesStaysStopped()
    {
        Rig rig({});
        QSignalSpy changed(&rig.radio, &OnlineRadioController::changed);
        QCoro::Task<void> started = rig.radio.start();
        QVERIFY(started.isReady());
        QCOMPARE(changed.count(), 1);
        QVERIFY(!rig.radio.isActive());
        QCOMPARE(rig.radio.length(), 0);
        QVERIFY(!rig.radio.current());
        QVERIFY(!rig.music());
        QVERIFY(!rig.readAloud.isLoaded());
        QVERIFY(!rig.readAloud.hasOnComplete());
    }

    // The speech waits for the music, and the screens hear of the running radio only after both.
    void startWaitsForTheMusicThenReads()
    {
        Rig rig(threeStories());
        QSignalSpy changed(&rig.radio, &OnlineRadioController::changed);
        QCoro::Task<void> started = rig.radio.start();
        QVERIFY(!started.isReady());
        QVERIFY(rig.music());
        QCOMPARE(rig.music()->sourceName, QStringLiteral("assets/audio/radio/calm.wav"));
        QCOMPARE(rig.music()->releaseMode(), AudioPlayer::ReleaseMode::Loop);
        // The music is at its lower volume before any speech, so the first story does not begin
        // under loud music.
        QCOMPARE(rig.music()->volume(), RadioMusicController::kUnderSpeechVolume);
        // The player has been told to play but has not confirmed it, and that confirmation is what
        // the pending task waits for.
        QCOMPARE(rig.music()->calls, (QStringList{"source", "play"}));
        QVERIFY(!rig.readAloud.isLoaded());
        QCOMPARE(changed.count(), 0);
        // The completion hook is in place before the first story is loaded, so the end of that
        // story cannot be missed.
        QVERIFY(rig.readAloud.hasOnComplete());

        rig.music()->emitStarted();
        QVERIFY(started.isReady());
        QCOMPARE(changed.count(), 1);
        QVERIFY(rig.radio.isActive());
        QCOMPARE(rig.radio.index(), 0);
        QCOMPARE(rig.spokenId(), QStringLiteral("s1"));
        QVERIFY(rig.waitForSpeech());
        QCOMPARE(rig.synth.calls.size(), 1);
        // The title is spoken first, closed with a full stop that the title itself does not have.
        QVERIFY(rig.synth.calls.first()->text.startsWith(QLatin1String("Museum opens a new wing.")));
    }

    // A music player that never says whether it runs holds the radio up only for a while.
    void startGoesOnWhenTheMusicNeverAnswers()
    {
        Rig rig(threeStories());
        QElapsedTimer waited;
        waited.start();
        QCoro::Task<void> started = rig.radio.start();
        // emitStarted() is never sent, so the patience has to finish the task; the 4000 ms limit
        // must stay above kStartPatience.
        QVERIFY(QTest::qWaitFor([&] { return started.isReady(); }, 4000));
        // The lower bound leaves a tenth of the patience as slack for timers that fire a little
        // early.
        QVERIFY2(waited.elapsed() >= RadioMusicController::kStartPatience.count() * 9 / 10, qPrintable(QString::number(waited.elapsed())));
        QCOMPARE(rig.spokenId(), QStringLiteral("s1"));
        QVERIFY(rig.music()->calls.contains(QStringLiteral("play")));
    }

    // A music failure counts as an answer too: start() completes on it and the stories are read
    // without music.
    void failingMusicLeavesTheRadioRunning()
    {
        Rig rig(threeStories());
        QCoro::Task<void> started = rig.radio.start();
        rig.music()->emitFailure(QStringLiteral("no sound"));
        QVERIFY(started.isReady());
        QVERIFY(!rig.radio.music()->isPlaying());
        QVERIFY(rig.radio.isActive());
        QVERIFY(rig.waitForSpeech());

        // The next story with the same mood tries its loop again instead of assuming it plays.
        rig.radio.next();
        // Both stories lead to the calm loop. A loop that plays is left alone, as
        // sameMoodKeepsTheLoopRunning() shows, so the second "play" proves that the failure was
        // remembered.
        QCOMPARE(rig.music()->calls.count(QStringLiteral("play")), 2);
        QVERIFY(rig.radio.music()->isPlaying());
    }

    // Stopped while the music was starting: the emptied playlist must not be read from afterwards.
    void stopWhileTheMusicStarts()
    {
        Rig rig(threeStories());
        QCoro::Task<void> started = rig.radio.start();
        // stop() itself completes the pending start(), so its caller does not have to sit out the
        // patience.
        rig.radio.stop();
        QVERIFY(started.isReady());
        // A late confirmation must not bring the stopped run back. The short wait gives queued
        // work a chance to show up before the checks.
        rig.music()->emitStarted();
        QTest::qWait(20);
        QVERIFY(!rig.readAloud.isLoaded());
        QVERIFY(rig.synth.calls.isEmpty());
        QVERIFY(!rig.radio.isActive());
        QCOMPARE(rig.radio.length(), 0);
        QVERIFY(!rig.readAloud.hasOnComplete());
        QVERIFY(!rig.radio.music()->isPlaying());
        QVERIFY(!rig.radio.music()->currentAsset());
    }

    // The synthesizer still holds the first story when the radio stops. Its late audio must be
    // dropped, neither played nor reported as an error.
    void stopWhileAStoryIsPrepared()
    {
        Rig rig(threeStories());
        rig.synth.hold = true;
        QCoro::Task<void> started = rig.radio.start();
        rig.music()->emitStarted();
        QVERIFY(QTest::qWaitFor([&] { return rig.synth.calls.size() == 1; }, 2000));
        QVERIFY(rig.readAloud.isLoading());

        rig.radio.stop();
        rig.synth.release(0);
        QTest::qWait(20);
        QVERIFY(!rig.readAloud.isPlaying());
        QVERIFY(!rig.readAloud.error());
        // Either no speech player was made or it was never told to resume; both count as not
        // played.
        QVERIFY(!rig.speech() || !rig.speech()->calls.contains(QStringLiteral("resume")));
        QVERIFY(!rig.readAloud.hasOnComplete());
        QCOMPARE(rig.music()->calls.last(), QStringLiteral("stop"));
    }

    // The end of one story leads to the next, round the playlist, for as long as the radio runs.
    void storiesFollowEachOtherRoundThePlaylist()
    {
        Rig rig(threeStories());
        rig.startRunning();
        QSignalSpy changed(&rig.radio, &OnlineRadioController::changed);
        // The run begins at s1. Three completions lead back to s1 and the fourth to s2, hence
        // index 1 and four changes, one per story.
        const QStringList expected = {"s2", "s3", "s1", "s2"};
        for (const QString &id : expected) {
            rig.finishStory();
            // The next story is loaded within the completion event; only its audio has to be
            // waited for.
            QCOMPARE(rig.spokenId(), id);
            QVERIFY(rig.waitForSpeech());
        }
        QCOMPARE(rig.radio.index(), 1);
        QCOMPARE(changed.count(), 4);
        // The playlist was taken at the start; later news does not change the run.
        rig.today = {story("late", "Late news")};
        rig.finishStory();
        QCOMPARE(rig.spokenId(), QStringLiteral("s3"));
        QCOMPARE(rig.radio.length(), 3);

        rig.radio.stop();
        QVERIFY(!rig.readAloud.isPlaying());
        const QString before = rig.spokenId();
        // A completion that arrives after stop() must not move on to another story.
        rig.finishStory();
        QCOMPARE(rig.spokenId(), before);
    }

    void nextAndPreviousWrap()
    {
        Rig rig(threeStories());
        QSignalSpy changed(&rig.radio, &OnlineRadioController::changed);
        // Without a running radio both calls do nothing: no change is signalled and no story is
        // loaded.
        rig.radio.next();
        rig.radio.previous();
        QCOMPARE(changed.count(), 0);
        QVERIFY(!rig.readAloud.isLoaded());

        rig.startRunning();
        // Wraps from index 0 to 2, the last of three stories; the next() below wraps from 2 to 0.
        rig.radio.previous();
        QCOMPARE(rig.radio.index(), 2);
        QCOMPARE(rig.spokenId(), QStringLiteral("s3"));
        rig.radio.next();
        QCOMPARE(rig.radio.index(), 0);
        QCOMPARE(rig.spokenId(), QStringLiteral("s1"));
        // Goes from 0 to 1, 2 and back to 0, with no wait for speech between the presses.
        rig.radio.next();
        rig.radio.next();
        rig.radio.next();
        QCOMPARE(rig.radio.index(), 0);
        // Quick presses leave only the last story playing.
        QVERIFY(rig.waitForSpeech());
        // Leaves time for audio of the skipped stories to arrive; the bytes below then show whose
        // speech the player really holds.
        QTest::qWait(20);
        QCOMPARE(rig.spokenId(), QStringLiteral("s1"));
        QVERIFY(rig.speech()->sourceBytes.startsWith("audio:Museum opens"));
    }

    void sameMoodKeepsTheLoopRunning()
    {
        // t1 and t2 both lead to the focus loop and c1 to calm, so the loop should change once, at
        // the second next().
        Rig rig({story("t1", "Phones", NewsCategory::tech), story("t2", "Laptops", NewsCategory::tech),
                 story("c1", "Poems", NewsCategory::culture)});
        rig.startRunning();
        QCOMPARE(rig.music()->calls, (QStringList{"source", "play"}));
        rig.radio.next();
        QCOMPARE(rig.music()->calls, (QStringList{"source", "play"}));
        rig.radio.next();
        // For a new mood the same player gets a new source and is started again.
        QCOMPARE(rig.music()->calls, (QStringList{"source", "play", "source", "play"}));
        QCOMPARE(rig.music()->sourceName, QStringLiteral("assets/audio/radio/calm.wav"));
    }

    // Music lowered while a story is prepared or read, raised between stories and while paused or failed.
    void musicDucksUnderSpeech()
    {
        Rig rig(threeStories());
        // Held so that the volume can be checked while the story is still being prepared.
        rig.synth.hold = true;
        QCoro::Task<void> started = rig.radio.start();
        rig.music()->emitStarted();
        QVERIFY(QTest::qWaitFor([&] { return rig.synth.calls.size() == 1; }, 2000));
        QCOMPARE(rig.music()->volume(), RadioMusicController::kUnderSpeechVolume);
        rig.synth.release(0);
        QVERIFY(rig.waitForSpeech());
        QCOMPARE(rig.music()->volume(), RadioMusicController::kUnderSpeechVolume);

        // Between stories: the next one is on its way, held by the synthesizer.
        rig.finishStory();
        QVERIFY(QTest::qWaitFor([&] { return rig.synth.calls.size() == 2; }, 2000));
        QCOMPARE(rig.music()->volume(), RadioMusicController::kUnderSpeechVolume);
        // Set on the waiting call itself: failNext is read when a request arrives, so it would be
        // too late for this one.
        rig.synth.calls[1]->failure = QStringLiteral("语音服务暂不可用");
        rig.synth.release(1);
        QVERIFY(QTest::qWaitFor([&] { return rig.readAloud.error().has_value(); }, 2000));
        QCOMPARE(rig.music()->volume(), RadioMusicController::kBetweenStoriesVolume);

        // Retry reads the failed story again.
        rig.synth.hold = false;
        // hold has to be cleared before this, because the retry makes a new request that would
        // otherwise wait at the gate.
        QCoro::Task<void> retried = rig.radio.retry();
        QVERIFY(rig.waitForSpeech());
        QCOMPARE(rig.spokenId(), QStringLiteral("s2"));
        // The three requests are s1, the failed s2 and s2 again.
        QCOMPARE(rig.synth.calls.size(), 3);
        QCOMPARE(rig.music()->volume(), RadioMusicController::kUnderSpeechVolume);

        // Pausing raises the music and pauses it; resuming lowers it again.
        QCoro::Task<void> paused = rig.radio.toggle();
        // On a running radio toggle() pauses and resumes. The player gets "pause" and "resume"
        // instead of a new source, and the radio is still active afterwards.
        QVERIFY(!rig.readAloud.isPlaying());
        QVERIFY(!rig.radio.music()->isPlaying());
        QCOMPARE(rig.music()->calls.last(), QStringLiteral("pause"));
        QCOMPARE(rig.music()->volume(), RadioMusicController::kBetweenStoriesVolume);
        QCoro::Task<void> resumed = rig.radio.toggle();
        QVERIFY(rig.readAloud.isPlaying());
        QVERIFY(rig.radio.music()->isPlaying());
        QCOMPARE(rig.music()->calls.last(), QStringLiteral("resume"));
        QCOMPARE(rig.music()->volume(), RadioMusicController::kUnderSpeechVolume);
        QVERIFY(rig.radio.isActive());
    }

    void musicSwitchedOff()
    {
        // e1 leads to the energy loop, c1 and c2 to calm, so a change of loop is visible in
        // currentAsset().
        Rig rig({story("e1", "Cup final tonight", NewsCategory::sports), story("c1", "Poems"),
                 story("c2", "Sculptures")});
        rig.startRunning();
        RadioMusicController *music = rig.radio.music();
        QCOMPARE(music->currentAsset(), std::optional<QString>(RadioMusicController::kEnergyLoop));

        music->setEnabled(false);
        QVERIFY(!music->isPlaying());
        QCOMPARE(rig.music()->calls.last(), QStringLiteral("pause"));
        // Stories go on without choosing a loop.
        rig.finishStory();
        QCOMPARE(rig.spokenId(), QStringLiteral("c1"));
        QVERIFY(rig.waitForSpeech());
        // c1 would have picked calm. While the music is off the asset stays at energy and the
        // player gets no new source.
        QCOMPARE(music->currentAsset(), std::optional<QString>(RadioMusicController::kEnergyLoop));
        QCOMPARE(rig.music()->calls.count(QStringLiteral("source")), 1);

        // On again: the last chosen loop resumes until the next story picks its own.
        music->setEnabled(true);
        QVERIFY(music->isPlaying());
        QCOMPARE(rig.music()->calls.last(), QStringLiteral("resume"));
        // Moves from c1 to c2, the first story chosen with the music on again, so the loop now
        // changes to calm.
        rig.radio.next();
        QCOMPARE(music->currentAsset(), std::optional<QString>(RadioMusicController::kCalmLoop));
        QCOMPARE(rig.music()->sourceName, QStringLiteral("assets/audio/radio/calm.wav"));
    }

    // With an empty player factory there is no music to wait for: start() is ready on return and
    // the story is read.
    void noMusicPlayerAvailable()
    {
        QTemporaryDir dir;
        HeldSynthesizer synth;
        FakePlatform speech;
        ReadAloudController readAloud(&synth, [&] { return speech.registry.createAudioPlayer(); },
                                      std::make_unique<TtsCache>(dir.path()));
        // Rig always supplies a music factory, so the controllers are built by hand here, in the
        // same order for the same lifetimes.
        OnlineRadioController radio(&readAloud, [] { return threeStories(); },
                                    [] { return AppLanguage(AppLanguage::english); }, nullptr);
        QCoro::Task<void> started = radio.start();
        QVERIFY(started.isReady());
        QVERIFY(!radio.music()->isPlaying());
        QVERIFY(radio.isActive());
        QVERIFY(QTest::qWaitFor([&] { return readAloud.isPlaying(); }, 2000));
        // Both calls have to be accepted without a player and must not make isPlaying() true.
        radio.music()->resume();
        radio.music()->duck(true);
        QVERIFY(!radio.music()->isPlaying());
    }

    // The reader taking the controller over for an article ends the radio's hold on it; a plain load
    // by someone else does not.
    void completionHookAndOtherLoads()
    {
        Rig rig(threeStories());
        rig.startRunning();
        // The hook survives load(), so the end of this unrelated story still moves the radio on,
        // from index 0 to s2 at index 1.
        rig.readAloud.load(story("other", "Another story"), AppLanguage::english, true);
        QVERIFY(rig.readAloud.hasOnComplete());
        QVERIFY(rig.waitForSpeech());
        rig.finishStory();
        QCOMPARE(rig.spokenId(), QStringLiteral("s2"));

        // loadArticle() removes the hook. The end of this article therefore leaves it loaded and
        // the radio's index at 1.
        rig.readAloud.loadArticle(story("mine", "The reader's story"), AppLanguage::english);
        QVERIFY(!rig.readAloud.hasOnComplete());
        QCoro::Task<void> playing = rig.readAloud.play();
        QVERIFY(rig.waitForSpeech());
        rig.finishStory();
        QCOMPARE(rig.spokenId(), QStringLiteral("mine"));
        QCOMPARE(rig.radio.index(), 1);
    }

    void toggleAndRetryStartAStoppedRadio()
    {
        Rig rig(threeStories());
        QCoro::Task<void> toggled = rig.radio.toggle();
        // The radio counts as active while start() is still waiting for the music.
        QVERIFY(rig.radio.isActive());
        rig.music()->emitStarted();
        QVERIFY(toggled.isReady());
        QVERIFY(rig.waitForSpeech());
        rig.radio.stop();
        QVERIFY(!rig.radio.isActive());
        QVERIFY(!rig.readAloud.isPlaying());

        // Changed between two runs: the radio asks for the language through its lambda, so the
        // second run must read in Chinese.
        rig.language = AppLanguage::chinese;
        QCoro::Task<void> retried = rig.radio.retry();
        QVERIFY(rig.radio.isActive());
        rig.music()->emitStarted();
        QVERIFY(retried.isReady());
        QCOMPARE(rig.readAloud.language(), std::optional<AppLanguage>(AppLanguage::chinese));
        // A restart begins again at the first story.
        QCOMPARE(rig.spokenId(), QStringLiteral("s1"));
    }
};

// Runs on a QCoreApplication without a GUI, whose event loop serves the waits above. The moc
// output is included because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(OnlineRadioTest)
#include "tst_online_radio.moc"
