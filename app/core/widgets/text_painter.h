#pragma once

#include "core/theme/app_theme.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QTextLayout>

#include <memory>

class QPainter;

// A marked stretch of the text: painted in its own colour, weight and background.
struct TextHighlight {
    int start = 0;  // in UTF-16 code units of the text
    int length = 0;
    QColor foreground;          // invalid: the text's colour
    QColor background;          // invalid: none
    int weight = -1;            // QFont weight 100..900; < 0: the text's
    qreal backgroundRadius = 3; // corners of the background box

    friend bool operator==(const TextHighlight &, const TextHighlight &) = default;
};

// Lays out and paints one plain text: wrapped to a width, lines `lineHeight` × font size apart, at most
// `maxLines` lines with an ellipsis at the end of the last one when the text goes on, and highlights
// painted over their ranges. Nothing in the text is read as markup. Line breaks in the text ("\n") start
// new lines. The layout is kept until the text, the style or the width changes, so measuring and
// painting in the same frame lay out once.
//
//     TextPainter title(article.title, theme.textStyle(TextRole::TitleMedium));
//     title.setMaxLines(2);
//     const qreal h = title.heightForWidth(width);   // in sizeHint / heightForWidth
//     title.paint(&painter, QPointF(x, y), width);    // in paintEvent
class TextPainter {
public:
    TextPainter();
    explicit TextPainter(const QString &text, const TextStyle &style = {});
    TextPainter(const TextPainter &other);
    TextPainter &operator=(const TextPainter &other);
    ~TextPainter();

    const QString &text() const { return m_text; }
    void setText(const QString &text);

    // Font, colour and line height from a role of the theme's type scale.
    void setStyle(const TextStyle &style);
    QFont font() const { return m_font; }
    void setFont(const QFont &font);
    QColor color() const { return m_color; }
    void setColor(const QColor &color) { m_color = color; }
    // Distance between baselines as a factor of the font size; <= 0: the font's own line spacing.
    qreal lineHeight() const { return m_lineHeight; }
    void setLineHeight(qreal factor);
    // 0: no limit.
    int maxLines() const { return m_maxLines; }
    void setMaxLines(int lines);
    // Qt::AlignLeft, Qt::AlignHCenter or Qt::AlignRight for every line.
    void setAlignment(Qt::Alignment alignment);
    Qt::Alignment alignment() const { return m_alignment; }

    const QList<TextHighlight> &highlights() const { return m_highlights; }
    // Ranges outside the text are clipped; overlapping ones are painted in order.
    void setHighlights(const QList<TextHighlight> &highlights);

    // Layout results for `width` (logical pixels).
    QSizeF sizeForWidth(qreal width) const;
    qreal heightForWidth(qreal width) const;
    int lineCount(qreal width) const;
    // Whether the text went on past the last line shown (and so ends in an ellipsis).
    bool isElided(qreal width) const;
    // The widest line without wrapping: the width the text would like.
    qreal naturalWidth() const;
    // The text that the lines show, the ellipsis included; for tests and accessibility.
    QString shownText(qreal width) const;

    // Paints at `topLeft`, wrapped to `width`.
    void paint(QPainter *painter, const QPointF &topLeft, qreal width) const;
    // Paints into `rect`, wrapped to its width; `verticalAlignment` places the block in its height.
    void paint(QPainter *painter, const QRectF &rect, Qt::Alignment verticalAlignment = Qt::AlignTop) const;

    // The single-line height of this style: what an empty text takes.
    qreal lineHeightPx() const;

private:
    struct Layout;
    const Layout &layoutFor(qreal width) const;
    void invalidate();

    QString m_text;
    QFont m_font;
    QColor m_color;
    qreal m_lineHeight = 0;
    int m_maxLines = 0;
    Qt::Alignment m_alignment = Qt::AlignLeft;
    QList<TextHighlight> m_highlights;
    // Shared: painters of the same text, style and width (the cards of a screen made anew, a tab opened
    // again) use one layout from a process-wide cache.
    mutable std::shared_ptr<const Layout> m_layout;
    mutable qreal m_naturalWidth = -1; // < 0: not measured since the last change
};
