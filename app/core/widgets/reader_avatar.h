#pragma once

#include <QString>
#include <QWidget>

// The reader's round avatar: a blue gradient disc with a letter in white.
class ReaderAvatar : public QWidget {
    Q_OBJECT
public:
    explicit ReaderAvatar(qreal size = 40, const QString &letter = QStringLiteral("T"), QWidget *parent = nullptr);

    qreal diameter() const { return m_size; }
    const QString &letter() const { return m_letter; }
    QSize sizeHint() const override;

    static void paint(QPainter *painter, const QRectF &rect, const QString &letter);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal m_size;
    QString m_letter;
};
