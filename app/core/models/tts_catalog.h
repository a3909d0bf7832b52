#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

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
    // The range offered when the catalogue gives none, or one the reader cannot use.
    static constexpr double kDefaultMin = 0.75;
    static constexpr double kDefaultMax = 2.0;
    // The widest range a catalogue may offer; beyond it speech is no longer intelligible, and a far end
    // would give the speed slider billions of steps.
    static constexpr double kSlowest = 0.25;
    static constexpr double kFastest = 4.0;
    // The narrowest range: one quarter step, the slider's smallest move.
    static constexpr double kNarrowest = 0.25;

    bool enabled = false;
    double min = kDefaultMin;
    double max = kDefaultMax;
    QList<TtsLanguage> languages;
    bool fallback = false;

    // The first language with exactly that code.
    std::optional<TtsLanguage> language(const QString &code) const;

    // `min`..`max` when the reader can use it; a range that is not finite, narrower than one step,
    // inverted or outside kSlowest..kFastest gives the default range instead.
    static std::pair<double, double> usableRange(double min, double max);
    // A speed range that usableRange refuses reads as the default range, as a missing one does.
    // Throws FormatError when `speed` is present but not an object, or `languages`, `voices` or `dialects`
    // present but not an array. Array elements that are not objects are skipped; scalar fields of another
    // type than expected read as if absent (texts "", `gender` "female", flags false, speeds their defaults).
    static TtsCatalog fromJson(const QJsonObject &json);
};
