#pragma once

#include <QAccessible>
#include <QWidget>

#include <functional>

// The base of the painted elements that react to a tap: a press and release of the left button inside
// the element, or Enter/Space while it has focus. It keeps the hover and pressed state for painting and
// repaints when they change, draws the focus ring when the keyboard brought the focus, and tells
// assistive tools what the element is (its role, its name: the accessible name, else the tooltip, and
// its states: a "selected" or "checked" property). An element that is not interactive ignores all of
// this, takes no focus and shows the arrow cursor.
class TappableWidget : public QWidget {
    Q_OBJECT
public:
    explicit TappableWidget(QWidget *parent = nullptr);

    bool isInteractive() const { return m_interactive; }
    void setInteractive(bool interactive);

    bool isHovered() const { return m_hovered; }
    bool isPressed() const { return m_pressed; }
    // Focus that came from the keyboard, which the element marks; focus a window hands out on its own
    // is not marked.
    bool showsFocus() const { return hasFocus() && m_keyboardFocus; }

    // What assistive tools call the element; a button unless set (tab, link, check box, list item).
    QAccessible::Role accessibleRole() const { return m_role; }
    void setAccessibleRole(QAccessible::Role role) { m_role = role; }
    // The name assistive tools read: the accessible name, else what the provider gives (for names that
    // follow the state and the language), else the tooltip.
    QString spokenName() const;
    void setNameProvider(std::function<QString()> provider) { m_nameProvider = std::move(provider); }
    // Acts as a tap does (assistive tools' press action).
    void activate() { fireTap(); }
    // What a tap runs, after onTap() and before tapped(), for elements that need nothing more.
    void setOnTap(std::function<void()> action) { m_onTapAction = std::move(action); }

signals:
    void tapped();

protected:
    // Where a tap counts; the whole element unless overridden (round buttons take their circle).
    virtual bool hitTest(const QPointF &position) const;
    // Called before tapped() is emitted.
    virtual void onTap() {}
    // The focus ring's box and corner radius; elements that draw their own ring return an empty box.
    virtual QRectF focusRingRect() const;
    virtual qreal focusRingRadius() const;

    bool event(QEvent *event) override;

    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void fireTap();
    void setHovered(bool hovered);
    void setPressed(bool pressed);

    bool m_interactive = true;
    bool m_hovered = false;
    bool m_pressed = false;
    bool m_keyboardFocus = false;
    QAccessible::Role m_role = QAccessible::Button;
    std::function<QString()> m_nameProvider;
    std::function<void()> m_onTapAction;
};
