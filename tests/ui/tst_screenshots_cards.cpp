// Sheets of the shared display elements and news cards with the demo articles, light and dark, at the
// wide and the narrow window size, saved as PNGs beside the test binary for people to look at.

#include "core/data/demo_content.h"
#include "core/widgets/brand_mark.h"
#include "core/widgets/category_color.h"
#include "core/widgets/empty_state.h"
#include "core/widgets/feed_loading_indicator.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/fonts.h"
#include "core/widgets/hero_story_card.h"
#include "core/widgets/highlighted_text.h"
#include "core/widgets/language_flag.h"
#include "core/widgets/news_image.h"
#include "core/widgets/offline_status.h"
#include "core/widgets/reader_avatar.h"
#include "core/widgets/related_story_card.h"
#include "core/widgets/section_card.h"
#include "core/widgets/soft_icon_button.h"
#include "core/widgets/story_card.h"
#include "core/widgets/story_feed_view.h"
#include "core/widgets/story_meta.h"
#include "core/widgets/story_row.h"
#include "core/widgets/tag_pill.h"
#include "core/widgets/theme_controller.h"
#include "core/widgets/trending_row.h"
#include "support/screen_fixture.h"

#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>

namespace {

// Looks an article up by its exact id. An unknown id does not fail but gives the first article, so
// a mistyped id shows up as a wrong card in the picture. The list must not be empty.
const NewsArticle &demo(const QString &id)
{
    for (const NewsArticle &article : demoArticles()) {
        if (article.id() == id)
            return article;
    }
    return demoArticles().first();
}

// Font and colour are read from the current theme once, when the label is built, and do not follow
// a later change. Plain text keeps Qt from reading markup into a title.
QLabel *heading(const QString &text)
{
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    QFont font = ThemeController::current().font(TextRole::TitleSmall);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, ThemeController::current().colors().mutedText);
    label->setPalette(palette);
    return label;
}

// A strip of fixed-size elements that wraps.
QWidget *strip(const QList<QWidget *> &widgets, Qt::Alignment align = Qt::AlignVCenter)
{
    auto *box = new QWidget;
    auto *flow = new FlowLayout(box, 10, 10);
    flow->setContentsMargins(0, 0, 0, 0);
    for (QWidget *w : widgets) {
        flow->addWidget(w);
        // The alignment has to be set after adding, because a layout looks the widget up among its
        // own items and ignores one it does not hold yet.
        flow->setAlignment(w, align);
    }
    return box;
}

// Like the other section builders, this reads the theme as it builds, so the theme must be in
// place before the call.
QWidget *elementsSection()
{
    const AppTheme &theme = ThemeController::current();
    auto *column = new QWidget;
    auto *v = new QVBoxLayout(column);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(12);
    v->addWidget(heading(QStringLiteral("Brand, avatar, buttons, flags")));

    auto *lightMarkBox = new QWidget;
    // A plain child widget does not paint its palette's Window colour unless this is on; without
    // it the mark would stand on the page's own background.
    lightMarkBox->setAutoFillBackground(true);
    QPalette navy = lightMarkBox->palette();
    navy.setColor(QPalette::Window, QColor::fromRgba(0xFF0B2A5B));
    lightMarkBox->setPalette(navy);
    auto *lm = new QHBoxLayout(lightMarkBox);
    lm->setContentsMargins(12, 10, 12, 10);
    lm->addWidget(new BrandMark({true, true, true}));

    // The two marks directly on the page take their second value from the theme, while the one in
    // the navy box has it fixed to true, as its background is dark in both themes.
    QList<QWidget *> marks{new BrandMark({false, theme.isDark(), true}), new BrandMark({true, theme.isDark(), false}),
                           lightMarkBox};
    v->addWidget(strip(marks));

    QList<QWidget *> controls{new ReaderAvatar(40), new ReaderAvatar(28)};
    for (qreal size : {34.0, 38.0, 40.0, 42.0})
        controls.append(new SoftIconButton({QStringLiteral("search"), size, QStringLiteral("Search"), {}, false}, [] {}));
    controls.append(new SoftIconButton({QStringLiteral("bookmark"), 40, {}, QColor::fromRgba(0xFF1A5CFF), true}, [] {}));
    for (const AppLanguage &language : AppLanguage::values())
        controls.append(new LanguageFlag(language, 24));
    v->addWidget(strip(controls));

    v->addWidget(heading(QStringLiteral("Pills")));
    QList<QWidget *> pills;
    // Fixed to English, so the pill labels stay English in the Chinese row too.
    const L10n l10n(AppLanguage::english);
    for (NewsCategory category : NewsCategory::values())
        pills.append(new TagPill({l10n.t(category.labelKey()), categoryColor(category), category.index() % 2 == 0, {}}));
    pills.append(new TagPill({QStringLiteral("# Climate"), categoryColor(NewsCategory::world), false, {}}, [] {}));
    pills.append(new TagPill({QStringLiteral("Trending"), categoryColor(NewsCategory::breaking), false,
                              QStringLiteral("local_fire_department")}));
    v->addWidget(strip(pills));
    return column;
}

// The width is the room the caller expects the column to have, worked out beforehand, since
// nothing is laid out yet. sheet() passes 928 for a 1440 window, which gives the wide form, and
// 358 for a 390 window, which gives the narrow one.
QWidget *heroSection(int width)
{
    auto *column = new QWidget;
    auto *v = new QVBoxLayout(column);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(12);
    v->addWidget(heading(QStringLiteral("Hero and story cards")));
    if (width > 720) {
        auto *row = new QWidget;
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(14);
        // The 388 matches the column beside it: two cards of 188 and a spacing of 12. Change one
        // of these and the lower edges no longer line up.
        h->addWidget(new HeroStoryCard(demo(QStringLiteral("global-governance")), 388, true), 7);
        auto *side = new QVBoxLayout;
        side->setSpacing(12);
        auto *a = new StoryCard(demo(QStringLiteral("climate-summit")), {false, std::nullopt, true});
        a->setFixedHeight(188);
        auto *b = new StoryCard(demo(QStringLiteral("ai-future")), {false, std::nullopt, true});
        b->setFixedHeight(188);
        side->addWidget(a);
        side->addWidget(b);
        // A layout cannot be given a fixed width, so the side cards sit in a widget of 264. The
        // hero gets what is left: 928 - 14 - 264 = 650.
        auto *sideBox = new QWidget;
        sideBox->setLayout(side);
        sideBox->setFixedWidth(264);
        h->addWidget(sideBox);
        v->addWidget(row);
    } else {
        v->addWidget(new HeroStoryCard(demo(QStringLiteral("ai-future")), 300, false));
        v->addWidget(new HeroStoryCard(demo(QStringLiteral("climate-summit")), 260, false));
    }

    // A grid as the home shows it: cells 326 high, pictures 166.
    auto *grid = new StoryFeedView;
    StoryFeedGrid spec;
    // Asked with the width the grid really gets. About 928 gives two columns, so the three
    // articles of the wide form fill one row and start a second; 358 gives one column.
    spec.columnsForWidth = [](int w) { return w > 980 ? 3 : (w > 600 ? 2 : 1); };
    spec.cellHeight = width > 720 ? 326 : 360;
    // The wide form sets the picture height to 166; the narrow one passes no height and turns on
    // the last value instead.
    spec.card = StoryCard::Spec{true, width > 720 ? std::optional<qreal>(166) : std::nullopt, width <= 720};
    grid->setGrid(spec);
    // Skips the first three demo articles. mid() returns fewer if the list ends early, so the grid
    // may get shorter but never reads past the end.
    grid->setArticles(demoArticles().mid(3, width > 720 ? 3 : 2));
    v->addWidget(grid);
    return column;
}

QWidget *listSection()
{
    auto *column = new QWidget;
    auto *v = new QVBoxLayout(column);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(10);

    v->addWidget(heading(QStringLiteral("Trending")));
    auto *trending = new SectionCard(14);
    trending->contentLayout()->setSpacing(2);
    const QStringList ids{QStringLiteral("ai-future"), QStringLiteral("global-governance"), QStringLiteral("city-renewal"),
                          QStringLiteral("guilin"), QStringLiteral("climate-summit")};
    // The row is given its position counted from 0, in the order of the ids above.
    for (int i = 0; i < ids.size(); ++i)
        trending->addWidget(new TrendingRow(i, demo(ids.at(i))));
    v->addWidget(trending);

    v->addWidget(heading(QStringLiteral("Search rows (query \"Global\")")));
    auto *rows = new StoryFeedView;
    StoryFeedRows rowSpec;
    // The same word is named in the heading above; keep the two alike, or the picture describes
    // another query than it shows.
    rowSpec.row = StoryRow::Spec{104, true, QStringLiteral("Global")};
    rowSpec.trailingIcon = QStringLiteral("chevron_right");
    rows->setRows(rowSpec);
    // The last of these, economy-outlook, is the id that initTestCase reports as saved, so the
    // offline badge can be seen in this list.
    rows->setArticles({demo(QStringLiteral("global-governance")), demo(QStringLiteral("global-trade")),
                       demo(QStringLiteral("economy-outlook"))});
    v->addWidget(rows);
    return column;
}

QWidget *miscSection()
{
    auto *column = new QWidget;
    auto *v = new QVBoxLayout(column);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(10);
    v->addWidget(heading(QStringLiteral("Related, meta, empty state, loading, fallback tile")));
    QList<QWidget *> related{new RelatedStoryCard(demo(QStringLiteral("space-mission"))),
                             new RelatedStoryCard(demo(QStringLiteral("rail-network")))};
    auto *tile = new NewsImage(QString(), QString(), QStringLiteral("no picture"));
    tile->setFixedSize(160, 100);
    tile->setCornerRadius(14);
    related.append(tile);
    // Aligned at the top instead of the strip's usual middle, so cards and tile share an upper
    // edge even when their heights differ.
    v->addWidget(strip(related, Qt::AlignTop));

    // A story card in a list: its height follows its width (compact: picture 1.6 : 1).
    auto *listCard = new StoryCard(demo(QStringLiteral("guilin")), {true, std::nullopt, true});
    // The stretches of 3 and 1 give the card about three quarters of the column, around 330 of
    // 440, so its height has to follow a width smaller than the column's.
    auto *narrow = new QWidget;
    auto *cardRow = new QHBoxLayout(narrow);
    cardRow->setContentsMargins(0, 0, 0, 0);
    cardRow->addWidget(listCard, 3);
    cardRow->addStretch(1);
    v->addWidget(narrow);

    auto *card = new SectionCard;
    card->addWidget(new StoryMeta(demo(QStringLiteral("global-governance")), {false, true, false}));
    // The sample contains literal tags and the query is written in lower case against a capital
    // AI, so the picture shows both the tags as text and how the match treats case.
    card->addWidget(new HighlightedText(QStringLiteral("Markup stays text: <b>bold</b> & <i>AI</i> in the title"),
                                        QStringLiteral("ai"), ThemeController::current().textStyle(TextRole::TitleMedium)));
    card->addWidget(new FeedLoadingIndicator(QStringLiteral("Loading…")));
    v->addWidget(card);

    v->addWidget(new EmptyState({QStringLiteral("bookmark"), QStringLiteral("No saved stories yet"),
                                 QStringLiteral("Tap the bookmark on any story to keep it here."),
                                 QStringLiteral("Browse stories")},
                                [] {}));
    return column;
}

// Builds a whole page for one window width and returns it without a parent; the scroll area that
// receives it becomes its owner. Above 900 there are two columns, otherwise all sections stand in
// one.
QWidget *sheet(int width)
{
    auto *page = new QWidget;
    page->setAutoFillBackground(true);
    QPalette palette = page->palette();
    palette.setColor(QPalette::Window, ThemeController::current().scaffoldBackground());
    page->setPalette(palette);
    if (width > 900) {
        auto *h = new QHBoxLayout(page);
        h->setContentsMargins(24, 20, 24, 20);
        h->setSpacing(24);
        auto *left = new QVBoxLayout;
        left->setSpacing(18);
        left->addWidget(elementsSection());
        // Takes off the two side margins and the gap between the columns, 24 each, and the right
        // column: 1440 - 72 - 440 = 928. The numbers repeat those set on the layout and on
        // rightBox, so they must change together.
        left->addWidget(heroSection(width - 24 * 3 - 440));
        // The stretch takes up the spare height, so the shorter column stays at the top instead of
        // spreading its sections apart.
        left->addStretch();
        auto *right = new QVBoxLayout;
        right->setSpacing(18);
        right->addWidget(listSection());
        right->addWidget(miscSection());
        right->addStretch();
        h->addLayout(left, 1);
        auto *rightBox = new QWidget;
        rightBox->setLayout(right);
        rightBox->setFixedWidth(440);
        h->addWidget(rightBox);
    } else {
        auto *v = new QVBoxLayout(page);
        v->setContentsMargins(16, 16, 16, 16);
        v->setSpacing(18);
        v->addWidget(elementsSection());
        // The 32 is the two side margins of 16, so a 390 window leaves 358.
        v->addWidget(heroSection(width - 32));
        v->addWidget(listSection());
        v->addWidget(miscSection());
        v->addStretch();
    }
    return page;
}

// Paints until the pictures have arrived: two grabs in a row the same, or a few seconds.
QImage settledGrab(QWidget *widget)
{
    // The qualified name calls the shared helper and not this function again. Options not named
    // here keep their defaults.
    return uitest::settledGrab(widget, {.intervalMs = 60});
}

} // namespace

class TestScreenshotsCards : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void sheets_data();
    void sheets();

};

void TestScreenshotsCards::initTestCase()
{
    registerBundledFonts();
    QVERIFY(!uitest::screenshotDir().isEmpty());
    // One demo article saved for offline reading, so its badge shows.
    OfflineStatus::instance()->setSource(nullptr, [](const QString &id) { return id == u"economy-outlook"; });
}

void TestScreenshotsCards::sheets_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QSize>("window");
    QTest::addColumn<QString>("language");
    QTest::newRow("light-1440") << false << QSize(1440, 940) << QStringLiteral("en");
    QTest::newRow("dark-1440") << true << QSize(1440, 940) << QStringLiteral("en");
    QTest::newRow("light-390") << false << QSize(390, 844) << QStringLiteral("en");
    QTest::newRow("dark-390") << true << QSize(390, 844) << QStringLiteral("en");
    // The rows do not depend on each other, so each can be run alone.
    QTest::newRow("light-1440-zh") << false << QSize(1440, 940) << QStringLiteral("zh-CN");
}

void TestScreenshotsCards::sheets()
{
    QFETCH(bool, dark);
    QFETCH(QSize, window);
    QFETCH(QString, language);

    // Declared before the scroll area and so destroyed after it: the theme outlives the widgets it
    // is attached to.
    ThemeController theme;
    // Has to come before sheet(), whose builders read fonts and colours from the current theme as
    // they run.
    uitest::useTheme(theme, dark);

    QScrollArea area;
    area.setFrameShape(QFrame::NoFrame);
    // The page follows the width of the viewport, and with no frame and no horizontal bar that is
    // the window's full width. The height computed further down relies on this.
    area.setWidgetResizable(true);
    area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Qt passes a locale from parent to child, so the page receives it when it is put into the
    // area. Texts written as literals in the builders stay English.
    area.setLocale(AppLanguage::fromCode(language).locale());
    theme.attach(&area);
    area.setWidget(sheet(window.width()));
    area.resize(window);
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));

    const QString name = QStringLiteral("cards-%1").arg(QString::fromLatin1(QTest::currentDataTag()));
    const QImage shot = settledGrab(&area);
    QCOMPARE(shot.size(), window);
    QVERIFY(uitest::saveScreenshot(shot, name + QStringLiteral(".png")));

    // The whole sheet, for the narrow sizes whose window shows only its top.
    QWidget *content = area.widget();
    // heightForWidth gives -1 when the layout's height does not depend on its width; the size hint
    // is used then.
    const int full = content->heightForWidth(window.width()) > 0 ? content->heightForWidth(window.width())
                                                                   : content->sizeHint().height();
    if (full > window.height()) {
        // The window is made as tall as the page, so one grab holds all of it. It has to settle
        // again, because cards that were below the edge are painted now. For light-390 this adds
        // cards-light-390-full.png to cards-light-390.png.
        area.resize(window.width(), full);
        QImage whole = settledGrab(&area);
        QVERIFY(uitest::saveScreenshot(whole, name + QStringLiteral("-full.png")));
        if (window.width() < 600) {
            // The tall narrow sheet cut into columns side by side, easier to look at in one piece.
            QVERIFY(uitest::saveScreenshot(uitest::sideBySide(whole, window.width(), 1300),
                                           name + QStringLiteral("-tiles.png")));
        }
    }
}

QTEST_MAIN(TestScreenshotsCards)
#include "tst_screenshots_cards.moc"
