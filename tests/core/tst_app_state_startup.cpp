/*
 * Checks what AppState holds after a start: defaults on an empty machine, stored preferences, the
 * session token with its library, the session id and the --shot= argument. A test builds its own
 * AppStateHarness, seeds the ini text, the fake secure storage or the backend routes, and creates
 * the state after that, because the start reads them. h.load() goes the whole way in one call,
 * AppState::open() followed by start() shows the two halves, and startApplication() adds the
 * command line. A start leaves the content refresh running, so tests call h.drain() before they
 * look at what it brought.
 */
#include "core/data/demo_content.h"
#include "core/services/secure_token_store.h"
#include "core/state/app_start.h"
#include "core/state/app_state.h"
#include "core/state/read_aloud_controller.h"
#include "support/app_state_harness.h"
#include "support/article_ids.h"

#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

#include <optional>

// QTest keeps table cells by meta type; this makes the optional usable in addColumn and QFETCH.
// The macro specialises a Qt template, so it stands at global scope, outside the anonymous
// namespace.
Q_DECLARE_METATYPE(std::optional<SecureStorage::Status>)

#include <chrono>

using namespace std::chrono_literals;

namespace {

// Tests put entries into the fake storage's map directly, so they have to use the same key as the
// service.
const QString kTokenKey = QString::fromLatin1(SecureTokenStore::kKey);

// Waits for startApplication to finish and passes its result on. The caller moves the contained
// state into h.state and can still read appliedShot afterwards.
StartedApplication start(AppStateHarness &h, const QStringList &arguments) {
    std::optional<StartedApplication> started =
        AppStateHarness::awaitValue(startApplication(arguments, h.platform.registry, h.setup()));
    // QVERIFY expands to a plain return and does not compile in a function that returns a value,
    // so a start without a result aborts the whole run.
    if (!started)
        qFatal("startApplication did not finish");
    // *started is an lvalue inside the optional, and the result holds a state that can be moved
    // but not copied.
    return std::move(*started);
}

} // namespace

// QTest runs the private slots in the order of their declaration. A slot named X_data fills the
// table for X, which then runs once per row.
class AppStateStartupTest : public QObject {
    Q_OBJECT

private slots:
    // Test mode redirects the writable QStandardPaths locations, which keeps the tests off the
    // user's own settings. It has to be on before the first harness exists.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void cleanMachineStartsWithDefaults() {
        AppStateHarness h;
        // No writeIni() comes before this load, so the values below are defaults and not stored
        // ones.
        AppState &state = h.load();

        QCOMPARE(state.language().code(), QStringLiteral("zh-CN"));
        QCOMPARE(state.themeMode(), ThemeMode::system);
        QCOMPARE(state.textScale(), 1.0);
        QCOMPARE(state.speechRate(), 1.0);
        QCOMPARE(state.readAloud().speed(), 1.0);
        QVERIFY(!state.onboarded());
        QVERIFY(state.notificationsEnabled());
        QVERIFY(!state.offlineMode());
        QVERIFY(!state.token());
        QVERIFY(!state.profile());
        QVERIFY(state.bookmarks().isEmpty());
        QVERIFY(state.recentSearches().isEmpty());
        QCOMPARE(state.section(), 0);
        QVERIFY(state.openTabs().isEmpty());
        QVERIFY(!state.activeArticleId());

        // The first content refresh has been started, not awaited; until it ends the demo articles show,
        // dated by the state's clock.
        QVERIFY(state.refreshing());
        QVERIFY(!state.liveContent());
        const QList<NewsArticle> demo = buildDemoArticles(AppStateHarness::kNow);
        QCOMPARE(ids(state.repository().articles()), ids(demo));
        const std::optional<NewsArticle> lead = state.repository().byId(QStringLiteral("global-governance"));
        QVERIFY(lead);
        // 2100 seconds are 35 minutes. kNow is a constant, so the date can be compared exactly.
        QCOMPARE(lead->publishedAt(), AppStateHarness::kNow.addSecs(-2100));

        // The backend of this test knows no route: the refresh falls back to the demo articles.
        QVERIFY(h.drain());
        QVERIFY(!state.refreshing());
        QCOMPARE(ids(state.repository().articles()), ids(demo));
    }

    void storedSettingsAreRead() {
        AppStateHarness h;
        // Each value differs from the default checked in the test above, so a setting that is not
        // read shows up as a failure.
        h.writeIni("[General]\n"
                   "settings.language=ja\n"
                   "settings.theme=dark\n"
                   "settings.textScale=1.2\n"
                   "settings.onboarded=true\n"
                   "settings.notifications=false\n"
                   "settings.offline=true\n"
                   "settings.rate=1.5\n");
        AppState &state = h.load();
        QCOMPARE(state.language().code(), QStringLiteral("ja"));
        QCOMPARE(state.themeMode(), ThemeMode::dark);
        QCOMPARE(state.textScale(), 1.2);
        QVERIFY(state.onboarded());
        QVERIFY(!state.notificationsEnabled());
        QVERIFY(state.offlineMode());
        QCOMPARE(state.speechRate(), 1.5);
        // One stored rate has to reach two places, the state's speechRate() and the read-aloud
        // controller.
        QCOMPARE(state.readAloud().speed(), 1.5);
        // The first refresh asks for the stored language.
        QVERIFY(h.drain());
        const QList<FakeRequest> feeds = h.backend.requests("GET", "/api/v1/feed");
        // Must come before first(), which requires a list that is not empty.
        QVERIFY(!feeds.isEmpty());
        QCOMPARE(AppStateHarness::queryValue(feeds.first(), QStringLiteral("lang")), QStringLiteral("ja"));
    }

    void sessionToken_data() {
        using Status = SecureStorage::Status;
        QTest::addColumn<QByteArray>("legacyLine"); // the "account.token" line of the preferences
        QTest::addColumn<QString>("secureToken");   // already in the secure store ("" none)
        QTest::addColumn<std::optional<Status>>("storeAnswers"); // every operation of the store; none: it works
        QTest::addColumn<std::optional<Status>>("writeAnswers"); // writes alone; none: they work
        QTest::addColumn<QString>("expectedToken"); // "" signed out
        QTest::addColumn<bool>("legacyStaysStored");
        QTest::addColumn<QString>("expectedSecure"); // in the secure store afterwards ("" none)
        QTest::addColumn<bool>("libraryStaysStored");

        const std::optional<Status> works;
        // After the move the token has one home: the plain entry is gone and the secure store
        // holds legacy-1.
        QTest::newRow("legacy moved to the secure store")
            << QByteArray("account.token=legacy-1\n") << "" << works << works << "legacy-1" << false << "legacy-1"
            << true;
        // The secure store answers but refuses the token: the plain copy is kept so the next start still finds
        // it, and this run is signed in with it.
        QTest::newRow("secure store refuses the write: legacy kept")
            << QByteArray("account.token=legacy-1\n") << "" << works << std::optional(Status::Failed)
            << "legacy-1" << true << "" << true;
        // An empty entry still counts as stored, so legacyStaysStored is true although nobody is
        // signed in. The working secure store reports no token, and so the library goes.
        QTest::newRow("empty legacy left and ignored")
            << QByteArray("account.token=\n") << "" << works << works << "" << true << "" << false;
        // The two token texts differ to show which one was taken. The legacy one is neither copied
        // over the secure one nor removed.
        QTest::newRow("secure token wins, legacy untouched")
            << QByteArray("account.token=legacy-1\n") << "secure-1" << works << works << "secure-1" << true
            << "secure-1" << true;
        // legacyStaysStored is false because there was no entry to begin with.
        QTest::newRow("no token anywhere") << QByteArray() << "" << works << works << "" << false << "" << false;
        // No answer from the store is not "signed out": nothing stored is touched, this run is signed out.
        QTest::newRow("store unavailable, library kept")
            << QByteArray() << "" << std::optional(Status::Unavailable) << works << "" << false << "" << true;
        // Compare with the row where only the write is refused: there legacy-1 signs the user in,
        // here, with reads failing too, it does not.
        QTest::newRow("store unavailable, legacy left alone")
            << QByteArray("account.token=legacy-1\n") << "" << std::optional(Status::Unavailable) << works << ""
            << true << "" << true;
        // Differs from "no token anywhere" in the store's answer alone, and that answer decides
        // whether the library survives.
        QTest::newRow("store failing, library kept")
            << QByteArray() << "" << std::optional(Status::Failed) << works << "" << false << "" << true;
    }

    void sessionToken() {
        using Status = SecureStorage::Status;
        QFETCH(QByteArray, legacyLine);
        QFETCH(QString, secureToken);
        QFETCH(std::optional<Status>, storeAnswers);
        QFETCH(std::optional<Status>, writeAnswers);
        QFETCH(QString, expectedToken);
        QFETCH(bool, legacyStaysStored);
        QFETCH(QString, expectedSecure);
        QFETCH(bool, libraryStaysStored);

        AppStateHarness h;
        // legacyLine brings its own line end. An empty one leaves the key out altogether, which is
        // not the same as "account.token=" without a value.
        h.writeIni("[General]\n" + legacyLine +
                   "library.bookmarks=a1, a2\n"
                   "library.searches=climate\n");
        if (!secureToken.isEmpty())
            h.platform.secureStorage->values.insert(kTokenKey, secureToken);
        // Both have to be set before load(), since the start is what asks the store.
        h.platform.secureStorage->forcedStatus = storeAnswers;
        h.platform.secureStorage->forcedWriteStatus = writeAnswers;

        AppState &state = h.load();
        // value_or() turns "no token" into the empty string that the table uses for signed out.
        QCOMPARE(state.token().value_or(QString()), expectedToken);
        QCOMPARE(h.store().readAuthToken().has_value(), legacyStaysStored);
        // Reads the fake's map itself, so a forced status cannot disturb the check. A missing key
        // gives an empty string, as in the table.
        QCOMPARE(h.platform.secureStorage->values.value(kTokenKey), expectedSecure);

        // What the state shows and what stays stored are separate matters: with the store
        // unavailable, bookmarks() is empty while readBookmarks() still gives a1 and a2.
        const bool signedIn = !expectedToken.isEmpty();
        // A signed-out run shows no library; what is stored goes only when the store said there is no token.
        QCOMPARE(state.bookmarks(), (signedIn ? QStringList{"a1", "a2"} : QStringList{}));
        QCOMPARE(state.recentSearches(), (signedIn ? QStringList{"climate"} : QStringList{}));
        QCOMPARE(h.store().readBookmarks(), (libraryStaysStored ? QStringList{"a1", "a2"} : QStringList{}));
        QCOMPARE(h.store().readSearches(), (libraryStaysStored ? QStringList{"climate"} : QStringList{}));
        // An empty list from the readers could also come from keys left behind with empty values,
        // so the raw text is searched as well.
        QCOMPARE(h.iniText().contains("library."), libraryStaysStored);
        if (!legacyStaysStored)
            QVERIFY(!h.iniText().contains("account.token"));
    }

    // Three starts, with the keyring, without it, with it again: the library of the first is there at the
    // third.
    void keyringOutageKeepsTheLibrary() {
        AppStateHarness h;
        h.writeIni("[General]\nlibrary.bookmarks=a1, a2\nlibrary.searches=climate\n");
        h.platform.secureStorage->values.insert(kTokenKey, QStringLiteral("secure-1"));
        QCOMPARE(h.load().bookmarks(), (QStringList{"a1", "a2"}));
        // The harness keeps the ini text and the secure storage over release(), so the next load()
        // acts as another start on the same machine.
        h.release();

        // The entry secure-1 stays in the map; what changes is the answer to whoever asks for it.
        h.platform.secureStorage->forcedStatus = SecureStorage::Status::Unavailable;
        QVERIFY(!h.load().token());
        h.release();

        h.platform.secureStorage->forcedStatus.reset();
        AppState &third = h.load();
        QCOMPARE(third.token(), std::optional<QString>(QStringLiteral("secure-1")));
        QCOMPARE(third.bookmarks(), (QStringList{"a1", "a2"}));
        QCOMPARE(third.recentSearches(), QStringList{"climate"});
    }

    // The first half of the start reads the preferences only: the secret store, the stored library and the
    // backend are untouched until start(), which then does what load() does, once.
    void openedStateWaitsForItsStart_data() {
        QTest::addColumn<QString>("secureToken"); // "" signed out
        QTest::newRow("signed in") << "secure-1";
        QTest::newRow("signed out") << "";
    }

    void openedStateWaitsForItsStart() {
        QFETCH(QString, secureToken);
        AppStateHarness h;
        h.writeIni("[General]\nsettings.language=en\nlibrary.bookmarks=a1, a2\n");
        if (!secureToken.isEmpty())
            h.platform.secureStorage->values.insert(kTokenKey, secureToken);
        std::optional<std::unique_ptr<AppState>> opened =
            AppStateHarness::awaitValue(AppState::open(h.platform.registry, h.setup()));
        QVERIFY(opened);
        // The harness takes ownership; state below is a plain reference into it.
        h.state = std::move(*opened);
        AppState &state = *h.state;
        // Runs the event loop for 50 ms, so that work queued by open() would show in the checks
        // below.
        QTest::qWait(50);

        QCOMPARE(state.language().code(), QStringLiteral("en"));
        QVERIFY(!state.isStarted());
        QVERIFY(!state.token());
        // The library is visible before anyone has asked for a token. Whether it stays is decided
        // by start(), which empties it in the signed-out row.
        QCOMPARE(state.bookmarks(), (QStringList{"a1", "a2"}));
        QCOMPARE(h.store().readBookmarks(), (QStringList{"a1", "a2"}));
        QVERIFY(h.platform.secureStorage->log.isEmpty());
        QVERIFY(h.backend.requests().isEmpty());
        QCOMPARE(state.pendingOperations(), 0);
        QVERIFY(!state.refreshing());

        QVERIFY(AppStateHarness::awaitDone(state.start()));
        QVERIFY(state.isStarted());
        QCOMPARE(state.token().value_or(QString()), secureToken);
        const QStringList library = secureToken.isEmpty() ? QStringList{} : QStringList{"a1", "a2"};
        QCOMPARE(state.bookmarks(), library);
        QCOMPARE(h.store().readBookmarks(), library);
        QVERIFY(state.refreshing());
        QVERIFY(h.drain());
        QVERIFY(!h.backend.requests("GET", "/api/v1/feed").isEmpty());

        // A second start does nothing.
        const QStringList asked = h.platform.secureStorage->log;
        // Both snapshots are taken after drain(), so late requests of the first refresh cannot be
        // counted against the second start.
        const qsizetype requests = h.backend.requests().size();
        QVERIFY(AppStateHarness::awaitDone(state.start()));
        QVERIFY(h.drain());
        QCOMPARE(h.platform.secureStorage->log, asked);
        QCOMPARE(h.backend.requests().size(), requests);
    }

    void sessionIdIsNewForEveryStart() {
        const QRegularExpression form(QStringLiteral("^app-\\d+$"));
        // Microseconds, the unit of the number in the id. Taken ahead of both runs, it is a lower
        // bound for each.
        const qint64 before = QDateTime::currentMSecsSinceEpoch() * 1000;
        QStringList seen;
        for (int run = 0; run < 2; ++run) {
            AppStateHarness h;
            AppStateSetup setup = h.setup();
            // The bounds come from the system clock, so the state has to use the same one.
            setup.clock = {}; // the system clock
            std::optional<std::unique_ptr<AppState>> loaded =
                AppStateHarness::awaitValue(AppState::load(h.platform.registry, setup));
            QVERIFY(loaded);
            h.state = std::move(*loaded);
            const QString id = h.state->sessionId();
            QVERIFY2(form.match(id).hasMatch(), qPrintable(id));
            // mid(4) drops "app-": "app-1700000000123456" becomes 1700000000123456.
            const qint64 micros = id.mid(4).toLongLong();
            QVERIFY(micros >= before);
            // currentMSecsSinceEpoch() cuts off fractions: an id made at 5000.9 ms is 5000900, but
            // the product alone may be 5000000. The added 1000 covers that gap.
            QVERIFY(micros <= QDateTime::currentMSecsSinceEpoch() * 1000 + 1000);
            seen.append(id);
        }
        QVERIFY(seen.at(0) != seen.at(1));
    }

    void shotOption_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("onboarded");
        QTest::addColumn<int>("section");
        QTest::addColumn<QString>("activeTab"); // "" none

        QTest::newRow("none") << QStringList{} << false << 0 << "";
        QTest::newRow("empty value ignored") << QStringList{"--shot="} << false << 0 << "";
        QTest::newRow("channels") << QStringList{"--shot=channels"} << true << 1 << "";
        QTest::newRow("settings") << QStringList{"--shot=settings"} << true << 4 << "";
        QTest::newRow("article") << QStringList{"--shot=article"} << true << 0 << "global-governance";
        // Names match by exact case. "Channels" selects no section, so 0 remains, yet a value that
        // is not empty still marks the user as onboarded.
        QTest::newRow("case differs") << QStringList{"--shot=Channels"} << true << 0 << "";
        QTest::newRow("home") << QStringList{"--shot=home"} << true << 0 << "";
        // Section 4 comes from the first argument; the second would give 1.
        QTest::newRow("first one counts")
            << QStringList{"--shot=settings", "--shot=channels"} << true << 4 << "";
        // The first match ends the search even when its value is empty, so "channels" is not
        // reached.
        QTest::newRow("first empty one counts")
            << QStringList{"--shot=", "--shot=channels"} << false << 0 << "";
        QTest::newRow("among other arguments")
            << QStringList{"-platform", "offscreen", "--shot=channels"} << true << 1 << "";
        QTest::newRow("prefix only at the start") << QStringList{"x--shot=channels"} << false << 0 << "";
    }

    void shotOption() {
        QFETCH(QStringList, arguments);
        QFETCH(bool, onboarded);
        QFETCH(int, section);
        QFETCH(QString, activeTab);

        AppStateHarness h;
        StartedApplication started = start(h, arguments);
        h.state = std::move(started.state);
        AppState &state = *h.state;

        QCOMPARE(state.onboarded(), onboarded);
        // The flag is stored too, so it outlasts this run.
        QCOMPARE(h.store().readOnboarded(), onboarded);
        QCOMPARE(state.section(), section);
        QCOMPARE(state.activeArticleId().value_or(QString()), activeTab);
        QCOMPARE(ids(state.openTabs()), (activeTab.isEmpty() ? QStringList{} : QStringList{activeTab}));
        // A shot counts as applied in the same rows that end up onboarded, whether or not its name
        // is a known one.
        QCOMPARE(started.appliedShot.has_value(), onboarded);
    }

    void shotArticleIsHiddenOnceBackendContentLacksIt() {
        AppStateHarness h;
        // Set before the start, which begins the refresh. Neither b1 nor b2 is the article that
        // the option opens.
        h.backend.route(
            "GET", "/api/v1/feed",
            AppStateHarness::feedReply({AppStateHarness::article("b1"), AppStateHarness::article("b2")}));
        StartedApplication started = start(h, {QStringLiteral("--shot=article")});
        h.state = std::move(started.state);
        AppState &state = *h.state;
        // The demo articles are still in place here, so the tab's id finds its article.
        QCOMPARE(ids(state.openTabs()), QStringList{"global-governance"});

        QVERIFY(h.drain());
        QVERIFY(state.liveContent());
        QCOMPARE(ids(state.repository().articles()), (QStringList{"b1", "b2"}));
        QVERIFY(state.openTabs().isEmpty());
        QVERIFY(!state.activeArticle());
        // The tab stays recorded.
        QCOMPARE(state.activeArticleId().value_or(QString()), QStringLiteral("global-governance"));
    }
};

QTEST_GUILESS_MAIN(AppStateStartupTest)
#include "tst_app_state_startup.moc"
