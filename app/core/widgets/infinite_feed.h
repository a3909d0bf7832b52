#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class QAbstractScrollArea;
class QScrollBar;

// The growing list of a discovery screen: the whole list is in memory, and it is shown 15 items at a time,
// with 15 more after a short pause each time the reader scrolls near the end. The screen owns one (as a
// child, so it dies with the screen), calls syncFeed() whenever it refreshes, shows the first
// visibleCount() items and the loading indicator while loadingMore(), and redraws on changed().
//
// A page is added by a one-shot timer. It is never cancelled: when the screen is gone the timer has no one
// to run for, and when the list has changed meanwhile (another key) the pending page belongs to the old
// list and is dropped, so a new list never jumps from 15 straight to 30.
class InfiniteFeed : public QObject {
    Q_OBJECT
public:
    static constexpr int pageSize = 15;
    static constexpr int triggerDistance = 500; // logical pixels left to the end
    static constexpr int pauseMs = 260;

    explicit InfiniteFeed(QObject *screen);

    int visibleCount() const { return m_visibleCount; }
    bool loadingMore() const { return m_loadingMore; }
    const std::optional<QString> &feedKey() const { return m_feedKey; }

    // The key is made of everything that defines the screen's list. A new key starts the list again at one
    // page. Emits nothing: the screen calls it while refreshing and shows the result itself. Returns true
    // when the count was reset.
    bool syncFeed(const QString &key);

    // One scroll notification: the scroll position's maximum and current offset along `orientation`.
    // Adds a page when a vertical notification finds less than triggerDistance left to the end. Returns
    // false, so callers that filter notifications let it travel on.
    bool handleFeedScroll(Qt::Orientation orientation, qreal maximum, qreal offset, int total);

    // Starts adding a page unless one is pending or everything is shown.
    void loadMoreFeed(int total);

    // Feeds the area's vertical scrolling to handleFeedScroll: every move of its vertical bar, and wheel
    // turns against the end (which move nothing but still tell that the reader wants more). `total` gives
    // the current length of the whole list. Horizontal scrolling is never passed on.
    void attach(QAbstractScrollArea *area, std::function<int()> total);

signals:
    // loadingMore switched on, or a page was added: redraw.
    void changed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void notifyFromArea();

    int m_visibleCount = pageSize;
    bool m_loadingMore = false;
    std::optional<QString> m_feedKey;
    // Bumped with every new key; a pending page carries the generation it was started in.
    quint64 m_generation = 0;
    // The area's parts, not the area: they are reached while the area is being torn down, when it is no
    // longer a scroll area.
    QPointer<QObject> m_viewport;
    QPointer<QScrollBar> m_bar;
    std::function<int()> m_total;
};
