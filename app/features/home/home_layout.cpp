#include "home_layout.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <QEvent>
#include <QLayout>
#include <QScrollBar>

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
        verticalScrollBar()->setValue(std::min(*m_pendingScroll, maximum));
        if (maximum >= *m_pendingScroll)
            m_pendingScroll.reset();
    });
    verticalScrollBar()->installEventFilter(this);
}

void HomeLayout::keepWidthBesideScrollBar(QLayout *layout)
{
    m_insetLayouts.append({layout, layout->contentsMargins().right()});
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
        margins.setRight(std::max(0, right - inset));
        layout->setContentsMargins(margins);
    }
}

bool HomeLayout::eventFilter(QObject *watched, QEvent *event)
{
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
