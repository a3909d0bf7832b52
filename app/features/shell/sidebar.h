#pragma once

#include "features/shell/shell_parts.h"

#include <QList>
#include <QString>
#include <QWidget>

class AppState;
class BrandMark;
class QHBoxLayout;

namespace shell {

class SidebarItem;
class SidebarChannel;

// The compact and wide modes' side panel: the five sections and the radio, and, expanded, the channels
// with their story counts and the language pill at its foot.
class Sidebar : public QWidget {
public:
    Sidebar(AppState &state, bool expanded, QWidget *parent);
    void refresh();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *) override;
    void changeEvent(QEvent *event) override;

private:
    // The word mark's dark lettering would vanish on the dark theme's panel: it takes the light one there.
    void placeBrandMark();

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

} // namespace shell
