#pragma once

#include "home_model.h"

#include "core/models/news_article.h"

#include <QList>
#include <QPointer>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>

class HeroStoryCard;

// The narrow home's carousel of featured stories: one large card per page, swiped sideways, with a row
// of page dots beneath. When it is made with at least two stories it moves on by itself every interval
// (a short slide with an ease-out), from whatever page is showing; nothing pauses it, and the decision
// is made once, when the carousel is made. A tap on a page opens its story through `onOpen`.
class HeroCarousel : public QWidget {
    Q_OBJECT
public:
    static constexpr int dotsGap = 9;
    static constexpr int dotHeight = 5;
    static constexpr int dotSpacing = 3;
    static constexpr int activeDotWidth = 20;
    static constexpr int dotWidth = 6;

    HeroCarousel(const QList<NewsArticle> &articles, int height, std::function<void(const NewsArticle &)> onOpen,
                 const home::HomeTiming &timing = {}, QWidget *parent = nullptr);
    ~HeroCarousel() override;

    // New stories or another height keep the carousel (its page and its timer) and replace the pages.
    void setArticles(const QList<NewsArticle> &articles, int height);
    const QList<NewsArticle> &articles() const { return m_articles; }
    int pageHeight() const { return m_height; }

    int currentPage() const { return m_page; }
    // Where the view stands, in pages (fractional while it slides).
    qreal position() const { return m_position; }
    bool isAutoAdvancing() const { return m_autoTimer.isActive(); }
    bool isSliding() const { return m_slide.state() == QAbstractAnimation::Running; }
    QList<HeroStoryCard *> pages() const;
    // The width of each page dot now (they grow and shrink over a short animation).
    qreal dotWidthAt(int index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // A page was reached, by the timer's slide or by a swipe.
    void pageChanged(int page);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildPages();
    void layoutPages();
    void tick();
    void slideTo(int page, int durationMs);
    void setPage(int page);
    void setPosition(qreal position);

    QList<NewsArticle> m_articles;
    int m_height;
    std::function<void(const NewsArticle &)> m_onOpen;
    home::HomeTiming m_timing;
    QList<QPointer<HeroStoryCard>> m_cards;
    QWidget *m_viewport;
    QTimer m_autoTimer;
    QVariantAnimation m_slide;
    QVariantAnimation m_dots; // 0..1 from the previous page's dot to the current one
    int m_page = 0;
    int m_previousPage = 0;
    int m_target = 0;
    qreal m_position = 0;
    // Swiping
    bool m_pressing = false;
    bool m_dragging = false;
    QPointF m_pressGlobal;
    qreal m_pressPosition = 0;
    qint64 m_lastMoveMs = 0;
    qreal m_velocity = 0; // pages per second, positive towards later pages
    QPointF m_lastGlobal;
};
