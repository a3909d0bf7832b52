/*
 * Checks what an AppState does when the reader changes a setting, switches the language, finishes
 * onboarding or clears the cache. Except where a switch has to hit a running refresh, the tests
 * let the start-up work finish with drain(), act, and then compare the getters, the store and the
 * count of changed(). Routed articles carry their language in the id, so a list of ids shows which
 * refresh supplied it. Restart tests call release() and load() on the same harness, and must not
 * use a state reference taken before the release.
 */
#include "core/services/secure_token_store.h"
#include "core/state/app_state.h"
#include "core/state/online_radio_controller.h"
#include "core/state/read_aloud_controller.h"
#include "support/app_state_harness.h"
#include "support/article_ids.h"

#include <QPixmap>
#include <QPixmapCache>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <chrono>

using namespace std::chrono_literals;

namespace {

using H = AppStateHarness;

// Chinese and English feeds of their own; each article carries the text of its feed's language only.
void routeTwoLanguages(FakeBackend &backend, std::chrono::milliseconds chineseDelay = 0ms) {
    // The handler runs for each request, so one route serves both languages: "zh-CN" yields zh1 to
    // zh3, and another code is its own prefix, so "en" yields en1 to en3.
    backend.route("GET", "/api/v1/feed", [chineseDelay](const FakeRequest &request) {
        const QString lang = H::queryValue(request, "lang");
        const QString prefix = lang == "zh-CN" ? QStringLiteral("zh") : lang;
        QJsonArray items;
        for (int i = 1; i <= 3; ++i)
            items.append(H::article(prefix + QString::number(i)));
        // The delay applies to Chinese alone, so a test can hold the start-up refresh open while
        // the English feed still answers without a delay.
        return H::feedReply(items).withDelay(lang == "zh-CN" ? chineseDelay : 0ms);
    });
}

int feedRequestsFor(const FakeBackend &backend, const QString &lang) {
    // The log mixes the requests of both languages, so they have to be told apart by their "lang"
    // parameter.
    int count = 0;
    for (const FakeRequest &request : backend.requests("GET", "/api/v1/feed"))
        count += H::queryValue(request, "lang") == lang ? 1 : 0;
    return count;
}

} // namespace

// The radio's speech requests belong to the read-aloud controller, not to the state's started operations:
// wait until they are answered before the state goes.
void settleSpeech(AppStateHarness &h) {
    const auto speechRequests = [&h] { return h.backend.requests("POST", "/api/v1/tts/synthesize").size(); };
    QTest::qWait(200);
    // No count equals -1, so the loop body runs at least once. With three requests sent, before
    // goes from -1 to 3, and the loop ends when another 200 ms bring no fourth.
    qsizetype before = -1;
    while (before != speechRequests()) {
        before = speechRequests();
        QTest::qWait(200);
    }
}

class AppStateSettingsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void settersStoreAndNotifyOnce() {
        AppStateHarness h;
        AppState &state = h.load();
        QVERIFY(h.drain());
        // Created after drain(), so the notifications of the start-up work are not counted.
        QSignalSpy spy(&state, &AppState::changed);

        state.setThemeMode(ThemeMode::dark);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(state.themeMode(), ThemeMode::dark);
        QCOMPARE(h.store().readTheme(), ThemeMode::dark);

        // As given: the root view clamps the scale when it applies it.
        state.setTextScale(2.0);
        QCOMPARE(spy.count(), 2);
        QCOMPARE(state.textScale(), 2.0);
        QCOMPARE(h.store().readTextScale(), 2.0);

        // The controller holds its own range; the setting keeps the value as given.
        state.setSpeechRate(2.5);
        QCOMPARE(spy.count(), 3);
        QCOMPARE(state.speechRate(), 2.5);
        QCOMPARE(h.store().readRate(), 2.5);
        // 2.5 lies above the controller's maximum, so the controller stops there; 1.25 below is
        // within its range and arrives unchanged.
        QCOMPARE(state.readAloud().speed(), ReadAloudController::kMaxSpeed);
        state.setSpeechRate(1.25);
        QCOMPARE(state.readAloud().speed(), 1.25);

        state.setNotifications(false);
        // Five, because setting the rate to 1.25 was the fourth notification.
        QCOMPARE(spy.count(), 5);
        QVERIFY(!state.notificationsEnabled());
        QVERIFY(!h.store().readNotifications());

        state.setOfflineMode(true);
        QCOMPARE(spy.count(), 6);
        QVERIFY(state.offlineMode());
        QVERIFY(h.store().readOffline());

        // Setting a value again still notifies once.
        state.setOfflineMode(true);
        QCOMPARE(spy.count(), 7);

        // What was written is what the next start reads.
        h.store().sync();
        h.release();
        AppState &again = h.load();
        QCOMPARE(again.themeMode(), ThemeMode::dark);
        QCOMPARE(again.textScale(), 2.0);
        QCOMPARE(again.speechRate(), 1.25);
        QVERIFY(!again.notificationsEnabled());
        QVERIFY(again.offlineMode());
    }

    void onboardingSurvivesARestart() {
        AppStateHarness h;
        AppState &state = h.load();
        QVERIFY(h.drain());
        QSignalSpy spy(&state, &AppState::changed);

        QVERIFY(H::awaitDone(state.completeOnboarding()));
        QCOMPARE(spy.count(), 1);
        QVERIFY(state.onboarded());
        QVERIFY(h.iniText().contains("settings.onboarded=true"));
        h.release();
        QVERIFY(h.load().onboarded());

        AppState &next = *h.state;
        QVERIFY(h.drain());
        QVERIFY(H::awaitDone(next.replayOnboarding()));
        QVERIFY(!next.onboarded());
        // Replaying removes the key altogether rather than storing false, so the next start finds
        // the same as a first one.
        QVERIFY(!h.iniText().contains("settings.onboarded"));
        h.release();
        QVERIFY(!h.load().onboarded());
    }

    void sameLanguageDoesNothing() {
        AppStateHarness h;
        // The language is in the settings before the state loads, so the call below sets the value
        // it already has. Unlike setOfflineMode(), which notifies even then, setLanguage() must
        // stay silent and fetch nothing.
        h.writeIni("[General]\nsettings.language=en\n");
        AppState &state = h.load();
        QVERIFY(h.drain());
        h.backend.clearRequests();
        QSignalSpy spy(&state, &AppState::changed);
        state.setLanguage(AppLanguage::english);
        QVERIFY(h.drain());
        QCOMPARE(spy.count(), 0);
        QVERIFY(h.backend.requests().isEmpty());
    }

    void languageSwitchClosesTabsWithoutText() {
        AppStateHarness h;
        routeTwoLanguages(h.backend);
        AppState &state = h.load();
        QVERIFY(h.drain());
        QCOMPARE(ids(state.headlines()), (QStringList{"zh1", "zh2", "zh3"}));
        // byId() is dereferenced unchecked, which works because drain() has already brought the
        // routed articles into the repository.
        state.openArticle(*state.repository().byId("zh1"));
        state.openArticle(*state.repository().byId("zh2"));
        state.selectCategory(NewsCategory::tech);
        state.selectSubcategory(QStringLiteral("ai"));

        // The first notification already shows the whole switch; the refresh for the new language (and its
        // own notifications) follows it.
        QStringList firstSeen;
        QObject::connect(&state, &AppState::changed, &state, [&state, &firstSeen] {
            // Keeps the first notification only; later ones from the refresh would otherwise
            // append to the list.
            if (!firstSeen.isEmpty())
                return;
            firstSeen << state.language().code() << QString::number(state.openTabs().size())
                      << state.activeArticleId().value_or("-") << state.selectedSubcategory().value_or("-")
                      << (state.refreshing() ? "refreshing" : "idle");
        });
        state.setLanguage(AppLanguage::english);
        // The connection is direct, so the list is filled by the time setLanguage() returns.
        // "idle" here and refreshing() on the next line together fix the order: notify first, then
        // start the refresh.
        QCOMPARE(firstSeen, (QStringList{"en", "0", "-", "-", "idle"}));
        QVERIFY(state.refreshing());
        QCOMPARE(h.store().readLanguage(), AppLanguage(AppLanguage::english));

        QVERIFY(h.drain());
        QCOMPARE(feedRequestsFor(h.backend, "en"), 1);
        QCOMPARE(ids(state.headlines()), (QStringList{"en1", "en2", "en3"}));
        // Tabs were removed, not hidden: going back does not bring them back.
        state.setLanguage(AppLanguage::chinese);
        QVERIFY(h.drain());
        QVERIFY(state.openTabs().isEmpty());
    }

    void languageSwitchKeepsTabsWithBothTexts_data() {
        QTest::addColumn<QString>("active");
        QTest::addColumn<QString>("activeAfter");
        // The demo's "ai-future" has a German text, "guilin" has none.
        QTest::newRow("active tab has both texts") << "ai-future"
                                                   << "ai-future";
        QTest::newRow("active tab has no German text") << "guilin"
                                                       << "";
    }

    void languageSwitchKeepsTabsWithBothTexts() {
        QFETCH(QString, active);
        QFETCH(QString, activeAfter);
        AppStateHarness h;
        // With the feed unreachable the repository keeps its demo articles, which the two ids come
        // from.
        h.backend.route("GET", "/api/v1/feed", FakeReply::closed());
        AppState &state = h.load();
        QVERIFY(h.drain());
        state.openArticle(*state.repository().byId("ai-future"));
        state.openArticle(*state.repository().byId("guilin"));
        state.activateTab(active);

        state.setLanguage(AppLanguage::german);
        QCOMPARE(ids(state.openTabs()), QStringList{"ai-future"});
        // value_or() turns "no active tab" into an empty string, so both rows can be compared as
        // plain text.
        QCOMPARE(state.activeArticleId().value_or(QString()), activeAfter);
        QVERIFY(h.drain());
        state.setLanguage(AppLanguage::chinese);
        QCOMPARE(ids(state.openTabs()), QStringList{"ai-future"});
        QVERIFY(h.drain());
    }

    void radioFollowsTheLanguage_data() {
        QTest::addColumn<bool>("duringRefresh");
        QTest::newRow("after the content is in") << false;
        // The switch comes while the Chinese refresh still runs: the radio waits for the English refresh
        // that follows it, not for the end of the Chinese one.
        QTest::newRow("while a refresh runs") << true;
    }

    void radioFollowsTheLanguage() {
        QFETCH(bool, duringRefresh);
        AppStateHarness h;
        // In the "while a refresh runs" row load() is not drained, so the 4 s Chinese reply is
        // still on its way when the radio starts and the language changes.
        routeTwoLanguages(h.backend, duringRefresh ? 4000ms : 0ms);
        AppState &state = h.load();
        if (!duringRefresh)
            QVERIFY(h.drain());
        QVERIFY(H::awaitDone(state.radio().start(), 5s));
        QVERIFY(state.radio().isActive());
        // Guards the premise of the row: if start() had taken longer than the delayed feed, the
        // switch would no longer fall into a running refresh.
        QCOMPARE(state.refreshing(), duringRefresh);

        state.setLanguage(AppLanguage::english);
        // The switch silences the radio at once; it comes back by itself when the English articles
        // are in.
        QVERIFY(!state.radio().isActive());
        // The longer limit leaves room for the 4 s Chinese reply as well as the English refresh.
        QVERIFY(h.drain(15000));
        QVERIFY(state.radio().isActive());
        QCOMPARE(ids(state.radio().playlist()), (QStringList{"en1", "en2", "en3"}));
        // Stopped before settleSpeech(), which waits for the speech requests to cease; a playing
        // radio could keep sending new ones.
        state.radio().stop();
        QVERIFY(h.drain());
        settleSpeech(h);
    }

    void stoppedRadioStaysStopped() {
        AppStateHarness h;
        routeTwoLanguages(h.backend);
        AppState &state = h.load();
        QVERIFY(h.drain());
        state.setLanguage(AppLanguage::english);
        QVERIFY(h.drain());
        // The counterpart to the test above: a switch resumes a radio that was playing but must
        // not start one that was not.
        QVERIFY(!state.radio().isActive());
    }

    void clearCacheKeepsTheLibrary() {
        AppStateHarness h;
        h.writeIni(
            "[General]\n"
            "library.bookmarks=a1\n"
            "library.history=\"{\\\"id\\\":\\\"a1\\\",\\\"readAt\\\":\\\"2025-03-04T09:00:00.000Z\\\"}\"\n"
            "library.searches=climate, energy\n"
            "offline.articles.zh-CN=kept\n");
        h.platform.secureStorage->values.insert(QString::fromLatin1(SecureTokenStore::kKey), "token-1");
        AppState &state = h.load();
        QVERIFY(h.drain());
        QCOMPARE(state.recentSearches(), (QStringList{"climate", "energy"}));
        // The pixmap cache is shared by the whole process, not owned by the state, so the test can
        // plant an entry and look for it afterwards.
        QPixmapCache::insert(QStringLiteral("cover"), QPixmap(4, 4));

        QSignalSpy spy(&state, &AppState::changed);
        QVERIFY(H::awaitDone(state.clearCache()));
        QCOMPARE(spy.count(), 1);
        QVERIFY(state.recentSearches().isEmpty());
        QVERIFY(h.store().readSearches().isEmpty());
        QPixmap found;
        QVERIFY(!QPixmapCache::find(QStringLiteral("cover"), &found));
        QCOMPARE(state.bookmarks(), QStringList{"a1"});
        QCOMPARE(h.store().readBookmarks(), QStringList{"a1"});
        QCOMPARE(h.store().readHistory().size(), 1);
        // Saved offline articles count as library, not cache, and stay along with bookmarks and
        // reading history; the searches and the pixmaps go.
        QVERIFY(h.iniText().contains("offline.articles.zh-CN=kept"));
    }
};

// Needs the GUI variant, since QPixmap cannot be used without a QGuiApplication.
QTEST_MAIN(AppStateSettingsTest)
#include "tst_app_state_settings.moc"
