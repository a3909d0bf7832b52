#pragma once

#include "core/services/keyword_analysis.h"

#include <QList>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <vector>

// The keyword search written the plain way: one find-next loop per name, longest name first. The
// app uses an indexed single pass instead; tests hold its answers against this one, and the
// benchmark reports the speed-up over it.
inline QList<KeywordHit> findKeywordHitsByScanning(const QString &text) {
    static const QRegularExpression latinWord(QStringLiteral("^[A-Za-z].*[A-Za-z]$"));
    static const QRegularExpression wordChar(QStringLiteral("[A-Za-z0-9]"));
    const auto isWordChar = [&](QChar c) { return wordChar.match(QString(c)).hasMatch(); };

    QList<KeywordHit> hits;
    if (text.isEmpty())
        return hits;
    std::vector<bool> taken(size_t(text.size()), false);
    for (const QString &keyword : keywordSearchList()) {
        const bool latin = latinWord.match(keyword).hasMatch();
        for (qsizetype a = text.indexOf(keyword); a >= 0;) {
            const qsizetype end = a + keyword.size();
            bool rejected = std::any_of(taken.begin() + a, taken.begin() + end, [](bool t) { return t; });
            if (latin && ((a > 0 && isWordChar(text[a - 1])) || (end < text.size() && isWordChar(text[end]))))
                rejected = true;
            if (!rejected) {
                std::fill(taken.begin() + a, taken.begin() + end, true);
                hits.append(KeywordHit(a, end, keyword));
            }
            a = text.indexOf(keyword, end);
        }
    }
    std::sort(hits.begin(), hits.end(),
              [](const KeywordHit &x, const KeywordHit &y) { return x.start() < y.start(); });
    return hits;
}
