/*
 * Turns mouse, keyboard and assistive input into one tap, and keeps the hover, press and focus
 * state that subclasses paint from. Mouse events pass hitTest() and change state through
 * setHovered() and setPressed(), which repaint only on a real change. A completed click, an Enter
 * or Space key and the accessible press action all end in fireTap(), which runs onTap(), then the
 * stored action, then emits tapped(). The accessible adapter reads the widget afresh on each
 * question, so it follows changes of role, name and properties.
 */
#include "tappable_widget.h"

#include "display_context.h"

#include <QAccessibleWidget>
#include <QEnterEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include <algorithm>

namespace {

class TappableAccessible : public QAccessibleWidget {
public:
    explicit TappableAccessible(TappableWidget *widget) : QAccessibleWidget(widget) {}

    // Null while the element is torn down (its children's events may still ask): the plain widget's
    // answers hold then.
    TappableWidget *tappable() const { return qobject_cast<TappableWidget *>(object()); }

    QAccessible::Role role() const override {
        TappableWidget *w = tappable();
        if (!w)
            return QAccessibleWidget::role();
        // An inert element is announced as plain text, whatever role was set, so that no one is
        // offered a button that does nothing.
        return w->isInteractive() ? w->accessibleRole() : QAccessible::StaticText;
    }

    QString text(QAccessible::Text t) const override {
        TappableWidget *w = tappable();
        if (w && t == QAccessible::Name)
            return w->spokenName();
        if (w && t == QAccessible::Description) {
            // The tooltip may already serve as the name; it is given as a description only when it
            // differs, or it would be read out twice.
            const QString tip = w->toolTip();
            return tip != w->spokenName() ? tip : QString();
        }
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        TappableWidget *w = tappable();
        if (!w)
            return s;
        // Follows the current focus policy, so an element that leaves the Tab order by changing it
        // is not reported as focusable.
        s.focusable = w->isInteractive() && (w->focusPolicy() & Qt::TabFocus);
        const QVariant selected = w->property("selected");
        const QVariant checked = w->property("checked");
        const QAccessible::Role r = role();
        if (checked.isValid() || r == QAccessible::CheckBox || r == QAccessible::RadioButton) {
            s.checkable = true;
            // An explicit "checked" property wins, and "selected" stands in only when there is
            // none. A check box with just selected = true reads as checked; with checked = false
            // as well, it reads as unchecked.
            s.checked = checked.toBool() || (!checked.isValid() && selected.toBool());
        } else if (selected.isValid()) {
            s.selectable = true;
            s.selected = selected.toBool();
            // A selected tab or toggle reads as pressed to tools that know no selection for buttons.
            if (r == QAccessible::Button && s.selected)
                s.pressed = true;
        }
        if (!w->isEnabled())
            s.disabled = true;
        return s;
    }

    QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        if (TappableWidget *w = tappable(); w && w->isInteractive())
            names.prepend(pressAction());
        return names;
    }
    void doAction(const QString &name) override {
        if (name == pressAction()) {
            // A press request for an inert or disabled element is dropped here and not passed on
            // to the base class.
            if (TappableWidget *w = tappable(); w && w->isInteractive() && w->isEnabled())
                w->activate();
            return;
        }
        QAccessibleWidget::doAction(name);
    }
};

// Returning null for other objects lets Qt go on to its other accessibility factories.
QAccessibleInterface *tappableFactory(const QString &, QObject *object) {
    if (auto *widget = qobject_cast<TappableWidget *>(object))
        return new TappableAccessible(widget);
    return nullptr;
}

// Runs once, during static initialisation, so the factory is in place before widgets exist and is
// not installed again for each one.
const bool kFactoryInstalled = [] {
    QAccessible::installFactory(tappableFactory);
    return true;
}();

} // namespace

TappableWidget::TappableWidget(QWidget *parent) : QWidget(parent)
{
    (void)kFactoryInstalled;
    // The member's default value alone would leave the cursor, focus policy and mouse tracking at
    // QWidget's defaults.
    setInteractive(true);
}

// The first source that gives a non-empty name wins; a provider that returns an empty string falls
// through to the tooltip.
QString TappableWidget::spokenName() const
{
    if (const QString name = accessibleName(); !name.isEmpty())
        return name;
    if (m_nameProvider) {
        if (const QString name = m_nameProvider(); !name.isEmpty())
            return name;
    }
    return toolTip();
}

QRectF TappableWidget::focusRingRect() const
{
    return QRectF(rect());
}

qreal TappableWidget::focusRingRadius() const
{
    // Capped at half the shorter side: a 200 x 60 element gets 14, a 24 high pill gets 12 and so a
    // fully round end.
    return std::min<qreal>(14, std::min(width(), height()) / 2.0);
}

bool TappableWidget::event(QEvent *event)
{
    // The base call runs paintEvent() first. The ring is then drawn by a second painter while the
    // paint event is still being handled, which is when Qt allows painting on a widget.
    const bool handled = QWidget::event(event);
    // The ring goes over whatever the element painted, so no element has to remember it.
    if (event->type() == QEvent::Paint && showsFocus()) {
        const QRectF ring = focusRingRect();
        if (!ring.isEmpty()) {
            QPainter painter(this);
            display::theme().paintFocusRing(&painter, ring, focusRingRadius());
        }
    }
    return handled;
}

// Overwrites the cursor and focus policy, so a subclass that wants others must set them after this
// call. Mouse tracking is needed because hover is decided by hitTest() on moves made with no
// button held.
void TappableWidget::setInteractive(bool interactive)
{
    m_interactive = interactive;
    setCursor(interactive ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setFocusPolicy(interactive ? Qt::TabFocus : Qt::NoFocus);
    setMouseTracking(interactive);
    if (!interactive) {
        // Cleared here because the mouse handlers stop updating these flags for an inert element,
        // and a highlight could otherwise stay on.
        m_hovered = false;
        m_pressed = false;
    }
    update();
}

bool TappableWidget::hitTest(const QPointF &position) const
{
    return rect().contains(position.toPoint());
}

void TappableWidget::setHovered(bool hovered)
{
    if (m_hovered == hovered)
        return;
    m_hovered = hovered;
    update();
}

void TappableWidget::setPressed(bool pressed)
{
    if (m_pressed == pressed)
        return;
    m_pressed = pressed;
    update();
}

void TappableWidget::enterEvent(QEnterEvent *event)
{
    // Entering the widget's rectangle is not yet hovering: a subclass may count a smaller shape,
    // and mouseMoveEvent() picks up the moment the pointer reaches it.
    if (m_interactive)
        setHovered(hitTest(event->position()));
    QWidget::enterEvent(event);
}

void TappableWidget::leaveEvent(QEvent *event)
{
    setHovered(false);
    setPressed(false);
    QWidget::leaveEvent(event);
}

void TappableWidget::mousePressEvent(QMouseEvent *event)
{
    // Other buttons, and presses outside the hit area, go to QWidget, which lets the parent have
    // them.
    if (m_interactive && event->button() == Qt::LeftButton && hitTest(event->position())) {
        setPressed(true);
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void TappableWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (m_interactive) {
        const bool inside = hitTest(event->position());
        setHovered(inside);
        // Dragging out of the hit area cancels the press for good; coming back with the button
        // still down hovers but does not press again.
        if (!inside)
            setPressed(false);
    }
    QWidget::mouseMoveEvent(event);
}

void TappableWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_interactive && event->button() == Qt::LeftButton && m_pressed) {
        // State and event are settled before fireTap(), since the tap may destroy this element;
        // nothing after that call touches a member.
        setPressed(false);
        if (hitTest(event->position())) {
            event->accept();
            fireTap();
            return;
        }
    }
    QWidget::mouseReleaseEvent(event);
}

void TappableWidget::keyPressEvent(QKeyEvent *event)
{
    // Auto-repeat is left out so that holding the key down gives one tap, not a stream of them.
    if (m_interactive && !event->isAutoRepeat() &&
        (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)) {
        event->accept();
        fireTap();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TappableWidget::changeEvent(QEvent *event)
{
    // Palette (theme) and locale (language) changes both change what the element shows.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::LocaleChange ||
        event->type() == QEvent::FontChange) {
        // A new font or language can change the size hint, so the layout has to ask again;
        // repainting alone would keep the old size.
        updateGeometry();
        update();
    }
    QWidget::changeEvent(event);
}

void TappableWidget::fireTap()
{
    // A tap often replaces the screen that holds the element: stop once it is gone.
    const QPointer<TappableWidget> self(this);
    // The subclass's own reaction comes first, so the stored action and the listeners of tapped()
    // see the state it leaves behind.
    onTap();
    if (self && m_onTapAction) {
        // A copy: the action may replace it, or the element.
        const std::function<void()> action = m_onTapAction;
        action();
    }
    if (self)
        emit tapped();
}

void TappableWidget::focusInEvent(QFocusEvent *event)
{
    // A click or a window activation gives other reasons and leaves the ring off, even though
    // hasFocus() is true.
    m_keyboardFocus = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason ||
                      event->reason() == Qt::ShortcutFocusReason;
    update();
    QWidget::focusInEvent(event);
}

void TappableWidget::focusOutEvent(QFocusEvent *event)
{
    m_keyboardFocus = false;
    update();
    QWidget::focusOutEvent(event);
}
