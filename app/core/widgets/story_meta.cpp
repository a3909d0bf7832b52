/*
 * Measures and paints the one-line clock, time and source of a story, for its own widget and,
 * through static functions, for cards and rows that draw it themselves. All text goes through
 * metaText() and the clock's size through iconSize(), so height(), sizeHint() and paint() agree
 * for a given spec. Colours and the text scale are read from the theme at each call and not
 * stored.
 */
#include "story_meta.h"

#include "display_context.h"
#include "icons.h"
#include "text_painter.h"

#include <QEvent>
#include <QPainter>

#include <cmath>

namespace {

constexpr qreal kIconGap = 3;
constexpr qreal kDotGap = 8;

QColor metaColor(const StoryMeta::Spec &spec)
{
    return spec.onDark ? display::withAlpha(Qt::white, 0.7) : display::grey(display::theme());
}

TextPainter metaText(const QString &text, const StoryMeta::Spec &spec)
{
    TextPainter painter(text, display::styleAt(TextRole::LabelMedium, spec.compact ? 10.5 : 11.5, QFont::Medium,
                                               1.35, metaColor(spec)));
    painter.setMaxLines(1);
    return painter;
}

// Follows the theme's text scale so that the clock keeps its proportion to the text.
qreal iconSize(const StoryMeta::Spec &spec)
{
    return (spec.compact ? 11 : 13) * display::theme().textScale();
}

} // namespace

StoryMeta::StoryMeta(const NewsArticle &article, Spec spec, QWidget *parent)
    : QWidget(parent), m_article(article), m_spec(spec)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// An empty text is enough, as only the style's line height is asked for; the height is the same
// for every article.
qreal StoryMeta::height(const Spec &spec)
{
    return std::ceil(std::max(iconSize(spec), metaText(QString(), spec).lineHeightPx()));
}

QString StoryMeta::text(const NewsArticle &article, const Spec &spec, const L10n &l10n)
{
    QString line = l10n.timeAgo(article.publishedAt());
    if (spec.showSource && !article.source().isEmpty())
        line += QStringLiteral(" · ") + article.source();
    return line;
}

void StoryMeta::paint(QPainter *painter, const QRectF &rect, const NewsArticle &article, const Spec &spec,
                      const L10n &l10n)
{
    const qreal icon = iconSize(spec);
    const QColor color = metaColor(spec);
    qreal x = rect.left();
    const qreal right = rect.right();
    Icons::paint(painter, QRectF(x, rect.center().y() - icon / 2, icon, icon), QStringLiteral("schedule"), color);
    x += icon + kIconGap;

    // The time is short and never cut; the source takes what is left.
    const TextPainter time = metaText(l10n.timeAgo(article.publishedAt()), spec);
    display::paintLine(painter, time, x, rect);
    x += display::lineWidth(time);

    if (!spec.showSource || article.source().isEmpty())
        return;
    const TextPainter dot = metaText(QStringLiteral("·"), spec);
    const qreal dotWidth = display::lineWidth(dot);
    // Dot and source are dropped together when no room would be left for the source: with the time
    // ending at 100 and a dot 4 wide, the right edge must lie beyond 120.
    if (x + kDotGap + dotWidth + kDotGap >= right)
        return;
    x += kDotGap;
    display::paintLine(painter, dot, x, rect);
    x += dotWidth + kDotGap;
    const TextPainter source = metaText(article.source(), spec);
    source.paint(painter, QRectF(x, rect.top(), right - x, rect.height()), Qt::AlignVCenter);
}

QSize StoryMeta::sizeHint() const
{
    const L10n l10n = display::l10nOf(this);
    // text() joins the parts with plain spaces, while paint() sets kDotGap on either side of the
    // dot; the extra 2 * kDotGap makes room for that.
    const qreal width = iconSize(m_spec) + kIconGap + display::lineWidth(metaText(text(m_article, m_spec, l10n), m_spec)) +
                        2 * kDotGap;
    return QSize(int(std::ceil(width)), int(height(m_spec)));
}

QSize StoryMeta::minimumSizeHint() const
{
    return QSize(40, int(height(m_spec)));
}

void StoryMeta::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(&painter, QRectF(rect()), m_article, m_spec, display::l10nOf(this));
}

void StoryMeta::changeEvent(QEvent *event)
{
    // Another language words the time differently, so the width hint has to be asked for again as
    // well.
    if (event->type() == QEvent::LocaleChange || event->type() == QEvent::PaletteChange) {
        updateGeometry();
        update();
    }
    QWidget::changeEvent(event);
}
