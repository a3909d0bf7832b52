#include "reader_tab_strip.h"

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

constexpr int kChipMinWidth = 58;
constexpr int kChipMaxWidth = 220;
constexpr int kChipHeight = 32;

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

ReaderTabStrip::ReaderTabStrip(AppState &state, QWidget *parent) : QWidget(parent), m_state(state) {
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
