/*
 * Shows the channels, tags and custom tags in the state's interests as wrapping chips, with a form
 * for adding a custom tag. The application state holds the data: refresh() copies its snapshot
 * into the three chip lists, and setChips() drops a list that equals the one shown. A chip's
 * remove button only emits the slug; the page turns that into a detached state change, and the
 * chip goes when a later refresh brings a list without it. Creating a tag runs as a coroutine that
 * may outlive the page, so it reaches the page through a guarded pointer. The drawing, hit testing
 * and height of the chips all rest on the one layout() routine and must agree with it.
 */
#include "interests_screen.h"

#include "core/state/app_state.h"
#include "core/l10n/l10n.h"
#include "core/widgets/display_context.h"
#include "core/widgets/icons.h"
#include "core/widgets/page_bar.h"
#include "core/widgets/page_stack.h"
#include "core/widgets/theme_controller.h"

#include <QEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Horizontal measures of a chip. A plain chip ends with 14 after its label; a removable one ends
// with 4 + 24 + 5 = 33, which holds the gap, the button and the margin behind it.
constexpr qreal kChipPadding = 14;
constexpr qreal kRemoveSize = 24;
constexpr qreal kRemoveGap = 4;
constexpr qreal kRemoveEnd = 5;

// The keywords input: split at every comma, each piece trimmed, empty pieces left out; order and
// repetitions as typed.
QStringList splitKeywords(const QString &text) {
    // " a, ,b,a" gives "a", "b", "a". Empty input splits into one empty piece and so gives an
    // empty list. Only the ASCII comma separates.
    QStringList keywords;
    for (const QString &piece : text.split(QLatin1Char(','))) {
        const QString word = piece.trimmed();
        if (!word.isEmpty())
            keywords.append(word);
    }
    return keywords;
}

} // namespace

// ---- InterestChips ----

InterestChips::InterestChips(QWidget *parent) : PaintedList(parent) {
    // Without the height-for-width flag the parent layout would not ask heightForWidth(), and rows
    // that wrap at a narrow width would get no room.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    if (ThemeController *theme = ThemeController::instance())
        connect(theme, &ThemeController::themeChanged, this, [this] {
            restyle();
            invalidate();
        });
}

// Replaces the chips. A page refresh passes its lists again even when nothing in them changed, so
// an equal list returns early and keeps the measured labels and the layout. Order counts in the
// comparison, and so does the removable flag, since it changes each chip's width.
void InterestChips::setChips(const QList<Chip> &chips, bool removable) {
    bool same = removable == m_removable && size_t(chips.size()) == m_chips.size();
    // Testing `same` first keeps the index in range: with different sizes the loop never starts.
    for (qsizetype i = 0; same && i < chips.size(); ++i)
        same = chips[i].label == m_chips[size_t(i)].label.text() && chips[i].slug == m_chips[size_t(i)].slug;
    if (same)
        return;
    m_removable = removable;
    m_chips.clear();
    m_chips.reserve(size_t(chips.size()));
    for (const Chip &chip : chips) {
        Item item;
        item.label.setText(chip.label);
        item.label.setMaxLines(1);
        item.slug = chip.slug;
        m_chips.push_back(std::move(item));
    }
    // The new labels have no style yet, and their width depends on it, so restyle() comes before
    // invalidate() has the chips laid out again.
    itemsChanged();
    restyle();
    invalidate();
}

// Changes the labels' natural widths, so each caller follows it with invalidate().
void InterestChips::restyle() {
    const AppTheme &theme = display::theme();
    TextStyle style = theme.textStyle(TextRole::LabelLarge);
    style.color = display::strongText(theme);
    for (Item &item : m_chips)
        item.label.setStyle(style);
}

void InterestChips::invalidate() {
    // No widget is -1 wide, so the next chipRect() must lay out again. updateGeometry() is needed
    // besides the repaint because the number of rows, and with it the height, may have changed.
    m_rectsWidth = -1;
    updateGeometry();
    update();
}

// A label 50.2 wide makes a removable chip of 14 + 50.2 + 33 = 97.2, rounded up to 98, and a plain
// one of 78.2, rounded up to 79. Rounding up keeps the label from being cut by a fraction; the cap
// keeps a long label within the row.
qreal InterestChips::chipWidth(const Item &item, qreal available) const {
    const qreal end = m_removable ? kRemoveGap + kRemoveSize + kRemoveEnd : kChipPadding;
    return std::min(available, std::ceil(kChipPadding + item.label.naturalWidth() + end));
}

// Fills rows from the left, in item order. At width 300 with a spacing of 8, chips of 120, 120 and
// 100 start at 0, 128 and 256; as 256 + 100 passes 300, the third moves to the start of the next
// row.
std::vector<QRectF> InterestChips::layout(qreal width) const {
    std::vector<QRectF> rects;
    rects.reserve(m_chips.size());
    qreal x = 0;
    qreal y = 0;
    for (const Item &item : m_chips) {
        const qreal w = chipWidth(item, width);
        if (x > 0 && x + w > width) {
            x = 0;
            y += chipHeight + spacing;
        }
        rects.emplace_back(x, y, w, chipHeight);
        x += w + spacing;
    }
    return rects;
}

QRectF InterestChips::chipRect(int index) const {
    if (index < 0 || index >= count())
        return QRectF();
    // The cache is keyed by width, so a resize needs no handler of its own: the first request at
    // the new width lays out again.
    if (m_rectsWidth != width()) {
        m_rects = layout(width());
        m_rectsWidth = width();
    }
    return m_rects[size_t(index)];
}

QRectF InterestChips::removeRect(int index) const {
    if (!m_removable)
        return QRectF();
    const QRectF chip = chipRect(index);
    if (chip.isNull())
        return QRectF();
    // Measured from the chip's right edge, matching the room chipWidth() reserved: in a chip 98
    // wide the button spans 69 to 93.
    return QRectF(chip.right() - kRemoveEnd - kRemoveSize, chip.center().y() - kRemoveSize / 2, kRemoveSize,
                  kRemoveSize);
}

int InterestChips::removeAt(const QPointF &position) const {
    for (int i = 0; i < count(); ++i) {
        // A little more than the drawn circle counts, as with any small button.
        if (removeRect(i).adjusted(-3, -3, 3, 3).contains(position))
            return i;
    }
    return -1;
}

// Lays out afresh instead of using the cached rectangles, because a parent layout may ask about
// widths the widget does not have.
int InterestChips::heightForWidth(int width) const {
    if (m_chips.empty())
        return 0;
    // The empty case has returned above, so back() is valid. Rows only move down, so the last
    // chip's bottom is the height of the whole list.
    const std::vector<QRectF> rects = layout(std::max(1, width));
    return int(std::ceil(rects.back().bottom()));
}

QSize InterestChips::sizeHint() const {
    // A widget that is still narrow would otherwise hint at a tall stack of rows.
    const int w = std::max(width(), 360);
    return QSize(w, heightForWidth(w));
}

QSize InterestChips::minimumSizeHint() const {
    // Asks for one row at least, or no height when there are no chips.
    return QSize(80, m_chips.empty() ? 0 : int(chipHeight));
}

void InterestChips::paintList(QPainter *painterPointer, const QRect &) {
    QPainter &painter = *painterPointer;
    const AppTheme &theme = display::theme();
    const QColor grey = display::grey(theme);
    for (int i = 0; i < count(); ++i) {
        const QRectF chip = chipRect(i);
        theme.paintRoundedBox(&painter, chip, chipHeight / 2, theme.colors().chip, theme.colors().line, 1);
        const qreal end = m_removable ? kRemoveGap + kRemoveSize + kRemoveEnd : kChipPadding;
        // Leaves out the same end as chipWidth(), so the label stops before the button. The floor
        // of 1 keeps the width positive when a chip was capped very narrow.
        const QRectF text(chip.left() + kChipPadding, chip.top(),
                          std::max<qreal>(1, chip.width() - kChipPadding - end), chip.height());
        m_chips[size_t(i)].label.paint(&painter, text, Qt::AlignVCenter);
        if (!m_removable)
            continue;
        const QRectF button = removeRect(i);
        if (isHovered(i)) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(display::withAlpha(grey, 0.2));
            painter.drawEllipse(button);
        }
        Icons::paint(&painter, button.adjusted(4, 4, -4, -4), QStringLiteral("close"),
                     isHovered(i) ? display::strongText(theme) : grey);
    }
}

// The button is the target, not the whole chip: a point on the label gives an empty hit. The index
// is the chip's, which is what paintList(), stopName() and activate() rely on.
PaintedList::Hit InterestChips::hitAt(const QPointF &position) const {
    const int index = removeAt(position);
    return index >= 0 ? Hit{index, 0} : Hit{};
}

// Adds the chip's label, since the buttons would otherwise all bear the same name.
QString InterestChips::stopName(const Hit &stop) const {
    return L10n(display::languageOf(this)).t(QStringLiteral("remove")) + QStringLiteral(": ") + labelAt(stop.index);
}

// Leaves the list untouched, so a refused removal needs no undoing here.
void InterestChips::activate(const Hit &hit) {
    emit removeRequested(slugAt(hit.index));
}

void InterestChips::changeEvent(QEvent *event) {
    // restyle() sets the labels' styles and not the widget's own font or palette, so it does not
    // bring this event about again.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange) {
        restyle();
        invalidate();
    }
    PaintedList::changeEvent(event);
}

// ---- MyInterestsScreen ----

MyInterestsScreen::MyInterestsScreen(AppState &state, QWidget *parent)
    : AccountPage(state, QStringLiteral("interestsScreen"), parent) {
    QWidget *column = body();
    QVBoxLayout *layout = bodyLayout();
    const auto text = [column](TextRole role, TextBlock::Tone tone, int weight = -1) {
        return new TextBlock(role, tone, weight, column);
    };

    m_loginHint = text(TextRole::BodyMedium, TextBlock::Tone::Grey);
    m_loginHint->setObjectName(QStringLiteral("loginHint"));
    layout->addWidget(m_loginHint);
    m_progress = new ThinProgressBar(column);
    layout->addWidget(m_progress);
    m_error = text(TextRole::BodyMedium, TextBlock::Tone::Error);
    m_error->setObjectName(QStringLiteral("interestsError"));
    layout->addWidget(m_error);

    // Takes the member pointers by reference and fills them in. Widgets join the column as they
    // are made, so the order of these calls is the order on the page.
    const auto section = [&](TextBlock *&heading, InterestChips *&chips, const QString &name) {
        layout->addSpacing(18);
        heading = text(TextRole::TitleMedium, TextBlock::Tone::Strong, QFont::Bold);
        layout->addWidget(heading);
        layout->addSpacing(10);
        chips = new InterestChips(column);
        chips->setObjectName(name);
        layout->addWidget(chips);
    };
    section(m_channelsHeading, m_channels, QStringLiteral("channelChips"));
    // Stands in for the chips when there are none; refresh() shows one or the other, never both.
    m_noChannels = text(TextRole::BodyMedium, TextBlock::Tone::Grey);
    layout->addWidget(m_noChannels);
    section(m_tagsHeading, m_tags, QStringLiteral("tagChips"));
    m_noTags = text(TextRole::BodyMedium, TextBlock::Tone::Grey);
    layout->addWidget(m_noTags);
    section(m_customHeading, m_custom, QStringLiteral("customTagChips"));

    const auto input = [&](TextBlock *&label, QLineEdit *&edit, const QString &name) {
        layout->addSpacing(16);
        label = text(TextRole::LabelLarge, TextBlock::Tone::Strong, QFont::DemiBold);
        layout->addWidget(label);
        layout->addSpacing(8);
        edit = new QLineEdit(column);
        edit->setObjectName(name);
        edit->setClearButtonEnabled(false);
        layout->addWidget(edit);
    };
    // Adds to the 16 that input() puts before its label, setting the form 22 below the chips.
    layout->addSpacing(6);
    input(m_nameLabel, m_name, QStringLiteral("tagName"));
    input(m_keywordsLabel, m_keywords, QStringLiteral("tagKeywords"));

    layout->addSpacing(18);
    m_create = new QPushButton(column);
    m_create->setObjectName(QStringLiteral("createTag"));
    m_create->setCursor(Qt::PointingHandCursor);
    m_create->setMinimumWidth(140);
    connect(m_create, &QPushButton::clicked, this, &MyInterestsScreen::create);
    layout->addWidget(m_create, 0, Qt::AlignLeft);

    layout->addSpacing(18);
    m_note = text(TextRole::BodySmall, TextBlock::Tone::Grey);
    layout->addWidget(m_note);
    // Takes up the spare height, so the column stays packed at the top.
    layout->addStretch(1);

    // The new snapshot, or the refusal in the error line, arrives through the state.
    connect(m_channels, &InterestChips::removeRequested, this, [this](const QString &slug) {
        m_state.detach(accountpage::discardAnswer(m_state.toggleChannelFollow(slug)));
    });
    // The slug identifies the tag; the label would not do, as refresh() puts a sign in front of
    // the name.
    connect(m_tags, &InterestChips::removeRequested, this, [this](const QString &slug) {
        m_state.detach(accountpage::discardAnswer(m_state.toggleTagFollow(slug)));
    });
    connect(m_custom, &InterestChips::removeRequested, this, [this](const QString &slug) {
        m_state.detach(accountpage::discardAnswer(m_state.deleteCustomTag(slug)));
    });

    // Has to stay last, because refresh() writes to the widgets created above.
    refreshNow();
}

bool MyInterestsScreen::signedIn() const {
    return m_state.profile().has_value();
}

// The constructor has already shown what the state held; this asks for newer data in the
// background. The task is detached, so nobody here could catch its failure.
void MyInterestsScreen::firstShown() {
    m_state.detach(accountpage::swallowFailures(m_state.refreshInterests()));
}

// Sets every text again, so a change of language is followed, but leaves what was typed into the
// two fields alone.
void MyInterestsScreen::refresh() {
    const L10n l10n(m_state.language());
    const bool in = signedIn();
    const InterestsSnapshot &interests = m_state.interests();

    bar()->setTitle(l10n.t(QStringLiteral("miTitle")));
    m_loginHint->setText(l10n.t(QStringLiteral("miLoginHint")));
    m_loginHint->setVisible(!in);
    m_progress->setVisible(m_state.interestsLoading());
    const std::optional<QString> &error = m_state.interestsError();
    m_error->setText(error.value_or(QString()));
    m_error->setVisible(error.has_value());

    m_channelsHeading->setText(l10n.t(QStringLiteral("miChannels")));
    QList<InterestChips::Chip> channels;
    for (const InterestChannel &channel : interests.channels)
        channels.append({channel.name, channel.slug});
    // Signed out, the chips are drawn without remove buttons. Signing in alters the flag alone,
    // which is enough for setChips() to rebuild them.
    m_channels->setChips(channels, in);
    m_channels->setVisible(!channels.isEmpty());
    m_noChannels->setText(l10n.t(QStringLiteral("miNoChannels")));
    m_noChannels->setVisible(channels.isEmpty());

    m_tagsHeading->setText(l10n.t(QStringLiteral("miTags")));
    QList<InterestChips::Chip> tags;
    for (const InterestTag &tag : interests.tags)
        tags.append({QStringLiteral("#") + tag.name, tag.slug});
    m_tags->setChips(tags, in);
    m_tags->setVisible(!tags.isEmpty());
    m_noTags->setText(l10n.t(QStringLiteral("miNoTags")));
    m_noTags->setVisible(tags.isEmpty());

    m_customHeading->setText(l10n.t(QStringLiteral("miCustom")));
    QList<InterestChips::Chip> custom;
    // The fullwidth number sign sets custom tags apart from the "#" of the ordinary ones.
    for (const CustomInterestTag &tag : interests.customTags)
        custom.append({QStringLiteral("\uFF03") + tag.name, tag.slug});
    m_custom->setChips(custom, in);
    m_custom->setVisible(!custom.isEmpty());

    m_nameLabel->setText(l10n.t(QStringLiteral("miName")));
    m_name->setPlaceholderText(l10n.t(QStringLiteral("miNameHint")));
    // A field's hint is also its name for screen readers, which read no placeholder.
    m_name->setAccessibleName(m_name->placeholderText());
    m_keywordsLabel->setText(l10n.t(QStringLiteral("miKeywords")));
    m_keywords->setPlaceholderText(l10n.t(QStringLiteral("miKeywordsHint")));
    // A field's hint is also its name for screen readers, which read no placeholder.
    m_keywords->setAccessibleName(m_keywords->placeholderText());
    m_note->setText(l10n.t(QStringLiteral("miHint")));
    updateCreateButton();
}

// Derives text and enabled state from m_creating and the profile, so a state refresh in the middle
// of a creation keeps the ellipsis and the button disabled.
void MyInterestsScreen::updateCreateButton() {
    m_create->setText(m_creating ? QStringLiteral("…")
                                 : L10n(m_state.language()).t(QStringLiteral("miCreate")));
    m_create->setEnabled(signedIn() && !m_creating);
}

// A name of blanks alone is ignored without a message, and so is a second call while one is
// running. Keywords may be empty.
void MyInterestsScreen::create() {
    const QString name = m_name->text().trimmed();
    if (name.isEmpty() || m_creating)
        return;
    // Must be set before the task is made: a QCoro task runs at once up to its first suspension,
    // so finishCreate() may already have cleared the flag when runCreate() returns.
    m_creating = true;
    updateCreateButton();
    m_state.detach(
        runCreate(QPointer<MyInterestsScreen>(this), m_state, name, splitKeywords(m_keywords->text())));
}

// Name and keywords are taken by value so that they live in the coroutine across the wait. The
// state is held by reference and has to outlive the call; closing the page does not stop the
// request.
QCoro::Task<void> MyInterestsScreen::runCreate(QPointer<MyInterestsScreen> page, AppState &state,
                                               QString name, QStringList keywords) {
    // Stays false when the call throws, so an exception ends like a refusal.
    bool created = false;
    try {
        created = co_await state.createCustomTag(std::move(name), std::move(keywords));
    } catch (...) {
        // Reported, like every refusal, through the state's error line; the inputs stay for another try.
    }
    // The page may have been closed while the service answered.
    if (page)
        page->finishCreate(created);
}

void MyInterestsScreen::finishCreate(bool created) {
    // Cleared on success and failure alike, or the button would stay disabled.
    m_creating = false;
    if (created) {
        m_name->clear();
        m_keywords->clear();
    }
    updateCreateButton();
}

// Does nothing when `from` belongs to no page stack. Each call pushes a new page, with the stack
// as its parent.
void showInterestsPage(QWidget *from, AppState &state) {
    PageStack *stack = PageStack::of(from);
    if (!stack)
        return;
    stack->push(new MyInterestsScreen(state, stack));
}
