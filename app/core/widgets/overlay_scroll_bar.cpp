/*
 * Floats a fading thumb over a scroll area and keeps it in step with the area's hidden QScrollBar,
 * which holds the range and value. Scrolling, hover and the end of a drag go to reveal(),
 * scheduleFade() or both. These drive one animation whose ticks write m_opacity, which painting
 * and mouse transparency follow. Presses and drags write back to m_bar, whose valueChanged signal
 * then repaints the thumb.
 */
#include "overlay_scroll_bar.h"

#include "display_context.h"
#include "theme_controller.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kWidth = 12;  // the room the bar takes for the pointer
constexpr qreal kThin = 5;  // the thumb at rest
constexpr qreal kThick = 8; // the thumb under the pointer
constexpr qreal kMinThumb = 28;
constexpr int kLingerMs = 900;
constexpr int kFadeMs = 160;

} // namespace

OverlayScrollBar::OverlayScrollBar(QAbstractScrollArea *area)
    : QWidget(area), m_area(area), m_areaObject(area), m_viewportObject(area->viewport()),
      m_bar(area->verticalScrollBar()) {
    setObjectName(QStringLiteral("overlayScrollBar"));
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Hover is the area's (moving between its children is no leaving as far as Qt's hover goes); the place
    // follows the viewport, which the area lays out after its own resize.
    area->installEventFilter(this);
    area->viewport()->installEventFilter(this);
    // The opacity starts at 0, so presses go through to the content until the first fade-in tick
    // clears this.
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    m_fade.setDuration(kFadeMs);
    connect(&m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_opacity = value.toReal();
        // A bar that has faded out must not catch presses meant for the entries beneath it.
        setAttribute(Qt::WA_TransparentForMouseEvents, m_opacity <= 0);
        update();
    });
    m_linger.setSingleShot(true);
    m_linger.setInterval(kLingerMs);
    // The pointer may have come back or a drag begun since the timer started, so the states are
    // read at the timeout. Skipping the fade is enough, because leaving or releasing starts the
    // timer again.
    connect(&m_linger, &QTimer::timeout, this, [this]() {
        if (!m_areaHovered && !m_barHovered && m_dragFrom < 0)
            fadeTo(0);
    });
    connect(m_bar, &QScrollBar::valueChanged, this, [this]() {
        reveal();
        scheduleFade();
        update();
    });
    connect(m_bar, &QScrollBar::rangeChanged, this, [this]() {
        if (!hasRange())
            fadeTo(0);
        update();
    });
    place();
    raise();
}

bool OverlayScrollBar::hasRange() const {
    return m_bar->maximum() > m_bar->minimum();
}

bool OverlayScrollBar::eventFilter(QObject *watched, QEvent *event) {
    // Compared by address only: while the area is torn down its children still send events through this
    // filter, and by then the area is no longer a scroll area, so no pointer to it may be cast or followed.
    if (watched == m_viewportObject) {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Move)
            place();
        return QWidget::eventFilter(watched, event);
    }
    if (watched != m_areaObject)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Enter:
        m_areaHovered = true;
        reveal();
        break;
    case QEvent::Leave:
        m_areaHovered = false;
        scheduleFade();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// The geometry is in the area's coordinates, as the bar is the viewport's sibling. QRect::right()
// is the last column inside, hence the + 1: a viewport at x 0 and 300 wide gives x = 299 + 1 - 12
// = 288.
void OverlayScrollBar::place() {
    if (!m_area)
        return;
    const QRect viewport = m_area->viewport()->geometry();
    setGeometry(viewport.right() + 1 - kWidth, viewport.top(), kWidth, viewport.height());
    raise();
}

void OverlayScrollBar::reveal() {
    if (!hasRange())
        return;
    fadeTo(1);
    if (!m_areaHovered && !m_barHovered)
        scheduleFade();
}

// Starting a running QTimer restarts it, so the wait counts from the latest activity.
void OverlayScrollBar::scheduleFade() {
    m_linger.start();
}

// Starts from the opacity reached so far, so turning round in mid-fade doesn't jump: a fade-out
// caught at 0.4 goes from 0.4 to 1. A fade already heading for the target is left running;
// otherwise a stream of wheel steps would keep restarting it.
void OverlayScrollBar::fadeTo(qreal opacity) {
    const qreal target = opacity;
    if (m_fade.state() == QAbstractAnimation::Running && m_fade.endValue().toReal() == target)
        return;
    if (m_fade.state() != QAbstractAnimation::Running && m_opacity == target)
        return;
    m_fade.stop();
    m_fade.setStartValue(m_opacity);
    m_fade.setEndValue(target);
    m_fade.start();
}

QRectF OverlayScrollBar::thumbRect() const {
    const qreal track = height() - 4;
    const qreal range = m_bar->maximum() - m_bar->minimum();
    const qreal page = m_bar->pageStep();
    // A page of 200 and a range of 600 on a 400 px track give 400 * 200 / 800 = 100 px. With the
    // value 300 above the minimum, the top is then 2 + 300 * 300 / 600 = 152.
    const qreal length = std::clamp(track * page / std::max<qreal>(1, range + page), kMinThumb, track);
    const qreal top = 2 + (range > 0 ? (track - length) * (m_bar->value() - m_bar->minimum()) / range : 0);
    // The right edge stays 2 px from the border, so the thumb thickens leftwards: from x 5 to x 2
    // in a 12 px bar.
    const qreal w = m_barHovered || m_dragFrom >= 0 ? kThick : kThin;
    return QRectF(width() - 2 - w, top, w, length);
}

void OverlayScrollBar::paintEvent(QPaintEvent *) {
    if (m_opacity <= 0 || !hasRange())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppTheme &theme = ThemeController::current();
    const qreal strength = m_barHovered || m_dragFrom >= 0 ? 0.45 : 0.28;
    const QRectF thumb = thumbRect();
    p.setPen(Qt::NoPen);
    p.setBrush(display::withAlpha(display::strongText(theme), strength * m_opacity));
    p.drawRoundedRect(thumb, thumb.width() / 2, thumb.width() / 2);
}

void OverlayScrollBar::mousePressEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton || !hasRange())
        return QWidget::mousePressEvent(event);
    const QRectF thumb = thumbRect();
    const qreal y = event->position().y();
    if (y < thumb.top()) {
        m_bar->triggerAction(QAbstractSlider::SliderPageStepSub);
    } else if (y > thumb.bottom()) {
        m_bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    } else {
        m_dragFrom = y;
        m_dragValue = m_bar->value();
        update();
    }
    event->accept();
}

void OverlayScrollBar::mouseMoveEvent(QMouseEvent *event) {
    if (m_dragFrom < 0)
        return QWidget::mouseMoveEvent(event);
    // Pixels are scaled by the travel left to the thumb, and the press stays the fixed base, so
    // rounding doesn't add up over many moves. With 300 px of travel and a range of 600, 30 px
    // down adds 60.
    const qreal track = height() - 4 - thumbRect().height();
    const qreal range = m_bar->maximum() - m_bar->minimum();
    if (track > 0)
        m_bar->setValue(m_dragValue + int(std::round((event->position().y() - m_dragFrom) * range / track)));
    event->accept();
}

void OverlayScrollBar::mouseReleaseEvent(QMouseEvent *event) {
    if (m_dragFrom >= 0) {
        m_dragFrom = -1;
        // If the timer ran out during the drag it did nothing, so it is started again here.
        scheduleFade();
        update();
    }
    event->accept();
}

void OverlayScrollBar::enterEvent(QEnterEvent *) {
    m_barHovered = true;
    reveal();
    update();
}

void OverlayScrollBar::leaveEvent(QEvent *) {
    m_barHovered = false;
    scheduleFade();
    update();
}
