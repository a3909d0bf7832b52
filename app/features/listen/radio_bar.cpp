/*
 * Shows the radio's state in a bar and sends button taps to the radio controller. Taps do not
 * touch the display themselves: the controllers' change signals lead to a posted refresh, which
 * reads everything anew and sets texts, icons and visibility. While the radio is inactive a start
 * pill takes the place of the control buttons. Those buttons move between the top row and a second
 * row according to the bar's width, which both a refresh and a resize check.
 */
#include "radio_bar.h"
#include "core/widgets/plain_tooltip.h"

#include "listen_parts.h"

#include "core/l10n/l10n.h"
#include "core/state/app_state.h"
#include "core/state/online_radio_controller.h"
#include "core/state/radio_music_controller.h"
#include "core/state/read_aloud_controller.h"
#include "core/widgets/display_context.h"
#include "core/widgets/icons.h"
#include "core/widgets/painted_text.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Below this bar width the controls go to the second row.
constexpr int kNarrow = 560;
constexpr qreal kRadius = 20;
constexpr int kButton = 34;

// The radio icon in its circle.
class RadioMark : public QWidget {
public:
    // The gradient and the icon position in paintEvent are written for this size: a 22 pixel icon
    // at 11 sits in the centre of 44.
    explicit RadioMark(QWidget *parent) : QWidget(parent) { setFixedSize(44, 44); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QLinearGradient fill(0, 0, 44, 44);
        fill.setColorAt(0, display::brandBlue());
        fill.setColorAt(1, QColor::fromRgb(0x6A, 0x3C, 0xFF));
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawEllipse(QRectF(0, 0, 44, 44));
        Icons::paint(&painter, QRectF(11, 11, 22, 22), QStringLiteral("radio"), Qt::white, true);
    }
};

// The small "AI" badge before the title.
class AiBadge : public QWidget {
public:
    explicit AiBadge(QWidget *parent) : QWidget(parent) { setFixedSize(24, 17); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // Theme and colours are read at each paint, so a repaint is enough to follow a theme
        // change.
        painter.setBrush(display::withAlpha(display::brandBlue(), display::theme().isDark() ? 0.35 : 0.12));
        painter.drawRoundedRect(QRectF(rect()), 6, 6);
        painter.setPen(display::theme().isDark() ? QColor::fromRgba(display::kPale) : display::brandBlue());
        painter.setFont(display::fontAt(TextRole::LabelSmall, 10.5, QFont::ExtraBold));
        painter.drawText(QRectF(rect()), Qt::AlignCenter, QStringLiteral("AI"));
    }
};

// The look has no fill, so the button is plain, with an icon of 34 * 0.56, about 19 pixels. The
// bar passes empty tooltips here, because refresh() sets them in the current language.
listen::RoundIconButton *compactButton(const QString &icon, const QString &tooltip, std::function<void()> action,
                                       QWidget *parent) {
    listen::RoundIconButton::Look look;
    look.size = kButton;
    look.iconShare = 0.56;
    auto *button = new listen::RoundIconButton(icon, look, parent);
    button->setAction(std::move(action));
    setPlainToolTip(button, tooltip);
    button->setAccessibleName(tooltip);
    return button;
}

} // namespace

RadioBar::RadioBar(AppState &state, QWidget *parent) : QWidget(parent), m_state(state) {
    setObjectName(QStringLiteral("radioBar"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_outer = new QVBoxLayout(this);
    m_outer->setContentsMargins(14, 12, 14, 12);
    m_outer->setSpacing(10);
    m_top = new QHBoxLayout;
    m_top->setSpacing(12);
    m_outer->addLayout(m_top);
    // Stays empty, and without spacing of its own, until placeControls() moves the buttons into
    // it.
    m_below = new QHBoxLayout;
    m_below->setSpacing(0);
    m_outer->addLayout(m_below);

    m_top->addWidget(new RadioMark(this), 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(6);
    m_badge = new AiBadge(this);
    titleRow->addWidget(m_badge, 0, Qt::AlignVCenter);
    m_title = new PaintedText(
        [] {
            return display::styleAt(TextRole::TitleSmall, 15, QFont::ExtraBold, 1.25,
                                    display::strongText(display::theme()));
        },
        1, this);
    m_title->setObjectName(QStringLiteral("radioTitle"));
    // The title takes the width that is left and does not ask for more, so a long headline cannot
    // widen the bar.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    titleRow->addWidget(m_title, 1);
    texts->addLayout(titleRow);
    m_status = new PaintedText(
        [] { return display::styleAt(TextRole::BodySmall, 12.5, QFont::Medium, 1.3, display::grey(display::theme())); },
        1, this);
    m_status->setObjectName(QStringLiteral("radioStatus"));
    m_status->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    texts->addWidget(m_status);
    m_top->addLayout(texts, 1);

    // Some of the button actions below keep this reference after the constructor returns, so the
    // controller has to outlive the buttons.
    OnlineRadioController &radio = state.radio();
    m_controls = new QWidget(this);
    auto *row = new QHBoxLayout(m_controls);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    m_retry = compactButton(QStringLiteral("refresh"), QString(), [this] { m_state.detach(m_state.radio().retry()); },
                            m_controls);
    // Reads the setting at the time of the tap and flips it; the icon follows through the music
    // controller's change signal.
    m_music = compactButton(QStringLiteral("headphones"), QString(), [this] {
        RadioMusicController *music = m_state.radio().music();
        music->setEnabled(!music->enabled());
    }, m_controls);
    m_previous = compactButton(QStringLiteral("skip_previous"), QString(), [&radio] { radio.previous(); }, m_controls);
    m_play = compactButton(QStringLiteral("play_arrow"), QString(), [this] { m_state.detach(m_state.radio().toggle()); },
                           m_controls);
    m_next = compactButton(QStringLiteral("skip_next"), QString(), [&radio] { radio.next(); }, m_controls);
    m_stop = compactButton(QStringLiteral("close"), QString(), [&radio] { radio.stop(); }, m_controls);
    // The casts give the braced list one element type, which the loop needs. The list's order is
    // the order on screen.
    for (QWidget *button : {static_cast<QWidget *>(m_retry), static_cast<QWidget *>(m_music),
                            static_cast<QWidget *>(m_previous), static_cast<QWidget *>(m_play),
                            static_cast<QWidget *>(m_next), static_cast<QWidget *>(m_stop)})
        row->addWidget(button);
    m_start = new listen::TextPill(QString(), listen::TextPill::Kind::Filled,
                                   [this] { m_state.detach(m_state.radio().start()); }, this);
    m_start->setObjectName(QStringLiteral("radioStart"));
    m_start->setIcon(QStringLiteral("play_arrow"));
    m_top->addWidget(m_controls, 0, Qt::AlignVCenter);
    // Has to stay the last item of the top row, because placeControls() finds the controls' place
    // by counting back from the end.
    m_top->addWidget(m_start, 0, Qt::AlignVCenter);

    const auto follow = [this] { scheduleRefresh(); };
    connect(&state, &AppState::changed, this, follow);
    connect(&radio, &OnlineRadioController::changed, this, follow);
    connect(radio.music(), &RadioMusicController::changed, this, follow);
    // The radio passes on most of the speech's changes, but not an error left from reading an article.
    connect(&state.readAloud(), &ReadAloudController::changed, this, follow);
    // Run directly, so that the texts and the visible controls are set before the bar first shows.
    refresh();
}

QString RadioBar::title() const { return m_title->text(); }
QString RadioBar::status() const { return m_status->text(); }

// Several signals in one turn of the event loop lead to a single refresh: the first posts it and
// the flag turns the others away. With the bar as the timer's context, a pending refresh is
// dropped if the bar is destroyed.
void RadioBar::scheduleRefresh() {
    if (m_refreshPosted)
        return;
    m_refreshPosted = true;
    QTimer::singleShot(0, this, [this] { refresh(); });
}

// Does not cancel a refresh already posted; that one still runs and reads the state again.
void RadioBar::refreshNow() { refresh(); }

void RadioBar::refresh() {
    // Cleared first, so a change signalled during the refresh can post another one.
    m_refreshPosted = false;
    const L10n l10n(m_state.language());
    const OnlineRadioController &radio = m_state.radio();
    const ReadAloudController &speech = m_state.readAloud();
    const bool musicOn = radio.music()->enabled();
    const bool active = radio.isActive();
    const bool failed = speech.error().has_value();

    const std::optional<NewsArticle> current = active ? radio.current() : std::nullopt;
    // Even an active radio may have no current article; the general radio title stands in then.
    m_title->setText(current ? current->textFor(m_state.language()).title : l10n.t(QStringLiteral("radioTitle")));

    const QString musicLabel = l10n.t(musicOn ? QStringLiteral("aiRankedSoftMusic") : QStringLiteral("aiRankedMusicOff"));
    const QString dot = QStringLiteral(" · ");
    QString status;
    // An error comes before the active state, so a failed broadcast shows the error text and not
    // its position.
    if (failed) {
        status = l10n.t(QStringLiteral("radioError")) + dot + l10n.t(QStringLiteral("radioRetry"));
    } else if (active) {
        // The index counts from 0: index 2 of 10 articles reads "3/10", followed by the playing or
        // paused text and the music label.
        status = QString::number(radio.index() + 1) + QLatin1Char('/') + QString::number(radio.length()) + dot +
                 l10n.t(speech.isPlaying() ? QStringLiteral("radioPlaying") : QStringLiteral("radioPaused")) + dot +
                 musicLabel;
    } else {
        status = l10n.t(QStringLiteral("radioSubtitle")) + dot + musicLabel;
    }
    m_status->setText(status);

    // Tooltip and accessible name get the same text, and they are set on each refresh because the
    // language, or the play button's meaning, may have changed.
    const auto tip = [&l10n](listen::RoundIconButton *button, const QString &key) {
        const QString text = l10n.t(key);
        setPlainToolTip(button, text);
        button->setAccessibleName(text);
    };
    tip(m_retry, QStringLiteral("radioRetry"));
    tip(m_music, QStringLiteral("music"));
    tip(m_previous, QStringLiteral("radioPrevious"));
    tip(m_play, speech.isPlaying() ? QStringLiteral("radioPause") : QStringLiteral("radioPlay"));
    tip(m_next, QStringLiteral("radioNext"));
    tip(m_stop, QStringLiteral("radioStop"));
    m_music->setIcon(musicOn ? QStringLiteral("headphones") : QStringLiteral("volume_up"));
    m_music->setStruck(!musicOn);
    m_play->setIcon(speech.isPlaying() ? QStringLiteral("pause") : QStringLiteral("play_arrow"));
    // Matters only within the controls, which are hidden as a whole while the radio is inactive.
    m_retry->setVisible(active && failed);
    m_start->setText(l10n.t(QStringLiteral("radioStart")));

    // Placed before they show, so that a row too wide for the window never reaches its layout.
    m_controlsShown = active;
    // Goes by m_controlsShown and not by the widget's visibility, which changes only on the next
    // line.
    placeControls();
    m_controls->setVisible(active);
    m_start->setVisible(!active);
}

// An active bar 500 wide puts the controls below, while one of exactly 560 keeps them on top. An
// inactive bar keeps them on top at any width, so the second row holds nothing while they are
// hidden.
void RadioBar::placeControls() {
    const bool below = width() > 0 && width() < kNarrow && m_controlsShown;
    // Resizing calls this often; the rows are rebuilt only when the answer changes.
    if (below == m_controlsBelow)
        return;
    m_controlsBelow = below;
    if (below) {
        // Takes the widget out of the layout only; it remains a child of the bar.
        m_top->removeWidget(m_controls);
        m_below->addWidget(m_controls, 0, Qt::AlignLeft);
        m_below->addStretch(1);
    } else {
        // Items taken from a layout belong to the caller. Deleting them frees the stretch and the
        // wrapper around m_controls, not the widget itself. Emptying the row also keeps stretches
        // from piling up with each move.
        while (QLayoutItem *item = m_below->takeAt(0))
            delete item;
        // At this point the row holds the mark, the texts and the start pill, so count() - 1 is 2
        // and the controls land just before the pill.
        m_top->insertWidget(m_top->count() - 1, m_controls, 0, Qt::AlignVCenter);
    }
}

void RadioBar::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    placeControls();
}

void RadioBar::paintEvent(QPaintEvent *) {
    const AppTheme &theme = display::theme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half pixel inset lets the one pixel outline fall on whole pixels inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    theme.paintRoundedBox(&painter, box, kRadius, theme.colors().surface, theme.colors().line, 1);
    // A brand tint that fades out towards the right edge, laid over the finished box with the same
    // corner radius so that it stays within the outline.
    QLinearGradient glow(box.topLeft(), box.topRight());
    glow.setColorAt(0, display::withAlpha(display::brandBlue(), theme.isDark() ? 0.16 : 0.07));
    glow.setColorAt(1, display::withAlpha(display::brandBlue(), 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(glow);
    painter.drawRoundedRect(box, kRadius, kRadius);
}
