/*
 * Paints a round button in layers (fill, hover or press tint, icon, focus ring) and runs a stored
 * callback on a tap. Whether a callback was given decides at construction if the button is
 * interactive; the hover, press and focus states that paintEvent() reads come from TappableWidget.
 */
#include "soft_icon_button.h"
#include "plain_tooltip.h"

#include "display_context.h"
#include "icons.h"

#include <QPainter>

#include <cmath>

SoftIconButton::SoftIconButton(Spec spec, std::function<void()> onTap, QWidget *parent)
    : TappableWidget(parent), m_spec(std::move(spec)), m_onTap(std::move(onTap))
{
    // Has to read the member: the parameter `onTap` has already been moved from, and its name
    // hides the method here.
    setInteractive(bool(m_onTap));
    const int side = int(std::ceil(m_spec.size));
    setFixedSize(side, side);
    if (!m_spec.tooltip.isEmpty()) {
        setPlainToolTip(this, m_spec.tooltip);
        // The icon is only painted, so the tooltip also serves as the name for assistive tools.
        setAccessibleName(m_spec.tooltip);
    }
}

QSize SoftIconButton::sizeHint() const
{
    const int side = int(std::ceil(m_spec.size));
    return QSize(side, side);
}

bool SoftIconButton::hitTest(const QPointF &position) const
{
    const QPointF centre(m_spec.size / 2, m_spec.size / 2);
    const QPointF d = position - centre;
    // Compares squares, which spares a root: for size 40 the limit is 1600 / 4 = 400, or 20 pixels
    // from the centre, so the corners of the square do not count.
    return d.x() * d.x() + d.y() * d.y() <= m_spec.size * m_spec.size / 4;
}

void SoftIconButton::paintEvent(QPaintEvent *)
{
    const AppTheme &theme = display::theme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF circle(0, 0, m_spec.size, m_spec.size);

    const QColor fill = theme.isDark() ? QColor::fromRgba(0xFF17243A) : display::withAlpha(Qt::white, 0.86);
    painter.setPen(theme.isDark() ? Qt::NoPen : QPen(display::withAlpha(theme.colors().line, 0.9), 1));
    painter.setBrush(fill);
    painter.drawEllipse(circle.adjusted(0.5, 0.5, -0.5, -0.5));

    const QColor iconColor = m_spec.color.isValid() ? m_spec.color : display::strongText(theme);
    // A press wins over hovering, with a tint of 0.12 against 0.07.
    if (isInteractive() && (isHovered() || isPressed())) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(display::withAlpha(iconColor, isPressed() ? 0.12 : 0.07));
        painter.drawEllipse(circle);
    }
    const qreal icon = m_spec.size * 0.46;
    Icons::paint(&painter, QRectF(circle.center() - QPointF(icon / 2, icon / 2), QSizeF(icon, icon)), m_spec.icon,
                 iconColor, m_spec.filledIcon);
    if (showsFocus()) {
        painter.setPen(QPen(display::brandBlue(), 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(circle.adjusted(1, 1, -1, -1));
    }
}

void SoftIconButton::onTap()
{
    if (m_onTap)
        m_onTap();
}
