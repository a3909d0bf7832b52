/*
 * Draws and measures the channel page's small controls and opens the sheet that picks the story
 * order. ChipStrip, ChannelHeading and IconTextButton share one pattern: a setter returns early
 * when nothing changed, otherwise it stores the value and asks for new geometry and a repaint. A
 * new theme, palette or font runs relayout or restyle, which refresh the stored text styles and
 * measures that paintEvent draws from. Taps leave through callbacks given to the constructors, so
 * the owner decides what becomes of them. The sheet is the exception: its rows write the order
 * into the AppState themselves.
 */
#include "channels_controls.h"

#include "core/l10n/l10n.h"
#include "core/state/app_state.h"
#include "core/widgets/category_color.h"
#include "core/widgets/display_context.h"
#include "core/widgets/icons.h"
#include "core/widgets/overlay_host.h"
#include "core/widgets/theme_controller.h"

#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Used for measuring and for painting, in chips and in IconTextButton alike; the two must agree or
// labels no longer fit their room.
constexpr qreal kIconGap = 6;

// Widgets whose measures follow the type scale listen for a new theme as well as for palette changes.
void followTheme(QWidget *widget, std::function<void()> restyle)
{
    // Without a controller only the palette and font events remain. The widget is the connection's
    // context, so Qt drops the connection with it and a restyle that captured `this` is not called
    // on a destroyed widget.
    if (ThemeController *theme = ThemeController::instance())
        QObject::connect(theme, &ThemeController::themeChanged, widget, std::move(restyle));
}

// True for the two events after which stored styles and text measures may be out of date. The
// changeEvent overrides restyle first and then pass the event on to their base class.
bool isStyleChange(const QEvent *event)
{
    return event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange;
}

} // namespace

// ---- ChipStrip ----

ChipStrip::ChipStrip(Look look, std::function<void(int)> onSelect, QWidget *parent)
    : SidewaysStrip(parent), m_look(look), m_onSelect(std::move(onSelect))
{
    // A radius above half the height is cut down: height 34 with radius 20 gives 17, a full pill
    // end.
    m_look.radius = std::min<qreal>(m_look.radius, m_look.height / 2.0);
    setFixedHeight(m_look.height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setKeepsSidewaysTurns(true);
    // Only the texts and chip widths follow the theme; the strip keeps the height set above.
    followTheme(this, [this] { relayout(); });
}

// Takes a new row of chips and measures it. The choice stays on its index, whatever chip now
// stands there, so a caller with a new list sets the choice afterwards.
void ChipStrip::setChips(const QList<Chip> &chips)
{
    // Covers every field of a chip, colours included, so an equal list from a routine refresh
    // costs no new layout and leaves the pointer state alone. The sizes are compared first because
    // std::equal reads m_chips as far as `chips` reaches.
    const bool sameLabels =
        chips.size() == m_chips.size() &&
        std::equal(chips.begin(), chips.end(), m_chips.begin(), [](const Chip &a, const Chip &b) {
            return a.label == b.label && a.icon == b.icon && a.iconFilled == b.iconFilled && a.accent == b.accent &&
                   a.chosenFill == b.chosenFill;
        });
    if (sameLabels)
        return;
    m_chips = chips;
    // A shorter list can leave the choice past its end: index 5 with four new chips becomes -1, no
    // choice.
    if (m_selected >= m_chips.size())
        m_selected = -1;
    // Hovering is known by index, and an index from the old list may mean another chip in the new
    // one.
    forgetPointer();
    relayout();
}

// Any index outside the list means that no chip is chosen. Setting the present index again does
// nothing, so a refresh does not pull the strip back from where the reader has scrolled it.
void ChipStrip::setSelected(int index)
{
    if (index < 0 || index >= m_chips.size())
        index = -1;
    if (index == m_selected)
        return;
    m_selected = index;
    revealSelected();
    update();
}

// Rebuilds m_texts, m_labelWidths, m_cut and m_widths, which run parallel to m_chips with one item
// for each chip. chipRect, shownLabel and paintEvent index them unchecked, so they have to be
// renewed together whenever the chips change.
void ChipStrip::relayout()
{
    m_texts.clear();
    m_widths.clear();
    const TextStyle style = display::styleAt(TextRole::LabelLarge, m_look.fontPx, QFont::Bold, 1.2);
    for (const Chip &chip : std::as_const(m_chips)) {
        TextPainter text(chip.label, style);
        text.setMaxLines(1);
        m_texts.push_back(text);
    }
    m_labelWidths.clear();
    m_cut.clear();
    for (int i = 0; i < m_chips.size(); ++i) {
        // Rounded up before the comparison. With a limit of 180, a label measuring 200.3 counts as
        // 201 and is cut to 180; with a limit of 0 it keeps 201.
        const qreal natural = std::ceil(display::lineWidth(m_texts[size_t(i)]));
        const bool cut = m_look.maxLabelWidth > 0 && natural > m_look.maxLabelWidth;
        m_labelWidths.push_back(cut ? m_look.maxLabelWidth : natural);
        m_cut.push_back(cut);
        // Padding on both sides, the label, and the icon with its gap where there is one: a 50 px
        // label with a 13 px icon gives 28 + 50 + 13 + 6 = 97.
        qreal width = 2 * padding + labelWidth(i);
        if (m_look.iconPx > 0 && !m_chips.at(i).icon.isEmpty())
            width += m_look.iconPx + kIconGap;
        m_widths.push_back(std::ceil(width));
    }
    // The labels are painted, not child widgets, so assistive tools get them as one
    // comma-separated name.
    setAccessibleName([this] {
        QStringList labels;
        for (const Chip &chip : std::as_const(m_chips))
            labels.append(chip.label);
        return labels.join(QStringLiteral(", "));
    }());
    updateGeometry();
    // Applied again once the new widths stand, because the old offset may lie past the end of a
    // row that became shorter.
    setOffset(scrollOffset());
    update();
}

qreal ChipStrip::labelWidth(int index) const
{
    return m_labelWidths[size_t(index)];
}

QString ChipStrip::shownLabel(int index) const
{
    const TextPainter &text = m_texts[size_t(index)];
    return m_cut[size_t(index)] ? text.shownText(labelWidth(index)) : text.text();
}

// Gaps count only between chips: widths 60, 70 and 80 give 60 + 77 + 87 = 224. An empty strip
// gives 0.
qreal ChipStrip::contentWidth() const
{
    qreal width = 0;
    for (size_t i = 0; i < m_widths.size(); ++i)
        width += m_widths[i] + (i > 0 ? spacing : 0);
    return width;
}

// Adds up the chips to the left, starting from the negative scroll offset. With widths 60 and 70
// and an offset of 20, chip 1 starts at -20 + 67 = 47. The index must be within the list.
QRectF ChipStrip::chipRect(int index) const
{
    qreal x = -scrollOffset();
    for (int i = 0; i < index; ++i)
        x += m_widths[size_t(i)] + spacing;
    return QRectF(x, 0, m_widths[size_t(index)], m_look.height);
}

// Scrolls just far enough to show the whole chosen chip. In a strip 300 wide, a chip from 280 to
// 360 moves the offset on by 60; a chip already in view moves nothing. Before the strip has a
// width there is nothing to reveal, and resizeEvent calls this again.
void ChipStrip::revealSelected()
{
    if (m_selected < 0 || width() <= 0)
        return;
    const QRectF chip = chipRect(m_selected);
    if (chip.left() < 0)
        setOffset(scrollOffset() + chip.left());
    else if (chip.right() > width())
        setOffset(scrollOffset() + chip.right() - width());
}

QSize ChipStrip::sizeHint() const
{
    return QSize(int(std::ceil(contentWidth())), m_look.height);
}

QSize ChipStrip::minimumSizeHint() const
{
    // Far below the content width on purpose of scrolling: a layout may squeeze the strip to 60 px
    // and the rest of the chips is reached sideways.
    return QSize(60, m_look.height);
}

void ChipStrip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppTheme &theme = display::theme();
    const QColor grey = display::grey(theme);
    for (int i = 0; i < count(); ++i) {
        const QRectF rect = chipRect(i);
        // Chips wholly outside the strip are skipped, so a long row costs little to paint.
        if (rect.right() < 0 || rect.left() > width())
            continue;
        const Chip &chip = m_chips.at(i);
        const bool chosen = i == m_selected;
        // Half a pixel inwards, so the 1 px outline lies on whole pixels and is not clipped at the
        // strip's edge.
        const QRectF box = rect.adjusted(0.5, 0.5, -0.5, -0.5);
        if (chosen)
            theme.paintRoundedBox(&painter, box, m_look.radius, chip.chosenFill);
        else
            theme.paintRoundedBox(&painter, box, m_look.radius, theme.colors().surface, theme.colors().line, 1);
        if (i == hoveredEntry() && !chosen) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(display::withAlpha(display::brandBlue(), theme.isDark() ? 0.12 : 0.05));
            painter.drawRoundedRect(box, m_look.radius, m_look.radius);
        }

        qreal x = rect.left() + padding;
        if (m_look.iconPx > 0 && !chip.icon.isEmpty()) {
            const QColor iconColor = chosen ? QColor(Qt::white) : (chip.accent.isValid() ? chip.accent : grey);
            const QRectF icon(x, rect.center().y() - m_look.iconPx / 2, m_look.iconPx, m_look.iconPx);
            Icons::paint(&painter, icon, chip.icon, iconColor, chip.iconFilled);
            x += m_look.iconPx + kIconGap;
        }
        TextPainter &text = m_texts[size_t(i)];
        // The colour is set at each paint, so a new choice needs only update() and no new
        // measuring.
        text.setColor(chosen ? QColor(Qt::white) : grey);
        // Whole labels are painted at the width they were measured at, so their layout is reused.
        if (m_cut[size_t(i)])
            text.paint(&painter, QRectF(x, rect.top(), labelWidth(i), rect.height()), Qt::AlignVCenter);
        else
            display::paintLine(&painter, text, x, rect);
    }

    // Painted last, so the fades lie over the chips.
    paintEdgeFades(&painter, 28);
}

void ChipStrip::entryTapped(int index)
{
    // Calling an empty std::function throws, so a strip made without a callback ignores the tap.
    if (m_onSelect)
        m_onSelect(index);
}

void ChipStrip::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The offset is settled for the new width first, then the chosen chip is brought into view,
    // even if the reader had scrolled away from it.
    setOffset(scrollOffset());
    revealSelected();
}

void ChipStrip::changeEvent(QEvent *event)
{
    if (isStyleChange(event))
        relayout();
    QWidget::changeEvent(event);
}

// ---- SortPill ----

namespace {

// Fields not set here keep the defaults of SortToggle::Look.
SortToggle::Look pillLook()
{
    SortToggle::Look look;
    look.height = 32;
    look.segmentPad = 12;
    look.role = TextRole::LabelMedium;
    look.fontPx = 10;
    look.weight = QFont::Bold;
    return look;
}

} // namespace

SortPill::SortPill(std::function<void(bool)> onChoose, QWidget *parent)
    : SortToggle(pillLook(), std::move(onChoose), std::chrono::milliseconds(0), parent)
{
}

// ---- ChannelHeading ----

namespace {
// These gaps enter both the size hints and paintEvent; a change has to reach all of them, which is
// why they are named once.
constexpr qreal kHeadingGap = 12;
constexpr qreal kCountGap = 10;
} // namespace

ChannelHeading::ChannelHeading(QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Runs before the heading is first asked for its size, since both hints return the height that
    // restyle fixes.
    restyle();
    followTheme(this, [this] { restyle(); });
}

void ChannelHeading::setChannel(NewsCategory category, const QString &title, int count)
{
    const QString countText = QString::number(count);
    // The category is compared too, because it alone decides the icon and its colour. The count is
    // compared as text, the form in which it is held.
    if (category == m_category && title == m_title.text() && countText == m_count.text())
        return;
    m_category = category;
    m_title.setText(title);
    m_count.setText(countText);
    setAccessibleName(title + QLatin1Char(' ') + countText);
    updateGeometry();
    update();
}

void ChannelHeading::restyle()
{
    const AppTheme &theme = display::theme();
    // Unlike the chips, these texts carry their colour in the style, so a switch between light and
    // dark has to set the style again.
    m_title.setStyle(display::styleAt(TextRole::HeadlineSmall, 20, QFont::ExtraBold, 1.2, display::strongText(theme)));
    m_title.setMaxLines(1);
    m_count.setStyle(display::styleAt(TextRole::LabelLarge, 13, QFont::ExtraBold, 1.2, display::brandBlue()));
    m_count.setMaxLines(1);
    // The taller of square and title line wins: a 24 px line leaves 34, a line enlarged to 40.3
    // gives 41.
    setFixedHeight(int(std::ceil(std::max<qreal>(squareSide, m_title.lineHeightPx()))));
    updateGeometry();
    update();
}

QSize ChannelHeading::sizeHint() const
{
    const qreal width = squareSide + kHeadingGap + std::ceil(m_title.naturalWidth()) + kCountGap +
                        std::ceil(m_count.naturalWidth());
    return QSize(int(std::ceil(width)), height());
}

QSize ChannelHeading::minimumSizeHint() const
{
    // Keeps 40 px for the title and the full count. With a count 20 px wide that is 34 + 12 + 10 +
    // 20 + 40 = 116.
    return QSize(int(squareSide + kHeadingGap + kCountGap + std::ceil(m_count.naturalWidth()) + 40), height());
}

void ChannelHeading::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor accent = categoryColor(m_category);
    const QRectF square(0, (height() - squareSide) / 2, squareSide, squareSide);
    painter.setPen(Qt::NoPen);
    painter.setBrush(display::withAlpha(accent, 0.10));
    painter.drawRoundedRect(square, 10, 10);
    const qreal icon = 17;
    Icons::paint(&painter, QRectF(square.center() - QPointF(icon / 2, icon / 2), QSizeF(icon, icon)), m_category.icon(),
                 accent, m_category.iconFilled());

    // The extra pixel keeps rounding from cutting a text that just fits.
    const qreal countWidth = std::ceil(m_count.naturalWidth()) + 1;
    const qreal left = square.right() + kHeadingGap;
    // The count keeps its room and the title gives way. At width 200 with a count of 21, the title
    // starts at 46 and has 200 - 46 - 10 - 21 = 123; a longer title is held to that and the count
    // ends at the right edge. A shorter title takes only its own width, and the count follows 10
    // px behind it.
    const qreal room = std::max<qreal>(0, width() - left - kCountGap - countWidth);
    const qreal titleWidth = std::min(room, std::ceil(m_title.naturalWidth()) + 1);
    m_title.paint(&painter, QRectF(left, 0, titleWidth, height()), Qt::AlignVCenter);
    m_count.paint(&painter, QRectF(left + titleWidth + kCountGap, 0, countWidth, height()), Qt::AlignVCenter);
}

void ChannelHeading::changeEvent(QEvent *event)
{
    if (isStyleChange(event))
        restyle();
    QWidget::changeEvent(event);
}

// ---- IconTextButton ----

namespace {
constexpr qreal kButtonHeight = 34;
constexpr qreal kButtonPad = 10;
constexpr qreal kButtonIcon = 17;
} // namespace

IconTextButton::IconTextButton(QString icon, std::function<void()> onTap, QWidget *parent)
    : TappableWidget(parent), m_icon(std::move(icon)), m_onTap(std::move(onTap))
{
    // Fixed both ways, so the button is as wide as sizeHint says and grows or shrinks with its
    // label.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    restyle();
    followTheme(this, [this] { restyle(); });
}

void IconTextButton::setText(const QString &text)
{
    if (text == m_text.text())
        return;
    m_text.setText(text);
    setAccessibleName(text);
    // The width depends on the label, so the layout has to ask for the hint again.
    updateGeometry();
    update();
}

void IconTextButton::restyle()
{
    m_text.setStyle(display::styleAt(TextRole::LabelLarge, 12.5, QFont::Bold, 1.2, display::brandBlue()));
    m_text.setMaxLines(1);
    setFixedHeight(int(kButtonHeight));
    updateGeometry();
    update();
}

QSize IconTextButton::sizeHint() const
{
    // A 40 px label gives 20 + 17 + 6 + 40 + 1 = 84.
    const qreal width = 2 * kButtonPad + kButtonIcon + kIconGap + std::ceil(m_text.naturalWidth()) + 1;
    return QSize(int(std::ceil(width)), int(kButtonHeight));
}

void IconTextButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (isHovered() || isPressed()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(display::withAlpha(display::brandBlue(), isPressed() ? 0.14 : 0.08));
        painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    }
    // Drawn apart from the tint, so keyboard focus shows its ring with or without the pointer on
    // the button.
    if (showsFocus()) {
        painter.setPen(QPen(display::brandBlue(), 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    }
    const QRectF icon(kButtonPad, (height() - kButtonIcon) / 2, kButtonIcon, kButtonIcon);
    Icons::paint(&painter, icon, m_icon, display::brandBlue());
    // The text's room runs to the widget's edge, through the right padding, which leaves slack for
    // rounding: 51 px for a 40 px label in a button 84 wide.
    m_text.paint(&painter, QRectF(icon.right() + kIconGap, 0, width() - icon.right() - kIconGap, height()),
                 Qt::AlignVCenter);
}

void IconTextButton::changeEvent(QEvent *event)
{
    if (isStyleChange(event))
        restyle();
    TappableWidget::changeEvent(event);
}

void IconTextButton::onTap()
{
    if (m_onTap)
        m_onTap();
}

// ---- The order sheet ----

namespace {

constexpr int kSheetRowHeight = 54;

// One choice in the sheet. Its label and check mark are fixed at construction, as the sheet makes
// new rows each time it opens. It reports taps through the signal inherited from TappableWidget.
class OrderRow : public TappableWidget {
public:
    OrderRow(const QString &name, QString icon, const QString &label, bool chosen, QWidget *parent)
        : TappableWidget(parent), m_icon(std::move(icon)), m_chosen(chosen)
    {
        setObjectName(name);
        // The class is local to this source, so the property lets other code read the choice
        // through QObject alone.
        setProperty("chosen", chosen);
        setAccessibleName(label);
        setFixedHeight(kSheetRowHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        m_label = TextPainter(label, display::styleAt(TextRole::TitleMedium, 15, QFont::DemiBold, 1.3,
                                                      display::strongText(display::theme())));
        m_label.setMaxLines(1);
    }

    bool chosen() const { return m_chosen; }
    QSize sizeHint() const override { return QSize(280, kSheetRowHeight); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const AppTheme &theme = display::theme();
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        if (isHovered() || isPressed() || showsFocus()) {
            // The tint serves hover, press and focus alike; the outline appears for focus only.
            painter.setPen(showsFocus() ? QPen(display::brandBlue(), 1.5) : Qt::NoPen);
            painter.setBrush(display::withAlpha(display::brandBlue(), isPressed() ? 0.10 : 0.05));
            painter.drawRoundedRect(box, 14, 14);
        }
        constexpr qreal icon = 22;
        constexpr qreal pad = 12;
        Icons::paint(&painter, QRectF(pad, (height() - icon) / 2, icon, icon), m_icon,
                     m_chosen ? display::brandBlue() : display::grey(theme));
        const qreal textLeft = pad + icon + 14;
        // A chosen row keeps 22 + 12 + 8 = 42 px free for the check mark, another row just the 12
        // px padding. At width 280 the label, starting at 48, thus has 190 or 220 px.
        const qreal checkRoom = m_chosen ? icon + pad + 8 : pad;
        m_label.paint(&painter, QRectF(textLeft, 0, std::max<qreal>(0, width() - textLeft - checkRoom), height()),
                      Qt::AlignVCenter);
        if (m_chosen)
            Icons::paint(&painter, QRectF(width() - pad - icon, (height() - icon) / 2, icon, icon),
                         QStringLiteral("check"), display::brandBlue());
    }

private:
    QString m_icon;
    bool m_chosen;
    TextPainter m_label;
};

} // namespace

OverlayEntry *showChannelOrderSheet(QWidget *from, AppState &state)
{
    OverlayHost *host = OverlayHost::of(from);
    // Checked before any widget is made, so nothing is left behind when there is no host.
    if (!host)
        return nullptr;
    const L10n l10n(state.language());
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("channelOrderSheet"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 4, 0, 8);
    column->setSpacing(4);
    // Read once: the check mark shows the order in force when the sheet opened.
    const bool mostRead = state.mostRead();
    auto *latest = new OrderRow(QStringLiteral("orderLatest"), QStringLiteral("schedule"),
                                l10n.t(QStringLiteral("sortLatest")), !mostRead, content);
    auto *popular = new OrderRow(QStringLiteral("orderPopular"), QStringLiteral("local_fire_department"),
                                 l10n.t(QStringLiteral("sortPopular")), mostRead, content);
    column->addWidget(latest);
    column->addWidget(popular);

    OverlayEntry *entry = host->showSheet(content);
    // Turns null when the entry is destroyed. Together with isOpen() this makes a second tap on a
    // sheet that is closing or gone do nothing.
    QPointer<OverlayEntry> sheet(entry);
    // The lambda holds only this address, so the state must outlive the sheet.
    AppState *target = &state;
    const auto choose = [sheet, target](bool value) {
        if (!sheet || !sheet->isOpen())
            return;
        // Closed first, so the notification reaches screens with no sheet left open.
        sheet->close();
        target->setMostRead(value);
    };
    // With the entry as context, both connections end when the entry is destroyed.
    QObject::connect(latest, &TappableWidget::tapped, entry, [choose] { choose(false); });
    QObject::connect(popular, &TappableWidget::tapped, entry, [choose] { choose(true); });
    return entry;
}
