#pragma once

#include "core/models/app_language.h"
#include "core/models/clock.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>

// Placeholder values for L10n::t, applied in this order (a later pair can fill a
// placeholder that an earlier value brought in).
using L10nParams = QList<QPair<QString, QString>>;

// The interface texts of one language. Cheap to make: it holds the language code and
// an optional clock; the tables themselves are shared by the whole process.
class L10n {
public:
    // `clock` gives "now" for timeAgo; empty means the system's local time.
    explicit L10n(AppLanguage language, Clock clock = {});
    // Any code of the tables, including "ar", which no interface language selects.
    explicit L10n(QString code, Clock clock = {});

    const QString &code() const { return m_code; }

    // The text for `key` in this language, else its English text, else the key itself,
    // with every "{name}" of `params` replaced by its value. Never fails.
    QString t(const QString &key, const L10nParams &params = {}) const;

    // The age of `time` against the clock: just now, minutes, hours or days.
    QString timeAgo(const QDateTime &time) const;
    QString timeAgo(const QDateTime &time, const QDateTime &now) const;

    // Day and month of `time` in its own calendar day, written the way this language writes it.
    QString shortDate(const QDateTime &time) const;

    // The labels of the translated article's actions (copy, PDF), from their own table.
    QString translationActionLabel(const QString &key) const;

private:
    QString m_code;
    Clock m_clock;
};
