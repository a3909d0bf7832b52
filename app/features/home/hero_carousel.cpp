/*
 * Lays the stories out as a row of cards in a viewport that clips them, and places the cards by
 * one fractional number, m_position. The timer's tick() and a released swipe both end in
 * slideTo(), whose animation feeds setPosition() and calls setPage() only on arrival; a drag calls
 * setPosition() directly. setPage() changes the current page, starts the dot animation and emits
 * pageChanged(). Mouse input arrives through an event filter on the cards, so a tap still reaches
 * the card while a swipe is kept from it.
 */
#include "hero_carousel.h"

#include "core/widgets/display_context.h"
#include "core/widgets/hero_story_card.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>

namespace {

// In pixels, sideways only; a move of exactly 8 still counts as a tap.
constexpr qreal kDragThreshold = 8;
constexpr int kSettleMs = 260; // a released swipe settles on its page

// Pairs are compared by index, so the same stories in another order count as a change. Two empty
// lists match.
bool sameObjects(const QList<NewsArticle> &a, const QList<NewsArticle> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (!a.at(i).isSameObject(b.at(i)))
            return false;
    }
    return true;
}

} // namespace

HeroCarousel::HeroCarousel(const QList<NewsArticle> &articles, int height,
                           std::function<void(const NewsArticle &)> onOpen, const home::HomeTiming &timing,
                           QWidget *parent)
    : QWidget(parent), m_articles(articles), m_height(height), m_onOpen(std::move(onOpen)), m_timing(timing),
      m_viewport(new QWidget(this))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(m_height + dotsGap + dotHeight);

    m_slide.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        setPosition(value.toReal());
    });
    // Reached only when a slide runs to its end; one stopped midway leaves m_page as it was.
    // Setting the position again lands the cards on the exact whole page.
    connect(&m_slide, &QVariantAnimation::finished, this, [this] {
        setPosition(m_target);
        setPage(m_target);
    });
    // This animation only triggers repaints; dotWidthAt() and paintEvent() read its value
    // themselves. Its duration may be 0, and setPage() then skips the animation.
    m_dots.setDuration(int(std::max<qint64>(0, m_timing.carouselDots.count())));
    m_dots.setStartValue(0.0);
    m_dots.setEndValue(1.0);
    connect(&m_dots, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));

    buildPages();

    // Decided once: a carousel made with a single story never moves on by itself.
    m_autoTimer.setInterval(int(std::max<qint64>(1, m_timing.carouselInterval.count())));
    connect(&m_autoTimer, &QTimer::timeout, this, &HeroCarousel::tick);
    if (m_articles.size() >= 2)
        m_autoTimer.start();
}

// The cards need no delete here: they are children of the viewport, which is a child of this
// widget.
HeroCarousel::~HeroCarousel()
{
    m_autoTimer.stop();
    m_slide.stop();
}

QList<HeroStoryCard *> HeroCarousel::pages() const
{
    QList<HeroStoryCard *> cards;
    for (const QPointer<HeroStoryCard> &card : m_cards) {
        if (card)
            cards.append(card);
    }
    return cards;
}

void HeroCarousel::setArticles(const QList<NewsArticle> &articles, int height)
{
    // Rebuilding deletes the cards, so a refresh that brings nothing new must stop here or it
    // would cut off a slide or a press.
    if (height == m_height && sameObjects(articles, m_articles))
        return;
    m_articles = articles;
    m_height = height;
    setFixedHeight(m_height + dotsGap + dotHeight);
    const int last = std::max(0, int(m_articles.size()) - 1);
    // A running slide counts as arrived, at its target or at the last story left. setPage() may
    // emit pageChanged() here, while the old cards still stand.
    if (m_slide.state() == QAbstractAnimation::Running) {
        m_slide.stop();
        m_target = std::min(m_target, last);
        setPage(m_target);
    }
    if (m_page > last)
        setPage(last);
    // Must come before buildPages(), which places the new cards by m_position. With page 4 showing
    // and three stories left, page and position both become 2.
    m_position = m_page;
    buildPages();
    update();
}

void HeroCarousel::buildPages()
{
    for (const QPointer<HeroStoryCard> &card : std::as_const(m_cards))
        delete card;
    m_cards.clear();
    // Summaries only on pages tall enough for them.
    const bool summary = m_height > 270;
    for (const NewsArticle &article : std::as_const(m_articles)) {
        auto *card = new HeroStoryCard(article, m_height, summary, m_viewport);
        // The filter sees the card's mouse events before the card does. Presses on the dots row
        // don't pass through it, so swipes start on a card only.
        card->installEventFilter(this);
        connect(card, &HeroStoryCard::activated, this, [this](const NewsArticle &opened) {
            if (m_onOpen)
                m_onOpen(opened);
        });
        card->show();
        m_cards.append(card);
    }
    layoutPages();
}

void HeroCarousel::layoutPages()
{
    const int w = width();
    m_viewport->setGeometry(0, 0, w, m_height);
    for (int i = 0; i < m_cards.size(); ++i) {
        if (HeroStoryCard *card = m_cards.at(i)) {
            // With a width of 360 and position 1.25, page 1 stands at -90 and page 2 at 270, both
            // in view, while page 0 at -450 is hidden.
            const int left = int(std::round((i - m_position) * w));
            card->setGeometry(left, 0, w, m_height);
            // Pages out of view are hidden, so they neither paint nor take the keyboard focus.
            card->setVisible(left > -w && left < w);
        }
    }
}

void HeroCarousel::setPosition(qreal position)
{
    m_position = position;
    layoutPages();
}

void HeroCarousel::setPage(int page)
{
    if (page == m_page)
        return;
    // The page being left is kept so that its dot can shrink while the new one grows.
    m_previousPage = m_page;
    m_page = page;
    m_dots.stop();
    // Without a duration or out of sight the dots go straight to their end state.
    if (m_dots.duration() > 0 && isVisible())
        m_dots.start();
    else
        m_dots.setCurrentTime(m_dots.duration());
    update();
    emit pageChanged(page);
}

void HeroCarousel::tick()
{
    // The carousel is only moved while its pages are on screen and the reader is not holding them.
    if (!isVisible() || m_articles.isEmpty() || m_pressing)
        return;
    // m_page changes only on arrival, so a tick during a slide aims at the same page again. After
    // the last story the remainder gives 0: from page 2 of three the view slides back across page
    // 1 to page 0.
    slideTo((m_page + 1) % int(m_articles.size()), int(m_timing.carouselPage.count()));
}

void HeroCarousel::slideTo(int page, int durationMs)
{
    // Stopped first, so the new slide starts from wherever the view stands, even between two
    // pages.
    m_slide.stop();
    m_target = page;
    // No time to spend or no way to go: the page is set at once, with no animation to wait for.
    if (durationMs <= 0 || std::abs(m_position - page) < 1e-6) {
        setPosition(page);
        setPage(page);
        return;
    }
    m_slide.setDuration(durationMs);
    m_slide.setStartValue(m_position);
    m_slide.setEndValue(qreal(page));
    m_slide.start();
}

qreal HeroCarousel::dotWidthAt(int index) const
{
    // When the animation rests, t is 1 and the dots have their final widths. At t = 0.25 the
    // current dot is 6 + 14 * 0.25 = 9.5 wide and the previous one 16.5; their sum stays 26, so
    // the row doesn't shift while they change.
    const qreal t = m_dots.state() == QAbstractAnimation::Running ? m_dots.currentValue().toReal() : 1.0;
    if (index == m_page)
        return dotWidth + (activeDotWidth - dotWidth) * t;
    if (index == m_previousPage)
        return activeDotWidth - (activeDotWidth - dotWidth) * t;
    return dotWidth;
}

QSize HeroCarousel::sizeHint() const
{
    return QSize(360, m_height + dotsGap + dotHeight);
}

QSize HeroCarousel::minimumSizeHint() const
{
    return QSize(120, m_height + dotsGap + dotHeight);
}

void HeroCarousel::paintEvent(QPaintEvent *)
{
    if (m_articles.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal t = m_dots.state() == QAbstractAnimation::Running ? m_dots.currentValue().toReal() : 1.0;
    const int n = int(m_articles.size());
    qreal total = 0;
    for (int i = 0; i < n; ++i)
        total += dotWidthAt(i) + (i > 0 ? dotSpacing : 0);
    // Centres the row. Three dots at rest take 20 + 6 + 6 and two gaps of 3, 38 in all, so at a
    // width of 360 the first starts at 161.
    qreal x = (width() - total) / 2;
    const qreal y = m_height + dotsGap;
    const QColor blue = display::brandBlue();
    for (int i = 0; i < n; ++i) {
        const qreal w = dotWidthAt(i);
        // Opacity crosses over with the widths: the current dot rises from 0.18 to 1 while the
        // previous one falls back to 0.18.
        qreal opacity = 0.18;
        if (i == m_page)
            opacity = 0.18 + 0.82 * t;
        else if (i == m_previousPage && m_previousPage != m_page)
            opacity = 1.0 - 0.82 * t;
        painter.setPen(Qt::NoPen);
        painter.setBrush(display::withAlpha(blue, opacity));
        painter.drawRoundedRect(QRectF(x, y, w, dotHeight), dotHeight / 2.0, dotHeight / 2.0);
        x += w + dotSpacing;
    }
}

void HeroCarousel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutPages();
}

bool HeroCarousel::eventFilter(QObject *watched, QEvent *event)
{
    auto *card = qobject_cast<HeroStoryCard *>(watched);
    if (!card || m_articles.size() < 1)
        return QWidget::eventFilter(watched, event);

    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton)
            break;
        // Holds off tick() until the left button is released. The press itself goes on to the
        // card, which needs it to recognise a tap.
        m_pressing = true;
        m_dragging = false;
        // A reader who grabs a sliding page stops it where it is.
        if (m_slide.state() == QAbstractAnimation::Running)
            m_slide.stop();
        m_pressGlobal = mouse->globalPosition();
        m_lastGlobal = m_pressGlobal;
        // The drag is measured from this position, which is fractional when the press caught a
        // slide.
        m_pressPosition = m_position;
        m_lastMoveMs = QDateTime::currentMSecsSinceEpoch();
        m_velocity = 0;
        break;
    }
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (!m_pressing || !(mouse->buttons() & Qt::LeftButton))
            break;
        const qreal dx = mouse->globalPosition().x() - m_pressGlobal.x();
        if (!m_dragging && std::abs(dx) > kDragThreshold && m_articles.size() > 1) {
            m_dragging = true;
            // The card's own press ends: a swipe is no tap.
            QEvent leave(QEvent::Leave);
            // This event passes through the same filter and falls to the default branch, so it
            // reaches the card.
            QCoreApplication::sendEvent(card, &leave);
        }
        if (!m_dragging)
            break;
        const qreal w = std::max(1, width());
        const qreal last = qreal(m_articles.size() - 1);
        // Dragging left moves towards later pages: 180 pixels left at a width of 360 takes
        // position 1 to 1.5. The clamp stops the view at the first and last page.
        setPosition(std::clamp(m_pressPosition - dx / w, 0.0, last));
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        // Two moves can fall in the same millisecond; the floor of 1 avoids dividing by zero.
        const qint64 dt = std::max<qint64>(1, now - m_lastMoveMs);
        // Speed over the latest move alone: 18 pixels left in 20 ms at a width of 360 gives 2.5
        // pages per second.
        m_velocity = -(mouse->globalPosition().x() - m_lastGlobal.x()) / w * 1000.0 / dt;
        m_lastGlobal = mouse->globalPosition();
        m_lastMoveMs = now;
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton || !m_pressing)
            break;
        m_pressing = false;
        const bool dragged = m_dragging;
        m_dragging = false;
        const int last = int(m_articles.size()) - 1;
        // Without a flick the nearest page wins.
        int target = int(std::round(m_position));
        if (dragged) {
            // A flick goes on to the next page in its direction even when it moved less than half a page.
            if (std::abs(m_velocity) > 0.6)
                target = m_velocity > 0 ? int(std::ceil(m_position)) : int(std::floor(m_position));
            // Returning true below keeps the release from the card, so a swipe doesn't open a
            // story.
            target = std::clamp(target, 0, std::max(0, last));
            slideTo(target, kSettleMs);
            return true;
        }
        // A press without a drag may have stopped a slide between pages. Caught at 0.3, the view
        // settles back on page 0; the release still goes on to the card.
        if (std::abs(m_position - target) > 1e-6)
            slideTo(std::clamp(target, 0, std::max(0, last)), kSettleMs);
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}
