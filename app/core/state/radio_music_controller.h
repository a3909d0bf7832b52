#pragma once

#include "core/models/app_language.h"
#include "core/models/news_article.h"
#include "core/platform/platform_registry.h"

#include <QCoro/QCoroTask>

#include <QObject>
#include <QString>

#include <chrono>
#include <coroutine>
#include <memory>
#include <optional>
#include <vector>

// The online radio's background music: one quiet loop whose mood follows the story being read, on an audio
// player of its own, lowered under speech and raised between stories. A change notifier like the radio.
// No operation fails: whatever the player cannot do leaves the music off and the radio running without it.
class RadioMusicController : public QObject {
    Q_OBJECT

public:
    static constexpr double kUnderSpeechVolume = 0.035;
    static constexpr double kBetweenStoriesVolume = 0.09;
    // How long playFor() waits for the player to report that the loop runs (or failed).
    static constexpr std::chrono::milliseconds kStartPatience{2000};

    inline static const QString kEnergyLoop = QStringLiteral("audio/radio/energy.wav");
    inline static const QString kFocusLoop = QStringLiteral("audio/radio/focus.wav");
    inline static const QString kWorldLoop = QStringLiteral("audio/radio/world.wav");
    inline static const QString kCalmLoop = QStringLiteral("audio/radio/calm.wav");

    // `playerFactory` makes the music player on the first playFor(); it is kept for the rest of the run.
    explicit RadioMusicController(PlatformRegistry::AudioPlayerFactory playerFactory, QObject *parent = nullptr);
    ~RadioMusicController() override;

    bool enabled() const { return m_enabled; }
    bool isPlaying() const { return m_isPlaying; }
    // The loop in use, below the asset folder ("audio/radio/calm.wav"); nothing before the first story or
    // after stop().
    const std::optional<QString> &currentAsset() const { return m_currentAsset; }

    // The loop of a story, from its title in that language first and its category second.
    static QString assetFor(const NewsArticle &article, AppLanguage language);

    // Starts the story's loop at the under-speech volume, unless music is off or that loop already plays.
    // Completes once the player has started it or failed, or after kStartPatience.
    QCoro::Task<void> playFor(const NewsArticle &article, AppLanguage language);
    void pause();
    // Only with music on and a loop chosen.
    void resume();
    void stop();
    // Off pauses the loop; on resumes the chosen loop. While off, playFor() chooses nothing.
    void setEnabled(bool on);
    // Lower the loop while speech is active, raise it while not. No notification.
    void duck(bool speaking);

signals:
    void changed();

private:
    struct StartAwaiter {
        RadioMusicController *owner;
        bool await_ready() const noexcept { return owner->m_startSettled; }
        void await_suspend(std::coroutine_handle<> waiting) { owner->m_startWaiters.push_back(waiting); }
        void await_resume() const noexcept {}
    };

    AudioPlayer *ensurePlayer();
    // The loop being started has run, failed or been superseded: let playFor() callers go on.
    void settleStart();
    void onPlayerFailed();

    PlatformRegistry::AudioPlayerFactory m_playerFactory;
    std::unique_ptr<AudioPlayer> m_player;
    bool m_enabled = true;
    bool m_isPlaying = false;
    std::optional<QString> m_currentAsset;

    quint64 m_startSerial = 0;
    bool m_startSettled = true;
    std::vector<std::coroutine_handle<>> m_startWaiters;
};
