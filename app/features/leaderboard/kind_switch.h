#pragma once

#include <QList>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <functional>

// A row of segments of which exactly one is always chosen; the chosen one is filled and shows a check
// before its label. A tap on another segment runs `onChoose` with its value (the owner then sets it as
// the choice); a tap on the chosen one does nothing.
class KindSwitch : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal height = 40;
    static constexpr qreal padding = 10;
    static constexpr qreal checkSize = 18;
    static constexpr qreal checkGap = 6;

    struct Segment {
        QString value;
        QString label;
    };

    KindSwitch(QList<Segment> segments, QString chosen, std::function<void(const QString &)> onChoose,
               QWidget *parent = nullptr);

    const QString &chosen() const { return m_chosen; }
    void setChosen(const QString &value);
    void setLabels(const QStringList &labels);
    const QList<Segment> &segments() const { return m_segments; }
    QRectF segmentRect(int index) const;
    int indexOf(const QString &value) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    qreal segmentWidth(int index) const;
    int segmentAt(const QPointF &position) const;

    QList<Segment> m_segments;
    QString m_chosen;
    std::function<void(const QString &)> m_onChoose;
    int m_hovered = -1;
    int m_pressed = -1;
};
