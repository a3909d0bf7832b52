/*
 * Builds the read-aloud settings sheet and shows it as an overlay: catalogue status, voice tiles,
 * dialect pills, speed slider and a synthesis test. Choices aren't kept in the sheet; taps and
 * slider moves go to the state, whose change signal posts one refresh() that reads everything
 * back. That refresh rebuilds the voice and dialect widgets when a text signature of their data
 * differs, and moves the slider with its signals blocked so that showing a rate does not write
 * one. The test runs as a coroutine that holds the sheet weakly, since the sheet may close before
 * the answer comes.
 */
#include "read_aloud_settings.h"
#include "core/widgets/plain_tooltip.h"

#include "listen_parts.h"

#include "core/services/api_exceptions.h"
#include "core/services/tts_api.h"
#include "core/state/app_state.h"
#include "core/widgets/display_context.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/icons.h"
#include "core/widgets/overlay_host.h"
#include "core/widgets/painted_text.h"
#include "core/widgets/soft_icon_button.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace listen {

namespace {

PaintedText *text(TextRole role, qreal px, int weight, bool muted, int lines, QWidget *parent) {
    return new PaintedText(
        [role, px, weight, muted] {
            const AppTheme &theme = display::theme();
            return display::styleAt(role, px, weight, 1.35, muted ? display::grey(theme) : display::strongText(theme));
        },
        lines, parent);
}

PaintedText *sectionHeading(const QString &label, QWidget *parent) {
    auto *heading = text(TextRole::LabelMedium, 11.5, QFont::ExtraBold, true, 1, parent);
    heading->setText(label.toUpper());
    return heading;
}

// A tinted rounded box behind a status or result line.
class TintPanel : public QWidget {
public:
    explicit TintPanel(QWidget *parent) : QWidget(parent) {}
    void setTint(const QColor &tint) {
        m_tint = tint;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        display::theme().paintRoundedBox(&painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14,
                                         display::withAlpha(m_tint, 0.09), display::withAlpha(m_tint, 0.3), 1);
    }

private:
    // The same tint serves for the fill at 0.09 and the border at 0.3. This blue stands until
    // refresh() sets a tone.
    QColor m_tint = display::brandBlue();
};

QColor successColor() { return QColor::fromRgb(0x1E, 0x9E, 0x5A); }
QColor warningColor() { return QColor::fromRgb(0xE0, 0x8A, 0x00); }

// Gives back two things: the panel as the result and the status line through the pointer. The
// return type is plain QWidget, but what is made is a TintPanel, and refresh() relies on that when
// it casts m_statusPanel and m_resultPanel back.
QWidget *tintPanel(StatusLine **line, QWidget *parent) {
    auto *panel = new TintPanel(parent);
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(14, 12, 14, 12);
    *line = new StatusLine(display::styleAt(TextRole::BodyMedium, 13.5, QFont::DemiBold, 1.35), panel);
    (*line)->setMaxLines(2);
    row->addWidget(*line);
    return panel;
}

} // namespace

// ---- VoiceTile ----

VoiceTile::VoiceTile(const QString &id, const QString &label, bool male, const QString &badge, bool selected,
                     std::function<void()> action, QWidget *parent)
    : TappableWidget(parent), m_id(id), m_label(label), m_male(male), m_badge(badge), m_selected(selected),
      m_action(std::move(action)) {
    setObjectName(QStringLiteral("voiceTile:") + id);
    // The selection is fixed for the life of the tile; rebuildVoices() makes new tiles when the
    // current voice changes.
    setProperty("selected", selected);
    setFixedHeight(54);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_label.setStyle(display::styleAt(TextRole::BodyLarge, 14.5, QFont::Bold, 1.25));
    m_label.setMaxLines(1);
}

void VoiceTile::paintEvent(QPaintEvent *) {
    const AppTheme &theme = display::theme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QColor blue = display::brandBlue();
    theme.paintRoundedBox(&painter, box, 16, m_selected ? display::withAlpha(blue, theme.isDark() ? 0.22 : 0.08)
                                                        : theme.colors().surface,
                          m_selected ? blue : theme.colors().line, 1);
    if (isHovered() || isPressed()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(display::withAlpha(blue, isPressed() ? 0.1 : 0.05));
        painter.drawRoundedRect(box, 16, 16);
    }
    const QColor strong = display::strongText(theme);
    Icons::paint(&painter, QRectF(14, (height() - 22) / 2.0, 22, 22),
                 m_male ? QStringLiteral("person") : QStringLiteral("record_voice_over"),
                 m_selected ? blue : display::grey(theme), true);
    // From here the row is laid out from the right edge inwards, with right as the limit for the
    // next item. In a tile 300 wide the mark takes 264 to 284; a badge with 60 of text gets a pill
    // of 76, from 178 to 254; the label then has 48 to 168.
    qreal right = width() - 16;
    // The radio mark.
    const QRectF mark(right - 20, (height() - 20) / 2.0, 20, 20);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(m_selected ? blue : display::grey(theme), 2));
    painter.drawEllipse(mark.adjusted(1, 1, -1, -1));
    if (m_selected) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(blue);
        painter.drawEllipse(mark.adjusted(5, 5, -5, -5));
    }
    right = mark.left() - 10;
    if (!m_badge.isEmpty()) {
        TextPainter badge(m_badge, display::styleAt(TextRole::LabelSmall, 11, QFont::Bold, 1.2));
        badge.setColor(theme.isDark() ? QColor::fromRgba(display::kPale) : blue);
        const qreal w = display::lineWidth(badge) + 16;
        const QRectF pill(right - w, (height() - 22) / 2.0, w, 22);
        theme.paintRoundedBox(&painter, pill, 11, display::withAlpha(blue, theme.isDark() ? 0.25 : 0.1));
        display::paintLine(&painter, badge, pill.left() + 8, pill);
        right = pill.left() - 10;
    }
    TextPainter label = m_label;
    label.setColor(strong);
    // 48 is the icon's left edge of 14, its width of 22 and a gap of 12. The floor of 1 below
    // keeps the rectangle's width positive when a narrow tile or a long badge leaves no room for
    // the label.
    const qreal left = 48;
    label.paint(&painter, QRectF(left, 0, std::max<qreal>(1, right - left), height()), Qt::AlignVCenter);
}

void VoiceTile::onTap() {
    if (m_action)
        m_action();
}

// ---- ReadAloudSettingsSheet ----

ReadAloudSettingsSheet::ReadAloudSettingsSheet(AppState &state, QWidget *parent)
    : QWidget(parent), m_state(state), m_l10n(state.language()) {
    setObjectName(QStringLiteral("readAloudSettings"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(4, 0, 4, 8);
    column->setSpacing(14);

    // Header.
    auto *header = new QHBoxLayout;
    header->setSpacing(12);
    RoundIconButton::Look badgeLook;
    badgeLook.size = 44;
    badgeLook.fill = display::withAlpha(display::brandBlue(), 0.12);
    badgeLook.color = display::brandBlue();
    auto *badge = new RoundIconButton(QStringLiteral("record_voice_over"), badgeLook, this);
    badge->setAction([] {});
    badge->setInteractive(false);
    header->addWidget(badge, 0, Qt::AlignVCenter);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto *title = text(TextRole::TitleLarge, 19, QFont::ExtraBold, false, 2, this);
    title->setText(m_l10n.t(QStringLiteral("readAloudSettings")));
    titles->addWidget(title);
    auto *managed = text(TextRole::BodySmall, 12, QFont::Medium, true, 2, this);
    managed->setText(m_l10n.t(QStringLiteral("managedByAdmin")) + QStringLiteral(" · Xiaomi MiMo"));
    titles->addWidget(managed);
    header->addLayout(titles, 1);
    RoundIconButton::Look refreshLook;
    refreshLook.size = 38;
    m_refresh = new RoundIconButton(QStringLiteral("refresh"), refreshLook, this);
    m_refresh->setObjectName(QStringLiteral("ttsRefresh"));
    setPlainToolTip(m_refresh, m_l10n.t(QStringLiteral("refresh")));
    m_refresh->setAction([this] { m_state.detach(m_state.refreshTtsCatalog()); });
    header->addWidget(m_refresh, 0, Qt::AlignVCenter);
    // The sheet doesn't close itself. It emits closeRequested, and showReadAloudSettings() ties
    // that signal to the overlay.
    header->addWidget(new SoftIconButton({QStringLiteral("close"), 38, m_l10n.t(QStringLiteral("close")), QColor(), false},
                                         [this] { emit closeRequested(); }, this),
                      0, Qt::AlignVCenter);
    column->addLayout(header);

    m_statusPanel = tintPanel(&m_status, this);
    column->addWidget(m_statusPanel);

    m_fallback = text(TextRole::BodySmall, 12.5, QFont::Medium, true, 0, this);
    m_fallback->setText(m_l10n.t(QStringLiteral("fallbackCatalog")));
    column->addWidget(m_fallback);

    // Voices.
    column->addWidget(sectionHeading(m_l10n.t(QStringLiteral("ttsVoiceLabel")), this));
    m_noVoices = text(TextRole::BodyMedium, 13.5, QFont::Medium, true, 0, this);
    m_noVoices->setObjectName(QStringLiteral("noVoices"));
    m_noVoices->setText(m_l10n.t(QStringLiteral("backendUnavailable")));
    column->addWidget(m_noVoices);
    m_voices = new QWidget(this);
    m_voiceList = new QVBoxLayout(m_voices);
    m_voiceList->setContentsMargins(0, 0, 0, 0);
    m_voiceList->setSpacing(8);
    column->addWidget(m_voices);

    // Dialects.
    m_dialectSection = new QWidget(this);
    auto *dialectColumn = new QVBoxLayout(m_dialectSection);
    dialectColumn->setContentsMargins(0, 0, 0, 0);
    dialectColumn->setSpacing(10);
    dialectColumn->addWidget(sectionHeading(m_l10n.t(QStringLiteral("dialect")), m_dialectSection));
    m_dialects = new QWidget(m_dialectSection);
    new FlowLayout(m_dialects, 8, 8);
    dialectColumn->addWidget(m_dialects);
    auto *dialectNote = text(TextRole::BodySmall, 12, QFont::Medium, true, 0, m_dialectSection);
    dialectNote->setText(m_l10n.t(QStringLiteral("dialectNote")));
    dialectColumn->addWidget(dialectNote);
    column->addWidget(m_dialectSection);

    // Speed.
    column->addWidget(sectionHeading(m_l10n.t(QStringLiteral("speed")), this));
    auto *speedRow = new QHBoxLayout;
    speedRow->setSpacing(10);
    m_minLabel = text(TextRole::LabelMedium, 12, QFont::DemiBold, true, 1, this);
    m_maxLabel = text(TextRole::LabelMedium, 12, QFont::DemiBold, true, 1, this);
    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setObjectName(QStringLiteral("speedSlider"));
    // Runs for moves by the reader; refresh() blocks the signal when it places the handle itself.
    // The position is turned into a rate and rounded before it goes to the state.
    connect(m_slider, &QSlider::valueChanged, this, [this](int position) {
        const double value = sliderValue(position);
        setPlainToolTip(m_slider, shortSpeed(m_state.speechRate()) + QLatin1Char('x'));
        m_state.setSpeechRate(quarterRound(value));
    });
    speedRow->addWidget(m_minLabel);
    speedRow->addWidget(m_slider, 1);
    speedRow->addWidget(m_maxLabel);
    column->addLayout(speedRow);
    m_speed = text(TextRole::TitleSmall, 14, QFont::ExtraBold, false, 1, this);
    m_speed->setObjectName(QStringLiteral("speedValue"));
    m_speed->setAlignment(Qt::AlignHCenter);
    column->addWidget(m_speed);

    m_resultPanel = tintPanel(&m_result, this);
    column->addWidget(m_resultPanel);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    m_test = new TextPill(m_l10n.t(QStringLiteral("test")), TextPill::Kind::Filled, [this] { runTest(); }, this);
    m_test->setObjectName(QStringLiteral("ttsTest"));
    m_test->setIcon(QStringLiteral("play_arrow"));
    m_test->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_done = new TextPill(m_l10n.t(QStringLiteral("done")), TextPill::Kind::Filled, [this] { emit closeRequested(); },
                          this);
    m_done->setObjectName(QStringLiteral("ttsDone"));
    m_done->setIcon(QStringLiteral("check"));
    m_done->setSelected(true);
    m_done->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    buttons->addWidget(m_test, 1);
    buttons->addWidget(m_done, 1);
    column->addLayout(buttons);

    auto *adminNote = text(TextRole::BodySmall, 11.5, QFont::Medium, true, 0, this);
    adminNote->setText(m_l10n.t(QStringLiteral("ttsAdminNote")));
    adminNote->setAlignment(Qt::AlignHCenter);
    column->addWidget(adminNote);
    // Spare height, when the sheet is taller than its content, stays below the content.
    column->addStretch(1);

    connect(&state, &AppState::changed, this, [this] { scheduleRefresh(); });
    refresh();
}

QString ReadAloudSettingsSheet::statusText() const { return m_status->text(); }
QString ReadAloudSettingsSheet::speedText() const { return m_speed->text(); }

QList<VoiceTile *> ReadAloudSettingsSheet::voiceTiles() const {
    // Direct children only, so widgets nested deeper aren't taken into account. The list is a
    // snapshot, which lets rebuildVoices() delete tiles while looping over it.
    return m_voices->findChildren<VoiceTile *>(QString(), Qt::FindDirectChildrenOnly);
}

QList<TextPill *> ReadAloudSettingsSheet::dialectChoices() const {
    return m_dialects->findChildren<TextPill *>(QString(), Qt::FindDirectChildrenOnly);
}

// Maps a position evenly onto the range; refresh() holds the inverse. With 0.5 to 2.0 and 6 steps,
// position 3 gives 0.5 + 1.5 * 3 / 6 = 1.25. It divides by the number of steps, so m_min and m_max
// must have been set to a usable range first.
double ReadAloudSettingsSheet::sliderValue(int position) const {
    const int steps = speedSteps(m_min, m_max);
    return m_min + (m_max - m_min) * position / steps;
}

// Posted rather than run at once: a tap on a voice tile can change the state, and a refresh inside
// that tap would delete the very tile still handling it. Several signals before the timer fires
// share one refresh.
void ReadAloudSettingsSheet::scheduleRefresh() {
    if (m_refreshPosted)
        return;
    m_refreshPosted = true;
    QTimer::singleShot(0, this, [this] { refresh(); });
}

void ReadAloudSettingsSheet::refresh() {
    m_refreshPosted = false;
    const std::optional<TtsCatalog> &catalog = m_state.ttsCatalog();
    const std::optional<QString> &error = m_state.ttsCatalogError();

    // Status.
    QString status;
    // Loading comes first, so a reload says so even with a catalogue at hand. After that an error
    // outranks the catalogue, and having no catalogue reads the same as a failed one.
    if (m_state.ttsCatalogLoading())
        status = m_l10n.t(QStringLiteral("loading"));
    else if (!error && catalog && catalog->enabled)
        status = m_l10n.t(QStringLiteral("ready"));
    else if (!error && catalog)
        status = m_l10n.t(QStringLiteral("notConfigured"));
    else
        status = m_l10n.t(QStringLiteral("backendUnavailable"));
    // Loading doesn't enter here: during a reload the icon and tone keep to the catalogue and
    // error held at that moment. The error's own text, when there is one, replaces the status
    // worked out above, even while loading.
    const bool healthy = catalog && catalog->enabled && !error;
    const QColor tone = healthy ? successColor() : warningColor();
    m_status->set(healthy ? QStringLiteral("cloud_done") : QStringLiteral("cloud_off"), error ? *error : status, tone);
    static_cast<TintPanel *>(m_statusPanel)->setTint(tone);
    m_refresh->setLoading(m_state.ttsCatalogLoading());
    m_fallback->setVisible(catalog && catalog->fallback);

    rebuildVoices();
    rebuildDialects();

    // Speed.
    // The slider divides by the range and has one position per quarter, so only a usable range reaches it.
    std::tie(m_min, m_max) = catalog ? TtsCatalog::usableRange(catalog->min, catalog->max)
                                     : std::pair(TtsCatalog::kDefaultMin, TtsCatalog::kDefaultMax);
    const int steps = speedSteps(m_min, m_max);
    const double rate = m_state.speechRate();
    {
        // setRange and setValue can both emit valueChanged. Unblocked, that would send a clamped
        // and rounded rate back to the state as if the reader had chosen it.
        const QSignalBlocker quiet(m_slider);
        m_slider->setRange(0, steps);
        // Clamped for the handle alone; the tooltip and the speed label are given the rate
        // unclamped. With 0.5 to 2.0 and 6 steps, a rate of 1.25 lands on 0.75 / 1.5 * 6 = 3,
        // while a rate of 3 puts the handle at 6.
        const double shown = std::clamp(rate, m_min, m_max);
        m_slider->setValue(int(std::lround((shown - m_min) / (m_max - m_min) * steps)));
    }
    setPlainToolTip(m_slider, shortSpeed(rate) + QLatin1Char('x'));
    m_minLabel->setText(m_l10n.t(QStringLiteral("slow")) + QLatin1Char(' ') + shortSpeed(m_min) + QLatin1Char('x'));
    m_maxLabel->setText(shortSpeed(m_max) + QStringLiteral("x ") + m_l10n.t(QStringLiteral("fast")));
    m_speed->setText(shortSpeed(rate) + QLatin1Char('x'));

    // Test.
    m_resultPanel->setVisible(m_testMessage.has_value());
    if (m_testMessage) {
        const QColor resultTone = m_testFailed ? warningColor() : successColor();
        m_result->set(m_testFailed ? QStringLiteral("error") : QStringLiteral("check_circle"), *m_testMessage,
                      resultTone);
        static_cast<TintPanel *>(m_resultPanel)->setTint(resultTone);
    }
    m_test->setText(m_l10n.t(m_testing ? QStringLiteral("synthesizing") : QStringLiteral("test")));
    m_test->setBusy(m_testing);
}

void ReadAloudSettingsSheet::rebuildVoices() {
    const std::optional<TtsLanguage> language = m_state.currentTtsLanguage();
    const QString current = m_state.currentVoiceKey();
    // The signature joins the current key with each voice's id, label, gender and official flag.
    // For a current key a and one official voice with id a, label Ann and gender female, it reads
    // a|aAnnfemale1. The current key is part of it because a tile can't change its selection.
    QString shape = current;
    if (language)
        for (const TtsVoice &voice : language->voices)
            shape += QLatin1Char('|') + voice.id + voice.label + voice.gender + (voice.official ? u'1' : u'0');
    const bool empty = !language || language->voices.isEmpty();
    m_noVoices->setVisible(empty);
    m_voices->setVisible(!empty);
    // An equal signature skips the rebuild, which keeps the tiles through unrelated state changes
    // such as a new speed. The second half also asks that tiles exist exactly when there are
    // voices.
    if (shape == m_voiceShape && !voiceTiles().isEmpty() == !empty)
        return;
    m_voiceShape = shape;
    // Deleted at once, not later: that takes the tiles out of the layout and the child list, so
    // voiceTiles() finds just the new ones afterwards.
    for (VoiceTile *tile : voiceTiles())
        delete tile;
    if (empty)
        return;
    for (const TtsVoice &voice : language->voices) {
        // The action outlives this loop and the local language value, so it captures its own copy
        // of the id.
        const QString id = voice.id;
        auto *tile = new VoiceTile(id, voice.label, voice.gender == QStringLiteral("male"),
                                   voice.official ? QString() : m_l10n.t(QStringLiteral("multilingual")),
                                   voice.id == current, [this, id] { m_state.selectTtsVoice(id); }, m_voices);
        m_voiceList->addWidget(tile);
    }
}

void ReadAloudSettingsSheet::rebuildDialects() {
    const std::optional<TtsLanguage> language = m_state.currentTtsLanguage();
    const std::optional<TtsDialect> selected = m_state.currentTtsDialect();
    const bool shown = language && !language->dialects.isEmpty();
    m_dialectSection->setVisible(shown);
    QString shape;
    if (shown)
        for (const TtsDialect &dialect : language->dialects)
            shape += QLatin1Char('|') + dialect.id + dialect.label;
    // The selected dialect is left out of this signature, since a pill can change its selection in
    // place; a new choice keeps the pills. An empty shape, as for a language without dialects,
    // clears them.
    if (shape != m_dialectShape) {
        m_dialectShape = shape;
        for (TextPill *choice : dialectChoices())
            delete choice;
        if (shown) {
            for (const TtsDialect &dialect : language->dialects) {
                const QString id = dialect.id;
                auto *choice = new TextPill(dialect.label, TextPill::Kind::Choice,
                                            [this, id] { m_state.selectTtsDialect(id); }, m_dialects);
                choice->setObjectName(QStringLiteral("dialect:") + id);
                choice->setProperty("dialectId", id);
                m_dialects->layout()->addWidget(choice);
            }
        }
    }
    for (TextPill *choice : dialectChoices())
        choice->setSelected(selected && choice->property("dialectId").toString() == selected->id);
}

void ReadAloudSettingsSheet::runTest() {
    // One test at a time: the flag stays up until the coroutine comes back to a living sheet.
    if (m_testing)
        return;
    m_testing = true;
    // Clearing the message makes the refresh below hide the result panel, so an old outcome
    // doesn't stand beside the running test.
    m_testMessage.reset();
    m_testFailed = false;
    refresh();
    m_state.detach(test(QPointer<ReadAloudSettingsSheet>(this), m_state));
}

// Static, with a weak pointer in place of this, because the sheet may be deleted while the
// synthesis is awaited. The state is held by reference and so must outlive the call.
QCoro::Task<void> ReadAloudSettingsSheet::test(QPointer<ReadAloudSettingsSheet> sheet, AppState &state) {
    const L10n l10n(state.language());
    QString message;
    bool failed = false;
    try {
        // Voice, dialect and rate are read as the request is made, so later choices don't affect
        // this run. The audio isn't played here; just its size and cached flag are reported, so
        // 15360 bytes reads as 15.0 KB.
        const TtsAudio audio =
            co_await state.ttsApi().synthesize(l10n.t(QStringLiteral("readAloudSample")), state.language().code(),
                                               state.currentVoiceKey(), state.currentDialectKey(), state.speechRate());
        message = l10n.t(QStringLiteral("synthesisSuccess")) + QStringLiteral(" · ") +
                  QString::number(audio.bytes.size() / 1024.0, 'f', 1) + QStringLiteral(" KB");
        if (audio.cached)
            message += QStringLiteral(" · ") + l10n.t(QStringLiteral("cached"));
    } catch (const TtsApiException &failure) {
        // Failures become the sheet's message instead of leaving the detached task. This type's
        // own text is shown unchanged; other standard exceptions go through backend::failureText.
        failed = true;
        message = failure.message();
    } catch (const std::exception &failure) {
        failed = true;
        message = backend::failureText(failure);
    }
    // The sheet was closed meanwhile, so there is nowhere to show the result and it is dropped.
    if (!sheet)
        co_return;
    sheet->m_testing = false;
    sheet->m_testFailed = failed;
    sheet->m_testMessage = message;
    sheet->refresh();
}

} // namespace listen

void showReadAloudSettings(QWidget *context, AppState &state) {
    // Without a context or an overlay host nothing happens. The sheet is created after this check,
    // so none is left without a place to go.
    OverlayHost *host = context ? OverlayHost::of(context) : nullptr;
    if (!host)
        return;
    auto *sheet = new listen::ReadAloudSettingsSheet(state);
    OverlayOptions options;
    options.maxHeightFraction = 0.92;
    OverlayEntry *entry = host->showSheet(sheet, options);
    QPointer<OverlayEntry> guard(entry);
    // Both the close button and the done pill end up here. The entry is the connection's context,
    // so the link is dropped when the entry is destroyed, and the weak pointer keeps close() from
    // being called on one that is gone.
    QObject::connect(sheet, &listen::ReadAloudSettingsSheet::closeRequested, entry, [guard] {
        if (guard)
            guard->close();
    });
}
