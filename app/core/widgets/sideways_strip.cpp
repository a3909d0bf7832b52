/*
 * Turns mouse and wheel input into a scroll offset and taps on entries that a subclass places and
 * draws. A press records the entry, the position and the offset; moves past a small threshold make
 * it a drag; the release reports a tap only without a drag and on the same entry. Scrolling goes
 * through setOffset(), which clamps and repaints, and hit tests follow because entryRect()
 * includes the offset.
 */
#include "sideways_strip.h"

#include "core/widgets/display_context.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {
// Pixels of sideways travel a press may make and still be a tap; more than this starts a drag.
constexpr qreal kDragThreshold = 6;
} // namespace

SidewaysStrip::SidewaysStrip(QWidget *parent) : QWidget(parent)
{
    setMouseTracking(true);
}

int SidewaysStrip::entryAt(const QPointF &position) const
{
    for (int i = 0; i < entryCount(); ++i) {
        if (entryRect(i).contains(position))
            return i;
    }
    return -1;
}

void SidewaysStrip::forgetPointer()
{
    m_hovered = -1;
    m_pressed = -1;
}

void SidewaysStrip::setOffset(qreal offset)
{
    const qreal maxOffset = std::max<qreal>(0, contentWidth() - width());
    // Content 500 wide in a strip 300 wide allows offsets from 0 to 200; content that fits allows
    // only 0.
    const qreal clamped = std::clamp<qreal>(offset, 0, maxOffset);
    if (clamped == m_offset)
        return;
    m_offset = clamped;
    update();
}

void SidewaysStrip::paintEdgeFades(QPainter *painter, qreal fade) const
{
    const qreal maxOffset = std::max<qreal>(0, contentWidth() - width());
    const QColor background = display::theme().scaffoldBackground();
    QColor clear = background;
    clear.setAlpha(0);
    // Half a pixel of slack keeps a rounding remainder at either end from drawing a fade.
    if (m_offset < maxOffset - 0.5) {
        QLinearGradient gradient(width() - fade, 0, width(), 0);
        gradient.setColorAt(0, clear);
        gradient.setColorAt(1, background);
        painter->fillRect(QRectF(width() - fade, 0, fade, height()), gradient);
    }
    if (m_offset > 0.5) {
        QLinearGradient gradient(0, 0, fade, 0);
        gradient.setColorAt(0, background);
        gradient.setColorAt(1, clear);
        painter->fillRect(QRectF(0, 0, fade, height()), gradient);
    }
}

void SidewaysStrip::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressed = entryAt(event->position());
    m_pressPos = event->position();
    m_pressOffset = m_offset;
    m_dragging = false;
    event->accept();
}

void SidewaysStrip::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() & Qt::LeftButton) {
        const qreal dx = event->position().x() - m_pressPos.x();
        if (!m_dragging && std::abs(dx) > kDragThreshold && contentWidth() > width())
            m_dragging = true;
        // Measured from the press, not from the last move: pressed at offset 50 and moved 20 to
        // the left, the strip stands at 50 + 20 = 70.
        if (m_dragging)
            setOffset(m_pressOffset - dx);
        return;
    }
    const int hovered = entryAt(event->position());
    if (hovered != m_hovered) {
        m_hovered = hovered;
        setCursor(hovered >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
        update();
    }
}

void SidewaysStrip::mouseReleaseEvent(QMouseEvent *event)
{
    const int pressed = m_pressed;
    const bool dragged = m_dragging;
    // Cleared before entryTapped() runs, so a handler that replaces the entries finds no press
    // under way.
    m_pressed = -1;
    m_dragging = false;
    if (event->button() != Qt::LeftButton || dragged || pressed < 0)
        return;
    if (entryAt(event->position()) == pressed)
        entryTapped(pressed);
}

void SidewaysStrip::wheelEvent(QWheelEvent *event)
{
    int delta = event->angleDelta().x();
    if (delta == 0 && (event->modifiers() & Qt::ShiftModifier))
        delta = event->angleDelta().y();
    const qreal before = m_offset;
    // A wheel notch of 120 scrolls by 60 pixels. At an end the offset stays as it was, which is
    // how the test below tells a turn that did nothing.
    if (delta != 0)
        setOffset(m_offset - delta / 2.0);
    const bool sideways = event->angleDelta().x() != 0 || (event->modifiers() & Qt::ShiftModifier);
    if (m_offset != before || (m_keepsSidewaysTurns && sideways))
        event->accept();
    else
        event->ignore();
}

void SidewaysStrip::leaveEvent(QEvent *event)
{
    if (m_hovered >= 0) {
        m_hovered = -1;
        update();
    }
    QWidget::leaveEvent(event);
}
