// The translation service's replies: a translated article and the list of target languages.

#include "fuzz_input.h"

#include "core/models/translation_records.h"
#include "core/services/api_exceptions.h"
#include "core/services/backend_rules.h"

#include <QJsonArray>

// Turns the input into a reply, decodes it to one JSON object and reads that object twice, as an
// article and as a language list, so a single input can reach both parsers; an exception type not
// caught here escapes and ends the run.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const BackendReply reply = fuzz::replyFrom(data, size);
    QJsonObject object;
    try {
        object = backend::decodeTranslationReply(reply);
    } catch (const TranslationApiException &failure) {
        FUZZ_CHECK(!failure.message().isEmpty());
        return 0;
    }

    try {
        const ArticleTranslation translation = ArticleTranslation::fromJson(object);
        const QJsonValue paragraphs = object.value(QLatin1String("paragraphs"));
        // A value that is no array must give zero paragraphs, and an array of three must give
        // three: no element may be dropped silently.
        FUZZ_CHECK(translation.paragraphs.size() == (paragraphs.isArray() ? paragraphs.toArray().size() : 0));
    } catch (const FormatError &) {
    }

    const QJsonValue languages = object.value(QLatin1String("languages"));
    for (const QJsonValue &element : languages.toArray()) {
        if (!element.isObject())
            continue;
        const TranslationLanguage language = TranslationLanguage::fromJson(element.toObject());
        // One-way check: rtl may also be set for other codes.
        if (TranslationLanguage::isRightToLeftCode(language.code))
            FUZZ_CHECK(language.rtl);
    }
    return 0;
}
