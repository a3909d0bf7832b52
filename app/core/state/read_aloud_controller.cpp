/*
 * Splits an article into text chunks, gets speech for each from the cache or the synthesizer and
 * plays them in turn on one player. load() comes first; play() then leads through prepareAudio()
 * and playChunk() to loadAudio(), which starts the sound and fetches the following chunk ahead.
 * When a chunk ends, onCompleted() moves to the next one, or after the last runs the completion
 * hook. Starts and stops raise m_generation, and coroutines compare it after a wait to drop stale
 * answers. m_wantsPlay records whether audio still on its way is to sound when it arrives.
 */
#include "read_aloud_controller.h"

#include "core/services/api_exceptions.h"
#include "core/services/tts_api.h"
#include "core/services/tts_cache.h"

#include <QCryptographicHash>
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

bool isSentenceEnd(QChar c)
{
    switch (c.unicode()) {
    case u'。':
    case u'！':
    case u'？':
    case u'.':
    case u'!':
    case u'?':
    // ttsText() puts blank lines between paragraphs, so a paragraph without punctuation can still
    // be cut at its end.
    case u'\n':
        return true;
    default:
        return false;
    }
}

// The player takes the format from a file name.
QString nameHintFor(const QString &mimeType)
{
    const QString type = mimeType.trimmed().toLower();
    if (type == u"audio/wav" || type == u"audio/x-wav" || type == u"audio/wave" || type == u"audio/vnd.wave")
        return QStringLiteral("chunk.wav");
    if (type == u"audio/ogg" || type == u"audio/opus")
        return QStringLiteral("chunk.ogg");
    if (type == u"audio/aac")
        return QStringLiteral("chunk.aac");
    if (type == u"audio/mp4" || type == u"audio/x-m4a")
        return QStringLiteral("chunk.m4a");
    if (type == u"audio/flac" || type == u"audio/x-flac")
        return QStringLiteral("chunk.flac");
    if (type == u"audio/webm")
        return QStringLiteral("chunk.webm");
    // Unknown and empty types end up here as well.
    return QStringLiteral("chunk.mp3");
}

QString playbackFailure(const QString &description)
{
    return QStringLiteral("音频播放失败：") + description;
}

} // namespace

// A null cache is replaced by a default one, so the fetching code uses m_cache unchecked. The
// player is made later, in ensurePlayer().
ReadAloudController::ReadAloudController(SpeechSynthesizer *ttsApi,
                                         PlatformRegistry::AudioPlayerFactory playerFactory,
                                         std::unique_ptr<TtsCache> cache, QObject *parent)
    : QObject(parent), m_ttsApi(ttsApi), m_playerFactory(std::move(playerFactory)),
      m_cache(cache ? std::move(cache) : std::make_unique<TtsCache>())
{
    Q_ASSERT(m_ttsApi);
}

ReadAloudController::~ReadAloudController() = default;

// ---- text ------------------------------------------------------------------------------------------------

QStringList ReadAloudController::splitReadAloudText(const QString &input)
{
    const QString text = input.trimmed();
    if (text.isEmpty())
        return {};
    if (text.size() <= kMaxChunkLength)
        return {text};

    QStringList chunks;
    const qsizetype length = text.size();
    qsizetype start = 0;
    while (start < length) {
        qsizetype end = std::min<qsizetype>(start + kMaxChunkLength, length);
        if (end < length) {
            // Searches backwards for the last sentence end in the window. If the window covers
            // indexes 0 to 9 and a full stop stands at 6, cut becomes 7: the stop stays with this
            // chunk and the next one starts at 7.
            qsizetype cut = -1;
            for (qsizetype i = end - 1; i >= start; --i) {
                if (isSentenceEnd(text.at(i))) {
                    cut = i + 1;
                    break;
                }
            }
            // A cut found is at least start + 1, and the surrogate branch requires end - 1 >
            // start, so each round moves forward and the loop ends.
            if (cut > 0)
                end = cut;
            else if (text.at(end - 1).isHighSurrogate() && text.at(end).isLowSurrogate() && end - 1 > start)
                --end; // a hard cut must not tear a character in two: the halves would reach the service as "?"
        }
        const QString piece = text.mid(start, end - start).trimmed();
        // A stretch of pure white space makes no chunk, so the synthesizer is not asked to read
        // nothing.
        if (!piece.isEmpty())
            chunks.append(piece);
        // Continues from the untrimmed end; trimming the piece does not shift the position in the
        // text.
        start = end;
    }
    return chunks;
}

QString ReadAloudController::cacheKey(const QString &languageCode, const QString &voiceKey,
                                      const std::optional<QString> &dialectKey, const QString &chunk)
{
    // The separators keep the fields apart: "en", "v", no dialect and "Hi" give "en|v||Hi". No
    // dialect and an empty dialect share one key.
    const QString material = languageCode + u'|' + voiceKey + u'|' + dialectKey.value_or(QString()) + u'|' + chunk;
    return QString::fromLatin1(QCryptographicHash::hash(material.toUtf8(), QCryptographicHash::Sha1).toHex());
}

QString ReadAloudController::formatSeconds(int seconds)
{
    // Minutes are not carried into hours: 75 gives "01:15" and 3600 gives "60:00".
    return QStringLiteral("%1:%2").arg(seconds / 60, 2, 10, QLatin1Char('0')).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// Reads m_article and m_language unchecked, so a caller has to make sure both are set, as
// prepareAudio() does. Title "A" with paragraphs "b" and "c" gives "A.", "b" and "c" with blank
// lines between them.
QString ReadAloudController::ttsText() const
{
    const ArticleText &text = m_article->textFor(*m_language);
    QString out = text.title;
    out += *m_language == AppLanguage::chinese ? QStringLiteral("。") : QStringLiteral(".");
    out += QStringLiteral("\n\n");
    for (const QString &paragraph : text.paragraphs)
        out += paragraph + QStringLiteral("\n\n");
    return out.trimmed();
}

int ReadAloudController::estimateSeconds() const
{
    if (!m_article || !m_language)
        return 0;
    // A count of 420 gives 100 seconds; a count of 100 gives 24, which is raised to the lower
    // limit of 45.
    const long seconds = std::lround(m_article->textFor(*m_language).wordCount() / 4.2);
    return static_cast<int>(std::clamp<long>(seconds, 45, 2400));
}

int ReadAloudController::activeParagraph() const
{
    if (!m_isLoaded || m_paragraphWeights.isEmpty())
        return 0;
    int total = 0;
    for (int weight : m_paragraphWeights)
        total += weight;
    // Progress is mapped onto the summed weights. With weights 100, 300 and 100, a progress of 0.5
    // reaches 250; the running sum passes that at 400, so paragraph 1 is active.
    const double reached = m_progress * total;
    int running = 0;
    for (int i = 0; i < m_paragraphWeights.size(); ++i) {
        running += m_paragraphWeights.at(i);
        if (reached <= running)
            return i;
    }
    return static_cast<int>(m_paragraphWeights.size()) - 1;
}

// ---- loading ---------------------------------------------------------------------------------------------

void ReadAloudController::load(const NewsArticle &article, AppLanguage language, bool autoplay)
{
    // Loading the same article in the same language again keeps position and audio; at most it
    // starts playing.
    if (m_isLoaded && m_article && m_article->id() == article.id() && m_language == language) {
        if (autoplay)
            play();
        return;
    }

    m_article = article;
    m_language = language;
    m_paragraphWeights.clear();
    // Weights stand for reading time. The limits let an empty paragraph still count as 20 and keep
    // a huge one from counting beyond 800.
    for (const QString &paragraph : article.textFor(language).paragraphs)
        m_paragraphWeights.append(std::clamp(static_cast<int>(paragraph.size()), 20, 800));
    m_totalSeconds = estimateSeconds();
    m_isLoaded = true;
    m_error.reset();
    // Has to come before play(): it clears m_isPlaying, which would make play() return at once,
    // and drops the previous article's chunks and audio.
    dropSpeech();
    // The returned task is dropped on purpose of no wait; a QCoro task runs as soon as it is
    // called and goes on without its handle.
    if (autoplay)
        play();
    emit changed();
}

void ReadAloudController::loadArticle(const NewsArticle &article, AppLanguage language)
{
    // Cleared before loading, so a hook set for an earlier run is not called when this article
    // ends.
    m_onComplete = nullptr;
    load(article, language);
}

// ---- playing ---------------------------------------------------------------------------------------------

QCoro::Task<void> ReadAloudController::play()
{
    if (!m_isLoaded || !m_article || m_isPlaying)
        co_return;
    if (m_isLoading || (m_advancing && m_hasSource)) {
        // Audio is on its way; a pause in the meantime is taken back, nothing else starts.
        m_wantsPlay = true;
        co_return;
    }
    // A finished text is read again from the top. With chunks, source, pending seek and retry flag
    // cleared, the branches below are passed over and prepareAudio() is reached.
    if (m_progress >= 1) {
        m_progress = 0;
        m_elapsedSeconds = 0;
        m_hasSource = false;
        m_chunkIndex = 0;
        m_chunkSeconds = 0;
        m_chunks.clear();
        m_pendingSeek.reset();
        m_retryChunk = false;
    }
    m_wantsPlay = true;

    // A seek made while paused is carried out here. If it falls into the loaded chunk, the flow
    // goes on to resumeAudio(). With no chunks made yet it stays pending, and prepareAudio() uses
    // it once the text is split.
    if (m_pendingSeek && m_chunks.size() > 1) {
        const double fraction = *std::exchange(m_pendingSeek, std::nullopt);
        if (!seekWithinLoadedChunk(fraction)) {
            co_await playFromChunk(chunkForFraction(fraction));
            co_return;
        }
    }
    // After a failure the same chunk is tried again, so a text that broke off at chunk 3 does not
    // start over at chunk 0.
    if (m_retryChunk && !m_chunks.isEmpty()) {
        co_await playFromChunk(m_chunkIndex);
        co_return;
    }
    if (m_hasSource) {
        resumeAudio();
        co_return;
    }
    co_await prepareAudio();
}

QCoro::Task<void> ReadAloudController::toggle()
{
    if (m_isPlaying)
        pause();
    else
        co_await play();
}

QCoro::Task<void> ReadAloudController::prepareAudio()
{
    if (!m_article || !m_language)
        co_return;
    m_chunks = splitReadAloudText(ttsText());
    int start = 0;
    // The fraction can be turned into a chunk only now that the number of chunks is known.
    if (m_pendingSeek && m_chunks.size() > 1)
        start = chunkForFraction(*m_pendingSeek);
    m_pendingSeek.reset();
    m_chunkIndex = start;
    m_chunkSeconds = 0;
    const int generation = ++m_generation;
    m_prefetch.reset();
    m_advancing = false;
    m_retryChunk = false;
    // An empty text does not count as loading, since playChunk() returns at once without chunks
    // and nothing would clear the flag.
    m_isLoading = !m_chunks.isEmpty();
    m_error.reset();
    emit changed();
    co_await playChunk(generation, std::nullopt);
}

QCoro::Task<void> ReadAloudController::playFromChunk(int index)
{
    // Raised first, so a fetch or an advance still waiting finds another generation and gives up.
    const int generation = ++m_generation;
    std::optional<Prefetch> prefetch = std::exchange(m_prefetch, std::nullopt);
    if (m_player && m_hasSource)
        m_player->stop(); // the old chunk must neither go on nor report its end
    m_hasSource = false;
    m_positionMs = 0;
    // Needs at least one chunk, as the clamp would otherwise have an upper bound below its lower
    // one; the callers check this.
    m_chunkIndex = std::clamp(index, 0, static_cast<int>(m_chunks.size()) - 1);
    m_chunkSeconds = 0;
    m_advancing = false;
    m_retryChunk = false;
    m_ended = false;

    std::optional<TtsAudio> audio;
    // Only the index has to match here, although the prefetch belongs to the generation before:
    // the chunks are unchanged, and configure() drops the prefetch when the voice changes.
    if (prefetch && prefetch->index == m_chunkIndex) {
        QPointer<ReadAloudController> self(this);
        m_isLoading = true;
        emit changed();
        audio = co_await prefetch->task;
        // The wait may have outlived the controller or been overtaken by a newer start, so self is
        // tested before any member is read.
        if (!self || generation != m_generation)
            co_return;
    }
    co_await playChunk(generation, std::move(audio));
}

QCoro::Task<void> ReadAloudController::playChunk(int generation, std::optional<TtsAudio> prefetched)
{
    if (!m_article || !m_language || m_chunks.isEmpty() || generation != m_generation)
        co_return;
    // Article, language and index are copied before the wait, because the members may describe
    // something else when the answer comes.
    const QString articleId = m_article->id();
    const AppLanguage language = *m_language;
    const int index = m_chunkIndex;
    m_isLoading = true;
    m_error.reset();
    emit changed();

    QPointer<ReadAloudController> self(this);
    TtsAudio audio;
    std::optional<QString> failure;
    // Errors become text here instead of leaving the coroutine, because several callers drop the
    // task and nobody would receive them.
    try {
        // An empty optional means there was no prefetch or it failed; the chunk is then fetched in
        // the normal way.
        if (prefetched)
            audio = std::move(*prefetched);
        else
            audio = co_await fetchChunkAudio(index, language);
    } catch (const TtsApiException &apiFailure) {
        failure = apiFailure.message();
    } catch (const std::exception &other) {
        failure = QStringLiteral("朗读合成失败：") + backend::failureText(other);
    } catch (...) {
        failure = QStringLiteral("朗读合成失败：未知错误");
    }
    // Up to this point only locals are used after the wait.
    if (!self)
        co_return;
    // Another article, a stop or a new start came meanwhile: this answer belongs to nobody.
    if (generation != m_generation || !m_article || m_article->id() != articleId || m_chunkIndex != index)
        co_return;
    if (!failure && audio.bytes.isEmpty())
        failure = QStringLiteral("语音后台返回了空音频");
    if (failure) {
        failChunk(*failure);
        co_return;
    }
    loadAudio(audio, index, language);
}

QCoro::Task<TtsAudio> ReadAloudController::fetchChunkAudio(int index, AppLanguage language)
{
    const QString chunk = m_chunks.value(index);
    // The key is made before the wait, so the bytes are filed under the voice they were requested
    // with even if configure() changes it meanwhile.
    const QString key = cacheKey(language.code(), m_voiceKey, m_dialectKey, chunk);
    if (std::optional<QByteArray> bytes = m_cache->read(key))
        co_return TtsAudio{std::move(*bytes), QStringLiteral("audio/mpeg"), true};

    // The cache is a member, so after the wait it may be written only if the controller still
    // exists; the audio itself is returned either way.
    QPointer<ReadAloudController> self(this);
    TtsAudio audio = co_await m_ttsApi->synthesize(chunk, language.code(), m_voiceKey, m_dialectKey, m_speed);
    // Cached even when the answer has gone stale: the same chunk is likely to be asked for again.
    if (self && !audio.bytes.isEmpty())
        m_cache->write(key, audio.bytes);
    co_return audio;
}

QCoro::Task<std::optional<TtsAudio>> ReadAloudController::prefetchChunk(int index, AppLanguage language)
{
    // A failed prefetch is not reported: the chunk is fetched again when its turn comes.
    try {
        co_return co_await fetchChunkAudio(index, language);
    } catch (...) {
        co_return std::nullopt;
    }
}

AudioPlayer *ReadAloudController::ensurePlayer()
{
    if (m_player)
        return m_player.get();
    if (m_playerFactory)
        m_player = m_playerFactory();
    if (!m_player)
        return nullptr;
    // The callbacks hold a guarded pointer, so an event that arrives after the controller is gone
    // does nothing.
    QPointer<ReadAloudController> self(this);
    AudioPlayer::Events events;
    events.positionChanged = [self](qint64 ms) {
        if (self)
            self->onPosition(ms);
    };
    events.durationChanged = [self](qint64 ms) {
        if (self)
            self->onDuration(ms);
    };
    events.completed = [self] {
        if (self)
            self->onCompleted();
    };
    events.failed = [self](const QString &message) {
        if (self)
            self->onPlayerFailed(message);
    };
    m_player->setEvents(std::move(events));
    return m_player.get();
}

void ReadAloudController::loadAudio(const TtsAudio &audio, int index, AppLanguage language)
{
    AudioPlayer *player = ensurePlayer();
    if (!player) {
        m_hasSource = false;
        failChunk(playbackFailure(QStringLiteral("没有可用的音频输出")));
        return;
    }
    try {
        player->setReleaseMode(AudioPlayer::ReleaseMode::Stop);
        player->setSourceBytes(audio.bytes, nameHintFor(audio.mimeType));
        player->setPlaybackRate(m_speed);
    } catch (const std::exception &failure) {
        m_hasSource = false;
        failChunk(playbackFailure(backend::failureText(failure)));
        return;
    }

    m_hasSource = true;
    m_isLoading = false;
    m_error.reset();
    m_retryChunk = false;
    m_ended = false;
    m_positionMs = 0;
    m_chunkSeconds = 0;
    // Later chunks keep the progress reached so far; resetting it would make the display jump back
    // to the start at each chunk.
    if (index == 0) {
        m_progress = 0;
        m_elapsedSeconds = 0;
    }
    // A pause during the fetch has cleared m_wantsPlay. The chunk is then loaded silently, and a
    // later play() goes straight to resumeAudio().
    const bool start = m_wantsPlay;
    m_isPlaying = start;
    // Remembered because listeners of changed() run inside the emit and may stop, load or seek,
    // which raises the generation.
    const int generation = m_generation;
    emit changed();
    if (generation != m_generation)
        return; // a listener started something else

    if (start) {
        try {
            player->resume();
        } catch (const std::exception &failure) {
            m_isPlaying = false;
            m_wantsPlay = false;
            m_error = playbackFailure(backend::failureText(failure));
            emit changed();
            return;
        }
    }
    // One chunk is fetched ahead while this one plays, to shorten the gap between them. The
    // generation is stored with it so that advanceAfterCompletion() can tell whether it still
    // applies.
    if (index + 1 < m_chunks.size())
        m_prefetch = Prefetch{generation, index + 1, prefetchChunk(index + 1, language)};
    else
        m_prefetch.reset();
}

// m_chunks and m_chunkIndex are left as they are, because the retry in play() needs them.
void ReadAloudController::failChunk(const QString &message)
{
    m_error = message;
    m_isLoading = false;
    m_isPlaying = false;
    m_wantsPlay = false;
    m_advancing = false;
    // What the player still holds is the chunk before this one; the next play() must fetch this chunk.
    m_hasSource = false;
    m_retryChunk = true;
    emit changed();
}

void ReadAloudController::resumeAudio()
{
    if (!m_player) {
        m_isPlaying = false;
        m_wantsPlay = false;
        m_error = playbackFailure(QStringLiteral("没有可用的音频输出"));
        emit changed();
        return;
    }
    try {
        if (m_totalSeconds > 0 && m_positionMs >= qint64(m_totalSeconds) * 1000) {
            m_player->seek(0);
            m_positionMs = 0;
            m_progress = 0;
            m_elapsedSeconds = 0;
        }
        m_player->resume();
    } catch (const std::exception &failure) {
        m_isPlaying = false;
        m_wantsPlay = false;
        m_error = playbackFailure(backend::failureText(failure));
        emit changed();
        return;
    }
    // Lets onPosition() take reports again.
    m_ended = false;
    m_isPlaying = true;
    m_error.reset();
    emit changed();
}

void ReadAloudController::discardAudio()
{
    // Cleared before the player is stopped: the event handlers ignore whatever arrives without a
    // source, including reports caused by this stop.
    m_hasSource = false;
    m_positionMs = 0;
    if (m_player)
        m_player->stop();
}

// ---- player events ---------------------------------------------------------------------------------------

void ReadAloudController::onDuration(qint64 ms)
{
    if (ms <= 0 || !m_hasSource)
        return;
    // Cut to whole seconds: 12900 ms counts as 12.
    m_chunkSeconds = static_cast<int>(ms / 1000);
    if (m_chunks.size() <= 1) {
        // A short text shows its real length instead of the estimate.
        m_totalSeconds = m_chunkSeconds;
        m_elapsedSeconds = std::min(m_elapsedSeconds, m_totalSeconds);
    }
    emit changed();
}

void ReadAloudController::onPosition(qint64 ms)
{
    // A late report after the end would pull the progress back from 1.
    if (!m_hasSource || m_ended)
        return;
    m_positionMs = ms;
    const double p = ms / 1000.0;
    if (m_chunks.size() <= 1) {
        // The total is the duration truncated to whole seconds, so the rounded position can pass it.
        m_elapsedSeconds = std::clamp(static_cast<int>(std::lround(p)), 0, std::max(0, m_totalSeconds));
        if (m_totalSeconds > 0)
            m_progress = std::clamp(p / m_totalSeconds, 0.0, 1.0);
    } else {
        // Every chunk counts the same, whatever its length. Halfway through chunk 2 of 4 the
        // progress is (2 + 0.5) / 4 = 0.625, which shows 250 of an estimated 400 seconds. While
        // the duration is unknown the progress stays at the start of the chunk.
        const double share = m_chunkSeconds >= 1 ? std::clamp(p / m_chunkSeconds, 0.0, 1.0) : 0.0;
        m_progress = std::clamp((m_chunkIndex + share) / m_chunks.size(), 0.0, 1.0);
        m_elapsedSeconds = static_cast<int>(std::lround(m_totalSeconds * m_progress));
    }
    emit changed();
}

void ReadAloudController::onCompleted()
{
    // Only the chunk in the player can end, and only once.
    if (!m_hasSource || m_isLoading || m_advancing)
        return;
    if (m_chunkIndex + 1 < m_chunks.size()) {
        advanceAfterCompletion();
        return;
    }
    m_isPlaying = false;
    m_wantsPlay = false;
    m_ended = true;
    // Set to exactly 1 because the last reported position may fall short, and play() tests for 1
    // to begin anew.
    m_progress = 1;
    m_elapsedSeconds = m_totalSeconds;
    m_positionMs = qint64(m_totalSeconds) * 1000;
    emit changed();
    // Runs last, when the state already says finished, because the hook may load another article.
    if (m_onComplete) {
        const CompletionHook hook = m_onComplete; // the hook may replace itself
        hook();
    }
}

QCoro::Task<void> ReadAloudController::advanceAfterCompletion()
{
    const int generation = m_generation;
    const int next = m_chunkIndex + 1;
    std::optional<Prefetch> prefetch = std::exchange(m_prefetch, std::nullopt);
    std::optional<TtsAudio> audio;
    // Set before the wait: it keeps a second end report from advancing twice and lets play() see
    // that audio is on its way.
    m_advancing = true;
    // Advancing keeps the generation, so a prefetch made while this chunk was playing matches; a
    // different one is ignored and playChunk() fetches.
    if (prefetch && prefetch->generation == generation && prefetch->index == next) {
        QPointer<ReadAloudController> self(this);
        audio = co_await prefetch->task;
        if (!self)
            co_return;
    }
    // m_advancing is left alone here, as whatever raised the generation has already reset it.
    if (generation != m_generation)
        co_return;
    m_advancing = false;
    m_chunkIndex = next;
    co_await playChunk(generation, std::move(audio));
}

void ReadAloudController::onPlayerFailed(const QString &message)
{
    // A report about a discarded source, or one that comes during a fetch, is ignored; the fetch
    // decides the state.
    if (!m_hasSource || m_isLoading)
        return;
    failChunk(playbackFailure(message));
}

// ---- controls --------------------------------------------------------------------------------------------

void ReadAloudController::pause()
{
    m_isPlaying = false;
    // A fetch under way is not cancelled; it finishes and loads its chunk without starting it.
    m_wantsPlay = false;
    if (m_hasSource && m_player)
        m_player->pause();
    emit changed();
}

void ReadAloudController::stop()
{
    dropSpeech();
    emit changed();
}

// Sends no notification, so each caller emits changed() itself. Article, weights and completion
// hook stay, so play() after stop() reads the same article from the start.
void ReadAloudController::dropSpeech()
{
    // A new generation: whatever is still on its way belongs to nobody.
    ++m_generation;
    m_isPlaying = false;
    m_isLoading = false;
    m_wantsPlay = false;
    m_advancing = false;
    m_retryChunk = false;
    m_ended = false;
    m_pendingSeek.reset();
    m_chunks.clear();
    m_chunkIndex = 0;
    m_chunkSeconds = 0;
    m_prefetch.reset();
    m_progress = 0;
    m_elapsedSeconds = 0;
    discardAudio();
}

void ReadAloudController::configure(const QString &voiceKey, const std::optional<QString> &dialectKey)
{
    if (voiceKey == m_voiceKey && dialectKey == m_dialectKey)
        return;
    m_voiceKey = voiceKey;
    m_dialectKey = dialectKey;
    if (m_article) {
        // A chunk fetch under way still ends in speech; without one the reader has to press play again.
        if (!m_isLoading && !m_advancing)
            m_wantsPlay = false;
        discardAudio();
        // The next chunk's audio, fetched ahead, speaks with the voice before.
        m_prefetch.reset();
        m_isLoading = false;
        m_isPlaying = false;
        m_error.reset();
        m_progress = 0;
        m_elapsedSeconds = 0;
        m_retryChunk = false;
        m_pendingSeek.reset();
        // onDuration() may have put the real length of the old voice's audio here, so the estimate
        // is restored.
        m_totalSeconds = estimateSeconds();
    }
    emit changed();
}

void ReadAloudController::setSpeed(double rate)
{
    // NaN passes std::clamp unchanged and would reach the player and every synthesis request.
    m_speed = std::isnan(rate) ? 1.0 : std::clamp(rate, kMinSpeed, kMaxSpeed);
    if (m_hasSource && m_player)
        m_player->setPlaybackRate(m_speed);
    emit changed();
}

int ReadAloudController::chunkForFraction(double fraction) const
{
    const int count = static_cast<int>(m_chunks.size());
    // A paragraph start that falls on a chunk boundary must not land in the chunk before it by a rounding error.
    return std::clamp(static_cast<int>(std::floor(fraction * count + 1e-9)), 0, std::max(0, count - 1));
}

bool ReadAloudController::seekWithinLoadedChunk(double fraction)
{
    const int index = chunkForFraction(fraction);
    // False means nothing was moved and the caller has to start the chunk through playFromChunk().
    if (!m_hasSource || !m_player || m_retryChunk || m_isLoading || m_advancing || index != m_chunkIndex)
        return false;
    const qint64 duration = m_player->duration() > 0 ? m_player->duration() : qint64(m_chunkSeconds) * 1000;
    // The part of the fraction inside the chunk: 0.625 of 4 chunks is 2.5, so with index 2 the
    // share is 0.5, or 30000 ms of a 60000 ms chunk.
    const double share = std::clamp(fraction * m_chunks.size() - index, 0.0, 1.0);
    const qint64 target = std::llround(share * duration);
    m_player->seek(target);
    m_positionMs = target;
    m_ended = false;
    return true;
}

void ReadAloudController::seekToFraction(double fraction)
{
    const double f = std::clamp(fraction, 0.0, 1.0);
    // Shown at once, before any audio has moved or even been fetched.
    m_progress = f;
    m_elapsedSeconds = static_cast<int>(std::lround(m_totalSeconds * f));
    m_pendingSeek.reset();
    if (m_chunks.size() == 1) {
        if (m_hasSource && m_player) {
            const qint64 target = std::llround(m_totalSeconds * 1000.0 * f);
            m_player->seek(target);
            m_positionMs = target;
            m_ended = false;
        }
    } else if (f < 1) {
        // Chunks not yet made count as several: the next preparation starts where the fraction falls.
        m_pendingSeek = f;
        // While speech is wanted the seek happens now; when paused it stays in m_pendingSeek until
        // play().
        if (m_wantsPlay && m_chunks.size() > 1) {
            m_pendingSeek.reset();
            if (!seekWithinLoadedChunk(f))
                playFromChunk(chunkForFraction(f));
        }
    }
    // Seeking to the end pauses without running the completion hook; the next play() finds
    // progress 1 and starts from the top.
    if (f >= 1)
        pause();
    emit changed();
}

void ReadAloudController::seekToParagraph(int index)
{
    if (m_paragraphWeights.isEmpty())
        return;
    const int paragraph = std::clamp(index, 0, static_cast<int>(m_paragraphWeights.size()) - 1);
    int before = 0;
    int total = 0;
    for (int i = 0; i < m_paragraphWeights.size(); ++i) {
        if (i < paragraph)
            before += m_paragraphWeights.at(i);
        total += m_paragraphWeights.at(i);
    }
    // The weight before the paragraph over the total, on the scale activeParagraph() uses: with
    // weights 100, 300 and 100, paragraph 2 starts at 400 / 500 = 0.8.
    seekToFraction(total == 0 ? 0.0 : double(before) / total);
}

void ReadAloudController::skip(int seconds)
{
    if (m_hasSource && m_player) {
        const qint64 limit = qint64(m_totalSeconds) * 1000;
        const qint64 target = std::clamp<qint64>(m_positionMs + qint64(seconds) * 1000, 0, std::max<qint64>(0, limit));
        m_player->seek(target);
        // Updated without waiting for the player's report, so quick skips add up: from 40 seconds,
        // two skips of 15 ask for 70 if the total allows it.
        m_positionMs = target;
    }
    m_elapsedSeconds = std::clamp(m_elapsedSeconds + seconds, 0, std::max(0, m_totalSeconds));
    m_progress = m_totalSeconds > 0 ? double(m_elapsedSeconds) / m_totalSeconds : 0.0;
    emit changed();
}

QCoro::Task<void> ReadAloudController::clearAudioCache()
{
    discardAudio();
    // A stopped player is not playing; leaving the flag on would also keep play() from starting again.
    m_isPlaying = false;
    // A fetch under way keeps its wish to play and still ends in speech.
    if (!m_isLoading && !m_advancing)
        m_wantsPlay = false;
    m_cache->clear();
    emit changed();
    // Nothing is awaited, so the work is done when the call returns; this statement is what makes
    // the function a coroutine.
    co_return;
}
