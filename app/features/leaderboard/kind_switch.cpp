/*
 * Draws a row of joined segments, one of them chosen and marked with a check, and reports clicks
 * on the others. Widths come from the labels and the check on every call, so sizeHint(),
 * paintEvent() and segmentAt() agree without a stored layout; whatever changes them has to call
 * updateGeometry(). A click does not move the choice itself: it calls m_onChoose, and the mark
 * moves when setChosen() is called.
 */
#include "kind_switch.h"

#include "core/widgets/display_context.h"
#include "core/widgets/icons.h"
#include "core/widgets/text_painter.h"
#include "core/widgets/theme_controller.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

// Built anew for each use, so measuring and painting both follow the current theme.
TextPainter labelPainter(const QString &label) {
    const AppTheme &theme = display::theme();
    TextStyle style = theme.textStyle(TextRole::LabelLarge);
    style.color = theme.colors().text;
    TextPainter text(label, style);
    text.setMaxLines(1);
    return text;
}

} // namespace

KindSwitch::KindSwitch(QList<Segment> segments, QString chosen, std::function<void(const QString &)> onChoose,
                       QWidget *parent)
    : QWidget(parent), m_segments(std::move(segments)), m_chosen(std::move(chosen)),
      m_onChoose(std::move(onChoose)) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setMouseTracking(true);
    if (ThemeController *theme = ThemeController::instance())
        connect(theme, &ThemeController::themeChanged, this, [this] {
            updateGeometry();
            update();
        });
}

// A value that no segment has is ignored, so the mark is not lost. m_onChoose is not called from
// here, so an owner may call this from its own callback without a loop.
void KindSwitch::setChosen(const QString &value) {
    if (value == m_chosen || indexOf(value) < 0)
        return;
    m_chosen = value;
    // The check moves, and with it the segments' widths.
    updateGeometry();
    update();
}

// Labels are matched by position; the values and the choice stay. With fewer labels than segments
// the rest keep theirs, and surplus labels are ignored.
void KindSwitch::setLabels(const QStringList &labels) {
    bool changed = false;
    for (qsizetype i = 0; i < m_segments.size() && i < labels.size(); ++i) {
        if (m_segments[i].label != labels.at(i)) {
            m_segments[i].label = labels.at(i);
            changed = true;
        }
    }
    if (!changed)
        return;
    updateGeometry();
    update();
}

int KindSwitch::indexOf(const QString &value) const {
    for (qsizetype i = 0; i < m_segments.size(); ++i)
        if (m_segments.at(i).value == value)
            return int(i);
    return -1;
}

// Rounded up to whole pixels, so neighbouring segments meet on a pixel edge and the label has its
// full width.
qreal KindSwitch::segmentWidth(int index) const {
    const Segment &segment = m_segments.at(index);
    const qreal check = segment.value == m_chosen ? checkSize + checkGap : 0;
    return std::ceil(2 * padding + check + display::lineWidth(labelPainter(segment.label)));
}

// A segment starts where the widths before it end: with widths 80, 60 and 70 the third spans 140
// to 210. The index must be valid.
QRectF KindSwitch::segmentRect(int index) const {
    qreal left = 0;
    for (int i = 0; i < index; ++i)
        left += segmentWidth(i);
    return QRectF(left, 0, segmentWidth(index), height);
}

// QRectF::contains() counts the edges as inside, so a point exactly on a shared edge goes to the
// left segment, the first one found.
int KindSwitch::segmentAt(const QPointF &position) const {
    for (int i = 0; i < int(m_segments.size()); ++i)
        if (segmentRect(i).contains(position))
            return i;
    return -1;
}

QSize KindSwitch::sizeHint() const {
    qreal width = 0;
    for (int i = 0; i < int(m_segments.size()); ++i)
        width += segmentWidth(i);
    // One pixel more than the segments need.
    return QSize(int(std::ceil(width)) + 1, int(height));
}

void KindSwitch::paintEvent(QPaintEvent *) {
    if (m_segments.isEmpty())
        return;
    const AppTheme &theme = display::theme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Moved in by half a pixel, so the outline's pen, 1 wide, covers whole pixels: for segments
    // ending at 210 the shape runs from 0.5 to 209.5.
    const QRectF outer =
        QRectF(0, 0, segmentRect(int(m_segments.size()) - 1).right(), height).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(outer, outer.height() / 2, outer.height() / 2);
    painter.save();
    // The clip keeps the segments' square fills inside the rounded ends. It is lifted before the
    // outline is drawn, since it would otherwise cut away the outer half of the line.
    painter.setClipPath(shape);
    for (int i = 0; i < int(m_segments.size()); ++i) {
        const QRectF box = segmentRect(i);
        const Segment &segment = m_segments.at(i);
        const bool chosen = segment.value == m_chosen;
        if (chosen)
            painter.fillRect(box, theme.scheme().secondaryContainer);
        // The chosen segment shows no hover tint, because a click on it chooses nothing, but it
        // does show a press. A press wins over hovering.
        if (i == m_pressed || (i == m_hovered && !chosen))
            painter.fillRect(box, display::withAlpha(theme.colors().text, i == m_pressed ? 0.10 : 0.06));
        qreal x = box.left() + padding;
        const QColor ink = chosen ? theme.scheme().onSecondaryContainer : theme.colors().text;
        if (chosen) {
            Icons::paint(&painter, QRectF(x, (height - checkSize) / 2, checkSize, checkSize),
                         QStringLiteral("check"), ink);
            x += checkSize + checkGap;
        }
        TextPainter text = labelPainter(segment.label);
        text.setColor(ink);
        display::paintLine(&painter, text, x, box);
        // The line belongs to the segment on its right and is drawn after that segment's fills, so
        // they cannot cover it. The first segment needs none.
        if (i > 0) {
            painter.setPen(QPen(theme.colors().line, 1));
            painter.drawLine(QPointF(box.left(), 0), QPointF(box.left(), height));
        }
    }
    painter.restore();
    painter.setPen(QPen(theme.colors().line, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
}

void KindSwitch::mouseMoveEvent(QMouseEvent *event) {
    const int index = segmentAt(event->position());
    // Cursor and tint are worked out only when the pointer enters another segment, not on every
    // move.
    if (index != m_hovered) {
        m_hovered = index;
        const bool choosable = index >= 0 && m_segments.at(index).value != m_chosen;
        setCursor(choosable ? Qt::PointingHandCursor : Qt::ArrowCursor);
        update();
    }
    QWidget::mouseMoveEvent(event);
}

void KindSwitch::leaveEvent(QEvent *event) {
    // Only the hover ends here; a press stays until the release, which checks where the pointer
    // is.
    m_hovered = -1;
    update();
    QWidget::leaveEvent(event);
}

void KindSwitch::mousePressEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton) {
        m_pressed = segmentAt(event->position());
        update();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void KindSwitch::mouseReleaseEvent(QMouseEvent *event) {
    // Taken and cleared first, so the press tint goes away wherever the button is released. A
    // click counts only if the release is on the segment that was pressed.
    const int pressed = m_pressed;
    m_pressed = -1;
    update();
    if (event->button() == Qt::LeftButton && pressed >= 0 && segmentAt(event->position()) == pressed) {
        // A copy, so the value stays valid if the callback changes this switch.
        const QString value = m_segments.at(pressed).value;
        if (value != m_chosen && m_onChoose)
            m_onChoose(value);
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void KindSwitch::changeEvent(QEvent *event) {
    // A new font changes the label widths, so the layout has to ask for the size again.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange) {
        updateGeometry();
        update();
    }
    QWidget::changeEvent(event);
}
