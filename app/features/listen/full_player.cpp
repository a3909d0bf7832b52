/*
 * Builds the large read-aloud player: article heading, error and preparing rows, an animated
 * waveform, a seek slider, transport buttons and speed choices. The widgets are created once in
 * the constructor; showArticle() fills in what depends on the article and its callbacks, and
 * refresh() copies the speech controller's state into them. User actions go to the controller or
 * the application state, whose change signals lead back to refresh() through scheduleRefresh().
 * The waveform keeps its own copy of progress and playing state and moves its bars towards each
 * new target.
 */
#include "full_player.h"

#include "listen_parts.h"
#include "read_aloud_bar.h"

#include "core/state/app_state.h"
#include "core/state/read_aloud_controller.h"
#include "core/widgets/display_context.h"
#include "core/widgets/icons.h"
#include "core/widgets/news_image.h"
#include "core/widgets/overlay_host.h"
#include "core/widgets/painted_text.h"
#include "core/widgets/soft_icon_button.h"

#include <QEasingCurve>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QSlider>
#include <QTimer>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace listen {

// ---- Waveform ----

Waveform::Waveform(QWidget *parent)
    : QWidget(parent), m_from(kBars), m_to(kBars), m_now(kBars), m_animation(new QVariantAnimation(this)) {
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Gives the start, target and current bars the same values, so the first paint shows the
    // resting shape instead of growing out of zero.
    target(m_to);
    m_now = m_to;
    m_from = m_to;
    m_animation->setDuration(kDurationMs);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    // Moves each bar on a straight line between its two values; the easing curve has already
    // shaped t. A bar going from 20 to 30 stands at 25 when t is 0.5.
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        const qreal t = value.toReal();
        for (size_t i = 0; i < m_now.size(); ++i) {
            m_now[i].height = m_from[i].height + (m_to[i].height - m_from[i].height) * t;
            m_now[i].played = m_from[i].played + (m_to[i].played - m_from[i].played) * t;
        }
        update();
    });
}

// The height depends on the index alone, so the pattern is the same for each article. The three
// factors lie within 0 to 1, 0.4 to 1 and 0.6 to 1, which keeps the result between 10 and 52. Bar
// 0 gives 0.5 * 0.7 * 1 = 0.35 and so 24.7.
qreal Waveform::barHeight(int i) {
    const double shape = (std::sin(0.62 * i) * 0.5 + 0.5) * (std::sin(0.17 * i) * 0.3 + 0.7) *
                         (std::cos(0.09 * i) * 0.2 + 0.8);
    return shape * 42 + 10;
}

// Compares the bar's left edge with the progress, both as fractions of the whole. Because the
// comparison includes equality, bar 0 counts as played even at progress 0.
bool Waveform::isPlayed(int index, double progress) { return double(index) / kBars <= progress; }

// Counts from the progress last set, not from the bars on screen, which may still be moving.
int Waveform::playedCount() const {
    int count = 0;
    for (int i = 0; i < kBars; ++i)
        count += isPlayed(i, m_progress) ? 1 : 0;
    return count;
}

// Writes the resting state for the current progress into `bars`, which must already hold kBars
// entries. While playing, the played bars stand 5 percent taller: 40 becomes 42.
void Waveform::target(std::vector<Bar> &bars) const {
    for (int i = 0; i < kBars; ++i) {
        const bool played = isPlayed(i, m_progress);
        bars[size_t(i)].height = barHeight(i) * (played && m_playing ? 1.05 : 1.0);
        bars[size_t(i)].played = played ? 1 : 0;
    }
}

void Waveform::set(double progress, bool playing) {
    if (progress == m_progress && playing == m_playing)
        return;
    m_progress = progress;
    m_playing = playing;
    // Starts from what is on screen rather than from the previous target, so a change in the
    // middle of an animation continues without a jump. This has to be copied before the new run
    // begins to overwrite m_now.
    m_from = m_now;
    target(m_to);
    if (isVisible()) {
        // start() does nothing on a running animation, so it must be stopped first to begin again
        // at 0.
        m_animation->stop();
        m_animation->start();
    } else {
        // Nobody sees a hidden waveform move, so it takes its target at once and is right when it
        // is next shown.
        m_now = m_to;
        update();
    }
}

void Waveform::paintEvent(QPaintEvent *) {
    const AppTheme &theme = display::theme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const qreal slot = qreal(width()) / kBars;
    const QColor accent = display::brandBlue();
    const QColor muted = theme.isDark() ? QColor::fromRgb(0x2A, 0x3A, 0x55) : QColor::fromRgb(0xD5, 0xDF, 0xEE);
    for (int i = 0; i < kBars; ++i) {
        const Bar &bar = m_now[size_t(i)];
        const qreal h = std::min<qreal>(kHeight, bar.height);
        // Each bar is centred vertically in its slot with 1.1 free on either side, leaving 2.2
        // between neighbours. A slot 6 wide holds a bar of 3.8; in a very narrow widget the bar
        // stays at least 1 wide.
        const QRectF rect(i * slot + 1.1, (kHeight - h) / 2, std::max<qreal>(1, slot - 2.2), h);
        QColor color;
        // During an animation `played` is a fraction, so a bar fades between the two colours: 0 is
        // muted, 1 is the accent and 0.5 lies halfway on each channel.
        color.setRgbF(muted.redF() + (accent.redF() - muted.redF()) * bar.played,
                      muted.greenF() + (accent.greenF() - muted.greenF()) * bar.played,
                      muted.blueF() + (accent.blueF() - muted.blueF()) * bar.played);
        painter.setBrush(color);
        const qreal radius = std::min<qreal>(4, rect.width() / 2);
        painter.drawRoundedRect(rect, radius, radius);
    }
}

// ---- FullPlayer ----

namespace {

// Hands the label a function that works out its style, not a finished style, so that each call
// reads the theme in force at that moment. It captures by value because it outlives this call.
PaintedText *text(TextRole role, qreal px, int weight, bool muted, int lines, QWidget *parent) {
    auto *label = new PaintedText(
        [role, px, weight, muted] {
            const AppTheme &theme = display::theme();
            return display::styleAt(role, px, weight, 1.3, muted ? display::grey(theme) : display::strongText(theme));
        },
        lines, parent);
    return label;
}

RoundIconButton *control(const QString &icon, qreal size, QWidget *parent, bool filled = false) {
    RoundIconButton::Look look;
    look.size = size;
    if (filled) {
        look.fill = display::brandBlue();
        look.color = Qt::white;
        look.iconShare = 0.5;
    } else {
        look.iconShare = 0.6;
    }
    return new RoundIconButton(icon, look, parent);
}

// The error panel's tinted box.
class Panel : public QWidget {
public:
    explicit Panel(QWidget *parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor error = display::theme().colors().error;
        // The half pixel inset centres the one pixel border on the pixel grid, so it stays inside
        // the widget and is not smeared over two rows.
        display::theme().paintRoundedBox(&painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14,
                                         display::withAlpha(error, 0.08), display::withAlpha(error, 0.3), 1);
    }
};

} // namespace

// Creates the widgets from top to bottom and connects them. The previous, next and settings
// buttons have no action until showArticle() sets them, which is why it runs near the end, once
// the widgets it touches exist. The language, badge and footer texts are read here and not again
// by refresh().
FullPlayer::FullPlayer(AppState &state, FullPlayerSetup setup, QWidget *parent)
    : QWidget(parent), m_state(state), m_setup(std::move(setup)), m_l10n(state.language()) {
    setObjectName(QStringLiteral("fullPlayer"));
    m_badgeText = voiceLabel(state, false);
    m_footerText = m_l10n.t(QStringLiteral("ttsVoiceLabel")) + QStringLiteral(" · ") + m_badgeText;
    // The dialect is added to the footer only when there is one and its style is not empty.
    if (const std::optional<TtsDialect> dialect = state.currentTtsDialect(); dialect && !dialect->style.isEmpty())
        m_footerText += QStringLiteral(" · ") + dialect->label;

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(4, 0, 4, 8);
    column->setSpacing(14);

    // Header.
    auto *header = new QHBoxLayout;
    m_header = header;
    header->setSpacing(14);
    auto *heading = new QVBoxLayout;
    heading->setSpacing(4);
    m_title = text(TextRole::TitleMedium, 16.5, QFont::ExtraBold, false, 2, this);
    m_title->setObjectName(QStringLiteral("playerTitle"));
    heading->addWidget(m_title);
    m_meta = text(TextRole::BodySmall, 12.5, QFont::Medium, true, 1, this);
    // The ignored width lets a long source name be squeezed into the space available instead of
    // widening the whole player.
    m_meta->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    heading->addWidget(m_meta);
    auto *badgeRow = new QHBoxLayout;
    badgeRow->setSpacing(8);
    auto *badge = new TextPill(m_badgeText, TextPill::Kind::Tinted, {}, this);
    badge->setObjectName(QStringLiteral("voiceBadge"));
    badge->setIcon(QStringLiteral("record_voice_over"));
    badgeRow->addWidget(badge);
    m_configure = new TextPill(m_l10n.t(QStringLiteral("configureTts")), TextPill::Kind::Link, {}, this);
    m_configure->setObjectName(QStringLiteral("playerConfigure"));
    badgeRow->addWidget(m_configure);
    badgeRow->addStretch(1);
    heading->addLayout(badgeRow);
    header->addLayout(heading, 1);
    m_close = new SoftIconButton({QStringLiteral("close"), 38, m_l10n.t(QStringLiteral("close")), QColor(), false},
                                 [this] { emit closeRequested(); }, this);
    header->addWidget(m_close, 0, Qt::AlignTop);
    column->addLayout(header);

    // Failure.
    m_errorPanel = new Panel(this);
    auto *errorRow = new QHBoxLayout(m_errorPanel);
    errorRow->setContentsMargins(12, 10, 12, 10);
    errorRow->setSpacing(10);
    m_error = new StatusLine(display::styleAt(TextRole::BodySmall, 13, QFont::DemiBold, 1.35), m_errorPanel);
    m_error->setMaxLines(3);
    errorRow->addWidget(m_error, 1);
    m_errorConfigure =
        new TextPill(m_l10n.t(QStringLiteral("configureTts")), TextPill::Kind::Link, {}, m_errorPanel);
    errorRow->addWidget(m_errorConfigure, 0, Qt::AlignVCenter);
    column->addWidget(m_errorPanel);

    // Preparing.
    m_preparing = new QWidget(this);
    auto *preparingRow = new QHBoxLayout(m_preparing);
    preparingRow->setContentsMargins(0, 0, 0, 0);
    preparingRow->setSpacing(10);
    preparingRow->addWidget(new Spinner(18, QColor(), m_preparing));
    auto *preparingText = text(TextRole::BodyMedium, 13.5, QFont::DemiBold, true, 1, m_preparing);
    preparingText->setText(m_l10n.t(QStringLiteral("preparingAudio")));
    preparingRow->addWidget(preparingText, 1);
    column->addWidget(m_preparing);

    m_waveform = new Waveform(this);
    column->addWidget(m_waveform);

    ReadAloudController &speech = state.readAloud();
    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setObjectName(QStringLiteral("seekSlider"));
    m_slider->setRange(0, 1000);
    // sliderMoved is sent when the user drags the handle, not when refresh() sets the value, so
    // playback progress does not turn into seeking. The position 250 of 1000 becomes the fraction
    // 0.25.
    connect(m_slider, &QSlider::sliderMoved, this,
            [this](int value) { m_state.readAloud().seekToFraction(value / 1000.0); });
    auto *seek = new QVBoxLayout;
    seek->setSpacing(2);
    seek->addWidget(m_slider);
    auto *times = new QHBoxLayout;
    m_elapsed = text(TextRole::LabelMedium, 12, QFont::DemiBold, true, 1, this);
    m_total = text(TextRole::LabelMedium, 12, QFont::DemiBold, true, 1, this);
    m_total->setAlignment(Qt::AlignRight);
    times->addWidget(m_elapsed);
    times->addStretch(1);
    times->addWidget(m_total);
    seek->addLayout(times);
    column->addLayout(seek);

    // Controls.
    auto *controls = new QHBoxLayout;
    controls->setSpacing(14);
    controls->addStretch(1);
    m_back = control(QStringLiteral("replay_10"), 46, this);
    // The capture refers to the controller itself, not to a copy, so the controller must live at
    // least as long as this button. The same holds for the forward button.
    m_back->setAction([&speech] { speech.skip(-10); });
    m_previous = control(QStringLiteral("skip_previous"), 46, this);
    m_play = control(QStringLiteral("play_arrow"), 68, this, true);
    m_play->setObjectName(QStringLiteral("playerPlay"));
    // Reads m_setup when tapped, so after setSetup() the button acts on the new article without
    // being connected again.
    m_play->setAction([this] { toggleArticleReadAloud(m_state, m_setup.article); });
    m_next = control(QStringLiteral("skip_next"), 46, this);
    m_forward = control(QStringLiteral("forward_10"), 46, this);
    m_forward->setAction([&speech] { speech.skip(10); });
    for (RoundIconButton *button : {m_back, m_previous, m_play, m_next, m_forward})
        controls->addWidget(button, 0, Qt::AlignVCenter);
    controls->addStretch(1);
    column->addLayout(controls);

    // Speed.
    auto *speedRow = new QHBoxLayout;
    speedRow->setSpacing(8);
    auto *speedIcon = new StatusLine(display::styleAt(TextRole::LabelLarge, 13.5, QFont::Bold, 1.3), this);
    speedIcon->set(QStringLiteral("speed"), m_l10n.t(QStringLiteral("speed")), display::strongText(display::theme()));
    speedIcon->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The label stands above the choices, so that five of them fit beside each other on a phone.
    column->addWidget(speedIcon);
    speedRow->addStretch(1);
    // The pills are appended in the order of kSpeeds; refresh() pairs the two by index and depends
    // on this.
    for (double speed : kSpeeds) {
        auto *choice = new TextPill(shortSpeed(speed) + QLatin1Char('x'), TextPill::Kind::Choice,
                                    [this, speed] { m_state.setSpeechRate(speed); }, this);
        choice->setObjectName(QStringLiteral("speedChoice:") + shortSpeed(speed));
        m_speedChoices.append(choice);
        speedRow->addWidget(choice);
    }
    speedRow->addStretch(1);
    column->addLayout(speedRow);

    m_footer = text(TextRole::BodySmall, 12, QFont::Medium, true, 1, this);
    m_footer->setObjectName(QStringLiteral("playerFooter"));
    m_footer->setText(m_footerText);
    m_footer->setAlignment(Qt::AlignHCenter);
    column->addWidget(m_footer);
    // Spare height, when the sheet is taller than its content, stays below the content.
    column->addStretch(1);

    connect(&speech, &ReadAloudController::changed, this, [this] { scheduleRefresh(); });
    connect(&state, &AppState::changed, this, [this] { scheduleRefresh(); });
    showArticle();
    refresh();
}

// Reuses the open player for another article. The setup has to be stored first, because
// showArticle() reads both the article and the callbacks from it.
void FullPlayer::setSetup(FullPlayerSetup setup) {
    m_setup = std::move(setup);
    showArticle();
    refresh();
}

void FullPlayer::showArticle() {
    const AppLanguage language = m_state.language();
    const NewsArticle &article = m_setup.article;
    const QString title = article.textFor(language).title;
    // The cover is replaced by a new widget for each article. Deleting the old one also takes it
    // out of the header layout, so the new one can be inserted at position 0, left of the heading.
    delete m_cover;
    m_cover = new NewsImage(article.coverAsset(), article.imageUrl(), title, this);
    m_cover->setFixedSize(64, 64);
    m_cover->setCornerRadius(14);
    m_header->insertWidget(0, m_cover, 0, Qt::AlignTop);
    // A child created under a parent that is already visible stays hidden until shown. Before the
    // first show this is not needed, as the parent shows its children with it.
    if (isVisible())
        m_cover->show();
    m_title->setText(title);
    m_meta->setText(article.source() + QStringLiteral(" · ") + article.formattedViews(language) + QLatin1Char(' ') +
                    m_l10n.t(QStringLiteral("views")));
    m_previous->setAction(m_setup.onPrevious);
    m_next->setAction(m_setup.onNext);
    m_configure->setAction(m_setup.onSettings);
    m_errorConfigure->setAction(m_setup.onSettings);
}

QString FullPlayer::elapsedText() const { return m_elapsed->text(); }
QString FullPlayer::totalText() const { return m_total->text(); }
QString FullPlayer::footerText() const { return m_footer->text(); }
QString FullPlayer::titleText() const { return m_title->text(); }
QString FullPlayer::metaText() const { return m_meta->text(); }
QString FullPlayer::errorText() const { return m_error->text(); }

// Gathers the signals of one event loop turn into a single refresh. With `this` as the context,
// the timer's call is dropped if the player is destroyed before it fires.
void FullPlayer::scheduleRefresh() {
    if (m_refreshPosted)
        return;
    m_refreshPosted = true;
    QTimer::singleShot(0, this, [this] { refresh(); });
}

void FullPlayer::refresh() {
    // Cleared first, so that a change signalled while this refresh runs can post another one
    // instead of being lost.
    m_refreshPosted = false;
    const ReadAloudController &speech = m_state.readAloud();
    const bool loading = speech.isLoading();
    // An error is held back while loading, so the error panel and the preparing row are never
    // shown together, and a new attempt hides the previous failure.
    const bool failed = speech.error().has_value() && !loading;
    m_errorPanel->setVisible(failed);
    if (failed)
        m_error->set(QStringLiteral("error"), *speech.error(), display::theme().colors().error);
    m_preparing->setVisible(loading);
    m_waveform->set(speech.progress(), speech.isPlaying());
    // While the user holds the handle its position is left alone; otherwise each progress update
    // would pull it out from under the finger.
    if (!m_slider->isSliderDown()) {
        // Keeps the slider from announcing a value that comes from playback and not from the user.
        // A progress of 0.3337 is rounded to position 334, and values outside 0 to 1 are brought
        // to the nearer end.
        const QSignalBlocker quiet(m_slider);
        m_slider->setValue(int(std::lround(std::clamp(speech.progress(), 0.0, 1.0) * 1000)));
    }
    m_elapsed->setText(ReadAloudController::formatSeconds(speech.elapsedSeconds()));
    m_total->setText(speech.formattedTotal());
    m_play->setLoading(loading);
    m_play->setIcon(speech.isPlaying() ? QStringLiteral("pause") : QStringLiteral("play_arrow"));
    const double current = speech.speed();
    for (int i = 0; i < m_speedChoices.size(); ++i)
        m_speedChoices[i]->setSelected(std::abs(kSpeeds[i] - current) < 0.01);
}

// Draws nothing of its own; what is seen comes from the child widgets and from whatever lies
// behind them.
void FullPlayer::paintEvent(QPaintEvent *) {}

// Opens the player as a sheet above `context`. Returns null, before any player is created, when no
// overlay host is found, so callers must test the result.
OverlayEntry *showFullPlayer(QWidget *context, AppState &state, FullPlayerSetup setup) {
    OverlayHost *host = OverlayHost::of(context);
    if (!host)
        return nullptr;
    auto *player = new FullPlayer(state, std::move(setup));
    OverlayOptions options;
    options.maxHeightFraction = 0.92;
    OverlayEntry *entry = host->showSheet(player, options);
    // The close request may come when the entry is already gone. The guarded pointer turns null in
    // that case, and the handler then does nothing.
    QPointer<OverlayEntry> guard(entry);
    QObject::connect(player, &FullPlayer::closeRequested, entry, [guard] {
        if (guard)
            guard->close();
    });
    return entry;
}

} // namespace listen
