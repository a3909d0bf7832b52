#include "main_shell.h"

#include "core/l10n/l10n.h"
#include "core/state/app_state.h"
#include "core/state/online_radio_controller.h"
#include "core/widgets/brand_mark.h"
#include "core/widgets/category_color.h"
#include "core/widgets/display_context.h"
#include "core/widgets/empty_state.h"
#include "core/widgets/icons.h"
#include "core/widgets/overlay_host.h"
#include "core/widgets/page_stack.h"
#include "core/widgets/pickers.h"
#include "core/widgets/tappable_widget.h"
#include "core/widgets/text_painter.h"
#include "core/widgets/theme_controller.h"
#include "features/article/article_route.h"

#include "features/account/profile_screen.h"
#include "features/channels/channels_screen.h"
#include "features/home/home_screen.h"
#include "features/saved/saved_screen.h"
#include "features/search/search_screen.h"
#include "features/shell/right_rail.h"
#include "features/shell/top_bar.h"

#include <QApplication>
#include <QBoxLayout>
#include <QEvent>
#include <QHash>
#include <QKeySequence>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QShortcut>
#include <QStackedWidget>
#include <QTimer>
#include <QVariantAnimation>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

namespace {

constexpr int kSectionCount = 5;
constexpr int kItemHeight = 46;
constexpr int kChannelHeight = 36;
constexpr int kChipMinWidth = 58;
constexpr int kChipMaxWidth = 220;
constexpr int kChipHeight = 32;
constexpr int kNavSide = 14;   // the floating bar's distance from the window's sides
constexpr int kNavBottom = 8;  // and from its foot
constexpr int kNavShadow = 14; // room around the bar for its shadow
constexpr int kPillMs = 220;

struct SectionEntry {
    const char *icon;
    const char *labelKey;
};
constexpr std::array<SectionEntry, kSectionCount> kSections{{{"home", "navHome"},
                                                             {"grid_view", "navChannels"},
                                                             {"search", "navSearch"},
                                                             {"bookmark", "navSaved"},
                                                             {"person", "navSettings"}}};

// The channels the expanded sidebar lists, in order.
const QList<NewsCategory> &sidebarCategories() {
    static const QList<NewsCategory> list{
        NewsCategory::world,    NewsCategory::china,   NewsCategory::business, NewsCategory::tech,
        NewsCategory::sports,   NewsCategory::culture, NewsCategory::health,   NewsCategory::society,
        NewsCategory::politics, NewsCategory::opinion, NewsCategory::special,  NewsCategory::video};
    return list;
}

int heldSection(int section) {
    return section >= 0 && section < kSectionCount ? section : 0;
}

const AppTheme &theme() {
    return ThemeController::current();
}

QColor tint(qreal light, qreal dark) {
    return display::withAlpha(display::brandBlue(), theme().isDark() ? dark : light);
}

// A hairline in the theme's divider colour.
class Hairline : public QWidget {
public:
    explicit Hairline(Qt::Orientation orientation, QWidget *parent = nullptr) : QWidget(parent) {
        if (orientation == Qt::Horizontal)
            setFixedHeight(1);
        else
            setFixedWidth(1);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.fillRect(rect(), theme().dividerColor());
    }
};

// A scroll area that shows its widget on the panel's own background.
QScrollArea *bareScrollArea(QWidget *parent, Qt::Orientation orientation) {
    auto *scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    if (orientation == Qt::Vertical) {
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    } else {
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    return scroll;
}

// One line of text in a painted element, laid out again only when what it shows changes (text, style,
// the reader's text scale), so repainting costs no text shaping.
class LineCache {
public:
    const TextPainter &get(const QString &text, TextRole role, qreal px, int weight, const QColor &color,
                           Qt::Alignment alignment = Qt::AlignLeft) {
        const qreal scale = theme().textScale();
        if (!m_valid || text != m_text || role != m_role || px != m_px || weight != m_weight ||
            color != m_color || alignment != m_alignment || scale != m_scale) {
            m_painter = TextPainter(text, display::styleAt(role, px, weight, 1.25, color));
            m_painter.setMaxLines(1);
            m_painter.setAlignment(alignment);
            m_text = text;
            m_role = role;
            m_px = px;
            m_weight = weight;
            m_color = color;
            m_alignment = alignment;
            m_scale = scale;
            m_valid = true;
        }
        return m_painter;
    }

private:
    TextPainter m_painter;
    QString m_text;
    TextRole m_role = TextRole::BodyMedium;
    qreal m_px = 0;
    int m_weight = 0;
    QColor m_color;
    Qt::Alignment m_alignment;
    qreal m_scale = 0;
    bool m_valid = false;
};

// ---- Sidebar ----------------------------------------------------------------------------------------------

class SidebarItem : public TappableWidget {
public:
    SidebarItem(QString icon, bool expanded, std::function<void()> onTap, QWidget *parent)
        : TappableWidget(parent), m_icon(std::move(icon)), m_expanded(expanded), m_onTap(std::move(onTap)) {
        setFixedHeight(kItemHeight);
        setCursor(Qt::PointingHandCursor);
    }

    void set(const QString &label, bool selected) {
        if (label == m_label && selected == m_selected)
            return;
        m_label = label;
        m_selected = selected;
        setProperty("selected", selected); // for tests and accessibility tools
        setAccessibleName(label);
        if (!m_expanded)
            setToolTip(label);
        update();
    }
    bool isSelected() const { return m_selected; }
    const QString &label() const { return m_label; }

    QSize sizeHint() const override { return QSize(m_expanded ? 200 : 60, kItemHeight); }

protected:
    void onTap() override {
        if (m_onTap)
            m_onTap();
    }

    void paintEvent(QPaintEvent *) override {
        const AppTheme &t = theme();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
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
    std::function<void()> m_onTap;
    QString m_label;
    bool m_selected = false;
    LineCache m_line;
};

class SidebarChannel : public TappableWidget {
public:
    SidebarChannel(NewsCategory category, std::function<void()> onTap, QWidget *parent)
        : TappableWidget(parent), m_category(category), m_onTap(std::move(onTap)) {
        setFixedHeight(kChannelHeight);
        setCursor(Qt::PointingHandCursor);
        setObjectName(QStringLiteral("sidebarChannel:") + category.name());
    }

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
    void onTap() override {
        if (m_onTap)
            m_onTap();
    }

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
        const TextPainter &count = m_countLine.get(QString::number(m_count), TextRole::LabelSmall, 12,
                                                   QFont::DemiBold, display::grey(t));
        const qreal countWidth = display::lineWidth(count);
        display::paintLine(&p, count, width() - 14 - countWidth, QRectF(rect()));
        const TextPainter &label =
            m_line.get(m_label, TextRole::BodyMedium, 13.5, m_selected ? QFont::Bold : QFont::Normal,
                       display::strongText(t));
        label.paint(&p, QRectF(38, 0, width() - 38 - countWidth - 24, height()), Qt::AlignVCenter);
    }

private:
    NewsCategory m_category;
    std::function<void()> m_onTap;
    QString m_label;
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

class Sidebar : public QWidget {
public:
    Sidebar(AppState &state, bool expanded, QWidget *parent)
        : QWidget(parent), m_state(state), m_expanded(expanded) {
        setObjectName(expanded ? QStringLiteral("sidebarExpanded") : QStringLiteral("sidebarCollapsed"));
        setFixedWidth(expanded ? MainShell::expandedSidebarWidth : MainShell::collapsedSidebarWidth);
        auto *column = new QVBoxLayout(this);
        const int side = expanded ? 16 : 12;
        column->setContentsMargins(side, 22, side + 1, 16); // +1: the hairline at the end edge
        column->setSpacing(0);
        if (expanded) {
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
        auto *entries = new QWidget;
        auto *list = new QVBoxLayout(entries);
        list->setContentsMargins(0, 0, 0, 0);
        list->setSpacing(4);
        for (int i = 0; i < kSectionCount; ++i) {
            auto *item = new SidebarItem(
                QString::fromLatin1(kSections[size_t(i)].icon), expanded,
                [this, i]() { m_state.setSection(i); }, entries);
            item->setObjectName(QStringLiteral("sidebarItem%1").arg(i));
            m_items.append(item);
            list->addWidget(item);
        }
        m_radio = new SidebarItem(
            QStringLiteral("graphic_eq"), expanded, [this]() { m_state.detach(m_state.radio().toggle()); },
            entries);
        m_radio->setObjectName(QStringLiteral("sidebarRadio"));
        list->addWidget(m_radio);
        if (expanded) {
            list->addSpacing(18);
            m_heading = new QWidget(entries);
            m_heading->setFixedHeight(28);
            m_heading->installEventFilter(this);
            list->addWidget(m_heading);
            for (const NewsCategory &category : sidebarCategories()) {
                auto *channel = new SidebarChannel(
                    category,
                    [this, category]() {
                        m_state.selectCategory(category);
                        m_state.setSection(1);
                    },
                    entries);
                m_channels.append(channel);
                list->addWidget(channel);
            }
        }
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

    void refresh() {
        const L10n l10n(m_state.language());
        const bool reading = m_state.activeArticleId().has_value();
        for (int i = 0; i < kSectionCount; ++i)
            m_items[i]->set(l10n.t(QString::fromLatin1(kSections[size_t(i)].labelKey)),
                            !reading && m_state.section() == i);
        m_radio->set(l10n.t(QStringLiteral("radioTitle")), m_state.radio().isActive());
        if (!m_expanded)
            return;
        const QString heading = l10n.t(QStringLiteral("navChannels")).toUpper();
        if (heading != m_headingText) {
            m_headingText = heading;
            m_heading->update();
        }
        // One pass over the articles instead of one feed per channel: the same counts, no sorting.
        const AppLanguage language = m_state.language();
        QHash<QString, int> counts;
        for (const NewsArticle &article : m_state.repository().articles()) {
            if (article.availableIn(language))
                ++counts[article.category().name()];
        }
        for (SidebarChannel *channel : std::as_const(m_channels)) {
            const NewsCategory category = channel->category();
            channel->set(l10n.t(category.labelKey()), counts.value(category.name()),
                         m_state.section() == 1 && m_state.selectedCategory() == category);
        }
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched == m_heading && event->type() == QEvent::Paint) {
            QPainter p(m_heading);
            const TextPainter &text = m_headingLine.get(m_headingText, TextRole::LabelSmall, 11.5,
                                                        QFont::Bold, display::grey(theme()));
            text.paint(&p, QRectF(14, 0, m_heading->width() - 14, m_heading->height()), Qt::AlignVCenter);
            return true;
        }
        return QWidget::eventFilter(watched, event);
    }

    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        const AppTheme &t = theme();
        p.fillRect(rect(), t.colors().surface);
        p.fillRect(QRect(width() - 1, 0, 1, height()), t.dividerColor());
    }

    void changeEvent(QEvent *event) override {
        if (event->type() == QEvent::PaletteChange && m_brand && m_brand->spec().light != theme().isDark())
            placeBrandMark();
        QWidget::changeEvent(event);
    }

private:
    // The word mark's dark lettering would vanish on the dark theme's panel: it takes the light one there.
    void placeBrandMark() {
        delete m_brand;
        m_brand = new BrandMark(BrandMarkSpec{true, theme().isDark(), false}, this);
        m_brand->setObjectName(QStringLiteral("sidebarBrandMark"));
        m_head->insertWidget(0, m_brand);
    }

    AppState &m_state;
    bool m_expanded;
    QHBoxLayout *m_head = nullptr;
    BrandMark *m_brand = nullptr;
    QList<SidebarItem *> m_items;
    SidebarItem *m_radio = nullptr;
    QWidget *m_heading = nullptr;
    QString m_headingText;
    LineCache m_headingLine;
    QList<SidebarChannel *> m_channels;
};

// ---- Reader tab strip -------------------------------------------------------------------------------------

class CloseMark : public TappableWidget {
public:
    CloseMark(std::function<void()> onTap, QWidget *parent)
        : TappableWidget(parent), m_onTap(std::move(onTap)) {
        setFixedSize(20, 20);
        setCursor(Qt::PointingHandCursor);
        setObjectName(QStringLiteral("tabClose"));
    }
    QColor color;

protected:
    void onTap() override {
        if (m_onTap)
            m_onTap();
    }
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (isHovered())
            theme().paintRoundedBox(&p, QRectF(rect()), 10, display::withAlpha(color, 0.14));
        Icons::paint(&p, QRectF(3, 3, 14, 14), QStringLiteral("close"), color);
    }

private:
    std::function<void()> m_onTap;
};

class TabChip : public TappableWidget {
public:
    TabChip(QString id, QString icon, std::function<void()> onTap, std::function<void()> onClose,
            QWidget *parent)
        : TappableWidget(parent), m_id(std::move(id)), m_icon(std::move(icon)), m_onTap(std::move(onTap)) {
        setFixedHeight(kChipHeight);
        setCursor(Qt::PointingHandCursor);
        setObjectName(m_id.isEmpty() ? QStringLiteral("homeChip") : QStringLiteral("tabChip:") + m_id);
        if (onClose)
            m_close = new CloseMark(std::move(onClose), this);
    }

    const QString &id() const { return m_id; }
    const QString &label() const { return m_label; }
    bool isSelected() const { return m_selected; }

    void set(const QString &label, bool selected) {
        const bool resized = label != m_label;
        m_label = label;
        m_selected = selected;
        setProperty("selected", selected); // for tests and accessibility tools
        setToolTip(m_id.isEmpty() ? QString() : label);
        setAccessibleName(label);
        if (resized)
            setFixedWidth(preferredWidth());
        if (m_close)
            m_close->color = selected ? display::brandBlue() : display::grey(theme());
        update();
    }

    int preferredWidth() const {
        const qreal text = display::lineWidth(label(theme()));
        const qreal fixed = 14 + (m_icon.isEmpty() ? 0 : 22) + (m_close ? 26 : 0) + 14;
        return std::clamp(int(std::ceil(text + fixed)), kChipMinWidth, kChipMaxWidth);
    }

protected:
    const TextPainter &label(const AppTheme &t) const {
        return m_line.get(m_label, TextRole::LabelLarge, 13, m_selected ? QFont::Bold : QFont::Medium,
                          m_selected ? display::strongText(t) : display::grey(t));
    }

    void onTap() override {
        if (m_onTap)
            m_onTap();
    }

    void resizeEvent(QResizeEvent *) override {
        if (m_close)
            m_close->move(width() - 10 - m_close->width(), (height() - m_close->height()) / 2);
    }

    void changeEvent(QEvent *event) override {
        // The theme's type scale changed: the label needs another width.
        if (event->type() == QEvent::FontChange)
            setFixedWidth(preferredWidth());
        TappableWidget::changeEvent(event);
    }

    void paintEvent(QPaintEvent *) override {
        const AppTheme &t = theme();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        if (m_selected)
            t.paintRoundedBox(&p, box, height() / 2.0, t.colors().surface,
                              display::withAlpha(display::brandBlue(), 0.55), 1.2);
        else
            t.paintRoundedBox(&p, box, height() / 2.0,
                              isHovered() ? display::withAlpha(display::strongText(t), 0.07)
                                          : t.chip().background);
        qreal x = 14;
        if (!m_icon.isEmpty()) {
            Icons::paint(&p, QRectF(x, (height() - 16) / 2.0, 16, 16), m_icon,
                         m_selected ? display::brandBlue() : display::grey(t), m_selected);
            x += 22;
        }
        const qreal end = width() - (m_close ? 36 : 14);
        label(t).paint(&p, QRectF(x, 0, std::max<qreal>(0, end - x), height()), Qt::AlignVCenter);
    }

private:
    QString m_id;
    QString m_icon;
    std::function<void()> m_onTap;
    CloseMark *m_close = nullptr;
    QString m_label;
    bool m_selected = false;
    mutable LineCache m_line;
};

class ReaderTabStrip : public QWidget {
public:
    ReaderTabStrip(AppState &state, QWidget *parent) : QWidget(parent), m_state(state) {
        setObjectName(QStringLiteral("readerTabStrip"));
        setFixedHeight(MainShell::tabStripHeight);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(20, 0, 20, 1);
        row->setSpacing(12);
        m_scroll = bareScrollArea(this, Qt::Horizontal);
        m_scroll->setWidgetResizable(true);
        m_chips = new QWidget;
        m_chipRow = new QHBoxLayout(m_chips);
        m_chipRow->setContentsMargins(0, (MainShell::tabStripHeight - 1 - kChipHeight) / 2, 0,
                                      (MainShell::tabStripHeight - 1 - kChipHeight) / 2);
        m_chipRow->setSpacing(6);
        m_home = new TabChip(
            QString(), QStringLiteral("home"), [this]() { m_state.goHome(); }, {}, m_chips);
        m_chipRow->addWidget(m_home);
        m_chipRow->addStretch(1);
        m_scroll->setWidget(m_chips);
        m_chips->setAutoFillBackground(false);
        row->addWidget(m_scroll, 1);
        m_hint = new QWidget(this);
        m_hint->setObjectName(QStringLiteral("shortcutHint"));
        m_hint->installEventFilter(this);
        row->addWidget(m_hint);
    }

    QList<TabChip *> chips() const { return m_tabs; }
    QString hintText() const { return m_hintText; }

    void refresh() {
        const L10n l10n(m_state.language());
        const AppLanguage language = m_state.language();
        const std::optional<QString> &active = m_state.activeArticleId();
        const QList<NewsArticle> tabs = m_state.openTabs();
        QStringList ids;
        QStringList titles;
        for (const NewsArticle &article : tabs) {
            ids.append(article.id());
            titles.append(article.textFor(language).title);
        }
        if (ids != m_ids) {
            // Another set or order of tabs: the chips are made again (a handful at most).
            qDeleteAll(m_tabs);
            m_tabs.clear();
            for (int i = 0; i < ids.size(); ++i) {
                const QString id = ids[i];
                auto *chip = new TabChip(
                    id, QString(), [this, id]() { m_state.activateTab(id); },
                    [this, id]() { m_state.closeTab(id); }, m_chips);
                m_chipRow->insertWidget(1 + i, chip);
                m_tabs.append(chip);
            }
            m_ids = ids;
        }
        m_home->set(l10n.t(QStringLiteral("navHome")), !active.has_value());
        TabChip *selected = active ? nullptr : m_home;
        for (int i = 0; i < m_tabs.size(); ++i) {
            const bool isActive = active && *active == m_ids[i];
            m_tabs[i]->set(titles[i], isActive);
            if (isActive)
                selected = m_tabs[i];
        }
        const QString hint = l10n.t(QStringLiteral("keyboardShortcuts"));
        if (hint != m_hintText) {
            m_hintText = hint;
            m_hint->setFixedWidth(int(std::ceil(display::lineWidth(hintPainter()))) + 24);
            m_hint->update();
        }
        if (selected && selected != m_lastSelected) {
            m_lastSelected = selected;
            QPointer<TabChip> chip = selected;
            QTimer::singleShot(0, this, [this, chip]() {
                if (chip)
                    m_scroll->ensureWidgetVisible(chip, 24, 0);
            });
        }
    }

protected:
    const TextPainter &hintPainter() const {
        return m_hintLine.get(m_hintText, TextRole::LabelMedium, 12, QFont::Medium, display::grey(theme()));
    }

    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched == m_hint && event->type() == QEvent::Paint) {
            QPainter p(m_hint);
            p.setRenderHint(QPainter::Antialiasing);
            const int h = m_hint->height();
            Icons::paint(&p, QRectF(0, (h - 16) / 2.0, 16, 16), QStringLiteral("keyboard"),
                         display::grey(theme()));
            display::paintLine(&p, hintPainter(), 22, QRectF(0, 0, m_hint->width(), h));
            return true;
        }
        return QWidget::eventFilter(watched, event);
    }

    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        const AppTheme &t = theme();
        p.fillRect(rect(), t.scaffoldBackground());
        p.fillRect(QRect(0, height() - 1, width(), 1), t.dividerColor());
    }

private:
    AppState &m_state;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_chips = nullptr;
    QHBoxLayout *m_chipRow = nullptr;
    TabChip *m_home = nullptr;
    QList<TabChip *> m_tabs;
    QStringList m_ids;
    QWidget *m_hint = nullptr;
    QString m_hintText;
    mutable LineCache m_hintLine;
    QPointer<TabChip> m_lastSelected;
};

// ---- Bottom navigation ------------------------------------------------------------------------------------

class NavEntry : public TappableWidget {
public:
    NavEntry(int index, std::function<void()> onTap, QWidget *parent)
        : TappableWidget(parent), m_index(index), m_onTap(std::move(onTap)) {
        setCursor(Qt::PointingHandCursor);
        setObjectName(QStringLiteral("navEntry%1").arg(index));
        m_pill.setDuration(kPillMs);
        m_pill.setEasingCurve(QEasingCurve::OutCubic);
        m_pill.setStartValue(0.0);
        m_pill.setEndValue(1.0);
        connect(&m_pill, &QVariantAnimation::valueChanged, this, [this]() { update(); });
    }

    void set(const QString &label, bool selected) {
        if (label != m_label) {
            m_label = label;
            setAccessibleName(label);
            update();
        }
        if (selected == m_selected)
            return;
        m_selected = selected;
        setProperty("selected", selected); // for tests and accessibility tools
        if (selected && isVisible()) {
            m_pill.stop();
            m_pill.start();
        }
        update();
    }
    bool isSelected() const { return m_selected; }

protected:
    void onTap() override {
        if (m_onTap)
            m_onTap();
    }

    void paintEvent(QPaintEvent *) override {
        const AppTheme &t = theme();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const SectionEntry &entry = kSections[size_t(m_index)];
        const qreal pillTop = 8;
        const qreal pillHeight = 30;
        const QPointF centre(width() / 2.0, pillTop + pillHeight / 2);
        if (m_selected) {
            const qreal grown =
                m_pill.state() == QAbstractAnimation::Running ? m_pill.currentValue().toReal() : 1.0;
            const qreal w = 34 + (std::min<qreal>(58, width() - 8) - 34) * grown;
            t.paintRoundedBox(&p, QRectF(centre.x() - w / 2, pillTop, w, pillHeight), pillHeight / 2,
                              tint(0.12, 0.26));
        }
        // Search has one icon for both states.
        const bool filled = m_selected && m_index != 2;
        const QColor iconColor = m_selected
                                     ? (t.isDark() ? QColor::fromRgba(display::kPale) : display::brandBlue())
                                     : display::grey(t);
        Icons::paint(&p, QRectF(centre.x() - 11, centre.y() - 11, 22, 22), QString::fromLatin1(entry.icon),
                     iconColor, filled);
        const TextPainter &text =
            m_line.get(m_label, TextRole::LabelSmall, 11, m_selected ? QFont::Bold : QFont::Medium,
                       m_selected ? display::strongText(t) : display::grey(t), Qt::AlignHCenter);
        text.paint(&p, QRectF(2, pillTop + pillHeight + 3, width() - 4, 16), Qt::AlignTop);
    }

private:
    int m_index;
    std::function<void()> m_onTap;
    QString m_label;
    bool m_selected = false;
    QVariantAnimation m_pill;
    LineCache m_line;
};

class MobileNavigation : public QWidget {
public:
    MobileNavigation(AppState &state, QWidget *parent) : QWidget(parent), m_state(state) {
        setObjectName(QStringLiteral("bottomNavigation"));
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(kNavShadow + 6, kNavShadow, kNavShadow + 6, kNavShadow);
        row->setSpacing(0);
        for (int i = 0; i < kSectionCount; ++i) {
            auto *entry = new NavEntry(
                i, [this, i]() { m_state.setSection(i); }, this);
            m_entries.append(entry);
            row->addWidget(entry, 1);
        }
    }

    void refresh() {
        const L10n l10n(m_state.language());
        const int selected = heldSection(m_state.section());
        for (int i = 0; i < kSectionCount; ++i)
            m_entries[i]->set(l10n.t(QString::fromLatin1(kSections[size_t(i)].labelKey)), i == selected);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        // The blurred shadow is costly to draw: the bar is drawn once per size and theme, then blitted.
        const AppTheme &t = theme();
        const qreal dpr = devicePixelRatioF();
        if (m_background.isNull() || m_background.size() != size() * dpr || m_backgroundDark != t.isDark()) {
            m_background = QPixmap(size() * dpr);
            m_background.setDevicePixelRatio(dpr);
            m_background.fill(Qt::transparent);
            QPainter bp(&m_background);
            bp.setRenderHint(QPainter::Antialiasing);
            const QRectF bar = QRectF(rect()).adjusted(kNavShadow, kNavShadow, -kNavShadow, -kNavShadow);
            t.paintSoftShadow(&bp, bar, 24);
            t.paintRoundedBox(&bp, bar, 24, t.colors().surface, t.dividerColor(), 1);
            m_backgroundDark = t.isDark();
        }
        QPainter p(this);
        p.drawPixmap(0, 0, m_background);
    }

private:
    AppState &m_state;
    QList<NavEntry *> m_entries;
    QPixmap m_background;
    bool m_backgroundDark = false;
};

} // namespace

// ---- The shell --------------------------------------------------------------------------------------------

// Compact and wide: sidebar | column (top bar, tab strip, content) | right rail.
struct MainShell::Framed {
    bool wide = false;
    QHBoxLayout *row = nullptr;
    QVBoxLayout *column = nullptr;
    Sidebar *sidebar = nullptr;
    QWidget *topBar = nullptr;
    ReaderTabStrip *tabStrip = nullptr;
    QWidget *contentHost = nullptr;
    QVBoxLayout *contentLayout = nullptr;
    QWidget *content = nullptr; // the screen shown: one of the below
    QString contentKey;
    // The held section's screen stays while a reader tab is shown, and the screens of the tabs shown last
    // stay while another is, most recent first: going back to either shows it again instead of making it.
    QPointer<QWidget> sectionScreen;
    int sectionIndex = -1;
    QList<QPair<QString, QPointer<QWidget>>> articleScreens;
    QWidget *rightRail = nullptr;
};

namespace {
// Article screens kept besides the one shown; each holds its whole column.
constexpr int kKeptArticleScreens = 12;
} // namespace

// Narrow: the five sections in a stack under a floating bar; an active tab's article over both.
struct MainShell::Narrow {
    QStackedWidget *sections = nullptr;
    QList<QWidget *> screens;
    MobileNavigation *navigation = nullptr;
    QWidget *article = nullptr;
    QString articleId;
};

MainShell::MainShell(AppState &state, QWidget *parent) : QWidget(parent), m_state(state) {
    setObjectName(QStringLiteral("mainShell"));

    const auto add = [this](const QKeySequence &keys, std::function<void()> action) {
        auto *shortcut = new QShortcut(keys, this);
        // Window-wide: a focused child that is rebuilt away would silence a widget-scoped shortcut. The
        // shell switches them on and off itself (mode, open dialog or sheet, pushed page).
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, std::move(action));
        m_shortcuts.append(shortcut);
    };
    const auto search = [this]() { m_state.setSection(2); };
    const auto closeActive = [this]() {
        if (const std::optional<QString> active = m_state.activeArticleId())
            m_state.closeTab(*active);
    };
    add(QKeySequence(Qt::CTRL | Qt::Key_K), search);
    add(QKeySequence(Qt::META | Qt::Key_K), search);
    add(QKeySequence(Qt::CTRL | Qt::Key_W), closeActive);
    add(QKeySequence(Qt::META | Qt::Key_W), closeActive);
    add(QKeySequence(Qt::Key_Escape), [this]() { m_state.goHome(); });
    static constexpr std::array<Qt::Key, kSectionCount> digits{Qt::Key_1, Qt::Key_2, Qt::Key_3, Qt::Key_4,
                                                               Qt::Key_5};
    for (int i = 0; i < kSectionCount; ++i)
        add(QKeySequence(Qt::CTRL | digits[size_t(i)]), [this, i]() { m_state.setSection(i); });
    // Qt matches Ctrl+keypad digit against Ctrl+digit when nothing claims the keypad key itself; these
    // claim it and do nothing, so only the digit row switches sections.
    for (Qt::Key digit : digits)
        add(QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, digit)), []() {});

    connect(&m_state, &AppState::changed, this, &MainShell::scheduleRefresh);
    // Built when it first shows or is asked to: the mode depends on the window it ends up in.
    for (QShortcut *shortcut : std::as_const(m_shortcuts))
        shortcut->setEnabled(false);
}

MainShell::~MainShell() {
    delete m_framed;
    delete m_narrow;
}

QWidget *MainShell::content() const {
    if (m_framed)
        return m_framed->content;
    if (m_narrow)
        return m_narrow->article ? m_narrow->article : m_narrow->sections->currentWidget();
    return nullptr;
}

QWidget *MainShell::sidebar() const {
    return m_framed ? m_framed->sidebar : nullptr;
}

QWidget *MainShell::topBar() const {
    return m_framed ? m_framed->topBar : nullptr;
}

QWidget *MainShell::tabStrip() const {
    return m_framed && m_framed->tabStrip && !m_framed->tabStrip->isHidden() ? m_framed->tabStrip : nullptr;
}

QWidget *MainShell::rightRail() const {
    return m_framed && m_framed->rightRail && !m_framed->rightRail->isHidden() ? m_framed->rightRail
                                                                               : nullptr;
}

QWidget *MainShell::bottomNavigation() const {
    return m_narrow && !m_narrow->navigation->isHidden() ? m_narrow->navigation : nullptr;
}

QList<QWidget *> MainShell::sectionScreens() const {
    return m_narrow ? m_narrow->screens : QList<QWidget *>{};
}

bool MainShell::shortcutsEnabled() const {
    return !m_shortcuts.isEmpty() && m_shortcuts.first()->isEnabled();
}

void MainShell::refreshNow() {
    refresh();
}

void MainShell::scheduleRefresh() {
    if (m_refreshPosted)
        return;
    m_refreshPosted = true;
    QMetaObject::invokeMethod(
        this,
        [this]() {
            m_refreshPosted = false;
            refresh();
        },
        Qt::QueuedConnection);
}

void MainShell::refresh() {
    const WidthMode mode = widthModeFor(windowLogicalWidth(this));
    if (m_built && m_framed && mode != m_mode && mode != WidthMode::Narrow)
        adaptFramed(mode);
    else if (!m_built || mode != m_mode)
        build(mode);
    if (m_mode == WidthMode::Narrow)
        refreshNarrow();
    else
        refreshFramed();
    connectWindowServices();
    updateShortcuts();
}

QWidget *MainShell::makeSectionScreen(int index, QWidget *parent) {
    switch (index) {
    case 1:
        return new ChannelsScreen(m_state, parent);
    case 2:
        return new SearchScreen(m_state, parent);
    case 3:
        return new SavedScreen(m_state, parent);
    case 4:
        return new ProfileScreen(m_state, parent);
    default:
        return new HomeScreen(m_state, parent);
    }
}

void MainShell::build(WidthMode mode) {
    // Another mode is another shape: its subtree is made anew. Tabs, section and active tab live in the
    // state and so survive the switch.
    delete m_root;
    m_root = nullptr;
    delete m_framed;
    m_framed = nullptr;
    delete m_narrow;
    m_narrow = nullptr;
    m_mode = mode;
    m_built = true;
    m_focusTaken = false;

    m_root = new QWidget(this);
    m_root->setObjectName(mode == WidthMode::Narrow ? QStringLiteral("narrowShell")
                                                    : QStringLiteral("framedShell"));
    m_root->setGeometry(rect());

    if (mode == WidthMode::Narrow) {
        m_narrow = new Narrow;
        m_narrow->sections = new QStackedWidget(m_root);
        for (int i = 0; i < kSectionCount; ++i) {
            QWidget *screen = makeSectionScreen(i, m_narrow->sections);
            m_narrow->sections->addWidget(screen);
            m_narrow->screens.append(screen);
        }
        m_narrow->navigation = new MobileNavigation(m_state, m_root);
        placeNarrowChildren();
    } else {
        m_framed = new Framed;
        Framed &f = *m_framed;
        f.row = new QHBoxLayout(m_root);
        f.row->setContentsMargins(0, 0, 0, 0);
        f.row->setSpacing(0);
        f.column = new QVBoxLayout;
        f.column->setContentsMargins(0, 0, 0, 0);
        f.column->setSpacing(0);
        auto *bar = new TopBar(m_state, m_root);
        bar->setObjectName(QStringLiteral("topBar"));
        f.topBar = bar;
        f.column->addWidget(bar);
        f.contentHost = new QWidget(m_root);
        f.contentHost->setObjectName(QStringLiteral("contentArea"));
        f.contentLayout = new QVBoxLayout(f.contentHost);
        f.contentLayout->setContentsMargins(0, 0, 0, 0);
        f.column->addWidget(f.contentHost, 1);
        f.row->addLayout(f.column, 1);
        setFramedParts(mode == WidthMode::Wide);
        // The row is the shortcut scope; it takes the focus when first shown (takeFocusOnce).
        m_root->setFocusPolicy(Qt::ClickFocus);
    }
    if (auto *host = OverlayHost::of(this))
        host->setNoticeBottomInset(mode == WidthMode::Narrow ? kNavBottom + bottomNavigationHeight : 0);
    m_root->show();
    takeFocusOnce();
}

void MainShell::setFramedParts(bool wide) {
    Framed &f = *m_framed;
    if (!f.sidebar || f.wide != wide) {
        delete f.sidebar;
        f.sidebar = new Sidebar(m_state, wide, m_root);
        f.row->insertWidget(0, f.sidebar);
    }
    static_cast<TopBar *>(f.topBar)->setWide(wide);
    if (wide && !f.tabStrip) {
        f.tabStrip = new ReaderTabStrip(m_state, m_root);
        f.column->insertWidget(1, f.tabStrip);
    } else if (!wide) {
        delete f.tabStrip;
        f.tabStrip = nullptr;
    }
    if (wide && !f.rightRail) {
        auto *rail = new RightRail(m_state, m_root);
        rail->setObjectName(QStringLiteral("rightRail"));
        rail->setOnOpen([rail, this](const NewsArticle &article) { openStory(rail, m_state, article); });
        f.rightRail = rail;
        f.row->addWidget(rail);
    } else if (!wide) {
        delete f.rightRail;
        f.rightRail = nullptr;
    }
    f.wide = wide;
}

void MainShell::adaptFramed(WidthMode mode) {
    // Compact and wide share the row: the sidebar is made again, the strip and the rail come or go, and
    // the section's screen stays as it is (the section did not change). An article's back action differs
    // between the two, so its screen is made again.
    const bool hadFocus = QApplication::focusWidget() && isAncestorOf(QApplication::focusWidget());
    m_mode = mode;
    setFramedParts(mode == WidthMode::Wide);
    Framed &f = *m_framed;
    for (const auto &kept : std::as_const(f.articleScreens)) {
        if (kept.second == f.content)
            f.content = nullptr;
        delete kept.second;
    }
    f.articleScreens.clear();
    if (f.contentKey.startsWith(QLatin1String("article:")))
        f.contentKey.clear();
    if (hadFocus && !(QApplication::focusWidget() && isAncestorOf(QApplication::focusWidget())))
        m_root->setFocus(Qt::OtherFocusReason);
}

void MainShell::refreshFramed() {
    Framed &f = *m_framed;
    const bool wide = m_mode == WidthMode::Wide;
    f.sidebar->refresh();

    if (f.tabStrip) {
        f.tabStrip->refresh();
        f.tabStrip->setVisible(!f.tabStrip->chips().isEmpty());
    }
    if (f.rightRail)
        f.rightRail->setVisible(m_state.section() == 0 || m_state.activeArticleId().has_value());

    // The content: the active tab's article when it is in the repository, else the section's screen.
    const std::optional<NewsArticle> article = m_state.activeArticle();
    const QString key = article ? QStringLiteral("article:") + article->id()
                                : QStringLiteral("section:%1").arg(heldSection(m_state.section()));
    if (key != f.contentKey || !f.content) {
        f.contentKey = key;
        QWidget *previous = f.content;
        const bool hadFocus = previous && previous->isAncestorOf(QApplication::focusWidget());
        QWidget *next = nullptr;
        bool kept = false;
        if (article) {
            for (qsizetype i = 0; i < f.articleScreens.size(); ++i) {
                if (f.articleScreens.at(i).first != article->id() || !f.articleScreens.at(i).second)
                    continue;
                QWidget *screen = f.articleScreens.at(i).second;
                if (!articleScreenShows(screen, *article)) {
                    // The content has been loaded again since: the article is made afresh from it.
                    f.articleScreens.removeAt(i);
                    if (previous == screen)
                        previous = nullptr;
                    delete screen;
                    break;
                }
                next = screen;
                f.articleScreens.move(i, 0);
                kept = true;
                break;
            }
            if (!next) {
                std::function<void()> onBack;
                if (!wide)
                    onBack = [this]() { m_state.goHome(); };
                next = createArticleScreen(m_state, *article, true, std::move(onBack), f.contentHost);
                f.articleScreens.prepend({article->id(), next});
            }
        } else {
            const int index = heldSection(m_state.section());
            if (f.sectionScreen && f.sectionIndex == index) {
                next = f.sectionScreen;
                kept = true;
            } else {
                if (previous == f.sectionScreen)
                    previous = nullptr;
                delete f.sectionScreen;
                next = makeSectionScreen(index, f.contentHost);
                f.sectionScreen = next;
                f.sectionIndex = index;
            }
        }
        if (previous && previous != next)
            parkArticleScreen(previous);
        f.content = next;
        if (kept) {
            resumeArticleScreen(next);
        } else {
            f.contentLayout->addWidget(next);
            next->show();
        }
        if (hadFocus)
            m_root->setFocus(Qt::OtherFocusReason); // the focus stays inside the shortcut scope
    }

    // Screens of closed tabs go, and the oldest beyond the few kept.
    QSet<QString> open;
    for (const NewsArticle &tab : m_state.openTabs())
        open.insert(tab.id());
    for (qsizetype i = f.articleScreens.size() - 1; i >= 0; --i) {
        const auto &entry = f.articleScreens.at(i);
        if (entry.second == f.content)
            continue;
        if (!entry.second || !open.contains(entry.first) || i > kKeptArticleScreens) {
            delete entry.second;
            f.articleScreens.removeAt(i);
        }
    }
}

void MainShell::refreshNarrow() {
    Narrow &n = *m_narrow;
    n.sections->setCurrentIndex(heldSection(m_state.section()));
    n.navigation->refresh();

    // A tab opened while the window was wider fills the window; its back action goes home.
    const std::optional<NewsArticle> article = m_state.activeArticle();
    const QString id = article ? article->id() : QString();
    if (id != n.articleId || (article && !n.article)) {
        delete n.article;
        n.article = nullptr;
        n.articleId = id;
        if (article) {
            n.article = createArticleScreen(
                m_state, *article, false, [this]() { m_state.goHome(); }, m_root);
            n.article->show();
        }
    }
    n.sections->setVisible(!n.article);
    n.navigation->setVisible(!n.article);
    placeNarrowChildren();
}

void MainShell::placeNarrowChildren() {
    if (!m_narrow || !m_root)
        return;
    const QRect area = m_root->rect();
    m_narrow->sections->setGeometry(area);
    if (m_narrow->article)
        m_narrow->article->setGeometry(area);
    const QRect bar(kNavSide, area.height() - kNavBottom - bottomNavigationHeight,
                    area.width() - 2 * kNavSide, bottomNavigationHeight);
    m_narrow->navigation->setGeometry(bar.adjusted(-kNavShadow, -kNavShadow, kNavShadow, kNavShadow));
    m_narrow->navigation->raise();
}

void MainShell::connectWindowServices() {
    if (!m_overlays) {
        if (OverlayHost *host = OverlayHost::of(this)) {
            m_overlays = host;
            connect(host, &OverlayHost::modalChanged, this, &MainShell::updateShortcuts);
            host->setNoticeBottomInset(m_mode == WidthMode::Narrow ? kNavBottom + bottomNavigationHeight : 0);
        }
    }
    if (!m_pages) {
        if (PageStack *stack = PageStack::of(this)) {
            m_pages = stack;
            connect(stack, &PageStack::depthChanged, this, &MainShell::updateShortcuts);
        }
    }
}

void MainShell::updateShortcuts() {
    const bool modal = m_overlays && m_overlays->hasModal();
    const bool covered = m_pages && m_pages->depth() > 0;
    const bool enabled = m_mode != WidthMode::Narrow && !modal && !covered && isVisible();
    for (QShortcut *shortcut : std::as_const(m_shortcuts))
        shortcut->setEnabled(enabled);
}

void MainShell::takeFocusOnce() {
    if (m_focusTaken || m_mode == WidthMode::Narrow || !m_root || !isVisible())
        return;
    m_focusTaken = true;
    QWidget *focus = QApplication::focusWidget();
    if (!focus || !isAncestorOf(focus))
        m_root->setFocus(Qt::OtherFocusReason);
}

void MainShell::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // The mode follows the window at once, in the same frame.
    if (widthModeFor(windowLogicalWidth(this)) != m_mode) {
        refresh();
    }
    if (m_root)
        m_root->setGeometry(rect());
    placeNarrowChildren();
}

void MainShell::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    refresh();
    takeFocusOnce();
}

void MainShell::hideEvent(QHideEvent *event) {
    QWidget::hideEvent(event);
    updateShortcuts();
}

void MainShell::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), theme().scaffoldBackground());
}
