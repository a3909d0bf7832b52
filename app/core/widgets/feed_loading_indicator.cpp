/*
 * Draws a turning ring beside a one-line label and drives it with an endless animation. Each
 * animation step stores an angle and asks for a repaint, and paintEvent() hands that angle to the
 * static paint(), which keeps no state and so also serves callers that have their own painter and
 * angle. measure() and paint() build the same label painter, which keeps the size hint in step
 * with what is drawn.
 */
#include "feed_loading_indicator.h"

#include "display_context.h"
#include "text_painter.h"

#include <QEvent>
#include <QPainter>
#include <QVariantAnimation>

#include <cmath>

namespace {

constexpr qreal kRing = 16;
constexpr qreal kGap = 10;
constexpr qreal kVerticalPadding = 14;

TextPainter labelPainter(const QString &label)
{
    TextPainter text(label, display::styleAt(TextRole::LabelMedium, 12, QFont::DemiBold, 1.4,
                                             display::grey(display::theme())));
    text.setMaxLines(1);
    return text;
}

} // namespace

FeedLoadingIndicator::FeedLoadingIndicator(const QString &label, QWidget *parent)
    : QWidget(parent), m_label(label), m_spin(new QVariantAnimation(this))
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAccessibleName(label);
    m_spin->setStartValue(0.0);
    // 360 degrees looks the same as 0, so the jump back at the end of each 900 ms loop is not
    // visible.
    m_spin->setEndValue(360.0);
    m_spin->setDuration(900);
    m_spin->setLoopCount(-1);
    connect(m_spin, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_angle = value.toReal();
        update();
    });
}

void FeedLoadingIndicator::setLabel(const QString &label)
{
    m_label = label;
    setAccessibleName(label);
    updateGeometry();
    update();
}

QSizeF FeedLoadingIndicator::measure(const QString &label)
{
    const TextPainter text = labelPainter(label);
    // One spare pixel guards the label against rounding: a text 50 px wide gives 16 + 10 + 50 + 1
    // = 77. The height is that of the taller of ring and text line plus 28.
    return QSizeF(std::ceil(kRing + kGap + display::lineWidth(text) + 1),
                  std::ceil(std::max(kRing, text.lineHeightPx()) + 2 * kVerticalPadding));
}

QSize FeedLoadingIndicator::sizeHint() const
{
    return measure(m_label).toSize();
}

void FeedLoadingIndicator::paint(QPainter *painter, const QRectF &rect, const QString &label, qreal angle)
{
    const TextPainter text = labelPainter(label);
    const qreal textWidth = display::lineWidth(text);
    const qreal width = kRing + kGap + textWidth;
    const qreal left = rect.center().x() - width / 2;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // Ring and label are centred as one group: in a rectangle 200 px wide from x = 0, a 50 px
    // label puts the ring at 62 and the text at 88.
    const QRectF ring(left, rect.center().y() - kRing / 2, kRing, kRing);
    painter->setPen(QPen(display::withAlpha(display::brandBlue(), 0.16), 2.2));
    // The inset is half the pen width, which keeps the whole stroke inside the ring's square.
    painter->drawEllipse(ring.adjusted(1.1, 1.1, -1.1, -1.1));
    QPen arc(display::brandBlue(), 2.2);
    arc.setCapStyle(Qt::RoundCap);
    painter->setPen(arc);
    // Qt counts arcs in sixteenths of a degree, anticlockwise from three o'clock. Starting at 90 -
    // angle puts angle 0 at the top and turns clockwise as it grows; the negative span draws 100
    // degrees clockwise from there.
    painter->drawArc(ring.adjusted(1.1, 1.1, -1.1, -1.1), int((90 - angle) * 16), int(-100 * 16));
    display::paintLine(painter, text, ring.right() + kGap, rect);
    painter->restore();
}

void FeedLoadingIndicator::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(&painter, QRectF(rect()), m_label, m_angle);
}

void FeedLoadingIndicator::showEvent(QShowEvent *event)
{
    m_spin->start();
    QWidget::showEvent(event);
}

void FeedLoadingIndicator::hideEvent(QHideEvent *event)
{
    // Without this the endless animation would go on waking the event loop for a hidden widget.
    m_spin->stop();
    QWidget::hideEvent(event);
}

void FeedLoadingIndicator::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange) {
        updateGeometry();
        update();
    }
    QWidget::changeEvent(event);
}
