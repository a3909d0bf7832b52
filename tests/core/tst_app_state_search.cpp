/*
 * Drives a signed-in or signed-out AppState against a fake backend and checks the query, the
 * results and the recent-search list. The history tests compare three places: the state's own
 * list, the list in the store and the requests the backend logged. List and store are checked
 * straight after a call, but the writes to the server run on their own, so drain() comes before
 * the log is read. Stored searches have to be written before the state is loaded, because it takes
 * its list from the store at start-up.
 */
#include "core/state/app_state.h"
#include "support/account_replies.h"
#include "support/app_state_harness.h"
#include "support/article_ids.h"

#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <chrono>

using namespace std::chrono_literals;

namespace {

using H = AppStateHarness;

// "action:query" of every search-history write, sorted (the writes are independent requests).
QStringList historyWrites(const FakeBackend &backend) {
    QStringList writes;
    for (const FakeRequest &request : backend.requests("POST", "/api/v1/search-history")) {
        const QJsonObject body = account::bodyOf(request);
        // A missing query reads as empty text, which is how a clear request comes out as "clear:".
        writes.append(body.value("action").toString() + ":" + body.value("query").toString());
    }
    // The default order is case-sensitive, with a space before letters and capitals before small
    // ones: "record: local2 " precedes "record:local1", and "record:CLIMATE" precedes
    // "record:climate".
    writes.sort();
    return writes;
}

FakeReply serverHistory(const QStringList &queries) {
    QJsonArray items;
    for (const QString &query : queries)
        items.append(QJsonObject{{"query", query}});
    return FakeReply::envelope(0, QJsonObject{{"items", items}});
}

} // namespace

class AppStateSearchTest : public QObject {
    Q_OBJECT

private slots:
    // Has to run before a harness is built: test mode points the standard paths at a test location
    // instead of the user's own files.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void queryIsKeptAsTyped() {
        H h;
        AppState &state = account::loadSignedOut(h);
        QSignalSpy spy(&state, &AppState::changed);
        state.setQuery(QStringLiteral(" 人工智能 "));
        QCOMPARE(state.query(), QStringLiteral(" 人工智能 "));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(ids(state.searchResults()), ids(state.repository().search(state.language(), state.query())));
        // Without this, two empty lists would satisfy the comparison above.
        QVERIFY(!state.searchResults().isEmpty());
        QCOMPARE(state.hotSearches().size(), 8);
        QCOMPARE(state.hotSearches().first(), QStringLiteral("全球治理"));
    }

    void committingKeepsOneSpellingNewestFirst() {
        H h;
        h.backend.route("POST", "/api/v1/search-history", account::ok());
        AppState &state = account::loadSignedIn(h);
        QSignalSpy spy(&state, &AppState::changed);

        state.commitSearch(QStringLiteral("  climate  "));
        QCOMPARE(state.query(), QStringLiteral("climate"));
        state.commitSearch(QStringLiteral("energy"));
        // The list goes from ["climate"] to ["energy", "climate"] to ["CLIMATE", "energy"]: the
        // match ignores case, the old entry goes and the new spelling takes the front.
        state.commitSearch(QStringLiteral("CLIMATE"));
        QCOMPARE(spy.count(), 3);
        QCOMPARE(state.recentSearches(), (QStringList{"CLIMATE", "energy"}));
        QCOMPARE(h.store().readSearches(), (QStringList{"CLIMATE", "energy"}));
        QCOMPARE(state.query(), QStringLiteral("CLIMATE"));

        // Blank: nothing at all.
        state.commitSearch(QStringLiteral("   "));
        QCOMPARE(spy.count(), 3);
        QCOMPARE(state.query(), QStringLiteral("CLIMATE"));

        QVERIFY(h.drain());
        // All three commits reach the server, though the local list folded two of them into one.
        QCOMPARE(historyWrites(h.backend), (QStringList{"record:CLIMATE", "record:climate", "record:energy"}));
        for (const FakeRequest &request : h.backend.requests("POST", "/api/v1/search-history"))
            QCOMPARE(request.header("Authorization"), QByteArray("Bearer tok-1"));
    }

    void theNinthSearchDropsTheOldest() {
        H h;
        h.backend.route("POST", "/api/v1/search-history", account::ok());
        AppState &state = account::loadSignedIn(h);
        for (int i = 1; i <= 9; ++i)
            state.commitSearch(QStringLiteral("q%1").arg(i));
        // Nine commits meet a limit of eight: q1, the oldest, falls off the end, and the stored
        // list is cut as well.
        QCOMPARE(state.recentSearches(),
                 (QStringList{"q9", "q8", "q7", "q6", "q5", "q4", "q3", "q2"}));
        QCOMPARE(h.store().readSearches().size(), 8);
    }

    void signedOutSearchRecordsNothing() {
        H h;
        AppState &state = account::loadSignedOut(h);
        QSignalSpy spy(&state, &AppState::changed);
        state.commitSearch(QStringLiteral(" climate "));
        // Trimming, the query and the notification work without an account; it is the recording,
        // locally and on the server, that needs one.
        QCOMPARE(state.query(), QStringLiteral("climate"));
        QCOMPARE(spy.count(), 1);
        QVERIFY(state.recentSearches().isEmpty());
        QVERIFY(h.store().readSearches().isEmpty());

        state.removeSearch(QStringLiteral("climate"));
        state.clearSearchHistory();
        QVERIFY(H::awaitDone(state.refreshSearchHistory()));
        QVERIFY(h.drain());
        QVERIFY(h.backend.requests().isEmpty());
    }

    void removingAndClearing() {
        H h;
        h.backend.route("POST", "/api/v1/search-history", account::ok());
        h.store().writeSearches({"Climate", "energy", "climate"});
        // No account answer at start-up: no merge folds the two spellings together.
        AppState &state = account::load(h, QStringLiteral("tok-1"), FakeReply::closed());
        // Loading keeps the list as stored, including two entries that differ only in case. The
        // removals below rely on that.
        QCOMPARE(state.recentSearches(), (QStringList{"Climate", "energy", "climate"}));
        QSignalSpy spy(&state, &AppState::changed);

        // Exact spelling only, and only the first such entry.
        state.removeSearch(QStringLiteral("CLIMATE"));
        QCOMPARE(state.recentSearches(), (QStringList{"Climate", "energy", "climate"}));
        state.removeSearch(QStringLiteral("climate"));
        QCOMPARE(state.recentSearches(), (QStringList{"Climate", "energy"}));
        QCOMPARE(h.store().readSearches(), (QStringList{"Climate", "energy"}));
        // Two removals give two notifications, though the first left the list as it was.
        QCOMPARE(spy.count(), 2);

        state.clearSearchHistory();
        QVERIFY(state.recentSearches().isEmpty());
        QVERIFY(h.store().readSearches().isEmpty());
        QCOMPARE(spy.count(), 3);

        QVERIFY(h.drain());
        // The server is asked to delete the text as given, even when nothing matched here.
        QCOMPARE(historyWrites(h.backend), (QStringList{"clear:", "delete:CLIMATE", "delete:climate"}));
    }

    void mergeWithTheServer() {
        H h;
        h.backend.route("POST", "/api/v1/search-history", account::ok());
        h.backend.route("GET", "/api/v1/search-history",
                        serverHistory({"s1", "Climate", "s3", " ", "energy", "s5", "s6"}));
        // "CLIMATE" and "ENERGY" match server texts when case is ignored, so they are neither
        // added again nor uploaded. That leaves three local texts for the two places beside the
        // server's six (the limit is eight): local3 does not fit into the list but is still
        // uploaded.
        h.store().writeSearches({"CLIMATE", "local1", "ENERGY", " local2 ", "local3"});
        // The account cannot be reached at start-up, so no merge has run yet.
        AppState &state = account::load(h, QStringLiteral("tok-1"), FakeReply::closed());
        QCOMPARE(state.recentSearches().size(), 5);

        QSignalSpy spy(&state, &AppState::changed);
        QVERIFY(H::awaitDone(state.refreshSearchHistory()));
        QCOMPARE(spy.count(), 1);
        // The server's six texts first (blanks dropped), then the first two local-only ones, trimmed.
        const QStringList merged{"s1", "Climate", "s3", "energy", "s5", "s6", "local1", "local2"};
        QCOMPARE(state.recentSearches(), merged);
        QCOMPARE(h.store().readSearches(), merged);

        QVERIFY(h.drain());
        QCOMPARE(h.backend.requests("GET", "/api/v1/search-history").first().header("Authorization"),
                 QByteArray("Bearer tok-1"));
        // Every local-only search goes to the server, as it was stored.
        QCOMPARE(historyWrites(h.backend), (QStringList{"record: local2 ", "record:local1", "record:local3"}));
    }

    void silentServerLeavesTheListAlone() {
        H h;
        h.store().writeSearches({"climate", "energy"});
        AppState &state = account::load(h, QStringLiteral("tok-1"), FakeReply::closed());
        // A failed request must not be taken for an empty server list. If it were, both stored
        // texts would count as local-only and be posted, which the last check rules out.
        h.backend.route("GET", "/api/v1/search-history", FakeReply::closed());
        QSignalSpy spy(&state, &AppState::changed);
        QVERIFY(H::awaitDone(state.refreshSearchHistory()));
        QCOMPARE(spy.count(), 0);
        QCOMPARE(state.recentSearches(), (QStringList{"climate", "energy"}));
        QCOMPARE(h.store().readSearches(), (QStringList{"climate", "energy"}));
        QVERIFY(h.drain());
        QVERIFY(h.backend.requests("POST", "/api/v1/search-history").isEmpty());
    }
};

QTEST_GUILESS_MAIN(AppStateSearchTest)
#include "tst_app_state_search.moc"
