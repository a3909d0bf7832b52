/*
 * Drives a real AppState against a fake platform and a scripted HTTP backend, and checks what the
 * reader would see together with what was sent. A typical test sets its routes, loads a state
 * through loadState, starts one operation, and then compares the state, the number or content of
 * its change notifications and the requests that reached the backend. Routes and stored values
 * that start-up needs have to be in place before loadState, which waits for start-up to end and
 * then forgets its requests. Many cases turn on timing: delayed replies leave room to switch tab,
 * language or session while an answer is still on its way. Work that a test does not await has to
 * be drained before its effects are compared.
 */
#include "core/state/app_state.h"
#include "support/account_replies.h"
#include "support/app_state_harness.h"
#include "support/article_ids.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

using namespace std::chrono_literals;

// QtTest carries table values in a QVariant, so FakeReply needs a metatype before it can be a
// column type in addColumn and QFETCH. The macro specialises a Qt template and therefore has to
// stand outside any namespace.
Q_DECLARE_METATYPE(FakeReply)

namespace {

using H = AppStateHarness;
using account::bodyOf;
using account::interestsReply;

// Has to agree with the token loadState puts into secure storage: a request made for the signed-in
// reader carries exactly this header value.
const QByteArray kBearer = "Bearer tok-1";

// Loads a state (signed in with "tok-1" when asked), lets its start-up work end and forgets the requests
// start-up made, so that a test sees only its own. Unlike account::load it leaves the account refresh to
// whatever the test routed (by default a 404: the session goes on without a profile).
AppState &loadState(H &h, bool signedIn, std::optional<CloudOptions> push = std::nullopt) {
    // The token has to be stored before AppState::load runs, because loading is what turns a
    // stored token into a session.
    if (signedIn)
        h.platform.secureStorage->values.insert(account::kTokenKey, QStringLiteral("tok-1"));
    AppStateSetup setup = h.setup();
    // Without options the state is loaded with no push configuration, as in most tests here; the
    // push tests pass their own.
    setup.pushOptions = std::move(push);
    // There are two layers here: the outer optional is empty when the wait ended without a result,
    // and the inner pointer is the loaded state. qFatal ends the run because QVERIFY expands to a
    // plain return, which a function returning a reference cannot use.
    std::optional<std::unique_ptr<AppState>> loaded = H::awaitValue(AppState::load(h.platform.registry, setup));
    if (!loaded)
        qFatal("AppState::load did not finish");
    // The harness owns the state, so the returned reference is good only as long as the test's H
    // lives.
    h.state = std::move(*loaded);
    if (!h.drain())
        qFatal("start-up work did not end");
    // Has to come after the drain: a start-up request arriving after the clear would be counted as
    // the test's own and upset the exact request counts.
    h.backend.clearRequests();
    return *h.state;
}

// A change whose answer the test does not look at, run in the background.
QCoro::Task<void> ignoringTheAnswer(QCoro::Task<bool> change) {
    // The task is taken by value so that the coroutine frame owns it while suspended; a reference
    // to the caller's temporary would dangle at the first suspension. Awaiting it here also turns
    // a Task<bool> into the Task<void> that the tests hand to detach.
    co_await std::move(change);
}

// The slot matters beyond display: it comes back in the impression report, and an advertisement
// without one is not reported at all.
QJsonObject adObject(const QString &id, const QString &slot = QStringLiteral("app-home")) {
    return QJsonObject{{"creativeId", id}, {"headline", "Headline " + id}, {"slot", slot}};
}

// A successful envelope has code 0 and holds the advertisements as a bare array, unlike the
// personalised feed, whose list sits under "items".
FakeReply adsReply(const QStringList &creativeIds) {
    QJsonArray items;
    for (const QString &id : creativeIds)
        items.append(adObject(id));
    return FakeReply::envelope(0, items);
}

// Keeps the repository's order, so comparing with a list of ids checks the order of the
// advertisements as well as which ones are there.
QStringList adIds(const ContentRepository &repository) {
    QStringList ids;
    for (const AdCreative &ad : repository.ads())
        ids.append(ad.creativeId());
    return ids;
}

// "type:creativeId" of every advertisement event that reached the backend.
QStringList adEvents(const FakeBackend &backend) {
    // The events come in the order the backend lists its requests. Reports sent side by side can
    // arrive in any order, so a test with several of them sorts before comparing.
    QStringList events;
    for (const FakeRequest &request : backend.requests("POST", "/api/v1/ads/events")) {
        const QJsonObject body = bodyOf(request);
        events.append(body.value("type").toString() + ":" + body.value("creativeId").toString());
    }
    return events;
}

// The first switch governs the personalised feed, the second the advertisements. They are
// independent, and the tests often give them different values so that a mix-up of the two would
// show.
FakeReply preferencesReply(bool personalization, bool ads) {
    return FakeReply::envelope(
        0, QJsonObject{{"personalizationEnabled", personalization}, {"adPersonalizationEnabled", ads}});
}

// The flag is separate from the list because the service may answer with general articles: with
// personalized false the items are real, but they are not the reader's own list.
FakeReply personalizedReply(const QStringList &articleIds, bool personalized) {
    QJsonArray items;
    for (const QString &id : articleIds)
        items.append(H::article(id));
    return FakeReply::envelope(0, QJsonObject{{"items", items}, {"personalized", personalized}});
}

// Looks at the followed tags only; channels and custom tags are separate lists in the snapshot and
// are checked on their own.
QStringList tagSlugs(const InterestsSnapshot &snapshot) {
    QStringList slugs;
    for (const InterestTag &tag : snapshot.tags)
        slugs.append(tag.slug);
    return slugs;
}

// Three notifications, the second already read; the service counts `unread` unread.
FakeReply notificationsReply(int unread) {
    // The count is independent of the flags on purpose. Two entries are unread, so
    // notificationsReply(2) agrees with its list while notificationsReply(0) contradicts it, which
    // lets a test see what happens when the count is already at its lower end.
    QJsonArray items{QJsonObject{{"id", 1}, {"title", "One"}, {"read", false}},
                     QJsonObject{{"id", 2}, {"title", "Two"}, {"read", true}},
                     QJsonObject{{"id", 3}, {"title", "Three"}, {"read", false}}};
    return FakeReply::envelope(0, QJsonObject{{"items", items}, {"unreadCount", unread}});
}

// One flag per notification in list order, so {false, true, false} is the untouched list from
// notificationsReply.
QList<bool> readFlags(const AppState &state) {
    QList<bool> flags;
    for (const AppNotification &notification : state.notifications())
        flags.append(notification.read);
    return flags;
}

} // namespace

// QtTest calls each private slot as a test and runs it once per row of the slot with the same name
// plus "_data". Tests build their own harness, so no routes, stored tokens or requests pass from
// one test or row to the next.
class AppStatePersonalizationTest : public QObject {
    Q_OBJECT

private slots:
    // Runs before the first test and sends QStandardPaths to separate test locations, so a run
    // does not touch the user's own settings and data.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // ---- Advertisements ----

    void newestAdvertisementRequestWins_data() {
        // With 400 and 0 the older answer comes in after the newer one was applied and must not
        // replace it. With 0 and 250 it comes in while the newer request is still open and must
        // not be shown even for a moment.
        QTest::addColumn<int>("olderDelayMs");
        QTest::addColumn<int>("newerDelayMs");
        QTest::newRow("older answers last") << 400 << 0;
        QTest::newRow("older answers first") << 0 << 250;
    }

    // The two requests are told apart by the section they ask for: the world story's gets cr-a1
    // and cr-a2, the tech story's gets cr-b1. Whichever answers first, only cr-b1 may be
    // installed, announced and reported.
    void newestAdvertisementRequestWins() {
        QFETCH(int, olderDelayMs);
        QFETCH(int, newerDelayMs);
        H h;
        // Captures by value: the backend keeps the handler and calls it later, when a request
        // comes in.
        h.backend.route("GET", "/api/v1/ads", [=](const FakeRequest &request) {
            if (H::queryValue(request, "section") == "world")
                return adsReply({"cr-a1", "cr-a2"}).withDelay(std::chrono::milliseconds(olderDelayMs));
            return adsReply({"cr-b1"}).withDelay(std::chrono::milliseconds(newerDelayMs));
        });
        AppState &state = loadState(h, false);
        const QStringList articlesBefore = ids(state.repository().articles());
        QSignalSpy spy(&state, &AppState::changed);

        // Two tab switches in quick succession (a world story, then a tech one).
        state.activateTab(QStringLiteral("global-governance"));
        // Nothing is awaited between the two calls, so no answer can be handled before the second
        // tab is active.
        state.activateTab(QStringLiteral("ai-future"));
        // The tab switches notify on their own. Their count is subtracted below, so what remains
        // are the notifications caused by the answers.
        const int tabNotifications = spy.count();
        QVERIFY(h.drain());

        // Both requests do reach the backend. The older one is not held back; it is its answer
        // that gets ignored.
        QCOMPARE(h.backend.requests("GET", "/api/v1/ads").size(), 2);
        QCOMPARE(adIds(state.repository()), QStringList{"cr-b1"});
        // Exactly one notification for two answers: a dropped answer must be silent too, not
        // merely leave the list alone.
        QCOMPARE(spy.count() - tabNotifications, 1);
        // Impressions only for what was applied, with what the backend needs to count them.
        QCOMPARE(adEvents(h.backend), QStringList{"impression:cr-b1"});
        const QJsonObject event = bodyOf(h.backend.requests("POST", "/api/v1/ads/events").first());
        // The slot is the one the advertisement arrived with, while language and session come from
        // the state.
        QCOMPARE(event.value("slot").toString(), QStringLiteral("app-home"));
        QCOMPARE(event.value("language").toString(), QStringLiteral("zh-CN"));
        QCOMPARE(event.value("session").toString(), state.sessionId());
        // The articles stay as they were.
        QCOMPARE(ids(state.repository().articles()), articlesBefore);
    }

    // A reply of more advertisements than any screen shows: the first kMaxAds are installed, each is
    // reported once, and the reports go out a few at a time instead of all at once.
    void advertisementFloodIsBoundedAndReportedAFewAtATime() {
        H h;
        QStringList offered;
        // Offers 50 more than the limit, so the cut has something to remove; the ids are numbered
        // to show that it is the head of the list that stays.
        for (int i = 0; i < ContentApiClient::kMaxAds + 50; ++i)
            offered.append(QStringLiteral("cr-%1").arg(i));
        h.backend.route("GET", "/api/v1/ads", adsReply(offered));
        // The handler is copied into the backend, so the counters are shared through pointers.
        // They are atomic because handlers can overlap, which is the very thing being measured.
        auto inFlight = std::make_shared<std::atomic<int>>(0);
        auto mostInFlight = std::make_shared<std::atomic<int>>(0);
        h.backend.route("POST", "/api/v1/ads/events", [=](const FakeRequest &) {
            const int now = ++*inFlight;
            int seen = mostInFlight->load();
            // Raises the peak without a lock. If another handler got in first,
            // compare_exchange_weak reloads seen and the test is made again: with now 3 and seen 2
            // the peak becomes 3, but if 4 was stored meanwhile, seen becomes 4 and the loop ends
            // with the higher value kept.
            while (now > seen && !mostInFlight->compare_exchange_weak(seen, now)) {
            }
            // Keeps each request open for a moment. Answered instantly, the reports would hardly
            // overlap, and a missing limit on parallel requests could go unnoticed.
            std::this_thread::sleep_for(5ms);
            --*inFlight;
            return FakeReply::envelope(0, QJsonValue::Null);
        });
        // Whatever start-up sent is over once this returns, so the peak can be set back to zero
        // and then measures the flood alone.
        AppState &state = loadState(h, false);
        *mostInFlight = 0;

        QVERIFY(H::awaitDone(state.refreshAds(QStringLiteral("tech"))));
        const QStringList installed = offered.mid(0, ContentApiClient::kMaxAds);
        // Checked before the drain: the advertisements are installed when refreshAds ends, and do
        // not depend on the reports having gone out.
        QCOMPARE(adIds(state.repository()), installed);
        // The wait gets a generous limit because kMaxAds reports go out a few at a time and each
        // takes at least 5 ms.
        QVERIFY(h.drain(30000));
        QStringList expected;
        for (const QString &id : installed)
            expected.append(QStringLiteral("impression:") + id);
        // Parallel reports arrive in no fixed order, so both lists are sorted. The comparison
        // still catches a missing report as well as one sent twice.
        QStringList reported = adEvents(h.backend);
        reported.sort();
        expected.sort();
        QCOMPARE(reported, expected);
        // At most four reports may be open at once. The lower bound makes sure that the counting
        // handler ran at all, since a peak of 0 would satisfy the upper bound without proving
        // anything.
        QVERIFY2(mostInFlight->load() >= 1 && mostInFlight->load() <= 4,
                 qPrintable(QString::number(mostInFlight->load())));
    }

    void emptyOrFailedAdvertisementAnswerBringsBackTheBuiltInOnes_data() {
        // Three ways to end up without advertisements: a successful answer holding none, an error
        // code in the envelope, and no HTTP answer at all. The outcome has to be the same for
        // each.
        QTest::addColumn<FakeReply>("laterReply");
        QTest::newRow("empty list") << FakeReply::envelope(0, QJsonArray{});
        QTest::newRow("error envelope") << FakeReply::envelope(1, QJsonValue(), "no ads");
        QTest::newRow("no connection") << FakeReply::closed();
    }

    void emptyOrFailedAdvertisementAnswerBringsBackTheBuiltInOnes() {
        QFETCH(FakeReply, laterReply);
        H h;
        // The replies are used up in order, so the first refreshAds below has to be the first
        // request to this route; one made during start-up would take cr-1 away.
        h.backend.routeSequence("GET", "/api/v1/ads", {adsReply({"cr-1"}), laterReply});
        AppState &state = loadState(h, false);
        QVERIFY(H::awaitDone(state.refreshAds()));
        QVERIFY(h.drain());
        QCOMPARE(adIds(state.repository()), QStringList{"cr-1"});

        // Created after the first list was installed, so the single notification expected below is
        // the one for the return to the built-in advertisements.
        QSignalSpy spy(&state, &AppState::changed);
        QVERIFY(H::awaitDone(state.refreshAds(QStringLiteral("tech"))));
        QVERIFY(h.drain());
        QCOMPARE(state.repository().ads(), ContentRepository::defaultAds());
        QCOMPARE(spy.count(), 1);
        // The requests were not cleared in between, so this covers both refreshes: one impression
        // for cr-1 and none for the built-in advertisements that replaced it.
        QCOMPARE(adEvents(h.backend), QStringList{"impression:cr-1"});
    }

    void answerForAnEarlierLanguageIsDropped() {
        H h;
        // The delay keeps the answer away long enough for the language to change first.
        h.backend.route("GET", "/api/v1/ads", adsReply({"cr-zh"}).withDelay(300ms));
        AppState &state = loadState(h, false);
        // Detached because the test has to act while the request is open; awaiting it would let
        // the answer be applied before the switch.
        state.detach(state.refreshAds());
        // Makes sure that the request has gone out with the old language. Switching earlier could
        // let it be sent for the new one, and there would be no outdated answer to drop.
        QTRY_COMPARE_WITH_TIMEOUT(h.backend.requests("GET", "/api/v1/ads").size(), 1, 5000);
        // The content refresh the switch starts fails (no feed here), so it asks for no advertisements.
        state.setLanguage(AppLanguage::english);
        QVERIFY(h.drain());

        // Shows that the answer really was for the language left behind, so the built-in
        // advertisements below are the result of dropping it.
        QCOMPARE(H::queryValue(h.backend.requests("GET", "/api/v1/ads").first(), "lang"), QStringLiteral("zh-CN"));
        QCOMPARE(h.backend.requests("GET", "/api/v1/ads").size(), 1);
        QCOMPARE(state.repository().ads(), ContentRepository::defaultAds());
        QVERIFY(adEvents(h.backend).isEmpty());
    }

    void screenChangesRefreshTheAdvertisements_data() {
        // The text is a small script. A part before a comma ("open," or "sports,") is preparation
        // whose requests are ignored; the rest names the one step under test.
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("section"); // sent with the request; "-": no request at all

        QTest::newRow("other section") << "setSection 2" << "top";
        QTest::newRow("same section, no article") << "setSection 0" << "-";
        // Differs from the row before only by the open article: the section stays 0, but leaving
        // the article changes the screen, and that asks for advertisements.
        QTest::newRow("same section, article open") << "open, setSection 0" << "top";
        QTest::newRow("home") << "goHome" << "top";
        QTest::newRow("category") << "selectCategory tech" << "tech";
        QTest::newRow("subcategory") << "sports, selectSubcategory" << "sports";
        // The preparation already selects the same subcategory, so the step changes nothing and
        // must not send a request.
        QTest::newRow("same subcategory") << "sports, selectSubcategory twice" << "-";
        // The placeholder is replaced by the category name of the article in use, so the table
        // does not depend on which category that article has.
        QTest::newRow("open article") << "openArticle" << "<article>";
        // An id that matches no article still counts as a screen change, with the general section
        // "top" in the request.
        QTest::newRow("activate unknown tab") << "activateTab unknown" << "top";
        QTest::newRow("close tab") << "open, closeTab" << "top";
    }

    // Runs the preparation, clears its requests, performs exactly one step and then looks at the
    // advertisement requests that step caused.
    void screenChangesRefreshTheAdvertisements() {
        QFETCH(QString, action);
        QFETCH(QString, section);
        H h;
        h.backend.route("GET", "/api/v1/ads", adsReply({"cr-x"}));
        AppState &state = loadState(h, false);
        // Dereferenced without a check, so the content available at start has to include this id.
        // It is copied, which keeps the article usable whatever the steps do to the repository.
        const NewsArticle article = *state.repository().byId(QStringLiteral("ai-future"));
        if (section == "<article>")
            section = article.category().name();

        // Preparation first; its own requests are not what is looked at.
        if (action.startsWith("open,"))
            state.openArticle(article);
        // Selecting the category leaves the subcategory unset. Only the "twice" row also picks
        // football here, which makes the later selection a repetition.
        if (action.startsWith("sports,")) {
            state.selectCategory(NewsCategory::sports);
            if (action.endsWith("twice"))
                state.selectSubcategory(QStringLiteral("football"));
        }
        // The preparation sends its requests in the background; clearing without waiting could
        // leave a late one to be counted for the step under test.
        QVERIFY(h.drain());
        h.backend.clearRequests();
        state.detach(state.refreshAds()); // shows the built-in ones again before the step under test
        QVERIFY(h.drain());
        h.backend.clearRequests();

        // Comparing the end of the text lets prepared and unprepared rows share a branch:
        // "setSection 0" and "open, setSection 0" make the same call and differ in the state they
        // start from.
        if (action.endsWith("setSection 2"))
            state.setSection(2);
        else if (action.endsWith("setSection 0"))
            state.setSection(0);
        else if (action == "goHome")
            state.goHome();
        else if (action == "selectCategory tech")
            state.selectCategory(NewsCategory::tech);
        else if (action.contains("selectSubcategory"))
            state.selectSubcategory(QStringLiteral("football"));
        else if (action == "openArticle")
            state.openArticle(article);
        else if (action == "activateTab unknown")
            state.activateTab(QStringLiteral("no-such-article"));
        else if (action.endsWith("closeTab"))
            state.closeTab(article.id());
        QVERIFY(h.drain());

        const QList<FakeRequest> requests = h.backend.requests("GET", "/api/v1/ads");
        // Rows with "-" end here: there is no request to inspect, and the remaining checks need
        // one.
        if (section == "-") {
            QVERIFY(requests.isEmpty());
            return;
        }
        // One step, one request: a step that changes several things at once must not ask twice.
        QCOMPARE(requests.size(), 1);
        QCOMPARE(H::queryValue(requests.first(), "section"), section);
        QCOMPARE(H::queryValue(requests.first(), "session"), state.sessionId());
        QCOMPARE(H::queryValue(requests.first(), "lang"), QStringLiteral("zh-CN"));
        QCOMPARE(adIds(state.repository()), QStringList{"cr-x"});
    }

    void adClickReports_data() {
        QTest::addColumn<QString>("creativeId");
        QTest::addColumn<QString>("slot");
        QTest::addColumn<bool>("reported");
        QTest::newRow("backend advertisement") << "cr-9" << "app-home" << true;
        // The creative id alone is not enough. The built-in advertisements have no slot, and this
        // is what keeps them out of the reports.
        QTest::newRow("no slot (built-in)") << "cr-9" << "" << false;
        QTest::newRow("no creative id") << "" << "app-home" << false;
    }

    // Builds an advertisement by hand, so the click is tested without fetching anything; the rows
    // decide whether it has what a report needs.
    void adClickReports() {
        QFETCH(QString, creativeId);
        QFETCH(QString, slot);
        QFETCH(bool, reported);
        H h;
        AppState &state = loadState(h, false);
        AdCreative::Fields fields;
        fields.creativeId = creativeId;
        fields.headline = QStringLiteral("Headline");
        fields.slot = slot;
        // Deliberately not the state's language, which is zh-CN: a report that took its language
        // from the advertisement would show "en" in the check below.
        fields.language = QStringLiteral("en");
        QVERIFY(H::awaitDone(state.trackAdClick(AdCreative(fields))));

        // Read without a drain, because awaiting trackAdClick already waits for its report.
        QCOMPARE(adEvents(h.backend), reported ? QStringList{"click:cr-9"} : QStringList{});
        if (reported) {
            const QJsonObject event = bodyOf(h.backend.requests("POST", "/api/v1/ads/events").first());
            QCOMPARE(event.value("slot").toString(), slot);
            // The reader's language, whatever the advertisement was fetched for.
            QCOMPARE(event.value("language").toString(), QStringLiteral("zh-CN"));
            QCOMPARE(event.value("session").toString(), state.sessionId());
        }
        // The built-in advertisements are never reported.
        QVERIFY(H::awaitDone(state.trackAdClick(ContentRepository::defaultAds().first())));
        // The total is unchanged by the second click: still 1 when the first was reported and 0
        // when it was not.
        QCOMPARE(adEvents(h.backend).size(), reported ? 1 : 0);
    }

    // ---- Reading and keyword reports ----

    void readingAndKeywordReports() {
        {
            // Each half has its own scope, so the signed-in state and its backend are gone before
            // the signed-out one is built.
            H h;
            AppState &state = loadState(h, true);
            QVERIFY(H::awaitDone(state.recordReading(QStringLiteral("a1"), true, 100)));
            // The keyword is sent without its surrounding spaces, and the blank one in the next
            // call is not sent at all, so two calls give one request.
            state.recordKeywordClick(QStringLiteral("  人工智能  "));
            state.recordKeywordClick(QStringLiteral("   "));
            // recordKeywordClick returns nothing to await, so only the drain makes sure that its
            // request has arrived, or that none was going to.
            QVERIFY(h.drain());

            const QList<FakeRequest> readings = h.backend.requests("POST", "/api/v1/reading-events");
            QCOMPARE(readings.size(), 1);
            QCOMPARE(readings.first().header("Authorization"), kBearer);
            QCOMPARE(bodyOf(readings.first()).value("articleId").toString(), QStringLiteral("a1"));
            QCOMPARE(bodyOf(readings.first()).value("completed").toBool(), true);
            const QList<FakeRequest> keywords = h.backend.requests("POST", "/api/v1/behaviors");
            QCOMPARE(keywords.size(), 1);
            QCOMPARE(keywords.first().header("Authorization"), kBearer);
            QCOMPARE(bodyOf(keywords.first()).value("keyword").toString(), QStringLiteral("人工智能"));
        }
        {
            H h;
            AppState &state = loadState(h, false);
            QVERIFY(H::awaitDone(state.recordReading(QStringLiteral("a1"), false, 40)));
            state.recordKeywordClick(QStringLiteral("AI"));
            QVERIFY(h.drain());
            // Reading goes anonymously; keywords are only the signed-in reader's.
            const QList<FakeRequest> readings = h.backend.requests("POST", "/api/v1/reading-events");
            QCOMPARE(readings.size(), 1);
            // Checks that the header is absent, not merely empty.
            QVERIFY(!readings.first().hasHeader("Authorization"));
            // The drain above matters for this check: without it an empty list could just mean
            // that the request had not arrived yet.
            QVERIFY(h.backend.requests("POST", "/api/v1/behaviors").isEmpty());
        }
    }

    // ---- Personalisation ----

    void personalizedFeedRefresh_data() {
        QTest::addColumn<FakeReply>("preferences");
        QTest::addColumn<FakeReply>("personalized");
        // The expected personalised list; empty means that the home falls back to the general
        // feed. The switches are expected separately, because they can be known even when no list
        // is.
        QTest::addColumn<QStringList>("feed");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("adsEnabled");
        QTest::addColumn<bool>("feedAsked");

        QTest::newRow("personalised") << preferencesReply(true, true) << personalizedReply({"p1", "p2"}, true)
                                      << QStringList{"p1", "p2"} << true << true << true;
        // The service answers, but with personalized false: g1 is not installed as the reader's
        // own list, although the switch stays on.
        QTest::newRow("general fall-back") << preferencesReply(true, false) << personalizedReply({"g1"}, false)
                                           << QStringList{} << true << false << true;
        // A personalised reply stands ready, yet it must not be requested: with the switch off at
        // the server the refresh ends after the preferences.
        QTest::newRow("off at the server") << preferencesReply(false, true) << personalizedReply({"p1"}, true)
                                           << QStringList{} << false << true << false;
        // Without preferences the switches keep their starting values, on for the feed and off for
        // advertisements, and no list is asked for.
        QTest::newRow("preferences fail") << FakeReply::raw(500, "{}") << personalizedReply({"p1"}, true)
                                          << QStringList{} << true << false << false;
        // The two steps fail separately: the switches just read are kept although the list could
        // not be fetched.
        QTest::newRow("feed fails, switches kept")
            << preferencesReply(true, true) << FakeReply::envelope(1, QJsonValue(), "busy") << QStringList{}
            << true << true << true;
    }

    // The refresh reads the preferences first and asks for the list only if they allow it, so the
    // number of feed requests shows how far it got.
    void personalizedFeedRefresh() {
        QFETCH(FakeReply, preferences);
        QFETCH(FakeReply, personalized);
        QFETCH(QStringList, feed);
        QFETCH(bool, enabled);
        QFETCH(bool, adsEnabled);
        QFETCH(bool, feedAsked);
        H h;
        h.backend.route("GET", "/api/v1/recommendation/preferences", preferences);
        h.backend.route("GET", "/api/v1/feed/personalized", personalized);
        AppState &state = loadState(h, true);
        QSignalSpy spy(&state, &AppState::changed);
        QVERIFY(H::awaitDone(state.refreshPersonalization()));

        // One notification for the whole refresh, however many requests it took, so that listeners
        // never see new switches together with the old list.
        QCOMPARE(spy.count(), 1);
        QCOMPARE(ids(state.personalizedFeed()), feed);
        // The flag and the list have to agree in each case: personalised exactly when a list is
        // installed.
        QCOMPARE(state.feedPersonalized(), !feed.isEmpty());
        QCOMPARE(state.personalizationEnabled(), enabled);
        QCOMPARE(state.adPersonalizationEnabled(), adsEnabled);
        const QList<FakeRequest> asked = h.backend.requests("GET", "/api/v1/feed/personalized");
        QCOMPARE(asked.size(), feedAsked ? 1 : 0);
        if (feedAsked)
            QCOMPARE(asked.first().header("Authorization"), kBearer);
        // The home feed is the reader's own while there is one.
        if (!feed.isEmpty())
            QCOMPARE(ids(state.feed()), feed);
        else
            QVERIFY(!ids(state.feed()).contains("p1"));
    }

    // The reader's own list belongs to the language it was asked for: a change of language takes it off
    // the home at once, and a list still on its way for the language left behind is not installed.
    void languageChangeTakesThePersonalisedListAway_data() {
        QTest::addColumn<bool>("answerInFlight");
        // With the list already shown, the switch has to remove it; with the answer in flight, it
        // has to keep a late one from being installed. Both rows end in the same state.
        QTest::newRow("list shown") << false;
        QTest::newRow("answer in flight") << true;
    }

    void languageChangeTakesThePersonalisedListAway() {
        QFETCH(bool, answerInFlight);
        H h;
        h.backend.route("GET", "/api/v1/recommendation/preferences", preferencesReply(true, true));
        FakeReply personalised = personalizedReply({"p1", "p2"}, true);
        if (answerInFlight)
            personalised.withDelay(400ms);
        h.backend.route("GET", "/api/v1/feed/personalized", personalised);
        AppState &state = loadState(h, true);
        // Detached in both rows: one drains it right away, the other changes the language while it
        // is still running.
        state.detach(state.refreshPersonalization());
        if (answerInFlight) {
            // The feed request goes out only after the preferences have been answered. Waiting for
            // it puts the language change between this request and its answer.
            QTRY_COMPARE_WITH_TIMEOUT(h.backend.requests("GET", "/api/v1/feed/personalized").size(), 1, 5000);
            QVERIFY(state.personalizedFeed().isEmpty());
        } else {
            QVERIFY(h.drain());
            QCOMPARE(ids(state.feed()), (QStringList{"p1", "p2"}));
        }

        // The content refresh the switch starts finds no feed here, so nothing asks for a new list.
        state.setLanguage(AppLanguage::english);
        // Checked before anything is awaited: the old list has to be gone when setLanguage
        // returns, not when new content arrives.
        QVERIFY(state.personalizedFeed().isEmpty());
        QVERIFY(!state.feedPersonalized());
        // Gives the delayed answer time to come in. The checks are then repeated, since this is
        // the moment when a late list could slip back.
        QVERIFY(h.drain());

        QCOMPARE(H::queryValue(h.backend.requests("GET", "/api/v1/feed/personalized").first(), "lang"),
                 QStringLiteral("zh-CN"));
        QVERIFY(state.personalizedFeed().isEmpty());
        QVERIFY(!state.feedPersonalized());
        for (const QList<NewsArticle> &shown : {state.feed(), state.featured()}) {
            // An empty list would pass the next check without proving anything, so the general
            // content has to be visible.
            QVERIFY(!shown.isEmpty());
            QVERIFY2(!ids(shown).contains("p1"), qPrintable(ids(shown).join(',')));
        }
    }

    void feedSwitch_data() {
        QTest::addColumn<bool>("saveFails");
        QTest::addColumn<bool>("reloadFails"); // the preferences cannot be read after the save either
        QTest::addColumn<bool>("enabledAfter");
        QTest::addColumn<QStringList>("feedAfter");
        // A refused save leads to a reload. If that works, the server's values return and with
        // them p1; if it fails as well, the switch goes back to its old value, but the list was
        // already emptied and has nothing to be filled from.
        QTest::newRow("accepted") << false << false << false << QStringList{};
        QTest::newRow("refused: reloaded") << true << false << true << QStringList{"p1"};
        // Nothing to reload from: the switch shows what it was before the change.
        QTest::newRow("refused, server gone: restored") << true << true << true << QStringList{};
    }

    // The backend is given a small memory: a save changes what later reads of the preferences
    // return, so the reload after it shows the server's view and not a fixed reply.
    void feedSwitch() {
        QFETCH(bool, saveFails);
        QFETCH(bool, reloadFails);
        QFETCH(bool, enabledAfter);
        QFETCH(QStringList, feedAfter);
        H h;
        // The flags are shared by both handlers and set from inside one of them. Held through
        // shared pointers, they stay valid for as long as the backend keeps the handlers.
        auto serverEnabled = std::make_shared<std::atomic<bool>>(true);
        auto serverGone = std::make_shared<std::atomic<bool>>(false);
        h.backend.route("GET", "/api/v1/recommendation/preferences", [=](const FakeRequest &) {
            return *serverGone ? FakeReply::raw(503, "{}") : preferencesReply(*serverEnabled, false);
        });
        h.backend.route("POST", "/api/v1/recommendation/preferences", [=](const FakeRequest &request) {
            // The server fails only from the save onwards, because the refresh that first loads p1
            // needs a working one. With reloadFails false the later read succeeds and still
            // reports the switch as on.
            if (saveFails) {
                *serverGone = reloadFails;
                return FakeReply::raw(503, "{}");
            }
            *serverEnabled = bodyOf(request).value("personalizationEnabled").toBool();
            return preferencesReply(*serverEnabled, false);
        });
        h.backend.route("GET", "/api/v1/feed/personalized", personalizedReply({"p1"}, true));
        AppState &state = loadState(h, true);
        QVERIFY(H::awaitDone(state.refreshPersonalization()));
        QCOMPARE(ids(state.personalizedFeed()), QStringList{"p1"});
        h.backend.clearRequests();

        // What each notification showed: the switch and the personalised list.
        QStringList seen;
        // The values are read inside the slot because they change between notifications; a signal
        // spy would give the number of them but not what was visible at each.
        connect(&state, &AppState::changed, this, [&] {
            seen.append(QStringLiteral("%1:%2").arg(state.personalizationEnabled()).arg(
                ids(state.personalizedFeed()).join(',')));
        });
        QVERIFY(H::awaitDone(state.setPersonalizationEnabled(false)));

        // Off empties the list at once, before the server has answered; the reload notifies at the end.
        QCOMPARE(seen.size(), 2);
        // The bool is formatted as a number, so "0:" means switched off with an empty list; "1:p1"
        // would be the state before the change.
        QCOMPARE(seen.first(), QStringLiteral("0:"));
        const QList<FakeRequest> saves = h.backend.requests("POST", "/api/v1/recommendation/preferences");
        QCOMPARE(saves.size(), 1);
        // Only the switch that was changed is sent, so saving it cannot overwrite the other one at
        // the server.
        QCOMPARE(bodyOf(saves.first()), (QJsonObject{{"personalizationEnabled", false}}));
        QCOMPARE(saves.first().header("Authorization"), kBearer);
        // The preferences are read again after each save, accepted or refused.
        QCOMPARE(h.backend.requests("GET", "/api/v1/recommendation/preferences").size(), 1);
        QCOMPARE(state.personalizationEnabled(), enabledAfter);
        QCOMPARE(ids(state.personalizedFeed()), feedAfter);
        QCOMPARE(state.feedPersonalized(), !feedAfter.isEmpty());
    }

    void advertisementSwitch_data() {
        // The value the server reports before the change. It is loaded by a refresh first, so the
        // switch starts from a known setting and not from the default.
        QTest::addColumn<bool>("before");
        QTest::addColumn<bool>("flag");
        QTest::addColumn<FakeReply>("saveReply");
        QTest::addColumn<bool>("after");

        QTest::newRow("on, accepted") << false << true << preferencesReply(true, true) << true;
        // The server's answer wins over the wish: the switch shows on at once and then goes back
        // to off, although the save itself succeeded.
        QTest::newRow("on, server keeps it off") << false << true << preferencesReply(true, false) << false;
        QTest::newRow("on, server fails: stays off") << false << true << FakeReply::raw(500, "{}") << false;
        QTest::newRow("off, server fails: stays on") << true << false << FakeReply::raw(502, "") << true;
        // Asking again for what is already set must not turn it over when the save fails.
        QTest::newRow("on again, server fails: stays on") << true << true << FakeReply::raw(500, "{}") << true;
    }

    // The switch shows the wanted value at once and is then corrected by the answer, or put back
    // to its former value if the save fails.
    void advertisementSwitch() {
        QFETCH(bool, before);
        QFETCH(bool, flag);
        QFETCH(FakeReply, saveReply);
        QFETCH(bool, after);
        H h;
        h.backend.route("GET", "/api/v1/recommendation/preferences", preferencesReply(true, before));
        h.backend.route("POST", "/api/v1/recommendation/preferences", saveReply);
        AppState &state = loadState(h, true);
        QVERIFY(H::awaitDone(state.refreshPersonalization()));
        QCOMPARE(state.adPersonalizationEnabled(), before);
        h.backend.clearRequests();

        QList<bool> seen;
        connect(&state, &AppState::changed, this, [&] { seen.append(state.adPersonalizationEnabled()); });
        QVERIFY(H::awaitDone(state.setAdPersonalizationEnabled(flag)));

        // Two notifications in each row. For "on, server fails" they are {true, false}; for "on
        // again, server fails" they are {true, true}, because the old value is restored and not
        // the opposite of the wanted one.
        QCOMPARE(seen, (QList<bool>{flag, after}));
        const QList<FakeRequest> saves = h.backend.requests("POST", "/api/v1/recommendation/preferences");
        QCOMPARE(saves.size(), 1);
        QCOMPARE(bodyOf(saves.first()), (QJsonObject{{"adPersonalizationEnabled", flag}}));
        // The feed switch is not touched.
        QVERIFY(state.personalizationEnabled());
    }

    // ---- Signed out ----

    void signedOutReaderSendsNothing() {
        // Changes and refreshes behave differently when signed out: a change is turned down
        // silently, while a refresh notifies once after emptying its part. Neither sends anything.
        H h;
        AppState &state = loadState(h, false);
        QSignalSpy spy(&state, &AppState::changed);

        // Both calls ask for the opposite of the starting values, on and off, so a change taken
        // over by mistake would show below.
        QVERIFY(H::awaitDone(state.setPersonalizationEnabled(false)));
        QVERIFY(H::awaitDone(state.setAdPersonalizationEnabled(true)));
        QCOMPARE(spy.count(), 0);
        QVERIFY(state.personalizationEnabled());
        QVERIFY(!state.adPersonalizationEnabled());

        // Wrapped in an optional to match awaitValue: the operation has to end with the answer
        // false, and a wait that ends with no answer does not compare equal.
        const std::optional<bool> no(false);
        QCOMPARE(H::awaitValue(state.toggleTagFollow(QStringLiteral("ai"))), no);
        QCOMPARE(H::awaitValue(state.toggleChannelFollow(QStringLiteral("tech"))), no);
        QCOMPARE(H::awaitValue(state.createCustomTag(QStringLiteral("Mine"), {QStringLiteral("x")})), no);
        QCOMPARE(H::awaitValue(state.deleteCustomTag(QStringLiteral("mine"))), no);
        QCOMPARE(spy.count(), 0);

        // The refreshes empty what is shown and say so.
        QVERIFY(H::awaitDone(state.refreshPersonalization()));
        QVERIFY(H::awaitDone(state.refreshInterests()));
        QVERIFY(H::awaitDone(state.refreshNotifications()));
        // One notification for each of the three refreshes and none from the six refused changes
        // before them.
        QCOMPARE(spy.count(), 3);
        QVERIFY(state.interests().isEmpty());
        QVERIFY(!state.interestsError());
        QVERIFY(state.notifications().isEmpty());
        QCOMPARE(state.unreadNotifications(), 0);
        // Nothing is unread, so this ends without a request or a notification, and the count stays
        // at 3.
        QVERIFY(H::awaitDone(state.markAllNotificationsRead()));
        QCOMPARE(spy.count(), 3);

        QVERIFY(h.drain());
        // Looks at requests of every method and path, and only after the drain, so one sent in the
        // background would be found too.
        QVERIFY(h.backend.requests().isEmpty());
    }

    // ---- Interests ----

    void refreshInterests_data() {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QStringList>("tags");
        QTest::addColumn<QString>("error"); // "" none; "*" any text

        QTest::newRow("loaded") << interestsReply({"tech"}, {"ai", "space"}) << QStringList{"ai", "space"} << "";
        // The service's own message is shown word for word, even though the HTTP status is an
        // error as well.
        QTest::newRow("refused") << FakeReply::envelope(1, QJsonValue(), "兴趣服务维护中", 503) << QStringList{}
                                 << "兴趣服务维护中";
        // No answer means no message from the service. The text is then the client's own, so the
        // test only demands that there is one.
        QTest::newRow("unreachable") << FakeReply::closed() << QStringList{} << "*";
    }

    void refreshInterests() {
        QFETCH(FakeReply, reply);
        QFETCH(QStringList, tags);
        QFETCH(QString, error);
        H h;
        h.backend.route("GET", "/api/v1/interests", reply);
        AppState &state = loadState(h, true);
        QList<bool> loading;
        // Records the loading flag as each notification shows it, which proves both that loading
        // was announced and that it had ended by the last one.
        connect(&state, &AppState::changed, this, [&] { loading.append(state.interestsLoading()); });
        QVERIFY(H::awaitDone(state.refreshInterests()));

        // Failed loads have to follow the same pattern; a flag left on would keep the interests
        // shown as loading.
        QCOMPARE(loading, (QList<bool>{true, false}));
        QCOMPARE(tagSlugs(state.interests()), tags);
        if (error.isEmpty())
            QVERIFY(!state.interestsError());
        else if (error == "*")
            QVERIFY(!state.interestsError().value_or(QString()).isEmpty());
        else
            QCOMPARE(state.interestsError().value_or(QString()), error);
        QCOMPARE(h.backend.requests("GET", "/api/v1/interests").first().header("Authorization"), kBearer);
    }

    void followToggles_data() {
        QTest::addColumn<bool>("channel");
        QTest::addColumn<QString>("slug");
        QTest::addColumn<bool>("follow"); // what is sent

        // The value sent is the opposite of the current state, looked up in the snapshot loaded
        // first, which follows the tag "ai" and the channel "tech". Asking for "ai" therefore
        // sends false, and asking for "space" sends true.
        QTest::newRow("followed tag") << false << "ai" << false;
        QTest::newRow("new tag") << false << "space" << true;
        QTest::newRow("followed channel") << true << "tech" << false;
        QTest::newRow("new channel") << true << "world" << true;
        // A tag slug that is a followed channel's is still a new tag.
        QTest::newRow("tag named like a channel") << false << "tech" << true;
    }

    // Loads a known snapshot, toggles one entry and checks that the service's reply becomes the
    // new snapshot as it stands. The toggled slug does not appear in that reply, so an edit made
    // locally would be noticed.
    void followToggles() {
        QFETCH(bool, channel);
        QFETCH(QString, slug);
        QFETCH(bool, follow);
        H h;
        h.backend.route("GET", "/api/v1/interests", interestsReply({"tech"}, {"ai"}));
        const QByteArray path = channel ? "/api/v1/interests/channels" : "/api/v1/interests/tags";
        // The service's snapshot replaces ours whatever it holds.
        h.backend.route("POST", path, interestsReply({"server"}, {"server-tag"}));
        AppState &state = loadState(h, true);
        QVERIFY(H::awaitDone(state.refreshInterests()));

        QSignalSpy spy(&state, &AppState::changed);
        // The task is kept instead of awaited, so the state can be examined before any answer has
        // been handled.
        auto toggle = channel ? state.toggleChannelFollow(slug) : state.toggleTagFollow(slug);
        // Nothing changes before the service answers.
        QCOMPARE(spy.count(), 0);
        QCOMPARE(tagSlugs(state.interests()), QStringList{"ai"});
        QCOMPARE(H::awaitValue(std::move(toggle)), std::optional<bool>(true));

        // A toggle has no loading notification: the only one comes with the answer.
        QCOMPARE(spy.count(), 1);
        const QList<FakeRequest> sent = h.backend.requests("POST", path);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(bodyOf(sent.first()), (QJsonObject{{"slug", slug}, {"follow", follow}}));
        QCOMPARE(sent.first().header("Authorization"), kBearer);
        QCOMPARE(tagSlugs(state.interests()), QStringList{"server-tag"});
        // The POST to either path answers with channels and tags together, and both lists are
        // replaced, whichever kind was toggled.
        QCOMPARE(state.interests().channels.first().slug, QStringLiteral("server"));
    }

    void refusedInterestChangeKeepsTheSnapshot() {
        H h;
        h.backend.route("GET", "/api/v1/interests", interestsReply({}, {"ai"}));
        // The first attempt is refused and the second accepted, so the same call can be seen
        // setting the error and then clearing it.
        h.backend.routeSequence("POST", "/api/v1/interests/tags",
                                {FakeReply::envelope(1, QJsonValue(), "操作太频繁", 429),
                                 interestsReply({}, {"ai", "space"})});
        AppState &state = loadState(h, true);
        QVERIFY(H::awaitDone(state.refreshInterests()));
        QSignalSpy spy(&state, &AppState::changed);

        // The call ends normally with false; a refusal is an answer and not a failure to finish.
        QCOMPARE(H::awaitValue(state.toggleTagFollow(QStringLiteral("space"))), std::optional<bool>(false));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(state.interestsError().value_or(QString()), QStringLiteral("操作太频繁"));
        // The old snapshot stays on screen next to the error, in contrast to a refresh refused
        // before anything was loaded, which has nothing to show.
        QCOMPARE(tagSlugs(state.interests()), QStringList{"ai"});

        // The next answer clears the error.
        QCOMPARE(H::awaitValue(state.toggleTagFollow(QStringLiteral("space"))), std::optional<bool>(true));
        QVERIFY(!state.interestsError());
        QCOMPARE(tagSlugs(state.interests()), (QStringList{"ai", "space"}));
    }

    // Creating and deleting share one path and are told apart by the body. The route returns the
    // same snapshot for both, so the deletion is judged by its result and its request, not by the
    // tags left over.
    void customTags() {
        H h;
        h.backend.route("POST", "/api/v1/interests/custom-tags", interestsReply({}, {}, {"space-race"}));
        AppState &state = loadState(h, true);

        QCOMPARE(H::awaitValue(state.createCustomTag(QStringLiteral(" \t "), {QStringLiteral("x")})),
                 std::optional<bool>(false));
        // A name of nothing but white space is turned down before any request is made.
        QVERIFY(h.backend.requests().isEmpty());

        QCOMPARE(H::awaitValue(state.createCustomTag(QStringLiteral("  Space race "),
                                                     {QStringLiteral("rocket"), QStringLiteral("orbit")})),
                 std::optional<bool>(true));
        QCOMPARE(state.interests().customTags.size(), 1);
        QCOMPARE(state.interests().customTags.first().slug, QStringLiteral("space-race"));

        // A wait that ends without an answer counts as a failure too, through value_or(false).
        QVERIFY(H::awaitValue(state.deleteCustomTag(QStringLiteral("space-race"))).value_or(false));
        const QList<FakeRequest> sent = h.backend.requests("POST", "/api/v1/interests/custom-tags");
        QCOMPARE(sent.size(), 2);
        // The name goes out without its surrounding spaces, and the keywords keep their order.
        QCOMPARE(bodyOf(sent.at(0)), (QJsonObject{{"name", "Space race"}, {"keywords", QJsonArray{"rocket", "orbit"}}}));
        QCOMPARE(bodyOf(sent.at(1)), (QJsonObject{{"action", "delete"}, {"slug", "space-race"}}));
    }

    // ---- Notifications ----

    void refreshNotifications_data() {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("unread");
        QTest::addColumn<QString>("error");

        QTest::newRow("loaded") << notificationsReply(2) << 3 << 2 << "";
        QTest::newRow("refused") << FakeReply::envelope(7, QJsonValue(), "通知维护中") << 0 << 0 << "通知维护中";
        // The envelope says 0, which normally means success, but status 401 outweighs it. The
        // reply carries no message, so the text shown comes from the client.
        QTest::newRow("session not accepted") << FakeReply::envelope(0, QJsonValue(), QJsonValue::Undefined, 401)
                                              << 0 << 0 << "请先登录";
    }

    // A refused load leaves the list empty and the count at 0, and the error is the only sign that
    // something went wrong.
    void refreshNotifications() {
        QFETCH(FakeReply, reply);
        QFETCH(int, count);
        QFETCH(int, unread);
        QFETCH(QString, error);
        H h;
        h.backend.route("GET", "/api/v1/notifications", reply);
        AppState &state = loadState(h, true);
        QList<bool> loading;
        connect(&state, &AppState::changed, this, [&] { loading.append(state.notificationsLoading()); });
        QVERIFY(H::awaitDone(state.refreshNotifications()));

        // Two notifications, one as loading starts and one with the result, whether the result is
        // a list or an error.
        QCOMPARE(loading, (QList<bool>{true, false}));
        QCOMPARE(state.notifications().size(), count);
        QCOMPARE(state.unreadNotifications(), unread);
        QCOMPARE(state.notificationsError().value_or(QString()), error);
    }

    void markOneRead_data() {
        QTest::addColumn<int>("serverUnread"); // what the list's fetch says
        QTest::addColumn<qint64>("id");
        QTest::addColumn<FakeReply>("markReply");
        QTest::addColumn<int>("unreadAtOnce"); // right after the call, before the service answers
        QTest::addColumn<int>("unreadAfter");
        QTest::addColumn<bool>("sent");

        // Seven cannot come from counting down from 2 or 0, so seeing it afterwards proves that
        // the service's count was taken over.
        const FakeReply seven = FakeReply::envelope(0, QJsonObject{{"unreadCount", 7}});
        // The count goes from 2 to 1 at once and then to the service's 7.
        QTest::newRow("unread one") << 2 << qint64(1) << seven << 1 << 7 << true;
        QTest::newRow("already read") << 2 << qint64(2) << seven << 2 << 2 << false;
        QTest::newRow("unknown id") << 2 << qint64(99) << seven << 2 << 2 << false;
        // Entry 3 is unread although the count says 0. It is marked and sent, but the count stays
        // at 0 instead of going down to -1.
        QTest::newRow("count already 0") << 0 << qint64(3) << seven << 0 << 7 << true;
        // The refusal does not undo the mark: the count stays at the 1 set locally and does not
        // return to 2.
        QTest::newRow("service refuses") << 2 << qint64(1) << FakeReply::envelope(5, QJsonValue(), "no") << 1
                                         << 1 << true;
    }

    void markOneRead() {
        QFETCH(int, serverUnread);
        QFETCH(qint64, id);
        QFETCH(FakeReply, markReply);
        QFETCH(int, unreadAtOnce);
        QFETCH(int, unreadAfter);
        QFETCH(bool, sent);
        H h;
        h.backend.route("GET", "/api/v1/notifications", notificationsReply(serverUnread));
        // The delay leaves a gap between the local change and the answer, in which unreadAtOnce
        // can be checked.
        h.backend.route("POST", "/api/v1/notifications/read", markReply.withDelay(100ms));
        AppState &state = loadState(h, true);
        QVERIFY(H::awaitDone(state.refreshNotifications()));
        QSignalSpy spy(&state, &AppState::changed);

        auto mark = state.markNotificationRead(id);
        QCOMPARE(state.unreadNotifications(), unreadAtOnce);
        // Entry 2 was read from the start, and the other two are read only if they were the one
        // marked. Id 1 gives {true, true, false}; ids 2 and 99 leave {false, true, false}.
        QCOMPARE(readFlags(state), (QList<bool>{id == 1, true, id == 3}));
        QVERIFY(H::awaitDone(std::move(mark)));

        QCOMPARE(state.unreadNotifications(), unreadAfter);
        // One notification for the local change and a second one afterwards, also when the service
        // refuses. An id that is unknown or already read causes neither.
        QCOMPARE(spy.count(), sent ? 2 : 0);
        const QList<FakeRequest> requests = h.backend.requests("POST", "/api/v1/notifications/read");
        QCOMPARE(requests.size(), sent ? 1 : 0);
        if (sent) {
            QCOMPARE(bodyOf(requests.first()), (QJsonObject{{"ids", QJsonArray{id}}}));
            QCOMPARE(requests.first().header("Authorization"), kBearer);
        }
    }

    void markAllRead() {
        H h;
        h.backend.route("GET", "/api/v1/notifications", notificationsReply(2));
        h.backend.route("POST", "/api/v1/notifications/read", FakeReply::envelope(1, QJsonValue(), "later"));
        AppState &state = loadState(h, true);
        QVERIFY(H::awaitDone(state.refreshNotifications()));
        QSignalSpy spy(&state, &AppState::changed);

        // A refusal is ignored: the list stays read and no further notification follows.
        QVERIFY(H::awaitDone(state.markAllNotificationsRead()));
        // Checked with a refusing service, so the read flags come from the local change and not
        // from an answer.
        QCOMPARE(readFlags(state), (QList<bool>{true, true, true}));
        QCOMPARE(state.unreadNotifications(), 0);
        QCOMPARE(spy.count(), 1);
        const QList<FakeRequest> requests = h.backend.requests("POST", "/api/v1/notifications/read");
        QCOMPARE(requests.size(), 1);
        QCOMPARE(bodyOf(requests.first()), (QJsonObject{{"all", true}}));

        // Everything read already: nothing to say.
        QVERIFY(H::awaitDone(state.markAllNotificationsRead()));
        QCOMPARE(spy.count(), 1);
        // The requests were not cleared, so this is the total for both calls: the second one sent
        // nothing.
        QCOMPARE(h.backend.requests("POST", "/api/v1/notifications/read").size(), 1);
    }

    // ---- Answers that outlive their session ----

    void answersOfAnEndedSessionAreDropped_data() {
        // Selects both the call to start and the route to delay; the reply is one that would
        // visibly change the state if it were applied.
        QTest::addColumn<QString>("operation");
        QTest::addColumn<FakeReply>("reply");

        QTest::newRow("interests") << "interests" << interestsReply({"tech"}, {"ai"});
        // Errors have to be dropped like data: a message about the former account's request must
        // not appear after signing out.
        QTest::newRow("interests refused")
            << "interests" << FakeReply::envelope(1, QJsonValue(), "兴趣服务维护中", 503);
        QTest::newRow("follow") << "follow" << interestsReply({"tech"}, {"ai", "space"});
        QTest::newRow("notifications") << "notifications" << notificationsReply(2);
        QTest::newRow("notifications refused")
            << "notifications" << FakeReply::envelope(7, QJsonValue(), "通知维护中");
        // Both switches are the opposite of their signed-out values, on and off, so either one
        // slipping through would be seen.
        QTest::newRow("personalisation switches") << "personalization" << preferencesReply(false, true);
    }

    // Starts an operation, signs out while its answer is delayed and then expects the state of a
    // reader who was never signed in. Each part is checked whatever the operation, so an answer
    // that ends up in the wrong place is found as well.
    void answersOfAnEndedSessionAreDropped() {
        QFETCH(QString, operation);
        QFETCH(FakeReply, reply);
        H h;
        AppState &state = loadState(h, true);
        const QByteArray method = operation == "follow" ? "POST" : "GET";
        const QByteArray path = operation == "notifications"     ? "/api/v1/notifications"
                                : operation == "follow"          ? "/api/v1/interests/tags"
                                : operation == "personalization" ? "/api/v1/recommendation/preferences"
                                                                 : "/api/v1/interests";
        // Long enough for the sign-out to happen between the request and its answer.
        h.backend.route(method, path, reply.withDelay(400ms));
        if (operation == "interests")
            state.detach(state.refreshInterests());
        else if (operation == "follow")
            state.detach(ignoringTheAnswer(state.toggleTagFollow(QStringLiteral("space"))));
        else if (operation == "notifications")
            state.detach(state.refreshNotifications());
        else
            state.detach(state.refreshPersonalization());
        // Signing out before the request has left would test something else: an operation started
        // without a session, not an answer that comes too late.
        QTRY_COMPARE(h.backend.requests(method, path).size(), 1);

        // The reader signs out before the service answers: what it says about the former account stays out.
        QVERIFY(H::awaitDone(state.signOut()));
        // Waits until the late answer has come in. Checking earlier would pass simply because it
        // was still on its way.
        QVERIFY(h.drain());
        QVERIFY(state.interests().channels.isEmpty());
        QVERIFY(state.interests().tags.isEmpty());
        QVERIFY(!state.interestsError());
        // The operation was cut off after it had set its loading flag, so dropping the answer must
        // not leave that flag on.
        QVERIFY(!state.interestsLoading());
        QVERIFY(state.notifications().isEmpty());
        QCOMPARE(state.unreadNotifications(), 0);
        QVERIFY(!state.notificationsError());
        QVERIFY(!state.notificationsLoading());
        QVERIFY(state.personalizationEnabled());
        QVERIFY(!state.adPersonalizationEnabled());
    }

    // ---- Push ----

    void pushEvents_data() {
        QTest::addColumn<QVariantMap>("data");
        QTest::addColumn<QString>("opened"); // "" nothing opened

        QTest::newRow("known article") << QVariantMap{{"articleId", "p1"}} << "p1";
        // An article that is not loaded cannot be opened, but the message is still shown as a
        // banner.
        QTest::newRow("article not here") << QVariantMap{{"articleId", "elsewhere"}} << "";
        QTest::newRow("empty article id") << QVariantMap{{"articleId", ""}} << "";
        QTest::newRow("no article") << QVariantMap{{"kind", "digest"}} << "";
    }

    // A message does two things: it becomes the banner in every case, and it opens an article if
    // its data names one the state knows.
    void pushEvents() {
        QFETCH(QVariantMap, data);
        QFETCH(QString, opened);
        H h;
        // Routed before the state is loaded, so start-up brings in p1 and the first row has an
        // article to open.
        h.backend.route("GET", "/api/v1/feed", H::feedReply({H::article("p1"), H::article("p2")}));
        AppState &state = loadState(h, false, CloudOptions{"key", "app", "project", "sender"});
        // The start-up set push up and listens for messages.
        QVERIFY(h.platform.cloudCore->calls.contains("onMessage"));
        QVERIFY(!state.pushEvent());

        QSignalSpy spy(&state, &AppState::changed);
        // The checks follow directly, without a drain: the message is handled during the call.
        h.platform.cloudCore->emitMessage(CloudMessage{QStringLiteral("Breaking"), QStringLiteral("Now"), data});
        QVERIFY(state.pushEvent());
        QCOMPARE(state.pushEvent()->title, QStringLiteral("Breaking"));
        QCOMPARE(state.pushEvent()->body, QStringLiteral("Now"));
        QCOMPARE(state.activeArticleId().value_or(QString()), opened);
        // A message that opens nothing must not leave an empty tab behind either.
        QCOMPARE(ids(state.openTabs()), opened.isEmpty() ? QStringList{} : QStringList{opened});
        // Opening notifies on its own; the banner notifies in any case.
        QCOMPARE(spy.count(), opened.isEmpty() ? 1 : 2);

        state.clearPushEvent();
        QVERIFY(!state.pushEvent());
        // The count runs on from before: clearing the banner adds one notification, giving 2
        // without an opened article and 3 with one.
        QCOMPARE(spy.count(), opened.isEmpty() ? 2 : 3);
        // Lets background work started by opening the article end before the harness is destroyed.
        QVERIFY(h.drain());
    }

    void newDeviceTokensAreRegistered_data() {
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("signed in") << true;
        QTest::newRow("signed out") << false;
    }

    void newDeviceTokensAreRegistered() {
        QFETCH(bool, signedIn);
        H h;
        // loadState by default leaves the session without a profile. This route supplies one, so
        // the signed-in row starts with a complete account.
        h.backend.route("GET", "/api/v1/auth/me",
                        FakeReply::envelope(0, QJsonObject{{"user", QJsonObject{{"email", "r@example.com"}}}}));
        AppState &state = loadState(h, signedIn, CloudOptions{"key", "app", "project", "sender"});
        // Confirms the starting point: a profile exists exactly in the signed-in row, so the
        // difference in requests below comes from the session.
        QCOMPARE(state.profile().has_value(), signedIn);

        // A refreshed token is registered without anyone waiting for it.
        h.platform.cloudCore->emitTokenRefresh(QStringLiteral("push-2"));
        // An expected request can be polled for, but its absence cannot. The signed-out row waits
        // a fixed 100 ms instead, to give an unwanted request time to arrive.
        if (signedIn)
            QTRY_COMPARE_WITH_TIMEOUT(h.backend.requests("POST", "/api/v1/push/devices").size(), 1, 5000);
        else
            QTest::qWait(100);
        const QList<FakeRequest> sent = h.backend.requests("POST", "/api/v1/push/devices");
        QCOMPARE(sent.size(), signedIn ? 1 : 0);
        if (signedIn) {
            // Compares the whole body, so an additional field would fail the test as much as a
            // wrong one.
            QCOMPARE(bodyOf(sent.first()), (QJsonObject{{"platform", "desktop"},
                                                        {"token", "push-2"},
                                                        {"provider", "fcm"},
                                                        {"language", "zh-CN"}}));
            QCOMPARE(sent.first().header("Authorization"), kBearer);
        }
    }

    void launchMessageShowsAtStart() {
        H h;
        // Set before the state is loaded, because a launch message is picked up during start-up
        // and not delivered as an event later. It has no body and no data, so a title alone has to
        // be enough for a banner.
        h.platform.cloudCore->launchMessage = CloudMessage{QStringLiteral("Morning"), {}, {}};
        AppState &state = loadState(h, false, CloudOptions{"key", "app", "project", "sender"});
        QVERIFY(state.pushEvent());
        QCOMPARE(state.pushEvent()->title, QStringLiteral("Morning"));
    }
};

// Runs the tests with a core application: an event loop for timers and network, but no display.
// The .moc file is included next because the class with Q_OBJECT is defined in a source file, not
// in a header.
QTEST_GUILESS_MAIN(AppStatePersonalizationTest)
#include "tst_app_state_personalization.moc"
