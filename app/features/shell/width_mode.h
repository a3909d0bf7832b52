#pragma once

class QWidget;

// The three layouts of the main window, chosen from its logical width. The shell lays itself out by
// them and openStory decides by them whether an article becomes a reader tab or a page of its own.
enum class WidthMode {
    Narrow,  // below 760: bottom navigation, an article opens as a page of its own
    Compact, // 760 to 1179: collapsed sidebar and top bar, the article opens in the content area
    Wide,    // 1180 and more: expanded sidebar, reader tab strip, right rail
};

inline constexpr int kCompactWidth = 760;
inline constexpr int kWideWidth = 1180;

constexpr WidthMode widthModeFor(int logicalWidth) {
    return logicalWidth >= kWideWidth      ? WidthMode::Wide
           : logicalWidth >= kCompactWidth ? WidthMode::Compact
                                           : WidthMode::Narrow;
}

// The logical width of the window that `widget` is in (0 without one). Widths come from the window,
// never the screen.
int windowLogicalWidth(const QWidget *widget);
