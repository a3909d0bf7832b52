/*
 * Runs ReadAloudController against a synthesizer whose answers can be held back or made to fail,
 * an audio player that only records calls, and a cache in a temporary folder. The controller asks
 * for a chunk, caches the bytes and puts them into the player; the tests then report duration,
 * position and completion in the player's place. A released synthesis resumes on the spot, so most
 * tests check results right after a call, without an event loop. The test with the real speech
 * client is the one that has to wait. The player appears only once there is audio to play, so
 * Rig::player() may not be used earlier.
 */
#include "core/services/api_exceptions.h"
#include "core/services/tts_api.h"
#include "core/services/tts_cache.h"
#include "core/state/read_aloud_controller.h"

#include "support/fake_backend.h"
#include "support/fake_platform.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <limits>

#include <coroutine>
#include <memory>
#include <stdexcept>

namespace {

// Holds a synthesis until the test lets it answer; the answer then runs on at once, inside release().
struct Gate {
    // Empty until a synthesis suspends here. There is room for one handle, so a gate serves a
    // single coroutine.
    std::coroutine_handle<> waiter;
    // Never closed again once open, so an answer that has been let go cannot be held a second
    // time.
    bool open = false;
};
// The awaiter is copied by the coroutine machinery, so it only points at its gate.
struct GateAwaiter {
    Gate *gate;
    // An open gate means no suspension at all: the synthesis runs to its end inside the call that
    // started it.
    bool await_ready() const noexcept { return gate->open; }
    void await_suspend(std::coroutine_handle<> handle) const noexcept { gate->waiter = handle; }
    void await_resume() const noexcept {}
};

// A synthesizer that answers "audio:<text>" unless told otherwise, at once or when released.
class FakeSynthesizer : public SpeechSynthesizer {
public:
    // Whatever still waits is let go, so that no coroutine is left suspended (the controllers are gone by
    // then and drop the answers).
    ~FakeSynthesizer() override
    {
        // Releasing an open gate does nothing, so running over all calls is fine. The size is read
        // on each pass, which also covers calls added while an earlier one is let go.
        for (int i = 0; i < calls.size(); ++i)
            release(i);
    }

    struct Call {
        QString text;
        QString language;
        QString voiceKey;
        std::optional<QString> dialectKey;
        double speed = 0;
        // What it answers; change before release() to script a failure.
        QByteArray bytes;
        // Thrown as the speech client's own exception type and checked before otherFailure, so it
        // wins if both are set.
        std::optional<QString> apiFailure;
        std::optional<QString> otherFailure;
        Gate gate;
    };

    // A QCoro task starts running when it is called, so the request is in calls before the caller
    // gets its task back. The parameters are taken by value because the coroutine may still need
    // them after it has suspended.
    QCoro::Task<TtsAudio> synthesize(QString text, QString language, QString voiceKey,
                                     std::optional<QString> dialectKey, double speed) override
    {
        // Owned by both the list and the coroutine, so the address of the gate stays the same when
        // the list grows.
        auto call = std::make_shared<Call>();
        call->text = text;
        call->language = language;
        call->voiceKey = voiceKey;
        call->dialectKey = dialectKey;
        call->speed = speed;
        call->bytes = "audio:" + text.toUtf8();
        // Set before the script runs, so a script can still open or close the gate of a single
        // call.
        call->gate.open = !hold;
        if (script)
            script(*call);
        calls.append(call);
        // Bytes and failures are read after this wait, so a test may change them on a call that is
        // already pending.
        co_await GateAwaiter{&call->gate};
        if (call->apiFailure)
            throw TtsApiException(*call->apiFailure);
        if (call->otherFailure)
            throw std::runtime_error(call->otherFailure->toStdString());
        co_return TtsAudio{call->bytes, QStringLiteral("audio/mpeg"), false};
    }

    // Lets the call at this index answer, and the controller's reaction runs before this returns.
    // The index is the order of the requests, prefetches included; a second release of the same
    // call has no effect.
    void release(int index)
    {
        Gate &gate = calls.at(index)->gate;
        if (gate.open)
            return;
        gate.open = true;
        // The handle is taken out before resuming, because the coroutine may have finished, and
        // its frame be gone, when resume() returns. The reference to the gate stays valid even if
        // new requests are appended meanwhile, since the calls live on the heap.
        if (gate.waiter)
            std::exchange(gate.waiter, {}).resume();
    }
    // The requested texts in order, repeats included, so a list can show a retry or the absence of
    // a second request.
    QStringList texts() const
    {
        QStringList out;
        for (const auto &call : calls)
            out.append(call->text);
        return out;
    }

    // Looked at only when a synthesis begins; switching it later does not release a call that
    // already waits.
    bool hold = false;
    // Called before the request is added to calls, so a script sees only the earlier requests
    // there.
    std::function<void(Call &)> script;
    QList<std::shared_ptr<Call>> calls;
};

ArticleText textOf(const QString &title, const QStringList &paragraphs)
{
    ArticleText text;
    text.title = title;
    // Filled in on purpose: if the controller read it, the expected texts would no longer match.
    text.summary = QStringLiteral("The summary is never read.");
    text.paragraphs = paragraphs;
    return text;
}

// The article has a text in one language only, the one given by code. Loading it in another
// language still works in the tests, but there is no second text to read.
NewsArticle makeArticle(const QString &id, const QString &title, const QStringList &paragraphs,
                        const QString &code = QStringLiteral("en"))
{
    NewsArticle::Fields fields;
    fields.id = id;
    fields.texts = {{code, textOf(title, paragraphs)}};
    return NewsArticle(fields);
}

// Reads as the one chunk "Short.\n\nOne sentence."
NewsArticle shortArticle(const QString &id = QStringLiteral("short"))
{
    return makeArticle(id, QStringLiteral("Short"), {QStringLiteral("One sentence.")});
}

// Three paragraphs of 240 characters ending in "."; read as exactly three chunks:
// "Title.\n\n" + aaa…a., bbb…b., ccc…c.
QString paragraphOf(char letter) { return QString(239, QLatin1Char(letter)) + u'.'; }
// The title with its stop and blank line takes 8 characters, so the first chunk has 248 of the 250
// allowed. A noticeably longer title would push the first paragraph out of that chunk and change
// every expectation built on these three.
NewsArticle threeChunkArticle(const QString &id = QStringLiteral("long"))
{
    return makeArticle(id, QStringLiteral("Title"), {paragraphOf('a'), paragraphOf('b'), paragraphOf('c')});
}
const QString kChunk0 = QStringLiteral("Title.\n\n") + paragraphOf('a');
const QString kChunk1 = paragraphOf('b');
const QString kChunk2 = paragraphOf('c');

// Has to match the bytes FakeSynthesizer fills in by default.
QByteArray audioOf(const QString &chunk) { return "audio:" + chunk.toUtf8(); }

// One controller with its fakes and a cache of its own.
struct Rig {
    // Members are destroyed in reverse order, so the controller, declared last, goes before the
    // player platform, the synthesizer and the cache folder it uses.
    QTemporaryDir dir;
    FakeSynthesizer synth;
    FakePlatform platform;
    // The factory lambda keeps a pointer to this Rig, so the Rig has to stay where it was built.
    ReadAloudController controller{&synth, [this] { return platform.registry.createAudioPlayer(); },
                                   std::make_unique<TtsCache>(dir.path())};

    FakeAudioPlayer &player()
    {
        // Asking too early ends the run with a message instead of reading the front of an empty
        // list.
        if (platform.audioPlayers.empty())
            qFatal("no player was made");
        return *platform.audioPlayers.front();
    }
    bool hasPlayer() const { return !platform.audioPlayers.empty(); }
    // Calls made of the player since the last look.
    QStringList takeCalls()
    {
        // No player counts as no calls, so a test can expect an empty list without knowing whether
        // a player exists.
        if (!hasPlayer())
            return {};
        return std::exchange(player().calls, {});
    }
};

} // namespace

// Lets the optional dialect be a column in the data of cacheKey and textThatIsRead.
Q_DECLARE_METATYPE(std::optional<QString>)

class ReadAloudControllerTest : public QObject {
    Q_OBJECT

private slots:
    // ---- text --------------------------------------------------------------------------------------------

    void splitting_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("chunks");

        // 250 characters is the longest chunk allowed; the rows below sit at or around that limit.
        const QString a250(250, u'a');
        QTest::newRow("empty") << QString() << QStringList();
        QTest::newRow("only blanks") << QStringLiteral(" \n\t ") << QStringList();
        QTest::newRow("short, trimmed") << QStringLiteral("  Hello there.  ") << QStringList{"Hello there."};
        QTest::newRow("exactly 250") << a250 << QStringList{a250};
        QTest::newRow("600 without marks: hard cuts")
            << QString(600, u'x') << QStringList{QString(250, u'x'), QString(250, u'x'), QString(100, u'x')};
        // The "!" at index 202 is the last mark among the first 250 characters, so the first chunk
        // has 203 characters, and the blank after it is trimmed away.
        QTest::newRow("cut behind the last mark of the window")
            << QString(100, u'a') + QStringLiteral(". ") + QString(100, u'b') + QStringLiteral("! ") + QString(100, u'c')
            << QStringList{QString(100, u'a') + QStringLiteral(". ") + QString(100, u'b') + u'!', QString(100, u'c')};
        // The full-width question mark at index 241 ends the first chunk after 242 characters,
        // leaving the last 30.
        QTest::newRow("full-width marks")
            << QString(120, u'中') + u'。' + QString(120, u'文') + u'？' + QString(30, u'字')
            << QStringList{QString(120, u'中') + u'。' + QString(120, u'文') + u'？', QString(30, u'字')};
        // The cut falls behind the line break, which trimming then removes, so it shows in neither
        // chunk.
        QTest::newRow("line break is a mark")
            << QString(200, u'a') + u'\n' + QString(100, u'b')
            << QStringList{QString(200, u'a'), QString(100, u'b')};
        // The first window holds no mark and is cut at 250. The next begins with the stop, its
        // only mark, and so yields a chunk of one character.
        QTest::newRow("only mark is the window's first character")
            << a250 + u'.' + QString(300, u'b')
            << QStringList{a250, QStringLiteral("."), QString(250, u'b'), QString(50, u'b')};
        // The same cuts as in the row above, but the one-character chunk is blank after trimming,
        // and no empty chunk may be returned.
        QTest::newRow("lone line break is dropped")
            << a250 + u'\n' + QString(300, u'b') << QStringList{a250, QString(250, u'b'), QString(50, u'b')};
        // The emoji takes two UTF-16 units, at 249 and 250, so a cut at 250 would go through it.
        // The cut moves back by one and the whole emoji opens the second chunk.
        QTest::newRow("hard cut keeps a surrogate pair whole")
            << QString(249, u'a') + QStringLiteral("😀") + QString(100, u'b')
            << QStringList{QString(249, u'a'), QStringLiteral("😀") + QString(100, u'b')};
    }

    void splitting()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, chunks);
        QCOMPARE(ReadAloudController::splitReadAloudText(text), chunks);
    }

    // Whatever the text, nothing is lost and no chunk breaks the limits.
    void splittingLosesNothing()
    {
        QString text;
        // Mixes Chinese sentences ending in a full stop, English ones without any mark, and a
        // blank line after every seventh, so cuts meet marks of both kinds.
        for (int i = 0; text.size() < 20000; ++i) {
            text += i % 3 == 0 ? QStringLiteral("这是第%1句话，没有什么特别的。").arg(i)
                               : QStringLiteral("Sentence %1 goes on for a while without stopping").arg(i);
            text += i % 7 == 0 ? QStringLiteral("\n\n") : QStringLiteral(" ");
        }
        const QStringList chunks = ReadAloudController::splitReadAloudText(text);
        QString joined;
        for (const QString &chunk : chunks) {
            QVERIFY(!chunk.isEmpty());
            QVERIFY(chunk.size() <= 250);
            QCOMPARE(chunk, chunk.trimmed());
            joined += chunk;
        }
        // Trimming drops blanks at the cuts, so whitespace is removed on both sides; everything
        // else has to come back in the same order.
        const auto squeeze = [](QString s) { return s.remove(QRegularExpression(QStringLiteral("\\s"))); };
        QCOMPARE(squeeze(joined), squeeze(text));
    }

    // Fixed results for fixed input. If the way the key is made changes, audio cached under the
    // old keys is no longer found, which these rows bring to notice.
    void cacheKey_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("voice");
        QTest::addColumn<std::optional<QString>>("dialect");
        QTest::addColumn<QString>("chunk");
        QTest::addColumn<QString>("key");
        QTest::newRow("with dialect") << "zh-CN" << "zh-bingtang" << std::optional<QString>(QStringLiteral("mandarin"))
                                      << "你好。" << "d1052a543179032dad269172c332591e5a7e5041";
        QTest::newRow("no dialect") << "en" << "en-mia" << std::optional<QString>() << "Hello."
                                    << "d93b7e7bebc81145f23ad164dc535f2155e3207e";
    }

    void cacheKey()
    {
        QFETCH(QString, language);
        QFETCH(QString, voice);
        QFETCH(std::optional<QString>, dialect);
        QFETCH(QString, chunk);
        QFETCH(QString, key);
        QCOMPARE(ReadAloudController::cacheKey(language, voice, dialect, chunk), key);
    }

    void formatting_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0 << "00:00";
        QTest::newRow("45") << 45 << "00:45";
        QTest::newRow("61") << 61 << "01:01";
        // The highest estimate load() gives, and still shown in minutes rather than as an hour.
        QTest::newRow("2400") << 2400 << "40:00";
    }

    void formatting()
    {
        QFETCH(int, seconds);
        QFETCH(QString, text);
        QCOMPARE(ReadAloudController::formatSeconds(seconds), text);
    }

    // ---- loading -----------------------------------------------------------------------------------------

    void loadWeighsParagraphsAndEstimates_data()
    {
        QTest::addColumn<QList<int>>("lengths");
        QTest::addColumn<QList<int>>("weights");
        QTest::addColumn<int>("total");
        QTest::newRow("no paragraphs") << QList<int>{} << QList<int>{} << 45;
        // Weights are held between 20 and 800, but the total uses the real lengths: 5005 / 4.2 is
        // 1191.7, rounded to 1192.
        QTest::newRow("5 and 5000") << QList<int>{5, 5000} << QList<int>{20, 800} << 1192; // 5005 / 4.2
        // 21 / 4.2 would be 5 seconds, so the floor of 45 applies; a weight of 21 is just above
        // its own minimum.
        QTest::newRow("below the floor") << QList<int>{21} << QList<int>{21} << 45;
        QTest::newRow("ordinary") << QList<int>{420, 210} << QList<int>{420, 210} << 150;
        // 12000 / 4.2 would be about 2857 seconds, which is held at 2400.
        QTest::newRow("above the ceiling") << QList<int>{6000, 6000} << QList<int>{800, 800} << 2400;
    }

    void loadWeighsParagraphsAndEstimates()
    {
        QFETCH(QList<int>, lengths);
        QFETCH(QList<int>, weights);
        QFETCH(int, total);
        QStringList paragraphs;
        for (int length : lengths)
            paragraphs.append(QString(length, u'p'));

        Rig rig;
        QSignalSpy changed(&rig.controller, &ReadAloudController::changed);
        rig.controller.load(makeArticle(QStringLiteral("w"), QStringLiteral("T"), paragraphs), AppLanguage::english);
        // One load gives one signal, and without the autoplay argument nothing is synthesised.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(rig.controller.paragraphWeights(), weights);
        QCOMPARE(rig.controller.totalSeconds(), total);
        QCOMPARE(rig.controller.formattedTotal(), ReadAloudController::formatSeconds(total));
        QVERIFY(rig.controller.isLoaded());
        QVERIFY(!rig.controller.isPlaying());
        QVERIFY(!rig.controller.isLoading());
        QCOMPARE(rig.controller.activeParagraph(), 0);
        QVERIFY(rig.synth.calls.isEmpty());

        if (weights.isEmpty()) {
            // With no paragraphs there is nowhere to go, so the seek must not signal or divide by
            // a total weight of zero.
            rig.controller.seekToParagraph(3);
            QCOMPARE(changed.count(), 1);
            QCOMPARE(rig.controller.progress(), 0.0);
        }
    }

    void loadingTheSameArticleAgain()
    {
        Rig rig;
        const NewsArticle article = shortArticle();
        rig.controller.load(article, AppLanguage::english);
        QSignalSpy changed(&rig.controller, &ReadAloudController::changed);

        // An equal article built afresh in the same language changes nothing, so the caller need
        // not keep the same object.
        rig.controller.load(shortArticle(), AppLanguage::english);
        QCOMPARE(changed.count(), 0);

        rig.controller.load(article, AppLanguage::english, true);
        // With autoplay set, loading what is already loaded is not ignored: it starts the reading.
        QCOMPARE(rig.synth.calls.size(), 1);
        QVERIFY(rig.controller.isPlaying());

        // Another language of the same article is another text: everything starts over.
        rig.controller.load(article, AppLanguage::german);
        QVERIFY(!rig.controller.isPlaying());
        // The article has only an English text, but the controller still reports the language it
        // was asked for.
        QCOMPARE(rig.controller.language(), std::optional<AppLanguage>(AppLanguage::german));
        QCOMPARE(rig.takeCalls().last(), QStringLiteral("stop"));
    }

    void textThatIsRead_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<std::optional<QString>>("dialect");
        // The title gets the full-width stop for Chinese and a plain one for Japanese. Blanks
        // inside the joined text stay, as around the first paragraph; only the ends of a chunk are
        // trimmed.
        QTest::newRow("zh-CN") << int(AppLanguage::chinese) << "zh-CN" << "标题。\n\n 第一段 \n\n第二段"
                               << std::optional<QString>(QStringLiteral("mandarin"));
        QTest::newRow("ja") << int(AppLanguage::japanese) << "ja" << "标题.\n\n 第一段 \n\n第二段"
                            << std::optional<QString>();
    }

    void textThatIsRead()
    {
        QFETCH(int, language);
        QFETCH(QString, code);
        QFETCH(QString, expected);
        QFETCH(std::optional<QString>, dialect);
        Rig rig;
        rig.controller.setSpeed(1.5);
        // The row with a dialect leaves voice and dialect alone and so checks the controller's
        // defaults; the other sets a voice that has none.
        if (!dialect)
            rig.controller.configure(QStringLiteral("ja-moli"), std::nullopt);
        rig.controller.load(makeArticle(QStringLiteral("t"), QStringLiteral("标题"),
                                        {QStringLiteral(" 第一段 "), QStringLiteral("第二段")}, code),
                            AppLanguage::Value(language));
        rig.controller.play();

        QCOMPARE(rig.synth.calls.size(), 1);
        const FakeSynthesizer::Call &call = *rig.synth.calls.first();
        QCOMPARE(call.text, expected);
        QCOMPARE(call.language, code);
        QCOMPARE(call.voiceKey, dialect ? QStringLiteral("zh-bingtang") : QStringLiteral("ja-moli"));
        QCOMPARE(call.dialectKey, dialect);
        QCOMPARE(call.speed, 1.5);
    }

    // ---- playing -----------------------------------------------------------------------------------------

    void oneChunkArticle()
    {
        Rig rig;
        int completions = 0;
        rig.controller.setOnComplete([&] { ++completions; });
        rig.controller.load(shortArticle(), AppLanguage::english);
        QCOMPARE(rig.controller.totalSeconds(), 45);
        rig.controller.play();

        QVERIFY(rig.controller.isPlaying());
        QVERIFY(!rig.controller.isLoading());
        QCOMPARE(rig.synth.texts(), QStringList{QStringLiteral("Short.\n\nOne sentence.")});
        FakeAudioPlayer &player = rig.player();
        QCOMPARE(player.sourceBytes, audioOf(QStringLiteral("Short.\n\nOne sentence.")));
        // The extension follows the MIME type of the answer, audio/mpeg here.
        QCOMPARE(player.sourceName, QStringLiteral("chunk.mp3"));
        QCOMPARE(player.releaseMode(), AudioPlayer::ReleaseMode::Stop);
        QCOMPARE(player.rate(), 1.0);
        // The source has to be in place before rate and resume. Many tests below compare this list
        // as the sign of a chunk loaded afresh.
        QCOMPARE(rig.takeCalls(), (QStringList{"source", "rate", "resume"}));

        player.emitDuration(4900);
        QCOMPARE(rig.controller.totalSeconds(), 4); // the real length replaces the estimate
        player.emitPosition(2000);
        QCOMPARE(rig.controller.elapsedSeconds(), 2);
        // Measured against the truncated total: 2 of 4 seconds is 0.5, where 2000 of 4900 ms would
        // be about 0.41.
        QCOMPARE(rig.controller.progress(), 0.5);

        player.emitCompleted();
        QVERIFY(!rig.controller.isPlaying());
        QCOMPARE(rig.controller.progress(), 1.0);
        QCOMPARE(rig.controller.elapsedSeconds(), 4);
        QCOMPARE(completions, 1);
        player.emitPosition(4100); // a late report after the end changes nothing
        QCOMPARE(rig.controller.progress(), 1.0);

        // Read to the end: play starts over from the first chunk, from the cache this time.
        rig.controller.play();
        QVERIFY(rig.controller.isPlaying());
        QCOMPARE(rig.controller.progress(), 0.0);
        QCOMPARE(rig.controller.elapsedSeconds(), 0);
        QCOMPARE(rig.synth.calls.size(), 1);
        QCOMPARE(rig.takeCalls(), (QStringList{"source", "rate", "resume"}));
    }

    // The total is the duration in whole seconds, truncated; the elapsed time must never pass it.
    void oneChunkElapsedStaysWithinTotal_data()
    {
        QTest::addColumn<int>("duration");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("elapsed");
        QTest::newRow("2.9 s at 2.7 s") << 2900 << 2700 << 2 << 2;
        QTest::newRow("mp3 padding: end before the duration") << 2116 << 2063 << 2 << 2;
        // 3600 ms alone would give 3 seconds, which is held at the total of 2.
        QTest::newRow("position past the duration") << 2900 << 3600 << 2 << 2;
        // The total truncates to 0 here, so progress has to be found without dividing by it.
        QTest::newRow("under a second") << 600 << 550 << 0 << 0;
        QTest::newRow("inside") << 10000 << 4400 << 10 << 4;
    }

    void oneChunkElapsedStaysWithinTotal()
    {
        QFETCH(int, duration);
        QFETCH(int, position);
        QFETCH(int, total);
        QFETCH(int, elapsed);
        Rig rig;
        rig.controller.load(shortArticle(), AppLanguage::english);
        rig.controller.play();
        rig.player().emitDuration(duration);
        rig.player().emitPosition(position);
        QCOMPARE(rig.controller.totalSeconds(), total);
        QCOMPARE(rig.controller.elapsedSeconds(), elapsed);
        // A NaN would fail here too, since both comparisons with it are false.
        QVERIFY(rig.controller.progress() >= 0 && rig.controller.progress() <= 1);
    }

    void chunksFollowEachOtherFromThePrefetch()
    {
        Rig rig;
        int completions = 0;
        rig.controller.setOnComplete([&] { ++completions; });
        rig.controller.load(threeChunkArticle(), AppLanguage::english);
        const int total = rig.controller.totalSeconds();
        rig.controller.play();

        QCOMPARE(rig.controller.chunks(), (QStringList{kChunk0, kChunk1, kChunk2}));
        // The next chunk is asked for as soon as the first plays.
        QCOMPARE(rig.synth.texts(), (QStringList{kChunk0, kChunk1}));
        FakeAudioPlayer &player = rig.player();
        QCOMPARE(player.sourceBytes, audioOf(kChunk0));

        QCOMPARE(total, 171); // 720 characters of paragraphs / 4.2
        player.emitDuration(10000);
        player.emitPosition(4000);
        // Each chunk counts as an equal share: 4000 of 10000 ms is 0.4 of the first of three.
        QCOMPARE(rig.controller.progress(), 0.4 / 3);
        // With several chunks the estimate stays in use: 0.4 / 3 of 171 is 22.8, rounded to 23
        // seconds.
        QCOMPARE(rig.controller.elapsedSeconds(), 23);

        // The next chunk was prefetched, so the change of source happens within this call and
        // nothing waits.
        player.emitCompleted();
        QCOMPARE(rig.controller.chunkIndex(), 1);
        QCOMPARE(player.sourceBytes, audioOf(kChunk1));
        QVERIFY(rig.controller.isPlaying());
        QCOMPARE(rig.synth.texts(), (QStringList{kChunk0, kChunk1, kChunk2}));
        player.emitDuration(8000);
        player.emitPosition(2000);
        // One finished chunk plus 2000 of 8000 ms in the second makes 1.25 shares of three.
        QCOMPARE(rig.controller.progress(), 1.25 / 3);

        player.emitCompleted();
        QCOMPARE(player.sourceBytes, audioOf(kChunk2));
        // Nothing follows the last chunk, so playing it starts no further prefetch.
        QCOMPARE(rig.synth.calls.size(), 3);
        QCOMPARE(completions, 0);

        player.emitCompleted();
        QCOMPARE(completions, 1);
        QCOMPARE(rig.controller.progress(), 1.0);
        QCOMPARE(rig.controller.elapsedSeconds(), total);
        QVERIFY(!rig.controller.isPlaying());
    }

    void chunkEndWaitsForAPrefetchStillUnderWay()
    {
        Rig rig;
        rig.synth.hold = true;
        rig.controller.load(threeChunkArticle(), AppLanguage::english);
        rig.controller.play();
        QVERIFY(rig.controller.isLoading());
        // Playing chunk 0 starts the prefetch of chunk 1, which is held as well and becomes call
        // 1.
        rig.synth.release(0);
        QCOMPARE(rig.synth.calls.size(), 2);
        rig.takeCalls();

        // The end of chunk 0 finds the prefetch unfinished. The controller has to wait for that
        // request and start playing when it answers.
        rig.player().emitCompleted();
        QCOMPARE(rig.synth.calls.size(), 2); // no second request for the chunk already asked for
        QCOMPARE(rig.takeCalls(), QStringList());
        rig.synth.release(1);
        QCOMPARE(rig.player().sourceBytes, audioOf(kChunk1));
        QCOMPARE(rig.takeCalls(), (QStringList{"source", "rate", "resume"}));
        QVERIFY(rig.controller.isPlaying());
    }

    void failedPrefetchIsFetchedAgainQuietly()
    {
        Rig rig;
        int failures = 1;
        rig.synth.script = [&](FakeSynthesizer::Call &call) {
            // The counter is touched only for chunk 1, so its first request fails and the second
            // succeeds.
            if (call.text == kChunk1 && failures-- > 0)
                call.apiFailure = QStringLiteral("busy");
        };
        rig.controller.load(threeChunkArticle(), AppLanguage::english);
        rig.controller.play();
        // A failed prefetch stays unreported, because the chunk being played is not affected by
        // it.
        QVERIFY(!rig.controller.error());

        rig.player().emitCompleted();
        QCOMPARE(rig.synth.texts(), (QStringList{kChunk0, kChunk1, kChunk1, kChunk2}));
        QCOMPARE(rig.player().sourceBytes, audioOf(kChunk1));
        QVERIFY(!rig.controller.error());
        QVERIFY(rig.controller.isPlaying());
    }

    // After chunk 1 failed, trying again must fetch and play chunk 1, not replay chunk 0.
    void retryAfterAFailedChunkPlaysThatChunk()
    {
        Rig rig;
        bool broken = true;
        rig.synth.script = [&](FakeSynthesizer::Call &call) {
            // Fails both the prefetch of chunk 1 and the second try made when chunk 0 ends; only
            // the latter is shown as an error.
            if (call.text == kChunk1 && broken)
                call.apiFailure = QStringLiteral("合成失败");
        };
        rig.controller.load(threeChunkArticle(), AppLanguage::english);
        rig.controller.play();
        rig.player().emitDuration(10000);
        rig.player().emitPosition(9000);
        rig.player().emitCompleted();

        QCOMPARE(rig.controller.error(), std::optional<QString>(QStringLiteral("合成失败")));
        QVERIFY(!rig.controller.isPlaying());
        QVERIFY(!rig.controller.isLoading());
        QCOMPARE(rig.controller.chunks().size(), 3);
        const double progressAtFailure = rig.controller.progress();
        QVERIFY(progressAtFailure > 0);
        rig.takeCalls();

        broken = false;
        rig.controller.play();
        // The first three requests were chunk 0 and two failed tries for chunk 1, so the retry
        // starts at index 3. Chunk 2 is the prefetch that follows.
        QCOMPARE(rig.synth.texts().mid(3), (QStringList{kChunk1, kChunk2}));
        QCOMPARE(rig.controller.chunkIndex(), 1);
        QCOMPARE(rig.player().sourceBytes, audioOf(kChunk1));
        QCOMPARE(rig.takeCalls(), (QStringList{"source", "rate", "resume"}));
        QVERIFY(rig.controller.isPlaying());
        QVERIFY(!rig.controller.error());
        // The retry keeps the place of the failure, so the displayed progress does not jump.
        QCOMPARE(rig.controller.progress(), progressAtFailure);
    }

    void failureMessages_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        // Messages of the speech client are shown as they are, while any other exception gets a
        // prefix. Empty audio is no exception at all; the controller has to notice it itself.
        QTest::newRow("speech client") << "api" << "语音合成返回了空音频";
        QTest::newRow("anything else") << "other" << "朗读合成失败：disk on fire";
        QTest::newRow("empty audio") << "empty" << "语音后台返回了空音频";
    }

    void failureMessages()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        Rig rig;
        rig.synth.script = [&](FakeSynthesizer::Call &call) {
            if (kind == u"api")
                call.apiFailure = QStringLiteral("语音合成返回了空音频");
            else if (kind == u"other")
                call.otherFailure = QStringLiteral("disk on fire");
            else
                call.bytes.clear();
        };
        rig.controller.load(shortArticle(), AppLanguage::english);
        QSignalSpy changed(&rig.controller, &ReadAloudController::changed);
        rig.controller.play();

        QCOMPARE(rig.controller.error(), std::optional<QString>(message));
        QVERIFY(!rig.controller.isPlaying());
        QVERIFY(!rig.controller.isLoading());
        QVERIFY(rig.controller.isLoaded());
        // Both the start of loading and the failure have to be announced, or a view bound to the
        // signal would miss one of them.
        QVERIFY(changed.count() >= 2);
        // The player is created only when there is audio for it, and a failed synthesis never gets
        // that far.
        QVERIFY(!rig.hasPlayer());
        // Nothing broken is cached: the next attempt asks the service again.
        rig.synth.script = nullptr;
        rig.controller.play();
        QCOMPARE(rig.synth.calls.size(), 2);
        QVERIFY(rig.controller.isPlaying());
        QVERIFY(!rig.controller.error());
    }

    void playerFailures()
    {
        {
            FakeSynthesizer synth;
            QTemporaryDir dir;
            // The factory yields no player. The synthesis has succeeded by then, so this has to be
            // reported as a playback error and end both playing and loading.
            ReadAloudController controller(&synth, [] { return std::unique_ptr<AudioPlayer>(); },
                                           std::make_unique<TtsCache>(dir.path()));
            controller.load(shortArticle(), AppLanguage::english);
            controller.play();
            QVERIFY(controller.error().value_or(QString()).startsWith(QStringLiteral("音频播放失败：")));
            QVERIFY(!controller.isPlaying());
            QVERIFY(!controller.isLoading());
        }

        Rig rig;
        rig.controller.load(threeChunkArticle(), AppLanguage::english);
        rig.controller.play();
        // Moves on to chunk 1, so the retry below shows that the chunk index survives a player
        // failure.
        rig.player().emitCompleted();
        rig.takeCalls();
        rig.player().emitFailure(QStringLiteral("decoder"));
        QCOMPARE(rig.controller.error(), std::optional<QString>(QStringLiteral("音频播放失败：decoder")));
        QVERIFY(!rig.controller.isPlaying());
        // Trying again puts the same chunk into the player afresh.
        rig.controller.play();
        QCOMPARE(rig.controller.chunkIndex(), 1);
        QCOMPARE(rig.takeCalls(), (QStringList{"source", "rate", "resume"}));
        QVERIFY(rig.controller.isPlaying());
    }

    // ---- stale work --------------------------------------------------------------------------------------

    void answersOfAnEndedPipelineAreDropped_data()
    {
        QTest::addColumn<QString>("interruption");
        QTest::addColumn<bool>("fails");
        QTest::newRow("stop, audio") << "stop" << false;
        QTest::newRow("stop, failure") << "stop" << true;
        QTest::newRow("other article, audio") << "load" << false;
        QTest::newRow("other article, failure") << "load" << true;
    }

    void answersOfAnEndedPipelineAreDropped()
    {
        QFETCH(QString, interruption);
        QFETCH(bool, fails);
        Rig rig;
        rig.synth.hold = true;
        rig.controller.load(shortArticle(), AppLanguage::english);
        rig.controller.play();
        QVERIFY(rig.controller.isLoading());

        if (interruption == u"stop")
            rig.controller.stop();
        else
            rig.controller.load(threeChunkArticle(), AppLanguage::english);
        // The interruption ends the loading state at once, although the synthesis is still held.
        QVERIFY(!rig.controller.isLoading());

        // Created after the interruption, so it counts only what the late answer causes, which has
        // to be nothing.
        QSignalSpy changed(&rig.controller, &ReadAloudController::changed);
        if (fails)
            rig.synth.calls.first()->apiFailure = QStringLiteral("late failure");
        rig.synth.release(0);
        QCOMPARE(changed.count(), 0);
        QVERIFY(!rig.controller.error());
        QVERIFY(!rig.controller.isPlaying());
        QVERIFY(!rig.hasPlayer());
    }

    // ---- pausing -----------------------------------------------------------------------------------------

    void pauseWhilePreparingHoldsUntilPlay()
    {
        Rig rig;
        rig.synth.hold = true;
        rig.controller.load(shortArticle(), AppLanguage::english);
        rig.controller.play();
        // Nothing plays yet, so the controller has to remember the pause until the audio arrives.
        rig.controller.pause();
        QVERIFY(!rig.controller.isPlaying());

        rig.synth.release(0);
        QVERIFY(!rig.controller.isLoading());
        QVERIFY(!rig.controller.isPlaying());
        QCOMPARE(rig.takeCalls(), (QStringList{"source", "rate"})); // loaded, not started

        rig.controller.play();
        QVERIFY(rig.controller.isPlaying());
        // The chunk is already in the player, so only resume is needed; another source call would
        // start it over.
        QCOMPARE(rig.takeCalls(), QStringList{"resume"});
    }

    void playAfterPauseWhilePreparingStillPlays()
    {
        Rig rig;
        rig.synth.hold = true;
        rig.controller.load(shortArticle(), AppLanguage::english);
        rig.controller.play();
        rig.controller.pause();
        rig.controller.play(); // still loading: no second request, but the pause is taken back
        QCOMPARE(rig.synth.calls.size(), 1);

        rig.synth.release(0);
        QVERIFY(rig.controller.isPlaying());
        QCOMPARE(rig.takeCalls(), (QStringList{"source", "rate", "resume"}));
    }

    void pauseAtAChunkBoundaryHolds()
    {
        Rig rig;
        rig.synth.hold = true;
        rig.controller.load(threeChunkArticle(), AppLanguage::english);
        rig.controller.play();
        rig.synth.release(0);
        // Chunk 0 has ended and chunk 1 is not there yet, so the pause falls into the gap between
        // them.
        rig.player().emitCompleted(); // chunk 1 is still being fetched
        rig.controller.pause();
        rig.takeCalls();

        rig.synth.release(1);
        QCOMPARE(rig.player().sourceBytes, audioOf(kChunk1));
        QVERIFY(!rig.controller.isPlaying());
        QVERIFY(!rig.takeCalls().contains(QStringLiteral("resume")));
        rig.controller.play();
        QVERIFY(rig.controller.isPlaying());
        QCOMPARE(rig.takeCalls(), QStringList{"resume"});
    }

    void playWhileLoadingDoesNothing()
    {
        Rig rig;
        rig.synth.hold = true;
        rig.controller.load(shortArticle(), AppLanguage::english);
        rig.controller.play();
        QSignalSpy changed(&rig.controller, &ReadAloudController::changed);
        rig.controller.play();
        // While a chunk is being prepared, toggle() does not pause; like play(), it leaves the
        // running request alone.
        rig.controller.toggle();
        QCOMPARE(rig.synth.calls.size(), 1);
        QCOMPARE(changed.count(), 0);
    }

    // ---- voice, speed and cache --------------------------------------------------------------------------

    void configureVoiceAndDialect()
    {
        Rig rig;
        rig.controller.load(shortArticle(), AppLanguage::english);
        rig.controller.play();
        rig.player().emitDuration(3000);
        rig.player().emitPosition(1000);
        QSignalSpy changed(&rig.controller, &ReadAloudController::changed);

        // These are the default voice and dialect, so setting them again changes nothing and must
        // not interrupt the reading.
        rig.controller.configure(QStringLiteral("zh-bingtang"), QStringLiteral("mandarin"));
        QCOMPARE(changed.count(), 0);

        rig.takeCalls();
        rig.controller.configure(QStringLiteral("en-mia"), std::nullopt);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(rig.takeCalls(), QStringList{"stop"});
        QVERIFY(!rig.controller.isPlaying());
        QCOMPARE(rig.controller.progress(), 0.0);
        QCOMPARE(rig.controller.elapsedSeconds(), 0);
        // The 3 seconds reported by the player belonged to the old voice's audio, so the estimate
        // comes back.
        QCOMPARE(rig.controller.totalSeconds(), 45);

        // The chunk is cached under the old voice only: the new voice is synthesised.
        rig.controller.play();
        QCOMPARE(rig.synth.calls.size(), 2);
        QCOMPARE(rig.synth.calls.last()->voiceKey, QStringLiteral("en-mia"));
        QCOMPARE(rig.synth.calls.last()->dialectKey, std::optional<QString>());
        QVERIFY(rig.controller.isPlaying());
    }

    void aNewVoiceIsNotServedFromThePrefetch()
    {
        Rig rig;
        rig.controller.load(threeChunkArticle(), AppLanguage::english);
        rig.controller.play();
        // Chunk 1 is now at hand in the default voice; that is the audio which must not be used
        // below.
        QCOMPARE(rig.synth.texts(), (QStringList{kChunk0, kChunk1}));

        // Another voice, then the reader moves on to the second chunk: it is spoken with the new voice.
        rig.controller.configure(QStringLiteral("en-mia"), std::nullopt);
        rig.controller.seekToFraction(0.5);
        rig.controller.play();
        QCOMPARE(rig.controller.chunkIndex(), 1);
        QVERIFY(rig.controller.isPlaying());
        // Two requests in the old voice, then chunk 1 and the prefetch of chunk 2 in the new one.
        // Half of three chunks is 1.5, so reading starts in chunk 1 and chunk 0 is not asked for
        // again.
        QCOMPARE(rig.synth.calls.size(), 4);
        QCOMPARE(rig.synth.calls.at(2)->text, kChunk1);
        QCOMPARE(rig.synth.calls.at(2)->voiceKey, QStringLiteral("en-mia"));
        QCOMPARE(rig.synth.calls.at(3)->text, kChunk2);
        QCOMPARE(rig.synth.calls.at(3)->voiceKey, QStringLiteral("en-mia"));
    }

    void speed_data()
    {
        QTest::addColumn<double>("rate");
        QTest::addColumn<double>("speed");
        QTest::newRow("too fast") << 3.0 << 2.0;
        QTest::newRow("too slow") << 0.5 << 0.75;
        QTest::newRow("inside") << 1.25 << 1.25;
        // NaN cannot be ordered, so clamping to 0.75 and 2.0 would not help; it falls back to
        // normal speed. Infinity is clamped like any other value.
        QTest::newRow("not a number") << std::nan("") << 1.0;
        QTest::newRow("negative infinity") << -std::numeric_limits<double>::infinity() << 0.75;
    }

    void speed()
    {
        QFETCH(double, rate);
        QFETCH(double, speed);
        Rig rig;
        rig.controller.load(shortArticle(), AppLanguage::english);
        rig.controller.setSpeed(rate);
        QCOMPARE(rig.controller.speed(), speed);
        rig.controller.play();
        QCOMPARE(rig.synth.calls.first()->speed, speed);
        QCOMPARE(rig.player().rate(), speed);

        // During playback the new speed goes straight to the player, without waiting for the next
        // chunk.
        rig.controller.setSpeed(1.0);
        QCOMPARE(rig.player().rate(), 1.0);
    }

    // The speed is not part of the cache key: audio made at one speed serves every other.
    void cachedAudioServesEverySpeed()
    {
        Rig rig;
        rig.controller.load(shortArticle(), AppLanguage::english);
        rig.controller.play();
        rig.controller.stop();
        rig.controller.setSpeed(1.75);
        rig.controller.play();
        // The second play comes from the cache although the speed has changed; the new speed is
        // applied as the player's rate.
        QCOMPARE(rig.synth.calls.size(), 1);
        QVERIFY(rig.controller.isPlaying());
        QCOMPARE(rig.player().rate(), 1.75);

        // Another controller over the same cache folder finds it too.
        FakeSynthesizer other;
        FakePlatform platform;
        // It has a TtsCache object of its own and shares only the folder, so a hit has to come
        // from disk.
        ReadAloudController second(&other, [&] { return platform.registry.createAudioPlayer(); },
                                   std::make_unique<TtsCache>(rig.dir.path()));
        second.load(shortArticle(), AppLanguage::english);
        second.play();
        QVERIFY(other.calls.isEmpty());
        QVERIFY(second.isPlaying());
    }

    void clearAudioCache()
    {
        Rig rig;
        rig.controller.load(shortArticle(), AppLanguage::english);
        rig.controller.play();
        rig.takeCalls();
        QSignalSpy changed(&rig.controller, &ReadAloudController::changed);
        // Clearing also stops the reading, and the next play() has to ask the synthesizer again.
        rig.controller.clearAudioCache();
        QCOMPARE(changed.count(), 1);
        QCOMPARE(rig.takeCalls(), QStringList{"stop"});
        QVERIFY(!rig.controller.isPlaying());

        rig.controller.play();
        QCOMPARE(rig.synth.calls.size(), 2);
        QVERIFY(rig.controller.isPlaying());
    }

    // ---- moving around -----------------------------------------------------------------------------------

    void skip()
    {
        Rig rig;
        rig.controller.load(shortArticle(), AppLanguage::english);
        rig.controller.play();
        rig.player().emitDuration(30000);
        rig.player().emitPosition(4000);

        // 4 - 10 would be -6 seconds and is held at 0. The skip forward below is held in the same
        // way: 27 + 10 gives 30, the length of the audio.
        rig.controller.skip(-10);
        QCOMPARE(rig.controller.elapsedSeconds(), 0);
        QCOMPARE(rig.controller.progress(), 0.0);
        QCOMPARE(rig.player().position(), 0);

        rig.player().emitPosition(27000);
        rig.controller.skip(10);
        QCOMPARE(rig.controller.elapsedSeconds(), 30);
        QCOMPARE(rig.controller.progress(), 1.0);
        QCOMPARE(rig.player().position(), 30000);

        // Counted from the clamped position, so 30 - 5 gives 25 seconds.
        rig.controller.skip(-5);
        QCOMPARE(rig.controller.elapsedSeconds(), 25);
        QCOMPARE(rig.player().position(), 25000);
    }

    void seekInAOneChunkText()
    {
        Rig rig;
        rig.controller.load(shortArticle(), AppLanguage::english);
        rig.controller.seekToFraction(0.5); // nothing loaded yet: only the counters move
        // Half of the estimated 45 seconds is 22.5, rounded to 23.
        QCOMPARE(rig.controller.elapsedSeconds(), 23);
        QVERIFY(!rig.hasPlayer());

        rig.controller.play();
        rig.player().emitDuration(20000);
        rig.takeCalls();
        rig.controller.seekToFraction(0.25);
        // Now the real duration counts: a quarter of 20000 ms.
        QCOMPARE(rig.player().position(), 5000);
        QCOMPARE(rig.controller.elapsedSeconds(), 5);
        QVERIFY(rig.controller.isPlaying());

        rig.controller.seekToFraction(1.7);
        QCOMPARE(rig.controller.progress(), 1.0);
        QVERIFY(!rig.controller.isPlaying());
        // The two seeks are those to 0.25 and to the end. A fraction above 1 is held at 1, and
        // arriving at the end pauses the player.
        QCOMPARE(rig.takeCalls(), (QStringList{"seek", "seek", "pause"}));
    }

    void seekInALongTextWhilePlaying()
    {
        Rig rig;
        rig.controller.load(threeChunkArticle(), AppLanguage::english);
        rig.controller.play();
        rig.takeCalls();

        // 0.7 of three chunks is 2.1, hence index 2. Chunk 2 was not prefetched, only chunk 1 was,
        // so it is fetched here.
        rig.controller.seekToFraction(0.7); // falls in chunk 2
        QCOMPARE(rig.controller.chunkIndex(), 2);
        QCOMPARE(rig.player().sourceBytes, audioOf(kChunk2));
        QVERIFY(rig.controller.isPlaying());
        QCOMPARE(rig.takeCalls(), (QStringList{"stop", "source", "rate", "resume"}));
        // The new chunk is played from its start, as the call list shows no seek, yet progress
        // keeps the requested value until the player reports.
        QCOMPARE(rig.controller.progress(), 0.7);

        rig.player().emitDuration(10000);
        rig.controller.seekToFraction(0.8); // the same chunk: the player moves within it
        QCOMPARE(rig.takeCalls(), QStringList{"seek"});
        // 0.8 of three chunks is 2.4, so the player goes to 0.4 of the 10000 ms.
        QCOMPARE(rig.player().position(), 4000);

        // That was the last chunk: its end finishes the article.
        rig.player().emitCompleted();
        QVERIFY(!rig.controller.isPlaying());
        QCOMPARE(rig.controller.progress(), 1.0);
    }

    // The article body seeks to a tapped paragraph and then plays.
    void seekToParagraphThenPlay()
    {
        Rig rig;
        rig.controller.load(threeChunkArticle(), AppLanguage::english);
        rig.controller.seekToParagraph(2);
        // Paragraph starts are placed by weight: two paragraphs of 240 lie before the third, out
        // of 720 in all.
        QCOMPARE(rig.controller.progress(), 480.0 / 720.0);
        // A position exactly on a border belongs to the paragraph that ends there, so this is 1
        // and not 2 until reading moves on.
        QCOMPARE(rig.controller.activeParagraph(), 1);
        rig.controller.play();
        // Two thirds of three chunks is exactly 2, so chunk 2 is the first one requested and the
        // earlier chunks are passed over.
        QCOMPARE(rig.synth.texts().first(), kChunk2);
        QCOMPARE(rig.controller.chunkIndex(), 2);
        QVERIFY(rig.controller.isPlaying());

        // Paused inside a chunk, a seek waits for the next play().
        rig.controller.pause();
        rig.takeCalls();
        rig.controller.seekToParagraph(0);
        // The old chunk stays in the player untouched; play() then has to see that it no longer
        // fits and load chunk 0 instead of resuming.
        QCOMPARE(rig.takeCalls(), QStringList());
        rig.controller.play();
        QCOMPARE(rig.controller.chunkIndex(), 0);
        QCOMPARE(rig.player().sourceBytes, audioOf(kChunk0));
        QCOMPARE(rig.controller.progress(), 0.0);
    }

    void activeParagraph_data()
    {
        QTest::addColumn<double>("fraction");
        QTest::addColumn<int>("paragraph");
        QTest::newRow("start") << 0.0 << 0;
        QTest::newRow("end of the first") << 1.0 / 3 << 0;
        QTest::newRow("into the second") << 0.34 << 1;
        // The full fraction has to give the last index, 2, and not one past it.
        QTest::newRow("end") << 1.0 << 2;
    }

    void activeParagraph()
    {
        QFETCH(double, fraction);
        QFETCH(int, paragraph);
        Rig rig;
        rig.controller.load(threeChunkArticle(), AppLanguage::english);
        rig.controller.seekToFraction(fraction);
        QCOMPARE(rig.controller.activeParagraph(), paragraph);
    }

    // ---- with the real speech client -------------------------------------------------------------------

    void throughTheSpeechClient()
    {
        using namespace std::chrono_literals;
        FakeBackend backend;
        backend.route("POST", "/api/v1/tts/synthesize",
                      FakeReply::envelope(0, QJsonObject{{"audio", QStringLiteral("SUQzBA==")}, {"mimeType", "audio/wav"}}));
        TtsApiClient client(backend.baseUrl(), 2s, {});
        QTemporaryDir dir;
        FakePlatform platform;
        ReadAloudController controller(&client, [&] { return platform.registry.createAudioPlayer(); },
                                       std::make_unique<TtsCache>(dir.path()));
        controller.load(shortArticle(), AppLanguage::english);
        controller.play();
        // The request goes over HTTP, so play() returns before the answer, and the retrying check
        // below runs the event loop until it arrives.
        QVERIFY(controller.isLoading());
        QTRY_VERIFY(controller.isPlaying());

        FakeAudioPlayer &player = *platform.audioPlayers.front();
        QCOMPARE(player.sourceBytes, QByteArray("ID3\x04", 4));
        // The MIME type of the reply is audio/wav, so the name ends in wav here.
        QCOMPARE(player.sourceName, QStringLiteral("chunk.wav"));
        const QJsonObject body =
            QJsonDocument::fromJson(backend.requests("POST", "/api/v1/tts/synthesize").first().body).object();
        QCOMPARE(body.value("text").toString(), QStringLiteral("Short.\n\nOne sentence."));
        QCOMPARE(body.value("voiceKey").toString(), QStringLiteral("zh-bingtang"));

        // Cached as received: the next reading needs no request and plays at once.
        controller.stop();
        controller.play();
        // Checked without waiting: cached audio has to start inside play() itself. The text is a
        // single chunk, so no prefetch adds to the one request counted next.
        QVERIFY(controller.isPlaying());
        QCOMPARE(backend.requests().size(), 1);
        QCOMPARE(player.sourceBytes, QByteArray("ID3\x04", 4));
    }

    // The controller lives for the whole run, but a late answer must not touch one that has gone.
    void answerAfterTheControllerHasGone()
    {
        // Declared outside the block, so the synthesizer and its pending call outlive the
        // controller.
        FakeSynthesizer synth;
        synth.hold = true;
        QTemporaryDir dir;
        FakePlatform platform;
        {
            ReadAloudController controller(&synth, [&] { return platform.registry.createAudioPlayer(); },
                                           std::make_unique<TtsCache>(dir.path()));
            controller.load(threeChunkArticle(), AppLanguage::english);
            controller.play();
            synth.release(0); // chunk 0 plays, chunk 1 is being fetched
            QCOMPARE(synth.calls.size(), 2);
        }
        // Resumes a coroutine chain whose controller is already destroyed. It has to notice that
        // before it touches the controller, its cache or its player.
        synth.release(1);
        // Only chunk 0 reached the cache: the late answer was left alone.
        QCOMPARE(QDir(dir.filePath(TtsCache::folderName())).entryList(QDir::Files).size(), 1);
    }

    // ---- the completion hook -----------------------------------------------------------------------------

    void completionHookSurvivesLoadButNotLoadArticle()
    {
        Rig rig;
        QStringList heard;
        // Reads the article at the moment of completion, so the finished article must still be the
        // loaded one when the hook runs.
        rig.controller.setOnComplete([&] { heard.append(rig.controller.article()->id()); });
        rig.controller.load(shortArticle(QStringLiteral("one")), AppLanguage::english, true);
        rig.player().emitCompleted();
        rig.controller.load(shortArticle(QStringLiteral("two")), AppLanguage::english, true);
        rig.player().emitCompleted();
        QCOMPARE(heard, (QStringList{"one", "two"}));

        // loadArticle() drops the hook while load() keeps it, so only load() suits a caller that
        // wants to hear about the following stories as well.
        rig.controller.loadArticle(shortArticle(QStringLiteral("three")), AppLanguage::english);
        QVERIFY(!rig.controller.hasOnComplete());
        rig.controller.play();
        rig.player().emitCompleted();
        // Still two entries: the third article was read to its end without the hook being called.
        QCOMPARE(heard.size(), 2);
    }

    // The radio's hook loads the next story from inside the completion.
    void completionHookMayLoadTheNextStory()
    {
        Rig rig;
        // load() replaces article, chunks and progress while the controller is still handling the
        // completion. The hook therefore has to come last there, as any state written after it
        // would overwrite the new story's.
        rig.controller.setOnComplete([&] {
            rig.controller.load(threeChunkArticle(QStringLiteral("next")), AppLanguage::english, true);
        });
        rig.controller.load(shortArticle(), AppLanguage::english, true);
        rig.player().emitCompleted();
        QCOMPARE(rig.controller.article()->id(), QStringLiteral("next"));
        QVERIFY(rig.controller.isPlaying());
        QCOMPARE(rig.player().sourceBytes, audioOf(kChunk0));
    }
};

QTEST_GUILESS_MAIN(ReadAloudControllerTest)
#include "tst_read_aloud_controller.moc"
