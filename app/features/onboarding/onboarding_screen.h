#pragma once

#include "core/models/app_language.h"
#include "core/models/theme_mode.h"

#include <QPointer>
#include <QWidget>

class AppState;
class QScrollArea;
class QVBoxLayout;

namespace onboarding {
class HeroPanel;
class OptionsPanel;
class ShadowColumn;
} // namespace onboarding

// The first-run screen: a picture panel that greets the reader and a card of three choices — interface
// language, reading mode and breaking-news notifications. The language applies the moment it is picked
// (the whole interface, this screen included, switches at once); the reading mode and the notifications
// switch are only held here until the reader finishes, by the start button or by skipping. Finishing
// applies the three choices once and marks onboarding done, upon which the root gate shows the shell.
//
// Side by side from `wideWidth` on (the options card at most 560 wide, scrolling when the window is low);
// below it one scrolling column with the picture panel 292 high on top.
class OnboardingScreen : public QWidget {
    Q_OBJECT

public:
    explicit OnboardingScreen(AppState &state, QWidget *parent = nullptr);
    ~OnboardingScreen() override;

    static constexpr int wideWidth = 940;
    bool isWide() const { return m_wide; }

    // The choices as the screen holds them; copied from the state when the screen was made.
    AppLanguage chosenLanguage() const { return m_language; }
    ThemeMode chosenThemeMode() const { return m_themeMode; }
    bool chosenNotifications() const { return m_notifications; }
    // Finishing has begun; never cleared.
    bool isBusy() const { return m_busy; }

    // Whether the picture panel shows its picture yet (it loads in the background).
    bool heroShowsPicture() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void selectLanguage(AppLanguage language);
    void selectThemeMode(ThemeMode mode);
    void setNotificationsChoice(bool enabled);
    void finish();

    void arrange(bool wide);
    void scheduleRefresh();
    void refresh();
    void pushSelection();

    AppState &m_state;
    AppLanguage m_language;
    ThemeMode m_themeMode;
    bool m_notifications;
    bool m_busy = false;
    bool m_wide = false;
    bool m_arranged = false;
    bool m_refreshQueued = false;

    onboarding::HeroPanel *m_hero = nullptr;
    onboarding::OptionsPanel *m_options = nullptr;
    QWidget *m_wideHost = nullptr;
    QScrollArea *m_wideScroll = nullptr;
    onboarding::ShadowColumn *m_wideColumn = nullptr;
    QScrollArea *m_narrowScroll = nullptr;
    onboarding::ShadowColumn *m_narrowColumn = nullptr;
};
