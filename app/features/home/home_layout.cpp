/*
 * Runs the scrolling page that a home layout builds on, and wraps blocks with room above them. The
 * constructor puts event filters on the viewport and the vertical scroll bar, so eventFilter
 * learns of the first paint and of changes to the bar. The paint releases the work held by
 * fillBelowTheFold; a bar event adjusts the margins of the registered layouts.
 */
#include "home_layout.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <QEvent>
#include <QLayout>
#include <QScrollBar>
#include <QTimer>

HomeLayout::HomeLayout(AppState &state, OpenStory open, const home::HomeTiming &timing, QWidget *parent)
    : QScrollArea(parent), m_state(state), m_open(std::move(open)), m_timing(timing)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, [this](int, int maximum) {
        if (!m_pendingScroll)
            return;
        // With 900 pending, a maximum of 400 scrolls to 400 and keeps the 900 waiting; a later
        // maximum of 1200 scrolls to 900 and clears it.
        verticalScrollBar()->setValue(std::min(*m_pendingScroll, maximum));
        if (maximum >= *m_pendingScroll)
            m_pendingScroll.reset();
    });
    verticalScrollBar()->installEventFilter(this);
    viewport()->installEventFilter(this);
}

void HomeLayout::fillBelowTheFold(std::function<void()> fill)
{
    if (m_painted || m_pendingScroll) {
        m_belowFold = {};
        fill();
        return;
    }
    m_belowFold = std::move(fill);
    if (widget())
        widget()->installEventFilter(this);
}

void HomeLayout::keepWidthBesideScrollBar(QLayout *layout)
{
    m_insetLayouts.append({layout, layout->contentsMargins().right()});
    // No real inset is negative, so -1 forces a recalculation; a layout added while the bar
    // already shows would otherwise keep its full margin. Register each layout before its margin
    // is trimmed, since the value read above becomes its base.
    m_inset = -1;
    updateScrollBarInset();
}

void HomeLayout::updateScrollBarInset()
{
    const QScrollBar *bar = verticalScrollBar();
    const int inset = bar->isVisibleTo(this) ? bar->width() : 0;
    if (inset == m_inset)
        return;
    m_inset = inset;
    for (const auto &[layout, right] : std::as_const(m_insetLayouts)) {
        QMargins margins = layout->contentsMargins();
        // Starting from the stored margin keeps repeated changes from adding up: 24 beside a 10
        // pixel bar gives 14, and without the bar 24 again.
        margins.setRight(std::max(0, right - inset));
        layout->setContentsMargins(margins);
    }
}

bool HomeLayout::eventFilter(QObject *watched, QEvent *event)
{
    // The first paint of the page (or of its viewport, where the page leaves it bare) is its first frame.
    if (!m_painted && event->type() == QEvent::Paint && (watched == viewport() || watched == widget())) {
        m_painted = true;
        if (m_belowFold) {
            // The zero timer lets the current paint finish first. If fillBelowTheFold is called in
            // between, it fills at once and empties m_belowFold, so the timer finds nothing left
            // to run.
            QTimer::singleShot(0, this, [this] {
                // Put away again meanwhile (the window crossed a mode limit): it waits for the next frame.
                if (!isVisible()) {
                    m_painted = false;
                    return;
                }
                if (const std::function<void()> fill = std::exchange(m_belowFold, {}))
                    fill();
            });
        }
    }
    if (watched == verticalScrollBar() &&
        (event->type() == QEvent::Show || event->type() == QEvent::Hide || event->type() == QEvent::Resize))
        updateScrollBarInset();
    return QScrollArea::eventFilter(watched, event);
}

void HomeLayout::restoreScroll(int value)
{
    if (value <= 0) {
        m_pendingScroll.reset();
        return;
    }
    QScrollBar *bar = verticalScrollBar();
    bar->setValue(std::min(value, bar->maximum()));
    if (bar->maximum() >= value)
        m_pendingScroll.reset();
    else
        m_pendingScroll = value;
}

QWidget *homeBlock(QWidget *child, int top, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *v = new QVBoxLayout(box);
    v->setContentsMargins(0, top, 0, 0);
    v->setSpacing(0);
    v->addWidget(child);
    return box;
}

QWidget *homeCentredBlock(QWidget *child, int top, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, top, 0, 0);
    row->addStretch(1);
    row->addWidget(child);
    row->addStretch(1);
    return box;
}
