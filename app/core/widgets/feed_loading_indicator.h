#pragma once

#include <QString>
#include <QWidget>

class QVariantAnimation;

// What a growing list shows while it adds a page: a small spinning ring and a label (callers pass the
// interface text `loading`). It turns only while shown.
class FeedLoadingIndicator : public QWidget {
    Q_OBJECT
public:
    explicit FeedLoadingIndicator(const QString &label, QWidget *parent = nullptr);

    const QString &label() const { return m_label; }
    void setLabel(const QString &label);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // Paints the ring and the label centred in `rect`; `angle` turns the ring (degrees).
    static void paint(QPainter *painter, const QRectF &rect, const QString &label, qreal angle);
    static QSizeF measure(const QString &label);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QString m_label;
    QVariantAnimation *m_spin;
    qreal m_angle = 0;
};
