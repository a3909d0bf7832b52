#pragma once

#include "plugin_export.h"

#include "core/platform/audio_player.h"

#include <QObject>
#include <QMediaPlayer>
#include <QUrl>

class PluginRegistrar;
class QAudioOutput;
class QBuffer;

// AudioPlayer over QtMultimedia, on the backend of media_backend.h.
//
// Completion, failure and start are delivered from the event loop, never from inside the media player's own
// signal handlers, so a listener may stop the player or give it a new source right away. Events of a source
// that has since been replaced or stopped are dropped.
class MultimediaAudioPlayer : public QObject, public AudioPlayer {
    Q_OBJECT

public:
    MultimediaAudioPlayer();
    ~MultimediaAudioPlayer() override;

    void setSourceBytes(const QByteArray &bytes, const QString &nameHint) override;
    void setSourceAsset(const QString &assetPath) override;
    void play() override;
    void pause() override;
    void resume() override;
    void stop() override;
    void seek(qint64 ms) override;
    void setPlaybackRate(double rate) override;
    void setVolume(double volume) override;
    void setReleaseMode(ReleaseMode mode) override;
    qint64 position() const override;
    qint64 duration() const override;
    State state() const override;
    void setEvents(Events events) override;

    // The resource URL an asset name is played from ("assets/x.wav" -> "qrc:/assets/x.wav").
    static QUrl assetUrl(const QString &assetPath);
    // Select kMediaBackend unless the environment already names one; must run before the first
    // QMediaPlayer of the process exists.
    static void selectBackend();

private:
    void createPlayer();
    void replaceBrokenPlayer();
    void applyRate();
    void replaceSource(const QUrl &url, QBuffer *buffer);
    void startPlayback();
    void onMediaStatus(QMediaPlayer::MediaStatus status);
    void onPlaybackState(QMediaPlayer::PlaybackState state);
    void onError(QMediaPlayer::Error error, const QString &message);
    void checkStarted();
    void reportFailure();
    void applyLoops();
    // Runs `f` from the event loop, only if the source is still the one it was queued for.
    template <typename F> void deliver(F f);

    QMediaPlayer *m_player = nullptr;
    QAudioOutput *m_output = nullptr;
    QBuffer *m_buffer = nullptr; // the bytes source; must outlive its use by the player
    Events m_events;
    ReleaseMode m_releaseMode = ReleaseMode::Stop;
    double m_rate = 1.0;
    quint64 m_sourceSerial = 0; // changes with every new source and every stop
    bool m_startPending = false;
    bool m_completed = false;
    bool m_failed = false; // the current source cannot play
    QString m_failure;     // and this is why
    bool m_failurePending = false;
    bool m_broken = false; // the current player reported an error and waits to be replaced
};

TIDRANEWS_PLUGIN_EXPORT void registerAudioPlayerPlugin(const PluginRegistrar &registrar);
