#pragma once

#include <QString>
#include <QStringList>

// What one article may carry once it is read from outside bytes (the feed, an offline copy in the
// preferences, a translation). Every article is laid out on the UI thread when it is opened, searched for
// keywords, read aloud, printed and copied into the preferences for offline reading; a real one is a few
// thousand characters, and these bounds are far above that, yet keep the worst one a backend can send to what
// the reader can still open without the window freezing. Longer text is cut at a character boundary as the
// reader sees characters (a grapheme), so no letter, accent or emoji is split.
namespace articlelimits {

inline constexpr int kMaxParagraphs = 2000;
// One paragraph, title, subtitle, summary, caption or tag, in UTF-16 units.
inline constexpr qsizetype kMaxTextLength = 8 * 1024;
// All paragraphs of one language together; the paragraphs past it are dropped, the one it falls in is cut.
inline constexpr qsizetype kMaxArticleLength = 256 * 1024;
inline constexpr int kMaxImages = 100;
inline constexpr int kMaxTags = 100;

// `text` cut to at most `limit` units at the last grapheme boundary at or before it.
QString boundedText(QString text, qsizetype limit = kMaxTextLength);
// At most kMaxParagraphs paragraphs, each bounded, together at most kMaxArticleLength.
QStringList boundedParagraphs(QStringList paragraphs);

} // namespace articlelimits
