/*
 * Draws a story as a picture with a darkening shade and its text on top. The static paint() does
 * all the drawing and gets the story, the rectangle and the card state as arguments, so it works
 * without a widget; paintEvent() only passes the card's own values on. The text blocks are stacked
 * upward from the bottom edge, so each must be measured before it can be placed.
 */
#include "hero_story_card.h"

#include "display_context.h"
#include "story_meta.h"
#include "text_painter.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

constexpr qreal kRowInset = 16;
constexpr qreal kTextSide = 20;
constexpr qreal kTextBottom = 18;
constexpr StoryMeta::Spec kMeta{true, true, false};

} // namespace

HeroStoryCard::HeroStoryCard(const NewsArticle &article, qreal height, bool showSummary, QWidget *parent)
    : ArticleCard(article, false, parent), m_height(height), m_showSummary(showSummary)
{
    // Rounded up so that a fractional height is not cut off: 300.4 gives a widget 301 px high, in
    // which paintEvent() still fills only 300.4.
    setFixedHeight(int(std::ceil(height)));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

qreal HeroStoryCard::titleSize(qreal height)
{
    // A card of exactly 330 still gets the smaller title.
    return height > 330 ? 30 : 25;
}

void HeroStoryCard::paint(QPainter *painter, const QRectF &rect, const NewsArticle &article, bool showSummary,
                          const CardContext &context)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    box.addRoundedRect(rect, radius, radius);
    // This clip keeps the picture and the shade inside the rounded corners until restore().
    painter->setClipPath(box);

    if (context.picture)
        context.picture(painter, rect, 0);
    // The shade stays clear down to 35 % of the height and then darkens to the foot, where the
    // white text lies.
    QLinearGradient shade(rect.topLeft(), rect.bottomLeft());
    shade.setColorAt(0.35, QColor(8, 25, 47, 0));
    shade.setColorAt(1.0, QColor(8, 25, 47, 217)); // dark navy at 85 %
    painter->fillRect(rect, shade);
    if (context.hovered)
        painter->fillRect(rect, QColor(255, 255, 255, 14));

    // Top row: category pill, breaking badge, free space, listen chip.
    const QPointF rowOrigin = rect.topLeft() + QPointF(kRowInset, kRowInset);
    const QRectF pill = cardparts::paintCategoryPill(painter, rowOrigin, article, context.l10n);
    if (article.breaking())
        cardparts::paintBreakingBadge(painter, QPointF(pill.right() + 8, pill.top()),
                                      context.l10n.t(QStringLiteral("breaking")));
    if (article.audioAvailable())
        cardparts::paintListenChip(painter, QPointF(rect.right() - kRowInset, rowOrigin.y()), context.l10n);

    // The text block, laid out from the foot up.
    const ArticleText &text = article.textFor(context.language);
    const qreal width = rect.width() - 2 * kTextSide;
    TextPainter title(text.title, display::styleAt(TextRole::HeadlineMedium, titleSize(rect.height()), -1, 1.2,
                                                   Qt::white));
    title.setMaxLines(3);
    std::optional<TextPainter> summary;
    if (showSummary) {
        summary.emplace(text.summary,
                        display::styleAt(TextRole::BodySmall, 12.5, -1, 1.5, display::withAlpha(Qt::white, 0.7)));
        summary->setMaxLines(2);
    }
    const qreal metaH = StoryMeta::height(kMeta);
    // From here y is the top edge of the block placed last; each further block subtracts a gap and
    // its own height. Without a summary the title moves down and sits 10 px above the meta row.
    qreal y = rect.bottom() - kTextBottom - metaH;
    StoryMeta::paint(painter, QRectF(rect.left() + kTextSide, y, width, metaH), article, kMeta, context.l10n);
    y -= 10;
    if (summary) {
        y -= summary->heightForWidth(width);
        summary->paint(painter, QPointF(rect.left() + kTextSide, y), width);
        y -= 7;
    }
    y -= title.heightForWidth(width);
    title.paint(painter, QPointF(rect.left() + kTextSide, y), width);
    painter->restore();

    // Drawn after restore(), so the rounded clip does not cut into the ring.
    if (context.focused)
        cardparts::paintFocusRing(painter, rect, radius);
}

QSize HeroStoryCard::sizeHint() const
{
    return QSize(int(std::ceil(m_height * 1.6)), int(std::ceil(m_height)));
}

void HeroStoryCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(&painter, QRectF(0, 0, width(), m_height), article(), m_showSummary, context());
}
