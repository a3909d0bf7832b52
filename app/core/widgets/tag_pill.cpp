/*
 * Sizes and draws a small rounded label, either as a widget or straight into another element's
 * painter. Both measure() and paint() build the label with labelPainter() and take the box from
 * pillSize(), so the room a caller reserves matches what gets drawn under the same theme. The
 * widget adds little: sizeHint() measures its spec, paintEvent() paints it at the origin, and a
 * tap runs the stored callback.
 */
#include "tag_pill.h"

#include "display_context.h"
#include "icons.h"
#include "text_painter.h"

#include <QPainter>

#include <cmath>

namespace {

constexpr qreal kHeight = 24;
constexpr qreal kPadding = 10;
constexpr qreal kIconSize = 13;
constexpr qreal kIconGap = 4;

TextPainter labelPainter(const TagPill::Spec &spec)
{
    const AppTheme &theme = display::theme();
    QColor color = Qt::white;
    if (!spec.filled)
        color = theme.isDark() ? display::strongText(theme) : spec.color;
    TextPainter label(spec.label, display::styleAt(TextRole::LabelMedium, 11, QFont::Bold, 0, color));
    // Zero selects the font's own line spacing instead of a fixed line box.
    label.setLineHeight(0);
    label.setMaxLines(1);
    return label;
}

} // namespace

TagPill::TagPill(Spec spec, std::function<void()> onTap, QWidget *parent)
    : TappableWidget(parent), m_spec(std::move(spec)), m_onTap(std::move(onTap))
{
    // The base constructor has already made the element interactive; without a callback this takes
    // back the hand cursor, the focus and the hover tracking.
    setInteractive(bool(m_onTap));
    setAccessibleName(m_spec.label);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

namespace {

QSizeF pillSize(const TagPill::Spec &spec, const TextPainter &label)
{
    const qreal scale = display::theme().textScale();
    qreal width = 2 * kPadding + display::lineWidth(label);
    if (!spec.icon.isEmpty())
        width += kIconSize * scale + kIconGap;
    // Rounded up to whole pixels, so toSize() in sizeHint() loses nothing. At scale 1 a 40.2 wide
    // label with an icon gives 20 + 40.2 + 13 + 4 = 77.2, so 78.
    return QSizeF(std::ceil(width), std::ceil(kHeight * scale));
}

} // namespace

QSizeF TagPill::measure(const Spec &spec)
{
    return pillSize(spec, labelPainter(spec));
}

QRectF TagPill::paint(QPainter *painter, const QPointF &topLeft, const Spec &spec)
{
    const AppTheme &theme = display::theme();
    const TextPainter label = labelPainter(spec);
    const QSizeF size = pillSize(spec, label);
    const QRectF box(topLeft, size);
    const qreal radius = size.height() / 2;
    if (spec.filled) {
        theme.paintRoundedBox(painter, box, radius, spec.color);
    } else {
        theme.paintRoundedBox(painter, box, radius, display::withAlpha(spec.color, theme.isDark() ? 0.18 : 0.09),
                              display::withAlpha(spec.color, 0.14), 1);
    }

    qreal x = box.left() + kPadding;
    if (!spec.icon.isEmpty()) {
        const qreal icon = kIconSize * theme.textScale();
        Icons::paint(painter, QRectF(x, box.center().y() - icon / 2, icon, icon), spec.icon, label.color());
        x += icon + kIconGap;
    }
    display::paintLine(painter, label, x, box);
    return box;
}

QSize TagPill::sizeHint() const
{
    return measure(m_spec).toSize();
}

void TagPill::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A pressed pill is usually hovered too, so pressed is tested first and gives the stronger
    // fade.
    if (isInteractive() && (isHovered() || isPressed()))
        painter.setOpacity(isPressed() ? 0.75 : 0.88);
    paint(&painter, QPointF(0, 0), m_spec);
}

void TagPill::onTap()
{
    if (m_onTap)
        m_onTap();
}
