// The news cards: text from the backend is shown as text (never read as markup), search words are marked
// literally, the cards' geometry rules, rank colours, taps, and the offline badge following the state.

#include "core/widgets/display_context.h"
#include "core/widgets/fonts.h"
#include "core/widgets/hero_story_card.h"
#include "core/widgets/highlighted_text.h"
#include "core/widgets/image_loader.h"
#include "core/widgets/offline_status.h"
#include "core/widgets/related_story_card.h"
#include "core/widgets/story_card.h"
#include "core/widgets/story_feed_view.h"
#include "core/widgets/story_meta.h"
#include "core/widgets/story_row.h"
#include "core/widgets/trending_row.h"

#include <QPaintEngine>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>

namespace {

// A paint device that keeps the text of every text item painted on it, so a test can tell what a reader
// would read.
class TextRecorder : public QPaintDevice {
public:
    explicit TextRecorder(QSize size) : m_size(size) {}
    QPaintEngine *paintEngine() const override { return &m_engine; }
    // Everything painted, in order; a text split into runs (marked parts) reads as one.
    QString text() const { return m_engine.texts.join(QString()); }
    // The same recordings unjoined, one entry per text item. The rank test needs them apart,
    // because it asks what was painted first.
    const QStringList &items() const { return m_engine.texts; }

protected:
    // QWidget::render() and QPainter ask these values before painting. The device poses as a 96
    // dpi screen at ratio 1, so layouts come out the same whatever screen the test runs on. The
    // millimetre sizes are 25.4 / 96 in whole numbers: 320 pixels give 320 * 254 / 960 = 84.
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return m_size.width();
        case PdmHeight:
            return m_size.height();
        case PdmWidthMM:
            return m_size.width() * 254 / 960;
        case PdmHeightMM:
            return m_size.height() * 254 / 960;
        case PdmNumColors:
            return INT_MAX;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        // The ratio in Qt's fixed-point form. Dividing it by the same scale gives 1.0, which
        // agrees with the plain ratio above.
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    class Engine : public QPaintEngine {
    public:
        // Claiming every feature keeps QPainter from emulating something it thinks the engine
        // lacks, so text reaches drawTextItem() as text.
        Engine() : QPaintEngine(QPaintEngine::AllFeatures) {}
        // QPainter refuses to paint on a device whose engine fails to begin, and then nothing
        // would be recorded.
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState &) override {}
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
        void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
        void drawPath(const QPainterPath &) override {}
        // The position is dropped, so the list keeps paint order and not reading order on the
        // screen.
        void drawTextItem(const QPointF &, const QTextItem &item) override { texts.append(item.text()); }
        Type type() const override { return User; }
        // Never cleared, so a second render into the same recorder adds to the first. The tests
        // make a new recorder for each render.
        QStringList texts;
    };
    QSize m_size;
    // Mutable because paintEngine() is const but has to hand out an engine that can be written to.
    mutable Engine m_engine;
};

// Builds an article with an English and a Chinese text, English first. Title, summary and source
// vary by argument; the rest is fixed, so tests differ only in what they check.
NewsArticle article(const QString &id, const QString &title, const QString &summary = QStringLiteral("Summary"),
                    bool breaking = false, bool audio = false, const QString &source = QStringLiteral("Source"))
{
    NewsArticle::Fields f;
    f.id = id;
    f.category = NewsCategory::tech;
    f.coverAsset = QStringLiteral("ai.jpg");
    // Counted back from now, so the article is three hours old on whatever day the test runs.
    f.publishedAt = QDateTime::currentDateTime().addSecs(-3 * 3600);
    f.source = source;
    f.breaking = breaking;
    f.audioAvailable = audio;
    f.texts.append({QStringLiteral("en"), ArticleText{title, std::nullopt, summary, {QStringLiteral("P")}, {}}});
    // The Chinese text ignores the title and summary arguments. A test can therefore tell from the
    // title alone which language a card picked.
    f.texts.append({QStringLiteral("zh-CN"), ArticleText{QStringLiteral("中文标题"), std::nullopt, QStringLiteral("中文摘要"),
                                                        {QStringLiteral("段")}, {}}});
    return NewsArticle(std::move(f));
}

// A card kind, made for one article, in a size where it shows its title.
using CardFactory = std::function<QWidget *(const NewsArticle &)>;

// One factory per card kind. The data rows store a position in this list, and
// backendTextIsPaintedLiterally() treats positions 3 and 4 specially, so a new kind belongs at the
// end or those numbers must change too. Each widget comes without a parent, and the caller has to
// own it.
QList<std::pair<const char *, CardFactory>> cardKinds()
{
    return {
        {"StoryCard", [](const NewsArticle &a) { return new StoryCard(a, {true, std::nullopt, false}); }},
        {"HeroStoryCard", [](const NewsArticle &a) { return new HeroStoryCard(a, 340, true); }},
        {"StoryRow", [](const NewsArticle &a) { return new StoryRow(a, {132, true, QStringLiteral("b")}); }},
        {"TrendingRow", [](const NewsArticle &a) { return new TrendingRow(0, a); }},
        {"RelatedStoryCard", [](const NewsArticle &a) { return new RelatedStoryCard(a); }},
        {"StoryFeedView grid",
         [](const NewsArticle &a) {
             auto *view = new StoryFeedView;
             StoryFeedGrid grid;
             // With one column the single article spans the view, so a click in the middle of the
             // view lands on it.
             grid.columns = 1;
             grid.cellHeight = 360;
             grid.card = {true, std::nullopt, false};
             view->setGrid(grid);
             view->setArticles({a});
             return view;
         }},
        {"StoryFeedView rows",
         [](const NewsArticle &a) {
             auto *view = new StoryFeedView;
             StoryFeedRows rows;
             rows.row = {132, true, QStringLiteral("x")};
             view->setRows(rows);
             view->setArticles({a});
             return view;
         }},
    };
}

// Picks a size the way a layout would. A card with a fixed width keeps it and others get 520; the
// height then follows from that width where the card supports it, else from its size hint.
QSize cardSize(QWidget *card)
{
    const int width = card->minimumWidth() == card->maximumWidth() ? card->width() : 520;
    const int height = card->hasHeightForWidth() ? card->heightForWidth(width) : card->sizeHint().height();
    // At least 120 high, so a card with a small or invalid hint still has room to paint its title
    // and take a click.
    return QSize(width, std::max(height, 120));
}

} // namespace

// A stand-in for the application state: one changed() signal and the set of offline article ids.
class FakeState : public QObject {
    Q_OBJECT
public:
    QSet<QString> offline;
    // The only place that emits changed(); writing to the set directly would go unnoticed. The set
    // is updated first, so a listener that asks during the signal gets the new answer.
    void setOffline(const QString &id, bool on)
    {
        if (on)
            offline.insert(id);
        else
            offline.remove(id);
        // Sent without an id, and even when the set stayed the same. Listeners have to look up
        // their own article again.
        emit changed();
    }
signals:
    void changed();
};

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    // Counting starts here and stops when the counter is destroyed, since Qt then drops the event
    // filter.
    explicit PaintCounter(QWidget *widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        // Returning false lets the event through, so the watched widget still paints as usual.
        return false;
    }
};

// Qt Test runs the private slots in the order declared, and calls a slot ending in _data first to
// fill the rows for the test of the same name.
class TestNewsCards : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void backendTextIsPaintedLiterally_data();
    void backendTextIsPaintedLiterally();
    void searchMarks_data();
    void searchMarks();
    void storyCardPictureHeight_data();
    void storyCardPictureHeight();
    void storyCardBoundedByFixedHeight();
    void heroTitleSizeAndTopRow();
    void trendingRankColours_data();
    void trendingRankColours();
    void cardsEmitActivationOnClick_data();
    void cardsEmitActivationOnClick();
    void feedViewTapsItsItemsAndTrailingIcon();
    void offlineBadgeFollowsTheState();
    void languageComesFromTheWindow();

private:
    // Made once in initTestCase() and kept until the test object goes, so it outlives the cards,
    // which are local to each test.
    std::unique_ptr<ImageLoader> m_loader;
};

// Runs once before the other tests. Fonts are registered before a card is built, because card
// heights depend on measured text.
void TestNewsCards::initTestCase()
{
    registerBundledFonts();
    ImageLoader::Options options;
    options.diskCacheDirectory = QStringLiteral("-");
    m_loader = std::make_unique<ImageLoader>(options);
}

// The rows hold only an index into cardKinds(). The test builds the list again and looks the
// factory up, which works because the order is the same on each call.
void TestNewsCards::backendTextIsPaintedLiterally_data()
{
    QTest::addColumn<int>("kind");
    const auto kinds = cardKinds();
    for (int i = 0; i < kinds.size(); ++i)
        QTest::newRow(kinds.at(i).first) << i;
}

void TestNewsCards::backendTextIsPaintedLiterally()
{
    QFETCH(int, kind);
    // If a card read this as rich text, the tags would vanish and only "x" would be painted, so
    // the search for the whole string would fail.
    const QString title = QStringLiteral("<b>x</b>");
    const NewsArticle a = article(QStringLiteral("markup"), title, QStringLiteral("<img src=\"file:///etc/passwd\">"),
                                  false, false, QStringLiteral("<a href=\"https://x\">Src</a>"));
    std::unique_ptr<QWidget> card(cardKinds().at(kind).second(a));
    // The size has to be set before rendering: the recorder takes its size from the card, and too
    // narrow a card could cut the title short.
    card->resize(cardSize(card.get()));

    TextRecorder recorder(card->size());
    card->render(&recorder);
    const QString painted = recorder.text();
    // The title's own characters, angle brackets and all, are what a reader sees.
    QVERIFY2(painted.contains(title), qPrintable(painted));
    // The numbers are positions in cardKinds(). Only the start of the summary is looked for, so it
    // may be cut short further on.
    if (kind != 3 && kind != 4) // trending rows and related cards show no summary
        QVERIFY2(painted.contains(QStringLiteral("<img")), qPrintable(painted));

    // What accessibility tools read is the same literal title.
    if (!qobject_cast<StoryFeedView *>(card.get()))
        QCOMPARE(card->accessibleName(), title);
}

void TestNewsCards::searchMarks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("marked"); // the marked parts, in the text's own letter case

    QTest::newRow("case-insensitive, keeps the text's case")
        << "AI meets ai and Ai" << "ai" << QStringList{"AI", "ai", "Ai"};
    // Blanks around the query are dropped before matching; otherwise "  global  " would find
    // nothing in this text.
    QTest::newRow("trimmed query") << "Global trade" << "  global  " << QStringList{"Global"};
    QTest::newRow("blanks only mark nothing") << "Global trade" << "   " << QStringList{};
    QTest::newRow("empty query marks nothing") << "Global trade" << "" << QStringList{};
    QTest::newRow("inside longer words") << "Trade, retrade, trader" << "trade" << QStringList{"Trade", "trade", "trade"};
    // Read as a regular expression, the plus signs, brackets and dot would have meanings of their
    // own and the query would not match itself.
    QTest::newRow("pattern characters matched literally")
        << "C++ (v1.0) beats C+ and v1x0" << "c++ (v1.0)" << QStringList{"C++ (v1.0)"};
    QTest::newRow("dot is not a wildcard") << "a.b axb" << "a.b" << QStringList{"a.b"};
    // The search goes on after the end of a match, so the marks start at 0 and 2. The possible
    // match at 1 overlaps the first and is skipped.
    QTest::newRow("no overlaps, left to right") << "aaaa" << "aa" << QStringList{"aa", "aa"};
    QTest::newRow("no match") << "Climate summit" << "sports" << QStringList{};
    // The two marks start at 0 and 8 and are 2 long, counted in QChars and not in bytes.
    QTest::newRow("Chinese") << "全球治理新动向：全球合作" << "全球" << QStringList{"全球", "全球"};
}

void TestNewsCards::searchMarks()
{
    QFETCH(QString, text);
    QFETCH(QString, query);
    QFETCH(QStringList, marked);

    const QList<TextHighlight> marks = HighlightedText::marks(text, query);
    QStringList parts;
    for (const TextHighlight &mark : marks) {
        // Cut from the untouched text, so a mark's start and length must be positions in that text
        // and not in a trimmed or lower-cased copy.
        parts.append(text.mid(mark.start, mark.length));
        QCOMPARE(mark.foreground.rgba(), 0xFF1A5CFFu);
        QCOMPARE(mark.weight, int(QFont::ExtraBold));
        // The background has the same red, green and blue as the foreground but is nearly
        // transparent, so alpha is left out here and checked as a range below.
        QCOMPARE(mark.background.rgb(), QColor::fromRgba(0xFF1A5CFF).rgb());
        QVERIFY(mark.background.alphaF() > 0.05 && mark.background.alphaF() < 0.11);
    }
    // With no marks the loop checks nothing, so this comparison is what catches a missing or extra
    // mark. It also fixes their order.
    QCOMPARE(parts, marked);
    // No query at all behaves like an empty one.
    QCOMPARE(HighlightedText::marks(text, std::nullopt).size(), 0);

    // The widget paints the text whole, at most two lines, with the marks laid on.
    HighlightedText widget(text, query, display::theme().textStyle(TextRole::TitleMedium));
    // The widget has to arrive at as many marks as the static function gave, and must keep the
    // text itself unchanged.
    QCOMPARE(widget.textPainter().highlights().size(), marked.size());
    QCOMPARE(widget.textPainter().text(), text);
    QCOMPARE(widget.textPainter().maxLines(), 2);
}

// Zero stands for "not given" in two columns, because a plain number is easier to put in a row
// than an optional. The test turns it back into nullopt.
void TestNewsCards::storyCardPictureHeight_data()
{
    QTest::addColumn<bool>("compact");
    QTest::addColumn<qreal>("imageHeight"); // 0: none
    QTest::addColumn<qreal>("cell");        // 0: unbounded (in a list)
    QTest::addColumn<qreal>("width");
    QTest::addColumn<qreal>("picture");

    // A normal card gives half of its cell to the picture: 470 / 2 = 235. The width of 300 plays
    // no part when the cell height is known.
    QTest::newRow("grid cell 470") << false << 0.0 << 470.0 << 300.0 << 235.0;
    // A compact card gives 46 percent: 360 * 0.46 = 165.6.
    QTest::newRow("compact cell 360") << true << 0.0 << 360.0 << 300.0 << 165.6;
    // Half of 200 would be 100, which is raised to 110. In the next row half of 700 would be 350,
    // which is cut to 260.
    QTest::newRow("cell 200: lower bound") << false << 0.0 << 200.0 << 300.0 << 110.0;
    QTest::newRow("cell 700: upper bound") << false << 0.0 << 700.0 << 300.0 << 260.0;
    // A given image height replaces the share of the cell, which would have been 235 here.
    QTest::newRow("imageHeight wins in a cell") << false << 166.0 << 470.0 << 300.0 << 166.0;
    QTest::newRow("imageHeight wins in a list") << true << 166.0 << 0.0 << 300.0 << 166.0;
    // Without a cell the width decides: 320 * 9 / 16 = 180 for a normal card, and 320 / 1.6 = 200
    // for a compact one.
    QTest::newRow("list, 16:9") << false << 0.0 << 0.0 << 320.0 << 180.0;
    QTest::newRow("list, compact 1.6") << true << 0.0 << 0.0 << 320.0 << 200.0;
}

void TestNewsCards::storyCardPictureHeight()
{
    QFETCH(bool, compact);
    QFETCH(qreal, imageHeight);
    QFETCH(qreal, cell);
    QFETCH(qreal, width);
    QFETCH(qreal, picture);
    const StoryCard::Spec spec{true, imageHeight > 0 ? std::optional(imageHeight) : std::nullopt, compact};
    // qFuzzyCompare() works relative to the size of the numbers and is no use against zero. None
    // of the expected heights is zero.
    QVERIFY(qFuzzyCompare(StoryCard::pictureHeight(spec, width, cell > 0 ? std::optional(cell) : std::nullopt), picture));
}

void TestNewsCards::storyCardBoundedByFixedHeight()
{
    const NewsArticle a = article(QStringLiteral("a"), QStringLiteral("A title"));
    StoryCard inList(a, {true, std::nullopt, false});
    QVERIFY(!inList.isBounded());
    QVERIFY(inList.hasHeightForWidth());
    // In a list the card grows with its width (the picture keeps 16:9, the text below it).
    QVERIFY(inList.heightForWidth(400) > 400 * 9 / 16 + 40);
    QVERIFY(inList.heightForWidth(400) > inList.heightForWidth(300));

    StoryCard inCell(a, {true, std::nullopt, false});
    // A fixed height is what makes a card bounded. From then on it must stop asking for a height
    // by width, or it would compete with the cell it sits in.
    inCell.setFixedHeight(470);
    QVERIFY(inCell.isBounded());
    QVERIFY(!inCell.hasHeightForWidth());
}

void TestNewsCards::heroTitleSizeAndTopRow()
{
    // There are two sizes and the step lies above 330 and at or below 340. Both sides are checked
    // so that a moved limit shows.
    QCOMPARE(HeroStoryCard::titleSize(340), 30.0);
    QCOMPARE(HeroStoryCard::titleSize(388), 30.0);
    QCOMPARE(HeroStoryCard::titleSize(330), 25.0);
    QCOMPARE(HeroStoryCard::titleSize(260), 25.0);

    // The badges the top row shows, by what the article is.
    struct Case {
        bool breaking, audio;
    };
    for (const Case c : {Case{true, false}, Case{false, true}, Case{true, true}, Case{false, false}}) {
        HeroStoryCard card(article(QStringLiteral("h"), QStringLiteral("Hero"), {}, c.breaking, c.audio), 340);
        card.resize(640, 340);
        TextRecorder recorder(card.size());
        card.render(&recorder);
        const QString painted = recorder.text();
        // Compared as equal, so a badge that appears without reason fails just like a missing one.
        // Neither word occurs in the title or the source, so a hit can only come from the badge.
        QCOMPARE(painted.contains(QStringLiteral("Breaking")), c.breaking);
        QCOMPARE(painted.contains(QStringLiteral("Listen")), c.audio);
    }
}

void TestNewsCards::trendingRankColours_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("rank");
    QTest::addColumn<QRgb>("colour");
    // Positions count from 0, the ranks shown count from 1.
    QTest::newRow("first") << 0 << "1" << QRgb(0xFFFF5A1F);
    QTest::newRow("second") << 1 << "2" << QRgb(0xFFFF9633);
    QTest::newRow("third") << 2 << "3" << QRgb(0xFFF4B740);
    // From the fourth place on the colour stays the same. The tenth place also checks a rank of
    // two digits.
    QTest::newRow("fourth") << 3 << "4" << QRgb(0xFF65758C);
    QTest::newRow("tenth") << 9 << "10" << QRgb(0xFF65758C);
}

void TestNewsCards::trendingRankColours()
{
    QFETCH(int, position);
    QFETCH(QString, rank);
    QFETCH(QRgb, colour);
    QCOMPARE(TrendingRow::rankText(position), rank);
    QCOMPARE(TrendingRow::rankColor(position).rgba(), colour);

    TrendingRow row(position, article(QStringLiteral("t"), QStringLiteral("Trending title")));
    row.resize(320, row.heightForWidth(320));
    TextRecorder recorder(row.size());
    row.render(&recorder);
    QVERIFY(!recorder.items().isEmpty());
    // Relies on the row painting its rank before any other text, and as one item. A change in
    // paint order breaks this even if the row looks the same.
    QCOMPARE(recorder.items().first(), rank);
}

// Uses the same rows, so a kind added to cardKinds() gets the click test as well.
void TestNewsCards::cardsEmitActivationOnClick_data()
{
    backendTextIsPaintedLiterally_data();
}

void TestNewsCards::cardsEmitActivationOnClick()
{
    QFETCH(int, kind);
    const NewsArticle a = article(QStringLiteral("tap-me"), QStringLiteral("Tap me"));
    std::unique_ptr<QWidget> card(cardKinds().at(kind).second(a));
    card->resize(cardSize(card.get()));
    card->show();
    QVERIFY(QTest::qWaitForWindowExposed(card.get()));

    QStringList opened;
    const auto record = [&opened](const NewsArticle &a) { opened.append(a.id()); };
    // The feed view has an activated() signal of its own and is not connected as an ArticleCard,
    // so the signal is chosen by the widget's type.
    if (auto *view = qobject_cast<StoryFeedView *>(card.get()))
        connect(view, &StoryFeedView::activated, this, record);
    else
        connect(qobject_cast<ArticleCard *>(card.get()), &ArticleCard::activated, this, record);

    // Comparing the whole list also proves that one click opens the article once and not twice.
    QTest::mouseClick(card.get(), Qt::LeftButton, {}, QPoint(card->width() / 2, card->height() / 2));
    QCOMPARE(opened, QStringList{QStringLiteral("tap-me")});

    // The right button is no tap; nor is a press dragged off the card.
    QTest::mouseClick(card.get(), Qt::RightButton, {}, QPoint(card->width() / 2, card->height() / 2));
    // The press starts on the card, and the release 30 pixels outside must cancel it. The count
    // stays at the one from the first click.
    QTest::mousePress(card.get(), Qt::LeftButton, {}, QPoint(card->width() / 2, card->height() / 2));
    QTest::mouseMove(card.get(), QPoint(card->width() + 30, card->height() + 30));
    QTest::mouseRelease(card.get(), Qt::LeftButton, {}, QPoint(card->width() + 30, card->height() + 30));
    QCOMPARE(opened.size(), 1);

    // Keyboard: Enter on a focused card.
    if (auto *tappable = qobject_cast<TappableWidget *>(card.get())) {
        // Kinds that are not a TappableWidget skip this block. The key goes straight to the
        // widget, and the second entry comes on top of the one from the mouse click.
        tappable->setFocus(Qt::TabFocusReason);
        QTest::keyClick(tappable, Qt::Key_Return);
        QCOMPARE(opened.size(), 2);
    }
}

void TestNewsCards::feedViewTapsItsItemsAndTrailingIcon()
{
    QList<NewsArticle> list;
    for (int i = 0; i < 40; ++i)
        list.append(article(QStringLiteral("n%1").arg(i), QStringLiteral("Story %1").arg(i)));

    StoryFeedView view;
    StoryFeedRows rows;
    rows.row = {104, true, std::nullopt};
    rows.trailingIcon = QStringLiteral("bookmark");
    rows.trailingTappable = true;
    view.setRows(rows);
    view.setArticles(list);
    // The view gets its full height, so even row 27 lies inside the widget and can be clicked
    // without scrolling.
    view.resize(480, view.heightForWidth(480));
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    QStringList opened;
    QStringList trailing;
    connect(&view, &StoryFeedView::activated, this, [&](const NewsArticle &a) { opened.append(a.id()); });
    connect(&view, &StoryFeedView::trailingActivated, this, [&](const NewsArticle &a) { trailing.append(a.id()); });
    // Rows lie one after another without gaps or overlaps, and each point finds its own row.
    for (int i = 1; i < view.count(); ++i)
        QVERIFY(view.itemRect(i).top() >= view.itemRect(i - 1).bottom());
    // A row far down the list, so small errors that add up from row to row would make the lookup
    // miss.
    const QRectF row = view.itemRect(27);
    QCOMPARE(view.indexAt(row.center()), 27);
    QTest::mouseClick(&view, Qt::LeftButton, {}, row.center().toPoint());
    QCOMPARE(opened, QStringList{QStringLiteral("n27")});

    // Twelve pixels from the right edge falls on the trailing icon. Such a click must report only
    // the icon, so the count of opened stories stays at 1.
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(view.width() - 12, int(row.center().y())));
    QCOMPARE(trailing, QStringList{QStringLiteral("n27")});
    QCOMPARE(opened.size(), 1);

    // Growing the list keeps the rows already there where they were.
    const QRectF before = view.itemRect(10);
    QList<NewsArticle> longer = list;
    for (int i = 40; i < 55; ++i)
        longer.append(article(QStringLiteral("n%1").arg(i), QStringLiteral("Story %1").arg(i)));
    // The first 40 articles are the same as before and 15 are added, so the view has to keep the
    // earlier positions and grow below row 39.
    view.setArticles(longer);
    QCOMPARE(view.count(), 55);
    QCOMPARE(view.itemRect(10), before);
    QVERIFY(view.heightForWidth(480) > int(view.itemRect(39).bottom()));
}

void TestNewsCards::offlineBadgeFollowsTheState()
{
    FakeState state;
    // The lookup reads the state by reference each time it is asked, so the state must outlive its
    // use as the source.
    OfflineStatus::instance()->setSource(&state, [&state](const QString &id) { return state.offline.contains(id); });

    const NewsArticle saved = article(QStringLiteral("saved"), QStringLiteral("Saved one"));
    const NewsArticle other = article(QStringLiteral("other"), QStringLiteral("Other one"));
    QWidget window;
    auto *first = new StoryCard(saved, {true, std::nullopt, false}, &window);
    // A second card for the same article with another spec, because one change has to reach every
    // card that shows it.
    auto *second = new StoryCard(saved, {false, std::nullopt, true}, &window);
    auto *unrelated = new StoryCard(other, {true, std::nullopt, false}, &window);
    auto *view = new StoryFeedView(&window);
    StoryFeedGrid grid;
    grid.columns = 2;
    grid.cellHeight = 330;
    view->setGrid(grid);
    view->setArticles({other, saved});
    first->setGeometry(0, 0, 300, 420);
    second->setGeometry(310, 0, 300, 420);
    unrelated->setGeometry(620, 0, 300, 420);
    view->setGeometry(0, 430, 700, 330);
    window.resize(930, 770);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    auto painted = [](QWidget *w) {
        TextRecorder recorder(w->size());
        w->render(&recorder);
        return recorder.text();
    };
    QVERIFY(!first->isOffline() && !second->isOffline());
    QVERIFY(!painted(first).contains(QStringLiteral("Offline")));
    // The covers decode off the UI thread at each card's own size and repaint when they come; that is
    // not what is counted here, so wait until the card is quiet.
    for (int i = 0; i < 40; ++i) {
        // A fresh counter for each round of 50 ms. A round without a paint ends the wait, and
        // after 40 rounds, about two seconds, the test goes on regardless.
        PaintCounter settling(unrelated);
        QTest::qWait(50);
        if (settling.count == 0)
            break;
    }

    // render() also sends a paint event to the widget, so the count has to be read before
    // painted(unrelated) is called.
    PaintCounter unrelatedPaints(unrelated);
    state.setOffline(QStringLiteral("saved"), true);
    // Runs the event loop for a moment, so that a repaint asked for by the change would arrive and
    // be counted.
    QTest::qWait(30);
    // The card of another article does not even repaint.
    QCOMPARE(unrelatedPaints.count, 0);
    QVERIFY(first->isOffline() && second->isOffline());
    QVERIFY(!unrelated->isOffline());
    QVERIFY(painted(first).contains(QStringLiteral("Offline")));
    QVERIFY(painted(second).contains(QStringLiteral("Offline")));
    QVERIFY(!painted(unrelated).contains(QStringLiteral("Offline")));
    // In the painted list only the saved article's card carries the badge.
    QCOMPARE(painted(view).count(QStringLiteral("Offline")), 1);

    // The way back, without waiting: the flag must already be right when setOffline() returns, and
    // painted() renders the view anew.
    state.setOffline(QStringLiteral("saved"), false);
    QVERIFY(!first->isOffline());
    QCOMPARE(painted(view).count(QStringLiteral("Offline")), 0);
    // The OfflineStatus instance is shared and stays after this test, while the state ends here.
    // Without this it would keep a lookup into a destroyed object.
    OfflineStatus::instance()->setSource(nullptr, {});
}

void TestNewsCards::languageComesFromTheWindow()
{
    QWidget window;
    // The language is set on the window alone. Qt passes a widget's locale on to children that
    // have none of their own, and the card reads it from there.
    window.setLocale(AppLanguage(AppLanguage::chinese).locale());
    auto *card = new StoryCard(article(QStringLiteral("l"), QStringLiteral("English title")), {}, &window);
    QCOMPARE(display::languageOf(card), AppLanguage(AppLanguage::chinese));
    QCOMPARE(card->text().title, QStringLiteral("中文标题"));
    QCOMPARE(card->accessibleName(), QStringLiteral("中文标题"));
    window.setLocale(AppLanguage(AppLanguage::english).locale());
    // The card is not built again: text and accessible name have to follow when the window's
    // locale changes.
    QCOMPARE(card->text().title, QStringLiteral("English title"));
    QCOMPARE(card->accessibleName(), QStringLiteral("English title"));
    // A language with no text of its own falls back as the article says (en first).
    window.setLocale(AppLanguage(AppLanguage::korean).locale());
    // The language stays Korean even though the text shown is English. Only the article's text
    // falls back, not the language of the card.
    QCOMPARE(display::languageOf(card), AppLanguage(AppLanguage::korean));
    QCOMPARE(card->text().title, QStringLiteral("English title"));
    window.setLocale(QLocale(QLocale::Arabic));
    // Here the language itself falls back: an Arabic locale yields English.
    QCOMPARE(display::languageOf(card), AppLanguage(AppLanguage::english));
}

// Supplies main() with an application object, which widgets need. The include after it is required
// because classes in this .cpp use Q_OBJECT.
QTEST_MAIN(TestNewsCards)
#include "tst_news_cards.moc"
