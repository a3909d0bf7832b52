/*
 * Builds and runs the reading page of one article: a toolbar, a progress line, a scrolling column
 * and the read-aloud bar. Drawing functions both measure and paint through Block, reading the
 * application state as they go. A change of state passes through scheduleRefresh() to refresh(),
 * which repaints the blocks or, when shapeKey() differs, rebuilds the column. The first frame
 * holds the upper blocks; paintEvent() then posts the building of the lower ones and start(),
 * which loads the voice. park() and resume() let a hidden screen be kept and started afresh.
 */
#include "article_screen.h"
#include "core/widgets/plain_tooltip.h"

#include "article_body.h"
#include "article_comments.h"
#include "article_share.h"
#include "article_video.h"

#include "core/l10n/l10n.h"
#include "core/state/app_state.h"
#include "core/state/read_aloud_controller.h"
#include "core/widgets/category_color.h"
#include "core/widgets/display_context.h"
#include "core/widgets/icons.h"
#include "core/widgets/news_image.h"
#include "core/widgets/overlay_host.h"
#include "core/widgets/page_stack.h"
#include "core/widgets/painted_text.h"
#include "core/widgets/related_story_card.h"
#include "core/widgets/soft_icon_button.h"
#include "core/widgets/tag_pill.h"
#include "core/widgets/tappable_widget.h"
#include "core/widgets/text_painter.h"
#include "core/widgets/theme_controller.h"
#include "features/account/sign_in_sheet.h"
#include "features/listen/read_aloud_bar.h"
#include "features/shell/width_mode.h"
#include "features/translation/article_translation.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr QRgb kBreakingColor = 0xFFFF5A1F;
constexpr QRgb kSubtitleGrey = 0xFF65758C;

QColor articleBackground() {
    return QColor::fromRgba(ThemeController::current().isDark() ? 0xFF070F1Du : 0xFFF3F7FDu);
}

int windowWidthOf(const QWidget *widget) {
    return windowLogicalWidth(widget);
}

// The print and PDF texts have a table of their own rather than coming from the interface texts.
QString actionLabel(AppLanguage language, const QString &key) {
    static const QHash<QString, QPair<QString, QString>> table = {
        {QStringLiteral("en"), {QStringLiteral("Print article"), QStringLiteral("Export PDF")}},
        {QStringLiteral("zh-CN"), {QStringLiteral("打印文章"), QStringLiteral("导出 PDF")}},
        {QStringLiteral("ru"), {QStringLiteral("Печать статьи"), QStringLiteral("Экспорт PDF")}},
        {QStringLiteral("fr"), {QStringLiteral("Imprimer l’article"), QStringLiteral("Exporter en PDF")}},
        {QStringLiteral("de"), {QStringLiteral("Artikel drucken"), QStringLiteral("PDF exportieren")}},
        {QStringLiteral("es"), {QStringLiteral("Imprimir artículo"), QStringLiteral("Exportar PDF")}},
        {QStringLiteral("hi"), {QStringLiteral("लेख प्रिंट करें"), QStringLiteral("PDF निर्यात करें")}},
        {QStringLiteral("ja"), {QStringLiteral("記事を印刷"), QStringLiteral("PDF を書き出す")}},
        {QStringLiteral("ko"), {QStringLiteral("기사 인쇄"), QStringLiteral("PDF 내보내기")}},
    };
    // A language without a row falls back to English; below, a key other than `print` gives the
    // PDF text.
    const auto row = table.value(language.code(), table.value(QStringLiteral("en")));
    return key == QLatin1String("print") ? row.first : row.second;
}

// A painted block of the column: one function both measures (painter null) and paints it, so the two
// can never disagree. With a tap action it reacts like every other tappable element.
class Block : public TappableWidget {
public:
    using Draw = std::function<qreal(QPainter *, qreal width, const Block &)>;

    Block(Draw draw, std::function<void()> onTap, QWidget *parent)
        : TappableWidget(parent), m_draw(std::move(draw)), m_onTap(std::move(onTap)) {
        setInteractive(bool(m_onTap));
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    bool hasHeightForWidth() const override { return true; }
    // Measuring lays out every text of the block; the layouts ask for the same few widths many times per
    // pass, so the answers are kept until the block is refreshed.
    int heightForWidth(int width) const override {
        const auto known = m_heights.constFind(width);
        if (known != m_heights.cend())
            return *known;
        const int height = int(std::ceil(m_draw(nullptr, width, *this)));
        // A window being dragged asks at ever new widths; dropping all answers once nine are held
        // keeps the table small, at the price of measuring again.
        if (m_heights.size() > 8)
            m_heights.clear();
        m_heights.insert(width, height);
        return height;
    }
    QSize sizeHint() const override {
        // Until a layout has placed the block its width is Qt's default for a new widget (100); measuring
        // there would lay every text out once more at a width it is never shown at, so the height is taken
        // at the column's width, which the layout asks for anyway.
        const int w = width() > 0 ? width() : 600;
        return {w, heightForWidth(testAttribute(Qt::WA_Resized) ? w : ArticleScreen::kColumnWidth)};
    }
    QSize minimumSizeHint() const override { return {60, 0}; }
    // Needed whenever text, language, theme or window width may have changed what m_draw returns.
    // The heights go first, since updateGeometry() makes the layout ask for them again; update()
    // repaints even when the height stays the same.
    void refresh() {
        m_heights.clear();
        updateGeometry();
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        m_draw(&painter, width(), *this);
    }
    void onTap() override {
        if (m_onTap)
            m_onTap();
    }
    void changeEvent(QEvent *event) override {
        if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange)
            refresh();
        TappableWidget::changeEvent(event);
    }

private:
    Draw m_draw;
    std::function<void()> m_onTap;
    mutable QHash<int, int> m_heights; // width -> height since the last refresh
};

void paintBox(QPainter *painter, const QRectF &rect, qreal radius, const QColor &fill, const QColor &border) {
    // A one-pixel border inside `rect`; its outer edge is rounded by radius + 0.5, as a stroke along the
    // outline half a pixel in would be.
    ThemeController::current().paintRoundedBox(painter, rect, radius + 0.5, fill, border, 1);
}

// The picture keeps its aspect ratio as the column narrows and widens.
class CoverBox : public QWidget {
public:
    CoverBox(const NewsArticle &article, const QString &label, QWidget *parent) : QWidget(parent) {
        m_image = new NewsImage(article.coverAsset(), article.imageUrl(), label, this);
        m_image->setCornerRadius(22);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    bool hasHeightForWidth() const override { return true; }
    // The window's width picks the shape, while the widget's own width sets the size: at 640 wide
    // the picture is 400 high in a compact window and 340 otherwise. A change of window width
    // alone does not make the layout ask again, so followWindowWidth() calls updateGeometry() on
    // the cover.
    int heightForWidth(int width) const override {
        const bool compact = windowWidthOf(this) < ArticleScreen::kCompactBelow;
        return int(std::round(width / (compact ? 1.6 : 32.0 / 17.0)));
    }
    QSize sizeHint() const override { return {600, heightForWidth(600)}; }

protected:
    void resizeEvent(QResizeEvent *) override { m_image->setGeometry(rect()); }

private:
    NewsImage *m_image;
};

// The meta line's entries: an icon and a text, or the offline badge.
struct MetaEntry {
    QString icon;
    QString text;
    bool badge = false;
};

// `y` is the running top of the next part and advances the same way with and without a painter, so
// the value returned is the painted height. A part added here must move `y` outside the painter
// checks, or the layout and the painting drift apart.
qreal drawHeading(QPainter *painter, qreal width, const Block &block, AppState &state, const NewsArticle &article) {
    const AppLanguage language = state.language();
    const L10n texts(language);
    const AppTheme &theme = ThemeController::current();
    const ArticleText &text = article.textFor(language);
    qreal y = 0;

    // Pills.
    QList<TagPill::Spec> pills;
    const QColor color = categoryColor(article.category());
    pills.append({texts.t(article.category().labelKey()), color, true, QString()});
    if (!article.subcategoryName().isEmpty())
        pills.append({article.subcategoryName(), color, false, QString()});
    if (article.breaking())
        pills.append({texts.t(QStringLiteral("breaking")), QColor::fromRgba(kBreakingColor), true, QString()});
    qreal x = 0;
    qreal rowHeight = 0;
    for (const TagPill::Spec &pill : pills) {
        const QSizeF size = TagPill::measure(pill);
        if (painter)
            TagPill::paint(painter, QPointF(x, y), pill);
        x += size.width() + 8;
        rowHeight = std::max(rowHeight, size.height());
    }
    if (article.audioAvailable()) {
        const TagPill::Spec listen{texts.t(QStringLiteral("listen")), display::brandBlue(), false,
                                   QStringLiteral("graphic_eq")};
        const QSizeF size = TagPill::measure(listen);
        // The listen pill sits at the right edge, but never left of where the other pills end: at
        // width 600 and 90 wide it starts at 510, or at 530 when the others reach that far.
        if (painter)
            TagPill::paint(painter, QPointF(std::max(x, width - size.width()), y), listen);
        rowHeight = std::max(rowHeight, size.height());
    }
    y += rowHeight + 16;

    // Title, by the window's width.
    const int windowWidth = windowWidthOf(&block);
    // Steps with the window, not with `width`, so the title changes size even while the column
    // stays at its widest. titlePixelSize() repeats these steps and has to change with them.
    const qreal titlePx = windowWidth < 500 ? 30 : (windowWidth < 1000 ? 38 : 44);
    TextStyle titleStyle =
        display::styleAt(TextRole::DisplaySmall, titlePx, QFont::ExtraBold, 1.13, display::strongText(theme));
    titleStyle.letterSpacing = -0.8;
    titleStyle.font.setLetterSpacing(QFont::AbsoluteSpacing, -0.8);
    const TextPainter title(text.title, titleStyle);
    if (painter)
        title.paint(painter, QPointF(0, y), width);
    y += title.heightForWidth(width);

    if (text.subtitle && !text.subtitle->isEmpty()) {
        y += 12;
        const TextPainter subtitle(
            *text.subtitle, display::styleAt(TextRole::BodyLarge, 16, QFont::Normal, 1.5, QColor::fromRgba(kSubtitleGrey)));
        if (painter)
            subtitle.paint(painter, QPointF(0, y), width);
        y += subtitle.heightForWidth(width);
    }
    y += 16;

    // Meta line, wrapping: 12 between entries, 7 between lines.
    QList<MetaEntry> entries;
    entries.append({QStringLiteral("public"), article.source()});
    if (state.isOffline(article.id()))
        entries.append({QString(), texts.t(QStringLiteral("offline")), true});
    entries.append({QStringLiteral("schedule"), texts.shortDate(article.publishedAt()) + QStringLiteral(" · ") +
                                                    texts.timeAgo(article.publishedAt())});
    entries.append({QStringLiteral("visibility"),
                    article.formattedViews(language) + QLatin1Char(' ') + texts.t(QStringLiteral("views"))});
    entries.append({QStringLiteral("newspaper"),
                    texts.t(QStringLiteral("readTime"),
                            {{QStringLiteral("n"), QString::number(article.readMinutes(language))}})});
    const QColor grey = display::grey(theme);
    const TextStyle metaStyle = display::styleAt(TextRole::BodySmall, 12.5, QFont::Medium, 1.3, grey);
    const TextStyle badgeStyle =
        display::styleAt(TextRole::LabelSmall, 11, QFont::Bold, 1.2, display::brandBlue());
    const qreal lineH = 22;
    x = 0;
    for (const MetaEntry &entry : entries) {
        TextPainter label(entry.text, entry.badge ? badgeStyle : metaStyle);
        const qreal textW = label.naturalWidth();
        // A badge has 8 of padding on both sides; other entries have a 14 wide icon and a gap of 4
        // before the text.
        const qreal w = entry.badge ? textW + 16 : 18 + textW;
        if (x > 0 && x + w > width) {
            x = 0;
            y += lineH + 7;
        }
        if (painter) {
            if (entry.badge) {
                paintBox(painter, QRectF(x, y, w, lineH), lineH / 2, display::withAlpha(display::brandBlue(), 0.08),
                         QColor());
                label.paint(painter, QRectF(x + 8, y, textW + 1, lineH), Qt::AlignVCenter);
            } else {
                Icons::paint(painter, QRectF(x, y + 4, 14, 14), entry.icon, grey);
                label.paint(painter, QRectF(x + 18, y, textW + 1, lineH), Qt::AlignVCenter);
            }
        }
        x += w + 12;
    }
    // `y` is still the top of the last line, so its height is added here once. The entries are
    // never empty, as four of them are added without a condition.
    y += lineH + 18;
    if (painter)
        painter->fillRect(QRectF(0, y, width, 1), theme.colors().line);
    return y + 1;
}

qreal drawSourceNotice(QPainter *painter, qreal width, const AppState &state, const NewsArticle &article) {
    const L10n texts(state.language());
    const AppTheme &theme = ThemeController::current();
    const qreal pad = 16;
    const qreal textX = pad + 30;
    // A very narrow width would make this negative; 1 keeps a usable width for the text layout.
    const qreal textW = std::max<qreal>(1, width - textX - pad);
    TextPainter line(texts.t(QStringLiteral("source")) + QStringLiteral(" · ") + article.source(),
                     display::styleAt(TextRole::BodyMedium, 14, QFont::Normal, 1.4, display::strongText(theme)));
    TextHighlight bold;
    // The source name ends the line, so its start is counted from the end: `Source · Daily` has 14
    // characters, the name 5, which gives 9. Other wording after the name would move the bold run
    // off it.
    bold.start = int(line.text().size() - article.source().size());
    bold.length = int(article.source().size());
    bold.weight = QFont::Bold;
    line.setHighlights({bold});
    const TextPainter note(texts.t(QStringLiteral("syndicatedNote")),
                           display::styleAt(TextRole::BodySmall, 12, QFont::Normal, 1.45, display::grey(theme)));
    const qreal h = pad + line.heightForWidth(textW) + 4 + note.heightForWidth(textW) + pad;
    if (painter) {
        paintBox(painter, QRectF(0, 0, width, h), 16, QColor(), theme.colors().line);
        Icons::paint(painter, QRectF(pad, pad, 20, 20), QStringLiteral("verified"), display::brandBlue());
        line.paint(painter, QPointF(textX, pad), textW);
        note.paint(painter, QPointF(textX, pad + line.heightForWidth(textW) + 4), textW);
    }
    return h;
}

qreal drawTranslationCard(QPainter *painter, qreal width, const Block &block, const AppState &state) {
    const L10n texts(state.language());
    const AppTheme &theme = ThemeController::current();
    const qreal pad = 18;
    const qreal textX = pad + 52;
    const qreal textW = std::max<qreal>(1, width - textX - pad - 30);
    const TextPainter title(texts.t(QStringLiteral("translateArticle")),
                            display::styleAt(TextRole::TitleMedium, 16, QFont::Bold, 1.3, display::strongText(theme)));
    const TextPainter line(texts.t(QStringLiteral("translateSubtitle")),
                           display::styleAt(TextRole::BodySmall, 13, QFont::Normal, 1.4, display::grey(theme)));
    const qreal textH = title.heightForWidth(textW) + 3 + line.heightForWidth(textW);
    // The icon tile sets the least height: 18 + 40 + 18 = 76, however short the texts are.
    const qreal h = pad + std::max<qreal>(40, textH) + pad;
    if (painter) {
        paintBox(painter, QRectF(0, 0, width, h), 20,
                 block.isHovered() ? display::withAlpha(display::brandBlue(), 0.10)
                                   : display::withAlpha(display::brandBlue(), 0.06),
                 display::withAlpha(display::brandBlue(), 0.22));
        paintBox(painter, QRectF(pad, (h - 40) / 2, 40, 40), 12, display::brandBlue(), QColor());
        Icons::paint(painter, QRectF(pad + 9, (h - 40) / 2 + 9, 22, 22), QStringLiteral("translate"), Qt::white);
        // Text shorter than the tile is centred beside it; taller text fills the space between the
        // paddings.
        const qreal top = (h - textH) / 2;
        title.paint(painter, QPointF(textX, top), textW);
        line.paint(painter, QPointF(textX, top + title.heightForWidth(textW) + 3), textW);
        Icons::paint(painter, QRectF(width - pad - 22, (h - 22) / 2, 22, 22), QStringLiteral("arrow_forward"),
                     display::brandBlue());
    }
    return h;
}

// One of the two buttons under the translation card.
qreal drawActionButton(QPainter *painter, qreal width, const Block &block, bool filled, const QString &icon,
                       bool iconFilled, const QString &label, const QColor &textColor) {
    // The height is fixed, so measuring needs no text layout.
    const qreal h = 48;
    if (!painter)
        return h;
    const AppTheme &theme = ThemeController::current();
    const QRectF box(0, 0, width, h);
    if (filled)
        paintBox(painter, box, 14, block.isHovered() ? display::brandBlue().darker(110) : display::brandBlue(), QColor());
    else
        paintBox(painter, box, 14, block.isHovered() ? display::withAlpha(display::brandBlue(), 0.06) : QColor(),
                 theme.colors().line);
    TextPainter text(label, display::styleAt(TextRole::LabelLarge, 14, QFont::Bold, 1.2, textColor));
    const qreal textW = text.naturalWidth() + 1;
    // Icon, gap and label are centred as one group: 200 wide with a label of 72 makes a total of
    // 100 and an x of 50. At least 8 stays free on the left, and the label's rectangle is limited
    // to leave 8 on the right.
    const qreal total = 20 + 8 + textW;
    const qreal x = std::max<qreal>(8, (width - total) / 2);
    Icons::paint(painter, QRectF(x, (h - 20) / 2, 20, 20), icon, textColor, iconFilled);
    text.paint(painter, QRectF(x + 28, 0, std::min(textW, width - x - 36), h), Qt::AlignVCenter);
    return h;
}

qreal drawNavCard(QPainter *painter, qreal width, const Block &block, const QString &label, const QString &title,
                  bool alignEnd) {
    const AppTheme &theme = ThemeController::current();
    const qreal pad = 16;
    const qreal textW = std::max<qreal>(1, width - 2 * pad);
    TextStyle labelStyle = display::styleAt(TextRole::LabelSmall, 11, QFont::ExtraBold, 1.2, display::brandBlue());
    labelStyle.letterSpacing = 1.2;
    labelStyle.font.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    TextPainter top(label.toUpper(), labelStyle);
    TextPainter name(title, display::styleAt(TextRole::BodyMedium, 11.5, QFont::DemiBold, 1.4, display::strongText(theme)));
    name.setMaxLines(2);
    const Qt::Alignment align = alignEnd ? Qt::AlignRight : Qt::AlignLeft;
    top.setAlignment(align);
    name.setAlignment(align);
    const qreal h = pad + top.heightForWidth(textW) + 6 + name.heightForWidth(textW) + pad;
    if (painter) {
        paintBox(painter, QRectF(0, 0, width, h), 16,
                 block.isHovered() ? display::withAlpha(display::brandBlue(), 0.05) : QColor(), theme.colors().line);
        top.paint(painter, QPointF(pad, pad), textW);
        name.paint(painter, QPointF(pad, pad + top.heightForWidth(textW) + 6), textW);
    }
    return h;
}

// Matches by id, since the feed may hold another record of the same story than the one shown.
// Nothing is returned when the story is not in the feed, and the callers then offer no neighbour.
std::optional<int> positionInOrder(const NewsArticle &article, const QList<NewsArticle> &order) {
    for (int i = 0; i < order.size(); ++i)
        if (order.at(i).id() == article.id())
            return i;
    return std::nullopt;
}

// Every article screen alive, parked or not: a screen closing while another one shows the same story (the
// shell makes the page again when the window crosses a width limit) leaves that story's voice playing.
QList<const ArticleScreen *> &liveScreens() {
    // One list for the whole program, filled by the constructor and emptied by the destructor. It
    // owns nothing, and like the widgets it belongs to the GUI thread.
    static QList<const ArticleScreen *> screens;
    return screens;
}

} // namespace

// The parts are made in an order that others lean on: the toolbar before the column for the focus
// chain, the comments before buildColumn(), which handles them, and the read-aloud bar after it,
// since the neighbours it offers are found there. The connection to AppState comes last, when all
// parts exist.
ArticleScreen::ArticleScreen(AppState &state, const NewsArticle &article, bool embedded,
                             std::function<void()> onBack, QWidget *parent)
    : QWidget(parent), m_state(state), m_article(article), m_embedded(embedded), m_onBack(std::move(onBack)) {
    setObjectName(QStringLiteral("articleScreen"));
    liveScreens().append(this);
    m_readAloud = &m_state.readAloud();
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // Toolbar.
    m_toolbar = new QWidget(this);
    m_toolbar->setObjectName(QStringLiteral("articleToolbar"));
    auto *bar = new QHBoxLayout(m_toolbar);
    bar->setContentsMargins(14, 10, 14, 10);
    bar->setSpacing(8);
    // An embedded screen without onBack has nowhere to go back to, so m_back stays null and its
    // users check for that.
    if (m_onBack || !m_embedded) {
        const QString tip = L10n(m_state.language()).t(QStringLiteral("back"));
        m_back = new SoftIconButton({QStringLiteral("arrow_back"), 40, tip, QColor(), false}, [this] { goBack(); },
                                    m_toolbar);
        bar->addWidget(m_back);
    }
    if (m_embedded) {
        m_breadcrumb = new Block(
            [this](QPainter *painter, qreal width, const Block &) -> qreal {
                const qreal h = 40;
                if (!painter)
                    return h;
                const AppTheme &theme = ThemeController::current();
                const QColor grey = display::grey(theme);
                TextPainter story(L10n(m_state.language()).t(QStringLiteral("story")),
                                  display::styleAt(TextRole::LabelLarge, 13, QFont::Bold, 1.2, grey));
                // The word gives way to the width, then the title gets what is left after a 16
                // wide chevron with 4 on both sides.
                const qreal storyW = std::min(story.naturalWidth() + 1, width);
                story.paint(painter, QRectF(0, 0, storyW, h), Qt::AlignVCenter);
                Icons::paint(painter, QRectF(storyW + 4, (h - 16) / 2, 16, 16), QStringLiteral("chevron_right"), grey);
                TextPainter title(m_article.textFor(m_state.language()).title,
                                  display::styleAt(TextRole::LabelLarge, 13, QFont::DemiBold, 1.2,
                                                   display::strongText(theme)));
                title.setMaxLines(1);
                const qreal x = storyW + 24;
                if (width > x)
                    title.paint(painter, QRectF(x, 0, width - x, h), Qt::AlignVCenter);
                return h;
            },
            {}, m_toolbar);
        bar->addWidget(m_breadcrumb, 1);
        bar->addStretch(1);
    } else {
        m_breadcrumb = new Block(
            [this](QPainter *painter, qreal width, const Block &) -> qreal {
                const qreal h = 40;
                if (painter) {
                    TextPainter story(L10n(m_state.language()).t(QStringLiteral("story")),
                                      display::styleAt(TextRole::TitleSmall, 14, QFont::Bold, 1.2,
                                                       display::strongText(ThemeController::current())));
                    story.setAlignment(Qt::AlignHCenter);
                    story.paint(painter, QRectF(0, 0, width, h), Qt::AlignVCenter);
                }
                return h;
            },
            {}, m_toolbar);
        bar->addWidget(m_breadcrumb, 1);
    }
    outer->addWidget(m_toolbar);
    // Made before the column, so that they come before it in the focus chain.
    buildToolbarActions();

    // Reading progress.
    m_progressLine = new Block(
        [this](QPainter *painter, qreal width, const Block &) -> qreal {
            // Drawn from m_progress each time, so a scroll needs no more than update(). The
            // drawing reports 2.5, while the fixed height of 3 gives the line whole pixels.
            if (painter)
                painter->fillRect(QRectF(0, 0, width * m_progress, 2.5), display::brandBlue());
            return 2.5;
        },
        {}, this);
    m_progressLine->setObjectName(QStringLiteral("readingProgress"));
    m_progressLine->setFixedHeight(3);
    outer->addWidget(m_progressLine);

    // The scrolling column.
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Made inside the viewport: a column moved in by setWidget would be styled a second time.
    auto *page = new QWidget(m_scroll->viewport());
    page->setObjectName(QStringLiteral("articlePage"));
    auto *centre = new QHBoxLayout(page);
    centre->setContentsMargins(28, 18, 28, 48);
    m_column = new QWidget(page);
    m_column->setMaximumWidth(kColumnWidth);
    m_columnLayout = new QVBoxLayout(m_column);
    m_columnLayout->setContentsMargins(0, 0, 0, 0);
    m_columnLayout->setSpacing(18);
    centre->addStretch(1);
    // With 100 against 1 and 1 the column takes nearly all of the width until it reaches
    // kColumnWidth; beyond that the two stretches share the rest and keep it centred.
    centre->addWidget(m_column, 100);
    centre->addStretch(1);
    // Its list is asked for at once, but the card stays out of the column until the blocks below the body
    // are put in place: a child, even a hidden one, would be styled with the column when that is first
    // measured.
    m_comments = new ArticleComments(m_state, m_article, nullptr);
    m_comments->setObjectName(QStringLiteral("comments"));
    // Handed over while still nearly empty: the scroll area measures what it is given at once, and the full
    // column is measured when it is first laid out anyway.
    m_scroll->setWidget(page);
    buildColumn();
    // QScrollArea::setWidget() turns this on; it goes off again so that the colour filled in
    // paintEvent() shows through.
    page->setAutoFillBackground(false);
    m_scroll->viewport()->setAutoFillBackground(false);
    outer->addWidget(m_scroll, 1);
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &ArticleScreen::onScroll);

    m_readAloudBar = new ReadAloudBar(m_state, m_article, this);
    outer->addWidget(m_readAloudBar);
    // buildColumn() has made this call too, but before there was a bar to give the neighbours to.
    wireReadAloudNeighbours();

    updateToolbarWidth();
    keepFocusOrder();
    // A change while the screen is parked is noted as well: refresh() sees that it is hidden and
    // puts the work off.
    connect(&m_state, &AppState::changed, this, &ArticleScreen::scheduleRefresh);
}

ArticleScreen::~ArticleScreen() {
    // Until the lower blocks are made the comments card has no parent, so no widget would delete
    // it.
    if (!m_comments->parent())
        delete m_comments;
    // Taken out before the search below, or this screen would find itself and leave the voice
    // playing.
    liveScreens().removeOne(this);
    // Closing the page, switching tab or going home stops the voice; nothing resumes it by itself. A screen
    // put aside paused when it went out of sight: what plays now belongs to another one. So does the voice
    // of a story that another screen, made in this one's place, goes on showing.
    const bool storyStaysShown = std::any_of(liveScreens().cbegin(), liveScreens().cend(), [this](const ArticleScreen *other) {
        return !other->m_parked && other->m_article.id() == m_article.id();
    });
    if (m_readAloud && !m_parked && !storyStaysShown)
        m_readAloud->pause();
}

// Makes all five buttons anew, since icon, tooltip and colour are handed over at construction.
// Runs from the constructor, then from refresh() when the language, the column's shape or the
// saved mark has changed.
void ArticleScreen::buildToolbarActions() {
    const AppLanguage language = m_state.language();
    const L10n texts(language);
    const bool bookmarked = m_state.isBookmarked(m_article.id());
    auto *bar = static_cast<QHBoxLayout *>(m_toolbar->layout());
    // Copied before the members are overwritten. On the first run the pointers are null; the loop
    // skips them and deleting null does nothing.
    const std::array<SoftIconButton *, 5> old{m_print, m_pdf, m_translate, m_save, m_share};
    m_print = new SoftIconButton({QStringLiteral("print"), 40, actionLabel(language, QStringLiteral("print")), QColor(), false},
                                 [this] { printArticle(this, m_state, m_article); }, m_toolbar);
    m_pdf = new SoftIconButton(
        {QStringLiteral("picture_as_pdf"), 40, actionLabel(language, QStringLiteral("exportPdf")), QColor(), false},
        [this] { exportArticlePdf(this, m_state, m_article); }, m_toolbar);
    m_translate = new SoftIconButton(
        {QStringLiteral("translate"), 40, texts.t(QStringLiteral("translateArticle")), QColor(), false},
        [this] { openArticleTranslation(this, m_state, m_article); }, m_toolbar);
    m_save = new SoftIconButton({QStringLiteral("bookmark"), 40, texts.t(QStringLiteral("save")),
                                 bookmarked ? display::brandBlue() : QColor(), bookmarked},
                                [this] { toggleSave(); }, m_toolbar);
    m_save->setObjectName(QStringLiteral("saveButton"));
    m_share = new SoftIconButton({QStringLiteral("share"), 40, texts.t(QStringLiteral("share")), QColor(), false},
                                 [this] { shareArticle(this, m_state, m_article); }, m_toolbar);
    const std::array<SoftIconButton *, 5> made{m_print, m_pdf, m_translate, m_save, m_share};
    // Shown (or kept out of sight) at once, not a turn later: a button that takes the focus must show.
    const bool wide = windowWidthOf(this) >= kPrintFrom;
    for (size_t i = 0; i < made.size(); ++i) {
        bar->addWidget(made[i]);
        made[i]->setVisible(wide || (made[i] != m_print && made[i] != m_pdf));
        if (!old[i])
            continue;
        // A new button would join the focus chain at its end: it takes the old one's place instead, and the
        // focus when the old one had it (the save button is made anew when the reader presses it).
        QWidget::setTabOrder(old[i], made[i]);
        if (old[i]->hasFocus() && made[i]->isVisibleTo(m_toolbar))
            made[i]->setFocus(old[i]->showsFocus() ? Qt::TabFocusReason : Qt::OtherFocusReason);
    }
    // The old buttons are deleted directly: scheduleRefresh() lets a turn of the event loop pass
    // between a change of state and this rebuild, so a press does not delete the button while its
    // own tap is still running.
    for (SoftIconButton *button : old)
        delete button;
    m_saveShownFilled = bookmarked;
    updateToolbarWidth();
}

// Reads the focus chain as it stands, keeps this screen's own stops, sorts them into screen order
// and links them pair by pair. Has to run after anything that adds or replaces a focusable widget:
// the constructor, buildLowerBlocks() and refresh() call it.
void ArticleScreen::keepFocusOrder() {
    if (!m_scroll || !m_readAloudBar)
        return;
    // Widgets join the window's focus chain in the order they are made, and the blocks below the body are
    // made after the first frame, behind the read-aloud bar: Tab is to follow the screen from the toolbar
    // down the column to the bar at the foot.
    QList<QWidget *> chain;
    QWidget *window = this->window();
    // The chain is a ring through the whole window, so the walk ends when it comes back to the
    // start.
    for (QWidget *w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain()) {
        // A widget with a focus proxy hands its focus on, so it is not a stop of its own.
        if ((w->focusPolicy() & Qt::TabFocus) && !w->focusProxy() && isAncestorOf(w))
            chain.append(w);
    }
    QList<QWidget *> order;
    // Appends the stops found in one part of the screen, in the order they already have there. A
    // null part, such as an absent back button or a spacer in the column, adds nothing, and a stop
    // already taken is not added twice.
    const auto take = [&](QWidget *within) {
        if (!within)
            return;
        for (QWidget *w : std::as_const(chain)) {
            if ((w == within || within->isAncestorOf(w)) && !order.contains(w))
                order.append(w);
        }
    };
    take(m_back);
    for (QWidget *button : {m_print, m_pdf, m_translate, m_save, m_share})
        take(button);
    // Added alone: take(m_scroll) would bring in the whole column in its old order, before the
    // loop below can sort it by layout position.
    if (m_scroll->focusPolicy() & Qt::TabFocus)
        order.append(m_scroll);
    for (int i = 0; i < m_columnLayout->count(); ++i)
        take(m_columnLayout->itemAt(i)->widget());
    take(m_readAloudBar);
    // For the order back, save, share this links back to save, then save to share.
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order.at(i - 1), order.at(i));
}

void ArticleScreen::updateToolbarWidth() {
    if (!m_print)
        return;
    const bool wide = windowWidthOf(this) >= kPrintFrom;
    // True when the two buttons are in the wrong state: hidden while wide, or not hidden while
    // narrow. Otherwise they are not touched, so a plain resize does not set off another layout.
    if (m_print->isHidden() == wide) {
        m_print->setVisible(wide);
        m_pdf->setVisible(wide);
    }
    const bool compact = windowWidthOf(this) < kCompactBelow;
    // m_column is still null on the call from the first buildToolbarActions(); the margins are
    // then set by the later call in the constructor.
    if (auto *centre = m_column ? m_column->parentWidget()->layout() : nullptr) {
        const int side = compact ? 16 : 28;
        if (centre->contentsMargins().left() != side)
            centre->setContentsMargins(side, 18, side, 48);
    }
}

// Order matters here: the video leaves the old body before that is deleted, the comments leave the
// layout, the old children go, then the layout's remaining items. Afterwards the upper blocks are
// made, and the lower ones too unless the first frame is still to come.
void ArticleScreen::buildColumn() {
    // Everything but the comments card and the video is made again: the comments keep their list and typed
    // text, a playing video plays on.
    ArticleVideo *video = m_body ? m_body->takeVideo(m_column) : nullptr;
    m_columnLayout->removeWidget(m_comments);
    // Direct children only: what is nested in them dies with its parent and must not be deleted a
    // second time.
    const QList<QWidget *> old = m_column->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget *child : old)
        if (child != m_comments && child != video)
            delete child;
    m_body = nullptr;
    // Deleted widgets have already left the layout; this clears the spacers and stretches, which
    // would otherwise pile up with each rebuild.
    while (QLayoutItem *item = m_columnLayout->takeAt(0))
        delete item;

    const AppLanguage language = m_state.language();
    const L10n texts(language);
    m_shownLanguage = language.code();
    m_shownShape = shapeKey();
    const ArticleText &text = m_article.textFor(language);

    auto *heading = new Block(
        [this](QPainter *painter, qreal width, const Block &self) {
            return drawHeading(painter, width, self, m_state, m_article);
        },
        {}, m_column);
    heading->setObjectName(QStringLiteral("heading"));
    m_columnLayout->addWidget(heading);

    auto *cover = new CoverBox(m_article, text.title, m_column);
    cover->setObjectName(QStringLiteral("cover"));
    m_columnLayout->addWidget(cover);
    auto *credit = new PaintedText(
        [] { return display::styleAt(TextRole::BodySmall, 9.5, -1, 1.3, display::grey(display::theme())); }, 1,
        m_column);
    credit->setObjectName(QStringLiteral("credit"));
    credit->setText(m_article.source() + QStringLiteral(" · TidraNews ") + language.shortLabel());
    m_columnLayout->addWidget(credit);
    m_columnLayout->addSpacing(-10);

    m_body = new ArticleBody(
        m_state, m_article,
        [this](int index) {
            // The position is set before playing, so the voice begins at the chosen paragraph.
            m_readAloud->seekToParagraph(index);
            m_state.detach(m_readAloud->play());
        },
        m_column, video);
    m_body->setObjectName(QStringLiteral("body"));
    m_columnLayout->addWidget(m_body);
    // Shown now, not when the layout gets round to it: a kept video must not look put away meanwhile.
    if (m_column->isVisible())
        m_body->show();

    // The neighbours come from the feed as it stands now. They are kept so that the bar and the
    // cards built later offer the same two stories.
    m_previous = previousOf(m_article, m_state);
    m_next = nextOf(m_article, m_state);
    wireReadAloudNeighbours();
    // buildLowerBlocks() takes the last item out of the column, so this stretch has to be the last
    // thing added here.
    m_columnLayout->addStretch(1);
    // The first frame shows the top of the article; what stands below the body follows right after it.
    if (!m_lowerPending)
        buildLowerBlocks();
}

void ArticleScreen::buildLowerBlocks() {
    // Cleared first, so that a call to completeColumn() during the building does not start it
    // over.
    m_lowerPending = false;
    // The column ends in a stretch; the blocks go before it.
    if (QLayoutItem *end = m_columnLayout->takeAt(m_columnLayout->count() - 1))
        delete end;
    const AppLanguage language = m_state.language();
    const L10n texts(language);
    const bool shown = m_column->isVisible();
    const auto place = [&](QWidget *block) {
        m_columnLayout->addWidget(block);
        // Added to a column on screen: shown in the frame that lays them out, not a turn later (unless the
        // block hid itself, as the tags do without any).
        if (shown && !(block->isHidden() && block->testAttribute(Qt::WA_WState_ExplicitShowHide)))
            block->show();
    };

    auto *source = new Block(
        [this](QPainter *painter, qreal width, const Block &) {
            return drawSourceNotice(painter, width, m_state, m_article);
        },
        {}, m_column);
    source->setObjectName(QStringLiteral("source"));
    place(source);

    auto *tags = new ArticleTags(m_state, m_article, m_column);
    tags->setObjectName(QStringLiteral("tags"));
    place(tags);

    auto *translation = new Block(
        [this](QPainter *painter, qreal width, const Block &self) {
            return drawTranslationCard(painter, width, self, m_state);
        },
        [this] { openArticleTranslation(this, m_state, m_article); }, m_column);
    translation->setObjectName(QStringLiteral("translation"));
    translation->setNameProvider([this] { return L10n(m_state.language()).t(QStringLiteral("translation")); });
    place(translation);

    auto *actions = new QWidget(m_column);
    actions->setObjectName(QStringLiteral("actions"));
    auto *actionRow = new QHBoxLayout(actions);
    actionRow->setContentsMargins(0, 0, 0, 0);
    actionRow->setSpacing(12);
    auto *saveAction = new Block(
        [this](QPainter *painter, qreal width, const Block &self) {
            // Looked up while drawing, not captured, so after a change of the bookmark a repaint
            // through refresh() is enough to switch icon, label and colour.
            const bool saved = m_state.isBookmarked(m_article.id());
            const L10n l10n(m_state.language());
            return drawActionButton(painter, width, self, false, QStringLiteral("bookmark"), saved,
                                    l10n.t(saved ? QStringLiteral("savedLabel") : QStringLiteral("save")),
                                    saved ? display::brandBlue() : display::strongText(ThemeController::current()));
        },
        [this] { toggleSave(); }, actions);
    saveAction->setObjectName(QStringLiteral("saveAction"));
    saveAction->setNameProvider([this] {
        const bool saved = m_state.isBookmarked(m_article.id());
        return L10n(m_state.language()).t(saved ? QStringLiteral("savedLabel") : QStringLiteral("save"));
    });
    auto *shareAction = new Block(
        [this](QPainter *painter, qreal width, const Block &self) {
            return drawActionButton(painter, width, self, true, QStringLiteral("share"), false,
                                    L10n(m_state.language()).t(QStringLiteral("share")), Qt::white);
        },
        [this] { shareArticle(this, m_state, m_article); }, actions);
    shareAction->setObjectName(QStringLiteral("shareAction"));
    shareAction->setNameProvider([this] { return L10n(m_state.language()).t(QStringLiteral("share")); });
    actionRow->addWidget(saveAction, 1);
    actionRow->addWidget(shareAction, 1);
    place(actions);

    // Related reading.
    const QList<NewsArticle> related = m_state.relatedFor(m_article);
    if (!related.isEmpty()) {
        auto *section = new QWidget(m_column);
        section->setObjectName(QStringLiteral("related"));
        auto *sectionColumn = new QVBoxLayout(section);
        sectionColumn->setContentsMargins(0, 6, 0, 0);
        sectionColumn->setSpacing(12);
        // Can be captured by value: a different set of related stories changes shapeKey(), and the
        // section is rebuilt with a new count.
        const int count = int(related.size());
        auto *header = new Block(
            [this, count](QPainter *painter, qreal width, const Block &) -> qreal {
                const AppTheme &theme = ThemeController::current();
                TextPainter title(L10n(m_state.language()).t(QStringLiteral("related")),
                                  display::styleAt(TextRole::HeadlineSmall, 19, QFont::Bold, 1.25,
                                                   display::strongText(theme)));
                TextPainter number(QString::number(count),
                                   display::styleAt(TextRole::LabelLarge, 13, QFont::DemiBold, 1.2, display::grey(theme)));
                number.setAlignment(Qt::AlignRight);
                const qreal h = title.lineHeightPx();
                if (painter) {
                    // The last 50 pixels belong to the count, so a long title does not run into
                    // it.
                    title.paint(painter, QRectF(0, 0, width - 50, h), Qt::AlignVCenter);
                    number.paint(painter, QRectF(width - 50, 0, 50, h), Qt::AlignVCenter);
                }
                return h;
            },
            {}, section);
        sectionColumn->addWidget(header);
        auto *strip = new QScrollArea(section);
        strip->setObjectName(QStringLiteral("relatedStrip"));
        strip->setFrameShape(QFrame::NoFrame);
        strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        auto *row = new QWidget(strip->viewport());
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->setSpacing(10);
        for (const NewsArticle &story : related) {
            auto *card = new RelatedStoryCard(story, row);
            card->setFixedSize(int(RelatedStoryCard::cardWidth), 216);
            connect(card, &ArticleCard::activated, this, [this](const NewsArticle &chosen) { openRelated(chosen); });
            rowLayout->addWidget(card);
        }
        rowLayout->addStretch(1);
        // Handed over when all cards are in: the strip is not widget-resizable, so the row is
        // sized from its hint at this point.
        strip->setWidget(row);
        row->setAutoFillBackground(false);
        strip->viewport()->setAutoFillBackground(false);
        // Cards of 216 plus the bar, so that a horizontal scroll bar does not cover their lower
        // edge.
        strip->setFixedHeight(216 + strip->horizontalScrollBar()->sizeHint().height());
        sectionColumn->addWidget(strip);
        place(section);
    }

    // Without a parent on the first build only; after that the card stays a child of the column
    // and is just placed again.
    if (!m_comments->parent())
        m_comments->setParent(m_column);
    place(m_comments);

    // Previous and next.
    const std::optional<NewsArticle> &previous = m_previous;
    const std::optional<NewsArticle> &next = m_next;
    if (previous || next) {
        auto *nav = new QWidget(m_column);
        nav->setObjectName(QStringLiteral("prevNext"));
        auto *navRow = new QHBoxLayout(nav);
        navRow->setContentsMargins(0, 0, 0, 0);
        navRow->setSpacing(10);
        auto addCard = [&](const std::optional<NewsArticle> &target, const QString &key, bool alignEnd,
                           const QString &name) {
            // A missing neighbour still takes half of the row, so that a lone `next` card stays on
            // the right.
            if (!target) {
                auto *space = new QWidget(nav);
                space->setObjectName(name + QStringLiteral("Space"));
                navRow->addWidget(space, 1);
                return;
            }
            // A copy, because `target` refers to m_previous or m_next, which the next rebuild
            // overwrites, while the callbacks below outlive this call.
            const NewsArticle chosen = *target;
            auto *card = new Block(
                [this, chosen, key, alignEnd](QPainter *painter, qreal width, const Block &self) {
                    const L10n l10n(m_state.language());
                    return drawNavCard(painter, width, self, l10n.t(key), chosen.textFor(m_state.language()).title,
                                       alignEnd);
                },
                [this, chosen] { openRelated(chosen); }, nav);
            card->setObjectName(name);
            card->setAccessibleRole(QAccessible::Link);
            card->setNameProvider([this, chosen, key] {
                return L10n(m_state.language()).t(key) + QStringLiteral(": ") +
                       chosen.textFor(m_state.language()).title;
            });
            // Aligned to the top, each card keeps its own height when one headline takes a line
            // more than the other.
            navRow->addWidget(card, 1, Qt::AlignTop);
        };
        addCard(previous, QStringLiteral("previous"), false, QStringLiteral("previousCard"));
        addCard(next, QStringLiteral("next"), true, QStringLiteral("nextCard"));
        place(nav);
    }
    m_columnLayout->addStretch(1);
    keepFocusOrder();
}

// Building here changes which widgets exist but not what the screen stands for, which is why const
// callers may set it off.
void ArticleScreen::completeColumn() const {
    // Asked for a block before the screen got round to it: it is made now.
    if (m_lowerPending)
        const_cast<ArticleScreen *>(this)->buildLowerBlocks();
}

void ArticleScreen::wireReadAloudNeighbours() {
    auto *bar = qobject_cast<ReadAloudBar *>(m_readAloudBar);
    if (!bar)
        return;
    // The full player outlives this screen when it moves on to the next story: the actions it still holds
    // until the next screen takes it over must not reach a screen that has gone.
    const auto actionFor = [this](const std::optional<NewsArticle> &story) -> std::function<void()> {
        // At either end of the feed an empty function is handed over, which also replaces an
        // action left from before.
        if (!story)
            return {};
        return [self = QPointer<ArticleScreen>(this), chosen = *story] {
            if (self)
                self->openRelated(chosen);
        };
    };
    bar->setOnPrevious(actionFor(m_previous));
    bar->setOnNext(actionFor(m_next));
}

// Pauses now because the destructor skips that for a parked screen. While hidden, refresh() just
// notes that work is waiting.
void ArticleScreen::park() {
    if (m_readAloud)
        m_readAloud->pause();
    m_parked = true;
    hide();
}

// Brings the screen back as if newly opened. The marks have to be reset before show(): showEvent()
// asks for a new start only if m_started is false, and it catches up on a refresh that was put
// off.
void ArticleScreen::resume() {
    // Moving the bar may call onScroll(), but at 0 percent no reading is reported.
    m_scroll->verticalScrollBar()->setValue(0);
    m_progress = 0.0;
    // Reports count from the start again; an old value of 80 would keep them quiet until 90.
    m_reportedPercent = 0;
    m_progressLine->update();
    m_started = false;
    m_parked = false;
    // The comments card keeps what the reader typed; its list is asked for again, as a new screen would.
    m_state.detach(m_comments->load());
    show();
    if (auto *bar = qobject_cast<ReadAloudBar *>(m_readAloudBar))
        bar->claimController();
}

// Finds blocks by object name, and builds pending lower blocks first, so a caller does not miss
// one by asking early. Apart from the comments card, a name that is not a direct child of the
// column gives null, such as `saveAction` inside `actions`.
QWidget *ArticleScreen::block(const QString &name) const {
    completeColumn();
    if (name == QLatin1String("comments"))
        return m_comments;
    return m_column->findChild<QWidget *>(name, Qt::FindDirectChildrenOnly);
}

QString ArticleScreen::titleText() const {
    return m_article.textFor(m_state.language()).title;
}

QStringList ArticleScreen::paragraphTexts() const {
    QStringList out;
    if (m_body)
        for (const ArticleParagraphs *run : m_body->runs())
            out += run->paragraphs();
    return out;
}

qreal ArticleScreen::titlePixelSize() const {
    const int windowWidth = windowWidthOf(this);
    // The same steps as in drawHeading(): 38 for a window 800 wide. The size is read back from the
    // finished style, so whatever styleAt() does to it is included.
    const qreal px = windowWidth < 500 ? 30 : (windowWidth < 1000 ? 38 : 44);
    return display::styleAt(TextRole::DisplaySmall, px, QFont::ExtraBold, 1.13).fontSize;
}

// With a feed of A, B, C the story before B is A; A itself and a story not in the feed have none.
std::optional<NewsArticle> ArticleScreen::previousOf(const NewsArticle &article, const AppState &state) {
    const QList<NewsArticle> order = state.repository().feed(state.language());
    const std::optional<int> at = positionInOrder(article, order);
    if (!at || *at < 1)
        return std::nullopt;
    return order.at(*at - 1);
}

std::optional<NewsArticle> ArticleScreen::nextOf(const NewsArticle &article, const AppState &state) {
    const QList<NewsArticle> order = state.repository().feed(state.language());
    const std::optional<int> at = positionInOrder(article, order);
    if (!at || *at + 1 >= order.size())
        return std::nullopt;
    return order.at(*at + 1);
}

// Records the read first, then goes one of two ways: from kCompactBelow on, the application state
// opens the story; below that a new page replaces the one on top of the stack.
void ArticleScreen::openRelated(const NewsArticle &article) {
    m_state.recordHistory(article.id());
    if (windowWidthOf(this) >= kCompactBelow) {
        m_state.openArticle(article);
        return;
    }
    PageStack *stack = PageStack::of(this);
    if (!stack)
        return;
    // This page gives its slot to the next story, so back returns to where the first one was opened from.
    QWidget *top = stack->top();
    // Pushed before the old page is removed, so that the page underneath does not come up in
    // between.
    stack->push(new ArticleScreen(m_state, article, false, {}, stack));
    // Last, because `top` can be the page this very screen lives in; nothing of this object is
    // used after it.
    if (top && top != stack->top())
        stack->remove(top);
}

void ArticleScreen::toggleSave() {
    // Saving needs a profile; without one the sign-in sheet opens and the bookmark stays as it
    // was.
    if (!m_state.profile()) {
        showSignInSheet(this, m_state);
        return;
    }
    m_state.toggleBookmark(m_article.id());
    const L10n texts(m_state.language());
    // The text is chosen from the state after the change, so saving says saved and taking the mark
    // off says removed.
    if (OverlayHost *host = OverlayHost::of(this))
        host->showNotice(texts.t(m_state.isBookmarked(m_article.id()) ? QStringLiteral("savedToast")
                                                                      : QStringLiteral("removedToast")),
                         OverlayHost::shortNotice);
}

void ArticleScreen::goBack() {
    if (m_onBack) {
        m_onBack();
        return;
    }
    PageStack *stack = PageStack::of(this);
    if (!stack)
        return;
    // The page in the stack may be this screen or a widget around it, so the parents are tried in
    // turn. The loop is left right after the removal, because `w` may no longer be usable.
    for (QWidget *w = this; w; w = w->parentWidget()) {
        if (stack->pages().contains(w)) {
            stack->remove(w);
            return;
        }
    }
}

void ArticleScreen::onScroll() {
    if (!m_scroll)
        return;
    const QScrollBar *bar = m_scroll->verticalScrollBar();
    const int maximum = bar->maximum() - bar->minimum();
    // An article that fits without scrolling has no range to divide by: the line stays empty and
    // no reading is reported.
    if (maximum <= 0) {
        m_progress = 0.0;
        m_progressLine->update();
        return;
    }
    m_progress = std::clamp(double(bar->value() - bar->minimum()) / maximum, 0.0, 1.0);
    m_progressLine->update();
    const int percent = int(std::lround(m_progress * 100));
    // A value of 450 out of 1000 is 45 percent. Below 90 a report needs 10 points more than the
    // last one, so after 45 the next comes at 55, and scrolling up sends none there. From 90 on,
    // every change of the bar reports, with true as the second argument.
    if (percent - m_reportedPercent >= 10 || percent >= 90) {
        m_reportedPercent = percent;
        m_state.detach(m_state.recordReading(m_article.id(), percent >= 90, percent));
    }
}

// Catches up on a refresh that came while hidden, then asks for the start once per opening. A
// later show event, after the window was minimised for instance, finds m_started set and does not
// load the voice again.
void ArticleScreen::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    updateToolbarWidth();
    if (m_refreshWhenShown) {
        m_refreshWhenShown = false;
        refresh();
    }
    if (m_started)
        return;
    m_started = true;
    m_startAfterPaint = true;
}

void ArticleScreen::start() {
    // Hidden again before the posted call came. Clearing the mark lets the next show event ask for
    // the start anew.
    if (!isVisible()) {
        m_started = false;
        return;
    }
    m_readAloud->load(m_article, m_state.language());
    m_state.detach(m_state.cacheCurrentArticle(m_article));
    m_state.detach(m_state.refreshAds(m_article.category().name()));
}

// Acts when the controller holds this very story in another language than the interface. If it
// holds another story, that one is left as it is.
void ArticleScreen::followLanguage() {
    const auto &held = m_readAloud->article();
    if (!held || held->id() != m_article.id() || m_readAloud->language() == m_state.language())
        return;
    QTimer::singleShot(0, this, [this] {
        const auto &now = m_readAloud->article();
        // Checked again, because by this turn the screen may be hidden, another story loaded or
        // the language changed back.
        if (!isVisible() || !now || now->id() != m_article.id() || m_readAloud->language() == m_state.language())
            return;
        m_readAloud->load(m_article, m_state.language());
    });
}

// Several changes in one turn of the event loop lead to one refresh. The screen is the timer's
// context, so a screen deleted meanwhile is not called.
void ArticleScreen::scheduleRefresh() {
    if (m_refreshPosted)
        return;
    m_refreshPosted = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the work, so that a change during refresh() posts another one instead of
        // being lost.
        m_refreshPosted = false;
        refresh();
    });
}

// In English, with related stories 12 and 15, previous 7 and next 9, the key is `en,12,15,|7,|9`;
// without a previous story that `|` stands alone. The bars keep a neighbour from being taken for a
// related story.
QString ArticleScreen::shapeKey() const {
    // What decides which blocks the column holds; everything else is repainted in place.
    QStringList key{m_state.language().code()};
    for (const NewsArticle &story : m_state.relatedFor(m_article))
        key.append(story.id());
    const auto idOf = [](const std::optional<NewsArticle> &story) { return story ? story->id() : QString(); };
    key.append(QStringLiteral("|") + idOf(previousOf(m_article, m_state)));
    key.append(QStringLiteral("|") + idOf(nextOf(m_article, m_state)));
    return key.join(QLatin1Char(','));
}

// A changed shape rebuilds column and toolbar; anything else repaints the blocks in place and
// remakes the toolbar buttons just for a changed bookmark.
void ArticleScreen::refresh() {
    // A hidden screen does no work; showEvent() calls back here, and all that piled up is settled
    // in one pass.
    if (!isVisible()) {
        m_refreshWhenShown = true;
        return;
    }
    const bool languageChanged = m_state.language().code() != m_shownLanguage;
    if (languageChanged || shapeKey() != m_shownShape) {
        buildColumn();
        buildToolbarActions();
        if (m_back)
            setPlainToolTip(m_back, L10n(m_state.language()).t(QStringLiteral("back")));
    } else {
        if (m_saveShownFilled != m_state.isBookmarked(m_article.id()))
            buildToolbarActions();
        // Blocks have no meta-object of their own: a typed child search would also return every other
        // tappable widget of the column (the advertisement card among them).
        for (TappableWidget *child : m_column->findChildren<TappableWidget *>()) {
            if (auto *painted = dynamic_cast<Block *>(child))
                painted->refresh();
        }
    }
    m_breadcrumb->update();
    m_comments->refresh();
    // Signing in or out makes the comment form anew.
    keepFocusOrder();
    followLanguage();
}

void ArticleScreen::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    updateToolbarWidth();
    followWindowWidth();
}

// Remembers the window's width and does the rest just when it has changed. The first width is
// stored without more, since there is no earlier one whose heights could be out of date.
void ArticleScreen::followWindowWidth() {
    const int windowWidth = windowWidthOf(this);
    if (windowWidth == m_measuredWindowWidth)
        return;
    const bool first = m_measuredWindowWidth < 0;
    m_measuredWindowWidth = windowWidth;
    if (first || !m_column)
        return;
    // The title's size and the cover's shape step with the window's width, not the column's: at the
    // column's widest the layout would keep the heights it measured for the old window.
    for (TappableWidget *child : m_column->findChildren<TappableWidget *>()) {
        if (auto *painted = dynamic_cast<Block *>(child))
            painted->refresh();
    }
    // block() also builds lower blocks that are still pending, so a changed window width before
    // the first frame completes the column here.
    if (QWidget *cover = block(QStringLiteral("cover")))
        cover->updateGeometry();
}

// Besides filling the background, this takes the first frame as a signal to post the remaining
// work. The flags keep further paints from posting it twice.
void ArticleScreen::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), articleBackground());
    if (m_lowerPending && !m_lowerScheduled) {
        m_lowerScheduled = true;
        QTimer::singleShot(0, this, [this] {
            m_lowerScheduled = false;
            // Put aside meanwhile: made when it shows again, or when asked for.
            if (isVisible())
                completeColumn();
        });
    }
    if (m_startAfterPaint) {
        m_startAfterPaint = false;
        // After the first frame, and only if the screen is still on screen by then: its work (the voice
        // handed over, the offline copy written, the advertisements asked for) does not hold that frame up.
        QTimer::singleShot(0, this, [this] { start(); });
    }
}
