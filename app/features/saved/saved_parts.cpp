/*
 * Paints the small controls of a library page by hand: a text button, a two-tab switch with
 * counts, and a note with an icon. Setters keep a value, ignore one that is unchanged and schedule
 * a repaint, while the paint code reads theme colours anew each time. A tap on the switch only
 * emits `tabTapped`; the highlight moves when the owner answers with `setHistoryCurrent`, which
 * animates a position shared by both tabs.
 */
#include "saved_parts.h"

#include "core/widgets/display_context.h"
#include "core/widgets/icons.h"
#include "core/widgets/theme_controller.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace {

constexpr qreal kButtonPadX = 12;
constexpr qreal kButtonHeight = 36;

constexpr qreal kTabsPadding = 4;
constexpr qreal kTabHeight = 40;
constexpr qreal kTabsRadius = 16;
constexpr qreal kTabRadius = 12;
constexpr qreal kBadgeGap = 6;
constexpr qreal kBadgePadX = 7;
constexpr qreal kBadgeHeight = 18;

constexpr qreal kNotePadding = 14;
constexpr qreal kNoteIcon = 18;
constexpr qreal kNoteGap = 10;

// Blends channel by channel, alpha included: t = 0 gives `from`, t = 1 gives `to`. There is no
// clamping, so t has to stay within 0 to 1 for a valid colour.
QColor mix(const QColor &from, const QColor &to, qreal t) {
    const auto lerp = [t](qreal a, qreal b) { return a + (b - a) * t; };
    return QColor::fromRgbF(float(lerp(from.redF(), to.redF())), float(lerp(from.greenF(), to.greenF())),
                            float(lerp(from.blueF(), to.blueF())), float(lerp(from.alphaF(), to.alphaF())));
}

TextStyle tabLabelStyle(const QColor &color) {
    return display::styleAt(TextRole::LabelLarge, 13.5, QFont::Bold, 1.2, color);
}

TextStyle badgeStyle(const QColor &color) {
    return display::styleAt(TextRole::LabelSmall, 11, QFont::ExtraBold, 1.2, color);
}

// The widget is the context object of the connection, so the lambda is dropped with it and never
// runs on a dead pointer. `restyle` may be empty; when given, it runs before the geometry update
// so that new size hints already see its changes.
void connectTheme(QWidget *widget, const std::function<void()> &restyle) {
    if (ThemeController *theme = ThemeController::instance())
        QObject::connect(theme, &ThemeController::themeChanged, widget, [widget, restyle] {
            if (restyle)
                restyle();
            widget->updateGeometry();
            widget->update();
        });
}

} // namespace

// ---- SavedTextButton ----

SavedTextButton::SavedTextButton(std::function<void()> onTap, QWidget *parent)
    : TappableWidget(parent), m_onTap(std::move(onTap)) {
    connectTheme(this, {});
}

void SavedTextButton::setText(const QString &text) {
    if (text == m_text)
        return;
    m_text = text;
    // The text is painted, not held by a child label, so assistive tools learn it from this name.
    setAccessibleName(text);
    updateGeometry();
    update();
}

// Built anew on each call, so the colour follows the theme, and shared by `sizeHint` and
// `paintEvent` so that the measured text is the painted one.
TextPainter SavedTextButton::label() const {
    TextPainter text(m_text,
                     display::styleAt(TextRole::LabelLarge, 13.5, QFont::Bold, 1.2, display::brandBlue()));
    text.setMaxLines(1);
    return text;
}

QSize SavedTextButton::sizeHint() const {
    // Rounded up so a fractional width never cuts the text: 80.3 px of text plus 24 of padding
    // gives 105.
    return QSize(int(std::ceil(display::lineWidth(label()) + 2 * kButtonPadX)), int(kButtonHeight));
}

void SavedTextButton::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (isHovered() || isPressed() || showsFocus()) {
        painter.setPen(Qt::NoPen);
        // A press is tinted more strongly than hover or keyboard focus, and wins when they occur
        // together.
        painter.setBrush(display::withAlpha(display::brandBlue(), isPressed() ? 0.14 : 0.08));
        painter.drawRoundedRect(r, 10, 10);
    }
    display::paintLine(&painter, label(), kButtonPadX, QRectF(rect()));
}

void SavedTextButton::onTap() {
    if (m_onTap)
        m_onTap();
}

// ---- SavedTabs ----

SavedTabs::SavedTabs(QWidget *parent) : QWidget(parent), m_animation(new QVariantAnimation(this)) {
    // Without tracking, move events arrive only while a button is held and hovering would go
    // unnoticed.
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_animation->setDuration(defaultAnimationMs);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        // The position runs from 0 (favorites) to 1 (history); in between, both tabs are painted
        // partly selected.
        m_position = value.toReal();
        update();
    });
    connectTheme(this, {});
}

void SavedTabs::setLabels(const QString &favorites, const QString &history) {
    if (favorites == m_favoritesLabel && history == m_historyLabel)
        return;
    m_favoritesLabel = favorites;
    m_historyLabel = history;
    updateGeometry();
    update();
}

void SavedTabs::setCounts(int favorites, int history) {
    if (favorites == m_favoritesCount && history == m_historyCount)
        return;
    m_favoritesCount = favorites;
    m_historyCount = history;
    // The size hint is fixed and doesn't depend on the counts, so a repaint is enough.
    update();
}

void SavedTabs::setAnimationDuration(int ms) {
    // Negative durations become 0, which `setHistoryCurrent` takes as "jump without animating".
    m_animation->setDuration(std::max(0, ms));
}

void SavedTabs::setHistoryCurrent(bool history) {
    if (history == m_history)
        return;
    m_history = history;
    const qreal target = history ? 1 : 0;
    m_animation->stop();
    // A hidden widget has nobody to show the slide to, so it goes straight to the target and
    // appears there in its final state.
    if (m_animation->duration() == 0 || !isVisible()) {
        m_position = target;
        update();
        return;
    }
    // Starts from where the highlight is now, not from the other end. If the switch is reversed at
    // 0.6 on the way to 1, it runs back from 0.6 to 0 without a jump.
    m_animation->setStartValue(m_position);
    m_animation->setEndValue(target);
    m_animation->start();
}

// Splits the padded box into two equal halves. At 360 px wide the inner box spans 4 to 356, so
// each tab is 176 wide and the second starts at 180. Painting and hit testing both use this, so
// they agree in either reading direction.
QRectF SavedTabs::tabRect(bool history) const {
    const QRectF inner = QRectF(rect()).adjusted(kTabsPadding, kTabsPadding, -kTabsPadding, -kTabsPadding);
    const qreal half = inner.width() / 2;
    // The first tab stands at the start of the reading direction.
    const bool first = history == isRightToLeft();
    return QRectF(first ? inner.left() : inner.left() + half, inner.top(), half, inner.height());
}

QSize SavedTabs::sizeHint() const {
    return QSize(360, int(kTabHeight + 2 * kTabsPadding));
}

QSize SavedTabs::minimumSizeHint() const {
    return QSize(200, int(kTabHeight + 2 * kTabsPadding));
}

// Returns 0 for favorites, 1 for history and -1 for the padding around them. The edge shared by
// the two halves counts as favorites, which is tested first.
int SavedTabs::tabAt(const QPointF &position) const {
    if (tabRect(false).contains(position))
        return 0;
    if (tabRect(true).contains(position))
        return 1;
    return -1;
}

// `selected` is a weight from 0 to 1, not a flag: it drives the opacity of the fill and the blend
// of the text and badge colours, so a tab fades as the animation runs.
void SavedTabs::paintTab(QPainter *painter, const QRectF &rect, const QString &label, int count,
                         qreal selected, bool hovered) {
    const AppTheme &theme = display::theme();
    const QColor blue = display::brandBlue();
    const QColor grey = display::grey(theme);

    painter->setPen(Qt::NoPen);
    QColor fill = display::withAlpha(blue, selected);
    // The hover tint replaces the fill, so it is limited to the less selected tab; on the current
    // one it would wipe out the solid blue under the white text.
    if (hovered && selected < 0.5)
        fill = display::withAlpha(blue, 0.05);
    painter->setBrush(fill);
    painter->drawRoundedRect(rect, kTabRadius, kTabRadius);

    TextPainter text(label, tabLabelStyle(mix(grey, Qt::white, selected)));
    text.setMaxLines(1);
    TextPainter digits(QString::number(count), badgeStyle(mix(blue, Qt::white, selected)));
    digits.setMaxLines(1);
    const qreal digitsWidth = display::lineWidth(digits);
    // Never narrower than it is high, so a short number sits in a circle: digits 3 px wide give
    // 18, digits 12 px wide give 26.
    const qreal badgeWidth = std::max(kBadgeHeight, digitsWidth + 2 * kBadgePadX);
    // The label gives way before the badge does. The 16 leaves at least 8 px on each side of the
    // centred pair: in a 176 px tab with a 26 px badge the label gets at most 128.
    const qreal textWidth = std::min(display::lineWidth(text), rect.width() - badgeWidth - kBadgeGap - 16);
    const qreal total = textWidth + kBadgeGap + badgeWidth;
    const qreal start = rect.center().x() - total / 2;
    const bool rtl = isRightToLeft();
    const qreal textX = rtl ? start + badgeWidth + kBadgeGap : start;
    const qreal badgeX = rtl ? start : start + textWidth + kBadgeGap;

    // In a very narrow tab `textWidth` can drop to zero or below; the floor of 1 keeps the
    // rectangle valid.
    text.paint(painter, QRectF(textX, rect.top(), std::max<qreal>(1, textWidth), rect.height()),
               Qt::AlignVCenter);
    const QRectF badge(badgeX, rect.center().y() - kBadgeHeight / 2, badgeWidth, kBadgeHeight);
    painter->setPen(Qt::NoPen);
    painter->setBrush(mix(display::withAlpha(blue, 0.08), display::withAlpha(Qt::white, 0.2), selected));
    painter->drawRoundedRect(badge, kBadgeHeight / 2, kBadgeHeight / 2);
    display::paintLine(painter, digits, badge.center().x() - digitsWidth / 2, badge);
}

void SavedTabs::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppTheme &theme = display::theme();
    theme.paintRoundedBox(&painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kTabsRadius,
                          theme.colors().surface, theme.colors().line, 1);
    // The two weights add up to 1: at position 0.25 favorites is painted 0.75 selected and history
    // 0.25.
    paintTab(&painter, tabRect(false), m_favoritesLabel, m_favoritesCount, 1 - m_position, m_hovered == 0);
    paintTab(&painter, tabRect(true), m_historyLabel, m_historyCount, m_position, m_hovered == 1);
}

void SavedTabs::mouseMoveEvent(QMouseEvent *event) {
    const int tab = tabAt(event->position());
    // Repaints only when the pointer crosses into another tab or the padding, not on each move.
    if (tab != m_hovered) {
        m_hovered = tab;
        update();
    }
    QWidget::mouseMoveEvent(event);
}

void SavedTabs::leaveEvent(QEvent *event) {
    m_hovered = -1;
    // Leaving also forgets a press under way, so a release that comes afterwards emits nothing.
    m_pressed = -1;
    update();
    QWidget::leaveEvent(event);
}

void SavedTabs::mousePressEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton) {
        m_pressed = tabAt(event->position());
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void SavedTabs::mouseReleaseEvent(QMouseEvent *event) {
    const int pressed = m_pressed;
    // Cleared before the signal goes out, so a slot that re-enters the widget finds no press
    // pending.
    m_pressed = -1;
    // A tap needs press and release on the same tab. The test for `pressed >= 0` matters because a
    // press and release in the padding are both -1 and would otherwise match and report favorites.
    if (event->button() == Qt::LeftButton && pressed >= 0 && tabAt(event->position()) == pressed) {
        event->accept();
        emit tabTapped(pressed == 1);
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void SavedTabs::changeEvent(QEvent *event) {
    // Reversing the direction only swaps the halves within the same size, so no geometry update is
    // needed.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::LayoutDirectionChange)
        update();
    QWidget::changeEvent(event);
}

// ---- LibraryNote ----

LibraryNote::LibraryNote(QWidget *parent) : QWidget(parent) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Layouts ask for `heightForWidth` only when the policy says so; without it wrapped text
    // wouldn't get its extra height.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Clicks and wheel turns pass to the widget beneath, as the note answers to none.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    connectTheme(this, {});
}

void LibraryNote::setText(const QString &text) {
    if (text == m_text)
        return;
    m_text = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

TextPainter LibraryNote::painter() const {
    return TextPainter(m_text, display::styleAt(TextRole::BodySmall, 12, QFont::Normal, 1.45,
                                                display::grey(display::theme())));
}

// The text gets what padding, icon and gap leave, but at least 40 px: a width of 360 leaves 304.
// The taller of icon and text sets the height: text 34.8 high gives 62.8, rounded up to 63, while
// text 17.4 high yields to the icon and gives 46.
int LibraryNote::heightForWidth(int width) const {
    const qreal textWidth = std::max<qreal>(40, width - 2 * kNotePadding - kNoteIcon - kNoteGap);
    return int(std::ceil(std::max(kNoteIcon, painter().heightForWidth(textWidth)) + 2 * kNotePadding));
}

QSize LibraryNote::sizeHint() const {
    return QSize(480, heightForWidth(480));
}

QSize LibraryNote::minimumSizeHint() const {
    return QSize(120, heightForWidth(120));
}

void LibraryNote::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppTheme &theme = display::theme();
    const QColor blue = display::brandBlue();
    p.setPen(Qt::NoPen);
    p.setBrush(display::withAlpha(blue, theme.isDark() ? 0.14 : 0.07));
    p.drawRoundedRect(QRectF(rect()), 16, 16);

    const bool rtl = isRightToLeft();
    // Has to match the width used in `heightForWidth`; otherwise the text would wrap differently
    // from how it was measured and no longer fit the height.
    const qreal textWidth = std::max<qreal>(40, width() - 2 * kNotePadding - kNoteIcon - kNoteGap);
    const TextPainter text = painter();
    const qreal textHeight = text.heightForWidth(textWidth);
    const qreal firstLine = text.lineHeightPx();
    // Centres the text block in whatever height the layout gave, which may be more than was asked
    // for.
    const qreal top = (height() - textHeight) / 2;
    const qreal iconX = rtl ? width() - kNotePadding - kNoteIcon : kNotePadding;
    const qreal textX = rtl ? kNotePadding : kNotePadding + kNoteIcon + kNoteGap;
    // The pin stands beside the first line.
    Icons::paint(&p, QRectF(iconX, top + (firstLine - kNoteIcon) / 2, kNoteIcon, kNoteIcon),
                 QStringLiteral("offline_pin"), blue);
    text.paint(&p, QPointF(textX, top), textWidth);
}

void LibraryNote::changeEvent(QEvent *event) {
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::LayoutDirectionChange)
        update();
    QWidget::changeEvent(event);
}
