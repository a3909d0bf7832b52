#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QtGlobal>
#include <QUrl>

#include <memory>
#include <stdexcept>

class QWidget;

// Why a network video cannot be played: the address, the connection, the stream, or the player gave up.
class VideoPlayerError : public std::runtime_error {
public:
    explicit VideoPlayerError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

// A network video player with ready-made playback controls.
//
//     auto video = player.createVideo(url);               // starts initialising at once
//     double aspect = co_await video->initialize();       // or VideoPlayerError
//     QWidget *controls = player.createControls(*video, options, parent);
//     ...
//     delete controls;                                    // release the controls first,
//     co_await video->release();                          // then the video
//
// Everything runs on the main thread; waits resume from the event loop.
class VideoPlayer {
public:
    // One network video for one address; it never changes its address.
    class Video {
    public:
        // Destroying a video releases it at once, without waiting.
        virtual ~Video() = default;
        virtual QUrl url() const = 0;
        // Waits until the video is ready to play and gives its aspect ratio (width / height), 0 when it is
        // not known. Throws VideoPlayerError when the video cannot be played, also when the player gave up
        // waiting for a server that does not answer. May be awaited again; it then answers at once.
        virtual QCoro::Task<double> initialize() = 0;
        // Pauses playback; nothing when it is not playing.
        virtual void pause() = 0;
        // Stops playback and lets go of the stream; afterwards the video neither plays nor shows anything.
        virtual QCoro::Task<void> release() = 0;
    };

    // How the controls look and behave; what is not set keeps the controls' own default.
    struct ControlsOptions {
        // Width / height of the picture area; the controls' height follows their width.
        double aspectRatio = 16.0 / 9.0;
        // Shown in the picture area until the first frame; the controls take it over. May be null.
        QWidget *placeholder = nullptr;
        // The seek bar, as 0xAARRGGBB: the part played and its handle, the part buffered, and the rest.
        // (Plain numbers: the plugins that only see this header through the registry link no Qt Gui.)
        quint32 playedColor = 0xFFFFFFFF;
        quint32 handleColor = 0xFFFFFFFF;
        quint32 bufferedColor = 0x8AFFFFFF;
        quint32 backgroundColor = 0x3DFFFFFF;
        bool autoPlay = false;
        bool allowFullScreen = true;
    };

    virtual ~VideoPlayer() = default;

    // A new video for `url`, already initialising. Throws VideoPlayerError for an address it cannot use.
    virtual std::unique_ptr<Video> createVideo(const QUrl &url) = 0;
    // The playback controls bound to `video`, as a child of `parent`. Deleting the widget releases them;
    // it must go before the video is released.
    virtual QWidget *createControls(Video &video, const ControlsOptions &options, QWidget *parent) = 0;
};
