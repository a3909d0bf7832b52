#pragma once

#include "core/theme/app_theme.h"
#include "text_painter.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

// A text of at most two lines, cut with an ellipsis, in which every occurrence of a search query is marked:
// brand blue, extra-bold, on a faint blue background. The query is trimmed and matched literally (no
// character of it has a pattern meaning), ignoring letter case, left to right without overlaps; each mark
// keeps the text's own letter case. The text is plain: the marks are painted, never built from markup.
class HighlightedText : public QWidget {
    Q_OBJECT
public:
    static constexpr int maxLines = 2;

    HighlightedText(const QString &text, const std::optional<QString> &query, const TextStyle &style,
                    QWidget *parent = nullptr);

    // The marked ranges of `text` for `query`: empty when the trimmed query is empty or nowhere found.
    static QList<TextHighlight> marks(const QString &text, const std::optional<QString> &query);
    // A painter for the text with its marks, in `style`, at most two lines.
    static TextPainter painter(const QString &text, const std::optional<QString> &query, const TextStyle &style);

    const TextPainter &textPainter() const { return m_painter; }
    // For screens that refresh in place (a new query, another theme).
    void setText(const QString &text, const std::optional<QString> &query);
    void setStyle(const TextStyle &style);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TextPainter m_painter;
    std::optional<QString> m_query;
};
