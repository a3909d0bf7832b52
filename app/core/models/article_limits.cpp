/*
 * Cuts texts and paragraph lists to fixed sizes; boundedParagraphs passes each paragraph through
 * boundedText with whatever remains of the article's total.
 */
#include "core/models/article_limits.h"

#include <QTextBoundaryFinder>

namespace articlelimits {

QString boundedText(QString text, qsizetype limit) {
    if (text.size() <= limit)
        return text;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    // With limit 5, "abcd" and a two-unit emoji put position 5 inside the emoji, so the cut moves
    // back to 4.
    graphemes.setPosition(limit);
    if (!graphemes.isAtBoundary())
        graphemes.toPreviousBoundary();
    text.truncate(std::max<qsizetype>(0, graphemes.position()));
    return text;
}

QStringList boundedParagraphs(QStringList paragraphs) {
    if (paragraphs.size() > kMaxParagraphs)
        paragraphs.resize(kMaxParagraphs);
    qsizetype left = kMaxArticleLength;
    for (qsizetype i = 0; i < paragraphs.size(); ++i) {
        // Paragraphs of 8192 units use up the 262144 after 32, so a 33rd is dropped here.
        if (left <= 0) {
            paragraphs.resize(i);
            break;
        }
        QString &paragraph = paragraphs[i];
        paragraph = boundedText(std::move(paragraph), std::min(kMaxTextLength, left));
        left -= paragraph.size();
    }
    return paragraphs;
}

} // namespace articlelimits
