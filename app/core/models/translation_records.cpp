/*
 * Reads the translation service's language records and translated articles. A language record is
 * read without errors, filling gaps with defaults, while a translation throws when its paragraphs
 * have the wrong type. Translated texts pass through the same article limits as offline articles,
 * so long ones may be cut.
 */
#include "core/models/translation_records.h"

#include "core/models/article_limits.h"
#include "core/services/api_exceptions.h"
#include "core/services/backend_envelope.h"

#include <QJsonArray>

#include <array>

namespace {

// Codes are compared whole, so "ar" does not cover "ar-EG"; a regional or script variant needs its
// own entry, as "fa-af" has.
constexpr std::array<const char *, 17> kRightToLeftCodes{"ar", "arc",   "arz", "bal", "ckb",     "dv",
                                                         "fa", "fa-af", "he",  "ks",  "ms-arab", "pa-arab",
                                                         "ps", "sd",    "ug",  "ur",  "yi"};

// The text "true" and the number 1 count as false.
bool isExactlyTrue(const QJsonValue &value) {
    return value.isBool() && value.toBool();
}

} // namespace

bool TranslationLanguage::isRightToLeftCode(const QString &code) {
    for (const char *rtlCode : kRightToLeftCodes) {
        if (code == QLatin1String(rtlCode))
            return true;
    }
    return false;
}

TranslationLanguage TranslationLanguage::fromJson(const QJsonObject &object) {
    TranslationLanguage language;
    language.code = backend::jsonText(object.value(QLatin1String("code")));
    language.name = backend::jsonText(object.value(QLatin1String("name")));
    // The code must already be read, since it is the last fallback: {"code": "fr"} alone gives the
    // English name "fr".
    language.nameEn =
        backend::jsonTextIfAny(object.value(QLatin1String("nameEn")))
            .value_or(backend::jsonTextIfAny(object.value(QLatin1String("name_en"))).value_or(language.code));
    language.popular = isExactlyTrue(object.value(QLatin1String("popular")));
    // The table wins over an explicit false: code "he" with "rtl": false still gives true.
    language.rtl = isExactlyTrue(object.value(QLatin1String("rtl"))) || isRightToLeftCode(language.code);
    return language;
}

ArticleTranslation ArticleTranslation::fromJson(const QJsonObject &data) {
    ArticleTranslation translation;
    translation.title = articlelimits::boundedText(backend::jsonText(data.value(QLatin1String("title"))));
    translation.summary = articlelimits::boundedText(backend::jsonText(data.value(QLatin1String("summary"))));
    const QJsonValue paragraphs = data.value(QLatin1String("paragraphs"));
    // Title and summary are kept; a reply without paragraphs is a valid translation.
    if (paragraphs.isUndefined() || paragraphs.isNull())
        return translation;
    if (!paragraphs.isArray())
        throw FormatError(QStringLiteral("译文的 paragraphs 不是数组"));
    const QJsonArray array = paragraphs.toArray();
    // Capped like the loop below, so a huge array reserves no more than can be kept.
    translation.paragraphs.reserve(std::min<qsizetype>(array.size(), articlelimits::kMaxParagraphs));
    for (const QJsonValue &paragraph : array) {
        // Elements beyond the limit are dropped without an error.
        if (translation.paragraphs.size() == articlelimits::kMaxParagraphs)
            break;
        translation.paragraphs.append(backend::jsonText(paragraph));
    }
    translation.paragraphs = articlelimits::boundedParagraphs(std::move(translation.paragraphs));
    return translation;
}
