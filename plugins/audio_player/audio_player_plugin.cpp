#include "audio_player_plugin.h"

#ifdef _WIN32
#include "engine_registrar.h"
#endif

#include "core/platform/platform_registry.h"
#include "media_backend.h"

#include <QAudioOutput>
#include <QBuffer>
#include <QFile>

void MultimediaAudioPlayer::selectBackend()
{
    selectMediaBackend();
}

QUrl MultimediaAudioPlayer::assetUrl(const QString &assetPath)
{
    QString path = assetPath;
    if (path.startsWith(QLatin1String("qrc:")))
        path = path.mid(4);
    else if (path.startsWith(QLatin1Char(':')))
        path = path.mid(1);
    while (path.startsWith(QLatin1Char('/')))
        path = path.mid(1);
    return QUrl(QStringLiteral("qrc:/") + path);
}

template <typename F> void MultimediaAudioPlayer::deliver(F f)
{
    const quint64 serial = m_sourceSerial;
    QMetaObject::invokeMethod(
        this,
        [this, serial, f = std::move(f)] {
            if (serial == m_sourceSerial)
                f();
        },
        Qt::QueuedConnection);
}

MultimediaAudioPlayer::MultimediaAudioPlayer()
{
    selectBackend();
    m_output = new QAudioOutput(this);
    createPlayer();
}

void MultimediaAudioPlayer::createPlayer()
{
    m_player = new QMediaPlayer(this);
    m_player->setAudioOutput(m_output);
    applyLoops();

    connect(m_player, &QMediaPlayer::positionChanged, this, [this](qint64 ms) {
        deliver([this, ms] {
            if (m_events.positionChanged)
                m_events.positionChanged(ms);
        });
        if (ms > 0)
            checkStarted();
    });
    connect(m_player, &QMediaPlayer::durationChanged, this, [this](qint64 ms) {
        deliver([this, ms] {
            if (m_events.durationChanged)
                m_events.durationChanged(ms);
        });
    });
    connect(m_player, &QMediaPlayer::mediaStatusChanged, this, &MultimediaAudioPlayer::onMediaStatus);
    connect(m_player, &QMediaPlayer::playbackStateChanged, this, &MultimediaAudioPlayer::onPlaybackState);
    connect(m_player, &QMediaPlayer::errorOccurred, this, &MultimediaAudioPlayer::onError);
}

void MultimediaAudioPlayer::replaceBrokenPlayer()
{
    if (!m_broken)
        return;
    // A pipeline that has reported an error blocks the calling thread for a second on every stop or new
    // source; a fresh player costs nothing, and deleting the broken one is immediate.
    m_broken = false;
    QMediaPlayer *broken = m_player;
    broken->disconnect(this);
    createPlayer();
    delete broken;
}

MultimediaAudioPlayer::~MultimediaAudioPlayer()
{
    ++m_sourceSerial;
    m_player->disconnect(this);
    // The player may still read from the buffer until it is gone.
    retireMediaPlayer(m_player, m_broken);
    m_player = nullptr;
    delete m_buffer;
}

void MultimediaAudioPlayer::replaceSource(const QUrl &url, QBuffer *buffer)
{
    replaceBrokenPlayer();
    ++m_sourceSerial;
    m_failurePending = false;
    m_startPending = false;
    m_completed = false;
    m_failed = false;
    QBuffer *previous = m_buffer;
    m_buffer = buffer;
    if (buffer)
        m_player->setSourceDevice(buffer, url);
    else
        m_player->setSource(url);
    // Released from the event loop: the backend lets go of the old stream only once the new one is in.
    if (previous)
        previous->deleteLater();
}

void MultimediaAudioPlayer::setSourceBytes(const QByteArray &bytes, const QString &nameHint)
{
    auto *buffer = new QBuffer(this);
    buffer->setData(bytes);
    buffer->open(QIODevice::ReadOnly);
    // The URL is only a format hint for the backend: a bare file name, so it can never point anywhere.
    const QString name = nameHint.section(QLatin1Char('/'), -1).section(QLatin1Char('\\'), -1);
    replaceSource(QUrl(name.isEmpty() ? QStringLiteral("audio.mp3") : name), buffer);
}

void MultimediaAudioPlayer::setSourceAsset(const QString &assetPath)
{
    const QUrl url = assetUrl(assetPath);
    if (!QFile::exists(QLatin1Char(':') + url.path())) {
        replaceSource(QUrl(), nullptr);
        m_failed = true;
        m_failure = QStringLiteral("No packaged audio at %1").arg(assetPath);
        reportFailure();
        return;
    }
    replaceSource(url, nullptr);
}

void MultimediaAudioPlayer::startPlayback()
{
    if (m_failed) {
        // Asked to play what already failed: say so again rather than stay silent (once is enough while
        // the first report is still on its way).
        if (!m_failurePending)
            reportFailure();
        return;
    }
    m_completed = false;
    m_startPending = true;
    m_player->play();
}

void MultimediaAudioPlayer::play()
{
    if (m_player->position() > 0)
        m_player->setPosition(0);
    startPlayback();
}

void MultimediaAudioPlayer::resume()
{
    startPlayback();
}

void MultimediaAudioPlayer::pause()
{
    m_startPending = false;
    m_player->pause();
}

void MultimediaAudioPlayer::stop()
{
    // Whatever was queued for the stopped playback is no longer news.
    ++m_sourceSerial;
    m_failurePending = false;
    m_startPending = false;
    m_completed = false;
    if (m_broken)
        return; // nothing plays on a failed pipeline, and stopping it would block
    m_player->stop();
}

void MultimediaAudioPlayer::seek(qint64 ms)
{
    m_player->setPosition(qMax<qint64>(0, ms));
}

void MultimediaAudioPlayer::setPlaybackRate(double rate)
{
    m_rate = rate;
    m_player->setPlaybackRate(rate);
}

void MultimediaAudioPlayer::applyRate()
{
    // The player skips a rate equal to the one it holds, although a new source starts at normal speed:
    // step away and back so the running pipeline gets it.
    if (m_player->playbackRate() == m_rate && m_rate != 1.0)
        m_player->setPlaybackRate(1.0);
    m_player->setPlaybackRate(m_rate);
}

void MultimediaAudioPlayer::setVolume(double volume)
{
    m_output->setVolume(static_cast<float>(qBound(0.0, volume, 1.0)));
}

void MultimediaAudioPlayer::setReleaseMode(ReleaseMode mode)
{
    m_releaseMode = mode;
    applyLoops();
}

void MultimediaAudioPlayer::applyLoops()
{
    m_player->setLoops(m_releaseMode == ReleaseMode::Loop ? int(QMediaPlayer::Infinite) : 1);
}

qint64 MultimediaAudioPlayer::position() const
{
    return m_player->position();
}

qint64 MultimediaAudioPlayer::duration() const
{
    return m_player->duration();
}

AudioPlayer::State MultimediaAudioPlayer::state() const
{
    if (m_completed)
        return State::Completed;
    switch (m_player->playbackState()) {
    case QMediaPlayer::PlayingState:
        return State::Playing;
    case QMediaPlayer::PausedState:
        return State::Paused;
    case QMediaPlayer::StoppedState:
        break;
    }
    return State::Stopped;
}

void MultimediaAudioPlayer::setEvents(Events events)
{
    m_events = std::move(events);
}

void MultimediaAudioPlayer::onMediaStatus(QMediaPlayer::MediaStatus status)
{
    switch (status) {
    case QMediaPlayer::EndOfMedia:
        if (m_releaseMode == ReleaseMode::Loop) {
            // The backend loops by itself; this is only reached if it did not, so start over.
            deliver([this] {
                m_player->setPosition(0);
                m_player->play();
            });
            return;
        }
        m_startPending = false;
        m_completed = true;
        deliver([this] {
            if (m_events.completed)
                m_events.completed();
        });
        return;
    case QMediaPlayer::InvalidMedia:
        onError(QMediaPlayer::FormatError, m_player->errorString());
        return;
    case QMediaPlayer::LoadedMedia:
    case QMediaPlayer::BufferingMedia:
    case QMediaPlayer::BufferedMedia:
        checkStarted();
        return;
    default:
        return;
    }
}

void MultimediaAudioPlayer::onPlaybackState(QMediaPlayer::PlaybackState state)
{
    if (state == QMediaPlayer::PlayingState)
        checkStarted();
}

void MultimediaAudioPlayer::checkStarted()
{
    if (!m_startPending || m_player->playbackState() != QMediaPlayer::PlayingState)
        return;
    const QMediaPlayer::MediaStatus status = m_player->mediaStatus();
    if (status != QMediaPlayer::BufferedMedia && status != QMediaPlayer::BufferingMedia &&
        status != QMediaPlayer::LoadedMedia)
        return;
    m_startPending = false;
    deliver([this] {
        if (m_player->playbackState() != QMediaPlayer::PlayingState)
            return;
        // A rate set before the media ran is announced by the backend but not applied; it takes now.
        applyRate();
        if (m_events.started)
            m_events.started();
    });
}

void MultimediaAudioPlayer::onError(QMediaPlayer::Error error, const QString &message)
{
    if (error == QMediaPlayer::NoError || m_failed)
        return;
    m_failed = true;
    m_broken = true;
    m_startPending = false;
    const QString text = message.isEmpty() ? QStringLiteral("The audio could not be played.") : message;
    m_failure = text;
    reportFailure();
}

void MultimediaAudioPlayer::reportFailure()
{
    const quint64 serial = m_sourceSerial;
    m_failurePending = true;
    // Outside the player's own signal: replacing the player from in there would pull it from under itself.
    QMetaObject::invokeMethod(
        this,
        [this, serial, message = m_failure] {
            replaceBrokenPlayer();
            if (serial != m_sourceSerial)
                return;
            m_failurePending = false;
            if (m_events.failed)
                m_events.failed(message);
        },
        Qt::QueuedConnection);
}

void registerAudioPlayerPlugin(const PluginRegistrar &registrar)
{
    MultimediaAudioPlayer::selectBackend();
    registrar.registry().setAudioPlayerFactory([] { return std::make_unique<MultimediaAudioPlayer>(); });
}

#ifndef _WIN32
// The Linux runner loads this library only when the plugin is first used, and registers it through here.
extern "C" void tidranews_register_audio_player(const PluginRegistrar *registrar)
{
    registerAudioPlayerPlugin(*registrar);
}
#endif

#ifdef _WIN32
extern "C" void RegisterAudioPlayerPlugin(EnginePluginRegistrarRef registrar)
{
    registerThroughEngine(registrar, registerAudioPlayerPlugin);
}
#endif
