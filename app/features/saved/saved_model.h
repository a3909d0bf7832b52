#pragma once

#include "core/l10n/l10n.h"
#include "core/models/app_language.h"
#include "core/state/app_state.h"

#include <QDateTime>
#include <QList>
#include <QString>

// What the saved screen shows, worked out from the library without any widget: the growing list's key
// and the history grouped by the day of each read.
namespace saved {

// Below this window width the rows use their small thumbnails.
inline constexpr int narrowBelow = 760;
// The page's column never grows wider than this; wider windows centre it.
inline constexpr int maxContentWidth = 940;

// Everything that decides the shown list, so that switching tabs, another language or a saved article or
// read added or removed starts the list again at one page.
QString feedKey(AppLanguage language, bool showHistory, int favoritesCount, int historyCount);

// "Today", "Yesterday" or the short date of the read. Days are calendar days in the zone of `now` (the
// reader's local time), so a day of 23 or 25 hours (a clock change) is still one day.
QString dayLabel(const QDateTime &readAt, const QDateTime &now, const L10n &l10n);

struct HistoryGroup {
    QString label;
    QList<ArticleHistory> items;
};

// The shown reads under their day labels: groups in the order their label first occurs, reads in their
// own order within a group.
QList<HistoryGroup> groupHistory(const QList<ArticleHistory> &shown, const QDateTime &now, const L10n &l10n);

} // namespace saved
