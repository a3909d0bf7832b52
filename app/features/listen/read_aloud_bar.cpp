/*
 * Draws the compact read-aloud player for one article and keeps a window's open full player in
 * step with the article on screen. Change signals from the controller and the state are gathered
 * into one refresh(), which copies their current values into the child widgets and the progress
 * line. Going the other way, the play button stops a running radio and loads the article before it
 * toggles. Open full players sit in a list shared by all bars: a shown bar adopts its window's
 * player, a hidden or destroyed one lets go, and a zero timer then settles whether the player
 * closes.
 */
#include "read_aloud_bar.h"
#include "core/widgets/plain_tooltip.h"

#include "full_player.h"
#include "listen_parts.h"
#include "read_aloud_settings.h"

#include "core/l10n/l10n.h"
#include "core/state/app_state.h"
#include "core/state/online_radio_controller.h"
#include "core/state/read_aloud_controller.h"
#include "core/widgets/display_context.h"
#include "core/widgets/news_image.h"
#include "core/widgets/overlay_host.h"
#include "core/widgets/painted_text.h"

#include <QHBoxLayout>
#include <QHideEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <vector>

namespace listen {

// The dialect goes in front of whatever label was found, so without a voice it precedes the
// read-aloud text. A dialect with an empty style is left out even when it is the current one.
QString voiceLabel(const AppState &state, bool withDialect) {
    const std::optional<TtsVoice> voice = state.currentTtsVoice();
    QString label = voice ? voice->label : L10n(state.language()).t(QStringLiteral("readAloud"));
    if (withDialect) {
        const std::optional<TtsDialect> dialect = state.currentTtsDialect();
        if (dialect && !dialect->style.isEmpty())
            label = dialect->label + QStringLiteral(" · ") + label;
    }
    return label;
}

namespace {

// True when nothing is loaded, another article is loaded, or the same article is loaded in another
// language. The null check has to come first, since the id is read through the same pointer.
bool holdsOther(const AppState &state, const NewsArticle &article) {
    const ReadAloudController &speech = state.readAloud();
    return !speech.article() || speech.article()->id() != article.id() || speech.language() != state.language();
}

} // namespace

void toggleArticleReadAloud(AppState &state, const NewsArticle &article) {
    if (state.radio().isActive())
        state.radio().stop();
    if (holdsOther(state, article))
        state.readAloud().loadArticle(article, state.language());
    state.detach(state.readAloud().toggle());
}

} // namespace listen

namespace {
constexpr int kBarHeight = 84;

// The open full player of each window and the bar whose article it plays (none for a moment while the
// article on screen changes).
struct OpenPlayer {
    // All four are weak: the list owns none of them, and each may be destroyed while its record
    // still stands. openPlayers() drops records by entry and player; a null host or owner is left
    // for the callers to handle.
    QPointer<OverlayEntry> entry;
    QPointer<listen::FullPlayer> player;
    QPointer<OverlayHost> host;
    QPointer<ReadAloudBar> owner;
};

// Drops records whose entry is gone or closed, or whose player is gone, each time the list is
// asked for, so no close notification is needed. The erase can shift the remaining records, so a
// pointer into the list, such as openPlayerWhere() returns, holds just until the next call.
std::vector<OpenPlayer> &openPlayers() {
    static std::vector<OpenPlayer> players;
    std::erase_if(players, [](const OpenPlayer &p) { return !p.entry || !p.entry->isOpen() || !p.player; });
    return players;
}

OpenPlayer *openPlayerWhere(const std::function<bool(const OpenPlayer &)> &match) {
    for (OpenPlayer &p : openPlayers()) {
        if (match(p))
            return &p;
    }
    return nullptr;
}

constexpr qreal kRadius = 20;
constexpr qreal kProgressHeight = 3;
} // namespace

ReadAloudBar::ReadAloudBar(AppState &state, const NewsArticle &article, QWidget *parent)
    : TappableWidget(parent), m_state(state), m_article(article), m_languageCode(state.language().code()) {
    setObjectName(QStringLiteral("readAloudBar"));
    setFixedHeight(kBarHeight);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The default action can be handed to the full player and outlive this bar, so it holds a weak
    // pointer and does nothing once the bar is gone.
    m_onSettings = [self = QPointer<ReadAloudBar>(this)] {
        if (self)
            showReadAloudSettings(self, self->m_state);
    };

    auto *row = new QHBoxLayout(this);
    // The bottom margin is 12 + 3 = 15, which keeps the row off the progress line. Of the 84
    // pixels of height, 84 - 12 - 15 = 57 remain, just enough for the 56 pixel cover.
    row->setContentsMargins(12, 12, 14, 12 + int(kProgressHeight));
    row->setSpacing(12);
    m_cover = new NewsImage(article.coverAsset(), article.imageUrl(), article.textFor(state.language()).title, this);
    m_cover->setFixedSize(56, 56);
    m_cover->setCornerRadius(14);
    m_cover->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(m_cover, 0, Qt::AlignVCenter);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addStretch(1);
    m_title = new PaintedText(
        [] {
            return display::styleAt(TextRole::TitleSmall, 14.5, QFont::ExtraBold, 1.25,
                                    display::strongText(display::theme()));
        },
        1, this);
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    texts->addWidget(m_title);
    m_status = new listen::StatusLine(display::styleAt(TextRole::BodySmall, 12.5, QFont::Medium, 1.3), this);
    m_status->setObjectName(QStringLiteral("readAloudStatus"));
    texts->addWidget(m_status);
    texts->addStretch(1);
    row->addLayout(texts, 1);

    listen::RoundIconButton::Look configureLook;
    configureLook.size = 36;
    configureLook.iconShare = 0.56;
    m_configure = new listen::RoundIconButton(QStringLiteral("tune"), configureLook, this);
    m_configure->setObjectName(QStringLiteral("readAloudConfigure"));
    m_configure->setAction([this] {
        if (m_onSettings)
            m_onSettings();
    });
    row->addWidget(m_configure, 0, Qt::AlignVCenter);

    m_speed = new listen::TextPill(QString(), listen::TextPill::Kind::Tinted, [this] {
        m_state.setSpeechRate(listen::nextPillSpeed(m_state.readAloud().speed()));
    }, this);
    m_speed->setObjectName(QStringLiteral("speedPill"));
    row->addWidget(m_speed, 0, Qt::AlignVCenter);

    listen::RoundIconButton::Look playLook;
    playLook.size = 48;
    playLook.fill = display::brandBlue();
    playLook.color = Qt::white;
    playLook.iconShare = 0.52;
    m_play = new listen::RoundIconButton(QStringLiteral("play_arrow"), playLook, this);
    m_play->setObjectName(QStringLiteral("readAloudPlay"));
    m_play->setAction([this] { listen::toggleArticleReadAloud(m_state, m_article); });
    row->addWidget(m_play, 0, Qt::AlignVCenter);

    connect(&state.readAloud(), &ReadAloudController::changed, this, [this] { scheduleRefresh(); });
    connect(&state, &AppState::changed, this, [this] { scheduleRefresh(); });
    refresh();
    takeOver();
}

void ReadAloudBar::takeOver() {
    if (!listen::holdsOther(m_state, m_article))
        return;
    // After the frame that shows the bar, and only while it still exists.
    QTimer::singleShot(0, this, [this] {
        // Checked again because the controller may have been given this article in the meantime,
        // by a tap on play for instance, and then needs no second load.
        if (!listen::holdsOther(m_state, m_article))
            return;
        if (m_state.radio().isActive())
            m_state.radio().stop();
        m_state.readAloud().loadArticle(m_article, m_state.language());
    });
}

QString ReadAloudBar::title() const { return m_title->text(); }

QSize ReadAloudBar::sizeHint() const { return QSize(420, kBarHeight); }

void ReadAloudBar::scheduleRefresh() {
    // A bar out of sight (its tab in the background) follows the controller's every tick only once shown.
    if (!isVisible()) {
        // One flag stands for any number of missed changes, since refresh() reads the current
        // values rather than the changes. showEvent() clears it.
        m_refreshWhenShown = true;
        return;
    }
    if (m_refreshPosted)
        return;
    m_refreshPosted = true;
    QTimer::singleShot(0, this, [this] { refresh(); });
}

void ReadAloudBar::refreshNow() { refresh(); }

void ReadAloudBar::refresh() {
    m_refreshPosted = false;
    const AppLanguage language = m_state.language();
    const L10n l10n(language);
    const ReadAloudController &speech = m_state.readAloud();
    const AppTheme &theme = display::theme();
    m_voiceLabel = listen::voiceLabel(m_state, true);
    m_title->setText(m_article.textFor(language).title);

    const bool loading = speech.isLoading();
    const bool failed = !loading && speech.error().has_value();
    if (loading) {
        m_status->set(QString(), l10n.t(QStringLiteral("synthesizing")), display::grey(theme));
    } else if (failed) {
        m_status->set(QStringLiteral("error"), *speech.error(), theme.colors().error);
    } else if (speech.isPlaying()) {
        m_status->set(QStringLiteral("graphic_eq"), m_voiceLabel + QStringLiteral(" · ") + speech.formattedElapsed(),
                      display::brandBlue());
    } else {
        m_status->set(QStringLiteral("headphones"),
                      m_voiceLabel + QStringLiteral(" · ") + l10n.t(QStringLiteral("readAloud")), display::grey(theme));
    }
    m_configure->setVisible(failed);
    setPlainToolTip(m_configure, l10n.t(QStringLiteral("configureTts")));
    m_configure->setAccessibleName(m_configure->toolTip());
    m_speed->setText(listen::pillSpeedLabel(speech.speed()));
    m_speed->setAccessibleName(l10n.t(QStringLiteral("speed")) + QLatin1Char(' ') + m_speed->text());
    m_play->setLoading(loading);
    m_play->setIcon(speech.isPlaying() && !loading ? QStringLiteral("pause") : QStringLiteral("play_arrow"));
    m_play->setAccessibleName(l10n.t(speech.isPlaying() && !loading ? QStringLiteral("pause") : QStringLiteral("readAloud")));
    // The bar itself opens the full player.
    setAccessibleName(l10n.t(QStringLiteral("readAloud")) + QStringLiteral(": ") + m_article.textFor(language).title);
    m_progress = std::clamp(speech.progress(), 0.0, 1.0);
    update();

    // The interface language changed under the bar: its article is read in the new one.
    if (language.code() != m_languageCode) {
        // Stored before takeOver() so that the next refresh doesn't repeat it. A hidden bar puts
        // its refresh off, so after a language change it claims the controller once it is shown.
        m_languageCode = language.code();
        takeOver();
    }
}

void ReadAloudBar::setOnPrevious(std::function<void()> action) {
    m_onPrevious = std::move(action);
    // An open full player was given its own set of actions, so it has to be handed the new one.
    updateFullPlayer();
}

void ReadAloudBar::setOnNext(std::function<void()> action) {
    m_onNext = std::move(action);
    updateFullPlayer();
}

void ReadAloudBar::setOnSettings(std::function<void()> action) {
    m_onSettings = std::move(action);
    updateFullPlayer();
}

OverlayEntry *ReadAloudBar::fullPlayer() const {
    const OpenPlayer *open = openPlayerWhere([this](const OpenPlayer &p) { return p.owner == this; });
    return open ? open->entry.data() : nullptr;
}

OverlayEntry *ReadAloudBar::openFullPlayer() {
    if (OverlayEntry *open = fullPlayer())
        return open;
    OverlayHost *host = OverlayHost::of(this);
    // The window already has a player, held by another bar or by none, so this bar takes it over
    // rather than stacking a second one on top.
    if (openPlayerWhere([host](const OpenPlayer &p) { return host && p.host == host; })) {
        adoptFullPlayer();
        return fullPlayer();
    }
    listen::FullPlayerSetup setup{m_article, m_onSettings, m_onPrevious, m_onNext};
    OverlayEntry *entry = listen::showFullPlayer(this, m_state, std::move(setup));
    // A null entry is returned as it is and leaves no record. The record names this bar as owner,
    // which is what fullPlayer(), updateFullPlayer() and releaseFullPlayer() search by.
    if (entry)
        openPlayers().push_back({entry, qobject_cast<listen::FullPlayer *>(entry->content()), host, this});
    return entry;
}

void ReadAloudBar::adoptFullPlayer() {
    OverlayHost *host = OverlayHost::of(this);
    // Without the check on host, a bar outside any overlay host would match a record whose weak
    // host pointer has become null.
    OpenPlayer *open = openPlayerWhere([host](const OpenPlayer &p) { return host && p.host == host; });
    if (!open || open->owner == this)
        return;
    // Changing the owner also cuts off the previous bar: when that one hides later,
    // releaseFullPlayer() finds no record and leaves the player open. If it hid first, the owner
    // was null, and settleFullPlayer() will see this bar in its place.
    open->owner = this;
    open->player->setSetup({m_article, m_onSettings, m_onPrevious, m_onNext});
}

void ReadAloudBar::updateFullPlayer() {
    if (OpenPlayer *open = openPlayerWhere([this](const OpenPlayer &p) { return p.owner == this; }))
        open->player->setSetup({m_article, m_onSettings, m_onPrevious, m_onNext});
}

// The bar goes out of sight (its screen put aside or replaced) or goes: the player waits for the article
// screen that comes next, if any, to take it over.
void ReadAloudBar::releaseFullPlayer() {
    OpenPlayer *open = openPlayerWhere([this](const OpenPlayer &p) { return p.owner == this; });
    if (!open)
        return;
    open->owner = nullptr;
    QPointer<OverlayEntry> entry = open->entry;
    // The wait lets the next screen's bar show itself and adopt the player first. The entry is the
    // timer's context, so nothing runs if it is destroyed before then.
    QTimer::singleShot(0, entry, [entry] { settleFullPlayer(entry); });
}

// Static because the bar that released the player may already be deleted when this runs.
void ReadAloudBar::settleFullPlayer(OverlayEntry *entry) {
    OpenPlayer *open = openPlayerWhere([entry](const OpenPlayer &p) { return p.entry == entry; });
    if (!open || open->owner)
        return;
    // The screen change that hid the bar has run by now: whatever article is on screen has its bar shown.
    if (QWidget *window = open->host ? open->host->window() : nullptr) {
        for (ReadAloudBar *bar : window->findChildren<ReadAloudBar *>()) {
            if (bar->isVisible()) {
                bar->adoptFullPlayer();
                return;
            }
        }
    }
    // No article is left to play.
    entry->close();
}

void ReadAloudBar::onTap() { openFullPlayer(); }

// The release has to happen in this destructor: a hide event sent while the base class is being
// destroyed no longer reaches this class's hideEvent().
ReadAloudBar::~ReadAloudBar() { releaseFullPlayer(); }

void ReadAloudBar::hideEvent(QHideEvent *event) {
    TappableWidget::hideEvent(event);
    if (event->spontaneous())
        return; // the window was minimised
    releaseFullPlayer();
}

void ReadAloudBar::showEvent(QShowEvent *event) {
    TappableWidget::showEvent(event);
    // The article on screen is now this one: an open full player plays it from here on.
    adoptFullPlayer();
    if (m_refreshWhenShown) {
        m_refreshWhenShown = false;
        refresh();
    }
}

void ReadAloudBar::paintEvent(QPaintEvent *) {
    const AppTheme &theme = display::theme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath clip;
    clip.addRoundedRect(box, kRadius, kRadius);
    theme.paintRoundedBox(&painter, box, kRadius, theme.colors().surface, theme.colors().line, 1);
    if (isHovered() || isPressed()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(display::withAlpha(display::brandBlue(), isPressed() ? 0.07 : 0.035));
        painter.drawRoundedRect(box, kRadius, kRadius);
    }
    // The track is a plain rectangle, so the clip rounds its lower ends to the box's corners. It
    // is set after the box is drawn, so the border isn't cut.
    painter.setClipPath(clip);
    // At 420 by 84 the box is 419 wide and ends at 83.5, so the track starts at 80.5; a progress
    // of 0.5 fills 209.5 of its width.
    const QRectF track(box.left(), box.bottom() - kProgressHeight, box.width(), kProgressHeight);
    painter.fillRect(track, display::withAlpha(display::brandBlue(), 0.12));
    painter.fillRect(QRectF(track.left(), track.top(), track.width() * m_progress, kProgressHeight),
                     display::brandBlue());
}
