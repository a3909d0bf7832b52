/*
 * Builds the profile page as one scrolling column of painted cards and fills them from the app
 * state. The widgets are made once. A state change posts one refresh, and that refresh rebuilds
 * the account content and the setting rows, each row carrying its texts and the closure that a tap
 * runs. A tap changes the state or opens a picker, sheet or page, and what it changed comes back
 * through the same refresh, so the cards keep no settings of their own. Work that waits runs in
 * coroutines handed to the state, which hold the screen weakly because it may be gone when they
 * resume. The window is watched as well, since its width picks the narrow or wide layout and the
 * scroll memory is tied to it.
 */
#include "profile_screen.h"

#include "account_page.h"
#include "interests_screen.h"
#include "mfa_sheet.h"
#include "notifications_screen.h"
#include "offline_articles_screen.h"
#include "passkey_sheet.h"
#include "sign_in_sheet.h"

#include "core/l10n/l10n.h"
#include "core/state/app_state.h"
#include "core/widgets/display_context.h"
#include "core/widgets/painted_list.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/icons.h"
#include "core/widgets/image_loader.h"
#include "core/widgets/overlay_host.h"
#include "core/widgets/pickers.h"
#include "core/widgets/reader_avatar.h"
#include "core/widgets/scroll_memory.h"
#include "core/widgets/tappable_widget.h"
#include "core/widgets/text_painter.h"
#include "core/widgets/theme_controller.h"
#include "features/listen/read_aloud_settings.h"
#include "features/shell/width_mode.h"

#include <QCoro/QCoroTask>

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using profile::SettingRow;

// ---- Reading statistics ----

namespace profile {

// Names a local calendar day by the milliseconds of its midnight, so 00:10 and 23:50 of one day
// give the same key. The change to local time comes first: a read at 23:30 UTC belongs to the next
// day for a reader at UTC+2.
qint64 dayKey(const QDateTime &time) {
    const QDate date = time.toLocalTime().date();
    return QDateTime(date, QTime(0, 0), Qt::LocalTime).toMSecsSinceEpoch();
}

int todayReadCount(const QList<QDateTime> &reads, const QDateTime &now) {
    const qint64 today = dayKey(now);
    // Entries are counted and not articles, so two entries of today count as 2. Entries without a
    // valid time are left out before their day is taken.
    return int(std::count_if(reads.begin(), reads.end(),
                             [today](const QDateTime &read) { return read.isValid() && dayKey(read) == today; }));
}

int readingStreak(const QList<QDateTime> &reads, const QDateTime &now) {
    // A set, so several reads on one day count as one day of the streak.
    QSet<qint64> days;
    for (const QDateTime &read : reads)
        if (read.isValid())
            days.insert(dayKey(read));
    if (days.isEmpty())
        return 0;
    constexpr qint64 kDayMs = 24LL * 60 * 60 * 1000;
    QDateTime day = QDateTime::fromMSecsSinceEpoch(dayKey(now));
    // A day that has no read yet does not end the streak; counting then starts at yesterday. Reads
    // yesterday and the day before, with none today, give 2, while a last read two days ago gives
    // 0.
    if (!days.contains(dayKey(day)))
        day = day.addMSecs(-kDayMs);
    int count = 0;
    while (days.contains(dayKey(day))) {
        ++count;
        day = day.addMSecs(-kDayMs);
    }
    return count;
}

QString rateText(double rate) {
    // Twelve significant digits hide the noise of binary fractions, and 'g' drops trailing zeros,
    // so 0.75 gives "0.75" but 1.0 gives "1".
    QString text = QString::number(rate, 'g', 12);
    // Puts the decimal back on whole numbers, so 1 and 2 read "1.0x" and "2.0x". A number written
    // with an exponent is left alone, because ".0" after the exponent would not be a number.
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text + QLatin1Char('x');
}

} // namespace profile

// ---- Display elements ----

namespace {

const char *const kScrollProperty = "tidranews.pageStorage.profile";
// Time between the page being shown and the call that settles the scroll position, in
// milliseconds.
constexpr int kSettleMs = 120;
constexpr int kBottomRoom = 100;
constexpr qreal kCardRadius = 20;
constexpr qreal kRowPadding = 16;
constexpr qreal kIconBox = 34;
constexpr qreal kSwitchWidth = 44;
constexpr qreal kSwitchHeight = 26;
constexpr QRgb kDarkPage = 0xFF070F1D;
constexpr QRgb kLightPage = 0xFFF3F7FD;
constexpr QRgb kVipOrange = 0xFFFF8A1F;

const QString kAppVersion = QStringLiteral("1.5.12 (18)");
// These two texts are not translated. The content source row and the notice after a check both
// take them from here, so they read the same.
const QString kLiveSource = QStringLiteral("总后台内容 API");
const QString kDemoSource = QStringLiteral("内置演示内容");

QColor pageColor() {
    return QColor::fromRgba(display::theme().isDark() ? kDarkPage : kLightPage);
}

QColor cardColor() {
    const AppTheme &theme = display::theme();
    // The dark colour is fixed here while the light one comes from the theme; the settings cards
    // and the shortcuts card both use it.
    return theme.isDark() ? QColor(0x10, 0x1C, 0x30) : theme.colors().surface;
}

// A painted element that repaints (and measures again) when the theme changes.
class ThemedElement : public QWidget {
public:
    // Subclasses must override heightForWidth(), on which both size hints rest. They also call
    // restyle() in their own constructors, because a virtual call from this one would not reach
    // their version.
    explicit ThemedElement(QWidget *parent) : QWidget(parent) {
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        if (ThemeController *controller = ThemeController::instance())
            connect(controller, &ThemeController::themeChanged, this, [this] {
                // Styles first: new fonts can change the height that updateGeometry() makes the
                // layout ask for.
                restyle();
                updateGeometry();
                update();
            });
    }

    bool hasHeightForWidth() const override { return true; }
    QSize sizeHint() const override {
        // Before the first layout there is no width to measure with, so 600 stands in.
        const int w = width() > 0 ? width() : 600;
        return QSize(w, heightForWidth(w));
    }
    QSize minimumSizeHint() const override { return QSize(200, heightForWidth(200)); }

protected:
    virtual void restyle() {}
};

} // namespace

// The title and the VIP badge.
class ProfileHeader : public ThemedElement {
public:
    explicit ProfileHeader(QWidget *parent) : ThemedElement(parent) { restyle(); }

    void setTitle(const QString &title) {
        // A refresh calls this on each state change, so an unchanged title returns before it costs
        // a new layout.
        if (m_title.text() == title)
            return;
        m_title.setText(title);
        updateGeometry();
        update();
    }
    QString title() const { return m_title.text(); }

    int heightForWidth(int width) const override {
        // The title wraps in what the badge and a gap of 12 leave, with at least 1 to measure in.
        // The floor of 30 keeps room for the badge, which is 26 high.
        return int(std::ceil(std::max<qreal>(m_title.heightForWidth(std::max(1.0, width - badgeWidth() - 12)), 30)));
    }

protected:
    void restyle() override {
        const AppTheme &theme = display::theme();
        m_title.setStyle(display::styleAt(TextRole::HeadlineSmall, 26, QFont::ExtraBold, 1.2, display::strongText(theme)));
        m_badge.setStyle(display::styleAt(TextRole::LabelMedium, 12, QFont::ExtraBold, 1.2, Qt::white));
        m_badge.setText(QStringLiteral("VIP"));
    }
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const qreal bw = badgeWidth();
        m_title.paint(&p, QRectF(0, 0, width() - bw - 12, height()), Qt::AlignVCenter);
        const QRectF badge(width() - bw, (height() - 26) / 2.0, bw, 26);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(kVipOrange));
        p.drawRoundedRect(badge, 13, 13);
        Icons::paint(&p, QRectF(badge.left() + 9, badge.top() + 5, 16, 16), QStringLiteral("workspace_premium"),
                     Qt::white, true);
        display::paintLine(&p, m_badge, badge.left() + 29, badge);
    }

private:
    // The 29 is the 9 before the icon, the icon's 16 and a gap of 4; 11 follows the text. A text
    // 24 wide makes a badge of 64. paintEvent() draws the icon and the text at these same offsets.
    qreal badgeWidth() const { return 29 + display::lineWidth(m_badge) + 11; }

    TextPainter m_title;
    TextPainter m_badge;
};

// A section heading: upper case, small, grey and letter-spaced.
class ProfileSectionLabel : public ThemedElement {
public:
    explicit ProfileSectionLabel(QWidget *parent) : ThemedElement(parent) { restyle(); }

    void setText(const QString &text) {
        // The stored text is already in upper case, so the new one is raised before the
        // comparison. text() returns the raised form too.
        const QString upper = text.toUpper();
        if (m_text.text() == upper)
            return;
        m_text.setText(upper);
        updateGeometry();
        update();
    }
    QString text() const { return m_text.text(); }
    int heightForWidth(int width) const override {
        // The width less 8 must be the same here and in paintEvent(), or the text could wrap into
        // more lines than were measured. Of the 8, 6 lie to the left of the text.
        return int(std::ceil(m_text.heightForWidth(std::max(1, width - 8)))) + kTop + kBottom;
    }

protected:
    void restyle() override {
        TextStyle style = display::styleAt(TextRole::LabelMedium, 12, QFont::Bold, 1.3, display::grey(display::theme()));
        style.font.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
        m_text.setStyle(style);
    }
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        m_text.paint(&p, QPointF(6, kTop), width() - 8);
    }

private:
    static constexpr int kTop = 22;
    static constexpr int kBottom = 8;
    TextPainter m_text;
};

// A rounded card of setting rows with thin dividers between them. A press and release on the same row,
// or Enter or Space on the focused one, runs its action, or turns its switch when the switch is usable;
// assistive tools see the switch rows as check boxes and the others as buttons.
class ProfileSettingsCard : public PaintedList {
public:
    explicit ProfileSettingsCard(QWidget *parent) : PaintedList(parent) {
        // The same height-for-width setup and theme handling as in ThemedElement, repeated because
        // this card derives from PaintedList.
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        if (ThemeController *controller = ThemeController::instance())
            connect(controller, &ThemeController::themeChanged, this, [this] {
                restyle();
                updateGeometry();
                update();
            });
        restyle();
    }

    bool hasHeightForWidth() const override { return true; }
    QSize sizeHint() const override {
        const int w = width() > 0 ? width() : 600;
        return QSize(w, heightForWidth(w));
    }
    QSize minimumSizeHint() const override { return QSize(200, heightForWidth(200)); }

    int itemCount() const override { return int(m_rows.size()); }
    QRectF itemRect(int index) const override { return rowRect(index); }
    Hit hitAt(const QPointF &position) const override {
        const int at = indexAt(position);
        // A row that does nothing gives an empty hit, so the version row, for example, answers no
        // press.
        return at >= 0 && isTappable(at) ? Hit{at, 0} : Hit{};
    }
    QAccessible::Role stopRole(const Hit &stop) const override {
        return m_rows[size_t(stop.index)].trail == SettingRow::Trail::Switch ? QAccessible::CheckBox
                                                                              : QAccessible::Button;
    }
    QString stopName(const Hit &stop) const override {
        const SettingRow &row = m_rows[size_t(stop.index)];
        // The value is read with the title, as in "Speed: 1.0x", because it is painted text that
        // assistive tools cannot find elsewhere.
        return row.value.isEmpty() ? row.title : row.title + QStringLiteral(": ") + row.value;
    }
    QAccessible::State stopState(const Hit &stop) const override {
        QAccessible::State s = PaintedList::stopState(stop);
        const SettingRow &row = m_rows[size_t(stop.index)];
        if (row.trail == SettingRow::Trail::Switch) {
            s.checkable = true;
            s.checked = row.on;
        }
        return s;
    }

    void setRows(std::vector<SettingRow> rows) {
        // The painters run parallel to the rows: m_titles[i] and m_values[i] belong to m_rows[i],
        // so all three are replaced together. References and pointers into the old rows end here.
        m_rows = std::move(rows);
        m_titles.clear();
        m_values.clear();
        for (const SettingRow &row : m_rows) {
            m_titles.emplace_back(row.title, m_titleStyle);
            m_titles.back().setMaxLines(2);
            m_values.emplace_back(row.value, m_valueStyle);
            m_values.back().setMaxLines(1);
        }
        // Other rows, or the same rows with texts that may wrap differently: measured again.
        itemsChanged();
        updateGeometry();
        update();
    }
    const std::vector<SettingRow> &rows() const { return m_rows; }

    // A row starts where the heights of the rows above it end: after two rows of 58 the third
    // begins at 116. Painting, hit tests and the focus ring all use this, so they agree on where a
    // row lies. The index must be valid.
    QRectF rowRect(int index) const {
        qreal top = 0;
        for (int i = 0; i < index; ++i)
            top += rowHeight(i, width());
        return QRectF(0, top, width(), rowHeight(index, width()));
    }
    int heightForWidth(int width) const override {
        qreal h = 0;
        for (size_t i = 0; i < m_rows.size(); ++i)
            h += rowHeight(int(i), width);
        // Rounded up once, after the sum, so that fractions of single rows add up and the last row
        // is not cut.
        return int(std::ceil(h));
    }

protected:
    bool isItemInteractive(int index) const override { return isTappable(index); }
    void activate(const Hit &hit) override { run(hit.index); }
    // The ring lies 3 inside the row, and its radius is 3 less than the card's, so it follows the
    // rounded corners of the first and last rows.
    QRectF focusRect(const Hit &stop) const override { return rowRect(stop.index).adjusted(3, 3, -3, -3); }
    qreal focusRadius(const Hit &) const override { return kCardRadius - 3; }

    void restyle() {
        const AppTheme &theme = display::theme();
        m_titleStyle = display::styleAt(TextRole::BodyLarge, 15, QFont::DemiBold, 1.3, display::strongText(theme));
        m_valueStyle = display::styleAt(TextRole::BodyMedium, 13, QFont::Medium, 1.3, display::grey(theme));
        // Existing painters get the new style here; rows set later take it from m_titleStyle and
        // m_valueStyle.
        for (TextPainter &t : m_titles)
            t.setStyle(m_titleStyle);
        for (TextPainter &t : m_values)
            t.setStyle(m_valueStyle);
    }

    void paintList(QPainter *painter, const QRect &) override {
        const AppTheme &theme = display::theme();
        QPainter &p = *painter;
        p.save();
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), kCardRadius, kCardRadius);
        p.fillPath(clip, cardColor());
        // The clip keeps the hover and press tints of the first and last rows inside the rounded
        // corners. The restore at the end takes it off the shared painter again.
        p.setClipPath(clip);
        for (size_t i = 0; i < m_rows.size(); ++i) {
            const QRectF r = rowRect(int(i));
            if (isPressed(int(i)) || isHovered(int(i)))
                p.fillRect(r, display::withAlpha(display::brandBlue(), isPressed(int(i)) ? 0.10 : 0.05));
            paintRow(&p, int(i), r, theme);
            // No divider follows the last row. The others start at 16 + 34 + 12 = 62, below the
            // title's left edge, and end 16 before the right edge, so on a card of 400 they run
            // from 62 to 384.
            if (i + 1 < m_rows.size()) {
                p.fillRect(QRectF(kRowPadding + kIconBox + 12, r.bottom() - 0.5, width() - kRowPadding * 2 - kIconBox - 12,
                                  0.7),
                           theme.dividerColor());
            }
        }
        p.restore();
    }

private:
    // The one test for hits, hover and the keyboard. A switch needs to be enabled and to have a
    // toggle; for another row an action is enough, whatever its trail shows.
    bool isTappable(int index) const {
        const SettingRow &row = m_rows[size_t(index)];
        return row.trail == SettingRow::Trail::Switch ? row.enabled && row.toggle : bool(row.action);
    }
    void run(int index) {
        // Copies: the action may refresh the card and replace its rows.
        const SettingRow row = m_rows[size_t(index)];
        if (row.trail == SettingRow::Trail::Switch) {
            if (row.enabled && row.toggle)
                row.toggle(!row.on);
        } else if (row.action) {
            row.action();
        }
    }
    int indexAt(const QPointF &position) const {
        if (!rect().contains(position.toPoint()))
            return -1;
        // QRectF::contains() counts the edges as inside, so a point exactly between two rows
        // belongs to the upper one.
        for (size_t i = 0; i < m_rows.size(); ++i)
            if (rowRect(int(i)).contains(position))
                return int(i);
        return -1;
    }
    // Room for the switch or the chevron with the gap before it: 54 or 26. paintRow() takes off
    // the same amounts, and changing one without the other would let the title run into the trail.
    qreal trailWidth(int index) const {
        switch (m_rows[size_t(index)].trail) {
        case SettingRow::Trail::Switch:
            return kSwitchWidth + 10;
        case SettingRow::Trail::Chevron:
            return 20 + 6;
        case SettingRow::Trail::None:
            break;
        }
        return 0;
    }
    qreal valueWidth(int index, qreal width) const {
        const TextPainter &value = m_values[size_t(index)];
        if (value.text().isEmpty())
            return 0;
        // A long value may take at most 42% of the card, which is 168 on a card of 400, so that
        // the title keeps its share. Zero means no value and also removes the gap beside it.
        return std::min(display::lineWidth(value), width * 0.42);
    }
    // The width the title is measured with. On a card of 400 with a chevron and a value 60 wide it
    // is 400 - 32 - 34 - 12 - 26 - 70 = 226, the same width that paintRow() arrives at from the
    // other side.
    qreal titleWidth(int index, qreal width) const {
        const qreal v = valueWidth(index, width);
        return std::max<qreal>(40, width - kRowPadding * 2 - kIconBox - 12 - trailWidth(index) - (v > 0 ? v + 10 : 0));
    }
    qreal rowHeight(int index, qreal width) const {
        // A row is at least 58 high. A taller title gets 26 around it, so a title of 39 over two
        // lines makes a row of 65.
        return std::max<qreal>(58, m_titles[size_t(index)].heightForWidth(titleWidth(index, width)) + 26);
    }
    void paintRow(QPainter *p, int index, const QRectF &r, const AppTheme &theme) const {
        const SettingRow &row = m_rows[size_t(index)];
        const QRectF box(kRowPadding, r.center().y() - kIconBox / 2, kIconBox, kIconBox);
        p->setPen(Qt::NoPen);
        p->setBrush(display::withAlpha(row.accent, theme.isDark() ? 0.22 : 0.13));
        p->drawRoundedRect(box, 10, 10);
        Icons::paint(p, box.adjusted(7, 7, -7, -7), row.icon, row.accent);

        // Laid out from the right: the trail first, then the value, and the title takes what
        // remains. `right` is the edge still free after each step.
        qreal right = r.right() - kRowPadding;
        if (row.trail == SettingRow::Trail::Switch) {
            const QRectF track(right - kSwitchWidth, r.center().y() - kSwitchHeight / 2, kSwitchWidth, kSwitchHeight);
            paintSwitch(p, track, row.on, row.enabled, theme);
            right = track.left() - 10;
        } else if (row.trail == SettingRow::Trail::Chevron) {
            Icons::paint(p, QRectF(right - 20, r.center().y() - 10, 20, 20), QStringLiteral("chevron_right"),
                         display::grey(theme));
            right -= 26;
        }
        const qreal vw = valueWidth(index, r.width());
        if (vw > 0) {
            const TextPainter &value = m_values[size_t(index)];
            value.paint(p, QRectF(right - vw, r.top(), vw, r.height()), Qt::AlignVCenter);
            // Right-aligned inside its box: a narrower value than the box is pushed to the end.
            right -= vw + 10;
        }
        const qreal tx = box.right() + 12;
        m_titles[size_t(index)].paint(p, QRectF(tx, r.top(), std::max<qreal>(40, right - tx), r.height()),
                                      Qt::AlignVCenter);
    }
    static void paintSwitch(QPainter *p, const QRectF &track, bool on, bool enabled, const AppTheme &theme) {
        const SwitchStyle &style = theme.switchStyle();
        p->save();
        // The fade covers the switch alone; the saved painter state keeps it from reaching the
        // value and title painted next.
        if (!enabled)
            p->setOpacity(0.4);
        p->setPen(on ? Qt::NoPen : QPen(style.unselectedTrackOutline, 1.5));
        p->setBrush(on ? style.selectedTrack : style.unselectedTrack);
        p->drawRoundedRect(track, track.height() / 2, track.height() / 2);
        // In a track 26 high the thumb is 20 across when on and 16 when off. Its centre lies 13
        // from the right end or the left end.
        const qreal d = on ? track.height() - 6 : track.height() - 10;
        const qreal cx = on ? track.right() - track.height() / 2 : track.left() + track.height() / 2;
        p->setPen(Qt::NoPen);
        p->setBrush(on ? style.selectedThumb : style.unselectedThumb);
        p->drawEllipse(QPointF(cx, track.center().y()), d / 2, d / 2);
        p->restore();
    }

    std::vector<SettingRow> m_rows;
    std::vector<TextPainter> m_titles;
    std::vector<TextPainter> m_values;
    TextStyle m_titleStyle;
    TextStyle m_valueStyle;
};

// The account card's sign-in/out button: a control of its own, so the keyboard reaches it and assistive tools
// can name and press it.
class ProfileAccountButton : public TappableWidget {
public:
    explicit ProfileAccountButton(QWidget *parent) : TappableWidget(parent) {
        setObjectName(QStringLiteral("accountButton"));
        // The name is read at the time it is asked for, so it follows the text from "sign in" to
        // "sign out" without being set again.
        setNameProvider([this] { return m_text.text(); });
        restyle();
    }

    void setText(const QString &text) {
        m_text.setText(text);
        update();
    }
    QString text() const { return m_text.text(); }
    // The text with 16 on either side; paintEvent() starts it at 16.
    qreal preferredWidth() const { return display::lineWidth(m_text) + 32; }
    void restyle() {
        m_text.setStyle(display::styleAt(TextRole::LabelLarge, 14, QFont::Bold, 1.2, display::brandBlue()));
        update();
    }

protected:
    qreal focusRingRadius() const override { return height() / 2.0; }
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // White in both themes, because the button lies on the card's blue gradient. A press lets
        // a little of the blue through.
        p.setBrush(QColor(255, 255, 255, isPressed() ? 225 : 255));
        const QRectF box(rect());
        p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
        display::paintLine(&p, m_text, 16, box);
    }

private:
    TextPainter m_text;
};

// The account card on a blue gradient: avatar, name, e-mail or the guest line, the sign-in/out button and
// three figures.
class ProfileAccountCard : public ThemedElement {
public:
    explicit ProfileAccountCard(QWidget *parent) : ThemedElement(parent), m_button(new ProfileAccountButton(this)) {
        restyle();
        // Set once: the handler looks up the action at the time of the tap, so setContent() can
        // replace it without connecting again.
        m_button->setOnTap([this] {
            if (m_content.onButton) {
                // A copy: signing out refreshes the card, which replaces the action.
                const auto onButton = m_content.onButton;
                onButton();
            }
        });
    }

    struct Content {
        QString name;
        QString line;
        QString button;
        QStringList figures;  // favourites, history, language
        QStringList captions;
        std::function<void()> onButton;
    };

    void setContent(Content content) {
        m_content = std::move(content);
        m_name.setText(m_content.name);
        m_line.setText(m_content.line);
        m_button->setText(m_content.button);
        m_figures.clear();
        m_captions.clear();
        // Figures and captions are matched by position, so both lists must be in the same order.
        for (const QString &f : m_content.figures)
            m_figures.emplace_back(f, m_figureStyle);
        for (const QString &c : m_content.captions) {
            m_captions.emplace_back(c, m_captionStyle);
            m_captions.back().setMaxLines(1);
        }
        for (TextPainter &t : m_figures)
            t.setAlignment(Qt::AlignHCenter);
        for (TextPainter &t : m_captions)
            t.setAlignment(Qt::AlignHCenter);
        // The button is as wide as its text, so a new text moves its left edge.
        placeButton();
        updateGeometry();
        update();
    }
    const Content &content() const { return m_content; }

    // The button ends 20 from the right and is centred on the avatar: y is 20 + (58 - 36) / 2 =
    // 31. On a card of 400, a button of 90 starts at 290. paintEvent() uses this rectangle to end
    // the name and the line before it.
    QRectF buttonRect() const {
        const qreal w = m_button->preferredWidth();
        return QRectF(width() - kPad - w, kPad + (kAvatar - 36) / 2, w, 36);
    }
    QWidget *button() const { return m_button; }
    int heightForWidth(int) const override {
        // The width does not matter here, because the name and the line are held to one line each.
        // The fixed parts add up to 116, and the figures come on top.
        return int(kPad + kAvatar + 18 + figuresHeight() + kPad);
    }

protected:
    void restyle() override {
        m_name.setStyle(display::styleAt(TextRole::TitleLarge, 20, QFont::ExtraBold, 1.25, Qt::white));
        m_name.setMaxLines(1);
        m_line.setStyle(display::styleAt(TextRole::BodyMedium, 13, QFont::Medium, 1.3, QColor(255, 255, 255, 210)));
        m_line.setMaxLines(1);
        // The button must have its new font before placeButton() runs, since its width is measured
        // from the text.
        m_button->restyle();
        m_figureStyle = display::styleAt(TextRole::TitleLarge, 20, QFont::ExtraBold, 1.2, Qt::white);
        m_captionStyle = display::styleAt(TextRole::LabelMedium, 12, QFont::Medium, 1.3, QColor(255, 255, 255, 200));
        for (TextPainter &t : m_figures)
            t.setStyle(m_figureStyle);
        for (TextPainter &t : m_captions)
            t.setStyle(m_captionStyle);
        placeButton();
    }

    void resizeEvent(QResizeEvent *event) override {
        ThemedElement::resizeEvent(event);
        placeButton();
    }

    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient gradient(0, 0, width(), height());
        gradient.setColorAt(0, QColor(0x1A, 0x5C, 0xFF));
        gradient.setColorAt(1, QColor(0x3F, 0x8C, 0xFF));
        p.setPen(Qt::NoPen);
        p.setBrush(gradient);
        p.drawRoundedRect(QRectF(rect()), 24, 24);

        ReaderAvatar::paint(&p, QRectF(kPad, kPad, kAvatar, kAvatar), QStringLiteral("T"));
        const QRectF button = buttonRect();
        const qreal tx = kPad + kAvatar + 14;
        // The texts stop 12 before the button. The floor of 40 keeps a width to measure with on a
        // very narrow card.
        const qreal tw = std::max<qreal>(40, button.left() - 12 - tx);
        const qreal nameH = m_name.heightForWidth(tw);
        const qreal lineH = m_line.heightForWidth(tw);
        // Centres the name, a gap of 2 and the line as one block against the avatar.
        const qreal top = kPad + (kAvatar - nameH - 2 - lineH) / 2;
        m_name.paint(&p, QPointF(tx, top), tw);
        m_line.paint(&p, QPointF(tx, top + nameH + 2), tw);

        const int n = int(m_figures.size());
        // Without figures there are no columns, and the width below would be divided by zero.
        if (n == 0)
            return;
        const qreal fy = kPad + kAvatar + 18;
        // Equal columns between the paddings: on a card of 400, three figures get 120 each and
        // start at 20, 140 and 260.
        const qreal cw = (width() - 2 * kPad) / n;
        for (int i = 0; i < n; ++i) {
            const qreal x = kPad + i * cw;
            const qreal fh = m_figures[size_t(i)].heightForWidth(cw);
            m_figures[size_t(i)].paint(&p, QPointF(x, fy), cw);
            // A figure without a caption is painted alone, so a shorter caption list is not read
            // past its end.
            if (size_t(i) < m_captions.size())
                m_captions[size_t(i)].paint(&p, QPointF(x, fy + fh + 2), cw);
            // The line stands at the left edge of each column but the first, so it separates
            // neighbours and does not frame the row.
            if (i > 0)
                p.fillRect(QRectF(x, fy + 4, 1, figuresHeight() - 8), QColor(255, 255, 255, 70));
        }
    }

private:
    static constexpr qreal kPad = 20;
    static constexpr qreal kAvatar = 58;
    qreal figuresHeight() const {
        // Measured with sample characters and not with the content, so the card has its full
        // height before any figure is set and keeps it when the figures change.
        TextPainter f(QStringLiteral("0"), m_figureStyle);
        TextPainter c(QStringLiteral("A"), m_captionStyle);
        return f.lineHeightPx() + 2 + c.lineHeightPx();
    }
    void placeButton() { m_button->setGeometry(buttonRect().toAlignedRect()); }

    Content m_content;
    TextPainter m_name;
    TextPainter m_line;
    ProfileAccountButton *m_button;
    std::vector<TextPainter> m_figures;
    std::vector<TextPainter> m_captions;
    TextStyle m_figureStyle;
    TextStyle m_captionStyle;
};

// The keyboard shortcuts: a caption at the left, a key chip at the right. It only shows them.
class ProfileShortcutsCard : public ThemedElement {
public:
    explicit ProfileShortcutsCard(QWidget *parent) : ThemedElement(parent) { restyle(); }

    void setShortcuts(const QList<QPair<QString, QString>> &keysAndCaptions) {
        m_items.clear();
        // Each pair holds the keys first and the caption second, although the card shows the
        // caption at the left.
        for (const auto &[keys, caption] : keysAndCaptions)
            m_items.push_back({TextPainter(keys, m_keyStyle), TextPainter(caption, m_captionStyle)});
        updateGeometry();
        update();
    }
    QStringList captions() const {
        QStringList out;
        for (const Item &item : m_items)
            out << item.caption.text();
        return out;
    }
    // Each shortcut takes one line of 46, with 4 above the first and below the last; five of them
    // need 238.
    int heightForWidth(int) const override { return int(m_items.size()) * kRow + 8; }

protected:
    void restyle() override {
        const AppTheme &theme = display::theme();
        m_keyStyle = display::styleAt(TextRole::LabelMedium, 12, QFont::Bold, 1.2, display::strongText(theme));
        m_captionStyle = display::styleAt(TextRole::BodyMedium, 14, QFont::Medium, 1.3, display::strongText(theme));
        for (Item &item : m_items) {
            item.keys.setStyle(m_keyStyle);
            item.caption.setStyle(m_captionStyle);
        }
    }
    void paintEvent(QPaintEvent *) override {
        const AppTheme &theme = display::theme();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(cardColor());
        p.drawRoundedRect(QRectF(rect()), kCardRadius, kCardRadius);
        for (size_t i = 0; i < m_items.size(); ++i) {
            const QRectF r(kRowPadding, 4 + qreal(i) * kRow, width() - 2 * kRowPadding, kRow);
            const Item &item = m_items[i];
            display::paintLine(&p, item.caption, r.left(), r);
            // The chip is as wide as its keys with 10 on either side, and it is placed from the
            // right edge so that chips of different widths end in line.
            const qreal kw = display::lineWidth(item.keys) + 20;
            const QRectF chip(r.right() - kw, r.center().y() - 14, kw, 28);
            p.setBrush(theme.isDark() ? QColor(0x1B, 0x2A, 0x44) : QColor(0xEA, 0xF0, 0xFA));
            p.drawRoundedRect(chip, 8, 8);
            display::paintLine(&p, item.keys, chip.left() + 10, chip);
        }
    }

private:
    static constexpr int kRow = 46;
    struct Item {
        TextPainter keys;
        TextPainter caption;
    };
    std::vector<Item> m_items;
    TextStyle m_keyStyle;
    TextStyle m_captionStyle;
};

namespace {

// The page behind the list, in the profile's own page colours.
class ProfilePage : public QWidget {
public:
    explicit ProfilePage(QWidget *parent) : QWidget(parent) {
        if (ThemeController *controller = ThemeController::instance())
            connect(controller, &ThemeController::themeChanged, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.fillRect(rect(), pageColor());
    }
};

// The confirmation of clearing the cache; `onConfirm` runs only for "Confirm".
void askToClearCache(QWidget *from, const L10n &l10n, const QString &sizeLabel, std::function<void()> onConfirm) {
    OverlayHost *host = OverlayHost::of(from);
    // Without an overlay host no question can be shown, and the cache stays as it is.
    if (!host)
        return;
    const AppTheme &theme = display::theme();
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("clearCacheDialog"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto *title = new QLabel(l10n.t(QStringLiteral("clearCache")), content);
    // Plain text, so that characters such as "<" in a translation are shown and not read as
    // markup.
    title->setTextFormat(Qt::PlainText);
    title->setFont(display::fontAt(TextRole::HeadlineSmall, 20, QFont::ExtraBold));
    QPalette titlePalette = title->palette();
    titlePalette.setColor(QPalette::WindowText, display::strongText(theme));
    title->setPalette(titlePalette);
    column->addWidget(title);
    auto *text = new QLabel(l10n.t(QStringLiteral("cache")) + QStringLiteral(": ") + sizeLabel + QLatin1Char('\n') +
                                l10n.t(QStringLiteral("emptyHistory")),
                            content);
    text->setObjectName(QStringLiteral("clearCacheText"));
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setFont(display::fontAt(TextRole::BodyMedium, 14));
    QPalette textPalette = text->palette();
    textPalette.setColor(QPalette::WindowText, display::grey(theme));
    text->setPalette(textPalette);
    column->addWidget(text);
    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    auto *cancel = new QPushButton(l10n.t(QStringLiteral("cancel")), content);
    cancel->setObjectName(QStringLiteral("clearCacheCancel"));
    cancel->setFlat(true);
    auto *confirm = new QPushButton(l10n.t(QStringLiteral("confirm")), content);
    confirm->setObjectName(QStringLiteral("clearCacheConfirm"));
    confirm->setFlat(true);
    for (QPushButton *button : {cancel, confirm})
        button->setCursor(Qt::PointingHandCursor);
    actions->addWidget(cancel);
    actions->addWidget(confirm);
    column->addLayout(actions);

    OverlayEntry *entry = host->showDialog(content);
    // The clicks are connected after the dialog is shown, because they need its entry. The weak
    // pointer covers an entry that has already been deleted, and the entry as context drops the
    // connections with it.
    QPointer<OverlayEntry> dialog(entry);
    QObject::connect(cancel, &QPushButton::clicked, entry, [dialog] {
        if (dialog)
            dialog->close();
    });
    QObject::connect(confirm, &QPushButton::clicked, entry, [dialog, onConfirm = std::move(onConfirm)] {
        // Closed first, so a second click during the closing animation cannot confirm twice.
        if (!dialog || !dialog->isOpen())
            return;
        dialog->close();
        onConfirm();
    });
}

// The read-aloud speed choices as a sheet of chips; a tap sets the rate and closes.
constexpr double kSpeedOptions[] = {0.75, 1.0, 1.25, 1.5, 2.0};

class SpeedChip : public TappableWidget {
public:
    SpeedChip(double value, bool selected, QWidget *parent)
        : TappableWidget(parent), m_value(value), m_selected(selected) {
        // The name uses the plain number, so the chip labelled "1.0x" is called "speedChip:1".
        setObjectName(QStringLiteral("speedChip:") + QString::number(value));
        // The selection is fixed when the chip is made. A tap closes the sheet, and the next
        // opening builds new chips from the rate that holds then.
        setProperty("selected", selected);
        m_label.setText(profile::rateText(value));
        m_label.setStyle(display::styleAt(TextRole::LabelLarge, 14, QFont::Bold, 1.2,
                                          selected ? QColor(Qt::white) : display::grey(display::theme())));
        setCursor(Qt::PointingHandCursor);
    }
    double value() const { return m_value; }
    // 18 on either side of the label. The height of 40 fits the corner radius of 20 used for
    // painting, which makes the ends round.
    QSize sizeHint() const override { return QSize(int(display::lineWidth(m_label) + 36), 40); }

protected:
    void paintEvent(QPaintEvent *) override {
        const AppTheme &theme = display::theme();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(m_selected ? Qt::NoPen : QPen(theme.colors().line, 1));
        p.setBrush(m_selected ? display::brandBlue() : (isHovered() ? theme.colors().chip : theme.colors().surface));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 20, 20);
        display::paintLine(&p, m_label, (width() - display::lineWidth(m_label)) / 2, QRectF(rect()));
    }

private:
    double m_value;
    bool m_selected;
    TextPainter m_label;
};

} // namespace

// ---- The screen ----

ProfileScreen::ProfileScreen(AppState &state, QWidget *parent)
    : QWidget(parent), m_state(state), m_clock(systemClock()) {
    setObjectName(QStringLiteral("profileScreen"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The page takes the width of the viewport, so the cards wrap their texts and no sideways
    // scrolling is needed.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(m_scroll);

    auto *page = new ProfilePage(m_scroll);
    auto *row = new QHBoxLayout(page);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_column = new QWidget(page);
    m_column->setMaximumWidth(maxListWidth);
    QSizePolicy columnPolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    columnPolicy.setHeightForWidth(true);
    m_column->setSizePolicy(columnPolicy);
    // The stretches on both sides centre the column once the window is wider than maxListWidth.
    // Below that the column's own stretch takes the whole width.
    row->addStretch(0);
    row->addWidget(m_column, 1);
    row->addStretch(0);

    m_columnLayout = new QVBoxLayout(m_column);
    m_columnLayout->setSpacing(0);
    m_header = new ProfileHeader(m_column);
    m_columnLayout->addWidget(m_header);
    m_columnLayout->addSpacing(16);
    m_account = new ProfileAccountCard(m_column);
    m_columnLayout->addWidget(m_account);
    // The card's type is taken from the member pointer passed in, so one helper makes both the
    // settings cards and the shortcuts card. The order of the calls is the order on the page.
    const auto addSection = [this](ProfileSectionLabel *&label, auto *&card) {
        label = new ProfileSectionLabel(m_column);
        m_columnLayout->addWidget(label);
        card = new std::remove_reference_t<decltype(*card)>(m_column);
        m_columnLayout->addWidget(card);
    };
    addSection(m_appearanceLabel, m_appearance);
    addSection(m_readingLabel, m_reading);
    addSection(m_cacheLabelHeading, m_cache);
    addSection(m_desktopLabel, m_shortcuts);
    m_columnLayout->addSpacing(kBottomRoom);
    // Takes up the spare height of a tall window, which would otherwise be shared out among the
    // widgets above.
    m_columnLayout->addStretch(1);

    m_scroll->setWidget(page);
    // QScrollArea::setWidget() turns the automatic background on, so it is turned off after that
    // call and not before. ProfilePage then paints its own colour.
    page->setAutoFillBackground(false);
    m_scroll->viewport()->setAutoFillBackground(false);

    connect(&m_state, &AppState::changed, this, &ProfileScreen::scheduleRefresh);
    QScrollBar *bar = m_scroll->verticalScrollBar();
    // Made before watchWindow(), which passes the window on to it.
    m_scrollMemory = new ScrollMemory(bar, kScrollProperty, this);

    watchWindow();
    // Set directly before the first fill, because refreshNow() takes the margins and the
    // visibility of the shortcuts from it.
    m_narrow = windowLogicalWidth(this) < narrowBelow;
    refreshNow();
}

ProfileScreen::~ProfileScreen() {
    // The memory and the scroll bar are children of this widget and are deleted later, in the base
    // destructor, so the position can still be read here.
    m_scrollMemory->finish();
}

void ProfileScreen::setClock(Clock clock) {
    // An empty clock brings the system clock back. The refresh follows because the streak and
    // today's count depend on the time.
    m_clock = clock ? std::move(clock) : systemClock();
    refreshNow();
}

void ProfileScreen::scheduleRefresh() {
    // Several changes in one turn of the event loop share one refresh: three signals in a row post
    // one call.
    if (m_refreshPosted)
        return;
    m_refreshPosted = true;
    // Queued, so that the handler which changed the state finishes before the rows it came from
    // are replaced.
    QMetaObject::invokeMethod(this, &ProfileScreen::refreshNow, Qt::QueuedConnection);
}

void ProfileScreen::refreshNow() {
    // Cleared first, so that a change arriving while the page is being filled posts a new refresh
    // and is not lost.
    m_refreshPosted = false;
    // Made anew for each refresh, so a changed language reaches all the texts set below.
    const L10n l10n(m_state.language());
    const std::optional<AccountProfile> &profile = m_state.profile();

    const int side = m_narrow ? 16 : 28;
    m_columnLayout->setContentsMargins(side, m_narrow ? 16 : 28, side, 0);

    m_header->setTitle(l10n.t(QStringLiteral("profileTitle")));

    ProfileAccountCard::Content account;
    // A signed-in account without a name shows the same general word as a guest.
    account.name = profile && !profile->name.isEmpty() ? profile->name : l10n.t(QStringLiteral("profile"));
    account.line = profile ? profile->email : l10n.t(QStringLiteral("guest"));
    account.button = l10n.t(profile ? QStringLiteral("signOut") : QStringLiteral("signIn"));
    // The order must match the captions set next, since the card pairs them by position.
    account.figures = {QString::number(m_state.bookmarks().size()), QString::number(m_state.historyItems().size()),
                       m_state.language().shortLabel()};
    account.captions = {l10n.t(QStringLiteral("favorites")), l10n.t(QStringLiteral("history")),
                        l10n.t(QStringLiteral("language"))};
    if (profile) {
        // At once, without a confirmation.
        account.onButton = [this] { m_state.detach(accountpage::swallowFailures(m_state.signOut())); };
    } else {
        account.onButton = [this] { showSignInSheet(this, m_state); };
    }
    m_account->setContent(std::move(account));

    m_appearanceLabel->setText(l10n.t(QStringLiteral("appearance")));
    m_appearance->setRows(appearanceRows());
    m_readingLabel->setText(l10n.t(QStringLiteral("reading")));
    m_reading->setRows(readingRows());
    m_cacheLabelHeading->setText(l10n.t(QStringLiteral("cache")));
    m_cache->setRows(cacheRows());

    m_desktopLabel->setText(l10n.t(QStringLiteral("desktop")));
    m_shortcuts->setShortcuts({
        {QStringLiteral("Ctrl / ⌘ + K"), l10n.t(QStringLiteral("navSearch"))},
        {QStringLiteral("Ctrl / ⌘ + W"), l10n.t(QStringLiteral("shortcutCloseTab"))},
        {QStringLiteral("Ctrl / ⌘ + 1…5"), l10n.t(QStringLiteral("shortcutSwitchSection"))},
        {QStringLiteral("Esc"), l10n.t(QStringLiteral("shortcutBackHeadlines"))},
        {QStringLiteral("⌘ + scroll"), l10n.t(QStringLiteral("shortcutReaderZoom"))},
    });
    // The shortcuts are hidden and not removed, so they are filled in a narrow window too and can
    // appear as soon as it widens.
    m_desktopLabel->setVisible(!m_narrow);
    m_shortcuts->setVisible(!m_narrow);
}

std::vector<SettingRow> ProfileScreen::appearanceRows() const {
    const L10n l10n(m_state.language());
    AppState *state = &m_state;
    // Filling the rows changes nothing here, but the pickers that the actions open later need a
    // widget that is not const.
    QWidget *from = const_cast<ProfileScreen *>(this);
    QString theme;
    switch (m_state.themeMode()) {
    case ThemeMode::dark:
        theme = l10n.t(QStringLiteral("dark"));
        break;
    case ThemeMode::light:
        theme = l10n.t(QStringLiteral("light"));
        break;
    case ThemeMode::system:
        theme = l10n.t(QStringLiteral("system"));
        break;
    }
    const auto chevron = [](QString id, QString icon, QRgb accent, QString title, QString value,
                            std::function<void()> action) {
        SettingRow row;
        row.id = std::move(id);
        row.icon = std::move(icon);
        row.accent = QColor::fromRgba(accent);
        row.title = std::move(title);
        row.value = std::move(value);
        row.trail = SettingRow::Trail::Chevron;
        row.action = std::move(action);
        return row;
    };
    // The ids are what rowIds(), row() and rowRect() go by and are independent of the language.
    // The font size row shows "Aa+" for a text scale above 1.05 and "Aa" for any other.
    return {
        chevron(QStringLiteral("language"), QStringLiteral("language"), 0xFF1A5CFF, l10n.t(QStringLiteral("language")),
                m_state.language().nativeName(), [from, state] { showLanguagePicker(from, *state); }),
        chevron(QStringLiteral("theme"), QStringLiteral("palette"), 0xFF7B5CFF, l10n.t(QStringLiteral("theme")), theme,
                [from, state] { showThemePicker(from, *state); }),
        chevron(QStringLiteral("fontSize"), QStringLiteral("format_size"), 0xFF0FA3B1,
                l10n.t(QStringLiteral("fontSize")), m_state.textScale() > 1.05 ? QStringLiteral("Aa+") : QStringLiteral("Aa"),
                [from, state] { showTextSizePicker(from, *state); }),
    };
}

std::vector<SettingRow> ProfileScreen::readingRows() const {
    const L10n l10n(m_state.language());
    AppState *state = &m_state;
    auto *self = const_cast<ProfileScreen *>(this);
    const bool signedIn = m_state.profile().has_value();
    const QString none = QStringLiteral("—");
    std::vector<SettingRow> rows;
    // The returned reference points into `rows` and holds until the next row is added, so
    // chevron() and toggle() finish the row in the same statement.
    const auto add = [&rows](QString id, QString icon, QRgb accent, QString title, QString value) -> SettingRow & {
        SettingRow row;
        row.id = std::move(id);
        row.icon = std::move(icon);
        row.accent = QColor::fromRgba(accent);
        row.title = std::move(title);
        row.value = std::move(value);
        rows.push_back(std::move(row));
        return rows.back();
    };
    const auto chevron = [](SettingRow &row, std::function<void()> action) {
        row.trail = SettingRow::Trail::Chevron;
        row.action = std::move(action);
    };
    // `change` receives the value the switch should get. A disabled switch keeps its callback, and
    // the card does not call it.
    const auto toggle = [](SettingRow &row, bool on, bool enabled, std::function<void(bool)> change) {
        row.trail = SettingRow::Trail::Switch;
        row.on = on;
        row.enabled = enabled;
        row.toggle = std::move(change);
    };

    const std::optional<TtsVoice> voice = m_state.currentTtsVoice();
    chevron(add(QStringLiteral("ttsVoiceLabel"), QStringLiteral("record_voice_over"), 0xFF1A5CFF,
                l10n.t(QStringLiteral("ttsVoiceLabel")), voice ? voice->label : none),
            [self, state] { showReadAloudSettings(self, *state); });
    const std::optional<TtsLanguage> ttsLanguage = m_state.currentTtsLanguage();
    // The dialect row exists only for a language that has dialects, so the number of rows can
    // change from one refresh to the next.
    if (ttsLanguage && !ttsLanguage->dialects.isEmpty()) {
        const std::optional<TtsDialect> dialect = m_state.currentTtsDialect();
        chevron(add(QStringLiteral("dialect"), QStringLiteral("translate"), 0xFF0FA3B1, l10n.t(QStringLiteral("dialect")),
                    dialect ? dialect->label : none),
                [self, state] { showReadAloudSettings(self, *state); });
    }
    chevron(add(QStringLiteral("speed"), QStringLiteral("speed"), 0xFFFF8A1F, l10n.t(QStringLiteral("speed")),
                profile::rateText(m_state.speechRate())),
            [self] { self->openSpeedPicker(); });
    // Without unread notifications the row shows the word for "read" and not a zero.
    const int unread = m_state.unreadNotifications();
    chevron(add(QStringLiteral("notificationsSettings"), QStringLiteral("notifications_active"), 0xFFE5484D,
                l10n.t(QStringLiteral("notificationsSettings")),
                unread < 1 ? l10n.t(QStringLiteral("notifRead"))
                           : QString::number(unread) + QLatin1Char(' ') + l10n.t(QStringLiteral("notifUnread"))),
            [self, state] { showNotificationsPage(self, *state); });
    chevron(add(QStringLiteral("offlineTitle"), QStringLiteral("offline_pin"), 0xFF12A150,
                l10n.t(QStringLiteral("offlineTitle")),
                QString::number(m_state.offlineArticles().size()) + QLatin1Char(' ') + l10n.t(QStringLiteral("storyCount"))),
            [self, state] { showOfflinePage(self, *state); });
    // The number is the sum of the three kinds: 2 channels, 3 tags and 1 own tag show "6".
    const InterestsSnapshot &interests = m_state.interests();
    chevron(add(QStringLiteral("miTitle"), QStringLiteral("sell"), 0xFF7B5CFF, l10n.t(QStringLiteral("miTitle")),
                QString::number(interests.channels.size() + interests.tags.size() + interests.customTags.size())),
            [self, state] { showInterestsPage(self, *state); });

    const QString loginRequired = l10n.t(QStringLiteral("loginRequired"));
    // For a guest this switch and the next are off and disabled whatever the state holds, and
    // their value asks for the sign-in.
    const bool personal = m_state.personalizationEnabled();
    toggle(add(QStringLiteral("aiPersonalizedHome"), QStringLiteral("auto_awesome"), 0xFF1A5CFF,
               l10n.t(QStringLiteral("aiPersonalizedHome")),
               signedIn ? l10n.t(personal ? QStringLiteral("statusOn") : QStringLiteral("statusOff")) : loginRequired),
           signedIn && personal, signedIn, [state](bool on) {
               // A failure is swallowed here. The switch goes on showing what the state holds,
               // because the tap itself does not move it.
               state->detach(accountpage::swallowFailures(state->setPersonalizationEnabled(on)));
           });
    const bool ads = m_state.adPersonalizationEnabled();
    toggle(add(QStringLiteral("adPersonalization"), QStringLiteral("campaign"), 0xFFFF8A1F,
               l10n.t(QStringLiteral("adPersonalization")),
               signedIn ? l10n.t(ads ? QStringLiteral("statusAllowed") : QStringLiteral("statusNotAllowed"))
                        : loginRequired),
           signedIn && ads, signedIn, [state](bool on) {
               state->detach(accountpage::swallowFailures(state->setAdPersonalizationEnabled(on)));
           });
    toggle(add(QStringLiteral("notifications"), QStringLiteral("notifications"), 0xFFE5484D,
               l10n.t(QStringLiteral("notifications")), QString()),
           m_state.notificationsEnabled(), true, [self, state](bool on) {
               // The setting is changed before the notice is shown, and the notice is worded in
               // the language that holds at the tap and not at the last refresh.
               state->setNotifications(on);
               if (OverlayHost *host = OverlayHost::of(self))
                   host->showNotice(L10n(state->language())
                                        .t(on ? QStringLiteral("notificationsOn") : QStringLiteral("notificationsOff")),
                                    OverlayHost::shortNotice);
           });
    toggle(add(QStringLiteral("offlineMode"), QStringLiteral("cloud_off"), 0xFF65758C,
               l10n.t(QStringLiteral("offlineMode")), QString()),
           m_state.offlineMode(), true, [state](bool on) { state->setOfflineMode(on); });
    return rows;
}

std::vector<SettingRow> ProfileScreen::cacheRows() const {
    const L10n l10n(m_state.language());
    AppState *state = &m_state;
    auto *self = const_cast<ProfileScreen *>(this);
    const std::optional<AccountProfile> &account = m_state.profile();
    std::vector<SettingRow> rows;
    const auto add = [&rows](QString id, QString icon, QRgb accent, QString title, QString value,
                             std::function<void()> action) {
        SettingRow row;
        row.id = std::move(id);
        row.icon = std::move(icon);
        row.accent = QColor::fromRgba(accent);
        row.title = std::move(title);
        row.value = std::move(value);
        // The trail is chosen before the action is moved into the row, because the moved-from
        // function can no longer be tested. A row without an action gets no chevron and cannot be
        // tapped.
        row.trail = action ? SettingRow::Trail::Chevron : SettingRow::Trail::None;
        row.action = std::move(action);
        rows.push_back(std::move(row));
    };
    const auto info = [self, state](QString title, QString body) {
        // The texts are captured by value, since the closure stays in the card long after this
        // method has returned.
        return [self, state, title = std::move(title), body = std::move(body)] {
            showInfoDialog(self, *state, title, body);
        };
    };

    add(QStringLiteral("clearCache"), QStringLiteral("delete"), 0xFFE5484D, l10n.t(QStringLiteral("clearCache")),
        m_cacheLabel, [self] { self->confirmClearCache(); });
    add(QStringLiteral("about"), QStringLiteral("info"), 0xFF1A5CFF, l10n.t(QStringLiteral("about")), QString(),
        info(l10n.t(QStringLiteral("about")), l10n.t(QStringLiteral("aboutBody"))));
    add(QStringLiteral("privacy"), QStringLiteral("shield"), 0xFF12A150, l10n.t(QStringLiteral("privacy")), QString(),
        info(l10n.t(QStringLiteral("privacy")), l10n.t(QStringLiteral("privacyBody"))));
    add(QStringLiteral("feedback"), QStringLiteral("mail"), 0xFF7B5CFF, l10n.t(QStringLiteral("feedback")), QString(),
        info(l10n.t(QStringLiteral("feedback")), l10n.t(QStringLiteral("feedbackBody"))));
    add(QStringLiteral("resetOnboarding"), QStringLiteral("replay"), 0xFF0FA3B1,
        l10n.t(QStringLiteral("resetOnboarding")), QString(),
        [state] { state->detach(accountpage::swallowFailures(state->replayOnboarding())); });

    QList<QDateTime> reads;
    for (const ArticleHistory &item : m_state.historyItems())
        reads.append(item.readAt);
    // Read once, so that the streak and today's count speak of the same day even when the rows are
    // built around midnight.
    const QDateTime now = m_clock();
    add(QStringLiteral("readingStreak"), QStringLiteral("local_fire_department"), 0xFFFF8A1F,
        l10n.t(QStringLiteral("readingStreak"), {{QStringLiteral("n"), QString::number(profile::readingStreak(reads, now))}}),
        l10n.t(QStringLiteral("todayRead"), {{QStringLiteral("n"), QString::number(profile::todayReadCount(reads, now))}}),
        {});
    add(QStringLiteral("contentSource"), QStringLiteral("public"), 0xFF1A5CFF, l10n.t(QStringLiteral("contentSource")),
        m_state.refreshing() ? l10n.t(QStringLiteral("loading")) : (m_state.liveContent() ? kLiveSource : kDemoSource),
        [self] { self->checkContentSource(); });
    // These rows exist only while someone is signed in, so signing in or out changes the length of
    // the card.
    if (account) {
        add(QStringLiteral("mfaSettingsTitle"), QStringLiteral("lock"), 0xFF12A150,
            l10n.t(QStringLiteral("mfaSettingsTitle")),
            l10n.t(account->mfaEnabled ? QStringLiteral("mfaEnabled") : QStringLiteral("mfaDisabled")),
            [self, state] { showMfaSettingsSheet(self, *state); });
        add(QStringLiteral("passkeyTitle"), QStringLiteral("passkey"), 0xFF7B5CFF, l10n.t(QStringLiteral("passkeyTitle")),
            l10n.t(QStringLiteral("passkeyManage")), [self, state] { showPasskeySettingsSheet(self, *state); });
    }
    add(QStringLiteral("version"), QStringLiteral("verified"), 0xFF65758C, l10n.t(QStringLiteral("version")),
        kAppVersion, {});
    return rows;
}

// ---- Actions ----

void ProfileScreen::openSpeedPicker() {
    OverlayHost *host = OverlayHost::of(this);
    if (!host)
        return;
    const L10n l10n(m_state.language());
    const AppTheme &theme = display::theme();
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("speedPicker"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    auto *heading = new QLabel(l10n.t(QStringLiteral("speed")), content);
    heading->setTextFormat(Qt::PlainText);
    heading->setFont(display::fontAt(TextRole::TitleLarge, 20, QFont::ExtraBold));
    QPalette palette = heading->palette();
    palette.setColor(QPalette::WindowText, display::strongText(theme));
    heading->setPalette(palette);
    column->addWidget(heading);
    auto *chips = new QWidget(content);
    auto *flow = new FlowLayout(chips, 10, 10);
    // The chips are gathered first and connected later, because their handlers need the entry that
    // showSheet() returns.
    std::vector<SpeedChip *> made;
    for (double value : kSpeedOptions) {
        // Rates are compared with a tolerance of 0.01, since equal speeds may differ in their last
        // binary digits. A rate of 1.1 matches no choice and leaves all the chips unselected.
        auto *chip = new SpeedChip(value, std::abs(value - m_state.speechRate()) < 0.01, chips);
        flow->addWidget(chip);
        made.push_back(chip);
    }
    column->addWidget(chips);
    column->addSpacing(8);

    OverlayEntry *entry = host->showSheet(content);
    QPointer<OverlayEntry> sheet(entry);
    AppState *state = &m_state;
    for (SpeedChip *chip : made) {
        const double value = chip->value();
        connect(chip, &TappableWidget::tapped, entry, [sheet, state, value] {
            // While the sheet is closing its chips can still be tapped; that second tap must not
            // change the rate again.
            if (!sheet || !sheet->isOpen())
                return;
            state->setSpeechRate(value);
            sheet->close();
        });
    }
}

void ProfileScreen::confirmClearCache() {
    // The answer can come after the screen is gone, so the callback holds it weakly.
    QPointer<ProfileScreen> self(this);
    askToClearCache(this, L10n(m_state.language()), m_cacheLabel, [self] {
        if (self)
            self->clearCache();
    });
}

void ProfileScreen::clearCache() {
    QPointer<ProfileScreen> self(this);
    AppState *state = &m_state;
    // The lambda captures nothing and takes its values as parameters. Parameters are copied into
    // the coroutine, while captures would die with the temporary lambda at the end of this
    // statement, before the coroutine resumes.
    state->detach([](QPointer<ProfileScreen> self, AppState *state) -> QCoro::Task<void> {
        try {
            // The images go first and without waiting. They stay cleared even if the state's own
            // clearing fails afterwards.
            if (ImageLoader *loader = ImageLoader::instance())
                loader->clear();
            co_await state->clearCache();
        } catch (...) {
            // The state reports a failed clearing itself; the screen then shows neither label nor notice.
            co_return;
        }
        // A screen that is gone or hidden gets neither the new label nor the notice.
        if (!self || !self->isVisible())
            co_return;
        self->m_cacheLabel = kClearedCacheLabel;
        // The label belongs to the screen and not to the state, so the row shows it only after a
        // refresh made here.
        self->refreshNow();
        if (OverlayHost *host = OverlayHost::of(self))
            host->showNotice(L10n(state->language()).t(QStringLiteral("cacheCleared")), OverlayHost::longNotice);
    }(self, state));
}

void ProfileScreen::checkContentSource() {
    QPointer<ProfileScreen> self(this);
    AppState *state = &m_state;
    // Parameters and no captures, for the same reason as in clearCache().
    state->detach([](QPointer<ProfileScreen> self, AppState *state) -> QCoro::Task<void> {
        try {
            co_await state->refreshContent();
        } catch (...) {
            // Whatever happened in the refresh, the notice tells the source that holds now.
        }
        if (!self || !self->isVisible())
            co_return;
        if (OverlayHost *host = OverlayHost::of(self))
            host->showNotice(state->liveContent() ? kLiveSource : kDemoSource, OverlayHost::longNotice);
    }(self, state));
}

// ---- Views for tests and accessibility ----

const std::vector<ProfileSettingsCard *> ProfileScreen::cards() const {
    // In the order of the page, which rowIds() keeps. The shortcuts card is left out because it
    // has no setting rows.
    return {m_appearance, m_reading, m_cache};
}

bool ProfileScreen::showsShortcuts() const {
    // Asks whether the card was hidden on purpose. isVisible() would also be false while the whole
    // screen is not shown yet.
    return !m_shortcuts->isHidden();
}

QStringList ProfileScreen::rowIds() const {
    QStringList ids;
    for (const ProfileSettingsCard *card : cards())
        for (const SettingRow &row : card->rows())
            ids << row.id;
    return ids;
}

const SettingRow *ProfileScreen::row(const QString &id) const {
    for (const ProfileSettingsCard *card : cards())
        for (const SettingRow &row : card->rows())
            if (row.id == id)
                return &row;
    return nullptr;
}

QRect ProfileScreen::rowRect(const QString &id) const {
    for (ProfileSettingsCard *card : cards()) {
        const std::vector<SettingRow> &rows = card->rows();
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].id == id) {
                // Rounded outwards to whole pixels and then moved into the screen's coordinates.
                // The scroll position is part of that, so a row scrolled out of sight lies outside
                // the screen's rectangle.
                const QRect r = card->rowRect(int(i)).toAlignedRect();
                return QRect(card->mapTo(this, r.topLeft()), r.size());
            }
    }
    // An unknown id gives an empty rectangle.
    return {};
}

QString ProfileScreen::accountName() const {
    return m_account->content().name;
}

QString ProfileScreen::accountLine() const {
    return m_account->content().line;
}

QString ProfileScreen::accountButtonText() const {
    return m_account->content().button;
}

QStringList ProfileScreen::accountFigures() const {
    return m_account->content().figures;
}

QRect ProfileScreen::accountButtonRect() const {
    const QWidget *button = m_account->button();
    return QRect(button->mapTo(this, QPoint(0, 0)), button->size());
}

// ---- Width, window and scroll position ----

void ProfileScreen::updateNarrow() {
    const bool narrow = windowLogicalWidth(this) < narrowBelow;
    // Resizing sends many events, and the page is filled again only when the width crosses the
    // limit.
    if (narrow == m_narrow)
        return;
    m_narrow = narrow;
    refreshNow();
}

void ProfileScreen::watchWindow() {
    QWidget *top = window();
    if (top == m_window)
        return;
    // The filter leaves the old window first; otherwise its resizes would go on arriving after the
    // screen has moved.
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = top;
    // A screen that is its own window needs no filter, because its resizeEvent() does the same
    // work.
    if (m_window && m_window != this)
        m_window->installEventFilter(this);
    // A position kept on this window from an earlier screen comes back.
    if (m_scrollMemory)
        m_scrollMemory->setWindow(m_window);
}

bool ProfileScreen::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_window && event->type() == QEvent::Resize)
        updateNarrow();
    // The event is only looked at and is passed on, so the window still handles its own resize.
    return QWidget::eventFilter(watched, event);
}

void ProfileScreen::showEvent(QShowEvent *event) {
    // The window can change while the screen is hidden, so it is looked up again before its width
    // is used.
    watchWindow();
    updateNarrow();
    QWidget::showEvent(event);
    // The position is settled after a short delay, when the first layout has had time to set the
    // scroll range. With this widget as context, the timer does nothing once the screen is
    // deleted.
    QTimer::singleShot(kSettleMs, this, [this] { m_scrollMemory->settle(); });
}

void ProfileScreen::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // Inside another window the event filter handles the width, so this acts only when the screen
    // is the window itself.
    if (window() == this)
        updateNarrow();
}

void ProfileScreen::changeEvent(QEvent *event) {
    // This event comes when the screen itself gets a new parent. A move of a widget further up
    // does not send it here, and showEvent() catches that case.
    if (event->type() == QEvent::ParentChange)
        watchWindow();
    QWidget::changeEvent(event);
}
