#pragma once

#include "core/platform/platform_registry.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QList>
#include <QStringList>
#include <QUrl>

#include <memory>
#include <optional>
#include <vector>

// Fakes of every native plugin. Each records what the application asked of it and answers as scripted.

class FakeAudioPlayer : public AudioPlayer {
public:
    void setSourceBytes(const QByteArray &bytes, const QString &nameHint) override;
    void setSourceAsset(const QString &assetPath) override;
    void play() override;
    void pause() override;
    void resume() override;
    void stop() override;
    void seek(qint64 ms) override;
    void setPlaybackRate(double rate) override { m_rate = rate; calls.append(QStringLiteral("rate")); }
    void setVolume(double volume) override { m_volume = volume; }
    void setReleaseMode(ReleaseMode mode) override { m_releaseMode = mode; }
    qint64 position() const override { return m_position; }
    qint64 duration() const override { return m_duration; }
    State state() const override { return m_state; }
    void setEvents(Events events) override { m_events = std::move(events); }

    // Drive the player from a test as the platform would.
    void emitPosition(qint64 ms);
    void emitDuration(qint64 ms);
    void emitCompleted();
    void emitFailure(const QString &message);
    void emitStarted();

    QByteArray sourceBytes;
    QString sourceName; // name hint or asset path of the current source
    QStringList calls;  // "source", "play", "pause", "resume", "stop", "seek", "rate" in call order
    double rate() const { return m_rate; }
    double volume() const { return m_volume; }
    ReleaseMode releaseMode() const { return m_releaseMode; }

private:
    Events m_events;
    State m_state = State::Stopped;
    qint64 m_position = 0;
    qint64 m_duration = 0;
    double m_rate = 1.0;
    double m_volume = 1.0;
    ReleaseMode m_releaseMode = ReleaseMode::Stop;
};

class FakeFileSelector : public FileSelector {
public:
    QCoro::Task<std::optional<QString>> getSaveLocation(QString suggestedName, QStringList extensions) override;
    std::optional<QString> answer; // nothing means "cancelled"
    QStringList suggestedNames;
};

class FakeCloudCore : public CloudCore {
public:
    QCoro::Task<bool> initializeApp(CloudOptions options) override;
    bool isInitialized() const override { return m_initialized; }
    QCoro::Task<bool> requestNotificationPermission() override;
    QCoro::Task<std::optional<QString>> messagingToken() override;
    void onTokenRefresh(TokenHandler handler) override;
    void onMessage(MessageHandler handler) override;
    void onMessageOpened(MessageHandler handler) override;
    QCoro::Task<std::optional<CloudMessage>> initialMessage() override;

    // Drive messaging from a test as the platform would; nothing happens without a subscribed handler.
    void emitTokenRefresh(const QString &token);
    void emitMessage(const CloudMessage &message);
    void emitMessageOpened(const CloudMessage &message);

    bool succeed = true;
    QList<CloudOptions> requests;
    bool permissionGranted = true;
    std::optional<QString> token;                // what messagingToken answers
    std::optional<CloudMessage> launchMessage;   // what initialMessage answers
    QString failAt;                              // the call (named as in `calls`) that throws CloudError
    // "initializeApp", "requestPermission", "token", "onTokenRefresh", "onMessage", "onMessageOpened",
    // "initialMessage" in call order.
    QStringList calls;

private:
    void record(const QString &call);
    bool m_initialized = false;
    TokenHandler m_tokenHandler;
    MessageHandler m_messageHandler;
    MessageHandler m_openedHandler;
};

class FakeSecureStorage : public SecureStorage {
public:
    QCoro::Task<ReadResult> read(QString key) override;
    QCoro::Task<Status> write(QString key, QString value) override;
    QCoro::Task<Status> remove(QString key) override;
    QHash<QString, QString> values;
    // When set, every operation answers with this status and changes nothing.
    std::optional<Status> forcedStatus;
    // When set, writes alone answer with this status (a store that reads but will not take a value).
    std::optional<Status> forcedWriteStatus;
    QStringList log; // "read:key", "write:key", "remove:key"
};

class FakePasskeys : public Passkeys {
public:
    bool isSupported() const override { return supported; }
    QCoro::Task<QString> registerCredential(QString optionsJson) override;
    QCoro::Task<QString> authenticate(QString optionsJson) override;
    bool supported = true;
    QString registrationAnswer;
    QString authenticationAnswer;
    std::optional<PasskeyError::Kind> failWith;
    QStringList requests;
};

class FakeUrlLauncher : public UrlLauncher {
public:
    QCoro::Task<bool> launch(QUrl url) override;
    bool succeed = true;
    QList<QUrl> launched;
};

// What happened to one video the application made; kept after the video is gone.
struct FakeVideoRecord {
    QUrl url;
    int releaseCalls = 0;
    bool destroyed = false;
    int initializeCalls = 0;
    int pauseCalls = 0;
    int controlsMade = 0;
    int controlsAlive = 0;
    VideoPlayer::ControlsOptions options; // of the last controls; the placeholder pointer only tells there was one
    bool released() const { return releaseCalls > 0 || destroyed; }
};

// A video whose initialisation ends when the test says so.
class FakeVideo : public QObject, public VideoPlayer::Video {
    Q_OBJECT
public:
    FakeVideo(std::shared_ptr<FakeVideoRecord> record) : m_record(std::move(record)) {}
    ~FakeVideo() override { m_record->destroyed = true; }
    QUrl url() const override { return m_record->url; }
    QCoro::Task<double> initialize() override;
    QCoro::Task<void> release() override;
    void pause() override { ++m_record->pauseCalls; }

    void succeed(double aspect);
    void fail(const QString &message);
    const std::shared_ptr<FakeVideoRecord> &record() const { return m_record; }

signals:
    void settled();

private:
    std::shared_ptr<FakeVideoRecord> m_record;
    bool m_settled = false;
    std::optional<QString> m_failure;
    double m_aspect = 0;
};

class FakeVideoPlayer : public VideoPlayer {
public:
    std::unique_ptr<Video> createVideo(const QUrl &url) override;
    QWidget *createControls(Video &video, const ControlsOptions &options, QWidget *parent) override;

    // Every video made, in order, and the live ones (null once destroyed).
    std::vector<std::shared_ptr<FakeVideoRecord>> records;
    std::vector<QPointer<FakeVideo>> videos;
    // When set, createVideo or createControls throws VideoPlayerError with this message.
    std::optional<QString> createFailure;
    std::optional<QString> controlsFailure;
};

// A registry holding one fake of each kind; the audio factory hands out fresh players and keeps them visible.
class FakePlatform {
public:
    FakePlatform();
    PlatformRegistry registry;
    std::shared_ptr<FakeFileSelector> fileSelector = std::make_shared<FakeFileSelector>();
    std::shared_ptr<FakeCloudCore> cloudCore = std::make_shared<FakeCloudCore>();
    std::shared_ptr<FakeSecureStorage> secureStorage = std::make_shared<FakeSecureStorage>();
    std::shared_ptr<FakePasskeys> passkeys = std::make_shared<FakePasskeys>();
    std::shared_ptr<FakeUrlLauncher> urlLauncher = std::make_shared<FakeUrlLauncher>();
    std::shared_ptr<FakeVideoPlayer> videoPlayer = std::make_shared<FakeVideoPlayer>();
    // Every audio player the application created, in creation order (owned by the application).
    std::vector<FakeAudioPlayer *> audioPlayers;
};
