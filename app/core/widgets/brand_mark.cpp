/*
 * Draws the two-word logo with its flame, optional tagline and fading bar, as a widget or straight
 * onto another painter. A layout object prepares the texts and measures from a spec, then either
 * reports the size or paints. The widget keeps only its spec and builds a new layout for each size
 * hint and each paint, so language and theme colours are read at that moment. Measuring and
 * painting walk the same gaps separately, so the two must stay in step.
 */
#include "brand_mark.h"

#include "display_context.h"
#include "icons.h"
#include "text_painter.h"

#include <QEvent>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr qreal kWordGap = 3;
constexpr qreal kTaglineGap = 7;
constexpr qreal kBarGap = 6;
constexpr qreal kBarHeight = 3;

TextPainter word(const QString &text, qreal px, const QColor &color)
{
    // The mark is artwork: it keeps its size whatever the reader's text scale.
    TextStyle style = display::styleAt(TextRole::DisplayLarge, px, QFont::Black, 0.95, color, false);
    // Italics and spacing go on the font before the painter is built from the style. The negative
    // spacing pulls the letters 1.1 pixels closer together.
    style.font.setItalic(true);
    style.font.setLetterSpacing(QFont::AbsoluteSpacing, -1.1);
    TextPainter painter(text, style);
    painter.setMaxLines(1);
    return painter;
}

TextStyle taglineStyle(const BrandMarkSpec &spec)
{
    const QColor color = spec.light ? display::withAlpha(Qt::white, 0.7) : display::grey(display::theme());
    TextStyle small =
        display::styleAt(TextRole::LabelSmall, spec.compact ? 7.6 : 9, QFont::Bold, 1.3, color, false);
    small.font.setLetterSpacing(QFont::AbsoluteSpacing, 1.6);
    return small;
}

} // namespace

// The row height and flame size are computed from m_fontPx, and members are initialised in
// declaration order, so m_fontPx must stay declared before them. The regular size of 28 gives a
// row of 26.6 and a flame of 17.36; the compact 21 gives 19.95 and 13.02.
BrandMarkLayout::BrandMarkLayout(const BrandMarkSpec &spec, const QString &tagline)
    : m_spec(spec), m_taglineText(tagline), m_fontPx(spec.compact ? 21 : 28), m_rowHeight(m_fontPx * 0.95),
      m_flame(m_fontPx * 0.62), m_barWidth(spec.compact ? 72.0 : 96.0)
{
    m_tidra = word(QStringLiteral("TIDRA"), m_fontPx, spec.light ? QColor(Qt::white) : display::brandBlue());
    m_news = word(QStringLiteral("NEWS"), m_fontPx, spec.light ? QColor(Qt::white) : QColor::fromRgba(display::kNavy));
    m_tagline = TextPainter(tagline.toUpper(), taglineStyle(spec));
    m_tagline.setMaxLines(1);
}

QSizeF BrandMarkLayout::size() const
{
    // The 2 is the flame's nudge to the right in paint().
    const qreal row = m_tidra.naturalWidth() + kWordGap + m_news.naturalWidth() + 2 + m_flame;
    // The widest of the row, the bar and a shown tagline decides the width, while the heights add
    // up. Without a tagline the regular mark is 26.6 + 6 + 3 = 35.6, so 36 high.
    qreal width = std::max(row, m_barWidth);
    qreal height = m_rowHeight;
    if (m_spec.showTagline) {
        width = std::max(width, m_tagline.naturalWidth());
        height += kTaglineGap + m_tagline.lineHeightPx();
    }
    height += kBarGap + kBarHeight;
    // Italic glyphs lean past their advance; leave them room.
    return QSizeF(std::ceil(width + m_fontPx * 0.12), std::ceil(height));
}

void BrandMarkLayout::paint(QPainter *painter, const QPointF &topLeft) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    qreal x = topLeft.x();
    const qreal y = topLeft.y();
    const qreal tidraWidth = m_tidra.naturalWidth();
    // One pixel beyond the natural width leaves the single line some slack against rounding.
    m_tidra.paint(painter, QPointF(x, y), tidraWidth + 1);
    x += tidraWidth + kWordGap;
    const qreal newsWidth = m_news.naturalWidth();
    m_news.paint(painter, QPointF(x, y), newsWidth + 1);
    x += newsWidth;

    // The flame stands on the row's foot, nudged right and up.
    const QRectF flame(x + 2, y + m_rowHeight - m_flame - 3, m_flame, m_flame);
    QLinearGradient fire(flame.topLeft(), flame.bottomRight());
    fire.setColorAt(0, QColor::fromRgba(0xFFFF8A3D));
    fire.setColorAt(1, QColor::fromRgba(0xFFFF4D2E));
    Icons::paint(painter, flame, QStringLiteral("local_fire_department"), QBrush(fire), true);

    qreal bottom = y + m_rowHeight;
    if (m_spec.showTagline) {
        bottom += kTaglineGap;
        m_tagline.paint(painter, QPointF(topLeft.x(), bottom), m_tagline.naturalWidth() + 1);
        bottom += m_tagline.lineHeightPx();
    }
    bottom += kBarGap;
    // The bar starts at the mark's left edge again, since x has moved along the words by now.
    const QRectF bar(topLeft.x(), bottom, m_barWidth, kBarHeight);
    QLinearGradient shade(bar.topLeft(), bar.topRight());
    shade.setColorAt(0, display::brandBlue());
    shade.setColorAt(0.5, QColor::fromRgba(0xFF65A8FF));
    // The same blue with zero alpha, so the right half of the bar fades out without changing hue.
    // fromRgba() is needed here because the QColor constructor taking a QRgb ignores the alpha.
    shade.setColorAt(1, QColor::fromRgba(0x0065A8FF));
    painter->setPen(Qt::NoPen);
    painter->setBrush(shade);
    painter->drawRoundedRect(bar, kBarHeight / 2, kBarHeight / 2);
    painter->restore();
}

BrandMark::BrandMark(Spec spec, QWidget *parent) : QWidget(parent), m_spec(spec)
{
    // With a fixed policy, layouts give the mark exactly its size hint, which is the room paint()
    // fills.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(QStringLiteral("TIDRA NEWS"));
}

void BrandMark::setSpec(const Spec &spec)
{
    // The spec is compared field by field, so a new field that affects the look must be added here
    // or changing it alone would be ignored.
    if (spec.compact == m_spec.compact && spec.light == m_spec.light && spec.showTagline == m_spec.showTagline)
        return;
    m_spec = spec;
    updateGeometry();
    update();
}

QString BrandMark::tagline() const
{
    // Both sizeHint() and paintEvent() take the tagline from here, so the text measured is the
    // text painted.
    return m_spec.showTagline ? display::l10nOf(this).t(QStringLiteral("appTagline")) : QString();
}

QSizeF BrandMark::measure(const Spec &spec, const QString &tagline)
{
    return BrandMarkLayout(spec, tagline).size();
}

void BrandMark::paint(QPainter *painter, const QPointF &topLeft, const Spec &spec, const QString &tagline)
{
    BrandMarkLayout(spec, tagline).paint(painter, topLeft);
}

QSize BrandMark::sizeHint() const
{
    // size() has already rounded up, so toSize() cuts nothing off.
    return measure(m_spec, tagline()).toSize();
}

void BrandMark::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(&painter, QPointF(0, 0), m_spec, tagline());
}

void BrandMark::changeEvent(QEvent *event)
{
    // A new language can change the tagline's width, so the layout must ask for the size again as
    // well as repaint.
    if (event->type() == QEvent::LocaleChange || event->type() == QEvent::PaletteChange) {
        updateGeometry();
        update();
    }
    QWidget::changeEvent(event);
}
