/*
 * Builds the text key that identifies the shown list and sorts history reads under day labels.
 * `groupHistory` asks `dayLabel` for the label of each read and files the read by that text, so
 * both must be given the same `now` and language for labels to match.
 */
#include "saved_model.h"

#include <QTimeZone>

#include <algorithm>

namespace saved {

QString feedKey(AppLanguage language, bool showHistory, int favoritesCount, int historyCount) {
    return QStringList{language.code(), showHistory ? QStringLiteral("history") : QStringLiteral("favorites"),
                       QString::number(favoritesCount), QString::number(historyCount)}
        .join(u'|');
}

QString dayLabel(const QDateTime &readAt, const QDateTime &now, const L10n &l10n) {
    // The read seen in the reader's zone: its day there is the day it is grouped under, and the label
    // names that same day.
    const QDateTime local = readAt.toTimeZone(now.timeZone());
    // Counts calendar days, not elapsed hours: read at 23:50 and seen at 00:10 gives 1. A read
    // dated after `now` gives a negative count and gets the short date.
    const qint64 daysBack = local.date().daysTo(now.date());
    if (daysBack == 0)
        return l10n.t(QStringLiteral("today"));
    if (daysBack == 1)
        return l10n.t(QStringLiteral("yesterday"));
    return l10n.shortDate(local);
}

QList<HistoryGroup> groupHistory(const QList<ArticleHistory> &shown, const QDateTime &now, const L10n &l10n) {
    QList<HistoryGroup> groups;
    for (const ArticleHistory &item : shown) {
        const QString label = dayLabel(item.readAt, now, l10n);
        auto group = std::find_if(groups.begin(), groups.end(),
                                  [&label](const HistoryGroup &g) { return g.label == label; });
        if (group == groups.end()) {
            groups.append(HistoryGroup{label, {}});
            // Appending may move the list's storage, so the iterator is taken afresh.
            group = groups.end() - 1;
        }
        group->items.append(item);
    }
    return groups;
}

} // namespace saved
