// The reply envelope and each client's rule for what a reply means: every body either reads as one JSON
// value or fails with FormatError, and each rule either gives `data` or fails with its client's own type.

#include "fuzz_input.h"

#include "core/services/api_exceptions.h"
#include "core/services/backend_envelope.h"
#include "core/services/backend_rules.h"

#include <QJsonObject>

#include <optional>

namespace {

void checkEnvelope(const BackendReply &reply) {
    std::optional<backend::Envelope> parsed;
    try {
        parsed = backend::Envelope::parse(reply.body);
    } catch (const FormatError &failure) {
        FUZZ_CHECK(!failure.text().isEmpty());
    }
    const std::optional<backend::Envelope> tried = backend::Envelope::tryParse(reply.body);
    FUZZ_CHECK(parsed.has_value() == tried.has_value());
    if (!parsed)
        return;
    FUZZ_CHECK(parsed->value() == tried->value());

    const backend::Envelope &envelope = *parsed;
    if (envelope.codeIsZero())
        FUZZ_CHECK(envelope.code() == 0);
    if (envelope.code())
        FUZZ_CHECK(envelope.hasCode());
    if (!envelope.isObject())
        FUZZ_CHECK(!envelope.hasCode() && envelope.data().isUndefined() && !envelope.message());
    (void)envelope.messageOr(QStringLiteral("fallback"));

    // The text form of an object or array is what gets stored and shown; it has to read back as the same.
    const QJsonValue &value = envelope.value();
    if (value.isObject() || value.isArray()) {
        const std::optional<QJsonValue> again = backend::tryParseJson(backend::jsonText(value).toUtf8());
        FUZZ_CHECK(again && *again == value);
    }
}

template <class Ex, class Decode> std::optional<QJsonObject> decodeWith(Decode decode, const BackendReply &reply) {
    try {
        return decode(reply);
    } catch (const Ex &failure) {
        FUZZ_CHECK(!failure.text().isEmpty());
    }
    return std::nullopt;
}

void checkRules(const BackendReply &reply) {
    // Account: a FormatError is allowed too (a body that is not JSON, `data` of another type).
    try {
        const std::optional<QJsonObject> account = decodeWith<AuthException>(&backend::decodeAccountReply, reply);
        if (account)
            FUZZ_CHECK(reply.status < 400);
    } catch (const FormatError &) {
    }

    if (decodeWith<InterestsApiException>(&backend::decodeInterestsReply, reply))
        FUZZ_CHECK(reply.status < 400);
    if (decodeWith<NotificationsApiException>(&backend::decodeNotificationsReply, reply))
        FUZZ_CHECK(reply.status != 401);
    if (decodeWith<TranslationApiException>(&backend::decodeTranslationReply, reply))
        FUZZ_CHECK(reply.status == 200);
    if (decodeWith<TtsApiException>(&backend::decodeTtsReply, reply))
        FUZZ_CHECK(reply.status == 200);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const BackendReply reply = fuzz::replyFrom(data, size);
    checkEnvelope(reply);
    checkRules(reply);
    return 0;
}
