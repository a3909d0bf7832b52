// The growing list: page steps, the pause, lists replaced while a page is pending, screens that go away
// during the pause, and which scrolling counts as "near the end".

#include "core/widgets/feed_loading_indicator.h"
#include "core/widgets/growing_story_feed.h"
#include "core/widgets/image_loader.h"
#include "core/widgets/infinite_feed.h"
#include "core/widgets/story_feed_view.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <memory>

class TestInfiniteFeed : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void growsPageByPageAfterThePause_data();
    void growsPageByPageAfterThePause();
    void newKeyDropsThePendingPage();
    void newKeyDuringPauseThenNewPageGrowsOnce();
    void screenDeletedDuringPauseChangesNothing();
    void scrollNotifications_data();
    void scrollNotifications();
    void attachedScrollArea();
    void growingStoryList();
    void growingStoryListScreenClosedDuringPause();

private:
    std::unique_ptr<ImageLoader> m_loader;
};

void TestInfiniteFeed::initTestCase()
{
    // Pictures of the list views come from the packaged covers; no disk cache for a test.
    ImageLoader::Options options;
    options.diskCacheDirectory = QStringLiteral("-");
    m_loader = std::make_unique<ImageLoader>(options);
}

// Steps through loadMoreFeed until nothing more is added; returns every count seen, and whether the
// indicator flag ever came on.
static QList<int> growToEnd(InfiniteFeed &feed, int total, bool *indicatorShown)
{
    QList<int> counts{feed.visibleCount()};
    *indicatorShown = false;
    for (int guard = 0; guard < 20; ++guard) {
        feed.loadMoreFeed(total);
        if (!feed.loadingMore())
            break;
        *indicatorShown = true;
        QSignalSpy added(&feed, &InfiniteFeed::changed);
        // Not before the pause is over.
        QTest::qWait(InfiniteFeed::pauseMs / 2);
        if (added.count() != 0 || feed.visibleCount() != counts.last())
            return {-1};
        if (!added.wait(InfiniteFeed::pauseMs * 4))
            return {-2};
        if (feed.loadingMore())
            return {-3};
        counts.append(feed.visibleCount());
    }
    return counts;
}

void TestInfiniteFeed::growsPageByPageAfterThePause_data()
{
    QTest::addColumn<int>("total");
    QTest::addColumn<QList<int>>("counts");
    QTest::addColumn<bool>("indicator");
    QTest::newRow("empty") << 0 << QList<int>{15} << false;
    QTest::newRow("one page exactly") << 15 << QList<int>{15} << false;
    QTest::newRow("short list") << 9 << QList<int>{15} << false;
    QTest::newRow("one more than a page") << 16 << QList<int>{15, 16} << true;
    QTest::newRow("40 items") << 40 << QList<int>{15, 30, 40} << true;
    QTest::newRow("three full pages") << 45 << QList<int>{15, 30, 45} << true;
}

void TestInfiniteFeed::growsPageByPageAfterThePause()
{
    QFETCH(int, total);
    QFETCH(QList<int>, counts);
    QFETCH(bool, indicator);

    QObject screen;
    InfiniteFeed feed(&screen);
    QVERIFY(feed.syncFeed(QStringLiteral("en|top|false")));
    QCOMPARE(feed.visibleCount(), 15);
    QCOMPARE(feed.loadingMore(), false);

    bool shown = false;
    QCOMPARE(growToEnd(feed, total, &shown), counts);
    QCOMPARE(shown, indicator);

    // The same key again keeps the count; a refresh with it is not a new list.
    QCOMPARE(feed.syncFeed(QStringLiteral("en|top|false")), false);
    QCOMPARE(feed.visibleCount(), counts.last());
}

void TestInfiniteFeed::newKeyDropsThePendingPage()
{
    QObject screen;
    InfiniteFeed feed(&screen);
    feed.syncFeed(QStringLiteral("q|en"));

    QSignalSpy changed(&feed, &InfiniteFeed::changed);
    feed.loadMoreFeed(100);
    QVERIFY(feed.loadingMore());
    QCOMPARE(changed.count(), 1);

    // The reader types one more letter, and back again, while the page is pending: each new key starts
    // the list at one page and the pending page belongs to neither list.
    QVERIFY(feed.syncFeed(QStringLiteral("qu|en")));
    QCOMPARE(feed.visibleCount(), 15);
    QCOMPARE(feed.loadingMore(), false);
    QVERIFY(feed.syncFeed(QStringLiteral("q|en")));

    QTest::qWait(InfiniteFeed::pauseMs * 2);
    QCOMPARE(feed.visibleCount(), 15);
    QCOMPARE(feed.loadingMore(), false);
    QCOMPARE(changed.count(), 1);
}

void TestInfiniteFeed::newKeyDuringPauseThenNewPageGrowsOnce()
{
    QObject screen;
    InfiniteFeed feed(&screen);
    feed.syncFeed(QStringLiteral("en|home"));
    feed.loadMoreFeed(100);
    QTest::qWait(InfiniteFeed::pauseMs / 3);

    feed.syncFeed(QStringLiteral("en|tech"));
    feed.loadMoreFeed(100); // the new list's own first step
    QVERIFY(feed.loadingMore());

    // When the old step's time comes, the new step must still be pending and the count untouched.
    QTest::qWait(InfiniteFeed::pauseMs * 2 / 3 + 40);
    QCOMPARE(feed.visibleCount(), 15);
    QVERIFY(feed.loadingMore());

    QTRY_COMPARE_WITH_TIMEOUT(feed.loadingMore(), false, InfiniteFeed::pauseMs * 4);
    QCOMPARE(feed.visibleCount(), 30);
    QTest::qWait(InfiniteFeed::pauseMs);
    QCOMPARE(feed.visibleCount(), 30);
}

void TestInfiniteFeed::screenDeletedDuringPauseChangesNothing()
{
    auto screen = std::make_unique<QWidget>();
    auto *feed = new InfiniteFeed(screen.get());
    QPointer<InfiniteFeed> guard(feed);
    feed->syncFeed(QStringLiteral("k"));
    int redraws = 0;
    // The screen's own redraw, as a screen would connect it: touching the screen after it died would be
    // a use-after-free that the sanitizer build reports.
    QWidget *raw = screen.get();
    connect(feed, &InfiniteFeed::changed, raw, [&redraws, raw] {
        raw->update();
        ++redraws;
    });
    feed->loadMoreFeed(60);
    QCOMPARE(redraws, 1);

    screen.reset();
    QVERIFY(guard.isNull());
    QTest::qWait(InfiniteFeed::pauseMs * 2);
    QCOMPARE(redraws, 1);
}

void TestInfiniteFeed::scrollNotifications_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<qreal>("maximum");
    QTest::addColumn<qreal>("offset");
    QTest::addColumn<bool>("loads");
    QTest::newRow("far from the end") << int(Qt::Vertical) << 3000.0 << 2500.0 << false;
    QTest::newRow("just under 500 left") << int(Qt::Vertical) << 3000.0 << 2500.5 << true;
    QTest::newRow("at the end") << int(Qt::Vertical) << 3000.0 << 3000.0 << true;
    QTest::newRow("overscrolled past the end") << int(Qt::Vertical) << 3000.0 << 3100.0 << true;
    QTest::newRow("fits without scrolling") << int(Qt::Vertical) << 0.0 << 0.0 << true;
    QTest::newRow("horizontal strip at its end") << int(Qt::Horizontal) << 800.0 << 800.0 << false;
}

void TestInfiniteFeed::scrollNotifications()
{
    QFETCH(int, orientation);
    QFETCH(qreal, maximum);
    QFETCH(qreal, offset);
    QFETCH(bool, loads);

    QObject screen;
    InfiniteFeed feed(&screen);
    feed.syncFeed(QStringLiteral("k"));
    QCOMPARE(feed.handleFeedScroll(Qt::Orientation(orientation), maximum, offset, 40), false);
    QCOMPARE(feed.loadingMore(), loads);
}

void TestInfiniteFeed::attachedScrollArea()
{
    QWidget screen;
    auto *layout = new QVBoxLayout(&screen);
    auto *area = new QScrollArea;
    layout->addWidget(area);
    auto *content = new QWidget;
    content->setFixedSize(600, 400); // fits: nothing to scroll
    area->setWidget(content);
    screen.resize(700, 600);
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));

    auto *feed = new InfiniteFeed(&screen);
    feed->syncFeed(QStringLiteral("k"));
    feed->attach(area, [] { return 40; });

    // A list that fits does not grow by itself…
    QTest::qWait(50);
    QCOMPARE(feed->loadingMore(), false);

    // …nor from a horizontal wheel turn…
    // A turn over the list reaches the area's viewport (the content ignores it and it travels up).
    const QPoint centre = area->viewport()->rect().center();
    auto wheel = [&](QPoint delta) {
        QWheelEvent event(centre, area->viewport()->mapToGlobal(centre), QPoint(), delta, Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(area->viewport(), &event);
        QCoreApplication::processEvents();
    };
    wheel(QPoint(-120, 0));
    QCOMPARE(feed->loadingMore(), false);

    // …but a turn against the end is a notification.
    wheel(QPoint(0, -120));
    QVERIFY(feed->loadingMore());
    QTRY_COMPARE(feed->visibleCount(), 30);

    // A long list grows when scrolled near its end, not before.
    feed->syncFeed(QStringLiteral("other"));
    content->setFixedSize(600, 4000);
    QCoreApplication::processEvents();
    QScrollBar *bar = area->verticalScrollBar();
    QVERIFY(bar->maximum() > 3000);
    bar->setValue(bar->maximum() - 800);
    QCOMPARE(feed->loadingMore(), false);
    bar->setValue(bar->maximum() - 200);
    QVERIFY(feed->loadingMore());
    QTRY_COMPARE(feed->visibleCount(), 30);
}

namespace {

QList<NewsArticle> stories(int count, const QString &prefix = QStringLiteral("s"))
{
    QList<NewsArticle> list;
    for (int i = 0; i < count; ++i) {
        NewsArticle::Fields f;
        f.id = prefix + QString::number(i);
        f.publishedAt = QDateTime::currentDateTime().addSecs(-600 * i);
        f.coverAsset = QStringLiteral("city.jpg");
        f.texts.append({QStringLiteral("en"), ArticleText{QStringLiteral("Story %1").arg(i), std::nullopt,
                                                         QStringLiteral("Summary"), {}, {}}});
        list.append(NewsArticle(std::move(f)));
    }
    return list;
}

// A screen as the search and saved screens are built: one scroll area holding the rows and the indicator.
struct ListScreen : QWidget {
    QScrollArea *area = new QScrollArea(this);
    StoryFeedView *view = new StoryFeedView;
    FeedLoadingIndicator *indicator = new FeedLoadingIndicator(QStringLiteral("Loading…"));
    GrowingStoryFeed *growing;

    ListScreen()
    {
        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        column->addWidget(view);
        column->addWidget(indicator);
        column->addStretch();
        area->setWidget(content);
        area->setWidgetResizable(true);
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(area);
        StoryFeedRows rows;
        rows.row = {104, true, std::nullopt};
        view->setRows(rows);
        growing = new GrowingStoryFeed(view, indicator, area, this);
        resize(480, 700);
    }

    void scrollToEnd()
    {
        QCoreApplication::processEvents();
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    }
};

} // namespace

void TestInfiniteFeed::growingStoryList()
{
    ListScreen screen;
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    screen.growing->setList(QStringLiteral("en|a"), stories(40));
    QCOMPARE(screen.view->count(), 15);
    QVERIFY(screen.indicator->isHidden());

    screen.scrollToEnd();
    QVERIFY(screen.indicator->isVisible());
    QCOMPARE(screen.view->count(), 15);
    QTRY_COMPARE(screen.view->count(), 30);
    QVERIFY(screen.indicator->isHidden());

    screen.scrollToEnd();
    QTRY_COMPARE(screen.view->count(), 40);
    screen.scrollToEnd();
    QVERIFY(screen.indicator->isHidden());

    // The same list again (a refresh) keeps what is shown; another list starts at one page.
    screen.growing->setList(QStringLiteral("en|a"), stories(40));
    QCOMPARE(screen.view->count(), 40);
    screen.growing->setList(QStringLiteral("en|ab"), stories(40, QStringLiteral("t")));
    QCOMPARE(screen.view->count(), 15);
    QCOMPARE(screen.view->articleAt(0).id(), QStringLiteral("t0"));
}

void TestInfiniteFeed::growingStoryListScreenClosedDuringPause()
{
    auto screen = std::make_unique<ListScreen>();
    screen->show();
    QVERIFY(QTest::qWaitForWindowExposed(screen.get()));
    screen->growing->setList(QStringLiteral("k"), stories(60));
    screen->scrollToEnd();
    QVERIFY(screen->growing->feed()->loadingMore());
    screen.reset(); // the reader leaves while the page is pending
    QTest::qWait(InfiniteFeed::pauseMs * 2);
}

QTEST_MAIN(TestInfiniteFeed)
#include "tst_infinite_feed.moc"
