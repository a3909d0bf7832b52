/*
 * Lays out and paints a story row: a thumbnail at the left, a text column beside it and room for
 * something at the right end. The static functions serve both the widget, which holds a real
 * trailing widget, and a view that paints rows and only reserves a trailing width. Measuring and
 * painting build the same column at the same width, so the trailing width given to both must be
 * equal, or the text wraps differently from what was measured.
 */
#include "story_row.h"

#include "category_color.h"
#include "display_context.h"
#include "highlighted_text.h"
#include "story_meta.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr qreal kColumnGap = 12;
constexpr qreal kTrailingGap = 6;
// In field order: grey, without the source, in the compact size.
constexpr StoryMeta::Spec kMeta{false, false, true};

struct Column {
    std::optional<TextPainter> category;
    TextPainter title;
    TextPainter summary;
};

Column column(const NewsArticle &article, const StoryRow::Spec &spec, AppLanguage language)
{
    const AppTheme &theme = display::theme();
    const ArticleText &text = article.textFor(language);
    Column out{std::nullopt,
               HighlightedText::painter(text.title, spec.highlight,
                                        display::styleAt(TextRole::TitleMedium, 14.5, -1, 1.38,
                                                         display::strongText(theme))),
               HighlightedText::painter(text.summary, spec.highlight,
                                        display::styleAt(TextRole::BodySmall, 11.8, -1, 1.45, display::grey(theme)))};
    if (spec.showCategory) {
        TextStyle style = display::styleAt(TextRole::LabelSmall, 10.5, QFont::ExtraBold, 1.3,
                                           categoryColor(article.category()));
        style.font.setLetterSpacing(QFont::AbsoluteSpacing, 0.2);
        TextPainter label(L10n(language).t(article.category().labelKey()), style);
        label.setMaxLines(1);
        out.category = label;
    }
    return out;
}

// The gaps of 3, 4 and 5 are repeated in paint(), which centres the column by this height; change
// them in both places.
qreal columnHeight(const Column &c, qreal width)
{
    qreal h = 0;
    if (c.category)
        h += c.category->heightForWidth(width) + 3;
    h += c.title.heightForWidth(width) + 4;
    h += c.summary.heightForWidth(width) + 5;
    return h + StoryMeta::height(kMeta);
}

// A row 360 wide with an image of 100 and a trailing part of 26 leaves 360 - 100 - 12 - 6 - 26 =
// 216. The floor of 40 keeps the width positive in very narrow rows, where the text then runs past
// its share.
qreal columnWidth(const StoryRow::Spec &spec, qreal width, qreal trailingWidth)
{
    qreal w = width - spec.imageWidth - kColumnGap;
    if (trailingWidth > 0)
        w -= kTrailingGap + trailingWidth;
    return std::max<qreal>(40, w);
}

} // namespace

StoryRow::StoryRow(const NewsArticle &article, Spec spec, QWidget *trailing, QWidget *parent)
    : ArticleCard(article, false, parent), m_spec(std::move(spec)), m_trailing(trailing)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Reparenting makes the row the owner of the trailing widget, which is deleted with it.
    if (trailing)
        trailing->setParent(this);
}

// Zero means no trailing part, and columnWidth() then leaves out the gap before it too.
qreal StoryRow::trailingWidth() const
{
    return m_trailing ? m_trailing->sizeHint().width() : 0;
}

qreal StoryRow::heightForWidth(const NewsArticle &article, const Spec &spec, qreal width, qreal trailingWidth,
                               AppLanguage language)
{
    const Column c = column(article, spec, language);
    // The taller side decides: an image 100 wide is 74 high, so a text column of 90 sets the
    // height, and one of 60 leaves it at 74, before the paddings.
    const qreal content = std::max(spec.imageWidth * 0.74, columnHeight(c, columnWidth(spec, width, trailingWidth)));
    return std::ceil(content + 2 * verticalPadding);
}

// Flush with the right edge and centred in height; the view uses it for painted icons and their
// taps, the widget for placing its child.
QRectF StoryRow::trailingRect(const QRectF &rect, const QSizeF &trailingSize)
{
    return QRectF(rect.right() - trailingSize.width(), rect.center().y() - trailingSize.height() / 2,
                  trailingSize.width(), trailingSize.height());
}

void StoryRow::paint(QPainter *painter, const QRectF &rect, const NewsArticle &article, const Spec &spec,
                     qreal trailingWidth, const CardContext &context)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // A press only deepens the tint and shows none by itself without hover or focus. The
    // background reaches 6 beyond the rectangle at both sides, so a caller repainting a row has to
    // include that margin.
    if (context.hovered || context.focused) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(display::withAlpha(display::brandBlue(), context.pressed ? 0.07 : 0.04));
        painter->drawRoundedRect(rect.adjusted(-6, 2, 6, -2), 14, 14);
    }
    if (context.focused)
        cardparts::paintFocusRing(painter, rect.adjusted(-6, 2, 6, -2), 14);

    const qreal thumbH = spec.imageWidth * 0.74;
    const QRectF thumb(rect.left(), rect.center().y() - thumbH / 2, spec.imageWidth, thumbH);
    if (context.picture)
        context.picture(painter, thumb, thumbnailRadius);

    const Column c = column(article, spec, context.language);
    const qreal x = thumb.right() + kColumnGap;
    const qreal width = columnWidth(spec, rect.width(), trailingWidth);
    // Thumbnail and text are each centred on the row's middle, so the shorter of them gets equal
    // space above and below.
    qreal y = rect.center().y() - columnHeight(c, width) / 2;
    if (c.category) {
        c.category->paint(painter, QPointF(x, y), width);
        y += c.category->heightForWidth(width) + 3;
    }
    c.title.paint(painter, QPointF(x, y), width);
    y += c.title.heightForWidth(width) + 4;
    c.summary.paint(painter, QPointF(x, y), width);
    y += c.summary.heightForWidth(width) + 5;
    StoryMeta::paint(painter, QRectF(x, y, width, StoryMeta::height(kMeta)), article, kMeta, context.l10n);
    painter->restore();
}

int StoryRow::heightForWidth(int width) const
{
    return int(heightForWidth(article(), m_spec, width, trailingWidth(), display::languageOf(this)));
}

QSize StoryRow::sizeHint() const
{
    return QSize(560, heightForWidth(560));
}

QSize StoryRow::minimumSizeHint() const
{
    // Leaves 80 for the text column and counts neither the trailing widget nor the vertical
    // padding.
    return QSize(int(m_spec.imageWidth + kColumnGap + 80), int(std::ceil(m_spec.imageWidth * 0.74)));
}

void StoryRow::resizeEvent(QResizeEvent *event)
{
    if (m_trailing) {
        const QSize size = m_trailing->sizeHint();
        // The child is placed by the same size hint that trailingWidth() reserves, so it stays
        // clear of the text.
        m_trailing->setGeometry(trailingRect(QRectF(rect()), QSizeF(size)).toAlignedRect());
    }
    ArticleCard::resizeEvent(event);
}

void StoryRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(&painter, QRectF(rect()), article(), m_spec, trailingWidth(), context());
}
