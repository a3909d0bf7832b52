#include "infinite_feed.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>

InfiniteFeed::InfiniteFeed(QObject *screen) : QObject(screen) {}

bool InfiniteFeed::syncFeed(const QString &key)
{
    if (m_feedKey == key)
        return false;
    m_feedKey = key;
    m_visibleCount = pageSize;
    m_loadingMore = false;
    ++m_generation;
    return true;
}

bool InfiniteFeed::handleFeedScroll(Qt::Orientation orientation, qreal maximum, qreal offset, int total)
{
    if (orientation != Qt::Vertical)
        return false;
    const qreal left = std::max<qreal>(0, maximum - offset);
    if (left < triggerDistance)
        loadMoreFeed(total);
    return false;
}

void InfiniteFeed::loadMoreFeed(int total)
{
    if (m_loadingMore || m_visibleCount >= total)
        return;
    m_loadingMore = true;
    emit changed();

    const quint64 generation = m_generation;
    // The context is this object, a child of the screen: once the screen is deleted the pause ends in
    // nothing.
    QTimer::singleShot(pauseMs, this, [this, generation, total] {
        if (generation != m_generation)
            return; // started for a list that has since been replaced
        m_visibleCount = std::clamp(m_visibleCount + pageSize, 0, std::max(0, total));
        m_loadingMore = false;
        emit changed();
    });
}

void InfiniteFeed::attach(QAbstractScrollArea *area, std::function<int()> total)
{
    if (m_viewport)
        m_viewport->removeEventFilter(this);
    if (m_bar)
        disconnect(m_bar, nullptr, this, nullptr);
    m_viewport = area ? area->viewport() : nullptr;
    m_bar = area ? area->verticalScrollBar() : nullptr;
    m_total = std::move(total);
    if (!area)
        return;
    connect(m_bar, &QScrollBar::valueChanged, this, &InfiniteFeed::notifyFromArea);
    m_viewport->installEventFilter(this);
}

void InfiniteFeed::notifyFromArea()
{
    if (!m_bar || !m_total)
        return;
    handleFeedScroll(Qt::Vertical, m_bar->maximum(), m_bar->value(), m_total());
}

bool InfiniteFeed::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Wheel && watched == m_viewport) {
        const auto *wheel = static_cast<QWheelEvent *>(event);
        // A turn that scrolls moves the bar and arrives through valueChanged; one against the end moves
        // nothing, so it is looked at once the area has handled it.
        if (wheel->angleDelta().y() != 0 && !(wheel->modifiers() & Qt::AltModifier))
            QMetaObject::invokeMethod(this, &InfiniteFeed::notifyFromArea, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}
