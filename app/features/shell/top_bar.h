#pragma once

#include <QWidget>

class AppState;
class LanguagePill;
class OverlayEntry;

namespace topbar {
class SearchEntry;
class DemoBadge;
class BellButton;
} // namespace topbar

// The bar across the top of the content column in the compact and wide shell, 76 high with a hairline at
// its foot: the search entry (a tap selects the search section), the demo-edition badge (wide only, while
// the built-in demo content is shown and no refresh runs), the offline mark, the language pill, the
// notifications preview (its dot shows the notifications switch) and the reader's avatar (a tap selects
// the settings section). It follows the state and keeps nothing of its own.
//
//     auto *bar = new TopBar(state, column);
//     bar->setWide(width >= 1180);
//
// Children carry object names for tests and accessibility: "searchBox", "demoBadge", "offlineIcon",
// "languagePill", "notificationsButton", "avatarButton"; the key hint and the bell's dot are painted (see
// showsKeyHint, showsNotificationDot).
class TopBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int barHeight = 76;
    static constexpr int searchMaxWidth = 460;

    explicit TopBar(AppState &state, QWidget *parent = nullptr);

    // The shell's wide mode: the "Ctrl K" hint and the demo badge show only then.
    bool isWide() const { return m_wide; }
    void setWide(bool wide);

    bool showsKeyHint() const;
    bool showsNotificationDot() const;
    // The search hint as the box shows it now, cut with an ellipsis when it does not fit.
    QString shownSearchHint() const;

    // The notifications preview dialog; returns at once.
    OverlayEntry *showNotifications();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void scheduleRefresh();
    void refresh();

    AppState &m_state;
    bool m_wide = true;
    bool m_refreshPosted = false;
    topbar::SearchEntry *m_search = nullptr;
    topbar::DemoBadge *m_demo = nullptr;
    QWidget *m_offline = nullptr;
    LanguagePill *m_pill = nullptr;
    topbar::BellButton *m_bell = nullptr;
    QWidget *m_avatar = nullptr;
};
