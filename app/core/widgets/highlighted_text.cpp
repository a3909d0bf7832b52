/*
 * Shows a text with the occurrences of a search query marked. marks() turns the query into ranges
 * of the text, and a TextPainter measures and draws them; the static functions also serve callers
 * that have no widget. The ranges are positions in one particular text, so the text and its marks
 * must be replaced together.
 */
#include "highlighted_text.h"

#include "display_context.h"

#include <QPainter>
#include <QRegularExpression>

#include <cmath>

QList<TextHighlight> HighlightedText::marks(const QString &text, const std::optional<QString> &query)
{
    // A missing query and one made of blanks both become an empty needle, which as a pattern would
    // match at every position.
    const QString needle = query.value_or(QString()).trimmed();
    if (needle.isEmpty())
        return {};
    // Letter case is compared as the regular-expression engine folds it, which also handles letters whose
    // folded form has another length; the needle itself is escaped, so it matches character for character.
    const QRegularExpression pattern(QRegularExpression::escape(needle),
                                     QRegularExpression::CaseInsensitiveOption |
                                         QRegularExpression::UseUnicodePropertiesOption);
    // For the text "News new" and the query " new " the marks are start 0 and start 5, each of
    // length 3.
    QList<TextHighlight> out;
    auto it = pattern.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        if (match.capturedLength() == 0)
            continue;
        TextHighlight mark;
        mark.start = int(match.capturedStart());
        mark.length = int(match.capturedLength());
        mark.foreground = display::brandBlue();
        mark.background = display::withAlpha(display::brandBlue(), 0.08);
        mark.weight = QFont::ExtraBold;
        out.append(mark);
    }
    return out;
}

TextPainter HighlightedText::painter(const QString &text, const std::optional<QString> &query, const TextStyle &style)
{
    TextPainter painter(text, style);
    painter.setMaxLines(maxLines);
    painter.setHighlights(marks(text, query));
    return painter;
}

HighlightedText::HighlightedText(const QString &text, const std::optional<QString> &query, const TextStyle &style,
                                 QWidget *parent)
    : QWidget(parent), m_painter(painter(text, query, style)), m_query(query)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAccessibleName(text);
}

void HighlightedText::setText(const QString &text, const std::optional<QString> &query)
{
    m_query = query;
    m_painter.setText(text);
    m_painter.setHighlights(marks(text, query));
    setAccessibleName(text);
    // The number of lines may have changed, so the layout has to ask for the size again; update()
    // alone would repaint in the old geometry.
    updateGeometry();
    update();
}

void HighlightedText::setStyle(const TextStyle &style)
{
    m_painter.setStyle(style);
    updateGeometry();
    update();
}

int HighlightedText::heightForWidth(int width) const
{
    return int(std::ceil(m_painter.heightForWidth(width)));
}

QSize HighlightedText::sizeHint() const
{
    // The hint is one line as wide as the text, up to 480 px; a longer text gets the height it
    // needs at 480. A width of at least 1 keeps zero out of heightForWidth().
    const int width = int(std::ceil(std::min<qreal>(m_painter.naturalWidth(), 480)));
    return QSize(std::max(width, 1), heightForWidth(std::max(width, 1)));
}

QSize HighlightedText::minimumSizeHint() const
{
    return QSize(40, int(std::ceil(m_painter.lineHeightPx())));
}

void HighlightedText::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    m_painter.paint(&painter, QPointF(0, 0), width());
}
