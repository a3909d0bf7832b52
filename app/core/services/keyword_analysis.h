#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <utility>

// One well-known name found in a text. Positions count UTF-16 code units, the unit QString and
// QTextLayout index by, so a hit can be cut out of the paragraph or formatted in place directly.
class KeywordHit {
public:
    KeywordHit(qsizetype start, qsizetype end, QString keyword)
        : m_start(start), m_end(end), m_keyword(std::move(keyword)) {}

    // Where the occurrence begins, and the position just after it: end() - start() is its length.
    qsizetype start() const { return m_start; }
    qsizetype end() const { return m_end; }
    // The name as listed; matching is exact, so it is also the text between start() and end().
    const QString &keyword() const { return m_keyword; }

    friend bool operator==(const KeywordHit &, const KeywordHit &) = default;

private:
    qsizetype m_start;
    qsizetype m_end;
    QString m_keyword;
};

// The brands, public figures, places, cities, regions and animals named in `text`, ordered by
// start and never overlapping. Where names overlap the longer one wins. Names in Latin script
// only count as whole words (no ASCII letter or digit right before or after them); names in
// Chinese script match anywhere. Matching is case-sensitive. Safe to call from any thread.
QList<KeywordHit> findKeywordHits(QStringView text);

// Every name that findKeywordHits looks for, in the order it tries them: longest first, and in
// the order of the built-in table among names of equal length.
const QStringList &keywordSearchList();
