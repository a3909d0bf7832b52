/*
 * Lets the reader switch two-step verification on or off from one widget whose parts are shown or
 * hidden to suit the moment. rebuild() is the single place that chooses the view, from the profile
 * in the application state and the sheet's own pending set-up, busy flag and error. A button click
 * sets the busy flag, rebuilds and detaches a coroutine that awaits the state's request. When the
 * answer arrives, the coroutine first checks that the sheet still exists and is open. A fetched
 * set-up is then kept and shown for confirmation, an accepted code closes the sheet, and a failure
 * is shown with the buttons enabled again.
 */
#include "mfa_sheet.h"

#include "account_page.h"
#include "sheet_parts.h"

#include "core/l10n/l10n.h"
#include "core/models/mfa_setup.h"
#include "core/services/api_exceptions.h"
#include "core/state/app_state.h"
#include "core/widgets/display_context.h"
#include "core/widgets/overlay_host.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

#include <optional>

namespace {

// Selectable plain text; its accessible name is its heading, so that a secret is not read out as the
// control's name.
QLabel *selectableText(const QString &name, const QString &accessibleName, const QFont &font, const QColor &color,
                       QWidget *parent) {
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    // With QLabel's default format, text that looks like markup would be rendered as rich text;
    // plain text shows the service's values character for character.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    label->setFont(font);
    label->setAccessibleName(accessibleName);
    label->setContextMenuPolicy(Qt::DefaultContextMenu);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

class MfaSheet : public QWidget {
public:
    // Creates the widgets of every view at once. Labels and button texts are set here only; later
    // changes to the hint, the set-up values and the error go through rebuild().
    explicit MfaSheet(AppState &state) : m_state(state), m_l10n(state.language()) {
        setObjectName(QStringLiteral("mfaSheet"));
        const AppTheme &theme = display::theme();
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 4);
        column->setSpacing(0);

        auto *title = new TextBlock(TextRole::HeadlineSmall, TextBlock::Tone::Strong, QFont::ExtraBold, this);
        title->setText(m_l10n.t(QStringLiteral("mfaSettingsTitle")));
        column->addWidget(title);
        column->addSpacing(12);

        m_hint = new TextBlock(TextRole::BodyMedium, TextBlock::Tone::Grey, -1, this);
        m_hint->setObjectName(QStringLiteral("mfaHint"));
        column->addWidget(m_hint);

        // The set-up in progress.
        m_setup = new QWidget(this);
        auto *setup = new QVBoxLayout(m_setup);
        setup->setContentsMargins(0, 0, 0, 0);
        setup->setSpacing(6);
        auto *secretHint = new TextBlock(TextRole::LabelLarge, TextBlock::Tone::Grey, QFont::DemiBold, m_setup);
        secretHint->setText(m_l10n.t(QStringLiteral("mfaSecretHint")));
        setup->addWidget(secretHint);
        QFont secretFont = display::fontAt(TextRole::TitleLarge, 22, QFont::Bold);
        secretFont.setLetterSpacing(QFont::AbsoluteSpacing, 2.5);
        m_secret = selectableText(QStringLiteral("mfaSecret"), secretHint->text(), secretFont,
                                  display::strongText(theme), m_setup);
        setup->addWidget(m_secret);
        m_link = selectableText(QStringLiteral("mfaLink"), secretHint->text(),
                                display::fontAt(TextRole::BodySmall, 11.5), display::grey(theme), m_setup);
        setup->addWidget(m_link);
        setup->addSpacing(10);
        auto *recoveryHint = new TextBlock(TextRole::LabelLarge, TextBlock::Tone::Grey, QFont::DemiBold, m_setup);
        recoveryHint->setText(m_l10n.t(QStringLiteral("mfaRecoveryHint")));
        setup->addWidget(recoveryHint);
        QFont codesFont = display::fontAt(TextRole::BodyMedium, 14, QFont::DemiBold);
        codesFont.setStyleHint(QFont::Monospace);
        m_recovery = selectableText(QStringLiteral("mfaRecoveryCodes"), recoveryHint->text(), codesFont,
                                    display::strongText(theme), m_setup);
        setup->addWidget(m_recovery);
        column->addWidget(m_setup);

        m_code = new QLineEdit(this);
        m_code->setObjectName(QStringLiteral("mfaCode"));
        m_code->setPlaceholderText(m_l10n.t(QStringLiteral("mfaCode")));
        m_code->setAccessibleName(m_l10n.t(QStringLiteral("mfaCode")));
        // Recovery codes are not digits only: the keypad is a hint, not a filter.
        m_code->setInputMethodHints(Qt::ImhPreferNumbers);
        accountsheet::markSensitive(m_code);
        // The gap is a widget rather than layout spacing so that rebuild() can hide it together
        // with the code field; fixed spacing would leave 14 empty pixels in the view that has no
        // field.
        m_codeGap = new QWidget(this);
        m_codeGap->setFixedHeight(14);
        column->addWidget(m_codeGap);
        column->addWidget(m_code);

        column->addSpacing(14);
        m_disable = new SheetButton(QStringLiteral("mfaDisable"), theme.colors().error, false, this);
        m_disable->setText(m_l10n.t(QStringLiteral("mfaDisable")));
        m_setUp = new SheetButton(QStringLiteral("mfaSetUp"), display::brandBlue(), false, this);
        m_setUp->setText(m_l10n.t(QStringLiteral("mfaSetUp")));
        m_confirm = new SheetButton(QStringLiteral("mfaConfirm"), display::brandBlue(), false, this);
        m_confirm->setText(m_l10n.t(QStringLiteral("mfaConfirm")));
        // All three buttons sit in the column, but rebuild() leaves just one of them unhidden at a
        // time.
        for (SheetButton *button : {m_disable, m_setUp, m_confirm})
            column->addWidget(button);

        m_error = new TextBlock(TextRole::BodyMedium, TextBlock::Tone::Error, -1, this);
        m_error->setObjectName(QStringLiteral("mfaSheetError"));
        m_errorGap = new QWidget(this);
        m_errorGap->setFixedHeight(12);
        column->addWidget(m_errorGap);
        column->addWidget(m_error);

        connect(m_setUp, &QPushButton::clicked, this, [this] { start(); });
        connect(m_confirm, &QPushButton::clicked, this, [this] { change(false); });
        connect(m_disable, &QPushButton::clicked, this, [this] { change(true); });

        // Has to come last: rebuild() uses the member widgets, whose pointers have no value until
        // the lines above have assigned them.
        rebuild();
    }

    // The overlay entry comes into being when the sheet is opened, after construction, so it is
    // handed over separately.
    void setEntry(OverlayEntry *entry) { m_entry = entry; }

private:
    bool isOpen() const { return accountsheet::isOpen(m_entry); }

    // Chooses the view again: the profile as it is now, and the set-up in hand.
    void rebuild() {
        // Without a profile the reader counts as not enabled, so the set-up view is offered.
        const bool enabled = m_state.profile() && m_state.profile()->mfaEnabled;
        // An enabled profile wins over a set-up in hand. For example, with mfaEnabled false and
        // nothing pending, the hint and the set-up button show; once a set-up is pending, the
        // secret, link, recovery codes, code field and confirm button replace them; with
        // mfaEnabled true, the hint, code field and disable button show whatever is pending.
        const bool settingUp = !enabled && m_pending.has_value();
        if (enabled)
            m_hint->setText(m_l10n.t(QStringLiteral("mfaEnabledHint")));
        else if (!settingUp)
            m_hint->setText(m_l10n.t(QStringLiteral("mfaSetUpHint")));
        // The hint is hidden during a set-up, which is why its text is not chosen for that case
        // above.
        m_hint->setVisible(!settingUp);
        m_setup->setVisible(settingUp);
        if (settingUp) {
            m_secret->setText(m_pending->secret);
            m_link->setText(m_pending->otpauthUri);
            m_recovery->setText(m_pending->recoveryCodes.join(QStringLiteral("  ")));
        }
        m_code->setVisible(enabled || settingUp);
        m_codeGap->setVisible(enabled || settingUp);
        m_disable->setVisible(enabled);
        m_setUp->setVisible(!enabled && !settingUp);
        m_confirm->setVisible(settingUp);
        for (SheetButton *button : {m_disable, m_setUp, m_confirm}) {
            button->setEnabled(!m_busy);
            // isVisible() reads the visibility set a few lines up, so this loop must stay below
            // those calls; otherwise the busy mark would go to the button of the previous view.
            button->setBusy(m_busy && button->isVisible());
        }
        m_error->setText(m_errorText.value_or(QString()));
        // Visibility follows whether an error is held, not whether its text is empty, so an empty
        // message still counts as a failure.
        m_error->setVisible(m_errorText.has_value());
        m_errorGap->setVisible(m_errorText.has_value());
    }

    // Fetches a new set-up. The busy flag is shared with change(), so the sheet runs one request
    // at a time, whichever button started it.
    void start() {
        if (m_busy)
            return;
        m_busy = true;
        m_errorText.reset();
        rebuild();
        m_state.detach(runStart(QPointer<MfaSheet>(this), m_state));
    }

    // Static, with the sheet held by QPointer, because the sheet can be destroyed while the
    // request runs: the pointer then reads null, whereas a captured `this` would dangle. The state
    // is passed on its own so that the coroutine does not need the sheet to reach it.
    static QCoro::Task<void> runStart(QPointer<MfaSheet> self, AppState &state) {
        std::optional<MfaSetup> setup;
        std::optional<QString> failure;
        try {
            setup = co_await state.beginMfaSetup();
        } catch (const std::exception &error) {
            failure = backend::failureText(error);
        } catch (...) {
            // Something thrown that is not a std::exception has no text to show, but the optional
            // must still be filled to mark the failure.
            failure = QString();
        }
        // The null test must come first, since isOpen() is called through the pointer. A set-up
        // that arrives after closing is dropped here.
        if (!self || !self->isOpen())
            co_return;
        // On failure m_pending is left as it was, so the set-up button comes back and the reader
        // can try again.
        if (setup)
            self->m_pending = std::move(setup);
        self->m_errorText = failure;
        self->m_busy = false;
        self->rebuild();
    }

    // Confirms the set-up or switches two-step verification off with the code as typed; the service judges it.
    void change(bool disable) {
        if (m_busy)
            return;
        m_busy = true;
        m_errorText.reset();
        rebuild();
        // The text is read at the moment of the click and handed over by value. The field stays
        // editable during the request, and later typing does not alter what was sent.
        m_state.detach(runChange(QPointer<MfaSheet>(this), m_state, disable, m_code->text()));
    }

    static QCoro::Task<void> runChange(QPointer<MfaSheet> self, AppState &state, bool disable, QString code) {
        // Stays empty when the service accepts the code; a value means the change failed.
        std::optional<QString> failure;
        if (disable)
            failure = co_await backend::failureOf(state.disableMfa(std::move(code)));
        else
            failure = co_await backend::failureOf(state.confirmMfa(std::move(code)));
        if (!self || !self->isOpen())
            co_return;
        if (!failure) {
            // m_busy is left set on success, so a further click before the sheet is gone cannot
            // start a second request.
            self->m_entry->close();
            co_return;
        }
        // A rejected code keeps both the pending set-up and the typed text, so the reader can
        // correct the code without fetching a new secret.
        self->m_errorText = failure;
        self->m_busy = false;
        self->rebuild();
    }

    AppState &m_state;
    L10n m_l10n;
    // A QPointer, so it reads null once the overlay has destroyed the entry.
    QPointer<OverlayEntry> m_entry;
    std::optional<MfaSetup> m_pending;
    std::optional<QString> m_errorText;
    bool m_busy = false;

    TextBlock *m_hint;
    QWidget *m_setup;
    QLabel *m_secret, *m_link, *m_recovery;
    QLineEdit *m_code;
    QWidget *m_codeGap;
    SheetButton *m_disable, *m_setUp, *m_confirm;
    TextBlock *m_error;
    QWidget *m_errorGap;
};

} // namespace

// Builds the sheet first and opens it second. The entry is passed on only if opening produced one.
void showMfaSettingsSheet(QWidget *context, AppState &state) {
    auto *sheet = new MfaSheet(state);
    OverlayOptions options;
    options.maxWidth = 560;
    if (OverlayEntry *entry = accountsheet::openSheet(context, sheet, options))
        sheet->setEntry(entry);
}
