#pragma once

#include "core/models/app_language.h"
#include "core/models/news_article.h"
#include "core/models/tts_audio.h"
#include "core/platform/platform_registry.h"

#include <QCoro/QCoroTask>

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class SpeechSynthesizer;
class TtsCache;

// Reads one article aloud. The title and the paragraphs (not the summary) become one plain text, split into
// chunks of at most 250 characters at sentence ends; each chunk's audio comes from the speech-audio cache or,
// on a miss, from the synthesizer, and the chunks play one after another through one audio player while the
// next chunk is already being fetched. Screens read the state and listen to changed(), which follows every
// change of that state.
//
// Stale work is dropped, never cancelled: every new pipeline (a load, a preparation from the start, a stop,
// a jump to another chunk) takes a new generation, and audio that arrives for an older one changes nothing.
//
// There is one instance for the whole run; the player is made on the first load of audio and kept.
class ReadAloudController : public QObject {
    Q_OBJECT

public:
    static constexpr int kMaxChunkLength = 250;
    static constexpr double kMinSpeed = 0.75;
    static constexpr double kMaxSpeed = 2.0;

    // `ttsApi` must outlive the controller. `playerFactory` makes the one speech player when it is first
    // needed; a factory that gives nothing makes every attempt to play fail with a message. `cache` defaults
    // to the platform's speech-audio cache.
    ReadAloudController(SpeechSynthesizer *ttsApi, PlatformRegistry::AudioPlayerFactory playerFactory,
                        std::unique_ptr<TtsCache> cache = nullptr, QObject *parent = nullptr);
    ~ReadAloudController() override;

    // --- readable state ---
    const std::optional<NewsArticle> &article() const { return m_article; }
    std::optional<AppLanguage> language() const { return m_language; }
    bool isPlaying() const { return m_isPlaying; }
    bool isLoaded() const { return m_isLoaded; }
    bool isLoading() const { return m_isLoading; }
    const std::optional<QString> &error() const { return m_error; }
    double progress() const { return m_progress; }
    double speed() const { return m_speed; }
    int totalSeconds() const { return m_totalSeconds; }
    int elapsedSeconds() const { return m_elapsedSeconds; }
    const QString &voiceKey() const { return m_voiceKey; }
    const std::optional<QString> &dialectKey() const { return m_dialectKey; }
    // One weight per paragraph of the loaded text: its length clamped to 20..800.
    const QList<int> &paragraphWeights() const { return m_paragraphWeights; }
    // The text being read, as chunks, and the one playing (empty until speech is first prepared).
    const QStringList &chunks() const { return m_chunks; }
    int chunkIndex() const { return m_chunkIndex; }

    // "mm:ss"
    QString formattedElapsed() const { return formatSeconds(m_elapsedSeconds); }
    QString formattedTotal() const { return formatSeconds(m_totalSeconds); }
    // The paragraph that the progress has reached (by weight); 0 when nothing is loaded.
    int activeParagraph() const;

    // --- operations ---
    // Loads an article in a language. The same article in the same language again changes nothing (with
    // `autoplay` it only plays). Otherwise everything is reset to the start of the new text.
    void load(const NewsArticle &article, AppLanguage language, bool autoplay = false);
    // Removes the completion hook, then load() without autoplay: an article taken over by the reader.
    void loadArticle(const NewsArticle &article, AppLanguage language);
    // Starts or resumes speech; completes once the first chunk is in the player or the player has resumed.
    // Does nothing while speech plays or is being prepared (beyond keeping a paused preparation going).
    QCoro::Task<void> play();
    // Pauses speech. A chunk that is still being fetched is put into the player but waits for play().
    void pause();
    QCoro::Task<void> toggle();
    // Stops speech and forgets the chunks; the article stays loaded.
    void stop();
    // The voice and dialect sent with every synthesis. An unchanged pair is ignored without a notification;
    // otherwise the loaded audio is discarded and the next play() prepares new audio.
    void configure(const QString &voiceKey, const std::optional<QString> &dialectKey);
    // Player rate and synthesis speed, clamped to 0.75..2.0.
    void setSpeed(double rate);
    // Moves to a fraction of the whole article. A one-chunk text moves the player itself; in a longer text
    // speech goes on from the start of the part of the chunk the fraction falls in (at once while speech
    // plays, else at the next play()). 1 pauses.
    void seekToFraction(double fraction);
    // Moves to the start of a paragraph (by weight).
    void seekToParagraph(int index);
    // Moves by a signed number of seconds.
    void skip(int seconds);
    // Discards the loaded audio and empties the speech-audio cache.
    QCoro::Task<void> clearAudioCache();

    // Called with no argument when the last chunk of an article has been played. The online radio sets it
    // to move on to its next story; an empty function removes it.
    using CompletionHook = std::function<void()>;
    void setOnComplete(CompletionHook hook) { m_onComplete = std::move(hook); }
    bool hasOnComplete() const { return static_cast<bool>(m_onComplete); }

    // The chunks of a text: trimmed, at most 250 UTF-16 units each, cut behind the last sentence mark
    // (。！？.!? or a line break) of each window, or hard at 250 when the window has none. Pieces that are
    // only white space are dropped.
    static QStringList splitReadAloudText(const QString &text);
    // Lowercase hexadecimal SHA-1 of "<language>|<voice>|<dialect or empty>|<chunk>" in UTF-8. The speed is
    // not part of it: audio cached at one speed serves every speed.
    static QString cacheKey(const QString &languageCode, const QString &voiceKey,
                            const std::optional<QString> &dialectKey, const QString &chunk);
    // Whole minutes and seconds, each at least two digits: 45 → "00:45", 2400 → "40:00".
    static QString formatSeconds(int seconds);

signals:
    void changed();

private:
    struct Prefetch {
        int generation = 0;
        int index = 0;
        QCoro::Task<std::optional<TtsAudio>> task;
    };

    QString ttsText() const;
    int estimateSeconds() const;
    QCoro::Task<TtsAudio> fetchChunkAudio(int index, AppLanguage language);
    QCoro::Task<std::optional<TtsAudio>> prefetchChunk(int index, AppLanguage language);
    QCoro::Task<void> prepareAudio();
    QCoro::Task<void> playChunk(int generation, std::optional<TtsAudio> prefetched);
    QCoro::Task<void> playFromChunk(int index);
    QCoro::Task<void> advanceAfterCompletion();
    void loadAudio(const TtsAudio &audio, int index, AppLanguage language);
    void failChunk(const QString &message);
    void resumeAudio();
    void discardAudio();
    // Back to the start of the loaded text with nothing prepared: no chunks, no audio, no pending work.
    void dropSpeech();
    // Within the chunk that is loaded: moves the player there and answers true; otherwise false.
    bool seekWithinLoadedChunk(double fraction);
    int chunkForFraction(double fraction) const;
    AudioPlayer *ensurePlayer();

    void onPosition(qint64 ms);
    void onDuration(qint64 ms);
    void onCompleted();
    void onPlayerFailed(const QString &message);

    SpeechSynthesizer *m_ttsApi;
    PlatformRegistry::AudioPlayerFactory m_playerFactory;
    std::unique_ptr<TtsCache> m_cache;

    std::optional<NewsArticle> m_article;
    std::optional<AppLanguage> m_language;
    QString m_voiceKey = QStringLiteral("zh-bingtang");
    std::optional<QString> m_dialectKey = QStringLiteral("mandarin");
    bool m_isPlaying = false;
    bool m_isLoaded = false;
    bool m_isLoading = false;
    std::optional<QString> m_error;
    double m_progress = 0;
    double m_speed = 1.0;
    int m_totalSeconds = 0;
    int m_elapsedSeconds = 0;
    QList<int> m_paragraphWeights;
    CompletionHook m_onComplete;

    std::unique_ptr<AudioPlayer> m_player;
    qint64 m_positionMs = 0;
    bool m_hasSource = false;
    int m_generation = 0;
    QStringList m_chunks;
    int m_chunkIndex = 0;
    int m_chunkSeconds = 0;
    std::optional<Prefetch> m_prefetch;

    // The reader wants speech: set by play(), cleared by pause() and whatever ends speech. Audio that
    // arrives while it is off is loaded but not started.
    bool m_wantsPlay = false;
    // A chunk has ended and the next one's audio is awaited.
    bool m_advancing = false;
    // The current chunk's audio never made it into the player (fetch or player failure): play() fetches that
    // chunk again instead of resuming the one before it.
    bool m_retryChunk = false;
    // The last chunk has been played to its end; late position reports of the player are ignored.
    bool m_ended = false;
    // A seek in a text of several chunks, taken up by the next play() or, while speech plays, at once.
    std::optional<double> m_pendingSeek;
};
