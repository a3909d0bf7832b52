#pragma once

#include "core/models/app_language.h"
#include "core/models/news_article.h"
#include "core/platform/platform_registry.h"

#include <QCoro/QCoroTask>

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class RadioMusicController;
class ReadAloudController;

// The online radio: reads today's top stories aloud one after another, round and round, over a music loop
// whose mood follows each story. It drives the one read-aloud controller with autoplay and moves on through
// that controller's completion hook. A change notifier; whether a story is heard, paused or failed is the
// read-aloud controller's state.
class OnlineRadioController : public QObject {
    Q_OBJECT

public:
    using PlaylistSource = std::function<QList<NewsArticle>()>;
    using LanguageSource = std::function<AppLanguage()>;

    // `readAloud` must outlive the radio. The music player comes from `musicPlayerFactory` on first use.
    OnlineRadioController(ReadAloudController *readAloud, PlaylistSource playlist, LanguageSource language,
                          PlatformRegistry::AudioPlayerFactory musicPlayerFactory, QObject *parent = nullptr);
    ~OnlineRadioController() override;

    RadioMusicController *music() const { return m_music; }
    bool isActive() const { return m_isActive; }
    int index() const { return m_index; }
    // Today's stories as they were when the run started.
    const QList<NewsArticle> &playlist() const { return m_playlist; }
    int length() const { return static_cast<int>(m_playlist.size()); }
    std::optional<NewsArticle> current() const;

    // Takes today's stories and starts the first: completes once its music has started (or failed) and the
    // story has been handed to the read-aloud controller. With no stories the radio stays stopped.
    QCoro::Task<void> start();
    // The next or previous story, wrapping round; nothing while stopped.
    void next();
    void previous();
    // Pauses or resumes a running radio; starts a stopped one.
    QCoro::Task<void> toggle();
    // Reads the current story again (after a failure); starts a stopped radio.
    QCoro::Task<void> retry();
    // Ends the run: empty playlist, no completion hook, speech and music stopped.
    void stop();

signals:
    void changed();

private:
    void playCurrent();
    void onComplete();
    void onSpeechState();
    AppLanguage language() const { return m_languageSource(); }

    QPointer<ReadAloudController> m_readAloud;
    RadioMusicController *m_music; // child object
    PlaylistSource m_playlistSource;
    LanguageSource m_languageSource;
    bool m_isActive = false;
    QList<NewsArticle> m_playlist;
    int m_index = 0;
    bool m_speechActive = false;
    // Every start and stop takes a new run, so a start that waited for its music knows whether it still
    // owns the radio.
    quint64 m_run = 0;
};
