// The shell's top bar and right rail: what each tap calls, when the demo badge, the key hint, the offline
// mark and the notification dot show, the notifications preview, the trending card's rows and dividers and
// the foot line; plus screenshots of both panels, light and dark, for people to look at.

#include "core/l10n/l10n.h"
#include "core/widgets/fonts.h"
#include "core/widgets/overlay_host.h"
#include "core/widgets/pickers.h"
#include "core/widgets/theme_controller.h"
#include "core/widgets/trending_row.h"
#include "features/shell/main_shell.h"
#include "features/shell/right_rail.h"
#include "features/shell/top_bar.h"
#include "support/app_state_harness.h"

#include <QDir>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QVBoxLayout>

using namespace std::chrono_literals;
using H = AppStateHarness;

namespace {

// Builds `count` articles whose ids are the prefix plus a number from 1. Both ordering values fall
// as i grows: with count 3 the times lie 600, 1200 and 1800 seconds before kNow and the numbers
// are 3000, 2000 and 1000, so the first item leads by either. Only item 1 has the last flag set. A
// count of 0 gives an empty array.
QJsonArray backendArticles(const QString &prefix, int count) {
    QJsonArray items;
    for (int i = 1; i <= count; ++i)
        items.append(H::article(prefix + QString::number(i), QStringLiteral("tech"),
                                H::kNow.addSecs(-600 * i), 1000 * (count - i + 1), i == 1));
    return items;
}

// A window like the shell's compact or wide row: the top bar over an empty content area, the rail beside.
struct Shell {
    // The state is only borrowed, so the harness that supplies it must outlive the Shell; the
    // tests declare the harness first for that reason. A QVERIFY that fails in here returns from
    // the constructor, not from the test that made the Shell.
    explicit Shell(AppState &state, QSize size = QSize(1440, 900), bool withRail = true) {
        // A theme change can lay a fading picture of the old look over the window as an extra
        // child. The zero duration is there so that a grab soon after setMode() is not taken
        // halfway through.
        theme.setTransitionDuration(0);
        window.setLocale(state.language().locale());
        auto *row = new QHBoxLayout(&window);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        auto *column = new QVBoxLayout;
        column->setSpacing(0);
        bar = new TopBar(state, &window);
        column->addWidget(bar);
        column->addStretch(1);
        row->addLayout(column, 1);
        if (withRail) {
            rail = new RightRail(state, &window);
            row->addWidget(rail);
        }
        // Created after the bar and the rail and kept out of the layout: a later child is stacked
        // above its siblings, so overlays cover both panels. With animations off, a test can check
        // hasModal() right after a click.
        host = new OverlayHost(&window);
        host->setAnimationsEnabled(false);
        theme.attach(&window);
        window.resize(size);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }

    // Searches the whole window tree and gives nullptr when no object has that name and type. Most
    // callers use the result unchecked, so renaming an object in the panels means changing the
    // name here as well.
    template <class T = QWidget> T *child(const QString &name) const { return window.findChild<T *>(name); }

    // The order of these members matters: they are destroyed from the bottom up, so the window and
    // the widgets it owns go while the theme controller still lives. The three pointers below own
    // nothing; the window deletes what they point to.
    ThemeController theme;
    QWidget window;
    TopBar *bar = nullptr;
    RightRail *rail = nullptr;
    OverlayHost *host = nullptr;
};

// Lets the panels' queued refresh run.
void settle() {
    // Runs the event loop for a fixed 20 ms and checks no condition. That is enough for work
    // already queued, but not for a delayed reply; for those the tests use drain() or QTRY_VERIFY.
    QTest::qWait(20);
}

// Looks only in the topmost overlay. With none open the list is empty, so a caller's size check
// fails instead of a null pointer being followed. The pointers are good only while that overlay
// exists.
QList<QWidget *> lines(const OverlayHost *host) {
    return host->top() ? host->top()->content()->findChildren<QWidget *>(QStringLiteral("notificationLine"))
                       : QList<QWidget *>();
}

} // namespace

// Qt Test runs initTestCase() once, then the other slots in the order declared; a slot ending in
// _data fills the table for the slot it is named after, which then runs once per row. The tests
// share nothing but m_dir: each makes its own harness, and so its own state and backend.
class TestTopBar : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void demoBadgeAndKeyHint_data();
    void demoBadgeAndKeyHint();
    void badgeComesBackWhenARefreshFails();
    void tapsSelectSearchAndSettings();
    void searchBoxSharesTheRoomAndStaysReadable_data();
    void searchBoxSharesTheRoomAndStaysReadable();
    void bellDotAndOfflineMarkFollowTheSwitches();
    void notificationsPreviewShowsTheFirstFeaturedAndTrendingStories();
    void pillOpensTheLanguagePickerAndTheBarFollowsTheChoice();

    void railListsTrendingInOrderWithDividersBetween();
    void singleTrendingStoryHasNoDivider();
    void railTapsOpenTheStoryOrTheAdvertisement();
    void newsletterCardDoesNothing();
    void railFollowsALanguageSwitch();

    void screenshots_data();
    void screenshots();

private:
    QString m_dir;
};

void TestTopBar::initTestCase() {
    // Sends QStandardPaths to test locations, so the run does not touch the user's own settings
    // and caches. It has to come before the first harness is made.
    QStandardPaths::setTestModeEnabled(true);
    // Registered before any widget exists, because several tests compare text widths and would
    // otherwise measure whatever font the machine offers.
    registerBundledFonts();
    m_dir = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("screenshots"));
    // mkpath() also succeeds when the directory is already there, so repeated runs are fine. A
    // failure here makes Qt Test skip all the tests, not just the screenshots.
    QVERIFY(QDir().mkpath(m_dir));
}

// The badge is expected only when the bar is wide, the content is not live and no refresh is
// running. Each of the last four rows breaks at least one of these conditions.
void TestTopBar::demoBadgeAndKeyHint_data() {
    QTest::addColumn<bool>("wide");
    QTest::addColumn<QString>("content");
    QTest::addColumn<bool>("badge");
    QTest::newRow("wide, demo") << true << "demo" << true;
    QTest::newRow("wide, backend articles") << true << "live" << false;
    QTest::newRow("wide, demo while refreshing") << true << "refreshing" << false;
    QTest::newRow("compact, demo") << false << "demo" << false;
    QTest::newRow("compact, backend articles") << false << "live" << false;
}

void TestTopBar::demoBadgeAndKeyHint() {
    QFETCH(bool, wide);
    QFETCH(QString, content);
    QFETCH(bool, badge);

    H h;
    if (content == u"live")
        h.backend.route("GET", "/api/v1/feed", H::feedReply(backendArticles("b", 3)));
    else if (content == u"refreshing")
        h.backend.route("GET", "/api/v1/feed", FakeReply::closed().withDelay(1500ms));
    else
        h.backend.route("GET", "/api/v1/feed", FakeReply::closed());
    AppState &state = h.load();
    // The refreshing case must not drain: its reply is held back for 1500 ms, and waiting for it
    // would end the very state the row is about.
    if (content == u"refreshing")
        QVERIFY(state.refreshing());
    else
        QVERIFY(h.drain());
    QCOMPARE(state.liveContent(), content == u"live");

    Shell shell(state, wide ? QSize(1440, 900) : QSize(1000, 800), false);
    shell.bar->setWide(wide);
    settle();
    // isVisibleTo(bar) asks whether the badge is hidden within the bar, whatever the state of the
    // window on screen.
    QCOMPARE(shell.child(QStringLiteral("demoBadge"))->isVisibleTo(shell.bar), badge);
    QCOMPARE(shell.bar->showsKeyHint(), wide);

    // The mode switch alone changes both at once.
    shell.bar->setWide(!wide);
    // There is no settle() after the switch, so setWide() has to take effect at once and not
    // through the queued refresh. Row "compact, demo" turns wide here and must now show the badge;
    // "wide, demo" must lose it.
    QCOMPARE(shell.bar->showsKeyHint(), !wide);
    QCOMPARE(shell.child(QStringLiteral("demoBadge"))->isVisibleTo(shell.bar),
             !wide && !state.refreshing() && !state.liveContent());
}

void TestTopBar::badgeComesBackWhenARefreshFails() {
    H h;
    // A feed that closes the connection leaves liveContent() false, so the tests that route it
    // this way work on the demo stories.
    h.backend.route("GET", "/api/v1/feed", FakeReply::closed());
    AppState &state = h.load();
    QVERIFY(h.drain());
    Shell shell(state, QSize(1440, 900), false);
    QWidget *badge = shell.child(QStringLiteral("demoBadge"));
    QVERIFY(badge->isVisibleTo(shell.bar));

    // The 600 ms delay keeps the refresh running long enough for the hidden badge to be seen; an
    // immediate failure could bring the badge back before the first look. The refresh is handed to
    // detach() so that the test can go on while it runs.
    h.backend.route("GET", "/api/v1/feed", FakeReply::closed().withDelay(600ms));
    state.detach(state.refreshContent());
    QTRY_VERIFY(!badge->isVisibleTo(shell.bar));
    QVERIFY(state.refreshing());
    QVERIFY(h.drain());
    // Polls because the bar may redraw only some time after the request has ended.
    QTRY_VERIFY(badge->isVisibleTo(shell.bar));
}

void TestTopBar::tapsSelectSearchAndSettings() {
    H h;
    h.backend.route("GET", "/api/v1/feed", FakeReply::closed());
    AppState &state = h.load();
    QVERIFY(h.drain());
    Shell shell(state, QSize(1440, 900), false);

    QWidget *search = shell.child(QStringLiteral("searchBox"));
    QVERIFY(search->width() <= TopBar::searchMaxWidth);
    QVERIFY(search->width() > 200);
    // Anywhere on the box counts, the hint's end too.
    QTest::mouseClick(search, Qt::LeftButton, {}, QPoint(search->width() - 8, search->height() / 2));
    QCOMPARE(state.section(), 2);

    // Expecting 4 after the 2 above means this check cannot pass on what the search tap left
    // behind.
    QTest::mouseClick(shell.child(QStringLiteral("avatarButton")), Qt::LeftButton);
    QCOMPARE(state.section(), 4);
    QVERIFY(!shell.host->hasModal());
}

// The search box in the wide shell, beside the sidebar and the rail, with the demo badge showing. It and
// the free space after it share the room the other items leave while that gives the box enough for its
// icon, the start of its hint and the key chip; with less, the free space gives way first.
void TestTopBar::searchBoxSharesTheRoomAndStaysReadable_data() {
    // Three languages by four widths make twelve rows, tagged like "1180 en". Only the 1600 rows
    // demand free space beside the box; in the narrower ones it is allowed but not required.
    QTest::addColumn<int>("window");
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("halves"); // room enough for two readable halves
    for (const char *language : {"en", "de", "zh-CN"}) {
        for (int width : {1180, 1280, 1440, 1600})
            QTest::addRow("%d %s", width, language) << width << QString::fromLatin1(language) << (width == 1600);
    }
}

void TestTopBar::searchBoxSharesTheRoomAndStaysReadable() {
    QFETCH(int, window);
    QFETCH(QString, language);
    QFETCH(bool, halves);
    H h;
    // Written before load() so that the language is already in force when the widgets are built
    // and measured.
    h.writeIni(QStringLiteral("[General]\nsettings.language=%1\n").arg(language).toUtf8());
    h.backend.route("GET", "/api/v1/feed", FakeReply::closed());
    AppState &state = h.load();
    QVERIFY(h.drain());
    ThemeController theme;
    theme.setTransitionDuration(0);
    QWidget frame;
    frame.setLocale(state.language().locale());
    auto *column = new QVBoxLayout(&frame);
    column->setContentsMargins(0, 0, 0, 0);
    // Uses the real MainShell instead of the Shell helper, since the sidebar and the rail must
    // take their share of the width for the measurement to mean anything.
    column->addWidget(new MainShell(state, &frame));
    theme.attach(&frame);
    frame.resize(window, 900);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    settle();

    auto *bar = frame.findChild<TopBar *>();
    QVERIFY(bar && bar->isWide());
    QWidget *box = frame.findChild<QWidget *>(QStringLiteral("searchBox"));
    QWidget *badge = frame.findChild<QWidget *>(QStringLiteral("demoBadge"));
    QVERIFY(box && badge && badge->isVisible());
    // Both rectangles are mapped into the bar's coordinates, so they can be compared even if the
    // two widgets have different parents.
    const QRect boxRect(box->mapTo(bar, QPoint(0, 0)), box->size());
    const QRect badgeRect(badge->mapTo(bar, QPoint(0, 0)), badge->size());
    // The gap between the box and the next item: one item spacing, plus the free stretch with the spacing
    // that sets it off from the box.
    const int spacing = 12;
    // QRect::right() is the last pixel inside the rectangle, hence the extra 1. A box at x 100 and
    // 300 wide has right() 399; a badge starting at 412 gives a gap of 12.
    const int gap = badgeRect.left() - boxRect.right() - 1;
    QVERIFY2(gap >= spacing, qPrintable(QString::number(gap)));
    // The free stretch has one spacing on either side. A gap of 12 means no stretch, so free is 0;
    // a gap of 324 means 324 - 24 = 300 free pixels.
    const int free = gap == spacing ? 0 : gap - 2 * spacing;
    const QString state_ = QStringLiteral("box %1, free %2, shows \"%3\"").arg(box->width()).arg(free).arg(bar->shownSearchHint());

    // Free space is legitimate only once the hint is readable, so both checks depend on it. The
    // tolerance of 1 covers an odd width: 401 pixels split into 200 and 201. A box already at its
    // maximum is left out of the comparison, as the free space then takes the rest.
    if (free > 0) {
        // Readable: the hint's first sixteen characters (all of a shorter hint) are shown.
        const QString hint = L10n(state.language()).t(QStringLiteral("searchHint"));
        QString shown = bar->shownSearchHint();
        QVERIFY(shown.endsWith(QChar(0x2026)) || shown == hint);
        // Drops the ellipsis so that only real hint text is counted. In English "Search news,
        // top…" leaves 16 characters and passes, while "Search news, to…" leaves 15 and fails.
        shown.chop(shown.endsWith(QChar(0x2026)) ? 1 : 0);
        QVERIFY2(hint.startsWith(shown) && shown.size() >= std::min<qsizetype>(16, hint.size()), qPrintable(state_));
        // Shared: equal halves as far as the box's maximum allows; a box held at its readable width leaves
        // the free space the smaller part.
        if (box->width() < TopBar::searchMaxWidth)
            QVERIFY2(qAbs(free - box->width()) <= 1 || (!halves && free < box->width()), qPrintable(state_));
    }
    // Without this check a wide row with no free space would skip the block above and pass
    // unnoticed.
    QVERIFY2(!halves || free > 0, qPrintable(state_));
    // Without free space left the box has all the room there is (it is never below its minimum).
    QVERIFY2(box->width() >= box->minimumWidth(), qPrintable(state_));
    QVERIFY(h.drain());
}

void TestTopBar::bellDotAndOfflineMarkFollowTheSwitches() {
    H h;
    h.backend.route("GET", "/api/v1/feed", FakeReply::closed());
    AppState &state = h.load();
    QVERIFY(h.drain());
    Shell shell(state, QSize(1440, 900), false);
    QWidget *offline = shell.child(QStringLiteral("offlineIcon"));

    QVERIFY(state.notificationsEnabled());
    QVERIFY(shell.bar->showsNotificationDot());
    QVERIFY(!offline->isVisibleTo(shell.bar));

    state.setNotifications(false);
    state.setOfflineMode(true);
    // One settle() serves both setters, as the bar catches up with the state through a queued
    // refresh.
    settle();
    QVERIFY(!shell.bar->showsNotificationDot());
    QVERIFY(offline->isVisibleTo(shell.bar));

    // Switched off, the preview still opens.
    QTest::mouseClick(shell.child(QStringLiteral("notificationsButton")), Qt::LeftButton, {}, QPoint(20, 20));
    QVERIFY(shell.host->hasModal());

    // The preview is still open here. The switches are set on the state directly, so the modal
    // does not stand in the way.
    state.setNotifications(true);
    state.setOfflineMode(false);
    settle();
    QVERIFY(shell.bar->showsNotificationDot());
    QVERIFY(!offline->isVisibleTo(shell.bar));
}

void TestTopBar::notificationsPreviewShowsTheFirstFeaturedAndTrendingStories() {
    H h;
    h.writeIni("[General]\nsettings.language=en\n");
    h.backend.route("GET", "/api/v1/feed", FakeReply::closed());
    AppState &state = h.load();
    QVERIFY(h.drain());
    Shell shell(state, QSize(1440, 900), false);
    // The spy and the request count start after loading has finished, so whatever they pick up
    // later comes from the preview alone.
    QSignalSpy changes(&state, &AppState::changed);
    const int requests = int(h.backend.requests().size());

    QTest::mouseClick(shell.child(QStringLiteral("notificationsButton")), Qt::LeftButton, {}, QPoint(20, 20));
    QVERIFY(shell.host->hasModal());
    const QList<QWidget *> shown = lines(shell.host);
    // Checked first because a failing QCOMPARE leaves the test, which keeps at(0) and at(1) below
    // within the list.
    QCOMPARE(shown.size(), 2);
    const AppLanguage en = AppLanguage::english;
    QVERIFY(!state.featured().isEmpty());
    QCOMPARE(shown.at(0)->property("label").toString(), QStringLiteral("Breaking"));
    QCOMPARE(shown.at(0)->property("title").toString(), state.featured().first().textFor(en).title);
    QCOMPARE(shown.at(0)->property("time").toString(), QStringLiteral("12m"));
    QCOMPARE(shown.at(1)->property("label").toString(), QStringLiteral("Editor's picks"));
    QCOMPARE(shown.at(1)->property("title").toString(),
             state.repository().trending(en).first().textFor(en).title);
    QCOMPARE(shown.at(1)->property("time").toString(), QStringLiteral("1h"));
    // The lines stand 14 apart.
    QCOMPARE(shown.at(1)->y() - (shown.at(0)->y() + shown.at(0)->height()), 14);

    auto *close =
        shell.host->top()->content()->findChild<QPushButton *>(QStringLiteral("notificationsClose"));
    QVERIFY(close);
    QCOMPARE(close->text(), QStringLiteral("Close"));
    close->click();
    QVERIFY(!shell.host->hasModal());
    // The preview is fixed in form: it neither loads nor marks anything.
    settle();
    QCOMPARE(changes.count(), 0);
    QCOMPARE(int(h.backend.requests().size()), requests);
}

void TestTopBar::pillOpensTheLanguagePickerAndTheBarFollowsTheChoice() {
    H h;
    h.writeIni("[General]\nsettings.language=en\n");
    h.backend.route("GET", "/api/v1/feed", FakeReply::closed());
    AppState &state = h.load();
    QVERIFY(h.drain());
    Shell shell(state, QSize(1440, 900), false);
    auto *pill = shell.child<LanguagePill>(QStringLiteral("languagePill"));
    QVERIFY(pill);
    QCOMPARE(pill->language(), AppLanguage::english);
    const int englishWidth = pill->sizeHint().width();
    QCOMPARE(shell.child(QStringLiteral("searchBox"))->accessibleName(),
             QStringLiteral("Search news, topics and people"));

    QTest::mouseClick(pill, Qt::LeftButton);
    QVERIFY(shell.host->hasModal());
    QWidget *german = shell.host->top()->content()->findChild<QWidget *>(QStringLiteral("languageTile:de"));
    QVERIFY(german);
    // Lets the picker's layout settle first: mouseClick() aims at the middle of the tile, which
    // needs its final size and place.
    settle();
    QTest::mouseClick(german, Qt::LeftButton);
    QVERIFY(!shell.host->hasModal());
    QCOMPARE(state.language(), AppLanguage::german);
    // The pill must follow at once, while the search box's name is compared only after settle(),
    // when the queued refresh has run.
    QCOMPARE(pill->language(), AppLanguage::german);
    QVERIFY(pill->sizeHint().width() > englishWidth); // "Deutsch" is longer than "English"
    settle();
    QCOMPARE(shell.child(QStringLiteral("searchBox"))->accessibleName(),
             L10n(AppLanguage::german).t(QStringLiteral("searchHint")));
    QVERIFY(h.drain());
}

void TestTopBar::railListsTrendingInOrderWithDividersBetween() {
    H h;
    h.writeIni("[General]\nsettings.language=en\n");
    h.backend.route("GET", "/api/v1/feed", FakeReply::closed());
    AppState &state = h.load();
    QVERIFY(h.drain());
    Shell shell(state);
    QCOMPARE(shell.rail->width(), RightRail::railWidth);

    const QList<NewsArticle> trending = state.repository().trending(AppLanguage::english);
    QCOMPARE(trending.size(), 5);
    QWidget *card = shell.child(QStringLiteral("trendingCard"));
    // The order in which findChildren() returns the rows says nothing about where they stand, so
    // the loop compares position, article id and y for each.
    const QList<TrendingRow *> rows = card->findChildren<TrendingRow *>();
    QCOMPARE(rows.size(), trending.size());
    for (int i = 0; i < rows.size(); ++i) {
        QCOMPARE(rows.at(i)->position(), i);
        QCOMPARE(rows.at(i)->article().id(), trending.at(i).id());
        if (i > 0)
            QVERIFY(rows.at(i)->y() > rows.at(i - 1)->y());
    }
    // Dividers stand only between rows: five stories give four.
    QCOMPARE(card->findChildren<QWidget *>(QStringLiteral("trendingDivider")).size(), trending.size() - 1);

    // The sections stand in order from the top.
    const auto top = [&](const QString &name) {
        QWidget *w = shell.child(name);
        // A plain y() is relative to the widget's own parent; mapping to the rail puts all
        // sections on one scale.
        return w->mapTo(shell.rail, QPoint(0, 0)).y();
    };
    QVERIFY(top(QStringLiteral("railHeading")) < top(QStringLiteral("trendingCard")));
    QVERIFY(top(QStringLiteral("trendingCard")) < top(QStringLiteral("railAd")));
    QVERIFY(top(QStringLiteral("railAd")) < top(QStringLiteral("newsletterCard")));
    QVERIFY(top(QStringLiteral("newsletterCard")) < top(QStringLiteral("railFoot")));

    QCOMPARE(shell.rail->footText(), QStringLiteral("%1 stories · English").arg(state.totalStories()));
}

void TestTopBar::singleTrendingStoryHasNoDivider() {
    H h;
    h.writeIni("[General]\nsettings.language=en\n");
    h.backend.route("GET", "/api/v1/feed", H::feedReply(backendArticles("b", 1)));
    AppState &state = h.load();
    QVERIFY(h.drain());
    // Makes sure the single story really came from the backend. If the demo stories were still
    // showing, the counts below would fail for a misleading reason.
    QVERIFY(state.liveContent());
    Shell shell(state);
    QWidget *card = shell.child(QStringLiteral("trendingCard"));
    const QList<TrendingRow *> rows = card->findChildren<TrendingRow *>();
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first()->article().id(), QStringLiteral("b1"));
    QVERIFY(card->findChildren<QWidget *>(QStringLiteral("trendingDivider")).isEmpty());
    // The word is not adapted to the number, so a count of one still reads "stories".
    QCOMPARE(shell.rail->footText(), QStringLiteral("1 stories · English"));
}

void TestTopBar::railTapsOpenTheStoryOrTheAdvertisement() {
    H h;
    h.writeIni("[General]\nsettings.language=en\n");
    h.backend.route("GET", "/api/v1/feed", FakeReply::closed());
    AppState &state = h.load();
    QVERIFY(h.drain());
    Shell shell(state);
    const QList<TrendingRow *> shown =
        shell.child(QStringLiteral("trendingCard"))->findChildren<TrendingRow *>();
    QVERIFY(!shown.isEmpty());
    // Without a handler of its own the rail opens the story as the shell does: a reader tab in a wide window.
    QTest::mouseClick(shown.at(1), Qt::LeftButton);
    // value_or() turns "no article open" into an empty string, which fails the comparison cleanly.
    QCOMPARE(state.activeArticleId().value_or(QString()), shown.at(1)->article().id());
    settle();

    QStringList opened;
    shell.rail->setOnOpen([&](const NewsArticle &article) { opened.append(article.id()); });
    QStringList ads;
    shell.rail->setOnAdTap([&](const AdCreative &ad) { ads.append(ad.creativeId()); });

    // Looked up again because opening the story may have made the rail rebuild its rows, which
    // would leave the pointers in `shown` dangling.
    const QList<TrendingRow *> rows =
        shell.child(QStringLiteral("trendingCard"))->findChildren<TrendingRow *>();
    QVERIFY(rows.size() >= 3);
    // Tapped out of order, third row then first, so a rail that reported the wrong row or a fixed
    // one would be caught.
    QTest::mouseClick(rows.at(2), Qt::LeftButton);
    QTest::mouseClick(rows.at(0), Qt::LeftButton);
    QCOMPARE(opened, (QStringList{rows.at(2)->article().id(), rows.at(0)->article().id()}));

    QTest::mouseClick(shell.child(QStringLiteral("railAd")), Qt::LeftButton);
    QCOMPARE(ads, QStringList{state.repository().adFor(0, QStringLiteral("en")).creativeId()});
}

void TestTopBar::newsletterCardDoesNothing() {
    H h;
    h.backend.route("GET", "/api/v1/feed", FakeReply::closed());
    AppState &state = h.load();
    QVERIFY(h.drain());
    Shell shell(state);
    int opened = 0;
    shell.rail->setOnOpen([&](const NewsArticle &) { ++opened; });
    QSignalSpy changes(&state, &AppState::changed);

    QWidget *card = shell.child(QStringLiteral("newsletterCard"));
    // Two clicks 30 pixels above the lower edge, one in the left part and one near the right end,
    // then a key sent straight to the card although it takes no focus.
    QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(card->width() / 4, card->height() - 30));
    QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(card->width() - 40, card->height() - 30));
    QTest::keyClick(card, Qt::Key_Return);
    QCOMPARE(card->focusPolicy(), Qt::NoFocus);
    QCOMPARE(changes.count(), 0);
    QCOMPARE(opened, 0);
    QVERIFY(!shell.host->hasModal());
    QVERIFY(!shell.window.findChild<QLineEdit *>());
}

void TestTopBar::railFollowsALanguageSwitch() {
    H h;
    h.writeIni("[General]\nsettings.language=en\n");
    h.backend.route("GET", "/api/v1/feed", FakeReply::closed());
    AppState &state = h.load();
    QVERIFY(h.drain());
    Shell shell(state);
    state.setLanguage(AppLanguage::japanese);
    // drain() comes before settle(): the requests started by the switch must finish before the
    // rail's queued refresh is given time to show their result.
    QVERIFY(h.drain());
    settle();
    const QList<NewsArticle> trending = state.repository().trending(AppLanguage::japanese);
    const QList<TrendingRow *> rows =
        shell.child(QStringLiteral("trendingCard"))->findChildren<TrendingRow *>();
    QCOMPARE(rows.size(), trending.size());
    for (int i = 0; i < rows.size(); ++i)
        QCOMPARE(rows.at(i)->article().id(), trending.at(i).id());
    QCOMPARE(shell.rail->footText(), QStringLiteral("%1 %2 · 日本語")
                                         .arg(state.totalStories())
                                         .arg(L10n(AppLanguage::japanese).t(QStringLiteral("storyCount"))));
}

// The row tags become part of the file names, so they must be unique and usable as such:
// "light-wide" is saved as topbar-light-wide.png.
void TestTopBar::screenshots_data() {
    QTest::addColumn<bool>("dark");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("language");
    QTest::newRow("light-wide") << false << 1440 << "en";
    QTest::newRow("dark-wide") << true << 1440 << "en";
    QTest::newRow("light-compact") << false << 980 << "en";
    QTest::newRow("dark-compact") << true << 980 << "en";
    QTest::newRow("light-wide-zh") << false << 1440 << "zh-CN";
}

void TestTopBar::screenshots() {
    QFETCH(bool, dark);
    QFETCH(int, width);
    QFETCH(QString, language);

    H h;
    h.writeIni("[General]\nsettings.language=" + language.toUtf8() + "\n");
    h.backend.route("GET", "/api/v1/feed", FakeReply::closed());
    AppState &state = h.load();
    QVERIFY(h.drain());
    state.setOfflineMode(true);

    // Shell does not pick the mode from its size, so the test does: 1440 gets the wide bar and the
    // rail, 980 the compact bar alone.
    const bool wide = width >= 1180;
    Shell shell(state, QSize(width, 940), wide);
    shell.theme.setMode(dark ? ThemeMode::dark : ThemeMode::light);
    shell.bar->setWide(wide);
    settle();
    // Pictures come in from the loader's threads: wait until two grabs agree.
    QImage shot = shell.window.grab().toImage();
    // Each pass waits 50 ms, so the loop ends after about two seconds at the latest, and the last
    // grab is then saved as it is. Equal grabs count only from the sixth pass on (i = 5), because
    // two early ones may agree simply because no picture has arrived yet.
    for (int i = 0; i < 40; ++i) {
        QTest::qWait(50);
        const QImage next = shell.window.grab().toImage();
        if (next == shot && i > 4)
            break;
        shot = next;
    }
    const QString name = QStringLiteral("topbar-%1").arg(QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(shot.save(QDir(m_dir).filePath(name + QStringLiteral(".png"))));

    if (wide) {
        // Tall enough for the rail's foot line.
        shell.window.resize(width, 1200);
        settle();
        QVERIFY(shell.window.grab().toImage().save(QDir(m_dir).filePath(name + QStringLiteral("-tall.png"))));
        // Back to the first height, so that the preview picture has the same size as the plain
        // one.
        shell.window.resize(width, 940);
        settle();
        // Opened directly instead of by a click. As the host's animations are off, the grab that
        // follows needs no wait.
        shell.bar->showNotifications();
        const QImage preview = shell.window.grab().toImage();
        QVERIFY(preview.save(QDir(m_dir).filePath(name + QStringLiteral("-notifications.png"))));
    }
}

// Supplies main() with a QApplication. The moc include after it is needed because the Q_OBJECT
// class is declared in a source file and not in a header.
QTEST_MAIN(TestTopBar)
#include "tst_top_bar.moc"
