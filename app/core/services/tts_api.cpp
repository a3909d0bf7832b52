#include "tts_api.h"

#include "build_config.h"
#include "core/services/api_config.h"
#include "core/services/backend_rules.h"

#include <QJsonValue>

namespace {

const QString kSynthesizePath = QStringLiteral("/api/v1/tts/synthesize");
const QString kCatalogPath = QStringLiteral("/api/v1/tts/catalog");

RequestHeaders ttsHeaders() { return RequestHeaders().sendJson().acceptJson(); }

// A text member; absent or null reads as "". Another type is a malformed reply.
QString textMember(const QJsonObject &data, QLatin1String key)
{
    const QJsonValue value = data.value(key);
    if (value.isUndefined() || value.isNull())
        return {};
    if (!value.isString())
        throw FormatError(QStringLiteral("\"%1\" is not a text").arg(key));
    return value.toString();
}

} // namespace

TtsApiClient::TtsApiClient()
    : TtsApiClient(ApiConfig::resolve(), kTimeLimit, QString::fromUtf8(buildconfig::kClientKey))
{
}

TtsApiClient::TtsApiClient(QString baseAddress, std::chrono::milliseconds timeLimit, QString clientKey)
    : m_http(std::move(baseAddress), timeLimit, std::move(clientKey))
{
}

QUrl TtsApiClient::synthesizeUri() const { return m_http.address(kSynthesizePath); }

QUrl TtsApiClient::catalogUri() const { return m_http.address(kCatalogPath); }

QCoro::Task<TtsAudio> TtsApiClient::synthesize(QString text, QString language, QString voiceKey,
                                               std::optional<QString> dialectKey, double speed)
{
    try {
        JsonBody body;
        body.add(u"text", text)
            .add(u"language", language)
            .add(u"voiceKey", voiceKey)
            .add(u"dialectKey", dialectKey ? QJsonValue(*dialectKey) : QJsonValue(QJsonValue::Null))
            .addReal(u"speed", speed);
        const BackendReply reply = co_await m_http.post(kSynthesizePath, body.toJson(), ttsHeaders());
        const QJsonObject envelope = backend::decodeTtsReply(reply);

        const QJsonValue data = envelope.value(QLatin1String("data"));
        if (!data.isObject())
            throw TtsApiException(QStringLiteral("语音合成返回格式错误"));
        const QJsonObject payload = data.toObject();

        const QString audio = textMember(payload, QLatin1String("audio"));
        if (audio.isEmpty())
            throw TtsApiException(QStringLiteral("语音合成返回了空音频"));
        const QByteArray::FromBase64Result decoded = QByteArray::fromBase64Encoding(
            audio.toLatin1(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
        // toLatin1 would turn characters beyond Latin-1 into "?", which the decoder refuses as well.
        if (!decoded)
            throw TtsApiException(QStringLiteral("语音合成返回的音频不是有效 base64"));

        TtsAudio result;
        result.bytes = *decoded;
        if (payload.contains(QLatin1String("mimeType")) && !payload.value(QLatin1String("mimeType")).isNull())
            result.mimeType = textMember(payload, QLatin1String("mimeType"));
        const QJsonValue cached = payload.value(QLatin1String("cached"));
        result.cached = cached.isBool() && cached.toBool();
        co_return result;
    } catch (...) {
        backend::rethrowWrapped<TtsApiException>(backend::kTtsSynthesisPrefix);
    }
}

QCoro::Task<TtsCatalog> TtsApiClient::fetchCatalog()
{
    try {
        const BackendReply reply = co_await m_http.get(kCatalogPath, {}, ttsHeaders());
        const QJsonObject envelope = backend::decodeTtsReply(reply);
        const QJsonValue data = envelope.value(QLatin1String("data"));
        if (!data.isObject())
            throw TtsApiException(QStringLiteral("TTS 目录返回格式错误"));
        co_return TtsCatalog::fromJson(data.toObject());
    } catch (...) {
        backend::rethrowWrapped<TtsApiException>(backend::kTtsConnectPrefix);
    }
}
