/*
 * Builds the top bar, whose items are created once by TopBar and from then on updated by refresh()
 * from the shared AppState. State changes pass through scheduleRefresh(), which folds a burst of
 * them into one refresh, while setWide() refreshes at once. Taps run the other way: the search box
 * and the avatar switch the section, and the bell opens a dialog on the OverlayHost. The search
 * box's width depends on its texts, so SearchLane places it by hand and does so again whenever a
 * text or the lane's own size changes.
 */
#include "top_bar.h"
#include "core/widgets/plain_tooltip.h"

#include "core/l10n/l10n.h"
#include "core/state/app_state.h"
#include "core/widgets/display_context.h"
#include "core/widgets/icons.h"
#include "core/widgets/painted_element.h"
#include "core/widgets/overlay_host.h"
#include "core/widgets/pickers.h"
#include "core/widgets/reader_avatar.h"
#include "core/widgets/soft_icon_button.h"
#include "core/widgets/tappable_widget.h"
#include "core/widgets/text_painter.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kSideMargin = 24;
constexpr int kItemSpacing = 12;
constexpr int kSearchHeight = 44;
// Both colours are written as alpha, red, green, blue with full alpha. The orange is shared by the
// bell's dot and the offline cloud, so a change here moves both.
constexpr QRgb kOrange = 0xFFFF8A1F;
constexpr QRgb kGreen = 0xFF22C55E;
// The box is wide enough to be read while it shows this much of its hint.
constexpr int kComfortHintChars = 16;
// Inside the box: the icon's start, the icon, the gap after it; the key chip's end margin and its gap.
constexpr qreal kIconStart = 16;
// Together with the start and the gap this puts the hint at 16 + 20 + 10 = 46. Measuring and
// painting both use these constants, so they must not be replaced by literals in one place only.
constexpr qreal kIconSize = 20;
constexpr qreal kIconGap = 10;
constexpr qreal kEndMargin = 14;
constexpr qreal kChipGap = 10;

// The chip's width and its painting both take the text from here, through keyPainter(), so another
// text needs no change elsewhere.
QString keyHintText() {
    return QStringLiteral("Ctrl K");
}

} // namespace

namespace topbar {

// Looks like a search field but is a button: the reader types on the search screen it leads to.
class SearchEntry : public TappableWidget {
public:
    explicit SearchEntry(QWidget *parent = nullptr) : TappableWidget(parent) {
        setObjectName(QStringLiteral("searchBox"));
        setFixedHeight(kSearchHeight);
        // This is also the lower bound in comfortWidth() and the smallest width the lane reports
        // to the bar's layout.
        setMinimumWidth(150);
        setMaximumWidth(TopBar::searchMaxWidth);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    // The hint changes with the language and the key chip with the bar's width mode. Either one
    // changes comfortWidth(), so a repaint alone would not do.
    void setTexts(const QString &hint, bool keyHint) {
        if (hint == m_hint && keyHint == m_keyHint)
            return;
        m_hint = hint;
        m_keyHint = keyHint;
        setAccessibleName(hint);
        // The lane has no layout object, so once it is visible this posts it a LayoutRequest, and
        // SearchLane::event() answers by placing the box again.
        updateGeometry();
        update();
    }
    const QString &hint() const { return m_hint; }
    bool keyHint() const { return m_keyHint; }

    QSize sizeHint() const override { return QSize(TopBar::searchMaxWidth, kSearchHeight); }

    // The width at which the box still reads well: its icon, the first characters of its hint (the whole
    // hint when it is shorter) with an ellipsis, and the key chip.
    int comfortWidth() const {
        QString start = m_hint;
        // A hint of up to 16 units is measured whole; one of 20 is measured as its first 16 and an
        // ellipsis.
        if (start.size() > kComfortHintChars) {
            qsizetype cut = kComfortHintChars;
            // If the sixteenth unit opens a surrogate pair, the cut moves to 17 so that the
            // character is not split. The unit exists, because the hint is known to be longer than
            // 16.
            if (start.at(cut - 1).isHighSurrogate())
                ++cut;
            start = start.left(cut) + QChar(0x2026);
        }
        // Only the width matters here, and colour does not affect it, so an empty colour is
        // passed.
        const qreal text = display::lineWidth(hintPainter(start, QColor()));
        const qreal chip = m_keyHint ? keyChipWidth(QColor()) + kChipGap : 0;
        // With a hint start 120 wide and a chip 50 wide this gives 16 + 20 + 10 + 120 + 1 + 60 +
        // 14 = 241. Rounding up and the spare 1 keep fractions of a pixel from cutting the text
        // short.
        const int width = int(std::ceil(kIconStart + kIconSize + kIconGap + text + 1 + chip + kEndMargin));
        // std::clamp requires its bounds in order, so searchMaxWidth must not drop below the
        // minimum width set in the constructor.
        return std::clamp(width, minimumWidth(), TopBar::searchMaxWidth);
    }

    // Uses the same painter and the same room as paintEvent(), so it returns the hint as it is
    // displayed, shortened when the box is narrow.
    QString shownHint() const { return hintPainter(m_hint, QColor()).shownText(std::max<qreal>(0, hintEnd() - hintStart())); }

protected:
    // Focused, the box takes a focused field's border instead of a ring around it.
    QRectF focusRingRect() const override { return {}; }

    void paintEvent(QPaintEvent *) override {
        const AppTheme &theme = display::theme();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The inset of half a pixel puts a border one pixel wide on whole pixels, so it stays
        // sharp and inside the widget.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const QColor fill = theme.isDark() ? theme.colors().inputFill : QColor(Qt::white);
        // Focus is tested before hover, so a focused box keeps its focus border while the pointer
        // is over it.
        const QColor border = showsFocus()  ? theme.focusBorder().color
                              : isHovered() ? display::withAlpha(display::brandBlue(), 0.45)
                                            : theme.colors().line;
        theme.paintRoundedBox(&painter, r, 16, fill, border, showsFocus() ? theme.focusBorder().width : 1);

        const QColor muted = display::grey(theme);
        Icons::paint(&painter, QRectF(kIconStart, r.center().y() - kIconSize / 2, kIconSize, kIconSize),
                     QStringLiteral("search"), muted);

        if (m_keyHint) {
            const TextPainter key = keyPainter(muted);
            const qreal keyW = keyChipWidth(muted);
            const QRectF chip(width() - kEndMargin - keyW, r.center().y() - 12, keyW, 24);
            theme.paintRoundedBox(&painter, chip, 8, theme.colors().chip, theme.colors().line, 1);
            // The 7 on this side is half of the 14 that keyChipWidth() adds to the text; the other
            // half remains at the end.
            display::paintLine(&painter, key, chip.left() + 7, chip);
        }
        // In a narrow box the chip can push the hint's end to the left of its start. The lower
        // bound of 0 then gives an empty room instead of a negative width.
        const qreal x = hintStart();
        hintPainter(m_hint, muted).paint(&painter, QRectF(x, 0, std::max<qreal>(0, hintEnd() - x), height()),
                                         Qt::AlignVCenter);
    }

private:
    static TextPainter hintPainter(const QString &text, const QColor &color) {
        TextPainter hint(text, display::styleAt(TextRole::BodyMedium, 13.5, -1, 1.3, color));
        hint.setMaxLines(1);
        return hint;
    }
    static TextPainter keyPainter(const QColor &color) {
        TextPainter key(keyHintText(), display::styleAt(TextRole::LabelSmall, 11, QFont::Bold, 1.2, color));
        key.setMaxLines(1);
        return key;
    }
    static qreal keyChipWidth(const QColor &color) { return display::lineWidth(keyPainter(color)) + 14; }
    static qreal hintStart() { return kIconStart + kIconSize + kIconGap; }
    // For a box 300 wide this is 286 without the chip, and 286 - 50 - 10 = 226 with a chip 50
    // wide.
    qreal hintEnd() const {
        const qreal end = width() - kEndMargin;
        return m_keyHint ? end - keyChipWidth(QColor()) - kChipGap : end;
    }

    QString m_hint;
    bool m_keyHint = false;
};

// The search box and the free stretch after it. They share the room the other items of the bar leave,
// the box taking at most its maximum of its half; when half is too narrow for the box to read well, the
// free stretch gives way first, and only then the box.
class SearchLane : public QWidget {
public:
    explicit SearchLane(QWidget *parent) : QWidget(parent), m_entry(new SearchEntry(this)) {
        setObjectName(QStringLiteral("searchLane"));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    SearchEntry *entry() const { return m_entry; }

    // Twice the maximum plus the spacing is the width at which place() computes a half of exactly
    // searchMaxWidth, so a wider lane adds nothing to the box.
    QSize sizeHint() const override { return QSize(2 * TopBar::searchMaxWidth + kItemSpacing, kSearchHeight); }
    QSize minimumSizeHint() const override { return QSize(m_entry->minimumWidth(), kSearchHeight); }

    // Take a comfort width of 250. A room of 800 has a half of 394, so the box gets that, up to
    // its maximum. A room of 400 has a half of 194, too little, so the box takes 250 and the free
    // stretch shrinks to 150. A room of 220 goes to the box entirely.
    void place() {
        const int room = width();
        const int half = (room - kItemSpacing) / 2;
        const int comfort = m_entry->comfortWidth();
        const int box = half >= comfort ? std::min(half, TopBar::searchMaxWidth) : std::min(room, comfort);
        m_entry->setGeometry(0, (height() - kSearchHeight) / 2, box, kSearchHeight);
    }

protected:
    bool event(QEvent *event) override {
        // The box's texts or font changed what it needs.
        if (event->type() == QEvent::LayoutRequest)
            place();
        return QWidget::event(event);
    }
    // The box has no layout to follow the lane's size, so each resize has to place it again.
    void resizeEvent(QResizeEvent *) override { place(); }

private:
    SearchEntry *m_entry;
};

// "Demo edition" with a green dot: the built-in articles are on show.
class DemoBadge : public PaintedElement {
public:
    explicit DemoBadge(QWidget *parent = nullptr) : PaintedElement(parent) {
        setObjectName(QStringLiteral("demoBadge"));
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    // The badge is exactly as wide as its text needs, so a new text must reach the row's layout
    // through updateGeometry() as well as being repainted.
    void setText(const QString &text) {
        if (text == m_text)
            return;
        m_text = text;
        setAccessibleName(text);
        updateGeometry();
        update();
    }
    const QString &text() const { return m_text; }

    QSize sizeHint() const override {
        // Start margin, dot, gap, text and end margin: a text 90 wide gives 12 + 8 + 7 + 90 + 13 =
        // 130. paint() repeats the first three numbers, so the two places have to change together.
        return QSize(int(std::ceil(12 + 8 + 7 + display::lineWidth(label()) + 13)), 32);
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paint(QPainter &painter) override {
        const AppTheme &theme = display::theme();
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const QColor green = QColor::fromRgba(kGreen);
        theme.paintRoundedBox(&painter, r, r.height() / 2,
                              display::withAlpha(green, theme.isDark() ? 0.16 : 0.1),
                              display::withAlpha(green, 0.35), 1);
        painter.setPen(Qt::NoPen);
        painter.setBrush(green);
        painter.drawEllipse(QRectF(12, r.center().y() - 4, 8, 8));
        display::paintLine(&painter, label(), 12 + 8 + 7, QRectF(rect()));
    }

private:
    // Built anew on each call, so it follows the theme. Size and painting share this one style,
    // which keeps the measured width right.
    TextPainter label() const {
        const AppTheme &theme = display::theme();
        const QColor color = theme.isDark() ? QColor::fromRgba(0xFF7EE2A8) : QColor::fromRgba(0xFF13803F);
        TextPainter text(m_text, display::styleAt(TextRole::LabelMedium, 12, QFont::Bold, 1.2, color));
        text.setMaxLines(1);
        return text;
    }

    QString m_text;
};

// The bell, with an orange dot at its upper end while notifications are switched on.
class BellButton : public SoftIconButton {
public:
    BellButton(const QString &tooltip, std::function<void()> onTap, QWidget *parent)
        : SoftIconButton(Spec{QStringLiteral("notifications"), 40, tooltip, QColor(), false},
                         std::move(onTap), parent) {
        setObjectName(QStringLiteral("notificationsButton"));
    }

    bool dot() const { return m_dot; }
    // Called on each refresh(), so an unchanged value must not cause a repaint.
    void setDot(bool dot) {
        if (dot == m_dot)
            return;
        m_dot = dot;
        update();
    }

protected:
    void paintEvent(QPaintEvent *event) override {
        // The base class paints first, so the dot lies over the icon. Its painter has to be
        // finished before the one below begins, as a widget takes only one active painter at a
        // time.
        SoftIconButton::paintEvent(event);
        if (!m_dot)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal d = 10;
        const QRectF dot(width() - d - 3, 3, d, d);
        // The outline has the colour of the page behind, which makes it look like a gap cut out
        // between the dot and the bell.
        painter.setPen(QPen(display::theme().scaffoldBackground(), 2));
        painter.setBrush(QColor::fromRgba(kOrange));
        painter.drawEllipse(dot);
    }

private:
    bool m_dot = false;
};

} // namespace topbar

namespace {

// The reader's avatar as a button.
class AvatarButton : public TappableWidget {
public:
    explicit AvatarButton(QWidget *parent) : TappableWidget(parent) {
        setObjectName(QStringLiteral("avatarButton"));
        setFixedSize(38, 38);
        auto *avatar = new ReaderAvatar(38, QStringLiteral("T"), this);
        // Without this the avatar, which covers the whole button, would receive the mouse events
        // in its place.
        avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
        avatar->move(0, 0);
    }

protected:
    // Accepts only points inside the circle of radius 19. The point (2, 2) is 17 away from the
    // centre on both axes, and 289 + 289 = 578 exceeds 361, so the square's corners do not count.
    bool hitTest(const QPointF &position) const override {
        const QPointF d = position - QPointF(19, 19);
        return d.x() * d.x() + d.y() * d.y() <= 19 * 19;
    }
    // Deliberately empty: the child avatar does the drawing, and nothing from the base class is
    // painted beneath it.
    void paintEvent(QPaintEvent *) override {}
};

// The orange cloud of offline mode; display only.
class OfflineMark : public PaintedElement {
public:
    explicit OfflineMark(QWidget *parent) : PaintedElement(parent) {
        setObjectName(QStringLiteral("offlineIcon"));
        setFixedSize(26, 26);
    }

protected:
    void paint(QPainter &painter) override {
        Icons::paint(&painter, QRectF(1, 1, 24, 24), QStringLiteral("cloud_off"), QColor::fromRgba(kOrange));
    }
};

// One line of the notifications preview: a tinted square with a bolt, the label over the title, the time
// at the end.
class NotificationLine : public PaintedElement {
public:
    // The three texts are fixed at construction, so a line that is already showing does not follow
    // a change of language.
    NotificationLine(const QString &label, const QString &title, const QString &time)
        : m_label(label), m_title(title), m_time(time) {
        setObjectName(QStringLiteral("notificationLine"));
        setProperty("label", label);
        setProperty("title", title);
        setProperty("time", time);
        setAccessibleName(label + QStringLiteral(": ") + title);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        // Layouts ask for heightForWidth() only when the size policy announces it. Without the
        // flag a title that wraps to two lines would not get its height.
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    bool hasHeightForWidth() const override { return true; }
    // The square sets the least height. A label of 15 over a title of 36 needs 15 + 2 + 36 = 53,
    // while a title of 18 would need 35 and so gets the square's 38.
    int heightForWidth(int width) const override {
        const Texts t = texts();
        const qreal w = columnWidth(width, t);
        return int(std::ceil(std::max(kSquare, t.label.heightForWidth(w) + 2 + t.title.heightForWidth(w))));
    }
    QSize sizeHint() const override { return QSize(420, heightForWidth(420)); }

protected:
    void paint(QPainter &painter) override {
        const AppTheme &theme = display::theme();
        const QRectF square(0, 0, kSquare, kSquare);
        theme.paintRoundedBox(&painter, square, 12,
                              display::withAlpha(display::brandBlue(), theme.isDark() ? 0.2 : 0.1));
        Icons::paint(&painter, square.adjusted(9, 9, -9, -9), QStringLiteral("bolt"), display::brandBlue(),
                     true);

        // The same texts and column width as in heightForWidth(), so what is painted fits the
        // height the layout granted.
        const Texts t = texts();
        const qreal w = columnWidth(width(), t);
        const qreal x = kSquare + 12;
        t.label.paint(&painter, QPointF(x, 0), w);
        t.title.paint(&painter, QPointF(x, t.label.heightForWidth(w) + 2), w);
        const qreal timeW = display::lineWidth(t.time);
        // The time sits against the end edge and is centred on the label's height, not on the
        // line's. The extra 1 leaves room for a fractional width.
        t.time.paint(&painter, QRectF(width() - timeW - 1, 0, timeW + 1, t.label.heightForWidth(w)),
                     Qt::AlignVCenter);
    }

private:
    static constexpr qreal kSquare = 38;
    struct Texts {
        TextPainter label;
        TextPainter title;
        TextPainter time;
    };
    Texts texts() const {
        const AppTheme &theme = display::theme();
        TextPainter label(m_label, display::styleAt(TextRole::LabelMedium, 11.5, QFont::ExtraBold, 1.3,
                                                    display::brandBlue()));
        label.setMaxLines(1);
        TextPainter title(m_title, display::styleAt(TextRole::TitleSmall, 13.5, QFont::DemiBold, 1.35,
                                                    display::strongText(theme)));
        title.setMaxLines(2);
        TextPainter time(m_time, display::styleAt(TextRole::LabelSmall, 11, -1, 1.3, display::grey(theme)));
        time.setMaxLines(1);
        return Texts{label, title, time};
    }
    // Both gaps and the time are taken off first: a width of 420 with a time 24 wide leaves 420 -
    // 38 - 12 - 24 - 12 = 334. The floor of 40 keeps the width positive when the line is very
    // narrow.
    static qreal columnWidth(int width, const Texts &t) {
        return std::max<qreal>(40, width - kSquare - 12 - display::lineWidth(t.time) - 12);
    }

    QString m_label;
    QString m_title;
    QString m_time;
};

} // namespace

// Creates the items in their order on screen. refresh() has to come last, since it uses nearly all
// of them without checking for null.
TopBar::TopBar(AppState &state, QWidget *parent) : QWidget(parent), m_state(state) {
    setObjectName(QStringLiteral("topBar"));
    setFixedHeight(barHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    const L10n l10n(state.language());

    auto *row = new QHBoxLayout(this);
    // The bottom margin of 1 keeps the items off the hairline that paintEvent() draws there.
    row->setContentsMargins(kSideMargin, 0, kSideMargin, 1);
    row->setSpacing(kItemSpacing);

    auto *lane = new topbar::SearchLane(this);
    m_search = lane->entry();
    connect(m_search, &TappableWidget::tapped, this, [this]() { m_state.setSection(2); });
    // Only the lane has a stretch factor, so the room the other items leave goes to it.
    row->addWidget(lane, 1);

    m_demo = new topbar::DemoBadge(this);
    row->addWidget(m_demo);
    m_offline = new OfflineMark(this);
    row->addWidget(m_offline);
    m_pill = new LanguagePill(state, this);
    row->addWidget(m_pill);
    m_bell = new topbar::BellButton(
        l10n.t(QStringLiteral("notifications")), [this]() { showNotifications(); }, this);
    row->addWidget(m_bell);
    m_avatar = new AvatarButton(this);
    connect(static_cast<AvatarButton *>(m_avatar), &TappableWidget::tapped, this,
            [this]() { m_state.setSection(4); });
    // The name is worked out when it is asked for, from the language of that moment, which is why
    // refresh() does not touch the avatar.
    static_cast<AvatarButton *>(m_avatar)->setNameProvider(
        [this]() { return L10n(m_state.language()).t(QStringLiteral("profileTitle")); });
    row->addWidget(m_avatar);

    connect(&state, &AppState::changed, this, &TopBar::scheduleRefresh);
    refresh();
}

// Being wide decides two things in refresh(): whether the key chip shows, and whether the demo
// badge may show.
void TopBar::setWide(bool wide) {
    if (wide == m_wide)
        return;
    m_wide = wide;
    refresh();
}

bool TopBar::showsKeyHint() const {
    return m_search->keyHint();
}

QString TopBar::shownSearchHint() const {
    return m_search->shownHint();
}

bool TopBar::showsNotificationDot() const {
    return m_bell->dot();
}

QSize TopBar::sizeHint() const {
    return QSize(QWidget::sizeHint().width(), barHeight);
}

// Three changes in a row post one timer, and the refresh then sees the final state. The timer is
// bound to this widget, so it does not fire after the bar is destroyed.
void TopBar::scheduleRefresh() {
    if (m_refreshPosted)
        return;
    m_refreshPosted = true;
    QTimer::singleShot(0, this, [this]() {
        // Cleared before refresh() runs, so a change signalled during the refresh posts a new one
        // instead of being lost.
        m_refreshPosted = false;
        refresh();
    });
}

void TopBar::refresh() {
    const L10n l10n(m_state.language());
    m_search->setTexts(l10n.t(QStringLiteral("searchHint")), m_wide);
    m_demo->setText(l10n.t(QStringLiteral("demoMode")));
    // The badge needs a wide bar, no refresh in progress and no live content. Hidden, it gives up
    // its place in the row and the lane grows by that much.
    m_demo->setVisible(m_wide && !m_state.refreshing() && !m_state.liveContent());
    m_offline->setVisible(m_state.offlineMode());
    setPlainToolTip(m_offline, l10n.t(QStringLiteral("offlineMode")));
    m_offline->setAccessibleName(l10n.t(QStringLiteral("offlineMode")));
    setPlainToolTip(m_bell, l10n.t(QStringLiteral("notifications")));
    m_bell->setAccessibleName(l10n.t(QStringLiteral("notifications")));
    m_bell->setDot(m_state.notificationsEnabled());
}

void TopBar::paintEvent(QPaintEvent *) {
    const AppTheme &theme = display::theme();
    QPainter painter(this);
    painter.fillRect(rect(), theme.topBar().background);
    painter.fillRect(QRectF(0, height() - 1, width(), 1), theme.dividerColor());
}

// Returns the dialog's entry, or null when there is no host. That test comes before any widget is
// created, so an early return leaves nothing behind.
OverlayEntry *TopBar::showNotifications() {
    OverlayHost *host = OverlayHost::of(this);
    if (!host)
        return nullptr;
    const AppTheme &theme = display::theme();
    const AppLanguage language = m_state.language();
    const L10n l10n(language);

    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("notificationsPreview"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *heading = new QHBoxLayout;
    heading->setSpacing(10);
    auto *bell = new QLabel;
    // Rendered for the screen's pixel ratio, as a pixmap of plain size would look blurred on a
    // dense display.
    bell->setPixmap(Icons::pixmap(QStringLiteral("notifications"), 22, display::brandBlue(), true,
                                  content->devicePixelRatioF()));
    heading->addWidget(bell);
    auto *title = new QLabel(l10n.t(QStringLiteral("notifications")));
    // Keeps QLabel from guessing at rich text, so a translation with markup characters is shown as
    // written.
    title->setTextFormat(Qt::PlainText);
    title->setFont(display::fontAt(TextRole::HeadlineSmall, 20, QFont::ExtraBold));
    QPalette palette = title->palette();
    palette.setColor(QPalette::WindowText, display::strongText(theme));
    title->setPalette(palette);
    heading->addWidget(title, 1);
    column->addLayout(heading);
    column->addSpacing(18);

    // The preview is fixed in form; a language without a featured or trending story leaves its line out.
    const QList<NewsArticle> featured = m_state.featured();
    const QList<NewsArticle> trending = m_state.repository().trending(language);
    // The gap belongs between lines, not above the first. If the featured list is empty, the
    // trending line becomes the first and gets no gap.
    bool first = true;
    const auto addLine = [&](const QString &labelKey, const QList<NewsArticle> &from, const QString &time) {
        // This test also guards first() below, which must not be called on an empty list.
        if (from.isEmpty())
            return;
        if (!first)
            column->addSpacing(14);
        first = false;
        column->addWidget(new NotificationLine(l10n.t(labelKey), from.first().textFor(language).title, time));
    };
    addLine(QStringLiteral("breaking"), featured, QStringLiteral("12m"));
    addLine(QStringLiteral("editorsPicks"), trending, QStringLiteral("1h"));

    column->addSpacing(20);
    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    auto *close = new QPushButton(l10n.t(QStringLiteral("close")));
    close->setObjectName(QStringLiteral("notificationsClose"));
    close->setFlat(true);
    close->setCursor(Qt::PointingHandCursor);
    actions->addWidget(close);
    column->addLayout(actions);

    OverlayOptions options;
    options.maxWidth = 460;
    OverlayEntry *entry = host->showDialog(content, options);
    // The lambda outlives this function, so it holds a guarded pointer that turns null once the
    // entry is deleted. A click after that does nothing.
    QPointer<OverlayEntry> dialog(entry);
    connect(close, &QPushButton::clicked, entry, [dialog]() {
        if (dialog)
            dialog->close();
    });
    return entry;
}
