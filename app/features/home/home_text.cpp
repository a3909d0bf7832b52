/*
 * Measures and paints a small chip with round ends, an optional icon and one line of text.
 * sizeHint and paintEvent use the same style and constants, so the fixed size fits what is drawn.
 * A new text, theme or palette can change that size, and each therefore asks for a new layout as
 * well as a repaint.
 */
#include "home_text.h"

#include "core/widgets/display_context.h"
#include "core/widgets/icons.h"
#include "core/widgets/theme_controller.h"

#include <QEvent>
#include <QPainter>

#include <cmath>

// ---- HomeChip ----

namespace {
constexpr qreal kChipPadX = 10;
constexpr qreal kChipHeight = 26;
constexpr qreal kChipIcon = 14;
constexpr qreal kChipGap = 5;
} // namespace

HomeChip::HomeChip(QString icon, QColor accent, QWidget *parent)
    : QWidget(parent), m_icon(std::move(icon)), m_accent(accent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Without a controller only palette changes refresh the chip. Having the chip as context ends
    // the connection when it is deleted.
    if (ThemeController *theme = ThemeController::instance())
        connect(theme, &ThemeController::themeChanged, this, [this] {
            updateGeometry();
            update();
        });
}

void HomeChip::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

QColor HomeChip::accent() const
{
    // An invalid colour, the default, stands for the brand blue.
    return m_accent.isValid() ? m_accent : display::brandBlue();
}

TextStyle HomeChip::style() const
{
    const AppTheme &theme = display::theme();
    // On the dark theme only the text and icon turn pale; the background keeps the accent.
    const QColor color = theme.isDark() ? QColor::fromRgba(display::kPale) : accent();
    return display::styleAt(TextRole::LabelMedium, 11.5, QFont::Bold, 1.2, color);
}

QSize HomeChip::sizeHint() const
{
    const TextPainter text(m_text, style());
    qreal width = 2 * kChipPadX + display::lineWidth(text);
    if (!m_icon.isEmpty())
        width += kChipIcon + kChipGap;
    // Rounded up so that nothing is cut. An icon and a text of 50 px make 20 + 50 + 19 = 89; the
    // height exceeds 26 once the line is taller than 18.
    return QSize(int(std::ceil(width)), int(std::ceil(std::max<qreal>(kChipHeight, text.lineHeightPx() + 8))));
}

void HomeChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppTheme &theme = display::theme();
    const QRectF box = QRectF(rect());
    painter.setPen(Qt::NoPen);
    painter.setBrush(display::withAlpha(accent(), theme.isDark() ? 0.2 : 0.1));
    painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);

    const TextPainter text(m_text, style());
    qreal x = kChipPadX;
    if (!m_icon.isEmpty()) {
        const QRectF iconBox(x, (box.height() - kChipIcon) / 2, kChipIcon, kChipIcon);
        Icons::paint(&painter, iconBox, m_icon, text.color());
        x += kChipIcon + kChipGap;
    }
    display::paintLine(&painter, text, x, box);
}

void HomeChip::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange) {
        updateGeometry();
        update();
    }
    QWidget::changeEvent(event);
}
