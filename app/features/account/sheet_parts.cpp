/*
 * Provides the helpers and the filled button that account sheets are built from. A sheet's content
 * goes through openSheet, which finds the overlay host of the context's window and hands the
 * content over, or disposes of it when there is no host. SheetButton paints itself from a few
 * members: the fill, the arrow flag, the busy flag and the angle that its looping animation
 * advances. Changing the busy flag starts or stops that animation, and each of its ticks asks for
 * a repaint.
 */
#include "sheet_parts.h"

#include "core/widgets/display_context.h"
#include "core/widgets/icons.h"
#include "core/widgets/overlay_host.h"
#include "core/widgets/text_painter.h"

#include <QLineEdit>
#include <QPainter>
#include <QVariantAnimation>

#include <cmath>

namespace accountsheet {

// A null result means `content` has already been deleted, so the caller must test the result
// before touching its own pointer again. A null `context` ends the same way.
OverlayEntry *openSheet(QWidget *context, QWidget *content, const OverlayOptions &options) {
    OverlayHost *host = context ? OverlayHost::of(context) : nullptr;
    if (!host) {
        delete content;
        return nullptr;
    }
    return host->showSheet(content, options);
}

void markSensitive(QLineEdit *input) {
    // The flags are added to the hints already set, so a digits-only hint survives. Calling
    // setInputMethodHints after this would replace them all.
    input->setInputMethodHints(input->inputMethodHints() | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText |
                               Qt::ImhNoAutoUppercase);
}

} // namespace accountsheet

namespace {
constexpr int kButtonHeight = 50;
constexpr qreal kButtonRadius = 14;
constexpr qreal kSpinnerDiameter = 20;
} // namespace

SheetButton::SheetButton(const QString &objectName, QColor fill, bool arrow, QWidget *parent)
    : QPushButton(parent), m_fill(fill), m_arrow(arrow), m_spin(new QVariantAnimation(this)) {
    setObjectName(objectName);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(kButtonHeight);
    m_spin->setStartValue(0.0);
    m_spin->setEndValue(360.0);
    m_spin->setDuration(900);
    // A loop count of -1 runs until stop(), so setBusy(false) is what ends the repaints.
    m_spin->setLoopCount(-1);
    connect(m_spin, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_angle = value.toReal();
        update();
    });
}

void SheetButton::setBusy(bool busy) {
    if (busy == m_busy)
        return;
    m_busy = busy;
    setProperty("busy", busy);
    if (busy)
        m_spin->start();
    else
        m_spin->stop();
    update();
}

void SheetButton::setFill(QColor fill) {
    m_fill = fill;
    update();
}

QSize SheetButton::sizeHint() const {
    TextPainter label(text(), display::styleAt(TextRole::LabelLarge, 15, QFont::Bold, 1.2));
    label.setMaxLines(1);
    // The 26 is the arrow's 18 plus its gap of 8, as in paintEvent: a label 100 wide asks for 174
    // with the arrow and 148 without.
    return QSize(int(std::ceil(display::lineWidth(label))) + 48 + (m_arrow ? 26 : 0), kButtonHeight);
}

QSize SheetButton::minimumSizeHint() const {
    return QSize(120, kButtonHeight);
}

void SheetButton::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppTheme &theme = display::theme();
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor fill = m_fill;
    // A busy button keeps its full colour even when disabled; only an idle disabled one fades.
    if (!isEnabled() && !m_busy)
        fill = display::withAlpha(fill, 0.45);
    else if (isDown())
        fill = fill.darker(112);
    else if (underMouse() && isEnabled())
        fill = fill.lighter(108);
    theme.paintRoundedBox(&painter, r, kButtonRadius, fill);
    // The focus ring appears only after focus was moved by keyboard, not after a click.
    if (hasFocus() && isEnabled() && window()->testAttribute(Qt::WA_KeyboardFocusChange)) {
        painter.setPen(QPen(display::withAlpha(Qt::white, 0.8), 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(r.adjusted(2, 2, -2, -2), kButtonRadius - 2, kButtonRadius - 2);
    }

    if (m_busy) {
        const qreal stroke = 2.5;
        // The box is inset by half the stroke, so the ring's outer edge measures 20.
        const QRectF ring(r.center().x() - kSpinnerDiameter / 2 + stroke / 2,
                          r.center().y() - kSpinnerDiameter / 2 + stroke / 2, kSpinnerDiameter - stroke,
                          kSpinnerDiameter - stroke);
        QPen arc(Qt::white, stroke);
        arc.setCapStyle(Qt::RoundCap);
        painter.setPen(arc);
        // Qt counts arcs in sixteenths of a degree, counter-clockwise; the minus sign turns the
        // 100-degree arc clockwise.
        painter.drawArc(ring, int(-m_angle * 16), 100 * 16);
        return;
    }

    TextPainter label(text(), display::styleAt(TextRole::LabelLarge, 15, QFont::Bold, 1.2, Qt::white));
    label.setMaxLines(1);
    const qreal arrow = m_arrow ? 18 : 0;
    const qreal gap = m_arrow ? 8 : 0;
    // Text, gap and arrow are centred as one group: on a button 300 wide, a text of 100 spans 87
    // to 187 and the arrow 195 to 213.
    const qreal textWidth = std::min(display::lineWidth(label), r.width() - 32 - arrow - gap);
    const qreal x = r.center().x() - (textWidth + gap + arrow) / 2;
    label.paint(&painter, QRectF(x, r.top(), textWidth + 1, r.height()), Qt::AlignVCenter);
    if (m_arrow) {
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        Icons::paint(&painter, QRectF(x + textWidth + gap, r.center().y() - arrow / 2, arrow, arrow),
                     rtl ? QStringLiteral("arrow_back") : QStringLiteral("arrow_forward"), Qt::white);
    }
}
