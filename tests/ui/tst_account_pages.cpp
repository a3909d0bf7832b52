// The pages pushed from the profile screen: interests, notifications and offline reading. What each shows
// for the state it reads, what its controls send to the service, and that it follows the state's answers.

#include "features/account/interests_screen.h"
#include "features/account/notifications_screen.h"
#include "features/account/offline_articles_screen.h"

#include "core/l10n/l10n.h"
#include "core/widgets/fonts.h"
#include "core/widgets/page_stack.h"
#include "core/widgets/soft_icon_button.h"
#include "core/widgets/theme_controller.h"
#include "core/widgets/page_bar.h"
#include "support/account_replies.h"
#include "support/app_state_harness.h"
#include "support/screen_fixture.h"

#include <QJsonArray>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStandardPaths>
#include <QTest>

#include <memory>

using namespace std::chrono_literals;
using H = AppStateHarness;
using account::bodyOf;
using account::interestsReply;
using uitest::sendMouse;

// Runs the three account pages against a fake service. A test sets its routes on a harness of its
// own, loads the state, opens a window, pushes one page and then compares the page, the state and
// the requests the service recorded. Routes come before loading, and the harness is declared
// before the window, so the widgets go first. Answers arrive through the event loop, so expected
// changes are polled for, while a request that must not happen is given a fixed time to show up.
// Replies are registered as a metatype because they travel in data columns.
Q_DECLARE_METATYPE(FakeReply)

namespace {

const QByteArray kNotificationsPath = "/api/v1/notifications";
// Serves both ways of marking as read; the body tells them apart, with a list of ids for single
// tiles and "all" for the button.
const QByteArray kReadPath = "/api/v1/notifications/read";

// Loads an English state, signed in (with a profile) or not, over the routes the test set beforehand.
AppState &loadState(H &h, bool signedIn) {
    // Written before the state is loaded. The tests compare English texts literally, so the
    // language must not depend on the machine.
    h.writeIni("[General]\nsettings.language=en\n");
    return signedIn ? account::loadSignedIn(h) : account::loadSignedOut(h);
}

FakeReply notificationsReply(const QJsonArray &items, int unread) {
    // Code 0 marks an accepted answer. The refusals in this file use another code and a message.
    return FakeReply::envelope(0, QJsonObject{{"items", items}, {"unreadCount", unread}});
}

QJsonObject notification(int id, const QString &title, bool read, const QString &body = QString(),
                         const QString &createdAt = QString(), const QString &url = QString()) {
    // Body and url are sent even when empty, whereas createdAt is left out altogether, which gives
    // the pages a notification without a time.
    QJsonObject object{{"id", id}, {"title", title}, {"read", read}, {"body", body}, {"url", url}};
    if (!createdAt.isEmpty())
        object.insert("createdAt", createdAt);
    return object;
}

// Two unread notifications and one read.
FakeReply threeNotifications() {
    // The count is sent separately from the flags, so the 2 has to be kept in step with the two
    // entries marked unread.
    return notificationsReply(QJsonArray{notification(1, "One", false, "Body one"),
                                         notification(2, "Two", true), notification(3, "Three", false)},
                              2);
}

OfflineArticle offline(const QString &id, const QString &language, const QString &title,
                       const QDateTime &savedAt, const QDateTime &publishedAt) {
    OfflineArticle article;
    // Summary and text are derived from the id, so articles made here differ from one another. The
    // two times come in the order saved, then published, and are easy to swap at a call.
    article.id = id;
    article.language = language;
    article.title = title;
    article.summary = QStringLiteral("Summary ") + id;
    article.paragraphs = {QStringLiteral("Text ") + id};
    article.publishedAt = publishedAt;
    article.savedAt = savedAt;
    return article;
}

int requestCount(const H &h, const QByteArray &method, const QByteArray &path) {
    // Counts the requests recorded so far, so a test that expects none has to wait before it asks.
    return int(h.backend.requests(method, path).size());
}

// A window with the page stack, as the shell gives one; pages are pushed without the transition.
struct Window {
    // The theme is set up and attached before the window is shown, so the pages pushed later start
    // with the right colours.
    explicit Window(AppState &state, QSize size = QSize(900, 760)) {
        uitest::useTheme(theme, false);
        theme.attach(&window);
        window.setLocale(state.language().locale());
        stack = uitest::addPageStack(&window);
        window.resize(size);
        window.show();
        // Aborts instead of using QVERIFY, whose return would merely leave the constructor and let
        // the test go on with a window that is not shown.
        if (!QTest::qWaitForWindowExposed(&window))
            qFatal("window not exposed");
    }

    // Null when the stack is empty or another kind of page is on top, so it also tells whether the
    // expected page was pushed.
    template <class Page> Page *top() const { return qobject_cast<Page *>(stack->top()); }

    // Declared before the window and therefore destroyed after it: the widgets can still refer to
    // the theme while they are taken down.
    ThemeController theme;
    QWidget window;
    // Belongs to the window; the pointer is borrowed.
    PageStack *stack = nullptr;
};

// A drag with the left button from `from` by `dy` pixels downwards, in steps, as a hand would pull.
void drag(QWidget *widget, QPoint from, int dy) {
    sendMouse(widget, QEvent::MouseButtonPress, from);
    // Whole pixels, with the last step exactly at the full distance: 140 becomes 23, 46, 70, 93,
    // 116 and 140. Negative distances work the same way, upwards.
    for (int step = 1; step <= 6; ++step)
        sendMouse(widget, QEvent::MouseMove, from + QPoint(0, dy * step / 6));
    sendMouse(widget, QEvent::MouseButtonRelease, from + QPoint(0, dy));
}

void wheelUp(QWidget *widget, QPoint at, int notches) {
    // 120 is the angle Qt reports for one notch of an ordinary wheel; a positive value turns it
    // away from the user, which scrolls towards the top.
    for (int i = 0; i < notches; ++i)
        uitest::sendWheel(widget, at, QPoint(0, 120));
}

void clickAt(QWidget *widget, const QRectF &rect) {
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, rect.center().toPoint());
}

} // namespace

// Has no members: what a test changes lives in its local harness and window, so the tests do not
// depend on their order.
class TestAccountPages : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    // ---- Interests ----
    void interestsFollowTheSession_data();
    void interestsFollowTheSession();
    void removeButtonsSendTheirChange_data();
    void removeButtonsSendTheirChange();
    void createSendsTrimmedKeywords_data();
    void createSendsTrimmedKeywords();
    void refusedCreationKeepsTheInputs();
    void blankNameSendsNothing();
    void closingWhileCreating();

    // ---- Notifications ----
    void notificationsBody_data();
    void notificationsBody();
    void retryLoadsAgain();
    void failedRefreshKeepsTheList();
    void tilesShowReadStateAndTimes();
    void markAllRead_data();
    void markAllRead();
    void pullingRefreshes_data();
    void pullingRefreshes();

    // ---- Offline ----
    void clearAll_data();
    void clearAll();
    void removingRows();
    void offlineRowTexts();
    void offlineFollowsLanguage();

    // ---- Screenshots ----
    void screenshots_data();
    void screenshots();
};

void TestAccountPages::initTestCase() {
    // Sends standard paths to Qt's test locations, so that nothing is read from or written to the
    // user's own folders. It has to come before a harness asks for a path.
    QStandardPaths::setTestModeEnabled(true);
    registerBundledFonts();
}

// ---- Interests ----

void TestAccountPages::interestsFollowTheSession_data() {
    QTest::addColumn<bool>("signedIn");
    QTest::newRow("signed out") << false;
    QTest::newRow("signed in") << true;
}

void TestAccountPages::interestsFollowTheSession() {
    QFETCH(bool, signedIn);
    H h;
    // The route has data in both rows. Signed out, the page must stay empty because it does not
    // ask, not because there is nothing to get.
    h.backend.route("GET", "/api/v1/interests", interestsReply({"tech"}, {"ai", "space"}, {"chip-watch"}));
    AppState &state = loadState(h, signedIn);
    Window w(state);
    showInterestsPage(&w.window, state);
    auto *page = w.top<MyInterestsScreen>();
    QVERIFY(page);
    QCOMPARE(page->bar()->title(), QStringLiteral("My interests"));

    // Opening starts a refresh; signed out it asks nothing and leaves the empty snapshot.
    QTRY_VERIFY(!state.interestsLoading() && page->refreshCount() > 1);
    QTRY_COMPARE(requestCount(h, "GET", "/api/v1/interests"), signedIn ? 1 : 0);
    QTRY_VERIFY(!page->progressBar()->isVisible());

    // The hint and the create button are opposites: one shows when signed out, the other is
    // enabled when signed in.
    QCOMPARE(page->loginHint()->isVisible(), !signedIn);
    QCOMPARE(page->loginHint()->text(),
             QStringLiteral("Sign in to follow channels and create your own news tags."));
    QCOMPARE(page->createButton()->isEnabled(), signedIn);
    QCOMPARE(page->createButton()->text(), QStringLiteral("Create"));
    QCOMPARE(page->nameInput()->placeholderText(), QStringLiteral("For example: chip watch"));
    QCOMPARE(page->keywordsInput()->placeholderText(), QStringLiteral("chips, semiconductors, compute"));
    QVERIFY(!page->errorText()->isVisible());

    QCOMPARE(page->noChannelsText()->isVisible(), !signedIn);
    QCOMPARE(page->noTagsText()->isVisible(), !signedIn);
    if (!signedIn) {
        QCOMPARE(page->noChannelsText()->text(),
                 QStringLiteral("No channels followed yet. Follow them from a channel page or settings."));
        QCOMPARE(page->noTagsText()->text(), QStringLiteral("No tags followed yet."));
        for (InterestChips *chips : {page->channelChips(), page->tagChips(), page->customChips()})
            QCOMPARE(chips->count(), 0);
        return;
    }
    QCOMPARE(page->channelChips()->count(), 1);
    // Channel and tag labels are the slugs in capitals, so "tech" shows as TECH and "space" as
    // #SPACE.
    QCOMPARE(page->channelChips()->labelAt(0), QStringLiteral("TECH"));
    QCOMPARE(page->tagChips()->count(), 2);
    QCOMPARE(page->tagChips()->labelAt(1), QStringLiteral("#SPACE"));
    QCOMPARE(page->customChips()->count(), 1);
    // Custom tags carry the full-width number sign U+FF03, not the ASCII one that ordinary tags
    // have.
    QCOMPARE(page->customChips()->labelAt(0), QString(QChar(0xFF03)) + QStringLiteral("CHIP-WATCH"));
    for (InterestChips *chips : {page->channelChips(), page->tagChips(), page->customChips()}) {
        QVERIFY(chips->removable());
        // The remove button has to lie inside its chip; the removal test clicks the two areas
        // separately.
        QVERIFY(chips->chipRect(0).contains(chips->removeRect(0)));
    }
}

void TestAccountPages::removeButtonsSendTheirChange_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QJsonObject>("body");
    QTest::addColumn<FakeReply>("answer");
    // The answer is the complete set of interests after the removal, with the kind in question
    // empty, and not just a confirmation. Custom tags are deleted by an action, the other two by
    // no longer following them.
    QTest::newRow("channel") << "channel" << QByteArray("/api/v1/interests/channels")
                             << QJsonObject{{"slug", "tech"}, {"follow", false}}
                             << interestsReply({}, {"ai"}, {"chip-watch"});
    QTest::newRow("tag") << "tag" << QByteArray("/api/v1/interests/tags")
                         << QJsonObject{{"slug", "ai"}, {"follow", false}}
                         << interestsReply({"tech"}, {}, {"chip-watch"});
    QTest::newRow("custom tag") << "custom" << QByteArray("/api/v1/interests/custom-tags")
                                << QJsonObject{{"action", "delete"}, {"slug", "chip-watch"}}
                                << interestsReply({"tech"}, {"ai"}, {});
}

void TestAccountPages::removeButtonsSendTheirChange() {
    QFETCH(QString, kind);
    QFETCH(QByteArray, path);
    QFETCH(QJsonObject, body);
    QFETCH(FakeReply, answer);
    H h;
    // One entry of each kind, so the row can pick any of the three groups and find exactly one
    // chip.
    h.backend.route("GET", "/api/v1/interests", interestsReply({"tech"}, {"ai"}, {"chip-watch"}));
    h.backend.route("POST", path, answer);
    AppState &state = loadState(h, true);
    Window w(state);
    showInterestsPage(&w.window, state);
    auto *page = w.top<MyInterestsScreen>();
    InterestChips *chips = kind == "channel" ? page->channelChips()
                           : kind == "tag"   ? page->tagChips()
                                             : page->customChips();
    QTRY_COMPARE(chips->count(), 1);

    // A tap on the chip's label is no removal.
    clickAt(chips, chips->chipRect(0).adjusted(2, 2, -chips->chipRect(0).width() + 12, -2));
    // Leaves time for a wrong request to reach the service; checking at once would pass too early.
    QTest::qWait(50);
    QCOMPARE(requestCount(h, "POST", path), 0);

    clickAt(chips, chips->removeRect(0));
    QTRY_COMPARE(requestCount(h, "POST", path), 1);
    QCOMPARE(bodyOf(h.backend.requests("POST", path).first()), body);
    // The service's snapshot replaces the chips.
    QTRY_COMPARE(chips->count(), 0);
    // A group without chips is hidden as a whole. Channels and tags then show a note in its place,
    // checked below.
    QVERIFY(!chips->isVisible());
    if (kind == "channel")
        QVERIFY(page->noChannelsText()->isVisible());
    if (kind == "tag")
        QVERIFY(page->noTagsText()->isVisible());
}

void TestAccountPages::createSendsTrimmedKeywords_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("sent");
    // Split at the commas this gives six pieces, three of them blank, and three keywords are left
    // after trimming.
    QTest::newRow("blanks and empty pieces")
        << " chips , ,semiconductors,, compute ," << QStringList{"chips", "semiconductors", "compute"};
    QTest::newRow("nothing typed") << "" << QStringList{};
    // Repeats are sent on as typed: the page trims and drops blanks but neither sorts nor removes
    // duplicates.
    QTest::newRow("order and repeats as typed") << "b,a , b" << QStringList{"b", "a", "b"};
}

void TestAccountPages::createSendsTrimmedKeywords() {
    QFETCH(QString, typed);
    QFETCH(QStringList, sent);
    H h;
    h.backend.route("GET", "/api/v1/interests", interestsReply({}, {}));
    FakeReply created = interestsReply({}, {}, {"chip-watch"});
    // The delay keeps the request open long enough to look at the busy state before the answer
    // ends it.
    h.backend.route("POST", "/api/v1/interests/custom-tags", created.withDelay(300ms));
    AppState &state = loadState(h, true);
    Window w(state);
    showInterestsPage(&w.window, state);
    auto *page = w.top<MyInterestsScreen>();
    // Lets the request made on opening come first, so that what follows is caused by the button.
    QTRY_COMPARE(requestCount(h, "GET", "/api/v1/interests"), 1);

    QTest::keyClicks(page->nameInput(), QStringLiteral("  chip watch "));
    page->keywordsInput()->setText(typed);
    QTest::mouseClick(page->createButton(), Qt::LeftButton);

    // Busy while the service answers: the button shows an ellipsis and takes no second tap.
    QVERIFY(page->isCreating());
    QCOMPARE(page->createButton()->text(), QStringLiteral("…"));
    QVERIFY(!page->createButton()->isEnabled());
    // Calls the method directly, since the disabled button would swallow a click. The guard has to
    // be in create() too, and the single request counted below proves it.
    page->create();

    QTRY_VERIFY(!page->isCreating());
    const QList<FakeRequest> requests = h.backend.requests("POST", "/api/v1/interests/custom-tags");
    QCOMPARE(requests.size(), 1);
    const QJsonObject body = bodyOf(requests.first());
    QCOMPARE(body.value("name").toString(), QStringLiteral("chip watch"));
    QStringList keywords;
    for (const QJsonValue &value : body.value("keywords").toArray())
        keywords.append(value.toString());
    QCOMPARE(keywords, sent);
    // Needed for the row with nothing typed: toArray() also gives an empty list when the field is
    // missing, so the comparison above would not notice that it was not sent.
    QVERIFY(body.value("keywords").isArray());

    // Created: the inputs empty, the new tag among the chips, the button back.
    QVERIFY(page->nameInput()->text().isEmpty());
    QVERIFY(page->keywordsInput()->text().isEmpty());
    QTRY_COMPARE(page->customChips()->count(), 1);
    QCOMPARE(page->createButton()->text(), QStringLiteral("Create"));
    QVERIFY(page->createButton()->isEnabled());
}

void TestAccountPages::refusedCreationKeepsTheInputs() {
    H h;
    h.backend.route("GET", "/api/v1/interests", interestsReply({}, {}));
    // A refusal inside a well-formed answer: the request itself succeeds, and the code and message
    // say no.
    h.backend.route("POST", "/api/v1/interests/custom-tags",
                    FakeReply::envelope(1, QJsonValue(), "标签名称重复"));
    AppState &state = loadState(h, true);
    Window w(state);
    showInterestsPage(&w.window, state);
    auto *page = w.top<MyInterestsScreen>();
    QTRY_COMPARE(requestCount(h, "GET", "/api/v1/interests"), 1);

    page->nameInput()->setText(QStringLiteral("Chip watch"));
    page->keywordsInput()->setText(QStringLiteral("chips, compute"));
    QTest::mouseClick(page->createButton(), Qt::LeftButton);
    QTRY_VERIFY(!page->isCreating());

    // What the user typed has to survive a refusal, so that it can be corrected and sent again.
    QCOMPARE(page->nameInput()->text(), QStringLiteral("Chip watch"));
    QCOMPARE(page->keywordsInput()->text(), QStringLiteral("chips, compute"));
    QTRY_VERIFY(page->errorText()->isVisible());
    // The service's message is shown word for word, although the page is in English.
    QCOMPARE(page->errorText()->text(), QStringLiteral("标签名称重复"));
    QCOMPARE(page->errorText()->color(), ThemeController::current().colors().error);
    QVERIFY(page->createButton()->isEnabled());
}

void TestAccountPages::blankNameSendsNothing() {
    H h;
    h.backend.route("GET", "/api/v1/interests", interestsReply({}, {}));
    AppState &state = loadState(h, true);
    Window w(state);
    showInterestsPage(&w.window, state);
    auto *page = w.top<MyInterestsScreen>();
    QTRY_COMPARE(requestCount(h, "GET", "/api/v1/interests"), 1);

    // Blanks alone count as no name, and the filled keywords field does not make up for it.
    page->nameInput()->setText(QStringLiteral("   "));
    page->keywordsInput()->setText(QStringLiteral("chips"));
    QTest::mouseClick(page->createButton(), Qt::LeftButton);
    // Checked right after the click, when a creation would still be running; the wait below covers
    // a request that is sent later.
    QVERIFY(!page->isCreating());
    QTest::qWait(150);
    QCOMPARE(requestCount(h, "POST", "/api/v1/interests/custom-tags"), 0);
    // Nothing was asked, so there is no error to show, and the other input keeps its text.
    QVERIFY(!page->errorText()->isVisible());
    QCOMPARE(page->keywordsInput()->text(), QStringLiteral("chips"));
}

void TestAccountPages::closingWhileCreating() {
    H h;
    h.backend.route("GET", "/api/v1/interests", interestsReply({}, {}));
    FakeReply created = interestsReply({}, {}, {"chip-watch"});
    h.backend.route("POST", "/api/v1/interests/custom-tags", created.withDelay(300ms));
    AppState &state = loadState(h, true);
    Window w(state);
    showInterestsPage(&w.window, state);
    // A guarded pointer, because the page is deleted during the test and its disappearance is what
    // is waited for.
    QPointer<MyInterestsScreen> page = w.top<MyInterestsScreen>();
    QTRY_COMPARE(requestCount(h, "GET", "/api/v1/interests"), 1);
    page->nameInput()->setText(QStringLiteral("Chip watch"));
    QTest::mouseClick(page->createButton(), Qt::LeftButton);
    // Confirms that the request is under way; otherwise going back would test nothing.
    QVERIFY(page->isCreating());

    // Back while the service is still answering: the page goes, the answer still reaches the state.
    QTest::mouseClick(page->bar()->backButton(), Qt::LeftButton);
    // The stack is empty at once, while the page object goes a little later, through the event
    // loop.
    QCOMPARE(w.stack->depth(), 0);
    QTRY_VERIFY(!page);
    QVERIFY(h.drain());
    // The new tag is in the state although the page that asked for it is gone, so the answer must
    // be handled by the state and must not reach for the page.
    QCOMPARE(state.interests().customTags.size(), 1);
}

// ---- Notifications ----

void TestAccountPages::notificationsBody_data() {
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<FakeReply>("reply");
    QTest::addColumn<int>("body");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("action");
    // The enum travels as an int, which QtTest can store without a declaration of its own, and is
    // turned back in the test.
    const auto body = [](NotificationsScreen::Body b) { return int(b); };
    QTest::newRow("signed out") << false << threeNotifications() << body(NotificationsScreen::Body::SignedOut)
                                << "Sign in for notifications"
                                << "Followed channels, push alerts and system messages appear here."
                                << "";
    FakeReply slow = threeNotifications();
    // The long delay leaves time to see the spinner. Title, text and action stay empty here and in
    // the list row, because the test reads them for the centred block alone.
    QTest::newRow("first load running")
        << true << slow.withDelay(1500ms) << body(NotificationsScreen::Body::Loading) << ""
        << ""
        << "";
    // The message of the refusal becomes the text of the block, under a title in the page's own
    // language.
    QTest::newRow("load refused") << true << FakeReply::envelope(7, QJsonValue(), "通知维护中")
                                  << body(NotificationsScreen::Body::Failed) << "Could not load notifications"
                                  << "通知维护中"
                                  << "Retry";
    QTest::newRow("none") << true << notificationsReply({}, 0) << body(NotificationsScreen::Body::Empty)
                          << "No notifications"
                          << "News alerts and system messages will appear here."
                          << "";
    QTest::newRow("three") << true << threeNotifications() << body(NotificationsScreen::Body::List) << ""
                           << ""
                           << "";
}

void TestAccountPages::notificationsBody() {
    QFETCH(bool, signedIn);
    QFETCH(FakeReply, reply);
    QFETCH(int, body);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(QString, action);
    H h;
    h.backend.route("GET", kNotificationsPath, reply);
    AppState &state = loadState(h, signedIn);
    Window w(state);
    showNotificationsPage(&w.window, state);
    auto *page = w.top<NotificationsScreen>();
    QVERIFY(page);
    QCOMPARE(page->bar()->title(), QStringLiteral("Notifications"));

    // Opening asks once, signed in; signed out there is nothing to ask.
    QTRY_COMPARE(requestCount(h, "GET", kNotificationsPath), signedIn ? 1 : 0);
    const auto expected = NotificationsScreen::Body(body);
    QTRY_COMPARE(page->shownBody(), expected);
    // Spinner, list and centred block exclude one another: each branch checks that the others are
    // absent, which also catches one that was not removed when the body changed.
    switch (expected) {
    case NotificationsScreen::Body::Loading:
        QVERIFY(page->spinner() && page->spinner()->isSpinning());
        QVERIFY(!page->centeredBlock() && !page->list());
        // The answer arrives: the list replaces the spinner.
        QTRY_COMPARE_WITH_TIMEOUT(page->shownBody(), NotificationsScreen::Body::List, 5000);
        QVERIFY(!page->spinner());
        break;
    case NotificationsScreen::Body::List:
        QCOMPARE(page->list()->tileCount(), 3);
        QCOMPARE(page->list()->notificationAt(0).title, QStringLiteral("One"));
        QCOMPARE(page->list()->notificationAt(2).title, QStringLiteral("Three"));
        QVERIFY(!page->centeredBlock());
        break;
    default:
        // Signed out, failed and empty share one kind of block and differ in its texts.
        QVERIFY(page->centeredBlock());
        QCOMPARE(page->centeredBlock()->spec().title, title);
        QCOMPARE(page->centeredBlock()->spec().body, text);
        QCOMPARE(page->centeredBlock()->spec().actionLabel, action);
        QVERIFY(!page->list());
        break;
    }
    // Only a list with unread notifications offers to mark them all.
    QCOMPARE(page->markAllButton() != nullptr,
             expected == NotificationsScreen::Body::List || expected == NotificationsScreen::Body::Loading);
}

void TestAccountPages::retryLoadsAgain() {
    H h;
    // Answers in order: the first request is refused, the second gets the list.
    h.backend.routeSequence("GET", kNotificationsPath,
                            {FakeReply::envelope(7, QJsonValue(), "通知维护中"), threeNotifications()});
    AppState &state = loadState(h, true);
    Window w(state);
    showNotificationsPage(&w.window, state);
    auto *page = w.top<NotificationsScreen>();
    QTRY_COMPARE(page->shownBody(), NotificationsScreen::Body::Failed);
    QPushButton *retry = page->centeredBlock()->actionButton();
    // Kept usable: the button is the user's way out of the failed state.
    QVERIFY(retry && retry->isEnabled());
    QTest::mouseClick(retry, Qt::LeftButton);
    QTRY_COMPARE(page->shownBody(), NotificationsScreen::Body::List);
    // One request from opening the page and one from the button; a page that retried by itself
    // would show more.
    QCOMPARE(requestCount(h, "GET", kNotificationsPath), 2);
    QCOMPARE(page->list()->tileCount(), 3);
}

void TestAccountPages::failedRefreshKeepsTheList() {
    H h;
    // The reverse of the retry test: the list is there first, then a refresh is refused.
    h.backend.routeSequence("GET", kNotificationsPath,
                            {threeNotifications(), FakeReply::envelope(7, QJsonValue(), "通知维护中")});
    AppState &state = loadState(h, true);
    Window w(state);
    showNotificationsPage(&w.window, state);
    auto *page = w.top<NotificationsScreen>();
    QTRY_COMPARE(page->shownBody(), NotificationsScreen::Body::List);
    QTRY_VERIFY(!state.notificationsLoading());
    // Remembered to show later that the widget was kept. A rebuilt list would lose its place and
    // might contain the same entries.
    NotificationList *list = page->list();

    // A pull on the list itself asks again; the refusal changes nothing that shows.
    drag(list, list->tileRect(0).center().toPoint(), 140);
    QTRY_COMPARE(requestCount(h, "GET", kNotificationsPath), 2);
    QTRY_VERIFY(state.notificationsError().has_value());
    // The error is set and loading has ended; the short wait after it lets the page react before
    // the checks that nothing changed.
    QTRY_VERIFY(!state.notificationsLoading());
    QTest::qWait(30);
    QCOMPARE(page->shownBody(), NotificationsScreen::Body::List);
    // Same pointer, so the list was neither replaced by the error block nor made again.
    QCOMPARE(page->list(), list);
    QCOMPARE(list->tileCount(), 3);
    // The drag was no tap: nothing was marked read.
    QCOMPARE(requestCount(h, "POST", kReadPath), 0);
    QVERIFY(list->titleIsBold(0));
}

void TestAccountPages::tilesShowReadStateAndTimes() {
    H h;
    // 33 characters repeated 30 times make 990, far more than a tile shows at this width.
    const QString longBody = QStringLiteral("A long body that goes on and on. ").repeated(30);
    h.backend.route("GET", kNotificationsPath,
                    notificationsReply(
                        QJsonArray{notification(11, "Unread one", false, longBody,
                                                "2026-12-25T18:30:59.750+02:00", "https://example.com/story"),
                                   notification(12, "Read one", true)},
                        1));
    h.backend.route("POST", kReadPath, FakeReply::envelope(0, QJsonObject{{"unreadCount", 0}}));
    AppState &state = loadState(h, true);
    Window w(state, QSize(390, 844));
    showNotificationsPage(&w.window, state);
    auto *page = w.top<NotificationsScreen>();
    QTRY_COMPARE(page->shownBody(), NotificationsScreen::Body::List);
    NotificationList *list = page->list();
    // Texts are cut and tiles placed by the width, so the measurements below need a finished
    // layout.
    QTRY_VERIFY(list->width() > 0);

    QVERIFY(list->titleIsBold(0));
    QVERIFY(!list->titleIsBold(1));
    // Local time (UTC here), seconds but no fraction.
    QCOMPARE(list->shownTime(0), QStringLiteral("2026-12-25 16:30:59"));
    // U+2026 is the ellipsis that replaces the rest of a body that does not fit.
    QVERIFY(list->shownBody(0).endsWith(QChar(0x2026)));
    QVERIFY(list->shownBody(0).size() < longBody.size());
    // No body and no time: only the title.
    QCOMPARE(list->shownBody(1), QString());
    QCOMPARE(list->shownTime(1), QString());
    // Missing parts take no room, so the tile with just a title is less than half as high.
    QVERIFY(list->tileRect(1).height() < list->tileRect(0).height() / 2);
    // Exact, because the bottom of a QRectF is its top plus its height, without the one pixel that
    // QRect takes off.
    QCOMPARE(list->tileRect(1).top() - list->tileRect(0).bottom(), TileColumn::gap);

    // A tap marks it read at once and opens nothing: no browser, no page.
    clickAt(list, list->tileRect(0));
    // No waiting here: the state changes before the service has answered, and the request follows.
    QVERIFY(state.notifications().first().read);
    QTRY_VERIFY(!list->titleIsBold(0));
    QTRY_COMPARE(requestCount(h, "POST", kReadPath), 1);
    // The body names just the tile that was tapped.
    QCOMPARE(bodyOf(h.backend.requests("POST", kReadPath).first()), (QJsonObject{{"ids", QJsonArray{11}}}));
    // That was the last unread notification, so the offer to mark all has to go.
    QTRY_VERIFY(!page->markAllButton());
    QTest::qWait(50);
    // The notification carries a url, so an empty list of launches shows that the tap leaves it
    // alone.
    QVERIFY(h.platform.urlLauncher->launched.isEmpty());
    QCOMPARE(w.stack->depth(), 1);
}

void TestAccountPages::markAllRead_data() {
    QTest::addColumn<FakeReply>("reply");
    QTest::addColumn<bool>("offered");
    QTest::newRow("two unread") << threeNotifications() << true;
    // With nothing unread the button must be missing altogether, not just disabled.
    QTest::newRow("all read") << notificationsReply(QJsonArray{notification(1, "One", true)}, 0) << false;
}

void TestAccountPages::markAllRead() {
    QFETCH(FakeReply, reply);
    QFETCH(bool, offered);
    H h;
    h.backend.route("GET", kNotificationsPath, reply);
    h.backend.route("POST", kReadPath, FakeReply::envelope(0, QJsonObject{{"unreadCount", 0}}));
    AppState &state = loadState(h, true);
    Window w(state);
    showNotificationsPage(&w.window, state);
    auto *page = w.top<NotificationsScreen>();
    QTRY_COMPARE(page->shownBody(), NotificationsScreen::Body::List);
    QTRY_VERIFY(!state.notificationsLoading());
    // Gives the page a moment to react to the end of loading, so that a missing button is a
    // decision and not a delay.
    QTest::qWait(30);
    QCOMPARE(page->markAllButton() != nullptr, offered);
    if (!offered)
        return;
    QCOMPARE(page->markAllButton()->text(), QStringLiteral("Mark all read"));
    QCOMPARE(page->bar()->trailing(), page->markAllButton());

    QTest::mouseClick(page->markAllButton(), Qt::LeftButton);
    QTRY_VERIFY(!page->markAllButton());
    for (int i = 0; i < page->list()->tileCount(); ++i)
        QVERIFY(!page->list()->titleIsBold(i));
    QTRY_COMPARE(requestCount(h, "POST", kReadPath), 1);
    // A single request with a flag, not a list of ids, so notifications that this page has not
    // loaded can be covered by the service.
    QCOMPARE(bodyOf(h.backend.requests("POST", kReadPath).first()), (QJsonObject{{"all", true}}));
}

void TestAccountPages::pullingRefreshes_data() {
    QTest::addColumn<QString>("gesture");
    QTest::addColumn<int>("amount");
    QTest::addColumn<bool>("refreshes");
    // The rows bracket the point at which a pull counts: it lies above 30 and at most at 140
    // pixels for a drag, and above one and at most at three notches for the wheel.
    QTest::newRow("long drag") << "drag" << 140 << true;
    QTest::newRow("short drag") << "drag" << 30 << false;
    QTest::newRow("drag upwards") << "drag" << -140 << false;
    QTest::newRow("wheel, three notches") << "wheel" << 3 << true;
    QTest::newRow("wheel, one notch") << "wheel" << 1 << false;
}

void TestAccountPages::pullingRefreshes() {
    QFETCH(QString, gesture);
    QFETCH(int, amount);
    QFETCH(bool, refreshes);
    H h;
    // An empty list keeps the page on its centred block, so this covers pulling where there is
    // nothing to scroll.
    h.backend.route("GET", kNotificationsPath, notificationsReply({}, 0));
    AppState &state = loadState(h, true);
    Window w(state);
    showNotificationsPage(&w.window, state);
    auto *page = w.top<NotificationsScreen>();
    QTRY_COMPARE(requestCount(h, "GET", kNotificationsPath), 1);
    QTRY_VERIFY(!state.notificationsLoading());
    QTRY_COMPARE(page->shownBody(), NotificationsScreen::Body::Empty);

    EmptyState *block = page->centeredBlock();
    const QPoint middle = block->rect().center();
    if (gesture == "drag")
        drag(block, amount > 0 ? QPoint(middle.x(), 10) : middle, amount);
    else // a real wheel event travels up to the viewport; a synthesised one stays where it is sent
        wheelUp(page->scrollArea()->viewport(), block->geometry().center(), amount);
    if (refreshes) {
        QTRY_COMPARE(requestCount(h, "GET", kNotificationsPath), 2);
    } else {
        // A refresh that should not happen can only be ruled out after giving it time.
        QTest::qWait(150);
        QCOMPARE(requestCount(h, "GET", kNotificationsPath), 1);
    }
    // Checked for all gestures: whether or not it refreshed, the page must return to its resting
    // place.
    QCOMPARE(page->pull()->pullDistance(), 0);
}

// ---- Offline ----

void TestAccountPages::clearAll_data() {
    QTest::addColumn<int>("kept");
    QTest::newRow("three kept") << 3;
    QTest::newRow("none kept") << 0;
}

void TestAccountPages::clearAll() {
    QFETCH(int, kept);
    H h;
    // Signed out on purpose: offline reading works from what is kept locally and needs no account.
    AppState &state = loadState(h, false);
    for (int i = 0; i < kept; ++i) {
        // Waits for each article to be stored before the next. They share the saved time and are
        // published an hour apart, with a0 the latest, which is the one expected on top below.
        QVERIFY(H::awaitDone(state.cacheOfflineArticle(
            offline(QStringLiteral("a%1").arg(i), QStringLiteral("en"), QStringLiteral("Story %1").arg(i),
                    H::kNow, H::kNow.addSecs(-3600 * i)))));
    }
    Window w(state);
    showOfflinePage(&w.window, state);
    auto *page = w.top<OfflineScreen>();
    QVERIFY(page);
    QCOMPARE(page->bar()->title(), QStringLiteral("Offline reading"));
    QCOMPARE(page->showsEmpty(), kept == 0);
    // The button exists only while there is something to clear.
    QCOMPARE(page->clearButton() != nullptr, kept > 0);
    if (kept == 0) {
        QCOMPARE(page->emptyBlock()->spec().title, QStringLiteral("No offline stories yet"));
        QCOMPARE(page->emptyBlock()->spec().body,
                 QStringLiteral("Stories you open are saved (last 20) so you can read them offline."));
        QCOMPARE(page->emptyBlock()->spec().icon, QStringLiteral("cloud_off"));
        return;
    }
    QCOMPARE(page->list()->tileCount(), kept);
    QCOMPARE(page->list()->articleAt(0).id, QStringLiteral("a0"));
    QCOMPARE(page->clearButton()->text(), QStringLiteral("Clear all"));

    // One tap, no confirmation.
    QTest::mouseClick(page->clearButton(), Qt::LeftButton);
    QTRY_VERIFY(page->showsEmpty());
    QVERIFY(state.offlineArticles().isEmpty());
    QVERIFY(!page->clearButton());
    // The list widget is kept and hidden when the last article goes, so the pointer stays usable;
    // visibility is what changes.
    QVERIFY(!page->list()->isVisible());
    QVERIFY(page->emptyBlock()->isVisible());
}

void TestAccountPages::removingRows() {
    H h;
    AppState &state = loadState(h, false);
    // Same saved time for both, but "first" is published a minute later, which matches its place
    // at the top of the list.
    QVERIFY(H::awaitDone(state.cacheOfflineArticle(offline("first", "en", "First", H::kNow, H::kNow))));
    QVERIFY(H::awaitDone(
        state.cacheOfflineArticle(offline("second", "en", "Second", H::kNow, H::kNow.addSecs(-60)))));
    Window w(state);
    showOfflinePage(&w.window, state);
    auto *page = w.top<OfflineScreen>();
    OfflineArticleList *list = page->list();
    QTRY_COMPARE(list->tileCount(), 2);
    QTRY_VERIFY(list->width() > 0);
    QCOMPARE(list->removeTip(), QStringLiteral("Remove"));

    // Only the delete button removes; the rest of the row opens nothing.
    clickAt(list, list->tileRect(0).adjusted(0, 0, -list->tileRect(0).width() / 2, 0));
    QTest::qWait(50);
    QCOMPARE(state.offlineArticles().size(), 2);
    // Still the one offline page: a tap on the row has not pushed an article.
    QCOMPARE(w.stack->depth(), 1);

    clickAt(list, list->removeRect(0));
    QTRY_COMPARE(list->tileCount(), 1);
    // The remaining article moves up to row 0, so the next click can use the same index, with a
    // rectangle read afresh.
    QCOMPARE(list->articleAt(0).id, QStringLiteral("second"));
    QVERIFY(!page->showsEmpty());

    clickAt(list, list->removeRect(0));
    // Removing the last row has to end in the same state as clearing everything, without the clear
    // button.
    QTRY_VERIFY(page->showsEmpty());
    QVERIFY(state.offlineArticles().isEmpty());
    QVERIFY(!page->clearButton());
}

void TestAccountPages::offlineRowTexts() {
    H h;
    AppState &state = loadState(h, false);
    const QString longTitle =
        QStringLiteral("A headline that runs far longer than two lines can hold ").repeated(6);
    // Given in UTC with a fraction of a second, to see that the row shows whole seconds and cuts
    // the rest.
    const QDateTime savedAt(QDate(2026, 12, 25), QTime(16, 30, 59, 750), Qt::UTC);
    QVERIFY(H::awaitDone(state.cacheOfflineArticle(offline("long", "en", longTitle, savedAt, H::kNow))));
    Window w(state, QSize(390, 844));
    showOfflinePage(&w.window, state);
    auto *page = w.top<OfflineScreen>();
    OfflineArticleList *list = page->list();
    QTRY_VERIFY(list->width() > 0);
    QCOMPARE(list->metaLine(0), QStringLiteral("en · Saved 2026-12-25 16:30:59"));
    QVERIFY(list->titleIsElided(0));
    QVERIFY(list->shownTitle(0).endsWith(QChar(0x2026)));
    // However long the title, the delete button must stay within the tile at this narrow width.
    QVERIFY(list->removeRect(0).right() <= list->tileRect(0).right());
}

void TestAccountPages::offlineFollowsLanguage() {
    H h;
    AppState &state = loadState(h, false);
    QVERIFY(H::awaitDone(
        state.cacheOfflineArticle(offline("en-story", "en", "English story", H::kNow, H::kNow))));
    Window w(state);
    showOfflinePage(&w.window, state);
    auto *page = w.top<OfflineScreen>();
    QTRY_COMPARE(page->list()->tileCount(), 1);

    // Another language: its own (empty) list and the texts of that language.
    state.setLanguage(AppLanguage::german);
    QTRY_VERIFY(page->showsEmpty());
    QCOMPARE(page->bar()->title(), L10n(AppLanguage::german).t(QStringLiteral("offlineTitle")));
    // The comparison before this would also hold if the lookup fell back to English; this one
    // shows that the title has changed.
    QVERIFY(page->bar()->title() != QStringLiteral("Offline reading"));
    QVERIFY(!page->clearButton());

    // Switching back brings the article out again: the other language hid it and did not delete
    // it.
    state.setLanguage(AppLanguage::english);
    QTRY_COMPARE(page->list()->tileCount(), 1);
    QVERIFY(!page->showsEmpty());
}

// ---- Screenshots ----

void TestAccountPages::screenshots_data() {
    QTest::addColumn<QString>("page");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<bool>("signedIn");
    // Five rows for each of the three pages: two sizes in two themes, signed in, and one signed
    // out. That makes 15 pictures.
    for (const QString page : {"interests", "notifications", "offline"}) {
        for (const bool dark : {false, true}) {
            const QString theme = dark ? QStringLiteral("dark") : QStringLiteral("light");
            // The row's name also becomes the file name, for example
            // account-interests-wide-dark.png, so names must be unique and fit for a path.
            QTest::newRow(qPrintable(page + "-wide-" + theme)) << page << QSize(1440, 940) << dark << true;
            QTest::newRow(qPrintable(page + "-narrow-" + theme)) << page << QSize(390, 844) << dark << true;
        }
        // Signed out: the notes in place of the lists.
        QTest::newRow(qPrintable(page + "-signed-out-narrow-light"))
            << page << QSize(390, 844) << false << false;
    }
}

void TestAccountPages::screenshots() {
    QFETCH(QString, page);
    QFETCH(QSize, size);
    QFETCH(bool, dark);
    QFETCH(bool, signedIn);
    H h;
    h.backend.route(
        "GET", "/api/v1/interests",
        interestsReply({"tech", "world", "business"}, {"ai", "chips", "space", "climate"}, {"chip-watch"}));
    h.backend.route(
        "GET", kNotificationsPath,
        notificationsReply(
            QJsonArray{
                notification(1, "Breaking: markets rally after the chip accord", false,
                             "Shares of chip makers rose sharply as the new trade accord was signed. "
                             "Analysts expect more gains over the coming weeks.",
                             "2026-12-25T16:30:59Z"),
                notification(2, "Your weekly digest is ready", false, QString(), "2026-12-24T08:00:00Z"),
                notification(3, "System maintenance completed", true,
                             "All services are running normally again.", "2026-12-20T22:15:03Z")},
            2));
    AppState &state = loadState(h, signedIn);
    const QStringList titles{"Global leaders agree on a new framework for digital trade and data flows",
                             "Chip makers race to build the next generation of compute",
                             "How the city rebuilt its waterfront in ten years"};
    // Signed out, the loop does not run at all and the offline page shows its note. The three
    // articles are saved ten minutes and published one hour apart.
    for (int i = 0; signedIn && i < titles.size(); ++i) {
        QVERIFY(H::awaitDone(
            state.cacheOfflineArticle(offline(QStringLiteral("s%1").arg(i), "en", titles[i],
                                              H::kNow.addSecs(-600 * i), H::kNow.addSecs(-3600 * i)))));
    }

    Window w(state, size);
    // Set before the page is pushed, so it is built in the theme that the picture is meant to
    // show.
    w.theme.setMode(dark ? ThemeMode::dark : ThemeMode::light);
    if (page == "interests")
        showInterestsPage(&w.window, state);
    else if (page == "notifications")
        showNotificationsPage(&w.window, state);
    else
        showOfflinePage(&w.window, state);
    QVERIFY(w.stack->top());
    // The wait lets the page send its requests and the layout settle; draining afterwards makes
    // sure that the answers are in the picture.
    QTest::qWait(300);
    QVERIFY(h.drain());

    // Without a folder to write to, the row fails here instead of passing without having saved
    // anything.
    QVERIFY(!uitest::screenshotDir().isEmpty());
    const QImage shot = uitest::settledGrab(&w.window);
    QVERIFY(!shot.isNull());
    QVERIFY(uitest::saveScreenshot(shot, QStringLiteral("account-%1.png").arg(QTest::currentDataTag())));
}

QTEST_MAIN(TestAccountPages)
#include "tst_account_pages.moc"
