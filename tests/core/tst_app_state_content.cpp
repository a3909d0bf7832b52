/*
 * Exercises AppState's content side against a fake HTTP backend: feed refreshes, the fallback to
 * the demo articles, channel trees, sections, ranked lists and reader tabs. A test routes the
 * backend's replies first, then calls h.load(), which starts the first refresh, and h.drain(),
 * which waits for that work to end, before it compares the repository, the lists and the flags.
 * Tests that look at a refresh halfway check before draining and lean on delayed replies. Signal
 * spies are attached after the set-up, so their counts cover just the calls under test. Time comes
 * from the harness's clock, which makes ages and rankings fixed numbers.
 */
#include "core/data/demo_content.h"
#include "core/state/app_state.h"
#include "support/app_state_harness.h"
#include "support/article_ids.h"

#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <atomic>
#include <chrono>

using namespace std::chrono_literals;

// Lets a FakeReply travel in a QVariant, which the QTest data columns of this type need. The macro
// has to stand at global scope, so it cannot move into the namespace below.
Q_DECLARE_METATYPE(FakeReply)

namespace {

using H = AppStateHarness;

// The demo is built for the harness's fixed time. Callers compare whole lists, so the order of the
// demo articles counts as well as their ids.
QStringList demoIds() {
    return ids(buildDemoArticles(H::kNow));
}

// Runs one refresh to its end.
bool refresh(AppState &state) {
    return AppStateHarness::awaitDone(state.refreshContent(), 10s);
}

// What every notification showed: whether a refresh ran and the first article id of the repository.
struct Notifications {
    // The connection has no context object and the lambda holds `this` and the state by reference,
    // so the recorder must stay where it is, neither copied nor moved, while the state can still
    // notify.
    explicit Notifications(AppState &state) {
        QObject::connect(&state, &AppState::changed, [this, &state] {
            const QList<NewsArticle> &articles = state.repository().articles();
            seen.append(QStringLiteral("%1:%2").arg(state.refreshing() ? "refreshing" : "idle",
                                                    articles.isEmpty() ? QString() : articles.first().id()));
        });
    }
    QStringList seen;

    // `seen` with repeats in a row folded: the advertisement refresh and the offline list notify as well,
    // without changing what this records.
    QStringList changes() const {
        // Only neighbours are folded: A, A, B, A becomes A, B, A, so a return to an earlier state
        // still shows.
        QStringList folded;
        for (const QString &entry : seen) {
            if (folded.isEmpty() || folded.last() != entry)
                folded.append(entry);
        }
        return folded;
    }
};

// Numbering starts at 1, so the prefix "p1-" with a count of 2 gives "p1-1" and "p1-2". These ids
// are what the tests expect back, in this order.
QJsonArray articles(const QString &prefix, int count, const QString &category = QStringLiteral("tech")) {
    QJsonArray items;
    for (int i = 1; i <= count; ++i)
        items.append(H::article(prefix + QString::number(i), category));
    return items;
}

} // namespace

// QTest runs the private slots as tests, and a slot with the suffix _data supplies the rows for
// the slot it is named after. Each test builds its own harness, so no state carries over from one
// to the next.
class AppStateContentTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the first test and switches the standard paths to test locations, which
    // keeps the user's own files out of the run.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // ---- Content refresh ----

    void unreachableBackendKeepsTheDemo() {
        AppStateHarness h;
        h.backend.route("GET", "/api/v1/feed", FakeReply::closed());
        AppState &state = h.load();
        QVERIFY(h.drain());
        QCOMPARE(ids(state.repository().articles()), demoIds());
        QVERIFY(!state.liveContent());

        QSignalSpy spy(&state, &AppState::changed);
        Notifications notes(state);
        QVERIFY(refresh(state));
        // One notification for the start and one for the end. No page arrives in between, so the
        // third one that a successful refresh sends is absent, and the demo's first article is on
        // top both times.
        QCOMPARE(spy.count(), 2);
        QCOMPARE(notes.seen, (QStringList{"refreshing:global-governance", "idle:global-governance"}));
        QVERIFY(!state.liveContent());
        QVERIFY(!state.refreshing());
    }

    void firstPageFillsTheScreenBeforeTheRest() {
        AppStateHarness h;
        // The reply to page 1 is flagged true and the state goes on to ask for page 2, whose reply
        // is flagged false and ends the refresh. The 300 ms delay opens the gap in which the first
        // page can be seen alone.
        h.backend.route("GET", "/api/v1/feed", [](const FakeRequest &request) {
            if (H::queryValue(request, "page") == "1")
                return H::feedReply(articles("p1-", 2), true);
            return H::feedReply(articles("p2-", 2), false).withDelay(300ms);
        });
        AppState &state = h.load();
        // Page 1 is in while page 2 is still on its way.
        QTRY_VERIFY_WITH_TIMEOUT(state.liveContent(), 5000);
        QVERIFY(state.refreshing());
        QCOMPARE(ids(state.repository().articles()), (QStringList{"p1-1", "p1-2"}));
        QCOMPARE(state.repository().ads(), ContentRepository::defaultAds());

        QVERIFY(h.drain());
        QCOMPARE(ids(state.repository().articles()), (QStringList{"p1-1", "p1-2", "p2-1", "p2-2"}));
        QVERIFY(state.liveContent());
        QCOMPARE(state.repository().ads(), ContentRepository::defaultAds());

        // A later refresh notifies three times: start, first page, end.
        QSignalSpy spy(&state, &AppState::changed);
        QVERIFY(refresh(state));
        QCOMPARE(spy.count(), 3);
    }

    void emptyOrFailingLaterFeedKeepsBackendArticles_data() {
        QTest::addColumn<FakeReply>("laterReply");
        // The test compares this row's tag to tell the successful answer from the two failures, so
        // the tag and that comparison must change together.
        QTest::newRow("empty feed") << H::feedReply({});
        // The code is 1 where the successful envelopes use 0: the request is answered, yet the
        // refresh has to treat it as a failure, just like a closed connection.
        QTest::newRow("error envelope") << FakeReply::envelope(1, QJsonValue(), "busy");
        QTest::newRow("no connection") << FakeReply::closed();
    }

    void emptyOrFailingLaterFeedKeepsBackendArticles() {
        QFETCH(FakeReply, laterReply);
        AppStateHarness h;
        // The replies are handed out in order, so the load must take the first and the explicit
        // refresh the second. The test depends on the load asking for the feed once.
        h.backend.routeSequence("GET", "/api/v1/feed", {H::feedReply(articles("b", 3)), laterReply});
        AppState &state = h.load();
        QVERIFY(h.drain());
        QCOMPARE(ids(state.repository().articles()), (QStringList{"b1", "b2", "b3"}));

        QVERIFY(refresh(state));
        QCOMPARE(ids(state.repository().articles()), (QStringList{"b1", "b2", "b3"}));
        // An empty answer is an answer: the source stays live. A failure marks the content as not live.
        const bool failed = QByteArray(QTest::currentDataTag()) != "empty feed";
        QCOMPARE(state.liveContent(), !failed);
    }

    void emptyFeedFallsBackToDemoWhenNothingShowsForTheLanguage() {
        AppStateHarness h;
        // The state starts in Chinese, so the load gets two articles. The same route answers the
        // refresh after the switch to English with an empty but successful feed.
        h.backend.route("GET", "/api/v1/feed", [](const FakeRequest &request) {
            if (H::queryValue(request, "lang") == "zh-CN")
                return H::feedReply(articles("zh", 2));
            return H::feedReply({});
        });
        AppState &state = h.load();
        QVERIFY(h.drain());
        QCOMPARE(ids(state.repository().articles()), (QStringList{"zh1", "zh2"}));

        // The backend's articles carry Chinese text only: English shows nothing, so the demo comes back.
        state.setLanguage(AppLanguage::english);
        QVERIFY(h.drain());
        QCOMPARE(ids(state.repository().articles()), demoIds());
        // Here an empty answer does end live content, unlike an empty feed while backend articles
        // are still visible, because what is shown now is the demo.
        QVERIFY(!state.liveContent());
    }

    void languageSwitchDuringRefresh() {
        AppStateHarness h;
        // The Chinese reply is held for 400 ms so that both the switch and the 150 ms wait below
        // fall inside the first refresh. The English reply comes at once.
        h.backend.route("GET", "/api/v1/feed", [](const FakeRequest &request) {
            if (H::queryValue(request, "lang") == "zh-CN")
                return H::feedReply(articles("zh", 2)).withDelay(400ms);
            return H::feedReply(articles("en", 2));
        });
        AppState &state = h.load();
        QVERIFY(state.refreshing());
        // Attached while the first refresh is already running, so the record begins in the middle
        // of it, with the demo still on top.
        Notifications notes(state);
        QTRY_COMPARE_WITH_TIMEOUT(h.backend.requests("GET", "/api/v1/feed").size(), 1, 5000);

        state.setLanguage(AppLanguage::english);
        // The refresh the switch asks for is dropped while the first one runs.
        QTest::qWait(150);
        QCOMPARE(h.backend.requests("GET", "/api/v1/feed").size(), 1);

        QVERIFY(h.drain());
        // The Chinese first page never showed after the switch: the first time a Chinese article shows is
        // the end of that refresh; then one more refresh brings the English content.
        QCOMPARE(notes.changes(), (QStringList{"refreshing:global-governance", "idle:zh1", "refreshing:zh1",
                                               "refreshing:en1", "idle:en1"}));
        // The language is read when a request is made: the first one keeps zh-CN although the
        // switch came before its answer, and the follow-up carries en.
        const QList<FakeRequest> feeds = h.backend.requests("GET", "/api/v1/feed");
        QCOMPARE(feeds.size(), 2);
        QCOMPARE(H::queryValue(feeds.at(0), "lang"), QStringLiteral("zh-CN"));
        QCOMPARE(H::queryValue(feeds.at(1), "lang"), QStringLiteral("en"));
        QCOMPARE(ids(state.headlines()), (QStringList{"en1", "en2"}));
        QVERIFY(state.liveContent());
    }

    void refreshWithoutLanguageChangeRunsOnce() {
        AppStateHarness h;
        // The delay keeps the refresh begun by the load running when the second one is asked for.
        // Without it the second could start on its own and the count would be 2.
        h.backend.route("GET", "/api/v1/feed", H::feedReply(articles("zh", 1)).withDelay(200ms));
        AppState &state = h.load();
        // Dropped: one refresh at a time, and nothing asks for another afterwards.
        state.detach(state.refreshContent());
        QVERIFY(h.drain());
        QCOMPARE(h.backend.requests("GET", "/api/v1/feed").size(), 1);
    }

    void channelTreeAndSubcategory_data() {
        QTest::addColumn<FakeReply>("channelsReply");
        QTest::addColumn<QStringList>("techChildren"); // expected subchannelsFor(tech)
        QTest::addColumn<QString>("subcategory");      // after the refresh ("" none)

        // The slug "tech" occurs twice, under "science" with "ai" and "chips" and at the top level
        // with "phones". The walk meets world, science, tech, ai, chips and then the second tech;
        // the first match supplies the children and the two lists are not joined.
        const QJsonArray tree{
            QJsonObject{{"slug", "world"}, {"name", "World"}},
            QJsonObject{{"slug", "science"},
                        {"children",
                         QJsonArray{QJsonObject{{"slug", "tech"},
                                                {"children", QJsonArray{QJsonObject{{"slug", "ai"}},
                                                                        QJsonObject{{"slug", "chips"}}}}}}}},
            QJsonObject{{"slug", "tech"}, {"children", QJsonArray{QJsonObject{{"slug", "phones"}}}}}};
        // Depth-first, a parent before its children: the nested "tech" comes first.
        QTest::newRow("kept") << H::channelsReply(tree) << QStringList{"ai", "chips"} << "ai";
        // This tree knows "tech" but has no "ai" below it, so the selected subcategory no longer
        // exists and is dropped.
        const QJsonArray without{
            QJsonObject{{"slug", "tech"}, {"children", QJsonArray{QJsonObject{{"slug", "x"}}}}}};
        QTest::newRow("cleared") << H::channelsReply(without) << QStringList{"x"} << "";
        // In this row and the next no usable tree arrives. The children stay empty because none
        // was loaded before, and the selection survives, since an absent tree does not prove that
        // "ai" is gone.
        QTest::newRow("failed tree changes nothing") << FakeReply::closed() << QStringList{} << "ai";
        QTest::newRow("empty tree changes nothing") << H::channelsReply({}) << QStringList{} << "ai";
    }

    void channelTreeAndSubcategory() {
        QFETCH(FakeReply, channelsReply);
        QFETCH(QStringList, techChildren);
        QFETCH(QString, subcategory);
        AppStateHarness h;
        h.backend.route("GET", "/api/v1/feed", H::feedReply(articles("zh", 1)).withDelay(100ms));
        h.backend.route("GET", "/api/v1/channels", channelsReply);
        AppState &state = h.load();
        // The category has to come first, because selecting a category clears the subcategory and
        // the reverse order would lose "ai". Both are chosen before the drain, so the tree is
        // applied to an existing selection.
        state.selectCategory(NewsCategory::tech);
        state.selectSubcategory(QStringLiteral("ai"));
        QVERIFY(h.drain());

        QStringList children;
        for (const NewsChannel &channel : state.subchannelsFor(NewsCategory::tech))
            children.append(channel.slug);
        QCOMPARE(children, techChildren);
        // No selection turns into an empty string here, which is how the "cleared" row expresses
        // it.
        QCOMPARE(state.selectedSubcategory().value_or(QString()), subcategory);
        QVERIFY(state.subchannelsFor(NewsCategory::sports).isEmpty());
    }

    // ---- Sections ----

    void setSection_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<bool>("articleOpen");
        QTest::addColumn<int>("to");
        QTest::addColumn<int>("notifications");

        QTest::newRow("same section, no tab") << 2 << false << 2 << 0;
        // The section stays at 2, but closing the article view is a change of its own and
        // notifies. When section and article view change together, as in the last row, one
        // notification covers both.
        QTest::newRow("same section, article open") << 2 << true << 2 << 1;
        QTest::newRow("other section") << 0 << false << 3 << 1;
        QTest::newRow("other section, article open") << 0 << true << 4 << 1;
    }

    void setSection() {
        QFETCH(int, from);
        QFETCH(bool, articleOpen);
        QFETCH(int, to);
        QFETCH(int, notifications);
        AppStateHarness h;
        AppState &state = h.load();
        QVERIFY(h.drain());
        // This must precede opening the article: setSection closes the article view, so the other
        // order would undo the set-up of the rows with an open article.
        state.setSection(from);
        const NewsArticle article = *state.repository().byId(QStringLiteral("ai-future"));
        if (articleOpen)
            state.openArticle(article);

        QSignalSpy spy(&state, &AppState::changed);
        state.setSection(to);
        QCOMPARE(spy.count(), notifications);
        QCOMPARE(state.section(), to);
        // The article view closes; its tab stays.
        QVERIFY(!state.activeArticleId());
        QCOMPARE(ids(state.openTabs()), (articleOpen ? QStringList{"ai-future"} : QStringList{}));
    }

    void categoryChanges() {
        AppStateHarness h;
        AppState &state = h.load();
        QVERIFY(h.drain());
        QSignalSpy spy(&state, &AppState::changed);

        state.selectCategory(NewsCategory::tech);
        state.selectSubcategory(QStringLiteral("ai"));
        QCOMPARE(spy.count(), 2);
        state.selectSubcategory(QStringLiteral("ai")); // unchanged: nothing
        QCOMPARE(spy.count(), 2);
        state.selectCategory(NewsCategory::tech); // always notifies, clears the subcategory
        QCOMPARE(spy.count(), 3);
        QVERIFY(!state.selectedSubcategory());
        state.setMostRead(false); // always notifies
        QCOMPARE(spy.count(), 4);

        // Three calls take the count from 4 to 7, although the second goHome finds the state
        // already in section 0.
        state.setSection(3);
        state.goHome();
        state.goHome(); // always notifies
        QCOMPARE(spy.count(), 7);
        QCOMPARE(state.section(), 0);
    }

    // ---- Lists ----

    void channelFeedKeepsTheCategoryOwnArticles() {
        AppStateHarness h;
        QJsonArray items;
        // Each story is one minute older than the one before. The feed holds the three newest of
        // the category, so "t4" drops out.
        for (int i = 1; i <= 4; ++i)
            items.append(H::article("t" + QString::number(i), "tech", H::kNow.addSecs(-60 * i)));
        // "top1" is newer than all the tech stories, so it would lead the tech feed if the
        // category were not checked.
        items.append(H::article("top1", "top", H::kNow.addSecs(-30)));
        items.append(H::article("top2", "top", H::kNow.addSecs(-600)));
        h.backend.route("GET", "/api/v1/feed", H::feedReply(items));
        AppState &state = h.load();
        QVERIFY(h.drain());

        QCOMPARE(ids(state.channelFeed(NewsCategory::tech)), (QStringList{"t1", "t2", "t3"}));
        // Top lists every article, but its channel feed keeps only the ones filed under top.
        QCOMPARE(ids(state.channelFeed(NewsCategory::top)), (QStringList{"top1", "top2"}));
        // All six articles count, including "t4", which the channel feed leaves out.
        QCOMPARE(state.totalStories(), 6);
    }

    void todayNewsRanksByTheInjectedClock() {
        AppStateHarness h;
        // The scores below follow 800 less 800/48 for each whole hour of age, plus 0.35 per view
        // and 900 for breaking news. "viewed" gets 800 - 383.3 = 416.7 for 23 hours and 700 for
        // 2000 views, 1116.7 in all, which puts it behind "breaking" with 1666.7 and ahead of
        // "fresh" with 800.
        const QDateTime now = H::kNow;
        QJsonArray items{
            H::article("hour", "tech", now.addSecs(-3600)),                     // 783.3
            H::article("fresh", "tech", now.addSecs(-1800)),                    // 0 whole hours: 800
            H::article("breaking", "tech", now.addSecs(-7200), 0, false, true), // 766.7 + 900
            H::article("viewed", "tech", now.addSecs(-23 * 3600), 2000),        // 700 + 416.7
            H::article("almost-two", "tech", now.addSecs(-(2 * 3600 - 60))),    // 1 whole hour: 783.3
            H::article("yesterday", "tech", now.addSecs(-30 * 3600), 100000),   // outside the day
        };
        h.backend.route("GET", "/api/v1/feed", H::feedReply(items));
        AppState &state = h.load();
        QVERIFY(h.drain());
        // Equal scores: the newer first.
        QCOMPARE(ids(state.todayNews()), (QStringList{"breaking", "viewed", "fresh", "hour", "almost-two"}));

        // The same repository a day later: nothing is from the last 24 hours, so every article competes.
        h.now = now.addSecs(24 * 3600);
        // No refresh happens in between, so the ranking reads the clock on each call. "yesterday"
        // is now 54 hours old and gets nothing for its age, but its 100000 views are worth 35000,
        // far above the rest.
        QCOMPARE(ids(state.todayNews()).first(), QStringLiteral("yesterday"));
        QCOMPARE(state.todayNews().size(), 6);
    }

    void todayNewsOfOlderArticles() {
        AppStateHarness h;
        QJsonArray items;
        // These twenty stories and "old" make 21 candidates, none of them from the last 24 hours,
        // so all compete. The list is cut at 12.
        for (int age = 25; age <= 44; ++age)
            items.append(H::article("h" + QString::number(age), "tech", H::kNow.addSecs(-age * 3600)));
        // 60 hours old: its age adds nothing (never less than nothing), so only its views count: 353.5,
        // between the 26- (366.7) and 27-hour-old (350) stories.
        items.append(H::article("old", "tech", H::kNow.addSecs(-60 * 3600), 1010));
        h.backend.route("GET", "/api/v1/feed", H::feedReply(items));
        AppState &state = h.load();
        QVERIFY(h.drain());
        // If age could count below zero, "old" would score 353.5 - 200 = 153.5, less than the
        // 216.7 of "h35", and would not be in the list at all.
        QCOMPARE(ids(state.todayNews()), (QStringList{"h25", "h26", "old", "h27", "h28", "h29", "h30", "h31",
                                                      "h32", "h33", "h34", "h35"}));
    }

    // ---- Reader tabs ----

    void closingTabs_data() {
        QTest::addColumn<QString>("active");
        QTest::addColumn<QString>("closed");
        QTest::addColumn<QStringList>("tabsAfter");
        QTest::addColumn<QString>("activeAfter"); // "" none

        // The test opens "global-governance", "climate-summit" and "ai-future" in that order.
        // Closing the active tab activates whatever then stands at its position: after position 1
        // closes, "ai-future" has moved there. If the last tab closes, the position falls back to
        // the new last one.
        QTest::newRow("active middle: the next moves in")
            << "climate-summit"
            << "climate-summit" << QStringList{"global-governance", "ai-future"} << "ai-future";
        QTest::newRow("active last: the new last")
            << "ai-future"
            << "ai-future" << QStringList{"global-governance", "climate-summit"} << "climate-summit";
        QTest::newRow("active first")
            << "global-governance"
            << "global-governance" << QStringList{"climate-summit", "ai-future"} << "climate-summit";
        QTest::newRow("another tab: active stays")
            << "ai-future"
            << "global-governance" << QStringList{"climate-summit", "ai-future"} << "ai-future";
        // "guilin" can be active without having a tab. Closing it removes nothing from the list,
        // but the active article still moves to the first tab.
        QTest::newRow("active but not a tab: the first")
            << "guilin"
            << "guilin" << QStringList{"global-governance", "climate-summit", "ai-future"}
            << "global-governance";
    }

    void closingTabs() {
        QFETCH(QString, active);
        QFETCH(QString, closed);
        QFETCH(QStringList, tabsAfter);
        QFETCH(QString, activeAfter);
        AppStateHarness h;
        AppState &state = h.load();
        QVERIFY(h.drain());
        for (const char *id : {"global-governance", "climate-summit", "ai-future"})
            state.openArticle(*state.repository().byId(QLatin1String(id)));
        // Opening made the last article active, so the row's own choice is set afterwards. No tab
        // is needed for this call, which the "guilin" row uses.
        state.activateTab(active);

        QSignalSpy spy(&state, &AppState::changed);
        state.closeTab(closed);
        // The tab list and the active article may both change, yet listeners hear of it once.
        QCOMPARE(spy.count(), 1);
        QCOMPARE(ids(state.openTabs()), tabsAfter);
        QCOMPARE(state.activeArticleId().value_or(QString()), activeAfter);
    }

    void closingTheOnlyTabLeavesNoneActive() {
        AppStateHarness h;
        AppState &state = h.load();
        QVERIFY(h.drain());
        state.openArticle(*state.repository().byId(QStringLiteral("guilin")));
        state.closeTab(QStringLiteral("guilin"));
        QVERIFY(state.openTabs().isEmpty());
        QVERIFY(!state.activeArticleId());
        QVERIFY(!state.activeArticle());
    }

    void openingTabs() {
        AppStateHarness h;
        AppState &state = h.load();
        QVERIFY(h.drain());
        const auto article = [&state](const char *id) { return *state.repository().byId(QLatin1String(id)); };
        QSignalSpy spy(&state, &AppState::changed);
        state.openArticle(article("global-governance"));
        state.openArticle(article("climate-summit"));
        state.openArticle(article("ai-future"));
        QCOMPARE(spy.count(), 3);

        // Already open, no new tab: the order stays and it only becomes active.
        state.openArticle(article("global-governance"));
        QCOMPARE(ids(state.openTabs()), (QStringList{"global-governance", "climate-summit", "ai-future"}));
        QCOMPARE(state.activeArticle()->id(), QStringLiteral("global-governance"));
        // With a new-tab request it moves to the end.
        state.openArticle(article("global-governance"), true);
        QCOMPARE(ids(state.openTabs()), (QStringList{"climate-summit", "ai-future", "global-governance"}));
        // Reopening an open article and moving it to the end each notify once, which makes 3 + 2 =
        // 5.
        QCOMPARE(spy.count(), 5);

        state.activateTab(QStringLiteral("climate-summit"));
        QCOMPARE(spy.count(), 6);
        QCOMPARE(state.activeArticle()->id(), QStringLiteral("climate-summit"));
    }
};

// Runs the tests with a core application only, so no display is needed. The moc output is included
// below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(AppStateContentTest)
#include "tst_app_state_content.moc"
