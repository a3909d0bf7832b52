/*
 * Plays web videos through Qt Multimedia and draws the controls around them. A video starts
 * loading when it is constructed and settles once, as ready, failed or released; initialize()
 * waits for that and returns the picture's aspect ratio or throws. The controls borrow the video's
 * player and picture, copy the player's times into the seek bar on every change, and send clicks,
 * keys and seeks back to the player. Picture, poster and bar share one stage widget, which moves
 * to a separate window for full screen. The video must outlive its controls, which hand the
 * picture back when destroyed.
 */
#include "video_player_plugin.h"

#ifdef _WIN32
#include "engine_registrar.h"
#endif

#include "core/platform/platform_registry.h"
#include "media_backend.h"

#include <QAudioOutput>
#include <QCoro/QCoroSignal>
#include <QKeyEvent>
#include <QMediaMetaData>
#include <QMediaTimeRange>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVideoFrame>
#include <QVideoSink>
#include <QApplication>

#include <algorithm>
#include <cmath>

// ---- VideoPicture -------------------------------------------------------------------------------------------

VideoPicture::VideoPicture(QWidget *parent) : QWidget(parent), m_sink(new QVideoSink(this))
{
    // Qt no longer clears the widget before painting, so paintEvent() has to cover all of it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(m_sink, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame &frame) {
        m_frame = frame;
        // Converted when painted: frames of a hidden picture cost nothing.
        update();
    });
}

void VideoPicture::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Black first: it fills the bars beside the picture and stands alone while there is no frame
    // to show.
    painter.fillRect(rect(), Qt::black);
    if (!m_frame.isValid())
        return;
    const QImage image = m_frame.toImage();
    // A frame that cannot be converted gives a null image; the widget then stays black.
    if (image.isNull() || image.width() <= 0 || image.height() <= 0)
        return;
    // Fits the frame inside the widget and centres it: 1920x1080 in 800x600 becomes 800x450, with
    // 75 pixels of black above and below.
    const QSize shown = image.size().scaled(size(), Qt::KeepAspectRatio);
    const QRect target(QPoint((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, image);
}

// ---- MultimediaVideo ----------------------------------------------------------------------------------------

MultimediaVideo::MultimediaVideo(const QUrl &url, std::chrono::milliseconds giveUpAfter) : m_url(url)
{
    // Qt Multimedia settles on its backend when first used, so the choice comes before the sink,
    // audio output and player are created.
    selectMediaBackend();
    // Has no parent until controls adopt it. Until then it belongs to this object, and teardown()
    // deletes it.
    m_picture = new VideoPicture;
    m_picture->hide();
    m_audio = new QAudioOutput(this);
    m_player = new QMediaPlayer(this);
    m_player->setAudioOutput(m_audio);
    m_player->setVideoSink(m_picture->videoSink());
    connect(m_player, &QMediaPlayer::mediaStatusChanged, this, &MultimediaVideo::onMediaStatus);
    connect(m_player, &QMediaPlayer::errorOccurred, this, &MultimediaVideo::onError);

    // Limits the wait for the server's first answer. It runs from construction, whether or not
    // anyone has called initialize() yet.
    m_giveUp.setSingleShot(true);
    m_giveUp.setInterval(giveUpAfter);
    connect(&m_giveUp, &QTimer::timeout, this,
            [this] { fail(QStringLiteral("The video server did not answer in time.")); });
    m_giveUp.start();
    // Started once the media is loaded but its size is still unknown. When it runs out the video
    // is ready all the same, with aspect 0 if no size ever came.
    m_shapeGrace.setSingleShot(true);
    m_shapeGrace.setInterval(1000);
    connect(&m_shapeGrace, &QTimer::timeout, this, [this] {
        if (m_stage == Stage::Initialising) {
            m_aspect = reportedAspect();
            settle(Stage::Ready);
        }
    });
    // Acts only during the grace period: a size that comes before the media is loaded is picked up
    // by onMediaStatus() instead, so the video is never ready before it is loaded.
    const auto shapeArrived = [this] {
        if (m_stage == Stage::Initialising && m_shapeGrace.isActive() && reportedAspect() > 0) {
            m_aspect = reportedAspect();
            settle(Stage::Ready);
        }
    };
    connect(m_player, &QMediaPlayer::metaDataChanged, this, shapeArrived);
    connect(m_picture->videoSink(), &QVideoSink::videoSizeChanged, this, shapeArrived);
    // Comes last, so that no signal from loading is missed.
    m_player->setSource(url);
}

MultimediaVideo::~MultimediaVideo()
{
    teardown();
}

void MultimediaVideo::onMediaStatus(QMediaPlayer::MediaStatus status)
{
    switch (status) {
    case QMediaPlayer::LoadedMedia:
    case QMediaPlayer::BufferedMedia:
        // The server has answered: no more giving up on it.
        m_giveUp.stop();
        // The picture's size may come a moment after the media is loaded (and the backend may say "buffered"
        // before "loaded"): give it that moment, then go with what is known.
        if (m_stage == Stage::Initialising && !m_shapeGrace.isActive()) {
            // Reached once at most per grace period: a second "loaded" or "buffered" status finds
            // the timer active and does not restart it.
            if (reportedAspect() > 0) {
                m_aspect = reportedAspect();
                settle(Stage::Ready);
            } else {
                m_shapeGrace.start();
            }
        }
        return;
    case QMediaPlayer::InvalidMedia:
        // Set outside fail(), which ignores errors after the video is ready; teardown() needs to
        // know about those as well.
        m_broken = true;
        fail(m_player->errorString().isEmpty() ? QStringLiteral("The video cannot be played.")
                                               : m_player->errorString());
        return;
    default:
        return;
    }
}

void MultimediaVideo::onError(QMediaPlayer::Error error, const QString &message)
{
    if (error == QMediaPlayer::NoError)
        return;
    m_broken = true;
    fail(message.isEmpty() ? QStringLiteral("The video cannot be played.") : message);
}

// Only the first outcome counts. An invalid video may report both a status and an error, and the
// later message is dropped; so is an error during playback.
void MultimediaVideo::fail(const QString &message)
{
    if (m_stage != Stage::Initialising)
        return;
    m_failure = message;
    settle(Stage::Failed);
}

// The stage changes at once, the signal follows from the event loop. Waiters read the stage when
// they resume, so a release() between the two wins: a video that had just become ready is then
// reported as released.
void MultimediaVideo::settle(Stage stage)
{
    m_stage = stage;
    m_giveUp.stop();
    m_shapeGrace.stop();
    if (m_settlePending)
        return;
    m_settlePending = true;
    // Waiters resume from the event loop: they may release this video, which must not happen inside the
    // media player's own signal.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the signal, so that a waiter calling initialize() again gets its
            // answer directly and does not wait for a signal that has already gone out.
            m_settlePending = false;
            emit settled();
        },
        Qt::QueuedConnection);
}

// Width divided by height, 1920x1080 giving about 1.78, or 0 while unknown. The metadata is asked
// first, then the sink.
double MultimediaVideo::reportedAspect() const
{
    QSize size = m_player->metaData().value(QMediaMetaData::Resolution).toSize();
    if (size.isEmpty() && m_picture)
        size = m_picture->videoSink()->videoSize();
    // isEmpty() is also true for a zero height, so the division below cannot be by zero.
    if (size.isEmpty())
        return 0;
    return double(size.width()) / size.height();
}

QCoro::Task<double> MultimediaVideo::initialize()
{
    // Waits also when the outcome is known but its signal is still queued. Later calls skip the
    // wait and get the same answer.
    if (m_stage == Stage::Initialising || m_settlePending)
        co_await qCoro(this, &MultimediaVideo::settled);
    switch (m_stage) {
    case Stage::Ready:
        co_return m_aspect;
    case Stage::Failed:
        throw VideoPlayerError(m_failure);
    case Stage::Initialising:
    case Stage::Released:
        break;
    }
    throw VideoPlayerError(QStringLiteral("The video was released."));
}

void MultimediaVideo::pause()
{
    if (m_player && m_player->playbackState() == QMediaPlayer::PlayingState)
        m_player->pause();
}

// Awaits nothing itself: the player has been given up by the time the call returns. The object
// stays, and initialize() throws from then on.
QCoro::Task<void> MultimediaVideo::release()
{
    teardown();
    co_return;
}

// May run twice, by release() and then by the destructor: the second time the player and picture
// are null and there is nothing left to do.
void MultimediaVideo::teardown()
{
    // Anyone still waiting in initialize() has to be woken, so an undecided video goes through
    // settle(); otherwise no signal is due.
    if (m_stage == Stage::Initialising)
        settle(Stage::Released);
    else
        m_stage = Stage::Released;
    m_giveUp.stop();
    m_shapeGrace.stop();
    if (m_player) {
        // Cuts the connections first, so nothing the player reports while being retired reaches
        // this object.
        m_player->disconnect(this);
        // A pipeline that reported an error holds the thread for a second on stop; deleting it is immediate.
        retireMediaPlayer(m_player, m_broken);
        m_player = nullptr;
    }
    // The guarded pointer is null if the picture has already been deleted elsewhere, and deleting
    // null does nothing.
    delete m_picture.data();
}

// ---- VideoSeekBar -------------------------------------------------------------------------------------------

namespace {

constexpr int kBarHeight = 44;
constexpr qreal kTrackHeight = 4;
// The handle's diameter. Half of it is left free at both ends of the track, so the handle is not
// cut off at the start or the end.
constexpr qreal kHandle = 12;
constexpr double kReadAheadMs = 2000;


// Draws what a click would do: two bars while playing, a triangle while paused.
void paintPlayIcon(QPainter *painter, const QRectF &box, bool playing, const QColor &color)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(color);
    const qreal s = std::min(box.width(), box.height());
    // A centred square keeps the icon's proportions in a box of any shape. All offsets below are
    // shares of its side.
    const QRectF r(box.center() - QPointF(s / 2, s / 2), QSizeF(s, s));
    if (playing) {
        const qreal w = s * 0.22;
        painter->drawRoundedRect(QRectF(r.left() + s * 0.2, r.top() + s * 0.15, w, s * 0.7), 1.5, 1.5);
        painter->drawRoundedRect(QRectF(r.right() - s * 0.2 - w, r.top() + s * 0.15, w, s * 0.7), 1.5, 1.5);
    } else {
        QPainterPath path;
        path.moveTo(r.left() + s * 0.28, r.top() + s * 0.15);
        path.lineTo(r.left() + s * 0.85, r.center().y());
        path.lineTo(r.left() + s * 0.28, r.bottom() - s * 0.15);
        path.closeSubpath();
        painter->drawPath(path);
    }
    painter->restore();
}

void paintFullScreenIcon(QPainter *painter, const QRectF &box, bool leave, const QColor &color)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const qreal s = std::min(box.width(), box.height()) * 0.7;
    const QRectF r(box.center() - QPointF(s / 2, s / 2), QSizeF(s, s));
    const qreal a = s * 0.32;
    // Four corners pointing out (enter) or in (leave).
    const QPointF corners[4] = {r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()};
    // Steps from each corner towards the centre, in the same order as the corners; the two arrays
    // must change together.
    const QPointF dirs[4] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
    for (int i = 0; i < 4; ++i) {
        // To enter, the angle sits on the corner with its arms running along the edges. To leave,
        // it moves inwards by one arm length and its arms point back out to the edges.
        const QPointF c = leave ? corners[i] + dirs[i] * a : corners[i];
        const qreal sx = leave ? -dirs[i].x() : dirs[i].x();
        const qreal sy = leave ? -dirs[i].y() : dirs[i].y();
        QPainterPath path;
        path.moveTo(c + QPointF(0, sy * a));
        path.lineTo(c);
        path.lineTo(c + QPointF(sx * a, 0));
        painter->drawPath(path);
    }
    painter->restore();
}

} // namespace

VideoSeekBar::VideoSeekBar(const VideoPlayer::ControlsOptions &options, QWidget *parent)
    : QWidget(parent), m_played(QColor::fromRgba(options.playedColor)), m_handle(QColor::fromRgba(options.handleColor)),
      m_bufferedColor(QColor::fromRgba(options.bufferedColor)), m_background(QColor::fromRgba(options.backgroundColor))
{
    setMinimumWidth(40);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(QStringLiteral("Seek"));
}

void VideoSeekBar::setTimes(qint64 position, qint64 buffered, qint64 duration)
{
    // While the reader drags, the handle follows the mouse and not the playback.
    if (m_dragging)
        position = m_position;
    duration = std::max<qint64>(0, duration);
    // Position is limited first because it is the lower bound for the buffered time. With a
    // duration of 60000, a position of 70000 and 65000 buffered both become 60000; an unknown
    // duration turns all three into 0.
    position = std::clamp<qint64>(position, 0, std::max<qint64>(duration, 0));
    buffered = std::clamp<qint64>(buffered, position, std::max(duration, position));
    // The player reports often; unchanged values cause no repaint.
    if (position == m_position && buffered == m_buffered && duration == m_duration)
        return;
    m_position = position;
    m_buffered = buffered;
    m_duration = duration;
    update();
}

// Painting and timeAt() share this rectangle, so the handle lands where the mouse is. A bar 200
// wide has a track from 6 to 194.
QRectF VideoSeekBar::track() const
{
    const qreal inset = kHandle / 2;
    return QRectF(inset, (height() - kTrackHeight) / 2, std::max<qreal>(0, width() - 2 * inset), kTrackHeight);
}

qint64 VideoSeekBar::timeAt(qreal x) const
{
    const QRectF t = track();
    // Without a duration or any width there is nothing to divide by.
    if (m_duration <= 0 || t.width() <= 0)
        return 0;
    // At width 200 and duration 60000, x = 100 gives (100 - 6) / 188 = 0.5 and so 30000. Positions
    // beyond the ends count as the ends, since a drag may leave the widget.
    const qreal fraction = std::clamp((x - t.left()) / t.width(), 0.0, 1.0);
    return qint64(std::llround(fraction * double(m_duration)));
}

void VideoSeekBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF t = track();
    const qreal radius = kTrackHeight / 2;
    // The part of the track from its left end up to a time. The layers are painted over each
    // other, background, buffered, played, handle; the buffered time is at least the position, so
    // it shows only ahead of the handle.
    auto part = [&](qint64 upTo) {
        const qreal f = m_duration > 0 ? std::clamp(double(upTo) / double(m_duration), 0.0, 1.0) : 0.0;
        return QRectF(t.left(), t.top(), t.width() * f, t.height());
    };
    painter.setBrush(m_background);
    painter.drawRoundedRect(t, radius, radius);
    painter.setBrush(m_bufferedColor);
    painter.drawRoundedRect(part(m_buffered), radius, radius);
    const QRectF played = part(m_position);
    painter.setBrush(m_played);
    painter.drawRoundedRect(played, radius, radius);
    painter.setBrush(m_handle);
    painter.drawEllipse(QPointF(played.right(), t.center().y()), kHandle / 2, kHandle / 2);
}

void VideoSeekBar::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || m_duration <= 0)
        return QWidget::mousePressEvent(event);
    // Pressing and dragging only move the handle; the player is not asked to seek until the button
    // is released.
    m_dragging = true;
    m_position = timeAt(event->position().x());
    update();
    event->accept();
}

void VideoSeekBar::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging)
        return QWidget::mouseMoveEvent(event);
    m_position = timeAt(event->position().x());
    update();
}

void VideoSeekBar::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_dragging || event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    // Cleared before the signal: the slot updates the times straight away, and setTimes() would
    // still discard the player's position during a drag.
    m_dragging = false;
    m_position = timeAt(event->position().x());
    update();
    emit seekRequested(m_position);
}

// ---- VideoControls ------------------------------------------------------------------------------------------

// The strip along the bottom of the picture: play button, times, seek bar, full-screen button.
class VideoControls::Bar : public QWidget {
public:
    Bar(VideoControls &owner, VideoSeekBar *seek, QWidget *parent) : QWidget(parent), m_owner(owner), m_seek(seek)
    {
        // The bar becomes the seek bar's parent, so it is placed in the bar's coordinates and
        // deleted with it.
        m_seek->setParent(this);
        setFixedHeight(kBarHeight);
        setMouseTracking(true);
    }

    void refresh()
    {
        // The time text may have grown, say from 9:59 to 10:00, which moves the left end of the
        // seek bar.
        arrange();
        update();
    }

protected:
    void resizeEvent(QResizeEvent *) override { arrange(); }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        QLinearGradient shade(0, 0, 0, height());
        shade.setColorAt(0, QColor(0, 0, 0, 0));
        shade.setColorAt(1, QColor(0, 0, 0, 150));
        painter.fillRect(rect(), shade);
        paintPlayIcon(&painter, playBox(), m_owner.isPlaying(), Qt::white);
        painter.setPen(Qt::white);
        QFont font = painter.font();
        font.setPixelSize(12);
        painter.setFont(font);
        painter.drawText(timeBox(), Qt::AlignVCenter | Qt::AlignLeft, m_owner.timeText());
        if (m_owner.m_options.allowFullScreen)
            paintFullScreenIcon(&painter, fullScreenBox(), m_owner.isFullScreen(), Qt::white);
    }

    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() != Qt::LeftButton)
            return;
        if (playBox().contains(event->position()))
            m_owner.togglePlay();
        else if (m_owner.m_options.allowFullScreen && fullScreenBox().contains(event->position()))
            m_owner.toggleFullScreen();
    }
    // An accepted press makes this widget receive the release too; ignored, the click would pass
    // to the stage behind.
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }

private:
    QRectF playBox() const { return QRectF(8, (height() - 28) / 2.0, 28, 28); }
    QRectF timeBox() const
    {
        // Must be the same font size as in paintEvent(), or the text would be cut off or run into
        // the seek bar.
        const QFontMetrics metrics = [this] {
            QFont font = this->font();
            font.setPixelSize(12);
            return QFontMetrics(font);
        }();
        const int w = metrics.horizontalAdvance(m_owner.timeText()) + 4;
        return QRectF(playBox().right() + 8, 0, w, height());
    }
    QRectF fullScreenBox() const
    {
        // An empty box at the right margin, so that arrange() can measure from its left edge
        // either way. In a bar 640 wide the seek bar ends at 596 with the button and at 624
        // without.
        if (!m_owner.m_options.allowFullScreen)
            return QRectF(width() - 8, 0, 0, height());
        return QRectF(width() - 8 - 28, (height() - 28) / 2.0, 28, 28);
    }
    void arrange()
    {
        const QRectF times = timeBox();
        const qreal left = times.right() + 8;
        const qreal right = fullScreenBox().left() - 8;
        // In a narrow bar the text can leave no room; the width then stops at 0 and does not turn
        // negative.
        m_seek->setGeometry(QRectF(left, 0, std::max<qreal>(0, right - left), height()).toRect());
    }

    VideoControls &m_owner;
    VideoSeekBar *m_seek;
};

// An aspect ratio of 0, which is what initialize() returns when the size is unknown, falls back to
// 16:9.
VideoControls::VideoControls(MultimediaVideo &video, const VideoPlayer::ControlsOptions &options, QWidget *parent)
    : QWidget(parent), m_video(&video), m_player(video.player()), m_picture(video.picture()), m_options(options),
      m_aspect(options.aspectRatio > 0 ? options.aspectRatio : 16.0 / 9.0)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // keyPressEvent() gets keys only while this widget has the focus.
    setFocusPolicy(Qt::ClickFocus);
    setAccessibleName(QStringLiteral("Video"));

    // Holds everything visible, so that going full screen means moving this one widget.
    m_stage = new QWidget(this);
    m_stage->setAutoFillBackground(true);
    QPalette black = m_stage->palette();
    black.setColor(QPalette::Window, Qt::black);
    m_stage->setPalette(black);
    if (m_picture) {
        // Changing the parent hides a widget, hence the show() below. The event filter brings
        // clicks on the picture to these controls.
        m_picture->setParent(m_stage);
        m_picture->installEventFilter(this);
        m_picture->show();
        connect(m_picture->videoSink(), &QVideoSink::videoFrameChanged, this, &VideoControls::onFrame);
    }
    if (options.placeholder) {
        m_placeholder = options.placeholder;
        // The stage takes ownership of the poster and deletes it with itself.
        m_placeholder->setParent(m_stage);
        m_placeholder->installEventFilter(this);
        m_placeholder->show();
    }
    // Has to exist before the bar, whose layout measures the time text and reads that from the
    // seek bar.
    m_seek = new VideoSeekBar(options, this);
    m_bar = new Bar(*this, m_seek, m_stage);
    connect(m_seek, &VideoSeekBar::seekRequested, this, &VideoControls::seekTo);
    if (m_player) {
        connect(m_player, &QMediaPlayer::positionChanged, this, &VideoControls::syncState);
        connect(m_player, &QMediaPlayer::durationChanged, this, &VideoControls::syncState);
        connect(m_player, &QMediaPlayer::bufferProgressChanged, this, &VideoControls::syncState);
        connect(m_player, &QMediaPlayer::playbackStateChanged, this, &VideoControls::syncState);
    }
    // A single click waits for the double-click interval before it toggles playback, so a double
    // click changes to full screen without also pausing.
    m_click.setSingleShot(true);
    m_click.setInterval(QApplication::doubleClickInterval());
    connect(&m_click, &QTimer::timeout, this, &VideoControls::togglePlay);
    syncState();
    arrange();
    // Comes last, when the widgets and connections that react to playback are in place.
    if (options.autoPlay)
        togglePlay();
}

VideoControls::~VideoControls()
{
    // The picture belongs to the video, which outlives these controls: hand it back, stopped.
    if (m_player)
        m_player->pause();
    if (m_picture) {
        m_picture->removeEventFilter(this);
        m_picture->hide();
        // Without this the picture would be deleted along with the stage it sits in.
        m_picture->setParent(nullptr);
    }
    // In full screen the stage is a child of this window and is deleted with it; otherwise the
    // pointer is null.
    delete m_fullWindow;
}

bool VideoControls::isPlaying() const
{
    return m_player && m_player->playbackState() == QMediaPlayer::PlayingState;
}

bool VideoControls::placeholderShown() const
{
    // isHidden() and not isVisible(), which would also be false when only a parent is not shown
    // yet.
    return m_placeholder && !m_placeholder->isHidden();
}

// Whole seconds, rounded down, with hours only when needed: 65000 gives 1:05, 3725000 gives
// 1:02:05, and a negative time 0:00.
QString VideoControls::formatTime(qint64 ms)
{
    const qint64 total = std::max<qint64>(0, ms) / 1000;
    const qint64 hours = total / 3600;
    const qint64 minutes = (total / 60) % 60;
    const qint64 seconds = total % 60;
    if (hours > 0)
        return QStringLiteral("%1:%2:%3").arg(hours).arg(minutes, 2, 10, QLatin1Char('0')).arg(seconds, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2").arg(minutes).arg(seconds, 2, 10, QLatin1Char('0'));
}

// Read from the seek bar and not the player, so during a drag the text uses the dragged position
// when the bar is refreshed.
QString VideoControls::timeText() const
{
    return formatTime(m_seek->position()) + QStringLiteral(" / ") + formatTime(m_seek->duration());
}

void VideoControls::togglePlay()
{
    if (!m_player)
        return;
    if (isPlaying()) {
        m_player->pause();
        return;
    }
    // From now on the next valid frame takes the poster away, see onFrame().
    m_playRequested = true;
    // Play after the end starts again from the beginning. Qt 6.4's GStreamer backend ignores a seek once the
    // stream has ended (it plays on from the end and stops at once); loading the address again rewinds it.
    if (m_player->mediaStatus() == QMediaPlayer::EndOfMedia) {
        // Read before it is cleared. The empty source in between brings a status that
        // onMediaStatus() ignores, so the video's stage does not change.
        const QUrl source = m_player->source();
        m_player->setSource(QUrl());
        m_player->setSource(source);
    }
    m_player->play();
}

void VideoControls::seekTo(qint64 ms)
{
    if (m_player)
        m_player->setPosition(std::max<qint64>(0, ms));
    syncState();
}

void VideoControls::onFrame(const QVideoFrame &frame)
{
    // The poster stays until playback has produced a picture of its own.
    if (m_playRequested && frame.isValid() && m_placeholder && !m_placeholder->isHidden())
        m_placeholder->hide();
}

// One slot for all the player's signals: it reads the current values afresh and does not depend on
// which signal came.
void VideoControls::syncState()
{
    if (m_player) {
        const qint64 position = m_player->position();
        qint64 buffered = m_player->bufferedTimeRange().latestTime();
        // At position 10000 with the queue half full, the buffered time becomes 10000 + 0.5 * 2000
        // = 11000.
        if (buffered <= position) {
            // Qt 6.4's GStreamer backend leaves the buffered range empty and tells only how full its read-ahead
            // queue is; that queue holds about two seconds when full.
            buffered = position + qint64(std::lround(double(m_player->bufferProgress()) * kReadAheadMs));
        }
        m_seek->setTimes(position, buffered, m_player->duration());
    }
    m_bar->refresh();
}

void VideoControls::toggleFullScreen()
{
    if (!m_options.allowFullScreen)
        return;
    if (m_fullWindow) {
        leaveFullScreen();
        return;
    }
    // A window without a parent, so these controls must delete it themselves: in leaveFullScreen()
    // or in the destructor.
    m_fullWindow = new QWidget(nullptr, Qt::Window);
    m_fullWindow->setWindowTitle(window()->windowTitle());
    m_fullWindow->setAttribute(Qt::WA_DeleteOnClose, false);
    m_fullWindow->installEventFilter(this);
    auto *column = new QVBoxLayout(m_fullWindow);
    column->setContentsMargins(0, 0, 0, 0);
    // The layout becomes the stage's parent window and sizes it; arrange() then leaves the stage's
    // own geometry alone.
    column->addWidget(m_stage);
    m_fullWindow->showFullScreen();
    m_bar->refresh();
}

void VideoControls::leaveFullScreen()
{
    if (!m_fullWindow)
        return;
    // Set to null first, because arrange() below fits the stage to this widget only when there is
    // no full-screen window.
    QWidget *window = std::exchange(m_fullWindow, nullptr);
    window->removeEventFilter(this);
    // The stage must leave the window before that is deleted, or it would be destroyed with it.
    m_stage->setParent(this);
    m_stage->show();
    arrange();
    window->hide();
    // Deferred, because Escape brings us here from inside the window's own event handling.
    window->deleteLater();
    m_bar->refresh();
}

// At 16:9, a width of 640 asks for a height of 360.
int VideoControls::heightForWidth(int width) const
{
    return int(std::lround(width / m_aspect));
}

QSize VideoControls::sizeHint() const
{
    return {640, heightForWidth(640)};
}

QSize VideoControls::minimumSizeHint() const
{
    return {160, heightForWidth(160)};
}

void VideoControls::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrange();
}

void VideoControls::arrange()
{
    if (!m_fullWindow)
        m_stage->setGeometry(rect());
    const QRect area = m_stage->rect();
    if (m_picture)
        m_picture->setGeometry(area);
    if (m_placeholder)
        m_placeholder->setGeometry(area);
    // On a stage 640 by 360 the bar takes the lowest 44 pixels, from y = 316. Raising it keeps it
    // above the picture and the poster, which fill the whole stage.
    m_bar->setGeometry(0, area.height() - kBarHeight, area.width(), kBarHeight);
    m_bar->raise();
}

bool VideoControls::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_fullWindow) {
        // The filter sees the event before the window does, so the layout has not resized the
        // stage yet; the queued call runs when it has.
        if (event->type() == QEvent::Resize)
            QMetaObject::invokeMethod(this, [this] { arrange(); }, Qt::QueuedConnection);
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
            leaveFullScreen();
            return true;
        }
        if (event->type() == QEvent::Close) {
            // The close is refused and turned into leaving full screen, which moves the stage back
            // before the window goes. Queued, so that the window is not taken apart within its own
            // close event.
            QMetaObject::invokeMethod(this, [this] { leaveFullScreen(); }, Qt::QueuedConnection);
            event->ignore();
            return true;
        }
    }
    // A double click arrives as press, release, double click, release. The first release starts
    // the click timer, the double click stops it and switches full screen, and the last release is
    // swallowed, as it would otherwise start the timer again.
    if ((watched == m_picture || watched == m_placeholder)) {
        if (event->type() == QEvent::MouseButtonPress)
            m_swallowRelease = false; // a new click, whatever came before
        if (event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            if (!std::exchange(m_swallowRelease, false))
                m_click.start();
            return true;
        }
        if (event->type() == QEvent::MouseButtonDblClick) {
            m_click.stop();
            m_swallowRelease = true;
            toggleFullScreen();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void VideoControls::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_K:
        togglePlay();
        return;
    case Qt::Key_F:
        toggleFullScreen();
        return;
    case Qt::Key_Escape:
        // Outside full screen, Escape goes on to the base class, so that a surrounding window can
        // still use it.
        if (m_fullWindow) {
            leaveFullScreen();
            return;
        }
        break;
    default:
        break;
    }
    QWidget::keyPressEvent(event);
}

// ---- MultimediaVideoPlayer ----------------------------------------------------------------------------------

MultimediaVideoPlayer::MultimediaVideoPlayer(std::chrono::milliseconds giveUpAfter) : m_giveUpAfter(giveUpAfter) {}

std::unique_ptr<VideoPlayer::Video> MultimediaVideoPlayer::createVideo(const QUrl &url)
{
    // Only the web: a file, device or share address from an article must not reach the media framework.
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        throw VideoPlayerError(QStringLiteral("Not a video address: %1").arg(url.toString()));
    // Loading and the time limit start here, not when initialize() is called.
    return std::make_unique<MultimediaVideo>(url, m_giveUpAfter);
}

QWidget *MultimediaVideoPlayer::createControls(Video &video, const ControlsOptions &options, QWidget *parent)
{
    // The controls need the player and picture of this implementation. The pointer form of the
    // cast gives null for any other video, which becomes an error the caller can show.
    auto *ours = dynamic_cast<MultimediaVideo *>(&video);
    if (!ours)
        throw VideoPlayerError(QStringLiteral("The video was not made by this player."));
    return new VideoControls(*ours, options, parent);
}

void registerVideoPlayerPlugin(const PluginRegistrar &registrar)
{
    // Made at registration, before this plugin creates any media object. The video's constructor
    // makes the same call, which covers videos created without registration.
    selectMediaBackend();
    registrar.registry().setVideoPlayer(std::make_shared<MultimediaVideoPlayer>());
}

#ifndef _WIN32
// The Linux runner loads this library only when the plugin is first used, and registers it through here.
extern "C" void tidranews_register_video_player(const PluginRegistrar *registrar)
{
    // The registrar must not be null; it is dereferenced unchecked.
    registerVideoPlayerPlugin(*registrar);
}
#endif

#ifdef _WIN32
extern "C" void RegisterVideoPlayerPlugin(EnginePluginRegistrarRef registrar)
{
    registerThroughEngine(registrar, registerVideoPlayerPlugin);
}
#endif
