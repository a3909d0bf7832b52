/*
 * Draws a letter centred on a gradient disc, either as a widget of its own or, through the static
 * paint(), into a rectangle of another painter. The widget form hands its diameter and letter to
 * that same routine, so both look alike.
 */
#include "reader_avatar.h"

#include "display_context.h"
#include "text_painter.h"

#include <QLinearGradient>
#include <QPainter>

#include <cmath>

ReaderAvatar::ReaderAvatar(qreal size, const QString &letter, QWidget *parent)
    : QWidget(parent), m_size(size), m_letter(letter)
{
    // Rounded up so that a fractional diameter is not cut off: 40.5 gives a 41-pixel square, in
    // which paintEvent() still draws a 40.5 disc from the top left corner.
    const int side = int(std::ceil(size));
    setFixedSize(side, side);
    setAccessibleName(letter);
}

QSize ReaderAvatar::sizeHint() const
{
    const int side = int(std::ceil(m_size));
    return QSize(side, side);
}

void ReaderAvatar::paint(QPainter *painter, const QRectF &rect, const QString &letter)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QLinearGradient shade(rect.topLeft(), rect.bottomRight());
    shade.setColorAt(0, QColor::fromRgba(0xFF7AA8FF));
    shade.setColorAt(1, display::brandBlue());
    painter->setPen(Qt::NoPen);
    painter->setBrush(shade);
    painter->drawEllipse(rect);

    // The letter keeps its size whatever the reader's text scale: it belongs to the disc.
    TextStyle style =
        display::styleAt(TextRole::TitleLarge, rect.width() * 0.4, QFont::ExtraBold, 0, Qt::white, false);
    TextPainter text(letter, style);
    text.setLineHeight(0);
    text.setMaxLines(1);
    text.setAlignment(Qt::AlignHCenter);
    text.paint(painter, rect, Qt::AlignVCenter);
    painter->restore();
}

void ReaderAvatar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(&painter, QRectF(0, 0, m_size, m_size), m_letter);
}
