/*
 * Lays out and paints a story card with the picture on top and the text below. The static
 * functions work from plain arguments, so the widget's overrides and a view that paints cards
 * without widgets share one result. Measuring and painting both build their text through texts()
 * and add the same gaps, which keeps the two in step. isBounded() steers the rest: whether a
 * layout is offered a height for the width, and whether paint() derives the picture from the
 * height or from the width.
 */
#include "story_card.h"

#include "display_context.h"
#include "story_meta.h"
#include "text_painter.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

constexpr qreal kSidePadding = 14;
constexpr qreal kVerticalPadding = 12;
constexpr qreal kSummaryGap = 5;
constexpr qreal kMetaGap = 8;
constexpr qreal kBadgeInset = 10;

// In field order: grey instead of white, with the source, in the compact size. textHeight() and
// paint() must use the same spec, or the reserved line would not match the painted one.
constexpr StoryMeta::Spec kMeta{false, true, true};

struct Texts {
    TextPainter title;
    std::optional<TextPainter> summary;
};

Texts texts(const NewsArticle &article, const StoryCard::Spec &spec, AppLanguage language)
{
    const AppTheme &theme = display::theme();
    const ArticleText &text = article.textFor(language);
    TextPainter title(text.title, display::styleAt(TextRole::TitleLarge, spec.compact ? 15.5 : 17, -1, 1.32,
                                                   display::strongText(theme)));
    title.setMaxLines(spec.compact ? 2 : 3);
    Texts out{title, std::nullopt};
    if (spec.showSummary) {
        TextPainter summary(text.summary, theme.textStyle(TextRole::BodySmall));
        summary.setLineHeight(1.5);
        summary.setColor(display::grey(theme));
        summary.setMaxLines(2);
        out.summary = summary;
    }
    return out;
}

// `width` is the text's width, already without the side paddings. Gaps and paddings add up to 32
// without a summary and 37 with one; paint() steps through the same values.
qreal textHeight(const Texts &t, qreal width)
{
    qreal h = kVerticalPadding + t.title.heightForWidth(width);
    if (t.summary)
        h += kSummaryGap + t.summary->heightForWidth(width);
    return h + kMetaGap + StoryMeta::height(kMeta) + kVerticalPadding;
}

} // namespace

StoryCard::StoryCard(const NewsArticle &article, Spec spec, QWidget *parent)
    : ArticleCard(article, true, parent), m_spec(spec)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// Bounded at 400 the picture gets 200, or 184 when compact; a compact card of 200 would get 92 and
// is raised to 110. Unbounded at 320 wide it gets 180, or 200 when compact.
qreal StoryCard::pictureHeight(const Spec &spec, qreal width, std::optional<qreal> boundedHeight)
{
    if (spec.imageHeight)
        return *spec.imageHeight;
    if (boundedHeight)
        return std::clamp(*boundedHeight * (spec.compact ? 0.46 : 0.5), 110.0, 260.0);
    return spec.compact ? width / 1.6 : width * 9.0 / 16.0;
}

qreal StoryCard::heightForWidth(const NewsArticle &article, const Spec &spec, qreal width, AppLanguage language)
{
    const Texts t = texts(article, spec, language);
    return std::ceil(pictureHeight(spec, width, std::nullopt) + textHeight(t, width - 2 * kSidePadding));
}

void StoryCard::paint(QPainter *painter, const QRectF &rect, bool bounded, const NewsArticle &article,
                      const Spec &spec, const CardContext &context)
{
    const AppTheme &theme = display::theme();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);

    QPainterPath card;
    // Half a pixel in, the fill ends under the middle of the border ring painted later, so its
    // soft edge does not show outside the line.
    card.addRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    painter->fillPath(card, theme.card().color);

    // The lower limit of 110 or a set imageHeight can exceed the card: at a height of 100 the
    // picture is cut to 100 and no text area remains.
    const qreal pictureH =
        std::min(rect.height(), pictureHeight(spec, rect.width(), bounded ? std::optional(rect.height()) : std::nullopt));
    const QRectF picture(rect.left(), rect.top(), rect.width(), pictureH);
    painter->save();
    // The clip rounds the picture's upper corners, which is why the picture itself is asked for
    // with radius 0.
    painter->setClipPath(card);
    if (context.picture)
        context.picture(painter, picture, 0);
    painter->restore();

    cardparts::paintCategoryPill(painter, picture.topLeft() + QPointF(kBadgeInset, kBadgeInset), article,
                                 context.l10n);
    if (context.offline)
        cardparts::paintOfflineBadge(painter, picture.topRight() + QPointF(-kBadgeInset, kBadgeInset), context.l10n);

    // The text part, clipped to what is left under the picture.
    const Texts t = texts(article, spec, context.language);
    const QRectF textArea(rect.left() + kSidePadding, picture.bottom(), rect.width() - 2 * kSidePadding,
                          rect.bottom() - picture.bottom());
    painter->save();
    // Intersecting keeps a clip the caller has already set.
    painter->setClipRect(QRectF(rect.left(), picture.bottom(), rect.width(), textArea.height()), Qt::IntersectClip);
    qreal y = textArea.top() + kVerticalPadding;
    t.title.paint(painter, QPointF(textArea.left(), y), textArea.width());
    y += t.title.heightForWidth(textArea.width());
    if (t.summary) {
        y += kSummaryGap;
        t.summary->paint(painter, QPointF(textArea.left(), y), textArea.width());
        y += t.summary->heightForWidth(textArea.width());
    }
    y += kMetaGap;
    const qreal metaH = StoryMeta::height(kMeta);
    // In a cell taller than the text, the time line keeps to the card's foot so neighbours line up.
    if (bounded)
        y = std::max(y, textArea.bottom() - kVerticalPadding - metaH);
    StoryMeta::paint(painter, QRectF(textArea.left(), y, textArea.width(), metaH), article, kMeta, context.l10n);
    painter->restore();

    const QColor border = context.hovered ? display::withAlpha(display::brandBlue(), 0.45) : theme.colors().line;
    // The one-pixel line along the card's outline, filled as the ring it covers: the raster engine fills a
    // curved ring several times faster than it strokes the curve, and a feed paints many cards per frame.
    QPainterPath ring; // odd-even: the inner outline cuts the hole
    // Radii half a pixel larger and smaller than the card's keep the ring one pixel wide around
    // the corners too.
    ring.addRoundedRect(rect, radius + 0.5, radius + 0.5);
    ring.addRoundedRect(rect.adjusted(1, 1, -1, -1), std::max<qreal>(0, radius - 0.5), std::max<qreal>(0, radius - 0.5));
    painter->fillPath(ring, border);
    if (context.focused)
        cardparts::paintFocusRing(painter, rect, radius);
    painter->restore();
}

// Goes by the maximum height alone, so setMaximumHeight() makes a card bounded just as
// setFixedHeight() does.
bool StoryCard::isBounded() const
{
    return maximumHeight() < QWIDGETSIZE_MAX;
}

bool StoryCard::hasHeightForWidth() const
{
    return !isBounded();
}

int StoryCard::heightForWidth(int width) const
{
    return int(heightForWidth(article(), m_spec, width, display::languageOf(this)));
}

QSize StoryCard::sizeHint() const
{
    const int width = m_spec.compact ? 240 : 300;
    return QSize(width, isBounded() ? maximumHeight() : heightForWidth(width));
}

QSize StoryCard::minimumSizeHint() const
{
    return QSize(160, isBounded() ? minimumHeight() : 200);
}

void StoryCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(&painter, QRectF(rect()), isBounded(), article(), m_spec, context());
}
