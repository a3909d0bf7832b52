#pragma once

#include <QPointF>
#include <QRectF>
#include <QWidget>

class QPainter;

// A sideways row of tappable entries that scrolls when they need more room than the strip has: by
// dragging, or by a sideways wheel turn (Shift with an upright wheel); upright turns pass on to the page.
// Subclasses lay the entries out and paint them; the strip keeps the scroll offset, the entry under the
// pointer and the press that becomes a tap when it is released on the same entry without a drag.
class SidewaysStrip : public QWidget {
    Q_OBJECT
public:
    qreal scrollOffset() const { return m_offset; }
    virtual qreal contentWidth() const = 0;

protected:
    explicit SidewaysStrip(QWidget *parent = nullptr);

    virtual int entryCount() const = 0;
    // Where an entry stands, in widget coordinates (with the scroll offset applied).
    virtual QRectF entryRect(int index) const = 0;
    virtual void entryTapped(int index) = 0;

    int entryAt(const QPointF &position) const;
    int hoveredEntry() const { return m_hovered; }
    // Forgets the entry under the pointer and a press under way, for when the entries were replaced.
    void forgetPointer();
    // Scrolls to `offset`, held within the content.
    void setOffset(qreal offset);
    // A sideways turn is the strip's even at its end, so it never reaches the page as an upright one.
    void setKeepsSidewaysTurns(bool keep) { m_keepsSidewaysTurns = keep; }
    // Entries cut off at an edge fade out there over `fade` pixels, so the strip reads as one that goes on.
    void paintEdgeFades(QPainter *painter, qreal fade) const;

    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    qreal m_offset = 0;
    int m_hovered = -1;
    int m_pressed = -1;
    QPointF m_pressPos;
    qreal m_pressOffset = 0;
    bool m_dragging = false;
    bool m_keepsSidewaysTurns = false;
};
