#pragma once

// The pieces the shell's panels share: the five sections, the theme's tints and a cached line of text.

#include "core/theme/app_theme.h"
#include "core/widgets/display_context.h"
#include "core/widgets/text_painter.h"
#include "core/widgets/theme_controller.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <array>

class QScrollArea;

namespace shell {

constexpr int kSectionCount = 5;

struct SectionEntry {
    const char *icon;
    const char *labelKey;
};
inline constexpr std::array<SectionEntry, kSectionCount> kSections{{{"home", "navHome"},
                                                                    {"grid_view", "navChannels"},
                                                                    {"search", "navSearch"},
                                                                    {"bookmark", "navSaved"},
                                                                    {"person", "navSettings"}}};

inline int heldSection(int section) {
    return section >= 0 && section < kSectionCount ? section : 0;
}

inline const AppTheme &theme() {
    return ThemeController::current();
}

inline QColor tint(qreal light, qreal dark) {
    return display::withAlpha(display::brandBlue(), theme().isDark() ? dark : light);
}

// A hairline in the theme's divider colour.
class Hairline : public QWidget {
public:
    explicit Hairline(Qt::Orientation orientation, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *) override;
};

// A scroll area that shows its widget on the panel's own background.
QScrollArea *bareScrollArea(QWidget *parent, Qt::Orientation orientation);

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

} // namespace shell
