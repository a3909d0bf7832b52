/*
 * Checks reading history and bookmarks as AppState keeps them in the local store and shares them
 * with the backend. Single changes go out as small reports, one request each, while a fetched
 * account brings the server's library, which is merged into the local one and then uploaded whole.
 * The tests set up store and routes, act, drain the pending requests and compare the state, the
 * store and the recorded requests. The helpers turn histories into a short text of ids and minutes
 * counted back from the harness's fixed start time, so an expectation reads as one string.
 */
#include "core/state/app_state.h"
#include "support/account_replies.h"
#include "support/app_state_harness.h"
#include "support/article_ids.h"

#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <chrono>

using namespace std::chrono_literals;

namespace {

using H = AppStateHarness;

QDateTime minutesAgo(int minutes) {
    // Counted from the fixed start time, not from h.now, so the result does not shift when a test
    // moves its clock.
    return H::kNow.addSecs(-60 * minutes);
}

// "a:10,b:20": article a read 10 minutes before the harness's now, then b 20 minutes before.
account::Reads reads(const QString &notation) {
    account::Reads list;
    // An empty text gives an empty list, which the merge rows use for "no history". Order and
    // repeated ids are kept, and each item needs its colon and a whole number of minutes.
    for (const QString &item : notation.split(u',', Qt::SkipEmptyParts)) {
        const QStringList parts = item.split(u':');
        list.append({parts.at(0), minutesAgo(parts.at(1).toInt())});
    }
    return list;
}

QList<HistoryEntry> entries(const account::Reads &list) {
    QList<HistoryEntry> history;
    for (const auto &[id, at] : list)
        history.append(HistoryEntry{id, at});
    return history;
}

// The same notation back, times compared as instants.
QString notation(const QList<HistoryEntry> &history) {
    QStringList items;
    // Reads later than the start time come out negative: two minutes after it is -120 / 60 = -2.
    // The entries keep their order, so comparing the text checks the order as well.
    for (const HistoryEntry &entry : history)
        items.append(QStringLiteral("%1:%2").arg(entry.id).arg(entry.readAt.secsTo(H::kNow) / 60));
    return items.join(u',');
}

QStringList ids(const QList<ArticleHistory> &items) {
    QStringList list;
    for (const ArticleHistory &item : items)
        list.append(item.article.id());
    return list;
}

// "id:action" of every bookmark report, sorted (reports are independent requests).
QStringList bookmarkReports(const FakeBackend &backend) {
    QStringList reports;
    for (const FakeRequest &request : backend.requests("POST", "/api/v1/sync/bookmarks")) {
        const QJsonObject body = account::bodyOf(request);
        reports.append(body.value("articleId").toString() + ":" + body.value("action").toString());
    }
    reports.sort();
    return reports;
}

// Reads and deletions go to the same address, and only a deletion carries a true "deleted" field.
// Reports of reads are therefore passed over, and sorting removes the influence of the order of
// arrival.
QStringList historyDeletions(const FakeBackend &backend) {
    QStringList deleted;
    for (const FakeRequest &request : backend.requests("POST", "/api/v1/sync/history")) {
        const QJsonObject body = account::bodyOf(request);
        if (body.value("deleted").toBool())
            deleted.append(body.value("id").toString());
    }
    deleted.sort();
    return deleted;
}

// Left unsorted on purpose of the comparison: the history must go up newest first, and a sorted
// list would hide a wrong order.
QStringList uploadedIds(const FakeRequest &upload) {
    QStringList list;
    for (const QJsonValue &item : account::bodyOf(upload).value("history").toArray())
        list.append(item.toObject().value("id").toString());
    return list;
}

// Bookmarks travel as plain id strings, unlike history entries, which are objects with an "id"
// field.
QStringList uploadedBookmarks(const FakeRequest &upload) {
    QStringList list;
    for (const QJsonValue &id : account::bodyOf(upload).value("bookmarks").toArray())
        list.append(id.toString());
    return list;
}

} // namespace

// Every test has its own harness with its own store and backend, so a library written in one test
// does not reach another.
class AppStateLibraryTest : public QObject {
    Q_OBJECT

private slots:
    // Has to run before any harness touches the standard paths, which QTest ensures by calling
    // this slot first.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // ---- History ----

    void readingPutsTheArticleFirstOnce() {
        H h;
        account::acceptLibraryCalls(h.backend);
        AppState &state = account::loadSignedIn(h);
        QSignalSpy spy(&state, &AppState::changed);

        state.recordHistory(QStringLiteral("ai-future"));
        h.now = h.now.addSecs(60);
        state.recordHistory(QStringLiteral("guilin"));
        h.now = h.now.addSecs(60);
        state.recordHistory(QStringLiteral("ai-future"));
        // Recording alone tells nobody; the article opening that asks for it notifies.
        QCOMPARE(spy.count(), 0);

        // The clock stood at 0, 60 and 120 seconds for the three reads. The second read of
        // "ai-future" replaces the first instead of adding a third entry, and moves it to the
        // front.
        QCOMPARE(notation(h.store().readHistory()), QStringLiteral("ai-future:-2,guilin:-1"));
        QCOMPARE(ids(state.historyItems()), (QStringList{"ai-future", "guilin"}));
        QCOMPARE(state.historyItems().first().readAt, h.now);

        const std::optional<NewsArticle> opened = state.repository().byId(QStringLiteral("guilin"));
        QVERIFY(opened);
        h.now = h.now.addSecs(60);
        // Opening an article records the read itself, here 180 seconds after the start, and sends
        // the one notification that recordHistory alone leaves out.
        state.openArticle(*opened);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(ids(state.historyItems()), (QStringList{"guilin", "ai-future"}));

        QVERIFY(h.drain());
        const QList<FakeRequest> reports = h.backend.requests("POST", "/api/v1/sync/history");
        // Three recorded reads and the opening. The store merges repeated reads of an article, but
        // each read is still reported to the server.
        QCOMPARE(reports.size(), 4);
        for (const FakeRequest &report : reports)
            QCOMPARE(report.header("Authorization"), QByteArray("Bearer tok-1"));
        QStringList sent;
        for (const FakeRequest &report : reports) {
            const QJsonObject body = account::bodyOf(report);
            QVERIFY(!body.contains("deleted"));
            const QDateTime at = QDateTime::fromString(body.value("readAt").toString(), Qt::ISODateWithMs);
            sent.append(body.value("id").toString() + "@" + QString::number(H::kNow.secsTo(at)));
        }
        // The sort is by text, so "guilin@180" stands before "guilin@60".
        sent.sort();
        QCOMPARE(sent, (QStringList{"ai-future@0", "ai-future@120", "guilin@180", "guilin@60"}));
    }

    void historyKeepsTheNewestEighty() {
        H h;
        account::acceptLibraryCalls(h.backend);
        AppState &state = account::loadSignedIn(h);
        // One read more than the limit, a second apart so that the order is definite. "n1" is the
        // oldest and drops out, which leaves "n2" at the end.
        for (int i = 1; i <= 81; ++i) {
            h.now = h.now.addSecs(1);
            state.recordHistory(QStringLiteral("n%1").arg(i));
        }
        const QList<HistoryEntry> stored = h.store().readHistory();
        QCOMPARE(stored.size(), 80);
        QCOMPARE(stored.first().id, QStringLiteral("n81"));
        QCOMPARE(stored.last().id, QStringLiteral("n2"));
    }

    void signedOutTheLibraryStaysEmpty() {
        H h;
        account::acceptLibraryCalls(h.backend);
        AppState &state = account::loadSignedOut(h);
        QSignalSpy spy(&state, &AppState::changed);

        // Both calls are ignored without a session: nothing is kept for a later sign-in, stored or
        // notified.
        state.toggleBookmark(QStringLiteral("ai-future"));
        state.recordHistory(QStringLiteral("ai-future"));
        QVERIFY(h.drain());

        QVERIFY(state.bookmarks().isEmpty());
        QVERIFY(!state.isBookmarked(QStringLiteral("ai-future")));
        QVERIFY(state.historyItems().isEmpty());
        QVERIFY(h.store().readBookmarks().isEmpty());
        QVERIFY(h.store().readHistory().isEmpty());
        QCOMPARE(spy.count(), 0);
        // The prefix covers the whole upload as well as the bookmark and history reports below it.
        for (const FakeRequest &request : h.backend.requests())
            QVERIFY2(!request.path.startsWith("/api/v1/sync"), request.path.constData());
    }

    void removingAndClearingReportEachDeletion() {
        H h;
        account::acceptLibraryCalls(h.backend);
        h.store().writeHistory(entries(reads("a:1,b:2,c:3,d:4")));
        AppState &state = account::loadSignedIn(h);
        QSignalSpy spy(&state, &AppState::changed);

        state.removeHistoryEntry(QStringLiteral("b"));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(notation(h.store().readHistory()), QStringLiteral("a:1,c:3,d:4"));

        // "b" is already gone, so clearing reports the remaining "a", "c" and "d" one by one. With
        // the single removal that makes the four deletions expected below, with no entry reported
        // twice.
        state.clearHistory();
        QCOMPARE(spy.count(), 2);
        QVERIFY(h.store().readHistory().isEmpty());
        QVERIFY(state.historyItems().isEmpty());

        QVERIFY(h.drain());
        QCOMPARE(historyDeletions(h.backend), (QStringList{"a", "b", "c", "d"}));
    }

    void historyItemsHideWhatCannotBeShown() {
        H h;
        h.writeIni("[General]\nsettings.language=de\n");
        // The account service cannot be reached: no merge touches the stored history.
        h.store().writeHistory(
            entries(reads("ai-future:180,guilin:60,ghost:120,climate-summit:30,ai-future:300")));
        AppState &state = account::loadSignedIn(h, QStringLiteral("tok-1"), FakeReply::closed());
        // The token alone keeps the session: the profile is absent because the account request
        // failed, yet the stored history is still shown.
        QVERIFY(!state.profile());

        // "guilin" has no German text, "ghost" is not in the repository; the older read of "ai-future" is
        // covered by its newer one.
        const QList<ArticleHistory> items = state.historyItems();
        // The store was written out of order, so this also shows that the list is sorted by
        // reading time, 30 minutes before 180.
        QCOMPARE(ids(items), (QStringList{"climate-summit", "ai-future"}));
        QCOMPARE(items.at(1).readAt, minutesAgo(180));
        // Hiding affects only the list shown. All five stored entries stay, including the repeated
        // one, so they can appear again when the language or the repository changes.
        QCOMPARE(h.store().readHistory().size(), 5);

        // "guilin" has Chinese text and returns at its place by time, 60 minutes, between 30 and
        // 180. "ghost" stays hidden, as the language does not matter for an article the repository
        // lacks.
        state.setLanguage(AppLanguage::chinese);
        QVERIFY(h.drain());
        QCOMPARE(ids(state.historyItems()), (QStringList{"climate-summit", "guilin", "ai-future"}));
    }

    // ---- Bookmarks ----

    void bookmarksToggleStoreAndReport() {
        H h;
        account::acceptLibraryCalls(h.backend);
        AppState &state = account::loadSignedIn(h);
        QSignalSpy spy(&state, &AppState::changed);

        // An id need not belong to a known article to be saved, as "ghost" shows. The second
        // toggle of "ai-future" takes it out again, so four toggles leave two bookmarks.
        state.toggleBookmark(QStringLiteral("ai-future"));
        state.toggleBookmark(QStringLiteral("ghost"));
        state.toggleBookmark(QStringLiteral("guilin"));
        state.toggleBookmark(QStringLiteral("ai-future"));
        QCOMPARE(spy.count(), 4);
        QCOMPARE(state.bookmarks(), (QStringList{"ghost", "guilin"}));
        QVERIFY(state.isBookmarked(QStringLiteral("guilin")));
        QCOMPARE(h.store().readBookmarks(), (QStringList{"ghost", "guilin"}));
        // Only articles the repository holds in the language.
        QCOMPARE(ids(state.bookmarkedArticles()), QStringList{"guilin"});

        // Removing an id that is not saved does nothing: the count stays at 4, and no report for
        // it appears in the list at the end.
        state.removeBookmark(QStringLiteral("not-saved"));
        QCOMPARE(spy.count(), 4);
        state.removeBookmark(QStringLiteral("ghost"));
        QCOMPARE(spy.count(), 5);
        QCOMPARE(state.bookmarks(), QStringList{"guilin"});
        QCOMPARE(h.store().readBookmarks(), QStringList{"guilin"});

        QVERIFY(h.drain());
        QCOMPARE(bookmarkReports(h.backend), (QStringList{"ai-future:add", "ai-future:remove", "ghost:add",
                                                          "ghost:remove", "guilin:add"}));
    }

    void manageModeFlips() {
        H h;
        AppState &state = account::loadSignedOut(h);
        QSignalSpy spy(&state, &AppState::changed);
        state.toggleLibraryManageMode();
        QVERIFY(state.libraryManageMode());
        state.toggleLibraryManageMode();
        QVERIFY(!state.libraryManageMode());
        QCOMPARE(spy.count(), 2);
    }

    // ---- Merge with the server ----

    void mergeWithServer_data() {
        // The histories use the "id:minutes" notation, so a smaller number is a newer read.
        // "deleted" holds the history ids the server names as removed; it has no bearing on
        // bookmarks.
        QTest::addColumn<QString>("localHistory");
        QTest::addColumn<QString>("serverHistory");
        QTest::addColumn<QStringList>("deleted");
        QTest::addColumn<QStringList>("localBookmarks");
        QTest::addColumn<QStringList>("serverBookmarks");
        QTest::addColumn<QString>("expectedHistory");
        QTest::addColumn<QStringList>("expectedBookmarks");

        QTest::newRow("deleted elsewhere drops the local entry")
            << "a:10,b:20" << "" << QStringList{"b"} << QStringList{} << QStringList{} << "a:10" << QStringList{};
        QTest::newRow("server-only entry joins in time order")
            << "a:10,b:30" << "c:20" << QStringList{} << QStringList{} << QStringList{} << "a:10,c:20,b:30"
            << QStringList{};
        QTest::newRow("newer local read keeps its time")
            << "a:10" << "a:40" << QStringList{} << QStringList{} << QStringList{} << "a:10" << QStringList{};
        // Taking the newer time also changes the order: "a" stood behind "b" at 40 minutes and
        // moves ahead of it at 10.
        QTest::newRow("newer server read wins")
            << "a:40,b:20" << "a:10" << QStringList{} << QStringList{} << QStringList{} << "a:10,b:20"
            << QStringList{};
        // The deletion list filters local entries only. The local "a:10" is dropped although it is
        // newer, then the server's own "a:50" and "d:5" are taken as they are and sorted by time.
        QTest::newRow("server entries are not checked against deletions")
            << "a:10" << "a:50,d:5" << QStringList{"a", "d"} << QStringList{} << QStringList{} << "d:5,a:50"
            << QStringList{};
        // Local bookmarks come first in their own order, followed by those the server adds. "y" is
        // on both sides and is kept once.
        QTest::newRow("bookmarks are united")
            << "" << "" << QStringList{} << QStringList{"x", "y"} << QStringList{"z", "y"} << ""
            << QStringList{"x", "y", "z"};
        // A union cannot tell a bookmark removed on another device from one the server has not
        // seen yet, so the local "x" stays and is uploaded again.
        QTest::newRow("bookmark removed elsewhere comes back")
            << "" << "" << QStringList{} << QStringList{"x"} << QStringList{} << "" << QStringList{"x"};
        QTest::newRow("repeated local id keeps its newest read")
            << "a:10,b:20,a:30" << "" << QStringList{} << QStringList{} << QStringList{} << "a:10,b:20"
            << QStringList{};
    }

    void mergeWithServer() {
        QFETCH(QString, localHistory);
        QFETCH(QString, serverHistory);
        QFETCH(QStringList, deleted);
        QFETCH(QStringList, localBookmarks);
        QFETCH(QStringList, serverBookmarks);
        QFETCH(QString, expectedHistory);
        QFETCH(QStringList, expectedBookmarks);

        H h;
        account::acceptLibraryCalls(h.backend);
        h.store().writeHistory(entries(reads(localHistory)));
        h.store().writeBookmarks(localBookmarks);
        // With a token in the secure storage the load resumes the session by itself and fetches
        // the account. Store, token and route must all be in place before h.load(), because the
        // merge happens during it.
        h.platform.secureStorage->values.insert(account::kTokenKey, QStringLiteral("tok-1"));
        h.backend.route("GET", "/api/v1/auth/me",
                        account::session("tok-1", "ann@example.com",
                                         account::library(serverBookmarks, reads(serverHistory), deleted)));
        h.load();
        QVERIFY(h.drain());
        AppState &state = *h.state;

        QCOMPARE(notation(h.store().readHistory()), expectedHistory);
        QCOMPARE(state.bookmarks(), expectedBookmarks);
        QCOMPARE(h.store().readBookmarks(), expectedBookmarks);

        // The merged library goes up whole, the bookmark set replacing the server's.
        const QList<FakeRequest> uploads = h.backend.requests("POST", "/api/v1/sync");
        QCOMPARE(uploads.size(), 1);
        QCOMPARE(uploads.first().header("Authorization"), QByteArray("Bearer tok-1"));
        QCOMPARE(uploadedBookmarks(uploads.first()), expectedBookmarks);
        QStringList expectedIds;
        // Only ids and their order are compared for the upload; the reading times were checked in
        // the store above.
        for (const HistoryEntry &entry : entries(reads(expectedHistory)))
            expectedIds.append(entry.id);
        QCOMPARE(uploadedIds(uploads.first()), expectedIds);
        QCOMPARE(account::bodyOf(uploads.first()).value("replaceBookmarks"), QJsonValue(true));
    }

    void mergeKeepsTheNewestEighty() {
        H h;
        account::acceptLibraryCalls(h.backend);
        account::Reads local;
        account::Reads server;
        // The two histories interleave minute by minute, local on even and server on odd minutes.
        // Of the 100 entries the newest 80 cover minutes 0 to 79, and minute 79 = 2 * 39 + 1
        // belongs to "s39".
        for (int i = 0; i < 50; ++i) {
            local.append({QStringLiteral("l%1").arg(i), minutesAgo(2 * i)});
            server.append({QStringLiteral("s%1").arg(i), minutesAgo(2 * i + 1)});
        }
        h.store().writeHistory(entries(local));
        account::loadSignedIn(h, QStringLiteral("tok-1"),
                              account::session("tok-1", "ann@example.com", account::library({}, server)));
        const QList<HistoryEntry> stored = h.store().readHistory();
        QCOMPARE(stored.size(), 80);
        QCOMPARE(stored.first().id, QStringLiteral("l0"));
        QCOMPARE(stored.at(1).id, QStringLiteral("s0"));
        QCOMPARE(stored.last().id, QStringLiteral("s39"));
    }

    // ---- Upload ----

    void uploadsCoalesce_data() {
        QTest::addColumn<int>("uploadStatus");
        QTest::addColumn<bool>("signOutDuringUpload");
        QTest::addColumn<int>("expectedUploads");

        // Three merges while the first upload runs: exactly one repeat, with everything.
        QTest::newRow("one coalesced repeat") << 200 << false << 2;
        // A failed upload is not repeated, even with requests waiting.
        QTest::newRow("failure drops the repeat") << 500 << false << 1;
        // The repeat belongs to a session that has ended.
        QTest::newRow("session ended meanwhile") << 200 << true << 1;
    }

    void uploadsCoalesce() {
        QFETCH(int, uploadStatus);
        QFETCH(bool, signOutDuringUpload);
        QFETCH(int, expectedUploads);

        H h;
        AppState &state = account::loadSignedIn(h);
        // Every later account answer brings one more bookmark.
        auto served = std::make_shared<std::atomic<int>>(0);
        // The route is replaced after the sign-in, so numbering starts with the refreshes below.
        // The handler shares ownership of the counter. Each answer names one bookmark only, so
        // three local bookmarks prove that three merges were united.
        h.backend.route("GET", "/api/v1/auth/me", [served](const FakeRequest &) {
            const int n = ++*served;
            return account::session("tok-1", "ann@example.com",
                                    account::library({QStringLiteral("s%1").arg(n)}));
        });
        FakeReply upload = uploadStatus == 200 ? FakeReply::envelope(0, account::library())
                                               : account::refused(uploadStatus, QStringLiteral("busy"));
        // The delay must outlast the two further account refreshes, since their merges have to ask
        // for an upload while this one is still running.
        h.backend.route("POST", "/api/v1/sync", upload.withDelay(600ms));

        state.detach(state.refreshAccount());
        // Waiting for the request to arrive fixes its content at "s1". Starting the other
        // refreshes earlier could put their bookmarks into the first upload.
        QTRY_COMPARE(h.backend.requests("POST", "/api/v1/sync").size(), 1);
        state.detach(state.refreshAccount());
        state.detach(state.refreshAccount());
        // The later merges are in (locally) while the first upload still runs.
        QTRY_COMPARE(state.bookmarks().size(), 3);
        QCOMPARE(h.backend.requests("POST", "/api/v1/sync").size(), 1);
        if (signOutDuringUpload)
            QVERIFY(H::awaitDone(state.signOut()));
        QVERIFY(h.drain());

        const QList<FakeRequest> uploads = h.backend.requests("POST", "/api/v1/sync");
        QCOMPARE(uploads.size(), expectedUploads);
        QCOMPARE(uploadedBookmarks(uploads.first()), QStringList{"s1"});
        if (expectedUploads == 2) {
            QStringList last = uploadedBookmarks(uploads.last());
            // The last two refreshes run at the same time and may merge in either order, so only
            // the set of bookmarks is compared.
            last.sort();
            QCOMPARE(last, (QStringList{"s1", "s2", "s3"}));
        }
    }

    void aSessionBegunDuringAnUploadSendsItsOwn() {
        H h;
        AppState &state = account::loadSignedIn(h);
        h.backend.route("GET", "/api/v1/auth/me",
                        account::session("tok-1", "ann@example.com", account::library({"a1"})));
        // The delay keeps the first account's upload open across the whole sign-in of the second
        // account.
        h.backend.route("POST", "/api/v1/sync", FakeReply::envelope(0, account::library()).withDelay(800ms));
        h.backend.route("POST", "/api/v1/auth/login",
                        account::session("tok-2", "bob@example.com", account::library({"b1"})));

        state.detach(state.refreshAccount());
        QTRY_COMPARE(h.backend.requests("POST", "/api/v1/sync").size(), 1);
        // Another account signs in while the first upload still runs; its merge waits for that upload.
        QVERIFY(H::awaitDone(state.signIn(QStringLiteral("bob@example.com"), QStringLiteral("secret"))));
        // The sign-in has completed and its merge wants an upload, but uploads run one at a time,
        // so the count is still 1.
        QCOMPARE(h.backend.requests("POST", "/api/v1/sync").size(), 1);
        QVERIFY(h.drain());

        const QList<FakeRequest> uploads = h.backend.requests("POST", "/api/v1/sync");
        QCOMPARE(uploads.size(), 2);
        QCOMPARE(uploads.first().header("Authorization"), QByteArray("Bearer tok-1"));
        // A waiting upload is sent with the token of the session that asked for it. Unlike a plain
        // sign-out, which drops the repeat, a new session still gets its own library up after the
        // old upload ends.
        QCOMPARE(uploads.last().header("Authorization"), QByteArray("Bearer tok-2"));
        QVERIFY(uploadedBookmarks(uploads.last()).contains(QStringLiteral("b1")));
    }
};

// A core application is enough here too, since the state, the store and the requests work without
// a window.
QTEST_GUILESS_MAIN(AppStateLibraryTest)
#include "tst_app_state_library.moc"
