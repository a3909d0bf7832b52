// The article screen over the fake backend and the demo content: reading progress reports, the toolbar
// by window width, saving, start and end with the read-aloud controller, the body (pictures, the
// advertisement, keyword links, paragraph taps), tags, comments, related reading and previous/next.

#include "features/article/article_body.h"
#include "features/article/article_comments.h"
#include "features/article/article_screen.h"
#include "features/listen/full_player.h"
#include "features/listen/listen_parts.h"
#include "features/listen/read_aloud_bar.h"

#include "core/l10n/l10n.h"
#include "core/services/keyword_analysis.h"
#include "core/state/read_aloud_controller.h"
#include "core/widgets/image_loader.h"
#include "core/widgets/overlay_host.h"
#include "core/widgets/page_stack.h"
#include "core/widgets/related_story_card.h"
#include "core/widgets/soft_icon_button.h"
#include "core/widgets/tag_pill.h"
#include "core/widgets/theme_controller.h"
#include "features/keyword/keyword_screen.h"
#include "features/shell/main_shell.h"
#include "support/account_replies.h"
#include "support/app_state_harness.h"
#include "support/screen_fixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QElapsedTimer>
#include <QVBoxLayout>

#include <memory>

using H = AppStateHarness;

namespace {

const QString kA = QStringLiteral("global-governance");

// A window with the overlay host and page stack the screen talks to, the screen filling it.
struct ScreenWindow {
    // The theme window is set up first, through the initializer, so the screen is built inside it.
    // The overlay host and page stack are added before the frame is shown, so they are in place by
    // the time the screen handles its first events.
    ScreenWindow(AppState &state, const NewsArticle &article, QSize size, bool embedded = false, bool dark = false)
        : themed(state, dark) {
        auto *column = new QVBoxLayout(&themed.frame);
        column->setContentsMargins(0, 0, 0, 0);
        screen = new ArticleScreen(state, article, embedded, {}, &themed.frame);
        column->addWidget(screen);
        overlays = uitest::addOverlayHost(&themed.frame);
        pages = uitest::addPageStack(&themed.frame);
        themed.frame.resize(size);
        themed.frame.show();
    }
    bool exposed() { return QTest::qWaitForWindowExposed(&themed.frame); }

    // Holds the frame that is the screen's parent, so destroying a ScreenWindow destroys the
    // screen too. The tests of what happens when the reader leaves rely on this by resetting a
    // unique_ptr.
    uitest::ThemedWindow themed;
    ArticleScreen *screen = nullptr;
    OverlayHost *overlays = nullptr;
    PageStack *pages = nullptr;
};

// Builds a story with English text only, published an hour before the harness's fixed time. It is
// returned and not added to the repository, so it has no place in the feed. The cover address
// matters to picturePlaces, which uses the same one to check that a repeated cover is left out.
NewsArticle makeArticle(const QString &id, const QStringList &paragraphs, const QList<ArticleImage> &images = {},
                        const QStringList &tags = {}) {
    NewsArticle::Fields f;
    f.id = id;
    f.category = NewsCategory::tech;
    f.imageUrl = QStringLiteral("https://img.example/cover.jpg");
    f.publishedAt = H::kNow.addSecs(-3600);
    f.source = QStringLiteral("Wire");
    ArticleText text;
    text.title = QStringLiteral("Title ") + id;
    text.paragraphs = paragraphs;
    text.tags = tags;
    f.texts = {{QStringLiteral("en"), text}};
    f.images = images;
    return NewsArticle(f);
}

// Returns the bodies of the reading reports in the order the backend lists them. A body that is
// not a JSON object becomes an empty one, whose missing fields then fail the comparison in the
// test.
QList<QJsonObject> readings(const FakeBackend &backend) {
    QList<QJsonObject> out;
    for (const FakeRequest &request : backend.requests("POST", "/api/v1/reading-events"))
        out.append(QJsonDocument::fromJson(request.body).object());
    return out;
}

// A null point, the default, means the centre of the widget. The position (0, 0) is a null point
// as well, so it can't be used to click the top left corner.
void click(QWidget *widget, QPoint at = {}) {
    QTest::mouseClick(widget, Qt::LeftButton, {}, at.isNull() ? widget->rect().center() : at);
}

// The reader reads English; the state's own default language is another.
AppState &loadOut(H &h) {
    h.writeIni("[General]\nsettings.language=en\n");
    return account::loadSignedOut(h);
}

// The settings and the backend's replies are prepared before loading, because signing in may
// already call the library routes.
AppState &loadIn(H &h) {
    h.writeIni("[General]\nsettings.language=en\n");
    account::acceptLibraryCalls(h.backend);
    return account::loadSignedIn(h);
}

// The id goes into the path as it is, which suits plain ids: for kA the path is
// /api/v1/articles/global-governance/comments.
QByteArray commentsPath(const QString &id) {
    return "/api/v1/articles/" + id.toUtf8() + "/comments";
}

FakeReply commentsReply(const QJsonArray &items) {
    return FakeReply::envelope(0, items);
}

} // namespace

class TestArticleScreen : public QObject {
    Q_OBJECT

private slots:
    // What prepareScreenTests returns is kept in a member, so it outlives the windows, which are
    // local to the test methods.
    void initTestCase() { m_loader = uitest::prepareScreenTests(); }

    void progressReports_data();
    void progressReports();
    void shortArticleNeverReports();
    void toolbarByWindowWidth_data();
    void toolbarByWindowWidth();
    void headingFollowsTheWindowWidth_data();
    void headingFollowsTheWindowWidth();
    void saveNeedsAReaderAndTellsTheOutcome();
    void theToolbarsSaveKeepsTheKeyboardFocus();
    void startLoadsKeepsAndRefreshesThenEndPauses();
    void languageChangeReloadsTheVoice();
    void playingMarksTheParagraphAndTheEndPauses();
    void picturePlaces_data();
    void picturePlaces();
    void advertisementAfterTheSecondParagraph_data();
    void advertisementAfterTheSecondParagraph();
    void oversizedArticleOpensWithoutFreezing();
    void keywordAndParagraphTaps();
    void tagStartsASearch();
    void commentsShowCountAndFirstThree();
    void commentsFailedLoadShowsEmpty_data();
    void commentsFailedLoadShowsEmpty();
    void postingComments();
    void relatedAndNeighbours();
    void columnCompletesItselfAfterTheFirstFrame();
    void narrowNextReplacesThePage();
    void fullPlayerFollowsTheStoryAcrossPages();
    void screenshots_data();
    void screenshots();

private:
    std::unique_ptr<ImageLoader> m_loader;
};

void TestArticleScreen::progressReports_data() {
    QTest::addColumn<QList<int>>("scrolls");
    QTest::addColumn<QList<int>>("reported");
    QTest::addColumn<QList<bool>>("completed");
    // Traced: 15 is the first report, 5 lies below it, 20 is just 5 above it, and 26 is 11 above,
    // so it is sent. In the next row 4 and 9 are too early, 10 is sent and 19, 9 above it, is not.
    // In the last row each change near the end is sent, a step back from 92 to 91 included, and
    // completed is true from 90 on.
    QTest::newRow("15 5 20 26") << QList<int>{15, 5, 20, 26} << QList<int>{15, 26} << QList<bool>{false, false};
    QTest::newRow("first at 10") << QList<int>{4, 9, 10, 19} << QList<int>{10} << QList<bool>{false};
    QTest::newRow("straight to the end") << QList<int>{100} << QList<int>{100} << QList<bool>{true};
    QTest::newRow("near the end every change") << QList<int>{89, 90, 92, 91}
                                               << QList<int>{89, 90, 92, 91} << QList<bool>{false, true, true, true};
}

// Scrolls to each percentage in turn, then compares the reports that reached the backend with the
// expected pairs of percentage and completed flag. Requests sent while the article opened are
// cleared first, so the list starts with the scrolling.
void TestArticleScreen::progressReports() {
    QFETCH(QList<int>, scrolls);
    QFETCH(QList<int>, reported);
    QFETCH(QList<bool>, completed);
    H h;
    AppState &state = loadOut(h);
    ScreenWindow w(state, *state.repository().byId(kA), QSize(500, 500));
    QVERIFY(w.exposed());
    QVERIFY(h.drain());
    h.backend.clearRequests();
    QScrollBar *bar = w.screen->scrollArea()->verticalScrollBar();
    // With at least 200 pixels to scroll, one percent is 2 pixels or more. Rounding to a whole
    // pixel then shifts the position by a quarter of a percent at most, and each wanted percentage
    // is still hit.
    QTRY_VERIFY(bar->maximum() >= 200);
    // Blocks below the body are added after the first frame and lengthen the page. The range has
    // to stop growing before positions are worked out from its maximum.
    uitest::settle(5);
    for (int percent : scrolls)
        bar->setValue(int(std::lround(bar->maximum() * percent / 100.0)));
    QCOMPARE(w.screen->progress(), double(bar->value()) / bar->maximum());
    QVERIFY(h.drain());
    // The reports travel side by side, so the backend may see them in another order.
    QList<std::pair<int, bool>> got;
    for (const QJsonObject &sent : readings(h.backend)) {
        QCOMPARE(sent.value("articleId").toString(), kA);
        QCOMPARE(sent.value("dwellSeconds").toInt(), 0);
        got.append({sent.value("progress").toInt(), sent.value("completed").toBool()});
    }
    QList<std::pair<int, bool>> expected;
    for (int i = 0; i < reported.size(); ++i)
        expected.append({reported.at(i), completed.at(i)});
    // Both lists are sorted, so the order of arrival doesn't matter, while a missing, extra or
    // repeated report still shows.
    std::sort(got.begin(), got.end());
    std::sort(expected.begin(), expected.end());
    QCOMPARE(got, expected);
    QCOMPARE(w.screen->reportedPercent(), reported.last());
}

void TestArticleScreen::shortArticleNeverReports() {
    H h;
    AppState &state = loadOut(h);
    // One line of text in a tall window: nothing to scroll.
    const NewsArticle shortOne = makeArticle(QStringLiteral("s1"), {QStringLiteral("One line.")});
    ScreenWindow w(state, shortOne, QSize(1440, 4000));
    QVERIFY(w.exposed());
    QVERIFY(h.drain());
    h.backend.clearRequests();
    QScrollBar *bar = w.screen->scrollArea()->verticalScrollBar();
    QCOMPARE(bar->maximum(), 0);
    // With a maximum of 0 the bar can't move and would not send this signal by itself. Sending it
    // by hand runs the scroll handling on an empty range, where the progress must come out as 0
    // and not as 0 divided by 0.
    emit bar->valueChanged(0);
    QCOMPARE(w.screen->progress(), 0.0);
    QVERIFY(h.drain());
    QVERIFY(readings(h.backend).isEmpty());
}

void TestArticleScreen::toolbarByWindowWidth_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("print");
    QTest::addColumn<double>("coverRatio");
    // The ratio is width to height: a cover 640 wide is 340 tall at 32:17 and 400 tall at 1.6. The
    // rows change one thing at a time: the print and PDF buttons go between 900 and 899, the
    // cover's shape changes between 760 and 759.
    QTest::newRow("900") << 900 << true << 32.0 / 17.0;
    QTest::newRow("899") << 899 << false << 32.0 / 17.0;
    QTest::newRow("760 is not compact") << 760 << false << 32.0 / 17.0;
    QTest::newRow("759 compact") << 759 << false << 1.6;
}

void TestArticleScreen::toolbarByWindowWidth() {
    QFETCH(int, width);
    QFETCH(bool, print);
    QFETCH(double, coverRatio);
    H h;
    AppState &state = loadOut(h);
    ScreenWindow w(state, *state.repository().byId(kA), QSize(width, 800));
    QVERIFY(w.exposed());
    QCOMPARE(w.screen->printButton()->isVisible(), print);
    QCOMPARE(w.screen->pdfButton()->isVisible(), print);
    QVERIFY(w.screen->translateButton()->isVisible());
    QVERIFY(w.screen->saveButton()->isVisible());
    QVERIFY(w.screen->shareButton()->isVisible());
    QWidget *cover = w.screen->block(QStringLiteral("cover"));
    QVERIFY(cover);
    // One pixel of difference is allowed, as heightForWidth returns a whole number.
    QVERIFY(qAbs(cover->heightForWidth(640) - 640 / coverRatio) <= 1);
    // Narrowing the window later follows too.
    w.themed.frame.resize(print ? 899 : 900, 800);
    // The 900 row shrinks by a pixel and loses the button; the other rows grow to 900 and gain it.
    // So the toolbar is checked in both directions without making a new screen.
    QTRY_COMPARE(w.screen->printButton()->isVisible(), !print);
    QVERIFY(h.drain());
}

// The title's size steps with the window's width while the column stays at its widest: the heading is
// measured again when the window crosses a step, as tall as a heading made at the new width.
void TestArticleScreen::headingFollowsTheWindowWidth_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<bool>("inShell"); // the reader tab of the compact shell, or the screen alone
    for (bool inShell : {false, true}) {
        const char *where = inShell ? "shell" : "alone";
        QTest::addRow("990 to 1010, %s", where) << 990 << 1010 << inShell;
        QTest::addRow("1010 to 990, %s", where) << 1010 << 990 << inShell;
    }
}

// Measures the heading in a window made at the target width, then resizes a second window from the
// other width and expects the same height. Comparing with a fresh heading avoids fixed pixel
// numbers, which would depend on the fonts.
void TestArticleScreen::headingFollowsTheWindowWidth() {
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(bool, inShell);
    H h;
    AppState &state = loadOut(h);
    const NewsArticle article = *state.repository().byId(kA);
    // The shell shows a reader tab when an article is active, so the story has to be opened before
    // the Reader builds its shell.
    if (inShell)
        state.openArticle(article);
    // The article at `width`: alone in its window, or as the shell's reader tab.
    struct Reader {
        Reader(AppState &state, const NewsArticle &article, int width, bool inShell) : themed(state, false) {
            auto *column = new QVBoxLayout(&themed.frame);
            column->setContentsMargins(0, 0, 0, 0);
            if (inShell) {
                shell = new MainShell(state, &themed.frame);
                column->addWidget(shell);
            } else {
                column->addWidget(new ArticleScreen(state, article, false, {}, &themed.frame));
            }
            uitest::addOverlayHost(&themed.frame);
            uitest::addPageStack(&themed.frame);
            themed.frame.resize(width, 800);
            themed.frame.show();
        }
        // Finds the heading afresh on each call, so the test can tell whether the resize kept the
        // widget or replaced it. It gives null when the shell's content is not an article screen.
        QWidget *heading() const {
            auto *screen = shell ? qobject_cast<ArticleScreen *>(shell->content())
                                 : themed.frame.findChild<ArticleScreen *>();
            return screen ? screen->block(QStringLiteral("heading")) : nullptr;
        }
        uitest::ThemedWindow themed;
        MainShell *shell = nullptr;
    };
    int expected = 0;
    {
        // The reference window lives in its own scope and is gone before the window under test is
        // made; only its height is kept.
        Reader fresh(state, article, to, inShell);
        QVERIFY(QTest::qWaitForWindowExposed(&fresh.themed.frame));
        uitest::settle();
        QVERIFY(fresh.heading());
        expected = fresh.heading()->height();
    }
    Reader reader(state, article, from, inShell);
    QVERIFY(QTest::qWaitForWindowExposed(&reader.themed.frame));
    uitest::settle();
    QWidget *heading = reader.heading();
    QVERIFY(heading);
    const int before = heading->height();
    const int column = heading->width();
    // The two widths must give different heights to begin with. If they were equal, the last
    // comparison would pass even for a heading that was never measured again.
    QVERIFY(before != expected);
    reader.themed.frame.resize(to, 800);
    uitest::settle();
    // The same widget at the same width but with a new height: the change can then only come from
    // measuring the title again, not from a rebuilt heading or a narrower column.
    QCOMPARE(reader.heading(), heading);
    QCOMPARE(heading->width(), column);
    QCOMPARE(heading->height(), expected);
    QVERIFY(h.drain());
}

// Signed out, a tap on save opens a modal and changes neither the bookmark nor the notice. Signed
// in, it flips the bookmark and shows the matching notice.
void TestArticleScreen::saveNeedsAReaderAndTellsTheOutcome() {
    {
        H h;
        AppState &state = loadOut(h);
        ScreenWindow w(state, *state.repository().byId(kA), QSize(1000, 800));
        QVERIFY(w.exposed());
        w.overlays->setAnimationsEnabled(false);
        click(w.screen->saveButton());
        QVERIFY(w.overlays->hasModal());
        QVERIFY(!state.isBookmarked(kA));
        QVERIFY(!w.overlays->isNoticeShown());
        QVERIFY(h.drain());
    }
    H h;
    AppState &state = loadIn(h);
    QVERIFY(state.profile());
    ScreenWindow w(state, *state.repository().byId(kA), QSize(1000, 800));
    QVERIFY(w.exposed());
    // The starting value is read and not assumed, so the checks hold whether or not the story is
    // saved at first. Two taps, one on the toolbar and one in the column, bring it back to this
    // value.
    const bool before = state.isBookmarked(kA);
    click(w.screen->saveButton());
    QCOMPARE(state.isBookmarked(kA), !before);
    QCOMPARE(w.overlays->noticeText(), L10n(AppLanguage::english).t(before ? "removedToast" : "savedToast"));
    // The toolbar's icon follows the state; the column's save button does the same thing.
    QTRY_COMPARE(w.screen->saveButton()->spec().filledIcon, !before);
    click(w.screen->block(QStringLiteral("actions"))->findChild<QWidget *>(QStringLiteral("saveAction")));
    QCOMPARE(state.isBookmarked(kA), before);
    QCOMPARE(w.overlays->noticeText(), L10n(AppLanguage::english).t(before ? "savedToast" : "removedToast"));
    // QTRY_COMPARE evaluates the whole expression on each attempt, so it asks the screen for its
    // present save button each time. That matters because the button is replaced when its icon
    // changes.
    QTRY_COMPARE(w.screen->saveButton()->spec().filledIcon, before);
    QVERIFY(h.drain());
}

// The save button is made anew when it fills or empties: a reader who pressed it with the keyboard stays on
// it, with its focus ring, and Tab goes on to share.
void TestArticleScreen::theToolbarsSaveKeepsTheKeyboardFocus() {
    H h;
    AppState &state = loadIn(h);
    ScreenWindow w(state, *state.repository().byId(kA), QSize(1000, 800));
    QVERIFY(w.exposed());
    w.themed.frame.activateWindow();
    // Keyboard focus is only given to widgets of the active window, so without this wait
    // focusWidget() would not tell anything about the button.
    QVERIFY(QTest::qWaitForWindowActive(&w.themed.frame));
    const bool before = state.isBookmarked(kA);
    // A QPointer turns null when its widget is deleted. The test waits for that further down
    // before it asks for the new button, so it can't go on with the old one by mistake.
    const QPointer<SoftIconButton> pressed = w.screen->saveButton();
    // The focus is given as if by Tab, since the ring checked below belongs to keyboard use.
    pressed->setFocus(Qt::TabFocusReason);
    QTest::keyClick(pressed, Qt::Key_Space);
    QCOMPARE(state.isBookmarked(kA), !before);
    QTRY_VERIFY(!pressed);
    SoftIconButton *save = w.screen->saveButton();
    QCOMPARE(save->spec().filledIcon, !before);
    QCOMPARE(QApplication::focusWidget(), save);
    // Having the focus is not enough: the new button must also show it, which means the reason for
    // the focus was carried over with it.
    QVERIFY(save->showsFocus());
    QTest::keyClick(save, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), w.screen->shareButton());
    QVERIFY(h.drain());
}

// Opening the screen hands the story to the voice without playing it, keeps it for offline reading
// and asks for an advertisement of its category. The window is held by a unique_ptr so that the
// reader's leaving can be tested by resetting it.
void TestArticleScreen::startLoadsKeepsAndRefreshesThenEndPauses() {
    H h;
    AppState &state = loadOut(h);
    const NewsArticle article = *state.repository().byId(kA);
    state.readAloud().pause();
    QVERIFY(!state.isOffline(kA));
    auto w = std::make_unique<ScreenWindow>(state, article, QSize(1000, 800));
    QVERIFY(w->exposed());
    QTRY_VERIFY(state.readAloud().article().has_value());
    QCOMPARE(state.readAloud().article()->id(), kA);
    QCOMPARE(state.readAloud().language(), std::optional<AppLanguage>(AppLanguage::english));
    QVERIFY(!state.readAloud().isPlaying());
    QVERIFY(h.drain());
    // Checked before the screen opened and again after the drain, so it is the opening that made
    // the story available offline.
    QVERIFY(state.isOffline(kA));
    const QList<FakeRequest> ads = h.backend.requests("GET", "/api/v1/ads");
    QVERIFY(!ads.isEmpty());
    // The query must name the story's category. The last request is the one examined, as others
    // may have been sent before the article was on screen.
    QVERIFY2(ads.last().query.contains("section=" + article.category().name().toUtf8()), ads.last().query);
    // The offline badge shows in the heading once the state says so: the heading grew or repainted; the
    // state is what it reads.
    w.reset();
    QVERIFY(!state.readAloud().isPlaying());
    QVERIFY(h.drain());
}

void TestArticleScreen::languageChangeReloadsTheVoice() {
    H h;
    AppState &state = loadOut(h);
    ScreenWindow w(state, *state.repository().byId(kA), QSize(1000, 800));
    QVERIFY(w.exposed());
    QTRY_COMPARE(state.readAloud().language(), std::optional<AppLanguage>(AppLanguage::english));
    state.setLanguage(AppLanguage::chinese);
    // The voice follows a little after the language is set, hence the waiting comparison. Once it
    // has changed, the paragraphs on screen must be the Chinese ones too, so that voice and text
    // match.
    QTRY_COMPARE(state.readAloud().language(), std::optional<AppLanguage>(AppLanguage::chinese));
    QCOMPARE(w.screen->paragraphTexts(), w.screen->article().textFor(AppLanguage::chinese).paragraphs);
    QVERIFY(h.drain());
}

void TestArticleScreen::playingMarksTheParagraphAndTheEndPauses() {
    H h;
    h.backend.route("POST", "/api/v1/tts/synthesize",
                    FakeReply::envelope(0, QJsonObject{{"audio", QString::fromLatin1(QByteArray("mp3").toBase64())},
                                                       {"mimeType", "audio/mpeg"},
                                                       {"cached", false}}));
    AppState &state = loadOut(h);
    // Audio kept from an earlier run could be played without a request. Emptying the cache makes
    // the tap fetch the speech from the route set above.
    QVERIFY(H::awaitDone(state.readAloud().clearAudioCache()));
    auto w = std::make_unique<ScreenWindow>(state, *state.repository().byId(kA), QSize(1000, 800));
    QVERIFY(w->exposed());
    QTRY_VERIFY(state.readAloud().article().has_value());
    ArticleParagraphs *run = w->screen->body()->runs().first();
    QCOMPARE(run->markedParagraph(), -1);
    // A tap on the first paragraph starts the voice there.
    click(run, run->paragraphRect(0).topLeft().toPoint() + QPoint(30, 12));
    // The fake player comes into being only after the speech has been fetched, so the test waits
    // for one before using it. It doesn't report a start by itself: emitStarted stands for the
    // device beginning to play, and isPlaying follows from that.
    QTRY_VERIFY(!h.platform.audioPlayers.empty());
    h.platform.audioPlayers.back()->emitStarted();
    QTRY_VERIFY(state.readAloud().isPlaying());
    QCOMPARE(run->markedParagraph(), state.readAloud().activeParagraph());
    // Ensures that the equality above is not -1 on both sides, which would mean that nothing is
    // marked.
    QVERIFY(run->markedParagraph() >= 0);
    // Paused: no mark.
    state.readAloud().pause();
    QCOMPARE(run->markedParagraph(), -1);
    // The result of play() is handed to the state and not awaited, since the start is reported by
    // the test itself on the next line.
    state.detach(state.readAloud().play());
    h.platform.audioPlayers.back()->emitStarted();
    QTRY_VERIFY(state.readAloud().isPlaying());
    // The screen going away stops the voice, and nothing starts it again.
    w.reset();
    QVERIFY(!state.readAloud().isPlaying());
    // Leaves time for a start that was still on its way when the screen was destroyed; the check
    // after it shows that none took effect.
    QTest::qWait(100);
    QVERIFY(!state.readAloud().isPlaying());
    QVERIFY(h.drain());
}

// A place is the number of paragraphs in front of the picture. Values are held between 0 and the
// number of paragraphs: -3 becomes 0, and 99 with five paragraphs becomes 5. Places {2, 2, 1} for
// u1, u2, u3 give u3 at 1, then u1 and u2 at 2 in their given order.
void TestArticleScreen::picturePlaces_data() {
    QTest::addColumn<QList<int>>("afters");
    QTest::addColumn<QStringList>("urls");
    QTest::addColumn<QStringList>("placed"); // "place:url"
    const QString cover = QStringLiteral("https://img.example/cover.jpg");
    QTest::newRow("0 and -3 before the first") << QList<int>{0, -3} << QStringList{"u1", "u2"}
                                               << QStringList{"0:u1", "0:u2"};
    QTest::newRow("99 after the last") << QList<int>{99} << QStringList{"u1"} << QStringList{"5:u1"};
    QTest::newRow("same place keeps order") << QList<int>{2, 2, 1} << QStringList{"u1", "u2", "u3"}
                                            << QStringList{"1:u3", "2:u1", "2:u2"};
    QTest::newRow("cover and empty left out") << QList<int>{1, 1, 3} << QStringList{cover, "", "u3"}
                                              << QStringList{"3:u3"};
}

void TestArticleScreen::picturePlaces() {
    QFETCH(QList<int>, afters);
    QFETCH(QStringList, urls);
    QFETCH(QStringList, placed);
    QList<ArticleImage> images;
    for (int i = 0; i < afters.size(); ++i) {
        ArticleImage image;
        image.url = urls.at(i);
        image.after = afters.at(i);
        images.append(image);
    }
    const NewsArticle article = makeArticle(QStringLiteral("p"), {"a", "b", "c", "d", "e"}, images);
    const QList<QList<ArticleImage>> places = placeArticleImages(article, 5);
    // Five paragraphs have six places: before the first, between each two, and after the last.
    QCOMPARE(places.size(), 6);
    QStringList got;
    for (int p = 0; p < places.size(); ++p)
        for (const ArticleImage &image : places.at(p))
            got.append(QString::number(p) + QLatin1Char(':') + image.url);
    QCOMPARE(got, placed);
}

// An advertisement needs a paragraph after it, so two paragraphs have none. In an outline, "p:0-1"
// is one run of paragraphs 0 to 1, both included. In the last row the picture placed after 2 comes
// behind the advertisement at the same spot, and the one placed after 9 goes to the end of the
// four paragraphs.
void TestArticleScreen::advertisementAfterTheSecondParagraph_data() {
    QTest::addColumn<int>("paragraphs");
    QTest::addColumn<QList<int>>("imageAfters");
    QTest::addColumn<QStringList>("outline");
    QTest::newRow("two: none") << 2 << QList<int>{} << QStringList{"p:0-1"};
    QTest::newRow("three") << 3 << QList<int>{} << QStringList{"p:0-1", "ad", "p:2-2"};
    QTest::newRow("pictures around") << 4 << QList<int>{0, 2, 9}
                                     << QStringList{"img:i0", "p:0-1", "ad", "img:i1", "p:2-3", "img:i2"};
}

void TestArticleScreen::advertisementAfterTheSecondParagraph() {
    QFETCH(int, paragraphs);
    QFETCH(QList<int>, imageAfters);
    QFETCH(QStringList, outline);
    H h;
    AppState &state = loadOut(h);
    QStringList texts;
    for (int i = 0; i < paragraphs; ++i)
        texts.append(QStringLiteral("Paragraph %1.").arg(i));
    QList<ArticleImage> images;
    for (int i = 0; i < imageAfters.size(); ++i) {
        ArticleImage image;
        image.url = QStringLiteral("i%1").arg(i);
        image.after = imageAfters.at(i);
        images.append(image);
    }
    // Declared before the body so that it is destroyed after it. The body then leaves its parent
    // by itself; in the other order the parent would try to delete an object that lives on the
    // stack.
    QWidget parent;
    ArticleBody body(state, makeArticle(QStringLiteral("b"), texts, images), {}, &parent);
    QCOMPARE(body.outline(), outline);
    QVERIFY(h.drain());
}

namespace {

// The longest stretch between two turns of the event loop while it runs.
class LongestTurn {
public:
    // The timer is due every millisecond but can fire only when the event loop turns. The time
    // between two ticks is therefore how long the loop was held up, and restart() returns that
    // time and begins the next measurement. A delay counts once the tick after it has fired.
    LongestTurn() {
        m_tick.setInterval(1);
        QObject::connect(&m_tick, &QTimer::timeout, [this] {
            m_longest = std::max(m_longest, m_clock.restart());
        });
        m_clock.start();
        m_tick.start();
    }
    qint64 ms() const { return m_longest; }

private:
    QTimer m_tick;
    QElapsedTimer m_clock;
    qint64 m_longest = 0;
};

} // namespace

// Paragraphs of a megabyte each, in Chinese (the dearest script to lay out): the screen shows at once, stays
// responsive while the rest of the body is put in place, and the body ends up with what the reader accepted.
void TestArticleScreen::oversizedArticleOpensWithoutFreezing() {
    // The feed serves one story with three huge paragraphs. The test lets the screen finish it in
    // steps, checks the text at the end and then looks at the longest single delay, not at the
    // total time.
    H h;
    const QString sentence = QStringLiteral("市政官员周二表示，新的轨道交通线路将提前开通。");
    QString paragraph;
    // The size is counted in UTF-8 bytes. The sentence has 23 characters of 3 bytes, 69 in all, so
    // the loop runs 15197 times and stops at 1048593 bytes, about 350000 characters.
    while (paragraph.toUtf8().size() < 1024 * 1024)
        paragraph += sentence;
    QJsonArray body;
    for (int i = 0; i < 3; ++i)
        body.append(QJsonObject{{"type", "paragraph"}, {"text", paragraph}});
    QJsonObject huge = H::article(QStringLiteral("huge"));
    huge.insert(QStringLiteral("body"), body);
    h.backend.route("GET", "/api/v1/feed", H::feedReply({huge}));
    AppState &state = loadOut(h);
    const std::optional<NewsArticle> article = state.repository().byId(QStringLiteral("huge"));
    QVERIFY(article);
    // The screen is compared with the text as the repository holds it, not with what was sent, so
    // a limit applied when the feed is read does not upset the test.
    const QStringList accepted = article->textFor(state.language()).paragraphs;

    // Made before the window, so that building the screen counts as well: the first tick comes
    // only when the event loop runs again after the constructor.
    LongestTurn turns;
    ScreenWindow w(state, *article, QSize(1200, 900), true);
    QVERIFY(w.exposed());
    ArticleBody *articleBody = w.screen->body();
    QVERIFY(articleBody);
    // The whole body may take long, so the limit here is generous. The strict limit further down
    // applies to a single turn of the loop.
    QTRY_VERIFY_WITH_TIMEOUT(articleBody->isComplete(), 30000);
    uitest::settle();
    w.themed.frame.grab();
    QCOMPARE(w.screen->paragraphTexts(), accepted);
    // Far above a frame on a loaded machine in a debug build, far below the seconds it took to lay out the
    // whole body at once; AddressSanitizer makes every turn several times dearer.
#if defined(__SANITIZE_ADDRESS__)
    constexpr qint64 kLongestTurnMs = 4000;
#else
    constexpr qint64 kLongestTurnMs = 1000;
#endif
    QVERIFY2(turns.ms() < kLongestTurnMs,
             qPrintable(QStringLiteral("the event loop stood still for %1 ms").arg(turns.ms())));
    QVERIFY(h.drain());
}

// Uses a story with no keyword in its first paragraph and one in its second, so a tap on the
// keyword and a tap on plain words can be told apart within the same run of text.
void TestArticleScreen::keywordAndParagraphTaps() {
    H h;
    AppState &state = loadOut(h);
    QString keyword;
    for (const QString &name : keywordSearchList()) {
        // Takes the first name on the list that is longer than three characters and made of ASCII
        // letters alone. Such a name fits into the English sentence below as a single word between
        // spaces.
        if (name.size() > 3 && std::all_of(name.begin(), name.end(), [](QChar c) { return c.isLetter() && c.unicode() < 128; })) {
            keyword = name;
            break;
        }
    }
    QVERIFY(!keyword.isEmpty());
    const NewsArticle article = makeArticle(
        QStringLiteral("k"), {QStringLiteral("Plain words only here."), QStringLiteral("A note on ") + keyword +
                                                                          QStringLiteral(" and more words after it.")});
    ScreenWindow w(state, article, QSize(1000, 800));
    QVERIFY(w.exposed());
    w.pages->setAnimationsEnabled(false);
    QTRY_VERIFY(state.readAloud().article().has_value());
    ArticleParagraphs *run = w.screen->body()->runs().first();
    QVERIFY(run->hits(0).isEmpty());
    QCOMPARE(run->hits(1).size(), 1);
    QCOMPARE(run->hits(1).first().keyword(), keyword);
    // The run has to be inside the visible part of the scroll area before positions in it are
    // clicked.
    w.screen->scrollArea()->ensureWidgetVisible(run);

    click(run, run->hitPoint(1, 0).toPoint());
    QCOMPARE(w.pages->depth(), 1);
    auto *page = qobject_cast<KeywordScreen *>(w.pages->top());
    QVERIFY(page);
    QCOMPARE(page->keyword(), keyword);
    w.pages->pop();
    QTRY_COMPARE(w.pages->depth(), 0);

    // A tap on the words of the second paragraph moves the voice there and opens no page.
    const QRectF second = run->paragraphRect(1);
    click(run, QPoint(int(second.left()) + 20, int(second.top() + second.height() / 2)));
    QCOMPARE(w.pages->depth(), 0);
    // The position reached by the tap is compared with the one that seekToParagraph(1) gives from
    // the start. Equal values show that the tap chose the second paragraph, without the test
    // having to know the value.
    const double reached = state.readAloud().progress();
    QVERIFY(reached > 0);
    state.readAloud().seekToParagraph(0);
    QCOMPARE(state.readAloud().progress(), 0.0);
    state.readAloud().seekToParagraph(1);
    QCOMPARE(state.readAloud().progress(), reached);
    QVERIFY(h.drain());
}

// A tap on the pill labelled "# Grid" searches for "Grid" in section 2: the mark belongs to the
// label and not to the query.
void TestArticleScreen::tagStartsASearch() {
    H h;
    AppState &state = loadOut(h);
    const NewsArticle article =
        makeArticle(QStringLiteral("t"), {QStringLiteral("Text.")}, {}, {QStringLiteral("Energy"), QStringLiteral("Grid")});
    ScreenWindow w(state, article, QSize(1000, 800));
    QVERIFY(w.exposed());
    QWidget *tags = w.screen->block(QStringLiteral("tags"));
    QVERIFY(tags && tags->isVisibleTo(w.screen));
    const QList<TagPill *> pills = tags->findChildren<TagPill *>();
    QCOMPARE(pills.size(), 2);
    QCOMPARE(pills.at(1)->spec().label, QStringLiteral("# Grid"));
    w.screen->scrollArea()->ensureWidgetVisible(pills.at(1));
    click(pills.at(1));
    QCOMPARE(state.query(), QStringLiteral("Grid"));
    QCOMPARE(state.section(), 2);
    // Signed out: no recent search is kept.
    QVERIFY(state.recentSearches().isEmpty());

    const NewsArticle bare = makeArticle(QStringLiteral("t2"), {QStringLiteral("Text.")});
    ScreenWindow w2(state, bare, QSize(1000, 800));
    QVERIFY(w2.exposed());
    // The block exists even for a story without tags but stays hidden. The check is made relative
    // to the screen, so the scroll position has no say in it.
    QVERIFY(!w2.screen->block(QStringLiteral("tags"))->isVisibleTo(w2.screen));
    QVERIFY(h.drain());
}

// Eleven items are sent: two odd ones, a bare number and eight ordinary ones. The number is
// skipped, so the count is 10 while three rows are shown. A missing name leaves the part before
// the colon empty, and the numeric body 42 is shown as text.
void TestArticleScreen::commentsShowCountAndFirstThree() {
    H h;
    QJsonArray items;
    items.append(QJsonObject{{"body", "No name here"}});
    items.append(QJsonObject{{"name", "Bob"}, {"body", 42}});
    items.append(QJsonValue(7)); // not an object: skipped
    for (int i = 2; i < 10; ++i)
        items.append(QJsonObject{{"name", QStringLiteral("N%1").arg(i)}, {"body", QStringLiteral("B%1").arg(i)}});
    h.backend.route("GET", commentsPath(kA), commentsReply(items));
    AppState &state = loadOut(h);
    ScreenWindow w(state, *state.repository().byId(kA), QSize(1000, 800));
    QVERIFY(w.exposed());
    QVERIFY(h.drain());
    ArticleComments *card = w.screen->comments();
    QCOMPARE(card->countText(), QStringLiteral("10"));
    QCOMPARE(card->shownRows(), (QStringList{": No name here", "Bob: 42", "N2: B2"}));
    QVERIFY(!card->showsEmpty());
    // Signed out: the invitation instead of the form.
    QVERIFY(!card->field());
    QVERIFY(card->loginButton());
    w.overlays->setAnimationsEnabled(false);
    w.screen->scrollArea()->ensureWidgetVisible(card->loginButton());
    click(card->loginButton());
    QVERIFY(w.overlays->hasModal());
    QVERIFY(h.drain());
}

// The first body would be a valid list, so it is the status 500 alone that makes the load fail.
// The second arrives with 200 but holds an object where a list is expected.
void TestArticleScreen::commentsFailedLoadShowsEmpty_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("500") << 500 << QByteArray(R"({"code":0,"data":[{"name":"a","body":"b"}]})");
    QTest::newRow("data not a list") << 200 << QByteArray(R"({"code":0,"data":{"name":"a"}})");
}

void TestArticleScreen::commentsFailedLoadShowsEmpty() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    H h;
    h.backend.route("GET", commentsPath(kA), FakeReply::raw(status, body));
    AppState &state = loadOut(h);
    ScreenWindow w(state, *state.repository().byId(kA), QSize(1000, 800));
    QVERIFY(w.exposed());
    QVERIFY(h.drain());
    // A card that had not asked yet would look empty too. The request must be there for the checks
    // below to say something about the failed load.
    QVERIFY(!h.backend.requests("GET", commentsPath(kA)).isEmpty());
    QVERIFY(w.screen->comments()->showsEmpty());
    QCOMPARE(w.screen->comments()->countText(), QStringLiteral("0"));
    // The error line is for posting; a load that fails leaves it unset and shows the empty card.
    QVERIFY(!w.screen->comments()->error());
}

void TestArticleScreen::postingComments() {
    H h;
    // The first reply serves the load when the screen opens, the second the reload after a comment
    // is accepted. Ann's row can therefore appear only if the card asks again after posting.
    QList<FakeReply> loads = {commentsReply({}), commentsReply(QJsonArray{QJsonObject{{"name", "Ann"}, {"body", "Hello"}}})};
    h.backend.routeSequence("GET", commentsPath(kA), loads);
    // The first attempt is refused. The second is accepted after 300 ms, which leaves time to look
    // at the card while it is still posting.
    h.backend.routeSequence("POST", commentsPath(kA),
                            {FakeReply::raw(500, "{}"), FakeReply::envelope(0, QJsonObject{}).withDelay(std::chrono::milliseconds(300))});
    AppState &state = loadIn(h);
    ScreenWindow w(state, *state.repository().byId(kA), QSize(1000, 800));
    QVERIFY(w.exposed());
    QVERIFY(h.drain());
    ArticleComments *card = w.screen->comments();
    QLineEdit *field = card->field();
    QVERIFY(field);
    QCOMPARE(field->maxLength(), 200);
    field->setFocus();
    // One character more than the field takes: the last is dropped and 200 remain.
    QTest::keyClicks(field, QString(201, QLatin1Char('x')));
    QCOMPARE(field->text().size(), 200);

    // Too short or blank: nothing is sent, nothing cleared.
    for (const QString &text : {QStringLiteral("a"), QStringLiteral("    "), QStringLiteral(" b ")}) {
        // The length is judged without the blanks around the text: four spaces count as nothing
        // and " b " as a single letter.
        field->setText(text);
        QVERIFY(H::awaitDone(card->post()));
        QCOMPARE(field->text(), text);
    }
    QVERIFY(h.backend.requests("POST", commentsPath(kA)).isEmpty());

    // Refused: the message under the form, the text kept.
    field->setText(QStringLiteral("  Nice one  "));
    QVERIFY(H::awaitDone(card->post()));
    QCOMPARE(card->error(), std::optional<QString>(QStringLiteral("评论发送失败")));
    QCOMPARE(field->text(), QStringLiteral("  Nice one  "));
    QVERIFY(card->sendButton()->isEnabled());

    // Accepted (slowly): send is disabled meanwhile and a second tap sends nothing more.
    click(card->sendButton());
    // Checked straight after the click, with no turn of the event loop in between, so the card has
    // to enter the posting state within the click itself.
    QVERIFY(card->isPosting());
    QVERIFY(!card->sendButton()->isEnabled());
    QVERIFY(!card->error());
    // A post asked for while another is under way must end without sending. The two requests
    // counted below are the refused one and the accepted one.
    QVERIFY(H::awaitDone(card->post()));
    QVERIFY(h.drain());
    QCOMPARE(h.backend.requests("POST", commentsPath(kA)).size(), 2);
    const QJsonObject sent = QJsonDocument::fromJson(h.backend.requests("POST", commentsPath(kA)).last().body).object();
    // The blanks around the text are taken off for sending; the field itself kept them after the
    // refusal above.
    QCOMPARE(sent.value("body").toString(), QStringLiteral("Nice one"));
    QVERIFY(!card->isPosting());
    QVERIFY(card->sendButton()->isEnabled());
    QCOMPARE(field->text(), QString());
    QCOMPARE(card->shownRows(), QStringList{"Ann: Hello"});
    QVERIFY(!card->error());

    // Signed out while the card shows: the form gives way to the invitation.
    QVERIFY(H::awaitDone(state.signOut()));
    QTRY_VERIFY(card->loginButton());
    QVERIFY(!card->field());
    QVERIFY(h.drain());
}

// Neighbours come from the order of the feed. The same answer is checked in four places: the cards
// under the story, previousOf and nextOf, and the buttons of the full player.
void TestArticleScreen::relatedAndNeighbours() {
    H h;
    AppState &state = loadOut(h);
    const QList<NewsArticle> order = state.repository().feed(state.language());
    // Three stories are needed so that the second is not also the last; it has to have a neighbour
    // on both sides.
    QVERIFY(order.size() >= 3);
    struct Case {
        NewsArticle article;
        bool previous;
        bool next;
    };
    const NewsArticle outside = makeArticle(QStringLiteral("nowhere"), {QStringLiteral("x")});
    // The first story lacks a previous one, the last lacks a next one, and the second has both.
    for (const Case &c : {Case{order.first(), false, true}, Case{order.at(1), true, true},
                          Case{order.last(), true, false}}) {
        ScreenWindow w(state, c.article, QSize(1000, 800));
        QVERIFY(w.exposed());
        QWidget *nav = w.screen->block(QStringLiteral("prevNext"));
        QVERIFY(nav);
        QCOMPARE(nav->findChild<QWidget *>(QStringLiteral("previousCard")) != nullptr, c.previous);
        // Without a previous story a named placeholder is there instead of the card, so exactly
        // one of the two is expected.
        QCOMPARE(nav->findChild<QWidget *>(QStringLiteral("previousCardSpace")) != nullptr, !c.previous);
        QCOMPARE(nav->findChild<QWidget *>(QStringLiteral("nextCard")) != nullptr, c.next);
        QCOMPARE(ArticleScreen::previousOf(c.article, state).has_value(), c.previous);
        QCOMPARE(ArticleScreen::nextOf(c.article, state).has_value(), c.next);
        // The read-aloud player offers the same neighbours, and only those.
        auto *bar = qobject_cast<ReadAloudBar *>(w.screen->readAloudBar());
        QVERIFY(bar);
        OverlayEntry *sheet = bar->openFullPlayer();
        QVERIFY(sheet);
        auto *player = qobject_cast<listen::FullPlayer *>(sheet->content());
        QVERIFY(player);
        QCOMPARE(player->previousButton()->hasAction(), c.previous);
        QCOMPARE(player->nextButton()->hasAction(), c.next);
        sheet->close();
        // The related header counts the cards.
        const QList<NewsArticle> related = state.relatedFor(c.article);
        QWidget *section = w.screen->block(QStringLiteral("related"));
        // A story with nothing related has no such block at all; otherwise there is one card for
        // each related story.
        QCOMPARE(section != nullptr, !related.isEmpty());
        if (section)
            QCOMPARE(section->findChildren<RelatedStoryCard *>().size(), related.size());
    }
    ScreenWindow w(state, outside, QSize(1000, 800));
    QVERIFY(w.exposed());
    // A story that is not in the feed has no neighbours, and the whole block is left out rather
    // than shown empty.
    QVERIFY(!w.screen->block(QStringLiteral("prevNext")));
    QVERIFY(!ArticleScreen::previousOf(outside, state) && !ArticleScreen::nextOf(outside, state));

    // From 760 on, a neighbour becomes the reader tab; an open one is activated in its place.
    state.openArticle(order.at(1));
    state.openArticle(order.first());
    ScreenWindow wide(state, order.first(), QSize(1000, 800));
    QVERIFY(wide.exposed());
    click(wide.screen->block(QStringLiteral("prevNext"))->findChild<QWidget *>(QStringLiteral("nextCard")));
    // The tabs are the second story, then the first, which is active. Next from the first
    // activates the second, and at 1000 pixels it keeps its place at the front of the tabs.
    QCOMPARE(state.activeArticleId(), std::optional<QString>(order.at(1).id()));
    QCOMPARE(state.openTabs().first().id(), order.at(1).id());
    // The player's "previous" goes the same way.
    ScreenWindow second(state, order.at(1), QSize(1000, 800));
    QVERIFY(second.exposed());
    OverlayEntry *sheet = qobject_cast<ReadAloudBar *>(second.screen->readAloudBar())->openFullPlayer();
    QVERIFY(sheet);
    click(qobject_cast<listen::FullPlayer *>(sheet->content())->previousButton());
    QCOMPARE(state.activeArticleId(), std::optional<QString>(order.first().id()));
    QVERIFY(h.drain());
}

// The blocks below the body follow the screen's first frame by themselves, without anyone asking for
// them, in their order, and the page scrolls to the last of them.
void TestArticleScreen::columnCompletesItselfAfterTheFirstFrame() {
    H h;
    AppState &state = loadOut(h);
    ScreenWindow w(state, *state.repository().byId(kA), QSize(1000, 800), true);
    QVERIFY(w.exposed());
    // Looked up among the screen's children, not through block(), which would make them on the spot.
    const auto column = [&w](const QString &name) {
        // The comments card is found by its class, the other blocks by object name. A block that
        // exists but is not visible counts as missing.
        QWidget *found = name == QLatin1String("comments")
                             ? static_cast<QWidget *>(w.screen->findChild<ArticleComments *>())
                             : w.screen->findChild<QWidget *>(name);
        return found && found->isVisible() ? found : nullptr;
    };
    QTRY_VERIFY(column(QStringLiteral("prevNext")));
    uitest::settle();
    int previousTop = -1;
    for (const char *name : {"heading", "cover", "body", "source", "tags", "translation", "actions", "related",
                             "comments", "prevNext"}) {
        QWidget *block = column(QString::fromLatin1(name));
        QVERIFY2(block, name);
        // The scroll value is added to the position on screen, which gives the place within the
        // page whatever the scroll position is. Starting from -1 lets the first block sit at 0.
        const int top = block->mapTo(w.screen, QPoint(0, 0)).y() + w.screen->scrollArea()->verticalScrollBar()->value();
        QVERIFY2(top > previousTop, name);
        previousTop = top;
    }
    QScrollBar *bar = w.screen->scrollArea()->verticalScrollBar();
    bar->setValue(bar->maximum());
    uitest::settle();
    QWidget *last = column(QStringLiteral("prevNext"));
    // The bottom edge of the last block must be inside the viewport at the end of the range. If
    // the range were too short for the blocks added later, the edge would lie below it.
    QVERIFY(w.screen->scrollArea()->viewport()->rect().contains(
        last->mapTo(w.screen->scrollArea()->viewport(), last->rect().bottomLeft())));
    QVERIFY(h.drain());
}

void TestArticleScreen::narrowNextReplacesThePage() {
    H h;
    AppState &state = loadOut(h);
    const QList<NewsArticle> order = state.repository().feed(state.language());
    uitest::ThemedWindow themed(state, false);
    PageStack *pages = uitest::addPageStack(&themed.frame);
    uitest::addOverlayHost(&themed.frame);
    pages->setAnimationsEnabled(false);
    themed.frame.resize(390, 844);
    themed.frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&themed.frame));
    pages->push(new ArticleScreen(state, order.first(), false, {}, pages));
    // Five steps from the first story need at least six in the feed. The top page is asked for
    // again in each round because the former one has been replaced, and the depth must stay at 1
    // instead of growing with each story read.
    for (int step = 1; step <= 5; ++step) {
        auto *top = qobject_cast<ArticleScreen *>(pages->top());
        QVERIFY(top);
        top->openRelated(*ArticleScreen::nextOf(top->article(), state));
        QCOMPARE(pages->depth(), 1);
        QCOMPARE(qobject_cast<ArticleScreen *>(pages->top())->article().id(), order.at(step).id());
    }
    QVERIFY(state.openTabs().isEmpty());
    auto *last = qobject_cast<ArticleScreen *>(pages->top());
    // One press of back leaves the article altogether, since the earlier stories left no pages
    // underneath.
    click(last->backButton());
    QTRY_COMPARE(pages->depth(), 0);
    QVERIFY(h.drain());
}

void TestArticleScreen::screenshots_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("dark");
    QTest::newRow("wide-light") << QSize(1440, 940) << false;
    QTest::newRow("wide-dark") << QSize(1440, 940) << true;
    QTest::newRow("narrow-light") << QSize(390, 844) << false;
    QTest::newRow("narrow-dark") << QSize(390, 844) << true;
}

void TestArticleScreen::screenshots() {
    QFETCH(QSize, size);
    QFETCH(bool, dark);
    H h;
    h.now = QDateTime::currentDateTime();
    AppState &state = loadOut(h);
    // The wide sizes show the screen embedded, as in a reader tab, and the narrow ones as a page
    // of its own: 1440 is above 760, 390 is not.
    ScreenWindow w(state, *state.repository().byId(kA), size, size.width() > 760, dark);
    QVERIFY(w.exposed());
    const QString name = QStringLiteral("article-%1").arg(QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(uitest::saveScreenshot(uitest::settledGrab(&w.themed.frame, uitest::kPatientSettling),
                                   name + QStringLiteral(".png")));
    QScrollBar *bar = w.screen->scrollArea()->verticalScrollBar();
    bar->setValue(bar->maximum() / 2);
    QVERIFY(uitest::saveScreenshot(uitest::settledGrab(&w.themed.frame), name + QStringLiteral("-middle.png")));
    // The maximum is read again here, as the page may have grown since the middle was worked out.
    bar->setValue(bar->maximum());
    QVERIFY(uitest::saveScreenshot(uitest::settledGrab(&w.themed.frame), name + QStringLiteral("-end.png")));
    QVERIFY(h.drain());
}

// In a narrow window the next story replaces the page, and the screen the player was opened on is gone:
// the player stays open, shows the story on screen and acts through its page; it closes once no article
// is on screen.
void TestArticleScreen::fullPlayerFollowsTheStoryAcrossPages() {
    // Moves between stories with the player's own buttons while the pages change beneath it. The
    // guarded pointers show which objects survive: the first screen must go, the sheet and its
    // player must stay.
    H h;
    AppState &state = loadOut(h);
    const QList<NewsArticle> order = state.repository().feed(state.language());
    // The loop below goes as far as index 2 and expects a next story there, which takes four in
    // the feed.
    QVERIFY(order.size() >= 4);
    uitest::ThemedWindow themed(state, false);
    PageStack *pages = uitest::addPageStack(&themed.frame);
    OverlayHost *host = uitest::addOverlayHost(&themed.frame);
    pages->setAnimationsEnabled(false);
    host->setAnimationsEnabled(false);
    themed.frame.resize(390, 844);
    themed.frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&themed.frame));
    pages->push(new ArticleScreen(state, order.first(), false, {}, pages));
    QPointer<ArticleScreen> opened = qobject_cast<ArticleScreen *>(pages->top());
    QPointer<OverlayEntry> sheet = qobject_cast<ReadAloudBar *>(opened->readAloudBar())->openFullPlayer();
    QVERIFY(sheet);
    QPointer<listen::FullPlayer> player = qobject_cast<listen::FullPlayer *>(sheet->content());
    QVERIFY(player);
    QVERIFY(!player->previousButton()->hasAction());

    // Next, next, then previous: each time the page is replaced and the player plays the page's story.
    int shown = 0;
    // Starting from index 0, the targets 1 and 2 are reached with next and the final 1 with
    // previous. All three have a neighbour on both sides, which is why both buttons are expected
    // to have an action in each round.
    for (int at : {1, 2, 1}) {
        const bool forward = at > shown;
        shown = at;
        click(forward ? player->nextButton() : player->previousButton());
        QCoreApplication::processEvents();
        QVERIFY(sheet && sheet->isOpen());
        auto *top = qobject_cast<ArticleScreen *>(pages->top());
        QVERIFY(top);
        QCOMPARE(pages->depth(), 1);
        QCOMPARE(top->article().id(), order.at(at).id());
        QCOMPARE(player->article().id(), order.at(at).id());
        QCOMPARE(player->titleText(), top->titleText());
        QVERIFY(player->previousButton()->hasAction() && player->nextButton()->hasAction());
        // The bar of the new page must have taken over the very sheet that the first page opened,
        // not opened another.
        QCOMPARE(qobject_cast<ReadAloudBar *>(top->readAloudBar())->fullPlayer(), sheet.data());
    }
    QTRY_VERIFY(!opened);
    QCOMPARE(state.readAloud().article()->id(), order.at(1).id());

    // The page goes and no other article is shown: nothing is left to play.
    pages->pop();
    QTRY_COMPARE(pages->depth(), 0);
    // The sheet may be closed and still exist, or be deleted already; either will do, and the
    // guarded pointer makes it possible to ask in both cases.
    QTRY_VERIFY(!sheet || !sheet->isOpen());
    QVERIFY(!host->hasModal());
    QVERIFY(h.drain());
}

QTEST_MAIN(TestArticleScreen)
#include "tst_article_screen.moc"
