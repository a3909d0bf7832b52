#pragma once

#include "core/theme/app_theme.h"
#include "core/widgets/text_painter.h"

#include <QString>
#include <QWidget>

#include <functional>

// A plain text painted in a style that is asked for again whenever the theme, text scale or palette
// changes. With one line it is cut with an ellipsis where room runs out; with more (or no limit) it wraps
// and its height follows its width. It lets the mouse through to what lies below.
class PaintedText : public QWidget {
    Q_OBJECT
public:
    using StyleSource = std::function<TextStyle()>;

    struct Options {
        int maxLines = 1; // 0: as many lines as the width needs
        // One line held to exactly its line's height and its natural width; it may shrink to no width.
        bool holdToLine = false;
        Qt::Alignment verticalAlignment = Qt::AlignVCenter;
    };

    explicit PaintedText(StyleSource style, int maxLines = 1, QWidget *parent = nullptr);
    PaintedText(StyleSource style, Options options, QWidget *parent = nullptr);

    QString text() const { return m_painter.text(); }
    void setText(const QString &text);
    void setAlignment(Qt::Alignment alignment);
    // The text as shown at the current width (ellipsis included).
    QString shownText() const { return m_painter.shownText(std::max(1, width())); }

    bool hasHeightForWidth() const override { return m_options.maxLines != 1; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    const TextPainter &painter() const { return m_painter; }
    // Asks the style source again; a widget whose style source depends on its own state calls it after
    // that state changed.
    void restyle();

    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    StyleSource m_style;
    Options m_options;
    TextPainter m_painter;
};
