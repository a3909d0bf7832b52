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

struct Parts {
    TextPainter tidra;
    TextPainter news;
    TextPainter tagline;
    qreal fontPx;
    qreal rowHeight;
    qreal flame;
    qreal barWidth;
};

constexpr qreal kWordGap = 3;
constexpr qreal kTaglineGap = 7;
constexpr qreal kBarGap = 6;
constexpr qreal kBarHeight = 3;

Parts parts(const BrandMark::Spec &spec, const QString &tagline)
{
    const qreal px = spec.compact ? 21 : 28;
    auto word = [&](const QString &text, QColor color) {
        // The mark is artwork: it keeps its size whatever the reader's text scale.
        TextStyle style = display::styleAt(TextRole::DisplayLarge, px, QFont::Black, 0.95, color, false);
        style.font.setItalic(true);
        style.font.setLetterSpacing(QFont::AbsoluteSpacing, -1.1);
        TextPainter painter(text, style);
        painter.setMaxLines(1);
        return painter;
    };
    const QColor first = spec.light ? QColor(Qt::white) : display::brandBlue();
    const QColor second = spec.light ? QColor(Qt::white) : QColor::fromRgba(display::kNavy);

    const AppTheme &theme = display::theme();
    const QColor taglineColor = spec.light ? display::withAlpha(Qt::white, 0.7) : display::grey(theme);
    TextStyle small = display::styleAt(TextRole::LabelSmall, spec.compact ? 7.6 : 9, QFont::Bold, 1.3, taglineColor,
                                       false);
    small.font.setLetterSpacing(QFont::AbsoluteSpacing, 1.6);
    TextPainter line(tagline.toUpper(), small);
    line.setMaxLines(1);

    return Parts{word(QStringLiteral("TIDRA"), first),
                 word(QStringLiteral("NEWS"), second),
                 line,
                 px,
                 px * 0.95,
                 px * 0.62,
                 spec.compact ? 72.0 : 96.0};
}

} // namespace

BrandMark::BrandMark(Spec spec, QWidget *parent) : QWidget(parent), m_spec(spec)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(QStringLiteral("TIDRA NEWS"));
}

QString BrandMark::tagline() const
{
    return m_spec.showTagline ? display::l10nOf(this).t(QStringLiteral("appTagline")) : QString();
}

QSizeF BrandMark::measure(const Spec &spec, const QString &tagline)
{
    const Parts p = parts(spec, tagline);
    const qreal row = p.tidra.naturalWidth() + kWordGap + p.news.naturalWidth() + 2 + p.flame;
    qreal width = std::max(row, p.barWidth);
    qreal height = p.rowHeight;
    if (spec.showTagline) {
        width = std::max(width, p.tagline.naturalWidth());
        height += kTaglineGap + p.tagline.lineHeightPx();
    }
    height += kBarGap + kBarHeight;
    // Italic glyphs lean past their advance; leave them room.
    return QSizeF(std::ceil(width + p.fontPx * 0.12), std::ceil(height));
}

void BrandMark::paint(QPainter *painter, const QPointF &topLeft, const Spec &spec, const QString &tagline)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const Parts p = parts(spec, tagline);
    qreal x = topLeft.x();
    const qreal y = topLeft.y();
    const qreal tidraWidth = p.tidra.naturalWidth();
    p.tidra.paint(painter, QPointF(x, y), tidraWidth + 1);
    x += tidraWidth + kWordGap;
    const qreal newsWidth = p.news.naturalWidth();
    p.news.paint(painter, QPointF(x, y), newsWidth + 1);
    x += newsWidth;

    // The flame stands on the row's foot, nudged right and up.
    const QRectF flame(x + 2, y + p.rowHeight - p.flame - 3, p.flame, p.flame);
    QLinearGradient fire(flame.topLeft(), flame.bottomRight());
    fire.setColorAt(0, QColor::fromRgba(0xFFFF8A3D));
    fire.setColorAt(1, QColor::fromRgba(0xFFFF4D2E));
    Icons::paint(painter, flame, QStringLiteral("local_fire_department"), QBrush(fire), true);

    qreal bottom = y + p.rowHeight;
    if (spec.showTagline) {
        bottom += kTaglineGap;
        p.tagline.paint(painter, QPointF(topLeft.x(), bottom), p.tagline.naturalWidth() + 1);
        bottom += p.tagline.lineHeightPx();
    }
    bottom += kBarGap;
    const QRectF bar(topLeft.x(), bottom, p.barWidth, kBarHeight);
    QLinearGradient shade(bar.topLeft(), bar.topRight());
    shade.setColorAt(0, display::brandBlue());
    shade.setColorAt(0.5, QColor::fromRgba(0xFF65A8FF));
    shade.setColorAt(1, QColor::fromRgba(0x0065A8FF));
    painter->setPen(Qt::NoPen);
    painter->setBrush(shade);
    painter->drawRoundedRect(bar, kBarHeight / 2, kBarHeight / 2);
    painter->restore();
}

QSize BrandMark::sizeHint() const
{
    return measure(m_spec, tagline()).toSize();
}

void BrandMark::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(&painter, QPointF(0, 0), m_spec, tagline());
}

void BrandMark::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LocaleChange || event->type() == QEvent::PaletteChange) {
        updateGeometry();
        update();
    }
    QWidget::changeEvent(event);
}
