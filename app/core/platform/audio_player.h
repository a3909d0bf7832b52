#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// One audio output. The app creates one per purpose (speech, radio music) through the registry and keeps it
// for the rest of the run. Events arrive on the main thread.
class AudioPlayer {
public:
    enum class ReleaseMode { Stop, Loop };
    enum class State { Stopped, Playing, Paused, Completed };

    struct Events {
        std::function<void(qint64 ms)> positionChanged;
        std::function<void(qint64 ms)> durationChanged;
        std::function<void()> completed;
        std::function<void(const QString &message)> failed;
        // Sound is actually running after play() or resume(): the source has loaded and playback began.
        // Once per call; not after a failure.
        std::function<void()> started;
    };

    virtual ~AudioPlayer() = default;

    // `nameHint` carries the format as a file name ("chunk.mp3"); the bytes are copied.
    virtual void setSourceBytes(const QByteArray &bytes, const QString &nameHint) = 0;
    // A packaged asset by its relative name, e.g. "assets/audio/radio/calm.wav".
    virtual void setSourceAsset(const QString &assetPath) = 0;
    // From the start of the source.
    virtual void play() = 0;
    virtual void pause() = 0;
    // From where it was paused (from the start after stop or the end).
    virtual void resume() = 0;
    virtual void stop() = 0;
    virtual void seek(qint64 ms) = 0;
    virtual void setPlaybackRate(double rate) = 0;
    virtual void setVolume(double volume) = 0;
    virtual void setReleaseMode(ReleaseMode mode) = 0;
    virtual qint64 position() const = 0;
    virtual qint64 duration() const = 0;
    virtual State state() const = 0;
    virtual void setEvents(Events events) = 0;
};
