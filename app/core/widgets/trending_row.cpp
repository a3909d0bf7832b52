/*
 * Draws and measures one ranked list row: rank on the left, title over a category-and-time line in
 * the middle, thumbnail on the right. The static functions hold the geometry and need no widget;
 * the member overrides only pass in the widget's own article, rect and context. Height and
 * painting both go through texts() and columnWidth(), so a row gets the height its painted text
 * takes. The 4 px between title and line is written out in both places and has to stay equal.
 */
#include "trending_row.h"

#include "display_context.h"
#include "text_painter.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr qreal kRankWidth = 22;
constexpr qreal kThumbWidth = 58;
constexpr qreal kThumbHeight = 46;
constexpr qreal kThumbGap = 10;
constexpr qreal kVerticalPadding = 8;

struct Texts {
    TextPainter title;
    TextPainter line;
};

// The line limits, two for the title and one for the line below, bound the height of a row however
// long the article's title is.
Texts texts(const NewsArticle &article, AppLanguage language)
{
    const AppTheme &theme = display::theme();
    const L10n l10n(language);
    TextPainter title(article.textFor(language).title,
                      display::styleAt(TextRole::TitleSmall, 13, -1, 1.4, display::strongText(theme)));
    title.setMaxLines(2);
    TextPainter line(l10n.t(article.category().labelKey()) + QStringLiteral(" · ") + l10n.timeAgo(article.publishedAt()),
                     display::styleAt(TextRole::BodySmall, 10.5, -1, 1.4, display::grey(theme)));
    line.setMaxLines(1);
    return Texts{title, line};
}

// What is left for the text: at a row width of 300 it is 300 - 22 - 10 - 58 = 210. Below 130 the
// floor of 40 takes over, so the text never gets a zero or negative width to wrap in.
qreal columnWidth(qreal width)
{
    return std::max<qreal>(40, width - kRankWidth - kThumbGap - kThumbWidth);
}

} // namespace

TrendingRow::TrendingRow(int position, const NewsArticle &article, QWidget *parent)
    : ArticleCard(article, false, parent), m_position(position)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QColor TrendingRow::rankColor(int position)
{
    switch (position) {
    case 0:
        return QColor::fromRgba(0xFFFF5A1F);
    case 1:
        return QColor::fromRgba(0xFFFF9633);
    case 2:
        return QColor::fromRgba(0xFFF4B740);
    default:
        return QColor::fromRgba(0xFF65758C);
    }
}

// The taller of thumbnail and text decides, plus 8 px above and below; short texts give 46 + 16 =
// 62. Rounding up keeps a fractional text height from being cut.
qreal TrendingRow::heightForWidth(const NewsArticle &article, qreal width, AppLanguage language)
{
    const Texts t = texts(article, language);
    const qreal w = columnWidth(width);
    return std::ceil(std::max(kThumbHeight, t.title.heightForWidth(w) + 4 + t.line.heightForWidth(w)) +
                     2 * kVerticalPadding);
}

void TrendingRow::paint(QPainter *painter, const QRectF &rect, int position, const NewsArticle &article,
                        const CardContext &context)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (context.hovered || context.focused) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(display::withAlpha(display::brandBlue(), context.pressed ? 0.07 : 0.04));
        // The box reaches 6 px past the rect on both sides while the content keeps to the rect, so
        // text does not shift on hover.
        painter->drawRoundedRect(rect.adjusted(-6, 0, 6, 0), 12, 12);
    }
    if (context.focused)
        cardparts::paintFocusRing(painter, rect.adjusted(-6, 0, 6, 0), 12);
    const Texts t = texts(article, context.language);
    const qreal w = columnWidth(rect.width());
    const qreal columnH = t.title.heightForWidth(w) + 4 + t.line.heightForWidth(w);
    // Text block and thumbnail are centred separately on the row's middle; the rank shares the
    // text's top and so lines up with the title.
    const qreal top = rect.center().y() - columnH / 2;

    TextStyle rankStyle = display::styleAt(TextRole::TitleLarge, 16, QFont::Black, 1.4, rankColor(position));
    rankStyle.font.setItalic(true);
    TextPainter rank(rankText(position), rankStyle);
    rank.setMaxLines(1);
    rank.paint(painter, QPointF(rect.left(), top), kRankWidth);

    const qreal x = rect.left() + kRankWidth;
    t.title.paint(painter, QPointF(x, top), w);
    t.line.paint(painter, QPointF(x, top + t.title.heightForWidth(w) + 4), w);

    // In a 300 × 62 rect at the origin this is x = 242, y = 31 - 23 = 8.
    const QRectF thumb(rect.right() - kThumbWidth, rect.center().y() - kThumbHeight / 2, kThumbWidth, kThumbHeight);
    if (context.picture)
        context.picture(painter, thumb, 9);
    painter->restore();
}

int TrendingRow::heightForWidth(int width) const
{
    // The static overload has already rounded up, so the cast loses nothing.
    return int(heightForWidth(article(), width, display::languageOf(this)));
}

QSize TrendingRow::sizeHint() const
{
    return QSize(300, heightForWidth(300));
}

QSize TrendingRow::minimumSizeHint() const
{
    return QSize(int(kRankWidth + kThumbGap + kThumbWidth + 60), int(kThumbHeight + 2 * kVerticalPadding));
}

void TrendingRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(&painter, QRectF(rect()), m_position, article(), context());
}
