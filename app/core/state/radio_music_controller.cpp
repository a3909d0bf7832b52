/*
 * Chooses a music loop from a story's title or category and plays it on an audio player made on
 * first use. playFor() starts the loop and then suspends its caller in m_startWaiters; a started
 * or failed event, the patience timer or stop() releases it through settleStart(), and a newer
 * playFor() releases it directly. m_startSettled tells a caller whether it needs to wait at all,
 * and m_startSerial ties each timer to its own start.
 */
#include "radio_music_controller.h"

#include <QRegularExpression>
#include <QTimer>

namespace {

const QRegularExpression &energyTitle()
{
    static const QRegularExpression pattern(
        QStringLiteral("冠军|夺冠|比赛|决赛|联赛|champion|final|match|league"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

const QRegularExpression &focusTitle()
{
    static const QRegularExpression pattern(QStringLiteral("股市|金融|芯片|科技|AI|人工智能|发布会|stock|market|chip|tech"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

} // namespace

RadioMusicController::RadioMusicController(PlatformRegistry::AudioPlayerFactory playerFactory, QObject *parent)
    : QObject(parent), m_playerFactory(std::move(playerFactory))
{
}

RadioMusicController::~RadioMusicController()
{
    // Waiting callers get going before the player goes; what they resume must not touch this object.
    m_startSettled = true;
    // The list is moved out before anything resumes, so code that runs in a resumed caller cannot
    // change the vector being walked.
    for (std::coroutine_handle<> waiting : std::exchange(m_startWaiters, {}))
        waiting.resume();
    // The callbacks capture this, and the player is destroyed only after this body, so they are
    // taken away first.
    if (m_player)
        m_player->setEvents({});
}

QString RadioMusicController::assetFor(const NewsArticle &article, AppLanguage language)
{
    const QString &title = article.textFor(language).title;
    // Energy words are tested before focus words: "Chip league final" gets the energy loop
    // whatever its category.
    if (energyTitle().match(title).hasMatch())
        return kEnergyLoop;
    if (focusTitle().match(title).hasMatch())
        return kFocusLoop;
    switch (article.category().value()) {
    case NewsCategory::sports:
        return kEnergyLoop;
    case NewsCategory::business:
    case NewsCategory::tech:
        return kFocusLoop;
    case NewsCategory::world:
    case NewsCategory::china:
        return kWorldLoop;
    default:
        return kCalmLoop;
    }
}

AudioPlayer *RadioMusicController::ensurePlayer()
{
    // A factory that returned null leaves m_player empty and is asked again on the next playFor().
    if (m_player || !m_playerFactory)
        return m_player.get();
    m_player = m_playerFactory();
    if (!m_player)
        return nullptr;
    AudioPlayer::Events events;
    events.started = [this] { settleStart(); };
    events.failed = [this](const QString &) { onPlayerFailed(); };
    m_player->setEvents(std::move(events));
    return m_player.get();
}

QCoro::Task<void> RadioMusicController::playFor(const NewsArticle &article, AppLanguage language)
{
    if (!m_enabled)
        co_return;
    const QString asset = assetFor(article, language);
    // The loop runs on unbroken between stories of one mood; after a pause m_isPlaying is false,
    // so the same loop is started anew.
    if (m_isPlaying && m_currentAsset == asset)
        co_return;
    m_currentAsset = asset;
    // A start still being waited for is overtaken by this one; its callers go on once this one is under way.
    std::vector<std::coroutine_handle<>> overtaken = std::exchange(m_startWaiters, {});
    m_startSettled = true;
    auto releaseOvertaken = [&overtaken] {
        for (std::coroutine_handle<> waiting : std::exchange(overtaken, {}))
            waiting.resume();
    };

    AudioPlayer *player = ensurePlayer();
    if (!player) {
        m_isPlaying = false;
        emit changed();
        releaseOvertaken();
        co_return;
    }
    const quint64 serial = ++m_startSerial;
    // Cleared before play(): a player that reports its start from within play() sets it again, and
    // the co_await below then does not suspend.
    m_startSettled = false;
    player->setReleaseMode(AudioPlayer::ReleaseMode::Loop);
    player->setVolume(kUnderSpeechVolume);
    player->setSourceAsset(QStringLiteral("assets/") + asset);
    player->play();
    m_isPlaying = true;
    emit changed();

    // A player that never answers must not hold the radio up.
    QTimer::singleShot(kStartPatience, this, [this, serial] {
        // If a second start follows after one second, the first timer finds serial 1 against 2 and
        // leaves the newer start waiting for its own timer.
        if (serial == m_startSerial)
            settleStart();
    });
    releaseOvertaken();
    co_await StartAwaiter{this};
    // Nothing after the wait: the controller may be gone by now.
}

void RadioMusicController::settleStart()
{
    m_startSettled = true;
    for (std::coroutine_handle<> waiting : std::exchange(m_startWaiters, {}))
        waiting.resume();
}

void RadioMusicController::onPlayerFailed()
{
    // A failure releases the waiting callers just as a start does.
    settleStart();
    if (!m_isPlaying)
        return;
    m_isPlaying = false;
    emit changed();
}

void RadioMusicController::pause()
{
    if (m_player)
        m_player->pause();
    m_isPlaying = false;
    emit changed();
}

void RadioMusicController::resume()
{
    if (!m_enabled || !m_currentAsset || !m_player)
        return;
    m_player->resume();
    m_isPlaying = true;
    emit changed();
}

void RadioMusicController::stop()
{
    if (m_player)
        m_player->stop();
    m_isPlaying = false;
    // Without an asset resume() does nothing, and the next playFor() starts its loop even if it is
    // the same one.
    m_currentAsset.reset();
    settleStart();
    emit changed();
}

void RadioMusicController::setEnabled(bool on)
{
    // Set before resume(), which returns early while music is off.
    m_enabled = on;
    if (!on)
        pause();
    else if (m_currentAsset)
        resume();
    emit changed();
}

void RadioMusicController::duck(bool speaking)
{
    if (m_player)
        m_player->setVolume(speaking ? kUnderSpeechVolume : kBetweenStoriesVolume);
}
