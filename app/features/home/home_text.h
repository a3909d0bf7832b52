#pragma once

#include "core/theme/app_theme.h"
#include "core/widgets/text_painter.h"

#include <QColor>
#include <QString>
#include <QWidget>

// A small rounded chip tinted with `accent`: an optional icon and one line of text in the accent colour.
class HomeChip : public QWidget {
    Q_OBJECT
public:
    explicit HomeChip(QString icon = QString(), QColor accent = QColor(), QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    TextStyle style() const;
    QColor accent() const;

    QString m_icon;
    QColor m_accent;
    QString m_text;
};
