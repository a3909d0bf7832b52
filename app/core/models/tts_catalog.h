#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// The speech service's voice catalogue: which languages, voices and dialects it offers. Read from the
// catalogue reply's `data` and from the packaged fallback "assets/data/tts_catalog.json", both in one format.

struct TtsVoice {
    QString id;
    QString label;
    QString gender = QStringLiteral("female");
    bool official = false;
};

struct TtsDialect {
    QString id;
    QString label;
    QString style;
};

struct TtsLanguage {
    QString code;
    QList<TtsVoice> voices;
    QList<TtsDialect> dialects;
    QString defaultVoice; // "" when none
    std::optional<QString> defaultDialect;

    // The voice with that id, else the first voice; nothing when the language has no voices.
    std::optional<TtsVoice> voice(const QString &id) const;
    // The same rule over the dialects.
    std::optional<TtsDialect> dialect(const QString &id) const;

    static TtsLanguage fromJson(const QJsonObject &json);
};

struct TtsCatalog {
    bool enabled = false;
    double min = 0.75;
    double max = 2.0;
    QList<TtsLanguage> languages;
    bool fallback = false;

    // The first language with exactly that code.
    std::optional<TtsLanguage> language(const QString &code) const;

    // Throws FormatError when `speed` is present but not an object, or `languages`, `voices` or `dialects`
    // present but not an array. Array elements that are not objects are skipped; scalar fields of another
    // type than expected read as if absent (texts "", `gender` "female", flags false, speeds their defaults).
    static TtsCatalog fromJson(const QJsonObject &json);
};
