/*
 * Answers the application's platform calls from scripted fields and keeps what was asked, so a
 * test can prepare results beforehand and check calls afterwards. FakePlatform's constructor puts
 * the fakes into one registry, while the test reaches the same objects through its members. Events
 * run the other way: an emit method that changes the fake's state does so before it invokes the
 * handler the application gave, if there is one. A video can also keep its caller waiting, since
 * initialize() stays suspended until succeed() or fail().
 */
#include "fake_platform.h"

#include <QCoro/QCoroSignal>
#include <QLabel>

void FakeAudioPlayer::setSourceBytes(const QByteArray &bytes, const QString &nameHint)
{
    sourceBytes = bytes;
    sourceName = nameHint;
    m_position = 0;
    calls.append(QStringLiteral("source"));
}

void FakeAudioPlayer::setSourceAsset(const QString &assetPath)
{
    // Without this, the bytes of an earlier setSourceBytes() would seem to belong to the asset.
    sourceBytes.clear();
    sourceName = assetPath;
    m_position = 0;
    calls.append(QStringLiteral("source"));
}

void FakeAudioPlayer::play()
{
    m_state = State::Playing;
    m_position = 0; // play() starts the source from its beginning
    calls.append(QStringLiteral("play"));
}

void FakeAudioPlayer::pause()
{
    // The state changes only while playing, so a pause after stop() leaves it Stopped, yet the
    // call is logged either way.
    if (m_state == State::Playing)
        m_state = State::Paused;
    calls.append(QStringLiteral("pause"));
}

// Keeps the position, unlike play(): after seek(5000) and pause(), resume() goes on from 5000,
// where play() would return to 0.
void FakeAudioPlayer::resume()
{
    m_state = State::Playing;
    calls.append(QStringLiteral("resume"));
}

void FakeAudioPlayer::stop()
{
    m_state = State::Stopped;
    m_position = 0;
    calls.append(QStringLiteral("stop"));
}

void FakeAudioPlayer::seek(qint64 ms)
{
    // No positionChanged is sent from here; a test that wants the event calls emitPosition().
    m_position = ms;
    calls.append(QStringLiteral("seek"));
}

void FakeAudioPlayer::emitPosition(qint64 ms)
{
    m_position = ms;
    if (m_events.positionChanged)
        m_events.positionChanged(ms);
}

void FakeAudioPlayer::emitDuration(qint64 ms)
{
    m_duration = ms;
    if (m_events.durationChanged)
        m_events.durationChanged(ms);
}

void FakeAudioPlayer::emitCompleted()
{
    // A looping player stays Playing at the end of its source, and the completed event is still
    // sent.
    m_state = m_releaseMode == ReleaseMode::Loop ? State::Playing : State::Completed;
    if (m_events.completed)
        m_events.completed();
}

void FakeAudioPlayer::emitFailure(const QString &message)
{
    m_state = State::Stopped;
    if (m_events.failed)
        m_events.failed(message);
}

void FakeAudioPlayer::emitStarted()
{
    if (m_events.started)
        m_events.started();
}

QCoro::Task<std::optional<QString>> FakeFileSelector::getSaveLocation(QString suggestedName, QStringList)
{
    suggestedNames.append(suggestedName);
    co_return answer;
}

// Logs the call before it may throw, so the failing call appears in `calls` too. Inside a
// coroutine the exception travels in the task to whoever awaits it; the on... methods throw
// straight at their caller.
void FakeCloudCore::record(const QString &call)
{
    calls.append(call);
    if (call == failAt)
        throw CloudError("fake cloud failure");
}

QCoro::Task<bool> FakeCloudCore::initializeApp(CloudOptions options)
{
    requests.append(options);
    record(QStringLiteral("initializeApp"));
    // Not reached when record() throws, so a CloudError leaves the earlier flag standing, while a
    // scripted false clears it.
    m_initialized = succeed;
    co_return succeed;
}

QCoro::Task<bool> FakeCloudCore::requestNotificationPermission()
{
    record(QStringLiteral("requestPermission"));
    co_return permissionGranted;
}

QCoro::Task<std::optional<QString>> FakeCloudCore::messagingToken()
{
    record(QStringLiteral("token"));
    co_return token;
}

void FakeCloudCore::onTokenRefresh(TokenHandler handler)
{
    // Runs before the handler is kept: when failAt names this call, an earlier handler stays
    // subscribed.
    record(QStringLiteral("onTokenRefresh"));
    m_tokenHandler = std::move(handler);
}

void FakeCloudCore::onMessage(MessageHandler handler)
{
    record(QStringLiteral("onMessage"));
    m_messageHandler = std::move(handler);
}

void FakeCloudCore::onMessageOpened(MessageHandler handler)
{
    record(QStringLiteral("onMessageOpened"));
    m_openedHandler = std::move(handler);
}

QCoro::Task<std::optional<CloudMessage>> FakeCloudCore::initialMessage()
{
    record(QStringLiteral("initialMessage"));
    co_return launchMessage;
}

void FakeCloudCore::emitTokenRefresh(const QString &newToken)
{
    // Updated before the handler runs, so messagingToken() asked from inside it already answers
    // with the new token.
    token = newToken;
    if (m_tokenHandler)
        m_tokenHandler(newToken);
}

void FakeCloudCore::emitMessage(const CloudMessage &message)
{
    if (m_messageHandler)
        m_messageHandler(message);
}

void FakeCloudCore::emitMessageOpened(const CloudMessage &message)
{
    if (m_openedHandler)
        m_openedHandler(message);
}

QCoro::Task<SecureStorage::ReadResult> FakeSecureStorage::read(QString key)
{
    log.append(QStringLiteral("read:") + key);
    // Outranks the stored values: even a key that exists gives this status and an empty value.
    if (forcedStatus)
        co_return ReadResult{*forcedStatus, {}};
    const auto it = values.constFind(key);
    if (it == values.constEnd())
        co_return ReadResult{Status::NotFound, {}};
    co_return ReadResult{Status::Ok, *it};
}

QCoro::Task<SecureStorage::Status> FakeSecureStorage::write(QString key, QString value)
{
    log.append(QStringLiteral("write:") + key);
    if (forcedStatus)
        co_return *forcedStatus;
    // Checked after forcedStatus, which wins when both are set. Either one leaves the old entry in
    // `values` as it was.
    if (forcedWriteStatus)
        co_return *forcedWriteStatus;
    values.insert(key, value);
    co_return Status::Ok;
}

QCoro::Task<SecureStorage::Status> FakeSecureStorage::remove(QString key)
{
    log.append(QStringLiteral("remove:") + key);
    if (forcedStatus)
        co_return *forcedStatus;
    // Removing an absent key is no error and answers Ok as well.
    values.remove(key);
    co_return Status::Ok;
}

QCoro::Task<QString> FakePasskeys::registerCredential(QString optionsJson)
{
    requests.append(optionsJson);
    if (failWith)
        throw PasskeyError(*failWith, QStringLiteral("fake passkey failure"));
    co_return registrationAnswer;
}

QCoro::Task<QString> FakePasskeys::authenticate(QString optionsJson)
{
    requests.append(optionsJson);
    if (failWith)
        throw PasskeyError(*failWith, QStringLiteral("fake passkey failure"));
    co_return authenticationAnswer;
}

QCoro::Task<bool> FakeUrlLauncher::launch(QUrl url)
{
    launched.append(url);
    co_return succeed;
}

QCoro::Task<double> FakeVideo::initialize()
{
    ++m_record->initializeCalls;
    // The signal is not repeated: if succeed() or fail() ran before this call, waiting for it now
    // would never end, so the flag skips the wait.
    if (!m_settled)
        co_await qCoro(this, &FakeVideo::settled);
    if (m_failure)
        throw VideoPlayerError(*m_failure);
    co_return m_aspect;
}

QCoro::Task<void> FakeVideo::release()
{
    ++m_record->releaseCalls;
    co_return;
}

void FakeVideo::succeed(double aspect)
{
    // Result and flag are set before the signal, because initialize() reads them once it is woken.
    m_aspect = aspect;
    m_settled = true;
    emit settled();
}

void FakeVideo::fail(const QString &message)
{
    m_failure = message;
    m_settled = true;
    emit settled();
}

std::unique_ptr<VideoPlayer::Video> FakeVideoPlayer::createVideo(const QUrl &url)
{
    // Thrown before anything is stored, so `records` and `videos` stay in step, with one video at
    // the same index in both.
    if (createFailure)
        throw VideoPlayerError(*createFailure);
    auto record = std::make_shared<FakeVideoRecord>();
    record->url = url;
    records.push_back(record);
    auto video = std::make_unique<FakeVideo>(record);
    // Only watches the video, which the caller owns.
    videos.emplace_back(video.get());
    return video;
}

QWidget *FakeVideoPlayer::createControls(Video &video, const ControlsOptions &options, QWidget *parent)
{
    if (controlsFailure)
        throw VideoPlayerError(*controlsFailure);
    // A Video of another class gives null here; its label is still made, but nothing is counted.
    auto *fake = dynamic_cast<FakeVideo *>(&video);
    const std::shared_ptr<FakeVideoRecord> record = fake ? fake->record() : nullptr;
    auto *controls = new QLabel(parent);
    controls->setObjectName(QStringLiteral("fakeVideoControls"));
    controls->setTextFormat(Qt::PlainText);
    controls->setText(video.url().toString());
    // The label becomes the placeholder's parent and deletes it along with itself.
    if (options.placeholder)
        options.placeholder->setParent(controls);
    if (record) {
        ++record->controlsMade;
        ++record->controlsAlive;
        record->options = options;
        // The lambda holds its own share of the record, so the count can still fall after the
        // video is gone. Two controls made and one deleted read as controlsMade 2, controlsAlive
        // 1.
        QObject::connect(controls, &QObject::destroyed, [record] { --record->controlsAlive; });
    }
    return controls;
}

FakePlatform::FakePlatform()
{
    // The factory captures `this`, so it must not be called once the platform is destroyed.
    registry.setAudioPlayerFactory([this] {
        auto player = std::make_unique<FakeAudioPlayer>();
        // Taken before the move empties `player`. The pointer dangles once the application deletes
        // the player.
        audioPlayers.push_back(player.get());
        return std::unique_ptr<AudioPlayer>(std::move(player));
    });
    registry.setFileSelector(fileSelector);
    registry.setCloudCore(cloudCore);
    registry.setSecureStorage(secureStorage);
    registry.setPasskeys(passkeys);
    registry.setUrlLauncher(urlLauncher);
    registry.setVideoPlayer(videoPlayer);
}
