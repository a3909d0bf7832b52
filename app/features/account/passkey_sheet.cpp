/*
 * Shows the account's passkeys as painted rows in a bottom sheet and lets the reader add this
 * device or remove a row. The sheet is built with a spinner, and the first read starts once its
 * overlay entry is known. Taps set a shared busy flag, run one change on the state and then read
 * the list again, so the rows come from what the state returns and not from the tap. Each
 * coroutine holds the sheet weakly and checks that it is still open after every wait.
 * refreshView() turns the list, the error and the busy flag into visible widgets.
 */
#include "passkey_sheet.h"

#include "account_page.h"
#include "sheet_parts.h"

#include "core/l10n/l10n.h"
#include "core/models/passkey_records.h"
#include "core/services/api_exceptions.h"
#include "core/state/app_state.h"
#include "core/widgets/display_context.h"
#include "core/widgets/icons.h"
#include "core/widgets/overlay_host.h"
#include "core/widgets/soft_icon_button.h"
#include "core/widgets/text_painter.h"

#include <QDateTime>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <optional>

namespace passkeys {

QString createdDateText(const QDateTime &createdAt) {
    const QDate day = createdAt.date();
    // arg() pads nothing here, so the 7th of March ends in "-3-7". An invalid time has year, month
    // and day 0 and gives "0-0-0".
    return QStringLiteral("%1-%2-%3").arg(day.year()).arg(day.month()).arg(day.day());
}

} // namespace passkeys

namespace {

constexpr int kRowHeight = 64;

// One passkey: the fingerprint, its name and the day it was made, and the delete button at the end.
class PasskeyRow : public QWidget {
public:
    PasskeyRow(const PasskeyInfo &passkey, const QString &created, std::function<void()> onDelete, QWidget *parent)
        : QWidget(parent), m_name(passkey.name), m_created(created) {
        setObjectName(QStringLiteral("passkeyRow:%1").arg(passkey.id));
        setProperty("name", passkey.name);
        setProperty("created", created);
        setFixedHeight(kRowHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The callback moves into the button, so the row knows nothing of the sheet or the state
        // behind a tap.
        m_delete = new SoftIconButton(
            {.icon = QStringLiteral("delete"), .size = 38, .color = display::theme().colors().error},
            std::move(onDelete), this);
        m_delete->setObjectName(QStringLiteral("passkeyDelete"));
    }

    SoftIconButton *deleteButton() const { return m_delete; }

protected:
    void resizeEvent(QResizeEvent *) override {
        const int size = m_delete->sizeHint().width();
        // The button sits 12 from the right edge and is centred in the row. In a row 400 wide and
        // 64 high, a button of 38 lands at x 350, y 13.
        m_delete->setGeometry(width() - 12 - size, (height() - size) / 2, size, size);
    }

    void paintEvent(QPaintEvent *) override {
        const AppTheme &theme = display::theme();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        theme.paintRoundedBox(&painter, r, 14, theme.card().color, theme.colors().line, 1);
        const QRectF disc(14, (height() - 38) / 2.0, 38, 38);
        theme.paintRoundedBox(&painter, disc, 19, display::withAlpha(display::brandBlue(), 0.1));
        Icons::paint(&painter, disc.adjusted(9, 9, -9, -9), QStringLiteral("fingerprint"), display::brandBlue());
        const qreal x = disc.right() + 12;
        // The texts end 8 before the delete button. The disc ends at 52, so x is 64, and a row of
        // 400 with a button of 38 leaves 400 - 64 - 12 - 38 - 8 = 278. The floor of 20 keeps the
        // width positive in a very narrow row.
        const qreal w = std::max<qreal>(20, width() - x - 12 - m_delete->width() - 8);
        TextPainter name(m_name, display::styleAt(TextRole::TitleSmall, 15, QFont::Bold, 1.25,
                                                  display::strongText(theme)));
        name.setMaxLines(1);
        TextPainter created(m_created, display::styleAt(TextRole::BodySmall, 12, -1, 1.25, display::grey(theme)));
        created.setMaxLines(1);
        const qreal gap = 3;
        const qreal block = name.heightForWidth(w) + gap + created.heightForWidth(w);
        const qreal top = (height() - block) / 2;
        name.paint(&painter, QPointF(x, top), w);
        created.paint(&painter, QPointF(x, top + name.heightForWidth(w) + gap), w);
    }

private:
    QString m_name;
    QString m_created;
    SoftIconButton *m_delete;
};

class PasskeySheet : public QWidget {
public:
    explicit PasskeySheet(AppState &state) : m_state(state), m_l10n(state.language()) {
        setObjectName(QStringLiteral("passkeySheet"));
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 4);
        column->setSpacing(0);
        auto *title = new TextBlock(TextRole::HeadlineSmall, TextBlock::Tone::Strong, QFont::ExtraBold, this);
        title->setText(m_l10n.t(QStringLiteral("passkeyTitle")));
        column->addWidget(title);
        column->addSpacing(8);
        auto *hint = new TextBlock(TextRole::BodyMedium, TextBlock::Tone::Grey, -1, this);
        hint->setText(m_l10n.t(QStringLiteral("passkeyManageHint")));
        column->addWidget(hint);
        column->addSpacing(16);

        m_spinner = new Spinner(32, this);
        m_spinner->setObjectName(QStringLiteral("passkeySpinner"));
        column->addWidget(m_spinner, 0, Qt::AlignHCenter);
        m_empty = new TextBlock(TextRole::BodyMedium, TextBlock::Tone::Grey, -1, this);
        m_empty->setObjectName(QStringLiteral("passkeyEmpty"));
        m_empty->setText(m_l10n.t(QStringLiteral("passkeyEmpty")));
        column->addWidget(m_empty);
        m_rows = new QWidget(this);
        m_rowsLayout = new QVBoxLayout(m_rows);
        m_rowsLayout->setContentsMargins(0, 0, 0, 0);
        m_rowsLayout->setSpacing(8);
        column->addWidget(m_rows);

        // The gap is a widget and not layout spacing, so that refreshView() can hide it together
        // with the error and leave no empty strip.
        m_errorGap = new QWidget(this);
        m_errorGap->setFixedHeight(12);
        column->addWidget(m_errorGap);
        m_error = new TextBlock(TextRole::BodyMedium, TextBlock::Tone::Error, -1, this);
        m_error->setObjectName(QStringLiteral("passkeyError"));
        column->addWidget(m_error);
        column->addSpacing(16);
        m_add = new SheetButton(QStringLiteral("passkeyAdd"), display::brandBlue(), false, this);
        m_add->setText(m_l10n.t(QStringLiteral("passkeyAdd")));
        column->addWidget(m_add);
        connect(m_add, &QPushButton::clicked, this, [this] { add(); });

        refreshView();
    }

    void setEntry(OverlayEntry *entry) {
        // The entry must be stored before the load starts: runLoad() drops its result unless
        // isOpen() holds, and that is judged from this entry.
        m_entry = entry;
        m_state.detach(runLoad(QPointer<PasskeySheet>(this), m_state));
    }

private:
    bool isOpen() const { return accountsheet::isOpen(m_entry); }

    void setList(QList<PasskeyInfo> list) {
        m_list = std::move(list);
        // Taking an item out of a layout hands it to the caller but leaves its widget alive, so
        // both are deleted. The old rows are gone at once, and refreshView() then finds just the
        // new ones.
        while (QLayoutItem *item = m_rowsLayout->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        for (const PasskeyInfo &passkey : *m_list) {
            // The id is copied for the callback, because the list element is replaced by the next
            // read.
            const qint64 id = passkey.id;
            const QString created =
                m_l10n.t(QStringLiteral("passkeyCreated"), {{QStringLiteral("date"), passkeys::createdDateText(passkey.createdAt)}});
            auto *row = new PasskeyRow(passkey, created, [this, id] { remove(id); }, m_rows);
            m_rowsLayout->addWidget(row);
        }
    }

    // No list yet shows the spinner, an empty list shows the note and a filled one shows the rows.
    // It must run after each change of m_list, m_errorText or m_busy, since the setters do not
    // touch the widgets' visibility.
    void refreshView() {
        m_spinner->setVisible(!m_list.has_value());
        m_empty->setVisible(m_list && m_list->isEmpty());
        m_rows->setVisible(m_list && !m_list->isEmpty());
        // This treats the direct children of m_rows as rows, so nothing but PasskeyRow may be
        // parented there.
        for (PasskeyRow *row : m_rows->findChildren<PasskeyRow *>(Qt::FindDirectChildrenOnly))
            row->deleteButton()->setEnabled(!m_busy);
        m_add->setEnabled(!m_busy);
        // Adding and removing share one busy flag, so this button shows the busy look during a
        // removal too.
        m_add->setBusy(m_busy);
        m_error->setText(m_errorText.value_or(QString()));
        m_error->setVisible(m_errorText.has_value());
        m_errorGap->setVisible(m_errorText.has_value());
    }

    // Reads the list again; it does not touch the busy flag, and a failure keeps the list as it was.
    static QCoro::Task<void> runLoad(QPointer<PasskeySheet> self, AppState &state) {
        std::optional<QList<PasskeyInfo>> list;
        std::optional<QString> failure;
        try {
            list = co_await state.listPasskeys();
        } catch (const std::exception &error) {
            failure = backend::failureText(error);
        } catch (...) {
            // A failure without a readable text still counts as one: the optional holds an empty
            // string and not nothing.
            failure = QString();
        }
        // The sheet may have been destroyed or closed during the wait. The weak pointer is tested
        // first, because isOpen() needs a living sheet.
        if (!self || !self->isOpen())
            co_return;
        if (list)
            self->setList(std::move(*list));
        else
            self->m_errorText = failure;
        self->refreshView();
    }

    void add() {
        if (m_busy)
            return;
        // The flag is set before the coroutine starts, so a second tap on this or on a row's
        // delete button returns early until runChange() clears it.
        m_busy = true;
        m_errorText.reset();
        refreshView();
        m_state.detach(runChange(QPointer<PasskeySheet>(this), m_state, std::nullopt));
    }

    void remove(qint64 id) {
        if (m_busy)
            return;
        m_busy = true;
        m_errorText.reset();
        refreshView();
        m_state.detach(runChange(QPointer<PasskeySheet>(this), m_state, id));
    }

    // Adds this device (no id) or removes the passkey `id`, then reads the list again.
    static QCoro::Task<void> runChange(QPointer<PasskeySheet> self, AppState &state, std::optional<qint64> id) {
        // The state comes in as its own parameter because `self` may be null by the time a wait
        // ends.
        std::optional<QString> failure;
        if (id)
            failure = co_await backend::failureOf(state.deletePasskey(*id));
        else
            failure = co_await backend::failureOf(state.addPasskey());
        if (!self || !self->isOpen())
            co_return;
        // The list is read again only after a successful change. After a failed one the old rows
        // stay, with the error below them.
        if (!failure)
            co_await runLoad(self, state);
        else
            self->m_errorText = failure;
        // runLoad() waits as well, so the check made before it no longer holds here.
        if (!self || !self->isOpen())
            co_return;
        // The flag is cleared after the second read, so the buttons stay disabled until the rows
        // match the change.
        self->m_busy = false;
        self->refreshView();
    }

    AppState &m_state;
    L10n m_l10n;
    QPointer<OverlayEntry> m_entry;
    // Empty until the first successful read, which is different from a list with no passkeys in
    // it.
    std::optional<QList<PasskeyInfo>> m_list;
    std::optional<QString> m_errorText;
    bool m_busy = false;

    Spinner *m_spinner;
    TextBlock *m_empty;
    QWidget *m_rows;
    QVBoxLayout *m_rowsLayout;
    QWidget *m_errorGap;
    TextBlock *m_error;
    SheetButton *m_add;
};

} // namespace

void showPasskeySettingsSheet(QWidget *context, AppState &state) {
    auto *sheet = new PasskeySheet(state);
    OverlayOptions options;
    options.maxWidth = 560;
    // Without an entry no read starts, because setEntry() is what begins it.
    if (OverlayEntry *entry = accountsheet::openSheet(context, sheet, options))
        sheet->setEntry(entry);
}
