#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

class QVariantAnimation;

// The one stack of pages pushed over the screens of a window (the keyword page, the leaderboard, the
// interests page, an article in a narrow window, ...). It covers the window while it holds a page and
// is hidden, letting every event through, while it is empty. Only the top page is shown; those below
// keep their state. A push fades the page in while it rises (the theme's page transition), a pop
// reverses it; pages are painted from a snapshot while they move, so no effect sits on a whole page.
//
//     PageStack::of(this)->push(new KeywordScreen(keyword));
//     ... in the page's back button: PageStack::of(this)->pop();
//
// The stack owns its pages and deletes a page when it leaves. Sits below the OverlayHost's layers.
class PageStack : public QWidget {
    Q_OBJECT

public:
    explicit PageStack(QWidget *window);

    // The stack of the window `widget` is in (the nearest ancestor that has one), or nullptr.
    static PageStack *of(const QWidget *widget);

    void push(QWidget *page);
    // Removes the top page; nothing when empty.
    void pop();
    // Removes `page` wherever it stands (the top one with the transition).
    void remove(QWidget *page);
    void clear();

    QWidget *top() const { return m_pages.isEmpty() ? nullptr : m_pages.last(); }
    int depth() const { return int(m_pages.size()); }
    const QList<QWidget *> &pages() const { return m_pages; }
    bool isAnimating() const;

    void setAnimationsEnabled(bool enabled) { m_animate = enabled; }

signals:
    void depthChanged(int depth);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void showTop();
    void raiseInWindow();
    void animateSnapshot(const QPixmap &snapshot, bool entering, std::function<void()> done);
    void finishAnimation();

    QList<QWidget *> m_pages;
    QPointer<QWidget> m_snapshot;
    QPointer<QVariantAnimation> m_animation;
    std::function<void()> m_animationDone;
    bool m_animate = true;
};
