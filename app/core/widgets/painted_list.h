#pragma once

#include <QAccessible>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <vector>

class PaintedListAccessible;

// The base of the lists that paint their items in one widget instead of a widget per item. It owns what
// every such list needs besides its layout and painting: which item is at a point, hover and press, the
// tap, the keyboard focus, the focus ring and the items' accessible children.
//
// An item may hold parts that act on their own (a remove cross, a trailing button); each part is a stop
// of its own for the pointer, the keyboard and assistive tools. Part 0 is the item itself.
//
// From the keyboard the list is reached with Tab and Shift+Tab like any control, and Tab goes on through
// its stops in reading order before leaving it; the arrow keys move between the items, Enter or Space
// acts on the focused stop. A focused stop in a scroll area is scrolled into view.
class PaintedList : public QWidget {
    Q_OBJECT
public:
    struct Hit {
        int index = -1;
        int part = 0;
        bool isValid() const { return index >= 0; }
        friend bool operator==(const Hit &, const Hit &) = default;
    };

    explicit PaintedList(QWidget *parent = nullptr);
    ~PaintedList() override;

    virtual int itemCount() const = 0;
    // Where item `index` (and its part) stands in the list.
    virtual QRectF itemRect(int index) const = 0;
    virtual QRectF partRect(int index, int part) const;
    // What is at `position`; an invalid hit for none. By default, the first item whose rectangle holds
    // the point, parts before the item itself.
    virtual Hit hitAt(const QPointF &position) const;

    const Hit &hovered() const { return m_hovered; }
    const Hit &pressed() const { return m_pressed; }
    bool isHovered(int index, int part = 0) const { return m_hovered == Hit{index, part}; }
    bool isPressed(int index, int part = 0) const { return m_pressed == Hit{index, part}; }
    // The stop that holds the keyboard focus while the list has it (kept while it has not).
    const Hit &focusStop() const { return m_focus; }
    // Whether the stop shows the keyboard's focus ring now.
    bool showsFocus(int index, int part = 0) const;
    void setFocusStop(const Hit &stop);

    // The stops in reading order: every interactive item, each followed by its parts.
    std::vector<Hit> stops() const;

    // What assistive tools are told of a stop.
    virtual QAccessible::Role stopRole(const Hit &stop) const;
    virtual QString stopName(const Hit &stop) const = 0;
    virtual QAccessible::State stopState(const Hit &stop) const;
    // Acts on a stop as a tap on it does.
    void activateStop(const Hit &stop);

signals:
    void focusStopChanged();

protected:
    // Acts on a tap of `hit`.
    virtual void activate(const Hit &hit) = 0;
    virtual int partCount(int index) const;
    // Items without an action (headings, a loading row) take no hover and no focus.
    virtual bool isItemInteractive(int index) const;
    // Where the arrow key `key` leads from item `index`; -1 for nowhere (the key then goes on to the
    // scroll area). By default the previous and the next interactive item.
    virtual int neighbour(int index, Qt::Key key) const;
    // The focus ring's box and corner radius.
    virtual QRectF focusRect(const Hit &stop) const;
    virtual qreal focusRadius(const Hit &stop) const;
    // The area to repaint when a stop's hover, press or focus changes.
    virtual QRect updateRect(const Hit &stop) const;
    // The pointer moved onto another stop (or off them); the list may change more than updateRect.
    virtual void hoverChanged() {}

    virtual void paintList(QPainter *painter, const QRect &exposed) = 0;

    // The subclass tells the base that its items changed (count or order): hover and press are dropped,
    // the focus is kept in range and assistive tools learn of the new children.
    void itemsChanged();

    void paintEvent(QPaintEvent *event) final;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    friend class PaintedListAccessible;

    void setHovered(const Hit &hit);
    void updateStop(const Hit &stop);
    void revealStop(const Hit &stop);
    void updateFocusPolicy();
    int stopIndex(const Hit &stop) const;

    Hit m_hovered;
    Hit m_pressed;
    Hit m_focus;
    bool m_keyboardFocus = false;
    PaintedListAccessible *m_accessible = nullptr;
};
