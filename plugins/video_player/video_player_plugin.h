#pragma once

#include "plugin_export.h"

#include "core/platform/video_player.h"

#include <QMediaPlayer>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVideoFrame>
#include <QWidget>

#include <chrono>

class PluginRegistrar;
class QAudioOutput;
class QVideoSink;

// The picture, painted from the player's frames like any other widget. (Qt 6.4's QVideoWidget puts a native
// window of its own into the widget tree: it covers the poster, the control bar and every sheet or page over
// the article, and no mask clips it.)
class VideoPicture : public QWidget {
    Q_OBJECT

public:
    explicit VideoPicture(QWidget *parent = nullptr);

    QVideoSink *videoSink() const { return m_sink; }
    // Whether a frame has arrived since the video was loaded.
    bool hasFrame() const { return m_frame.isValid(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVideoSink *m_sink;
    QVideoFrame m_frame;
};

// One network video over QtMultimedia (the backend of media_backend.h, as for audio).
//
// The picture widget is attached before the source is set: Qt 6.4's GStreamer pipeline shows nothing (or
// breaks with "Internal data stream error") when a video output is added to media that has loaded. So the
// video owns its picture from the start and the controls borrow it.
//
// Initialised means the media has loaded; failure is an error, invalid media, or no answer within the time
// limit: a server that accepts the connection and then stays silent never makes the backend give up.
// The outcome is delivered from the event loop, never from inside the media player's own signals.
class MultimediaVideo : public QObject, public VideoPlayer::Video {
    Q_OBJECT

public:
    MultimediaVideo(const QUrl &url, std::chrono::milliseconds giveUpAfter);
    ~MultimediaVideo() override;

    QUrl url() const override { return m_url; }
    QCoro::Task<double> initialize() override;
    QCoro::Task<void> release() override;
    void pause() override;

    enum class Stage { Initialising, Ready, Failed, Released };
    Stage stage() const { return m_stage; }
    // Null once released.
    QMediaPlayer *player() const { return m_player; }
    VideoPicture *picture() const { return m_picture; }

signals:
    // Initialisation ended: ready, failed or released meanwhile.
    void settled();

private:
    void onMediaStatus(QMediaPlayer::MediaStatus status);
    void onError(QMediaPlayer::Error error, const QString &message);
    void fail(const QString &message);
    void settle(Stage stage);
    double reportedAspect() const;
    void teardown();

    QUrl m_url;
    Stage m_stage = Stage::Initialising;
    bool m_settlePending = false;
    bool m_broken = false; // the pipeline reported an error; stopping it would block
    double m_aspect = 0;
    QString m_failure;
    QMediaPlayer *m_player = nullptr;
    QAudioOutput *m_audio = nullptr;
    QPointer<VideoPicture> m_picture;
    QTimer m_giveUp;
    QTimer m_shapeGrace;
};

class VideoSeekBar;

// The control bar Qt does not have: play and pause, the seek bar, elapsed and total time, full screen;
// the placeholder covers the picture until the first frame after playback starts.
class VideoControls : public QWidget {
    Q_OBJECT

public:
    VideoControls(MultimediaVideo &video, const VideoPlayer::ControlsOptions &options, QWidget *parent);
    ~VideoControls() override;

    bool isPlaying() const;
    bool isFullScreen() const { return m_fullWindow != nullptr; }
    bool placeholderShown() const;
    double aspectRatio() const { return m_aspect; }
    QString timeText() const;
    VideoSeekBar *seekBar() const { return m_seek; }

    void togglePlay();
    void toggleFullScreen();
    void seekTo(qint64 ms);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static QString formatTime(qint64 ms);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    class Bar;
    void arrange();
    void onFrame(const QVideoFrame &frame);
    void syncState();
    void leaveFullScreen();

    QPointer<MultimediaVideo> m_video;
    QPointer<QMediaPlayer> m_player;
    QPointer<VideoPicture> m_picture;
    VideoPlayer::ControlsOptions m_options;
    double m_aspect;
    QWidget *m_stage = nullptr; // picture, placeholder and bar; moves to its own window in full screen
    QWidget *m_placeholder = nullptr;
    Bar *m_bar = nullptr;
    VideoSeekBar *m_seek = nullptr;
    QWidget *m_fullWindow = nullptr;
    bool m_playRequested = false;
    // A click on the picture plays or pauses once no second click has made it a double click.
    QTimer m_click;
    bool m_swallowRelease = false; // the release that ends a double click
};

// The seek bar: the part played and the handle, the part buffered, the rest; a press or drag seeks.
class VideoSeekBar : public QWidget {
    Q_OBJECT

public:
    VideoSeekBar(const VideoPlayer::ControlsOptions &options, QWidget *parent);

    void setTimes(qint64 position, qint64 buffered, qint64 duration);
    qint64 position() const { return m_position; }
    qint64 buffered() const { return m_buffered; }
    qint64 duration() const { return m_duration; }

signals:
    void seekRequested(qint64 ms);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QRectF track() const;
    qint64 timeAt(qreal x) const;

    QColor m_played, m_handle, m_bufferedColor, m_background;
    qint64 m_position = 0;
    qint64 m_buffered = 0;
    qint64 m_duration = 0;
    bool m_dragging = false;
};

// The video player the app reaches through the registry.
class MultimediaVideoPlayer : public VideoPlayer {
public:
    explicit MultimediaVideoPlayer(std::chrono::milliseconds giveUpAfter = std::chrono::seconds(20));

    std::unique_ptr<Video> createVideo(const QUrl &url) override;
    QWidget *createControls(Video &video, const ControlsOptions &options, QWidget *parent) override;

private:
    std::chrono::milliseconds m_giveUpAfter;
};

TIDRANEWS_PLUGIN_EXPORT void registerVideoPlayerPlugin(const PluginRegistrar &registrar);
