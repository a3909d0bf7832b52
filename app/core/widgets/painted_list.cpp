/*
 * Turns one widget into a list of items that can be pointed at, focused and activated, with no
 * child widget per item. A Hit names an item and a part of it: part 0 is the item as a whole,
 * higher parts have rectangles of their own. Mouse positions become hits through hitAt(), Tab and
 * the arrow keys move m_focus, and mouse, keyboard and assistive tools meet in activateStop().
 * Hover, press, focus and the accessible children are stored by index, so itemsChanged() has to be
 * called when the items change.
 */
#include "painted_list.h"

#include "display_context.h"
#include "theme_controller.h"

#include <QAccessibleWidget>
#include <QFocusEvent>
#include <QHash>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QWindow>

#include <cmath>

// The list as assistive tools see it: a list whose children are its stops. The children are made when
// asked for and dropped whenever the items change, since a stop's index then names another item.
class PaintedListAccessible : public QAccessibleWidget {
public:
    explicit PaintedListAccessible(PaintedList *list)
        : QAccessibleWidget(list, QAccessible::List), m_list(list) {
        list->m_accessible = this;
    }
    ~PaintedListAccessible() override {
        // Qt drops the interface only once the list is down to a QObject, so a list that is going has
        // already let go of it (detach) and is not touched here.
        if (m_list)
            m_list->m_accessible = nullptr;
        dropChildren();
    }

    PaintedList *list() const { return m_list; }
    // Called from the list's destructor. With m_list null the child count is 0, child() and
    // childAt() give null, and the destructor above leaves the list alone.
    void detach() {
        dropChildren();
        m_list = nullptr;
    }

    // The children live in Qt's interface registry, which owns them, so they are deleted by id and
    // not directly.
    void dropChildren() {
        for (QAccessible::Id id : std::as_const(m_children))
            QAccessible::deleteAccessibleInterface(id);
        m_children.clear();
    }

    int childCount() const override { return m_list ? int(m_list->stops().size()) : 0; }

    QAccessibleInterface *child(int index) const override {
        if (!m_list)
            return nullptr;
        const std::vector<PaintedList::Hit> stops = list()->stops();
        if (index < 0 || index >= int(stops.size()))
            return nullptr;
        return childFor(stops[size_t(index)]);
    }

    int indexOfChild(const QAccessibleInterface *child) const override;

    QAccessibleInterface *childAt(int x, int y) const override {
        if (!m_list)
            return nullptr;
        const PaintedList::Hit hit = list()->hitAt(list()->mapFromGlobal(QPoint(x, y)));
        return hit.isValid() ? childFor(hit) : nullptr;
    }

    QAccessibleInterface *focusChild() const override {
        if (!m_list || !list()->hasFocus() || !list()->focusStop().isValid())
            return nullptr;
        return childFor(list()->focusStop());
    }

    QAccessibleInterface *childFor(const PaintedList::Hit &stop) const;

private:
    PaintedList *m_list;
    mutable QHash<QPair<int, int>, QAccessible::Id> m_children;
};

namespace {

// One stop as a child interface. It has no QObject behind it, so the factory can't make it and
// childFor() registers it by hand. The list is held by QPointer, so an interface still in use
// after the list is gone turns invalid.
class PaintedListItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    PaintedListItemAccessible(PaintedList *list, PaintedList::Hit stop) : m_list(list), m_stop(stop) {}

    const PaintedList::Hit &stop() const { return m_stop; }

    bool isValid() const override {
        return m_list && m_stop.index >= 0 && m_stop.index < m_list->itemCount();
    }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override {
        return m_list && m_list->window() ? m_list->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface *parent() const override {
        return m_list ? QAccessible::queryAccessibleInterface(m_list.data()) : nullptr;
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text t) const override {
        if (!isValid())
            return {};
        return t == QAccessible::Name ? m_list->stopName(m_stop) : QString();
    }
    void setText(QAccessible::Text, const QString &) override {}

    QRect rect() const override {
        if (!isValid())
            return {};
        const QRect local = m_list->partRect(m_stop.index, m_stop.part).toAlignedRect();
        return QRect(m_list->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override {
        return isValid() ? m_list->stopRole(m_stop) : QAccessible::NoRole;
    }
    QAccessible::State state() const override {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        return m_list->stopState(m_stop);
    }

    // The result is a void pointer, so the cast to the second base has to happen here: that base
    // lies at another address than the object itself.
    void *interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this)
                                                    : nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &name) override {
        if (isValid() && name == pressAction())
            m_list->activateStop(m_stop);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    QPointer<PaintedList> m_list;
    PaintedList::Hit m_stop;
};

QAccessibleInterface *paintedListFactory(const QString &, QObject *object) {
    if (auto *list = qobject_cast<PaintedList *>(object))
        return new PaintedListAccessible(list);
    return nullptr;
}

// Runs during static initialisation, so no caller has to install the factory.
const bool kFactoryInstalled = [] {
    QAccessible::installFactory(paintedListFactory);
    return true;
}();

} // namespace

int PaintedListAccessible::indexOfChild(const QAccessibleInterface *child) const {
    const auto *item = dynamic_cast<const PaintedListItemAccessible *>(child);
    if (!item)
        return -1;
    const std::vector<PaintedList::Hit> stops = list()->stops();
    for (size_t i = 0; i < stops.size(); ++i) {
        if (stops[i] == item->stop())
            return int(i);
    }
    return -1;
}

// Reuses the interface registered for a stop, so asking twice gives the same object. Registration
// hands a new one to Qt, which keeps it until dropChildren().
QAccessibleInterface *PaintedListAccessible::childFor(const PaintedList::Hit &stop) const {
    const QPair<int, int> key(stop.index, stop.part);
    if (const auto it = m_children.constFind(key); it != m_children.constEnd())
        return QAccessible::accessibleInterface(*it);
    auto *item = new PaintedListItemAccessible(list(), stop);
    m_children.insert(key, QAccessible::registerAccessibleInterface(item));
    return item;
}

PaintedList::PaintedList(QWidget *parent) : QWidget(parent) {
    // Without tracking, moves arrive only while a button is down, and hover would not work.
    setMouseTracking(true);
    // The list takes no focus until updateFocusPolicy() finds an interactive item.
    setFocusPolicy(Qt::NoFocus);
    (void)kFactoryInstalled;
}

PaintedList::~PaintedList() {
    if (m_accessible)
        m_accessible->detach();
}

QRectF PaintedList::partRect(int index, int part) const {
    return part == 0 ? itemRect(index) : QRectF();
}

int PaintedList::partCount(int) const {
    return 1;
}

bool PaintedList::isItemInteractive(int) const {
    return true;
}

// Parts are tried from the highest down and before the item, since they may lie on it: with three
// parts the order is 2, 1, then the whole item. A click beside the parts thus falls to part 0. An
// item that isn't interactive is passed over.
PaintedList::Hit PaintedList::hitAt(const QPointF &position) const {
    const int n = itemCount();
    for (int i = 0; i < n; ++i) {
        if (!isItemInteractive(i))
            continue;
        for (int part = partCount(i) - 1; part > 0; --part) {
            if (partRect(i, part).contains(position))
                return Hit{i, part};
        }
        if (itemRect(i).contains(position))
            return Hit{i, 0};
    }
    return {};
}

// The Tab order, item by item with part 0 first. If item 0 has three parts, item 1 isn't
// interactive and item 2 has one part, the stops are (0,0), (0,1), (0,2), (2,0).
std::vector<PaintedList::Hit> PaintedList::stops() const {
    std::vector<Hit> out;
    const int n = itemCount();
    out.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        if (!isItemInteractive(i))
            continue;
        const int parts = partCount(i);
        for (int part = 0; part < parts; ++part)
            out.push_back(Hit{i, part});
    }
    return out;
}

// A position among the stops, not an item index: in the example above, (2,0) is at 3.
int PaintedList::stopIndex(const Hit &stop) const {
    const std::vector<Hit> all = stops();
    for (size_t i = 0; i < all.size(); ++i) {
        if (all[i] == stop)
            return int(i);
    }
    return -1;
}

QAccessible::Role PaintedList::stopRole(const Hit &stop) const {
    return stop.part == 0 ? QAccessible::ListItem : QAccessible::Button;
}

QAccessible::State PaintedList::stopState(const Hit &stop) const {
    QAccessible::State s;
    s.focusable = true;
    s.focused = hasFocus() && m_focus == stop;
    return s;
}

bool PaintedList::showsFocus(int index, int part) const {
    return hasFocus() && m_keyboardFocus && m_focus == Hit{index, part};
}

// Steps over items that aren't interactive. The -1 at either end lets the key go on to the base
// class.
int PaintedList::neighbour(int index, Qt::Key key) const {
    const int step = key == Qt::Key_Up || key == Qt::Key_Left ? -1 : 1;
    for (int i = index + step; i >= 0 && i < itemCount(); i += step) {
        if (isItemInteractive(i))
            return i;
    }
    return -1;
}

QRectF PaintedList::focusRect(const Hit &stop) const {
    return partRect(stop.index, stop.part);
}

// Half the shorter side gives a small stop fully round ends: 24 px high makes 12, while 40 px high
// is held at 16.
qreal PaintedList::focusRadius(const Hit &stop) const {
    const QRectF r = focusRect(stop);
    return std::min<qreal>(16, std::min(r.width(), r.height()) / 2);
}

// A part may reach beyond its item, so both are joined; the margin covers drawing just outside
// them.
QRect PaintedList::updateRect(const Hit &stop) const {
    return itemRect(stop.index)
        .united(partRect(stop.index, stop.part))
        .toAlignedRect()
        .adjusted(-4, -4, 4, 4);
}

// The stop may name an item that is gone and has no rectangle to ask for.
void PaintedList::updateStop(const Hit &stop) {
    if (stop.isValid() && stop.index < itemCount())
        update(updateRect(stop));
}

void PaintedList::setHovered(const Hit &hit) {
    if (hit == m_hovered)
        return;
    const Hit old = m_hovered;
    m_hovered = hit;
    updateStop(old);
    updateStop(hit);
    setCursor(hit.isValid() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    hoverChanged();
}

// Moves the focus stop whether or not the widget has focus. Scrolling and the accessibility event
// wait for real focus, so presetting a stop doesn't move the page; focusInEvent() makes up for
// both later.
void PaintedList::setFocusStop(const Hit &stop) {
    if (stop == m_focus)
        return;
    const Hit old = m_focus;
    m_focus = stop;
    updateStop(old);
    updateStop(stop);
    if (hasFocus()) {
        revealStop(stop);
        if (QAccessible::isActive() && m_accessible) {
            QAccessibleEvent event(this, QAccessible::Focus);
            event.setChild(stopIndex(stop));
            QAccessible::updateAccessibility(&event);
        }
    }
    emit focusStopChanged();
}

void PaintedList::revealStop(const Hit &stop) {
    if (!stop.isValid() || stop.index >= itemCount())
        return;
    for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
        auto *area = qobject_cast<QScrollArea *>(w);
        if (!area || !area->widget() || !area->widget()->isAncestorOf(this))
            continue;
        const QRect box = focusRect(stop).toAlignedRect();
        const QPoint centre = mapTo(area->widget(), box.center());
        // ensureVisible() takes a point and margins, so half the box plus 16 shows the box with
        // room around it: a box 60 px high asks for 30 + 16 = 46 px above and below its centre.
        area->ensureVisible(centre.x(), centre.y(), box.width() / 2 + 16, box.height() / 2 + 16);
        return;
    }
}

// The stop may be older than the present items, so it is checked again here.
void PaintedList::activateStop(const Hit &stop) {
    if (!stop.isValid() || stop.index >= itemCount() || !isItemInteractive(stop.index))
        return;
    activate(stop);
}

void PaintedList::itemsChanged() {
    m_hovered = {};
    m_pressed = {};
    const int n = itemCount();
    // Focus on an item or part that no longer exists moves to the last item: with focus on 4 and
    // three items left, it goes to 2.
    if (m_focus.index >= n || (m_focus.isValid() && m_focus.part >= partCount(m_focus.index)))
        m_focus = n > 0 ? Hit{n - 1, 0} : Hit{};
    updateFocusPolicy();
    if (m_accessible) {
        m_accessible->dropChildren();
        if (QAccessible::isActive()) {
            QAccessibleEvent event(this, QAccessible::ObjectReorder);
            QAccessible::updateAccessibility(&event);
        }
    }
}

// TabFocus keeps clicks from taking focus, and a list with nothing interactive drops out of the
// Tab chain.
void PaintedList::updateFocusPolicy() {
    const int n = itemCount();
    bool any = false;
    for (int i = 0; i < n && !any; ++i)
        any = isItemInteractive(i);
    setFocusPolicy(any ? Qt::TabFocus : Qt::NoFocus);
}

void PaintedList::paintEvent(QPaintEvent *event) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    paintList(&painter, event->rect());
    // Drawn after the items, so they can't cover the ring.
    if (hasFocus() && m_keyboardFocus && m_focus.isValid() && m_focus.index < itemCount())
        display::theme().paintFocusRing(&painter, focusRect(m_focus), focusRadius(m_focus));
}

void PaintedList::mouseMoveEvent(QMouseEvent *event) {
    const Hit hit = hitAt(event->position());
    setHovered(hit);
    // Sliding off the pressed stop cancels the press; coming back doesn't restore it.
    if (m_pressed.isValid() && !(hit == m_pressed)) {
        const Hit old = m_pressed;
        m_pressed = {};
        updateStop(old);
    }
    QWidget::mouseMoveEvent(event);
}

void PaintedList::mousePressEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton) {
        const Hit hit = hitAt(event->position());
        if (hit.isValid()) {
            m_pressed = hit;
            updateStop(hit);
            event->accept();
            return;
        }
    }
    QWidget::mousePressEvent(event);
}

void PaintedList::mouseReleaseEvent(QMouseEvent *event) {
    const Hit pressed = m_pressed;
    if (event->button() == Qt::LeftButton && pressed.isValid()) {
        m_pressed = {};
        updateStop(pressed);
        event->accept();
        // Activation comes last and the press is cleared before it, so an activate() that changes
        // the items leaves no stale press behind.
        if (hitAt(event->position()) == pressed)
            activateStop(pressed);
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void PaintedList::leaveEvent(QEvent *event) {
    setHovered({});
    if (m_pressed.isValid()) {
        const Hit old = m_pressed;
        m_pressed = {};
        updateStop(old);
    }
    QWidget::leaveEvent(event);
}

void PaintedList::keyPressEvent(QKeyEvent *event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // A held key activates once; its repeats go to the base class.
        if (m_focus.isValid() && !event->isAutoRepeat()) {
            m_keyboardFocus = true;
            event->accept();
            activateStop(m_focus);
            return;
        }
        break;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
        // macOS marks arrow keys with the keypad modifier, so it counts as no modifier here.
        if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
            const int next = neighbour(std::max(0, m_focus.index), Qt::Key(event->key()));
            if (next >= 0) {
                m_keyboardFocus = true;
                // Arrows go from item to item and land on part 0; the other parts are reached with
                // Tab.
                setFocusStop(Hit{next, 0});
                update(updateRect(m_focus));
                event->accept();
                return;
            }
        }
        break;
    default:
        break;
    }
    QWidget::keyPressEvent(event);
}

// Tab enters at the first stop and Shift+Tab at the last, so tabbing passes through the list in
// order. Another reason, such as the window becoming active, returns to the former stop if it
// still exists and otherwise to the first.
void PaintedList::focusInEvent(QFocusEvent *event) {
    m_keyboardFocus = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason ||
                      event->reason() == Qt::ShortcutFocusReason;
    const std::vector<Hit> all = stops();
    if (!all.empty()) {
        Hit stop = m_focus;
        if (event->reason() == Qt::TabFocusReason)
            stop = all.front();
        else if (event->reason() == Qt::BacktabFocusReason)
            stop = all.back();
        else if (stopIndex(stop) < 0)
            stop = all.front();
        // Cleared so that setFocusStop() sees a change even when the stop is the same, and scrolls
        // to it and reports it.
        m_focus = {};
        setFocusStop(stop);
    }
    QWidget::focusInEvent(event);
    updateStop(m_focus);
}

void PaintedList::focusOutEvent(QFocusEvent *event) {
    // m_focus is kept for the return; the repaint takes the ring away.
    m_keyboardFocus = false;
    updateStop(m_focus);
    QWidget::focusOutEvent(event);
}

// Steps through the stops first and leaves the list at either end: with 3 stops, going on from
// position 2 gives 3, which is out of range, so the base class moves focus to the next widget. A
// focus that matches no stop leaves at once.
bool PaintedList::focusNextPrevChild(bool next) {
    if (hasFocus()) {
        const std::vector<Hit> all = stops();
        const int at = [&] {
            for (size_t i = 0; i < all.size(); ++i) {
                if (all[i] == m_focus)
                    return int(i);
            }
            return -1;
        }();
        const int to = at + (next ? 1 : -1);
        if (at >= 0 && to >= 0 && to < int(all.size())) {
            m_keyboardFocus = true;
            setFocusStop(all[size_t(to)]);
            return true;
        }
    }
    return QWidget::focusNextPrevChild(next);
}
