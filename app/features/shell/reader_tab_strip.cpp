#include "reader_tab_strip.h"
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
#include <QWheelEvent>
#include <QSet>
#include <QTimer>
#include <QVariantAnimation>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

namespace shell {

constexpr int kChipMinWidth = 58;
constexpr int kChipMaxWidth = 220;
// When the chips crowd the row they shrink to an equal share, but no further than a width that still shows a
// couple of words of the title beside the close mark; below that they scroll.
constexpr int kChipReadableWidth = 136;
constexpr int kChipHeight = 32;

class CloseMark : public TappableWidget {
public:
    CloseMark(std::function<void()> onTap, QWidget *parent)
        : TappableWidget(parent) {
        setOnTap(std::move(onTap));
        setFixedSize(20, 20);
        setCursor(Qt::PointingHandCursor);
        setObjectName(QStringLiteral("tabClose"));
    }
    QColor color;

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (isHovered())
            theme().paintRoundedBox(&p, QRectF(rect()), 10, display::withAlpha(color, 0.14));
        Icons::paint(&p, QRectF(3, 3, 14, 14), QStringLiteral("close"), color);
    }

private:
};

class TabChip : public TappableWidget {
public:
    TabChip(QString id, QString icon, std::function<void()> onTap, std::function<void()> onClose,
            QWidget *parent)
        : TappableWidget(parent), m_id(std::move(id)), m_icon(std::move(icon)) {
        setOnTap(std::move(onTap));
        setFixedHeight(kChipHeight);
        setCursor(Qt::PointingHandCursor);
        setObjectName(m_id.isEmpty() ? QStringLiteral("homeChip") : QStringLiteral("tabChip:") + m_id);
        setAccessibleRole(QAccessible::PageTab);
        if (onClose)
            m_close = new CloseMark(std::move(onClose), this);
    }

    const QString &id() const { return m_id; }
    const QString &label() const { return m_label; }
    bool isSelected() const { return m_selected; }
    // Told when the width the label asks for changes; the row then shares its room out again.
    std::function<void()> onNaturalWidthChanged;

    void set(const QString &label, bool selected, const QString &closeLabel = QString()) {
        const bool resized = label != m_label;
        const bool selectionChanged = selected != m_selected;
        if (m_close)
            m_close->setAccessibleName(closeLabel + QStringLiteral(": ") + label);
        m_label = label;
        m_selected = selected;
        setProperty("selected", selected); // for tests and accessibility tools
        setPlainToolTip(this, m_id.isEmpty() ? QString() : label);
        setAccessibleName(label);
        if (m_close)
            m_close->color = selected ? display::brandBlue() : display::grey(theme());
        // The weight of the label follows the selection, and with it the width.
        if ((resized || selectionChanged) && onNaturalWidthChanged)
            onNaturalWidthChanged();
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

    void resizeEvent(QResizeEvent *) override {
        if (m_close)
            m_close->move(width() - 10 - m_close->width(), (height() - m_close->height()) / 2);
    }

    void changeEvent(QEvent *event) override {
        // The theme's type scale changed: the label needs another width.
        if (event->type() == QEvent::FontChange && onNaturalWidthChanged)
            onNaturalWidthChanged();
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
    CloseMark *m_close = nullptr;
    QString m_label;
    bool m_selected = false;
    mutable LineCache m_line;
};

// The chips in a row. While they fit at their natural widths they keep them; when crowded, every chip takes
// an equal share of the row (never more than its natural width), so no title grows at another's cost and
// the active one is not squeezed more than the rest. Once a share would leave too little of a title, the
// chips keep a readable width, made such that a whole number of them fills the row, and the row scrolls a
// whole chip at a time: the first chip in view always starts at the row's start edge and is never cut
// there; only the last one in view may run past the end. The active chip is kept in view whenever the
// chips, their widths or the row's width change, and a chip that takes the keyboard focus is brought into
// view as well. A wheel, vertical or sideways, steps through the chips.
class TabChipRow : public QWidget {
public:
    static constexpr int spacing = 6;

    explicit TabChipRow(QWidget *parent) : QWidget(parent) {
        setObjectName(QStringLiteral("tabChipRow"));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    void setChips(const QList<TabChip *> &chips) {
        for (TabChip *chip : chips) {
            if (!m_chips.contains(chip)) {
                chip->installEventFilter(this);
                chip->onNaturalWidthChanged = [this]() { shareOut(); };
            }
        }
        m_chips = chips;
        m_first = std::clamp(m_first, 0, std::max(0, int(m_chips.size()) - 1));
        shareOut();
    }

    // Keeps `chip` in view from now on.
    void setActive(TabChip *chip) {
        m_active = chip;
        reveal(int(m_chips.indexOf(chip)));
    }

    int firstShown() const { return m_first; }

    QSize sizeHint() const override {
        int natural = 0;
        for (const TabChip *chip : m_chips)
            natural += chip->preferredWidth();
        return QSize(natural + spacing * std::max(0, int(m_chips.size()) - 1), kChipHeight);
    }
    QSize minimumSizeHint() const override { return QSize(0, kChipHeight); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::FocusIn)
            reveal(int(m_chips.indexOf(static_cast<TabChip *>(watched))));
        return QWidget::eventFilter(watched, event);
    }

    void resizeEvent(QResizeEvent *) override { shareOut(); }

    void wheelEvent(QWheelEvent *event) override {
        const QPoint angle = event->angleDelta();
        m_wheel += angle.y() != 0 ? angle.y() : angle.x();
        // A notch is 120; touch pads send many small deltas, which add up to whole steps.
        const int steps = m_wheel / 120;
        m_wheel -= steps * 120;
        if (steps != 0) {
            m_first = std::clamp(m_first - steps, 0, lastFirst());
            place();
        }
        event->accept();
    }

private:
    // The widest any chip may be at the row's present width.
    int widthCap() const {
        const int room = width() - spacing * (int(m_chips.size()) - 1);
        QList<int> natural;
        for (const TabChip *chip : m_chips)
            natural.append(chip->preferredWidth());
        std::sort(natural.begin(), natural.end());
        // The narrow ones keep their natural width; the rest share what is left equally.
        int left = room;
        for (int i = 0; i < natural.size(); ++i) {
            const int others = int(natural.size()) - i;
            if (natural[i] * others > left) {
                const int share = left / others;
                if (share >= kChipReadableWidth)
                    return share;
                const int fit = std::max(1, (width() + spacing) / (kChipReadableWidth + spacing));
                return std::clamp((width() + spacing) / fit - spacing, kChipMinWidth, kChipMaxWidth);
            }
            left -= natural[i];
        }
        return kChipMaxWidth;
    }

    void shareOut() {
        if (!m_chips.isEmpty()) {
            const int cap = widthCap();
            for (TabChip *chip : std::as_const(m_chips))
                chip->setFixedWidth(std::min(chip->preferredWidth(), cap));
        }
        updateGeometry();
        reveal(int(m_chips.indexOf(m_active)));
    }

    qreal start(int index) const {
        qreal x = 0;
        for (int i = 0; i < index; ++i)
            x += m_chips[i]->width() + spacing;
        return x;
    }
    qreal end(int index) const { return start(index) + m_chips[index]->width(); }

    // The last chip that can stand first: from it on, every following chip fits.
    int lastFirst() const {
        if (m_chips.isEmpty())
            return 0;
        const qreal total = end(int(m_chips.size()) - 1);
        int first = 0;
        while (first < m_chips.size() - 1 && total - start(first) > width())
            ++first;
        return first;
    }

    void reveal(int index) {
        if (index >= 0 && width() > 0) {
            if (index < m_first)
                m_first = index;
            while (m_first < index && end(index) - start(m_first) > width())
                ++m_first;
        }
        // A wider row or narrower chips may leave room at the end: earlier chips come back into it.
        if (width() > 0)
            m_first = std::min(m_first, lastFirst());
        place();
    }

    void place() {
        const qreal offset = m_chips.isEmpty() ? 0 : start(m_first);
        const int y = (height() - kChipHeight) / 2;
        qreal x = 0;
        for (TabChip *chip : std::as_const(m_chips)) {
            chip->move(int(std::round(x - offset)), y);
            x += chip->width() + spacing;
        }
    }

    QList<TabChip *> m_chips;
    QPointer<TabChip> m_active;
    int m_first = 0;
    int m_wheel = 0;
};

ReaderTabStrip::ReaderTabStrip(AppState &state, QWidget *parent) : QWidget(parent), m_state(state) {
    setObjectName(QStringLiteral("readerTabStrip"));
    setFixedHeight(MainShell::tabStripHeight);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(20, 0, 20, 1);
    row->setSpacing(12);
    m_row = new TabChipRow(this);
    m_row->setFixedHeight(MainShell::tabStripHeight - 1);
    m_home = new TabChip(
        QString(), QStringLiteral("home"), [this]() { m_state.goHome(); }, {}, m_row);
    m_row->setChips({m_home});
    row->addWidget(m_row, 1);
    m_hint = new QWidget(this);
    m_hint->setObjectName(QStringLiteral("shortcutHint"));
    m_hint->installEventFilter(this);
    row->addWidget(m_hint);
}

QWidget *ReaderTabStrip::chipRow() const {
    return m_row;
}

int ReaderTabStrip::firstShownChip() const {
    return m_row->firstShown();
}

void ReaderTabStrip::refresh() {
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
        m_row->setChips({m_home});
        qDeleteAll(m_tabs);
        m_tabs.clear();
        for (int i = 0; i < ids.size(); ++i) {
            const QString id = ids[i];
            auto *chip = new TabChip(
                id, QString(), [this, id]() { m_state.activateTab(id); },
                [this, id]() { m_state.closeTab(id); }, m_row);
            chip->show();
            m_tabs.append(chip);
        }
        m_ids = ids;
        m_row->setChips(QList<TabChip *>{m_home} + m_tabs);
    }
    m_home->set(l10n.t(QStringLiteral("navHome")), !active.has_value());
    TabChip *selected = active ? nullptr : m_home;
    for (int i = 0; i < m_tabs.size(); ++i) {
        const bool isActive = active && *active == m_ids[i];
        m_tabs[i]->set(titles[i], isActive, l10n.t(QStringLiteral("close")));
        if (isActive)
            selected = m_tabs[i];
    }
    const QString hint = l10n.t(QStringLiteral("keyboardShortcuts"));
    if (hint != m_hintText) {
        m_hintText = hint;
        m_hint->setFixedWidth(int(std::ceil(display::lineWidth(hintPainter()))) + 24);
        m_hint->update();
    }
    m_row->setActive(selected);
}

const TextPainter &ReaderTabStrip::hintPainter() const {
    return m_hintLine.get(m_hintText, TextRole::LabelMedium, 12, QFont::Medium, display::grey(theme()));
}

bool ReaderTabStrip::eventFilter(QObject *watched, QEvent *event) {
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

void ReaderTabStrip::paintEvent(QPaintEvent *) {
    QPainter p(this);
    const AppTheme &t = theme();
    p.fillRect(rect(), t.scaffoldBackground());
    p.fillRect(QRect(0, height() - 1, width(), 1), t.dividerColor());
}

} // namespace shell
