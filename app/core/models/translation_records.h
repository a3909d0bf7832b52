#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

// A language the translation service can translate into.
struct TranslationLanguage {
    QString code;   // as the service names it: "zh-CN", "fa-af", ...
    QString name;   // the service's name for it
    QString nameEn; // English name
    bool popular = false;
    bool rtl = false; // written right to left

    // `code` and `name` texts ("" when absent); `nameEn`, else `name_en`, else the code; `popular` only when
    // exactly true; `rtl` when exactly true or when the code is one of the right-to-left codes.
    static TranslationLanguage fromJson(const QJsonObject &object);
    // The codes of languages written right to left (exact, case-sensitive).
    static bool isRightToLeftCode(const QString &code);

    friend bool operator==(const TranslationLanguage &, const TranslationLanguage &) = default;
};

// An article's text translated: only what the translation service translates.
struct ArticleTranslation {
    QString title;
    QString summary;
    QStringList paragraphs; // in order

    // `data` of a translation reply. `title` and `summary` as texts ("" when absent), every element of
    // `paragraphs` in its text form (none when absent or null). A `paragraphs` that is not an array is a
    // malformed reply: FormatError.
    static ArticleTranslation fromJson(const QJsonObject &data);

    friend bool operator==(const ArticleTranslation &, const ArticleTranslation &) = default;
};
