/*
 * Exercises AppState's offline article lists, its voice catalogue and voice choices, and the radio
 * reading through it, all against a fake backend. Each test builds an AppStateHarness, sets its
 * routes and stored settings first, then calls load() and drain() before it looks at anything.
 * Actions go through the state, and results are read back from three places that must agree: the
 * state's getters, the read-aloud controller and the harness's store. A QSignalSpy on changed()
 * counts notifications. Two tests release the state and load a second one on the same harness to
 * check what survives a restart.
 */
#include "core/services/offline_store.h"
#include "core/state/app_state.h"
#include "core/state/online_radio_controller.h"
#include "core/state/radio_music_controller.h"
#include "core/state/read_aloud_controller.h"
#include "support/app_state_harness.h"
#include "support/article_ids.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <atomic>
#include <chrono>
#include <memory>

using namespace std::chrono_literals;

// Lets QVariant carry a FakeReply, which addColumn and QFETCH need for the table of failures
// further down. The macro has to stand at global scope, outside the anonymous namespace.
Q_DECLARE_METATYPE(FakeReply)

namespace {

using H = AppStateHarness;

const QByteArray kCatalogPath = "/api/v1/tts/catalog";
const QByteArray kSynthesizePath = "/api/v1/tts/synthesize";

// An article with a Chinese and an English text, published `hoursAgo` before the harness's now.
NewsArticle story(const QString &id, int hoursAgo = 1) {
    NewsArticle::Fields fields;
    fields.id = id;
    fields.category = NewsCategory::tech;
    // Both a packaged cover and a remote image are set, so a kept copy shows which of the two it
    // took.
    fields.coverAsset = QStringLiteral("city.jpg");
    fields.imageUrl = QStringLiteral("https://img.example/") + id + QStringLiteral(".jpg");
    // Counted back in seconds: hoursAgo 5 gives 18000 seconds before kNow.
    fields.publishedAt = H::kNow.addSecs(-3600 * hoursAgo);
    ArticleText chinese;
    chinese.title = QStringLiteral("标题 ") + id;
    chinese.summary = QStringLiteral("摘要 ") + id;
    chinese.paragraphs = {QStringLiteral("第一段 ") + id, QStringLiteral("第二段 ") + id};
    ArticleText english;
    english.title = QStringLiteral("Title ") + id;
    english.summary = QStringLiteral("Summary ") + id;
    english.paragraphs = {QStringLiteral("Text ") + id};
    fields.texts = {{QStringLiteral("zh-CN"), chinese}, {QStringLiteral("en"), english}};
    return NewsArticle(fields);
}

// Keeps the list's order, so comparing the result checks the sorting as well as which articles are
// there.
QStringList offlineIds(const QList<OfflineArticle> &articles) {
    QStringList ids;
    for (const OfflineArticle &article : articles)
        ids.append(article.id);
    return ids;
}

// The list stored for a language, read as the next start reads it.
QList<OfflineArticle> storedList(AppStateHarness &h, AppLanguage language) {
    // A separate OfflineCache reads the store itself, so a test can tell what was written from
    // what the state holds in memory. The language is fixed by the lambda, so a list can be read
    // whichever language the state is in.
    return OfflineCache(h.store(), [language] { return language; }).load();
}

QJsonObject voice(const QString &id) {
    return QJsonObject{{"id", id}, {"label", QStringLiteral("Voice ") + id}, {"gender", "female"}};
}

QJsonObject dialect(const QString &id) {
    return QJsonObject{{"id", id}, {"label", QStringLiteral("Dialect ") + id}, {"style", id}};
}

// Builds one language entry of the catalogue. An empty default leaves its key out altogether
// instead of sending an empty string, while the voices and dialects arrays are present even when
// empty.
QJsonObject language(const QString &code, const QStringList &voices, const QStringList &dialects,
                     const QString &defaultVoice, const QString &defaultDialect = QString()) {
    QJsonArray voiceArray;
    for (const QString &id : voices)
        voiceArray.append(voice(id));
    QJsonArray dialectArray;
    for (const QString &id : dialects)
        dialectArray.append(dialect(id));
    QJsonObject object{{"code", code}, {"voices", voiceArray}, {"dialects", dialectArray}};
    if (!defaultVoice.isEmpty())
        object.insert("defaultVoice", defaultVoice);
    if (!defaultDialect.isEmpty())
        object.insert("defaultDialect", defaultDialect);
    return object;
}

// The service's own catalogue: two Chinese voices and dialects, one English voice, Korean without voices.
QJsonObject serviceCatalog() {
    // The ids differ from the built-in and packaged ones, such as zh-bingtang, so a voice key
    // alone tells which source it came from. Korean is listed but has nothing to offer, which is a
    // different case from a language missing from the list.
    return QJsonObject{
        {"enabled", true},
        {"speed", QJsonObject{{"min", 0.5}, {"max", 3.0}, {"default", 1.0}}},
        {"fallback", false},
        {"languages", QJsonArray{language("zh-CN", {"zh-a", "zh-b"}, {"d-one", "d-two"}, "zh-a", "d-one"),
                                 language("en", {"en-a"}, {}, "en-a"), language("ko", {}, {}, QString())}}};
}

FakeReply catalogReply(const QJsonObject &catalog = serviceCatalog()) {
    // Code 0 with an object as data is what a refresh accepts. The failure rows further down each
    // break one part of this.
    return FakeReply::envelope(0, catalog);
}

FakeReply speechReply() {
    // The audio travels as base64 text, since JSON cannot hold raw bytes.
    return FakeReply::envelope(0,
                               QJsonObject{{"audio", QString::fromLatin1(QByteArray("mp3-bytes").toBase64())},
                                           {"mimeType", "audio/mpeg"},
                                           {"cached", false}});
}

// The result says that the refresh ended within ten seconds, not that it obtained a catalogue: the
// failure test expects true here as well and looks at ttsCatalogError() for the outcome.
bool refreshCatalog(AppState &state) {
    return H::awaitDone(state.refreshTtsCatalog(), 10s);
}

// The radio's speech requests belong to the read-aloud controller, not to the state's started operations:
// wait until they are answered before the state goes.
void settleSpeech(AppStateHarness &h) {
    const auto speechRequests = [&h] { return h.backend.requests("POST", kSynthesizePath).size(); };
    // qWait keeps the event loop running, so requests under way can go out and be answered
    // meanwhile.
    QTest::qWait(200);
    // No count can be -1, so the loop runs at least once. With 3 requests made and no more coming,
    // it notes 3, waits 200 ms, finds 3 again and ends after 400 ms in all; a fourth request
    // during that wait would cause another round.
    qsizetype before = -1;
    while (before != speechRequests()) {
        before = speechRequests();
        QTest::qWait(200);
    }
}

} // namespace

// Qt Test runs each private slot as a test of its own. initTestCase and the slots ending in _data
// are the exceptions: the latter supply the rows for the slot of the same name, which then runs
// once per row.
class AppStateOfflineVoicesTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the tests. Test mode points QStandardPaths at separate locations, so files
    // written there do not mix with the user's own.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // ---- Offline articles ----

    void openedArticleIsKeptOnce() {
        AppStateHarness h;
        // The feed connection is dropped, so the articles in this test are those it builds itself.
        h.backend.route("GET", "/api/v1/feed", FakeReply::closed());
        AppState &state = h.load();
        QVERIFY(h.drain());
        QVERIFY(state.offlineArticles().isEmpty());
        // Created after drain(), so that notifications from loading are not in the counts below,
        // which are exact.
        QSignalSpy spy(&state, &AppState::changed);

        const NewsArticle article = story("a1", 5);
        QVERIFY(H::awaitDone(state.cacheCurrentArticle(article)));
        QCOMPARE(spy.count(), 1);
        QVERIFY(state.isOffline("a1"));
        // An id that was not saved must read as absent, or an isOffline() that answered true for
        // everything would pass.
        QVERIFY(!state.isOffline("a2"));

        // The text of the current language, the packaged cover (there without a network), the two times.
        QCOMPARE(state.offlineArticles().size(), 1);
        const OfflineArticle kept = state.offlineArticles().first();
        QCOMPARE(kept.id, QStringLiteral("a1"));
        QCOMPARE(kept.language, QStringLiteral("zh-CN"));
        QCOMPARE(kept.title, QStringLiteral("标题 a1"));
        QCOMPARE(kept.summary, QStringLiteral("摘要 a1"));
        QCOMPARE(kept.paragraphs, (QStringList{"第一段 a1", "第二段 a1"}));
        QCOMPARE(kept.image, QStringLiteral("assets/images/city.jpg"));
        QCOMPARE(kept.publishedAt, H::kNow.addSecs(-5 * 3600));
        QCOMPARE(kept.savedAt, H::kNow);

        // Opened again later: still one entry, with the later save time.
        h.now = H::kNow.addSecs(600);
        // Saving a known id replaces its entry and still notifies, so the spy goes from 1 to 2
        // while the list stays at one.
        QVERIFY(H::awaitDone(state.cacheCurrentArticle(article)));
        QCOMPARE(spy.count(), 2);
        QCOMPARE(state.offlineArticles().size(), 1);
        QCOMPARE(state.offlineArticles().first().savedAt, H::kNow.addSecs(600));

        // What is stored is what the next start shows.
        h.store().sync();
        // The order matters: the store is synced, the first state is released, and then load()
        // builds the next one from what was stored. From here on the test uses the new state and
        // leaves the old reference alone.
        h.release();
        AppState &again = h.load();
        QVERIFY(h.drain());
        QCOMPARE(offlineIds(again.offlineArticles()), QStringList{"a1"});
        QCOMPARE(again.offlineArticles().first().savedAt, H::kNow.addSecs(600));
    }

    void listStopsAtTwentyNewestFirst() {
        AppStateHarness h;
        h.backend.route("GET", "/api/v1/feed", FakeReply::closed());
        AppState &state = h.load();
        QVERIFY(h.drain());

        // Published one hour apart, saved in an order of their own: the oldest publication goes first.
        QStringList expected;
        for (int i = 0; i < 21; ++i) {
            // 8 and 21 share no factor, so the 21 rounds give each number from 1 to 21 exactly
            // once: 1, 9, 17, 4, 12 and so on. Article 21, the oldest, is saved fourteenth (13 * 8
            // = 104, 104 % 21 = 20, plus 1), and the last one saved is 14. The entry dropped when
            // the list overflows is therefore neither the first nor the last saved, which
            // separates sorting by publication from sorting by save time.
            const int hoursAgo = (i * 8) % 21 + 1;
            QVERIFY(H::awaitDone(state.cacheCurrentArticle(story(QString::number(hoursAgo), hoursAgo))));
        }
        // The ids are the ages in hours, so counting up from 1 to 20 spells the newest-first
        // order.
        for (int hoursAgo = 1; hoursAgo <= 20; ++hoursAgo)
            expected.append(QString::number(hoursAgo));
        QCOMPARE(offlineIds(state.offlineArticles()), expected);
        QVERIFY(!state.isOffline("21"));
        // The limit and the order must hold in the store too, not just in the list shown.
        QCOMPARE(offlineIds(storedList(h, AppLanguage::chinese)), expected);
    }

    void eachLanguageKeepsItsOwnList() {
        AppStateHarness h;
        h.backend.route("GET", "/api/v1/feed", FakeReply::closed());
        AppState &state = h.load();
        QVERIFY(h.drain());
        // One hour apart, so that newest first puts "both" before "zh-only" in the comparisons
        // below.
        QVERIFY(H::awaitDone(state.cacheCurrentArticle(story("both", 2))));
        QVERIFY(H::awaitDone(state.cacheCurrentArticle(story("zh-only", 3))));

        QSignalSpy spy(&state, &AppState::changed);
        state.setLanguage(AppLanguage::english);
        // The list of the new language arrives through an operation that drain() waits for, so the
        // list is checked after it.
        QVERIFY(h.drain());
        QVERIFY(state.offlineArticles().isEmpty());
        QVERIFY(!state.isOffline("both"));
        // The language change itself and the list of the new language each notify.
        QVERIFY(spy.count() >= 2);

        // The same id as the Chinese entry, now saved in English: it gets the English text and an
        // entry in the English list, and the Chinese entry is found unchanged further down.
        QVERIFY(H::awaitDone(state.cacheCurrentArticle(story("both", 2))));
        QCOMPARE(state.offlineArticles().first().title, QStringLiteral("Title both"));
        QCOMPARE(state.offlineArticles().first().language, QStringLiteral("en"));

        // Removing and clearing touch the current language only.
        spy.clear();
        QVERIFY(H::awaitDone(state.removeOfflineArticle("both")));
        QCOMPARE(spy.count(), 1);
        QVERIFY(state.offlineArticles().isEmpty());
        // Read from the store, since an entry removed from memory alone would come back at the
        // next start.
        QVERIFY(storedList(h, AppLanguage::english).isEmpty());

        state.setLanguage(AppLanguage::chinese);
        QVERIFY(h.drain());
        QCOMPARE(offlineIds(state.offlineArticles()), (QStringList{"both", "zh-only"}));
        QCOMPARE(state.offlineArticles().first().title, QStringLiteral("标题 both"));

        QVERIFY(H::awaitDone(state.removeOfflineArticle("zh-only")));
        QCOMPARE(offlineIds(state.offlineArticles()), QStringList{"both"});
        QCOMPARE(offlineIds(storedList(h, AppLanguage::chinese)), QStringList{"both"});

        state.setLanguage(AppLanguage::english);
        QVERIFY(h.drain());
        QVERIFY(H::awaitDone(state.cacheCurrentArticle(story("en-kept"))));
        spy.clear();
        QVERIFY(H::awaitDone(state.clearOfflineArticles()));
        QCOMPARE(spy.count(), 1);
        QVERIFY(state.offlineArticles().isEmpty());
        state.setLanguage(AppLanguage::chinese);
        QVERIFY(h.drain());
        // Clearing the English list has left the Chinese one, which still holds the entry that was
        // not removed earlier.
        QCOMPARE(offlineIds(state.offlineArticles()), QStringList{"both"});
    }

    // ---- Voice catalogue ----

    void catalogueRefreshRunsOneAtATime() {
        AppStateHarness h;
        h.backend.route("GET", "/api/v1/feed", FakeReply::closed());
        // The delay keeps the first refresh waiting for its answer while the second call is made.
        h.backend.route("GET", kCatalogPath, catalogReply().withDelay(300ms));
        AppState &state = h.load();
        QVERIFY(h.drain());
        QSignalSpy spy(&state, &AppState::changed);
        QList<bool> loadingSeen;
        // Records the loading flag at the moment of each signal. The spy gives the number of
        // signals, this list gives what a listener would have read: true at the start, false at
        // the end.
        connect(&state, &AppState::changed, this, [&] { loadingSeen.append(state.ttsCatalogLoading()); });

        // A QCoro task runs at once up to its first suspension, so the loading flag and the first
        // notification can be checked before the event loop turns.
        QCoro::Task<void> first = state.refreshTtsCatalog();
        QVERIFY(state.ttsCatalogLoading());
        QCOMPARE(spy.count(), 1);
        // A second one while the first runs is dropped at once, without a word.
        QCoro::Task<void> second = state.refreshTtsCatalog();
        // Ready straight away means the second call returned without suspending. Sending a request
        // would have left it waiting for the reply.
        QVERIFY(second.isReady());
        QCOMPARE(spy.count(), 1);

        // A task can be moved but not copied, hence the std::move.
        QVERIFY(H::awaitDone(std::move(first)));
        QCOMPARE(h.backend.requests("GET", kCatalogPath).size(), 1);
        QCOMPARE(loadingSeen, (QList<bool>{true, false}));
        QVERIFY(!state.ttsCatalogLoading());
        QVERIFY(!state.ttsCatalogError());
        QVERIFY(state.ttsCatalog());
        QVERIFY(!state.ttsCatalog()->fallback);
        QCOMPARE(state.ttsCatalog()->max, 3.0);
        QCOMPARE(state.currentTtsLanguage()->voices.size(), 2);

        // Once it has ended the next refresh asks again.
        QVERIFY(refreshCatalog(state));
        QCOMPARE(h.backend.requests("GET", kCatalogPath).size(), 2);
    }

    void failingCatalogueFallsBackToThePackagedOne_data() {
        QTest::addColumn<FakeReply>("failure");
        QTest::addColumn<QString>("error");
        // True where the message goes on with text this test does not fix; then the start of the
        // message is compared, not the whole.
        QTest::addColumn<bool>("prefixOnly");
        // The service's own message is expected to reach the user unchanged.
        QTest::newRow("service message")
            << FakeReply::envelope(50301, QJsonValue::Null, "语音服务维护中", 503)
            << QStringLiteral("语音服务维护中") << false;
        // Code 0 reports success, but the data is an array, so the shape of the data has to be
        // checked separately from the code.
        QTest::newRow("data not an object")
            << FakeReply::envelope(0, QJsonArray{}) << QStringLiteral("TTS 目录返回格式错误") << false;
        // The body cannot be parsed, so the message is built on the client side and carries the
        // HTTP status.
        QTest::newRow("not JSON") << FakeReply::raw(502, "<html>bad gateway</html>", "text/html")
                                  << QStringLiteral("语音合成后台返回了非 JSON 响应（HTTP 502）") << false;
        QTest::newRow("connection dropped")
            << FakeReply::closed() << QStringLiteral("无法连接语音合成后台：") << true;
    }

    void failingCatalogueFallsBackToThePackagedOne() {
        QFETCH(FakeReply, failure);
        QFETCH(QString, error);
        QFETCH(bool, prefixOnly);
        AppStateHarness h;
        h.backend.route("GET", "/api/v1/feed", FakeReply::closed());
        // Switched by the test rather than given in turn: a dropped connection is sent again by the client.
        auto serviceUp = std::make_shared<std::atomic<bool>>(false);
        // The handler reads the flag at each request, so a store() by the test takes effect from
        // the next refresh on. The flag is held through a shared pointer that the handler copies,
        // which keeps it alive as long as the route.
        h.backend.route("GET", kCatalogPath, [serviceUp, failure](const FakeRequest &) {
            return serviceUp->load() ? catalogReply() : failure;
        });
        AppState &state = h.load();
        QVERIFY(h.drain());
        QSignalSpy spy(&state, &AppState::changed);

        QVERIFY(refreshCatalog(state));
        // One notification when loading starts and one when it ends, for a failure as for a
        // success.
        QCOMPARE(spy.count(), 2);
        QVERIFY(state.ttsCatalogError());
        if (prefixOnly)
            QVERIFY2(state.ttsCatalogError()->startsWith(error), qPrintable(*state.ttsCatalogError()));
        else
            QCOMPARE(*state.ttsCatalogError(), error);
        // The packaged catalogue: every interface language, Chinese with its six dialects.
        QVERIFY(state.ttsCatalog());
        QVERIFY(state.ttsCatalog()->fallback);
        QCOMPARE(state.ttsCatalog()->languages.size(), 9);
        QCOMPARE(state.currentTtsLanguage()->dialects.size(), 6);
        // This is also the voice used with no catalogue at all. What the packaged catalogue adds
        // is an entry for it, which currentTtsVoice() below can return.
        QCOMPARE(state.currentVoiceKey(), QStringLiteral("zh-bingtang"));
        QCOMPARE(state.currentTtsVoice()->id, QStringLiteral("zh-bingtang"));
        QVERIFY(!state.ttsCatalogLoading());

        // Failing again keeps it, and the error again.
        QVERIFY(refreshCatalog(state));
        QVERIFY(state.ttsCatalog()->fallback);
        // Cutting the message to the expected length lets one comparison serve both the exact rows
        // and the prefix row. With no error set the left side is empty and the comparison fails,
        // since each expected text has characters.
        QCOMPARE(state.ttsCatalogError().value_or(QString()).left(error.size()), error);

        // The service answers: its catalogue replaces the packaged one and the error goes.
        serviceUp->store(true);
        QVERIFY(refreshCatalog(state));
        QVERIFY(!state.ttsCatalogError());
        QVERIFY(!state.ttsCatalog()->fallback);
        QCOMPARE(state.currentVoiceKey(), QStringLiteral("zh-a"));

        // A later failure keeps the service's catalogue, not the packaged one.
        serviceUp->store(false);
        QVERIFY(refreshCatalog(state));
        QCOMPARE(state.ttsCatalogError().value_or(QString()).left(error.size()), error);
        // The packaged catalogue fills in while no service catalogue has been received; it does
        // not replace one that has. The reader's voices therefore do not change because of a
        // passing failure.
        QVERIFY(!state.ttsCatalog()->fallback);
        QCOMPARE(state.currentVoiceKey(), QStringLiteral("zh-a"));
        QCOMPARE(state.readAloud().voiceKey(), QStringLiteral("zh-a"));
    }

    // ---- Voice and dialect selection ----

    void builtInVoicesWithoutCatalogue_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("voice");
        QTest::addColumn<QString>("dialect"); // "" for none
        QTest::newRow("Chinese") << "zh-CN"
                                 << "zh-bingtang"
                                 << "mandarin";
        QTest::newRow("Japanese") << "ja"
                                  << "ja-moli"
                                  << "";
        QTest::newRow("English") << "en"
                                 << "en-mia"
                                 << "";
        QTest::newRow("Spanish") << "es"
                                 << "es-chloe"
                                 << "";
        QTest::newRow("Hindi") << "hi"
                               << "hi-moli"
                               << "";
    }

    void builtInVoicesWithoutCatalogue() {
        QFETCH(QString, code);
        QFETCH(QString, voice);
        QFETCH(QString, dialect);
        AppStateHarness h;
        // Written before load(), so the state starts in this language rather than switching to it.
        h.writeIni("[General]\nsettings.language=" + code.toUtf8() + "\n");
        h.backend.route("GET", "/api/v1/feed", FakeReply::closed());
        AppState &state = h.load();
        QVERIFY(h.drain());
        QCOMPARE(state.language().code(), code);
        QCOMPARE(state.currentVoiceKey(), voice);
        // No dialect becomes an empty string here, to match the "" in the table.
        QCOMPARE(state.currentDialectKey().value_or(QString()), dialect);
        // The controller has them from construction on.
        QCOMPARE(state.readAloud().voiceKey(), voice);
        QCOMPARE(state.readAloud().dialectKey().value_or(QString()), dialect);
        // The keys checked above come from the built-in voices. Looking up the language, voice or
        // dialect entry needs a catalogue, so these three find nothing.
        QVERIFY(!state.currentTtsLanguage());
        QVERIFY(!state.currentTtsVoice());
        QVERIFY(!state.currentTtsDialect());

        // Nothing to choose from yet: the choices are ignored.
        QSignalSpy spy(&state, &AppState::changed);
        // In the Chinese row this is the very voice in use, and it is ignored too: without a
        // catalogue there is no list to check a choice against.
        state.selectTtsVoice("zh-bingtang");
        state.selectTtsDialect("sichuan");
        QCOMPARE(spy.count(), 0);
        QVERIFY(h.store().readVoiceSelections().isEmpty());
        QVERIFY(h.store().readDialectSelections().isEmpty());
    }

    void selectionsAreStoredPerLanguage() {
        AppStateHarness h;
        h.backend.route("GET", "/api/v1/feed", FakeReply::closed());
        h.backend.route("GET", kCatalogPath, catalogReply());
        AppState &state = h.load();
        QVERIFY(h.drain());
        QVERIFY(refreshCatalog(state));
        QCOMPARE(state.currentVoiceKey(), QStringLiteral("zh-a"));
        QCOMPARE(state.currentDialectKey(), std::optional<QString>("d-one"));
        QCOMPARE(state.readAloud().voiceKey(), QStringLiteral("zh-a"));
        QCOMPARE(state.readAloud().dialectKey(), std::optional<QString>("d-one"));

        QSignalSpy spy(&state, &AppState::changed);
        // A selection changes the state, the controller and the store before it returns; the
        // checks that follow do not run the event loop.
        state.selectTtsVoice("zh-b");
        QCOMPARE(spy.count(), 1);
        QCOMPARE(state.currentVoiceKey(), QStringLiteral("zh-b"));
        QCOMPARE(state.currentTtsVoice()->label, QStringLiteral("Voice zh-b"));
        QCOMPARE(state.readAloud().voiceKey(), QStringLiteral("zh-b"));
        QCOMPARE(h.store().readVoiceSelections().value("zh-CN"), QStringLiteral("zh-b"));

        state.selectTtsDialect("d-two");
        QCOMPARE(spy.count(), 2);
        QCOMPARE(state.currentTtsDialect()->id, QStringLiteral("d-two"));
        QCOMPARE(state.readAloud().dialectKey(), std::optional<QString>("d-two"));
        QCOMPARE(h.store().readDialectSelections().value("zh-CN"), QStringLiteral("d-two"));

        // A key the language does not offer records its first one.
        state.selectTtsVoice("nobody");
        // Unlike a choice ignored for want of voices, an unknown key in a language that has some
        // counts as a selection: it notifies and overwrites the stored zh-b with zh-a.
        QCOMPARE(spy.count(), 3);
        QCOMPARE(h.store().readVoiceSelections().value("zh-CN"), QStringLiteral("zh-a"));
        QCOMPARE(state.readAloud().voiceKey(), QStringLiteral("zh-a"));
        // Chosen again so that the stored value differs from the default zh-a; otherwise the
        // checks after the language changes and the restart could not tell a remembered choice
        // from a default.
        state.selectTtsVoice("zh-b");

        // Another language has its own choice; its lack of dialects means none is sent.
        state.setLanguage(AppLanguage::english);
        // The controller has the new language's voice as soon as setLanguage() returns, before
        // drain().
        QCOMPARE(state.readAloud().voiceKey(), QStringLiteral("en-a"));
        QVERIFY(!state.readAloud().dialectKey());
        // The language change has notified already, so the count starts afresh. drain() comes
        // after the check, so the notification for the new language's offline list is not waited
        // for in between.
        spy.clear();
        state.selectTtsDialect("d-two");
        QCOMPARE(spy.count(), 0);
        QVERIFY(!h.store().readDialectSelections().contains("en"));
        QVERIFY(h.drain());

        // A language the catalogue lists without voices speaks with the built-in one.
        state.setLanguage(AppLanguage::korean);
        QCOMPARE(state.currentVoiceKey(), QStringLiteral("ko-moli"));
        // The language has an entry in the catalogue although it has no voice entry, so code must
        // not take one for the other.
        QVERIFY(state.currentTtsLanguage());
        QVERIFY(!state.currentTtsVoice());
        spy.clear();
        // Even the key now in use is ignored, because the catalogue gives Korean no voices to
        // select from.
        state.selectTtsVoice("ko-moli");
        QCOMPARE(spy.count(), 0);
        QVERIFY(h.drain());

        // Back in Chinese the earlier choice is there, and so after a restart once the catalogue is in.
        state.setLanguage(AppLanguage::chinese);
        QCOMPARE(state.readAloud().voiceKey(), QStringLiteral("zh-b"));
        QCOMPARE(state.readAloud().dialectKey(), std::optional<QString>("d-two"));
        QVERIFY(h.drain());
        h.store().sync();
        h.release();
        AppState &again = h.load();
        QVERIFY(h.drain());
        // Until a catalogue is in, the stored zh-b cannot be matched to a voice, so the restarted
        // state speaks with the built-in one. The refresh below brings the choice back.
        QCOMPARE(again.readAloud().voiceKey(), QStringLiteral("zh-bingtang"));
        QVERIFY(refreshCatalog(again));
        QCOMPARE(again.readAloud().voiceKey(), QStringLiteral("zh-b"));
        QCOMPARE(again.readAloud().dialectKey(), std::optional<QString>("d-two"));
    }

    void storedChoicesTheCatalogueNoLongerOffers() {
        AppStateHarness h;
        // Two layers of escaping: the C++ literal writes \" into the file, and the settings reader
        // turns that into a plain quote. The voice value read is a JSON object that maps zh-CN to
        // zh-gone, ko to ko-old and fr to fr-kept.
        h.writeIni("[General]\n"
                   "settings.ttsVoiceSelections=\"{\\\"zh-CN\\\":\\\"zh-gone\\\",\\\"ko\\\":\\\"ko-old\\\","
                   "\\\"fr\\\":\\\"fr-kept\\\"}\"\n"
                   "settings.ttsDialectSelections=\"{\\\"zh-CN\\\":\\\"d-gone\\\",\\\"en\\\":\\\"x\\\"}\"\n");
        h.backend.route("GET", "/api/v1/feed", FakeReply::closed());
        h.backend.route("GET", kCatalogPath, catalogReply());
        AppState &state = h.load();
        QVERIFY(h.drain());
        // Loading alone leaves the stored choices as they are; outdated ones are dealt with when a
        // catalogue arrives.
        QCOMPARE(h.store().readVoiceSelections().value("zh-CN"), QStringLiteral("zh-gone"));
        QVERIFY(refreshCatalog(state));

        // The voice falls back to the default while the choice stays recorded, so it returns with the voice.
        QCOMPARE(state.currentVoiceKey(), QStringLiteral("zh-a"));
        QCOMPARE(state.readAloud().voiceKey(), QStringLiteral("zh-a"));
        // An unknown dialect reads as the language's first one.
        QCOMPARE(state.currentDialectKey(), std::optional<QString>("d-one"));
        // Both maps are read after the refresh, so they show what it kept and what it removed.
        const QMap<QString, QString> voices = h.store().readVoiceSelections();
        const QMap<QString, QString> dialects = h.store().readDialectSelections();
        QCOMPARE(voices.value("zh-CN"), QStringLiteral("zh-gone"));
        // Korean has no voices and no default: its choice goes. French is not in the catalogue: untouched.
        QVERIFY(!voices.contains("ko"));
        QCOMPARE(voices.value("fr"), QStringLiteral("fr-kept"));
        // English has no dialects: its dialect choice goes.
        QCOMPARE(dialects.value("zh-CN"), QStringLiteral("d-gone"));
        QVERIFY(!dialects.contains("en"));
    }

    // ---- Listening through the state ----

    // The radio reads today's stories one after another with the reader's voice, dialect and speed, and
    // the music sinks under each story.
    void radioReadsTodayWithTheChosenVoice() {
        AppStateHarness h;
        // Published 10, 20 and 30 minutes before the harness's now, so all three are recent enough
        // for today's list.
        h.backend.route("GET", "/api/v1/feed",
                        H::feedReply({H::article("r1", "tech", H::kNow.addSecs(-600)),
                                      H::article("r2", "tech", H::kNow.addSecs(-1200)),
                                      H::article("r3", "tech", H::kNow.addSecs(-1800))}));
        h.backend.route("GET", kCatalogPath, catalogReply());
        h.backend.route("POST", kSynthesizePath, speechReply());
        AppState &state = h.load();
        QVERIFY(h.drain());
        // Audio kept from an earlier run could be played without asking the service, and the
        // request checked below would then be missing.
        QVERIFY(H::awaitDone(state.readAloud().clearAudioCache()));
        QVERIFY(refreshCatalog(state));
        state.selectTtsVoice("zh-b");
        state.selectTtsDialect("d-two");
        state.setSpeechRate(1.5);
        const QStringList today = ids(state.todayNews());
        // The playback below uses the positions 0, 1 and 2 of this list.
        QVERIFY(today.size() >= 3);

        QCoro::Task<void> started = state.radio().start();
        // start() creates the music player at once and the speech player follows later. The test
        // tells them apart by this order: front is the music, back is the speech.
        QCOMPARE(h.platform.audioPlayers.size(), size_t(1));
        FakeAudioPlayer *music = h.platform.audioPlayers.front();
        QVERIFY(music->sourceName.startsWith("assets/audio/radio/"));
        // The fake player reports nothing by itself, so the test announces that the music has
        // started.
        music->emitStarted();
        // Speech begins once the synthesize reply is in; qWaitFor runs the event loop until then,
        // for at most five seconds.
        QVERIFY(QTest::qWaitFor([&] { return state.readAloud().isPlaying(); }, 5000));
        QCOMPARE(h.platform.audioPlayers.size(), size_t(2));
        FakeAudioPlayer *speech = h.platform.audioPlayers.back();
        QCOMPARE(state.readAloud().article()->id(), today.at(0));
        QCOMPARE(music->volume(), RadioMusicController::kUnderSpeechVolume);

        const QList<FakeRequest> requests = h.backend.requests("POST", kSynthesizePath);
        // There may be more than one request by now. The first is the one examined, as it was made
        // with the voice, dialect and speed set above.
        QVERIFY(!requests.isEmpty());
        const QJsonObject body = QJsonDocument::fromJson(requests.first().body).object();
        QCOMPARE(body.value("language").toString(), QStringLiteral("zh-CN"));
        QCOMPARE(body.value("voiceKey").toString(), QStringLiteral("zh-b"));
        QCOMPARE(body.value("dialectKey").toString(), QStringLiteral("d-two"));
        QCOMPARE(body.value("speed").toDouble(), 1.5);
        // The speed is applied to the player as well as sent to the service.
        QCOMPARE(speech->rate(), 1.5);

        // Each story played to its end hands over to the next one of today's list.
        for (int i = 1; i <= 2; ++i) {
            // Duration, position and completion are reported by hand, as for a story of two
            // seconds heard to its end. The same speech player serves all the stories, so the
            // pointer taken above stays in use for each round.
            speech->emitDuration(2000);
            speech->emitPosition(2000);
            speech->emitCompleted();
            // The index and the article move on within emitCompleted(), while playing resumes when
            // the next audio is there. That is why the first two are compared at once and the
            // third is waited for.
            QCOMPARE(state.radio().index(), i);
            QCOMPARE(state.readAloud().article()->id(), today.at(i));
            QVERIFY(QTest::qWaitFor([&] { return state.readAloud().isPlaying(); }, 5000));
            QCOMPARE(music->volume(), RadioMusicController::kUnderSpeechVolume);
        }

        // Paused, the music comes back up.
        QCoro::Task<void> paused = state.radio().toggle();
        QVERIFY(!state.readAloud().isPlaying());
        QCOMPARE(music->volume(), RadioMusicController::kBetweenStoriesVolume);

        // The radio is stopped first so that it asks for no further stories; then the state's own
        // operations are drained, and last the speech requests are allowed to finish.
        state.radio().stop();
        QVERIFY(!state.radio().isActive());
        QVERIFY(h.drain());
        settleSpeech(h);
    }
};

// Provides a main() with a QCoreApplication, which gives the tests an event loop without needing a
// display. The .moc include after it is required because a class with Q_OBJECT is defined in this
// source file rather than in a header.
QTEST_GUILESS_MAIN(AppStateOfflineVoicesTest)
#include "tst_app_state_offline_voices.moc"
