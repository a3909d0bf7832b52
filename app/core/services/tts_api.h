#pragma once

#include "core/models/tts_audio.h"
#include "core/models/tts_catalog.h"
#include "core/services/backend_http.h"

#include <QCoro/QCoroTask>

#include <QString>
#include <QUrl>

#include <chrono>
#include <optional>

// Whatever turns a text into speech audio. The read-aloud controller depends on this alone, so that it can
// be driven by a scripted synthesizer as well as by the backend client.
class SpeechSynthesizer {
public:
    virtual ~SpeechSynthesizer() = default;
    // Fails with TtsApiException carrying the text a screen shows.
    virtual QCoro::Task<TtsAudio> synthesize(QString text, QString language, QString voiceKey,
                                             std::optional<QString> dialectKey, double speed) = 0;
};

// The backend's speech service: synthesis and the voice catalogue. Every failure reaches the caller as
// TtsApiException; nothing is retried and nothing is kept between calls.
class TtsApiClient : public SpeechSynthesizer {
public:
    static constexpr std::chrono::milliseconds kTimeLimit{120'000};

    // The build's base address and client key.
    TtsApiClient();
    TtsApiClient(QString baseAddress, std::chrono::milliseconds timeLimit, QString clientKey);

    // POST {text, language, voiceKey, dialectKey (null when absent), speed} to synthesizeUri().
    QCoro::Task<TtsAudio> synthesize(QString text, QString language, QString voiceKey,
                                     std::optional<QString> dialectKey, double speed) override;
    // GET catalogUri().
    QCoro::Task<TtsCatalog> fetchCatalog();

    QUrl synthesizeUri() const;
    QUrl catalogUri() const;

private:
    BackendHttp m_http;
};
