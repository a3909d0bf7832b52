#pragma once

#include <QPointer>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>

class QAbstractScrollArea;
class QScrollBar;

// A thin vertical scroll bar laid over the end edge of a scroll area's viewport instead of standing
// beside it. It shows while the pointer is over the area or the area scrolls and fades away a moment
// later, so a panel that a wheel is all a reader uses on shows no permanent bar. Its thumb can be dragged
// and a press on its track pages, as with the bar it replaces. It takes the area's own scroll bar for its
// range and value, so wheel, keys and scrollTo… keep working.
class OverlayScrollBar : public QWidget {
    Q_OBJECT
public:
    explicit OverlayScrollBar(QAbstractScrollArea *area);

    // How much of the bar shows, 0 (gone) to 1; for tests.
    qreal opacity() const { return m_opacity; }
    // Whether there is anything to scroll.
    bool hasRange() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QRectF thumbRect() const;
    void place();
    void reveal();
    void fadeTo(qreal opacity);
    void scheduleFade();

    QPointer<QAbstractScrollArea> m_area;
    const QObject *m_areaObject;
    const QObject *m_viewportObject;
    QScrollBar *m_bar;
    QVariantAnimation m_fade;
    QTimer m_linger;
    qreal m_opacity = 0;
    bool m_areaHovered = false;
    bool m_barHovered = false;
    // Dragging the thumb: where the press was and the value then; negative while not dragging.
    qreal m_dragFrom = -1;
    int m_dragValue = 0;
};
