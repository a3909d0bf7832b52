/*
 * Keeps a window's pushed pages in m_pages, last on top, and plays one transition at a time with a
 * picture standing in for the moving page. push() and remove() update the list, then either settle
 * at once or hand animateSnapshot() a callback that settles when the picture lands.
 * finishAnimation() ends a transition, whether it ran out or was cut short. push(), remove() and
 * clear() call it before changing the list, so a pending callback still sees the pages it was made
 * for.
 */
#include "page_stack.h"

#include "overlay_host.h"
#include "theme_controller.h"

#include <QEvent>
#include <QLayout>
#include <QPainter>
#include <QPixmap>
#include <QResizeEvent>
#include <QVariantAnimation>

#include <cmath>

namespace {

// A page's picture while it moves: drawn `offset` lower at `opacity`.
class PageSnapshot : public QWidget {
public:
    PageSnapshot(QWidget *parent, QPixmap pixmap) : QWidget(parent), m_pixmap(std::move(pixmap))
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setGeometry(parent->rect());
    }

    void set(qreal opacity, qreal offset)
    {
        m_opacity = opacity;
        m_offset = offset;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setOpacity(m_opacity);
        p.drawPixmap(QPointF(0, m_offset), m_pixmap);
    }

private:
    QPixmap m_pixmap;
    qreal m_opacity = 0;
    qreal m_offset = 0;
};

} // namespace

PageStack::PageStack(QWidget *window) : QWidget(window)
{
    setObjectName(QStringLiteral("pageStack"));
    setAttribute(Qt::WA_NoSystemBackground);
    setGeometry(window->rect());
    window->installEventFilter(this);
    hide();
}

// Looks at the widget itself and then at its direct children on each step up. A call from within a
// page therefore meets the stack as an ancestor, and one from a screen meets it as a child of the
// window.
PageStack *PageStack::of(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (auto *stack = qobject_cast<PageStack *>(const_cast<QWidget *>(w)))
            return stack;
        if (auto *stack = w->findChild<PageStack *>(QString(), Qt::FindDirectChildrenOnly))
            return stack;
    }
    return nullptr;
}

bool PageStack::isAnimating() const
{
    return m_animation != nullptr;
}

void PageStack::raiseInWindow()
{
    raise();
    if (auto *host = OverlayHost::of(parentWidget()))
        host->raiseLayers();
}

void PageStack::push(QWidget *page)
{
    if (!page || m_pages.contains(page))
        return;
    finishAnimation();
    page->setParent(this);
    page->setGeometry(rect());
    m_pages.append(page);
    // Undoes the transparency that removing the last page sets.
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    show();
    raiseInWindow();
    emit depthChanged(depth());

    if (!m_animate) {
        showTop();
        return;
    }
    // The page as it will look, taken before it shows; the real page appears when the snapshot lands.
    page->ensurePolished();
    if (page->layout())
        page->layout()->activate();
    const QPixmap snapshot = page->grab();
    // Until the picture lands, the former top page stays visible beneath it; showTop() then hides
    // it.
    page->hide();
    animateSnapshot(snapshot, true, [this]() { showTop(); });
}

void PageStack::pop()
{
    if (QWidget *page = top())
        remove(page);
}

void PageStack::remove(QWidget *page)
{
    const qsizetype index = m_pages.indexOf(page);
    if (index < 0)
        return;
    // Landing a push in progress shows its page, so that page can pass the isVisible() test below
    // and be grabbed.
    finishAnimation();
    const bool wasTop = index == m_pages.size() - 1;
    m_pages.removeAt(index);
    QPixmap snapshot;
    if (wasTop && m_animate && page->isVisible())
        snapshot = page->grab();
    page->hide();
    // Deferred, since the call may come from the page's own back button.
    page->deleteLater();
    emit depthChanged(depth());
    if (!wasTop)
        return;
    showTop();
    if (!snapshot.isNull()) {
        // The stack stays visible for the fade, but clicks already go to the screen under it.
        if (m_pages.isEmpty())
            setAttribute(Qt::WA_TransparentForMouseEvents);
        animateSnapshot(snapshot, false, [this]() {
            if (m_pages.isEmpty())
                hide();
        });
    } else if (m_pages.isEmpty()) {
        hide();
    }
}

void PageStack::clear()
{
    finishAnimation();
    // Emptied first, so depth() is already 0 for whoever hears depthChanged.
    const QList<QWidget *> pages = std::exchange(m_pages, {});
    for (QWidget *page : pages) {
        page->hide();
        page->deleteLater();
    }
    hide();
    if (!pages.isEmpty())
        emit depthChanged(0);
}

void PageStack::showTop()
{
    for (QWidget *page : std::as_const(m_pages)) {
        if (page != top())
            page->hide();
    }
    if (QWidget *page = top()) {
        page->setGeometry(rect());
        page->show();
        page->raise();
        if (!page->isAncestorOf(focusWidget()))
            page->setFocus(Qt::OtherFocusReason);
    }
}

void PageStack::animateSnapshot(const QPixmap &snapshot, bool entering, std::function<void()> done)
{
    const PageTransitionStyle style = ThemeController::current().pageTransition();
    auto *picture = new PageSnapshot(this, snapshot);
    picture->show();
    picture->raise();
    m_snapshot = picture;
    m_animationDone = std::move(done);
    const qreal rise = style.riseFraction * height();
    auto *animation = new QVariantAnimation(this);
    m_animation = animation;
    animation->setDuration(style.durationMs);
    animation->setStartValue(entering ? 0.0 : 1.0);
    animation->setEndValue(entering ? 1.0 : 0.0);
    const QEasingCurve slide = style.curve.type() == QEasingCurve::Linear ? QEasingCurve(QEasingCurve::OutCubic) : style.curve;
    // Halfway in, the opacity is 0.5 squared = 0.25, while OutCubic has covered 1 - 0.125 = 0.875
    // of the way, leaving 25 px of a 200 px rise. A pop runs t from 1 to 0 along the same path.
    auto paintAt = [picture, rise, slide](qreal t) {
        // Fading eases in, the rise follows the theme's curve: as in the fade-upwards transition.
        const qreal opacity = QEasingCurve(QEasingCurve::InQuad).valueForProgress(t);
        picture->set(opacity, (1.0 - slide.valueForProgress(t)) * rise);
    };
    // The first frame is set by hand: a fresh picture has opacity 0, which would blank a leaving
    // page until the first tick.
    paintAt(entering ? 0.0 : 1.0);
    connect(animation, &QVariantAnimation::valueChanged, picture, [paintAt](const QVariant &v) { paintAt(v.toReal()); });
    connect(animation, &QVariantAnimation::finished, this, [this]() { finishAnimation(); });
    animation->start();
}

void PageStack::finishAnimation()
{
    if (m_animation) {
        QVariantAnimation *animation = m_animation;
        m_animation = nullptr;
        // Cut off before stop(), so a finished signal can't lead back in here.
        animation->disconnect(this);
        animation->stop();
        animation->deleteLater();
    }
    if (m_snapshot) {
        m_snapshot->hide();
        m_snapshot->deleteLater();
    }
    // Taken out before it runs, so the callback can't run twice.
    if (auto done = std::exchange(m_animationDone, nullptr))
        done();
}

void PageStack::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    for (QWidget *page : std::as_const(m_pages))
        page->setGeometry(rect());
    if (m_snapshot)
        m_snapshot->setGeometry(rect());
}

// ChildAdded can arrive while the child is still being constructed, so the raise is queued, and
// the list is checked again when it runs.
bool PageStack::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget()) {
        if (event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        else if (event->type() == QEvent::ChildAdded && !m_pages.isEmpty())
            QMetaObject::invokeMethod(this, [this]() { if (!m_pages.isEmpty()) raiseInWindow(); }, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}
