#pragma once

#include <QList>
#include <QPixmap>
#include <QWidget>

class AppState;

namespace shell {

constexpr int kNavSide = 14;   // the floating bar's distance from the window's sides
constexpr int kNavBottom = 8;  // and from its foot
constexpr int kNavShadow = 14; // room around the bar for its shadow

class NavEntry;

// The narrow mode's floating bar of the five sections at the window's foot.
class MobileNavigation : public QWidget {
public:
    MobileNavigation(AppState &state, QWidget *parent);
    void refresh();

protected:
    void paintEvent(QPaintEvent *) override;

private:
    AppState &m_state;
    QList<NavEntry *> m_entries;
    QPixmap m_background;
    bool m_backgroundDark = false;
};

} // namespace shell
