#include "tappable_widget.h"

#include <QEnterEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>

TappableWidget::TappableWidget(QWidget *parent) : QWidget(parent)
{
    setInteractive(true);
}

void TappableWidget::setInteractive(bool interactive)
{
    m_interactive = interactive;
    setCursor(interactive ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setFocusPolicy(interactive ? Qt::TabFocus : Qt::NoFocus);
    setMouseTracking(interactive);
    if (!interactive) {
        m_hovered = false;
        m_pressed = false;
    }
    update();
}

bool TappableWidget::hitTest(const QPointF &position) const
{
    return rect().contains(position.toPoint());
}

void TappableWidget::setHovered(bool hovered)
{
    if (m_hovered == hovered)
        return;
    m_hovered = hovered;
    update();
}

void TappableWidget::setPressed(bool pressed)
{
    if (m_pressed == pressed)
        return;
    m_pressed = pressed;
    update();
}

void TappableWidget::enterEvent(QEnterEvent *event)
{
    if (m_interactive)
        setHovered(hitTest(event->position()));
    QWidget::enterEvent(event);
}

void TappableWidget::leaveEvent(QEvent *event)
{
    setHovered(false);
    setPressed(false);
    QWidget::leaveEvent(event);
}

void TappableWidget::mousePressEvent(QMouseEvent *event)
{
    if (m_interactive && event->button() == Qt::LeftButton && hitTest(event->position())) {
        setPressed(true);
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void TappableWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (m_interactive) {
        const bool inside = hitTest(event->position());
        setHovered(inside);
        if (!inside)
            setPressed(false);
    }
    QWidget::mouseMoveEvent(event);
}

void TappableWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_interactive && event->button() == Qt::LeftButton && m_pressed) {
        setPressed(false);
        if (hitTest(event->position())) {
            event->accept();
            fireTap();
            return;
        }
    }
    QWidget::mouseReleaseEvent(event);
}

void TappableWidget::keyPressEvent(QKeyEvent *event)
{
    if (m_interactive && !event->isAutoRepeat() &&
        (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)) {
        event->accept();
        fireTap();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TappableWidget::changeEvent(QEvent *event)
{
    // Palette (theme) and locale (language) changes both change what the element shows.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::LocaleChange ||
        event->type() == QEvent::FontChange) {
        updateGeometry();
        update();
    }
    QWidget::changeEvent(event);
}

void TappableWidget::fireTap()
{
    // A tap often replaces the screen that holds the element: stop once it is gone.
    const QPointer<TappableWidget> self(this);
    onTap();
    if (self)
        emit tapped();
}

void TappableWidget::focusInEvent(QFocusEvent *event)
{
    m_keyboardFocus = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason ||
                      event->reason() == Qt::ShortcutFocusReason;
    update();
    QWidget::focusInEvent(event);
}

void TappableWidget::focusOutEvent(QFocusEvent *event)
{
    m_keyboardFocus = false;
    update();
    QWidget::focusOutEvent(event);
}
