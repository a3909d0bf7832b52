/*
 * Draws a floating bottom bar with one equally wide entry per section and turns taps into section
 * changes. A tap only writes the section to AppState; the highlight and labels change when
 * refresh() reads the state back and hands each entry its label and selected flag. The bar paints
 * the shadowed background, and the entries are child widgets that paint their own pill, icon and
 * label on top of it.
 */
#include "bottom_navigation.h"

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

constexpr int kPillMs = 220;

class NavEntry : public TappableWidget {
public:
    // The index picks the row of kSections in paintEvent without a range check, so it must lie
    // within that table.
    NavEntry(int index, std::function<void()> onTap, QWidget *parent)
        : TappableWidget(parent), m_index(index) {
        setOnTap(std::move(onTap));
        setCursor(Qt::PointingHandCursor);
        setObjectName(QStringLiteral("navEntry%1").arg(index));
        setAccessibleRole(QAccessible::PageTab);
        m_pill.setDuration(kPillMs);
        m_pill.setEasingCurve(QEasingCurve::OutCubic);
        m_pill.setStartValue(0.0);
        m_pill.setEndValue(1.0);
        // Each animation step only schedules a repaint; paintEvent reads the current value itself.
        connect(&m_pill, &QVariantAnimation::valueChanged, this, [this]() { update(); });
    }

    // Safe to call with unchanged values: an equal label is not set again, and an equal selection
    // returns early, so a repeated refresh does not restart a running pill.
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
        // A hidden entry skips the animation and later appears with its pill at full width.
        // Stopping first makes a quick reselection grow from the start value again.
        if (selected && isVisible()) {
            m_pill.stop();
            m_pill.start();
        }
        update();
    }
    bool isSelected() const { return m_selected; }

protected:
    void paintEvent(QPaintEvent *) override {
        const AppTheme &t = theme();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const SectionEntry &entry = kSections[size_t(m_index)];
        const qreal pillTop = 8;
        const qreal pillHeight = 30;
        const QPointF centre(width() / 2.0, pillTop + pillHeight / 2);
        if (m_selected) {
            // Outside a running animation the pill counts as fully grown, whatever value the
            // animation last held.
            const qreal grown =
                m_pill.state() == QAbstractAnimation::Running ? m_pill.currentValue().toReal() : 1.0;
            // The pill grows from 34 px to 58 px, or to 4 px short of each side in a narrow entry.
            // At a width of 60 the target is 52, so halfway it measures 34 + 18 * 0.5 = 43 px.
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
        // The label starts 3 px under the pill, at y = 41, and stays there whether or not the pill
        // is drawn.
        text.paint(&p, QRectF(2, pillTop + pillHeight + 3, width() - 4, 16), Qt::AlignTop);
    }

private:
    int m_index;
    QString m_label;
    bool m_selected = false;
    QVariantAnimation m_pill;
    LineCache m_line;
};

MobileNavigation::MobileNavigation(AppState &state, QWidget *parent) : QWidget(parent), m_state(state) {
    setObjectName(QStringLiteral("bottomNavigation"));
    auto *row = new QHBoxLayout(this);
    // The kNavShadow part matches the inset of the bar in paintEvent, so entries stay on the bar
    // and off its shadow.
    row->setContentsMargins(kNavShadow + 6, kNavShadow, kNavShadow + 6, kNavShadow);
    row->setSpacing(0);
    for (int i = 0; i < kSectionCount; ++i) {
        auto *entry = new NavEntry(
            i, [this, i]() { m_state.setSection(i); }, this);
        // Entries are appended in section order; refresh() relies on position i holding section i.
        m_entries.append(entry);
        row->addWidget(entry, 1);
    }
}

void MobileNavigation::refresh() {
    const L10n l10n(m_state.language());
    // At most one entry matches this index; a value outside the loop's range would leave all
    // unselected.
    const int selected = heldSection(m_state.section());
    for (int i = 0; i < kSectionCount; ++i)
        m_entries[i]->set(l10n.t(QString::fromLatin1(kSections[size_t(i)].labelKey)), i == selected);
}

void MobileNavigation::paintEvent(QPaintEvent *) {
    // The blurred shadow is costly to draw: the bar is drawn once per size and theme, then blitted.
    const AppTheme &t = theme();
    const qreal dpr = devicePixelRatioF();
    // The pixmap's size is in device pixels, so a move to a screen with another scale also redraws
    // it. Anything further that alters the bar's look must join this test.
    if (m_background.isNull() || m_background.size() != size() * dpr || m_backgroundDark != t.isDark()) {
        m_background = QPixmap(size() * dpr);
        m_background.setDevicePixelRatio(dpr);
        // A new pixmap's contents are undefined, and the area around the rounded bar must stay
        // see-through.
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

} // namespace shell
