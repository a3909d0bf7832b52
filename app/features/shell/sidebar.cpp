/*
 * Builds the side panel once, in a collapsed or an expanded shape, and keeps its entries in step
 * with the shared AppState. A tap only changes the state; refresh() later reads that state back
 * and pushes labels, counts and selection into the entries, which paint what they were last given.
 * The constructor leaves the entries without texts, and from here only the radio's signal calls
 * refresh(), so a first fill and other state changes need a call from outside. The heading has no
 * class of its own and is painted through the event filter.
 */
#include "sidebar.h"
#include "core/widgets/plain_tooltip.h"

#include "features/shell/main_shell.h"
#include "features/shell/shell_parts.h"

#include "core/l10n/l10n.h"
#include "core/state/app_state.h"
#include "core/state/online_radio_controller.h"
#include "core/widgets/brand_mark.h"
#include "core/widgets/category_color.h"
#include "core/widgets/display_context.h"
#include "core/widgets/icons.h"
#include "core/widgets/overlay_scroll_bar.h"
#include "core/widgets/pickers.h"
#include "core/widgets/tappable_widget.h"
#include "core/widgets/text_painter.h"
#include "core/widgets/theme_controller.h"

#include <QBoxLayout>
#include <QEvent>
#include <QHash>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTimer>
#include <QVariantAnimation>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

namespace shell {

constexpr int kItemHeight = 46;
constexpr int kChannelHeight = 36;

// The order here is the order of the channels on screen, and a category left out gets no row. The
// list is built on the first call and lives until the program ends, so the returned reference
// stays valid.
const QList<NewsCategory> &sidebarCategories() {
    static const QList<NewsCategory> list{
        NewsCategory::world,    NewsCategory::china,   NewsCategory::business, NewsCategory::tech,
        NewsCategory::sports,   NewsCategory::culture, NewsCategory::health,   NewsCategory::society,
        NewsCategory::politics, NewsCategory::opinion, NewsCategory::special,  NewsCategory::video};
    return list;
}

// One entry for a section or for the radio. Expanded it paints icon, label and a dot when
// selected; collapsed it paints the icon alone in a centred box.
class SidebarItem : public TappableWidget {
public:
    SidebarItem(QString icon, bool expanded, std::function<void()> onTap, QWidget *parent)
        : TappableWidget(parent), m_icon(std::move(icon)), m_expanded(expanded) {
        setOnTap(std::move(onTap));
        setFixedHeight(kItemHeight);
        setAccessibleRole(QAccessible::PageTab);
        setCursor(Qt::PointingHandCursor);
    }

    // Equal values return early, so refresh() can call this on each change of the state without
    // causing repaints. The label must arrive already translated.
    void set(const QString &label, bool selected) {
        if (label == m_label && selected == m_selected)
            return;
        m_label = label;
        m_selected = selected;
        setProperty("selected", selected); // for tests and accessibility tools
        setAccessibleName(label);
        // The collapsed entry paints no label, so the tooltip is where a sighted reader finds it.
        // It is renewed with the label and so follows the language.
        if (!m_expanded)
            setPlainToolTip(this, label);
        update();
    }
    bool isSelected() const { return m_selected; }
    const QString &label() const { return m_label; }

    QSize sizeHint() const override { return QSize(m_expanded ? 200 : 60, kItemHeight); }

protected:
    void paintEvent(QPaintEvent *) override {
        const AppTheme &t = theme();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Collapsed, the box keeps a width of 56 whatever the entry's own width: at 60 it starts
        // at x = 2. Expanded, it fills the entry.
        const QRectF box = m_expanded ? QRectF(rect()) : QRectF((width() - 56) / 2.0, 0, 56, height());
        if (m_selected)
            t.paintRoundedBox(&p, box, 14, tint(0.10, 0.22));
        else if (isHovered() || showsFocus())
            t.paintRoundedBox(&p, box, 14, display::withAlpha(display::strongText(t), 0.05));
        const QColor iconColor = m_selected ? display::brandBlue() : display::grey(t);
        const qreal iconSize = 22;
        const qreal iconX = m_expanded ? 14 : box.center().x() - iconSize / 2;
        Icons::paint(&p, QRectF(iconX, (height() - iconSize) / 2, iconSize, iconSize), m_icon,
                     t.isDark() && m_selected ? QColor::fromRgba(display::kPale) : iconColor, m_selected);
        if (!m_expanded)
            return;
        const qreal textX = iconX + iconSize + 14;
        // Selected, the text stops 24 short of the end to clear the dot, whose left edge lies at
        // width - 19.5. At a width of 200 the text starts at 50 and gets 126 when selected, 142
        // when not.
        const qreal dotSpace = m_selected ? 24 : 8;
        const TextPainter &text =
            m_line.get(m_label, TextRole::LabelLarge, 14.5, m_selected ? QFont::Bold : QFont::Medium,
                       display::strongText(t));
        text.paint(&p, QRectF(textX, 0, width() - textX - dotSpace, height()), Qt::AlignVCenter);
        if (m_selected) {
            p.setPen(Qt::NoPen);
            p.setBrush(display::brandBlue());
            p.drawEllipse(QPointF(width() - 16, height() / 2.0), 3.5, 3.5);
        }
    }

private:
    QString m_icon;
    bool m_expanded;
    QString m_label;
    bool m_selected = false;
    LineCache m_line;
};

// A channel's row: a dot in the category's colour, the label, and the story count against the end
// edge. Only the expanded sidebar creates these.
class SidebarChannel : public TappableWidget {
public:
    SidebarChannel(NewsCategory category, std::function<void()> onTap, QWidget *parent)
        : TappableWidget(parent), m_category(category) {
        setOnTap(std::move(onTap));
        setFixedHeight(kChannelHeight);
        setAccessibleRole(QAccessible::PageTab);
        setCursor(Qt::PointingHandCursor);
        setObjectName(QStringLiteral("sidebarChannel:") + category.name());
    }

    // As with the entries above, unchanged values cost nothing. The count takes part in the
    // comparison, so a new article repaints just the row whose number moved.
    void set(const QString &label, int count, bool selected) {
        if (label == m_label && count == m_count && selected == m_selected)
            return;
        m_label = label;
        m_count = count;
        m_selected = selected;
        setProperty("selected", selected); // for tests and accessibility tools
        setAccessibleName(label);
        setProperty("count", count);
        update();
    }
    NewsCategory category() const { return m_category; }
    int count() const { return m_count; }
    bool isSelected() const { return m_selected; }

protected:
    void paintEvent(QPaintEvent *) override {
        const AppTheme &t = theme();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor accent = categoryColor(m_category);
        if (m_selected)
            t.paintRoundedBox(&p, QRectF(rect()), 12, display::withAlpha(accent, t.isDark() ? 0.22 : 0.12));
        else if (isHovered() || showsFocus())
            t.paintRoundedBox(&p, QRectF(rect()), 12, display::withAlpha(display::strongText(t), 0.05));
        p.setPen(Qt::NoPen);
        p.setBrush(accent);
        p.drawEllipse(QPointF(21, height() / 2.0), 4, 4);
        // The count is measured before the label is placed, because its width decides how much
        // room the label gets.
        const TextPainter &count = m_countLine.get(QString::number(m_count), TextRole::LabelSmall, 12,
                                                   QFont::DemiBold, display::grey(t));
        const qreal countWidth = display::lineWidth(count);
        display::paintLine(&p, count, width() - 14 - countWidth, QRectF(rect()));
        const TextPainter &label =
            m_line.get(m_label, TextRole::BodyMedium, 13.5, m_selected ? QFont::Bold : QFont::Normal,
                       display::strongText(t));
        // The label ends 24 + countWidth before the edge and the count begins 14 + countWidth
        // before it, which leaves a gap of 10. With a width of 200 and a count 20 wide, the label
        // runs from 38 to 156 and the count from 166 to 186.
        label.paint(&p, QRectF(38, 0, width() - 38 - countWidth - 24, height()), Qt::AlignVCenter);
    }

private:
    NewsCategory m_category;
    QString m_label;
    // Real counts start at 0, so -1 guarantees that the first set() is never taken for a repeat.
    int m_count = -1;
    bool m_selected = false;
    LineCache m_line;
    LineCache m_countLine;
};

// The collapsed sidebar's head: a rounded square with a blue gradient and a white flame.
class MiniLogo : public QWidget {
public:
    explicit MiniLogo(QWidget *parent) : QWidget(parent) {
        setFixedSize(42, 42);
        setObjectName(QStringLiteral("miniLogo"));
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient gradient(QPointF(0, 0), QPointF(width(), height()));
        gradient.setColorAt(0, QColor::fromRgba(0xFF2F7BFF));
        gradient.setColorAt(1, QColor::fromRgba(0xFF1240C8));
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 12, 12);
        p.fillPath(path, gradient);
        Icons::paint(&p, QRectF(9, 9, 24, 24), QStringLiteral("local_fire_department"), Qt::white, true);
    }
};

// The shape is decided here for the widget's whole life: m_expanded is not changed later, and
// m_head, m_brand, m_heading and m_channels stay null or empty in the collapsed form.
Sidebar::Sidebar(AppState &state, bool expanded, QWidget *parent)
    : QWidget(parent), m_state(state), m_expanded(expanded) {
    setObjectName(expanded ? QStringLiteral("sidebarExpanded") : QStringLiteral("sidebarCollapsed"));
    setFixedWidth(expanded ? MainShell::expandedSidebarWidth : MainShell::collapsedSidebarWidth);
    auto *column = new QVBoxLayout(this);
    const int side = expanded ? 16 : 12;
    column->setContentsMargins(side, 22, side + 1, 16); // +1: the hairline at the end edge
    column->setSpacing(0);
    if (expanded) {
        // The layout must exist before placeBrandMark() inserts into it. It has no parent until
        // the column adopts it below.
        m_head = new QHBoxLayout;
        m_head->setContentsMargins(8, 0, 0, 0);
        placeBrandMark();
        m_head->addStretch(1);
        column->addLayout(m_head);
    } else {
        column->addWidget(new MiniLogo(this), 0, Qt::AlignHCenter);
    }
    column->addSpacing(18);
    column->addWidget(new Hairline(Qt::Horizontal, this));
    column->addSpacing(14);

    QScrollArea *scroll = bareScrollArea(this, Qt::Vertical);
    // A low window scrolls the entries; a bar beside the channel counts at all times would be clutter.
    new OverlayScrollBar(scroll);
    // Created without a parent; the scroll area takes ownership in setWidget(), which comes after
    // the layout has been filled.
    auto *entries = new QWidget;
    auto *list = new QVBoxLayout(entries);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(4);
    // The index serves as the section number for the tap, for the object name and for the place in
    // m_items, so refresh() can compare it directly with section(). The lambda copies it, as the
    // loop variable is gone by the time of a tap.
    for (int i = 0; i < kSectionCount; ++i) {
        auto *item = new SidebarItem(
            QString::fromLatin1(kSections[size_t(i)].icon), expanded, [this, i]() { m_state.setSection(i); },
            entries);
        item->setObjectName(QStringLiteral("sidebarItem%1").arg(i));
        m_items.append(item);
        list->addWidget(item);
    }
    // The radio is kept out of m_items because it is no section: it lights by its own activity, so
    // it and a section can be lit together.
    m_radio = new SidebarItem(
        QStringLiteral("graphic_eq"), expanded, [this]() { m_state.detach(m_state.radio().toggle()); },
        entries);
    m_radio->setObjectName(QStringLiteral("sidebarRadio"));
    list->addWidget(m_radio);
    if (expanded) {
        list->addSpacing(18);
        // A bare widget is enough for the heading, since eventFilter() does its painting. The
        // filter must be installed or it would stay blank.
        m_heading = new QWidget(entries);
        m_heading->setFixedHeight(28);
        m_heading->installEventFilter(this);
        list->addWidget(m_heading);
        for (const NewsCategory &category : sidebarCategories()) {
            auto *channel = new SidebarChannel(
                category,
                [this, category]() {
                    // Both calls are needed: the category says which channel is meant, and section
                    // 1 is the one in which refresh() lights channels. Setting the category first
                    // means it is already in place when the section changes.
                    m_state.selectCategory(category);
                    m_state.setSection(1);
                },
                entries);
            m_channels.append(channel);
            list->addWidget(channel);
        }
    }
    // Takes up the spare height, so the entries stay packed at the top in a tall window.
    list->addStretch(1);
    scroll->setWidget(entries);
    entries->setAutoFillBackground(false); // setWidget turns it on; the sidebar paints the panel
    column->addWidget(scroll, 1);
    if (expanded) {
        // The foot: the language, a tap from the picker. The collapsed rail is too narrow for its name.
        column->addSpacing(12);
        auto *pill = new LanguagePill(state, this);
        pill->setObjectName(QStringLiteral("sidebarLanguagePill"));
        column->addWidget(pill, 0, Qt::AlignLeft);
    }

    // The radio is a notifier of its own; its entry follows it even when nothing else changes.
    connect(&m_state.radio(), &OnlineRadioController::changed, this, [this]() { refresh(); });
}

// Reads the state and never writes it, so calling it again is harmless. The collapsed form stops
// after the radio, because the heading and the channels do not exist there.
void Sidebar::refresh() {
    const L10n l10n(m_state.language());
    // An open article unlights the sections but not the channels: their test further down ignores
    // it, so the chosen channel stays lit while section 1 is current.
    const bool reading = m_state.activeArticleId().has_value();
    for (int i = 0; i < kSectionCount; ++i)
        m_items[i]->set(l10n.t(QString::fromLatin1(kSections[size_t(i)].labelKey)),
                        !reading && m_state.section() == i);
    m_radio->set(l10n.t(QStringLiteral("radioTitle")), m_state.radio().isActive());
    if (!m_expanded)
        return;
    const QString heading = l10n.t(QStringLiteral("navChannels")).toUpper();
    // The heading has no setter that filters repeats, so the comparison is made here to avoid
    // needless repaints.
    if (heading != m_headingText) {
        m_headingText = heading;
        m_heading->update();
    }
    // One pass over the language's articles (the repository keeps that list) instead of one feed per
    // channel: the same counts, without a text lookup per article. This runs on every change of the state.
    QList<int> counts(NewsCategory::values().size(), 0);
    // Each article adds one to its category's slot, so index() has to stay below the number of
    // values. A category without articles keeps its 0, and its row shows that 0.
    for (const NewsArticle &article : m_state.repository().forLanguage(m_state.language()))
        ++counts[article.category().index()];
    // The const view keeps the loop from detaching the list, which Qt would otherwise copy if its
    // data were shared.
    for (SidebarChannel *channel : std::as_const(m_channels)) {
        const NewsCategory category = channel->category();
        channel->set(l10n.t(category.labelKey()), counts.at(category.index()),
                     m_state.section() == 1 && m_state.selectedCategory() == category);
    }
}

// Returning true ends the heading's paint event here, as its whole content has just been drawn.
// Painting on another widget works only because this runs inside that widget's own paint event.
bool Sidebar::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_heading && event->type() == QEvent::Paint) {
        QPainter p(m_heading);
        const TextPainter &text =
            m_headingLine.get(m_headingText, TextRole::LabelSmall, 11.5, QFont::Bold, display::grey(theme()));
        text.paint(&p, QRectF(14, 0, m_heading->width() - 14, m_heading->height()), Qt::AlignVCenter);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Fills the panel behind the transparent list of entries and draws the hairline in the last pixel
// column, which the layout's extra margin keeps free.
void Sidebar::paintEvent(QPaintEvent *) {
    QPainter p(this);
    const AppTheme &t = theme();
    p.fillRect(rect(), t.colors().surface);
    p.fillRect(QRect(width() - 1, 0, 1, height()), t.dividerColor());
}

// Only the brand mark needs telling about a theme change, as the painting code here reads the
// theme afresh each time. m_brand is null in the collapsed form and before the constructor has
// placed it.
void Sidebar::changeEvent(QEvent *event) {
    // Changed in place: this arrives while the toolkit walks every widget to restyle it, and a widget
    // deleted under that walk is touched after it is gone.
    if (event->type() == QEvent::PaletteChange && m_brand)
        m_brand->setSpec(BrandMarkSpec{true, theme().isDark(), false});
    QWidget::changeEvent(event);
}

// Needs m_head, so it is for the expanded form only. Index 0 puts the mark ahead of anything else
// in the head.
void Sidebar::placeBrandMark() {
    m_brand = new BrandMark(BrandMarkSpec{true, theme().isDark(), false}, this);
    m_brand->setObjectName(QStringLiteral("sidebarBrandMark"));
    m_head->insertWidget(0, m_brand);
}

} // namespace shell
