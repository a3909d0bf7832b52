// The voice catalogue, as the speech service's reply and as the packaged fallback file (the same format).

#include "fuzz_input.h"

#include "core/models/tts_catalog.h"
#include "core/services/api_exceptions.h"
#include "core/services/backend_envelope.h"
#include "core/services/backend_rules.h"

#include <QJsonDocument>

#include <optional>

namespace {

void checkCatalog(const QJsonObject &object) {
    std::optional<TtsCatalog> catalog;
    try {
        catalog = TtsCatalog::fromJson(object);
    } catch (const FormatError &) {
        return;
    }
    for (const TtsLanguage &language : catalog->languages) {
        FUZZ_CHECK(catalog->language(language.code).has_value());
        // A selection that names no voice falls back to the first one; only a language without voices
        // has none to offer.
        const std::optional<TtsVoice> voice = language.voice(language.defaultVoice);
        FUZZ_CHECK(voice.has_value() == !language.voices.isEmpty());
        const std::optional<TtsDialect> dialect = language.dialect(language.defaultDialect.value_or(QString()));
        FUZZ_CHECK(dialect.has_value() == !language.dialects.isEmpty());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const BackendReply reply = fuzz::replyFrom(data, size);
    try {
        const QJsonObject envelope = backend::decodeTtsReply(reply);
        const QJsonValue catalog = envelope.value(QLatin1String("data"));
        if (catalog.isObject())
            checkCatalog(catalog.toObject());
    } catch (const TtsApiException &) {
    }

    // The packaged file is read with QJsonDocument as it stands.
    const QJsonDocument document = QJsonDocument::fromJson(reply.body);
    if (document.isObject())
        checkCatalog(document.object());
    return 0;
}
