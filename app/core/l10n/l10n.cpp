/*
 * Turns a key, a time or an action name into text for one language code. The texts come from the
 * process-wide L10nTables, so an L10n object holds none itself. timeAgo picks a unit and passes
 * its count through t as the placeholder "n"; shortDate builds its text without the tables, and
 * translationActionLabel reads a separate table with its own fallback.
 */
#include "l10n.h"

#include "l10n_tables.h"

#include <utility>

namespace {

const QString &english() {
    static const QString code = QStringLiteral("en");
    return code;
}

QString fill(QString text, const L10nParams &params) {
    // A placeholder that no pair names stays in the text as written, braces included.
    for (const auto &[name, value] : params)
        text.replace(u'{' + name + u'}', value);
    return text;
}

} // namespace

L10n::L10n(AppLanguage language, Clock clock) : L10n(language.code(), std::move(clock)) {}

L10n::L10n(QString code, Clock clock) : m_code(std::move(code)), m_clock(std::move(clock)) {}

QString L10n::t(const QString &key, const L10nParams &params) const {
    const QString *text = L10nTables::instance().lookup(m_code, key);
    // Refers either to the shared table's string or to the caller's key; both outlive this call,
    // so no temporary is involved.
    const QString &found = text ? *text : key;
    return params.isEmpty() ? found : fill(found, params);
}

QString L10n::timeAgo(const QDateTime &time) const {
    return timeAgo(time, m_clock ? m_clock() : QDateTime::currentDateTime());
}

QString L10n::timeAgo(const QDateTime &time, const QDateTime &now) const {
    // Whole units, truncated towards zero, so every time in the future reads "just now".
    const qint64 elapsedMs = time.msecsTo(now);
    const qint64 minutes = elapsedMs / 60'000;
    if (minutes < 1)
        return t(QStringLiteral("justNow"));
    if (minutes < 60)
        return t(QStringLiteral("minAgo"), {{QStringLiteral("n"), QString::number(minutes)}});
    // Reached only from 60 minutes on: 90 minutes are 5,400,000 ms, which gives 1 hour and the
    // text "hourAgo" with n = 1.
    const qint64 hours = elapsedMs / 3'600'000;
    if (hours < 24)
        return t(QStringLiteral("hourAgo"), {{QStringLiteral("n"), QString::number(hours)}});
    const qint64 days = elapsedMs / 86'400'000;
    return t(QStringLiteral("dayAgo"), {{QStringLiteral("n"), QString::number(days)}});
}

QString L10n::shortDate(const QDateTime &time) const {
    // The time's own day, not converted to this machine's zone.
    const QDate date = time.date();
    const QString day = QString::number(date.day());
    const QString month = QString::number(date.month());
    if (m_code == u"zh-CN" || m_code == u"ja")
        return month + QStringLiteral("月") + day + QStringLiteral("日");
    if (m_code == u"ko")
        return month + QStringLiteral("월 ") + day + QStringLiteral("일");
    // Day first, both padded to two digits: 5 March gives "05.03", where the Chinese and Japanese
    // form above gives "3月5日".
    return QStringLiteral("%1.%2")
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'));
}

QString L10n::translationActionLabel(const QString &key) const {
    const auto &labels = L10nTables::instance().actionLabels;
    const auto row = labels.constFind(key);
    if (row == labels.constEnd())
        return key;
    if (const auto own = row->constFind(m_code); own != row->constEnd())
        return *own;
    if (const auto fallback = row->constFind(english()); fallback != row->constEnd())
        return *fallback;
    return key;
}
