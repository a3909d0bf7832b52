#pragma once

#include "core/theme/app_theme.h"
#include "core/widgets/text_painter.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>

// Text pieces of the home screen that follow the theme: a plain text painted in a style that is asked
// for again whenever the theme, text scale or palette changes. With one line it is cut with an ellipsis
// where room runs out; with more it wraps and its height follows its width.
class HomeText : public QWidget {
    Q_OBJECT
public:
    using StyleSource = std::function<TextStyle()>;

    explicit HomeText(StyleSource style, int maxLines = 1, QWidget *parent = nullptr);

    QString text() const { return m_painter.text(); }
    void setText(const QString &text);
    void setAlignment(Qt::Alignment alignment);
    // The text as shown at the current width (ellipsis included).
    QString shownText() const { return m_painter.shownText(width()); }

    bool hasHeightForWidth() const override { return m_maxLines != 1; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void restyle();

    StyleSource m_style;
    int m_maxLines;
    TextPainter m_painter;
};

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
