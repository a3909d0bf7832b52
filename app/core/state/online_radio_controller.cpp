/*
 * Plays a list of stories as an endless programme: each is read aloud over music chosen for it.
 * start() takes the playlist and installs a completion hook on the speech controller; when a story
 * ends, the hook leads through onComplete() and next() to playCurrent(), which loads the following
 * one. Speech state flows back separately through the changed signal and sets the music's ducking.
 * Both paths share the playlist, index and active flag, which stop() resets.
 */
#include "online_radio_controller.h"

#include "core/state/radio_music_controller.h"
#include "core/state/read_aloud_controller.h"

OnlineRadioController::OnlineRadioController(ReadAloudController *readAloud, PlaylistSource playlist,
                                             LanguageSource language,
                                             PlatformRegistry::AudioPlayerFactory musicPlayerFactory,
                                             QObject *parent)
    : QObject(parent),
      m_readAloud(readAloud),
      m_music(new RadioMusicController(std::move(musicPlayerFactory), this)),
      m_playlistSource(std::move(playlist)),
      m_languageSource(std::move(language))
{
    connect(m_readAloud, &ReadAloudController::changed, this, &OnlineRadioController::onSpeechState);
}

OnlineRadioController::~OnlineRadioController()
{
    // The hook holds only a guarded pointer, but a stopped-for-good radio should not leave it behind.
    if (m_isActive && m_readAloud)
        m_readAloud->setOnComplete(nullptr);
}

std::optional<NewsArticle> OnlineRadioController::current() const
{
    // The range check also covers an empty playlist, where the index rests at 0.
    if (m_index < 0 || m_index >= m_playlist.size())
        return std::nullopt;
    return m_playlist.at(m_index);
}

QCoro::Task<void> OnlineRadioController::start()
{
    const QList<NewsArticle> stories = m_playlistSource ? m_playlistSource() : QList<NewsArticle>();
    // Counted before the empty check, so even a start without stories outdates an earlier one
    // still waiting for its music.
    const quint64 run = ++m_run;
    if (stories.isEmpty()) {
        m_isActive = false;
        m_playlist.clear();
        m_index = 0;
        emit changed();
        co_return;
    }
    m_playlist = stories;
    m_index = 0;
    m_isActive = true;
    // The hook and the code after the await can both run once this object is gone, so they go
    // through a guarded pointer.
    QPointer<OnlineRadioController> self(this);
    if (m_readAloud) {
        m_readAloud->setOnComplete([self] {
            if (self)
                self->onComplete();
        });
    }

    co_await m_music->playFor(m_playlist.first(), language());
    if (!self)
        co_return;
    // While the music started, the reader may have stopped the radio (the playlist is then empty) or
    // started it afresh; only a run that is still this one hands its story to the speech.
    const std::optional<NewsArticle> story = current();
    if (run == m_run && m_isActive && story && m_readAloud)
        m_readAloud->load(*story, language(), true);
    emit changed();
}

void OnlineRadioController::playCurrent()
{
    const std::optional<NewsArticle> story = current();
    if (!story)
        return;
    const AppLanguage lang = language();
    m_music->playFor(*story, lang); // not awaited: the speech does not wait for the music here
    if (m_readAloud)
        m_readAloud->load(*story, lang, true);
    emit changed();
}

void OnlineRadioController::next()
{
    if (!m_isActive || m_playlist.isEmpty())
        return;
    // Wraps at the end: with length() 3, index 2 goes to 0. A single story is loaded again.
    m_index = (m_index + 1) % length();
    playCurrent();
}

void OnlineRadioController::previous()
{
    if (!m_isActive || m_playlist.isEmpty())
        return;
    // Adding the length first keeps the left side from going negative, since -1 % 3 is -1 in C++:
    // index 0 of 3 gives (0 + 3 - 1) % 3 = 2.
    m_index = (m_index + length() - 1) % length();
    playCurrent();
}

QCoro::Task<void> OnlineRadioController::toggle()
{
    if (!m_isActive) {
        co_await start();
        co_return;
    }
    QPointer<OnlineRadioController> self(this);
    if (m_readAloud && m_readAloud->isPlaying()) {
        m_readAloud->pause();
        m_music->pause();
    } else {
        m_music->resume();
        if (m_readAloud)
            co_await m_readAloud->play();
        if (!self)
            co_return;
    }
    emit changed();
}

QCoro::Task<void> OnlineRadioController::retry()
{
    if (!m_isActive) {
        co_await start();
        co_return;
    }
    // The index is untouched, so the same story is loaded again rather than the list restarted.
    playCurrent();
}

void OnlineRadioController::stop()
{
    // Makes a start() still suspended on its music skip loading its story when it resumes.
    ++m_run;
    m_isActive = false;
    m_index = 0;
    m_playlist.clear();
    if (m_readAloud) {
        m_readAloud->setOnComplete(nullptr);
        m_readAloud->stop();
    }
    m_music->stop();
    emit changed();
}

void OnlineRadioController::onComplete()
{
    if (m_isActive)
        next();
}

void OnlineRadioController::onSpeechState()
{
    if (!m_readAloud)
        return;
    // Loading counts as speech, so moving from loading to playing changes nothing here and duck()
    // is called only on real transitions.
    const bool active = m_readAloud->isPlaying() || m_readAloud->isLoading();
    if (active == m_speechActive)
        return;
    m_speechActive = active;
    m_music->duck(active);
}
