#pragma once

#include "features/splash/splash_screen.h"

#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <memory>

class AppState;
class OverlayHost;
class PageStack;
class QTranslator;
class ThemeController;

// The root view's clocks; tests pass shorter ones.
struct AppTiming {
    SplashTiming splash;
    std::chrono::milliseconds crossFade{550};   // between splash, onboarding and shell
    std::chrono::milliseconds themeChange{200}; // light and dark, linear
};

// The root view of the application. It puts the reader's settings in force — light, dark or the system's
// theme and the text scale (held to 0.85..1.3) through one ThemeController, the language's locale for
// every widget and for the toolkit's own texts, left to right for every language — and holds the window's
// overlay host and page stack. Inside it the gate shows the splash until it is done, then the main shell
// once onboarding is done and the onboarding screen otherwise, cross-fading whenever the screen changes
// (also when onboarding is replayed). A push message shows as a banner across the top, over everything
// but dialogs and sheets, until its action clears it. It reads the one AppState, which outlives it.
class TidraNewsApp : public QWidget {
    Q_OBJECT

public:
    enum class Screen { Splash, Onboarding, Shell };

    static inline const QString applicationTitle = QStringLiteral("Tidra News");

    explicit TidraNewsApp(AppState &state, QWidget *parent = nullptr);
    TidraNewsApp(AppState &state, QWidget *parent, AppTiming timing);
    ~TidraNewsApp() override;

    AppState &state() const { return m_state; }
    ThemeController &themeController() const { return *m_theme; }
    OverlayHost *overlays() const { return m_overlays; }
    PageStack *pages() const { return m_pages; }

    // The screen the gate shows (or fades to) and its widget.
    Screen screen() const;
    QWidget *screenWidget() const;
    // A cross-fade is running.
    bool isSwitching() const;
    // The running cross-fade as it looks at `progress` (0 the outgoing screen, 1 the incoming one); a null
    // picture while none runs.
    QPixmap fadeFrame(qreal progress) const;
    // The push banner while one shows, else null.
    QWidget *pushBanner() const;

    // While the state is still starting (AppState::open done, start() not yet) the gate keeps the splash,
    // even past its end, and makes nothing to follow it: what comes after the splash depends on the
    // session, onboarding and the start option, all known only once the start is complete.
    void setStarting(bool starting);
    bool isStarting() const;

signals:
    // Once, when the first frame of the splash has been painted and handed to the window system.
    void firstFramePainted();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void scheduleRefresh();
    void refresh();
    void applyLanguage();
    void placeBanner();

    AppState &m_state;
    AppTiming m_timing;
    std::unique_ptr<ThemeController> m_theme;
    std::unique_ptr<QTranslator> m_toolkitTexts; // the toolkit's own texts in the interface language
    OverlayHost *m_overlays = nullptr;
    PageStack *m_pages = nullptr;
    QWidget *m_gate = nullptr;
    QWidget *m_banner = nullptr;
    QString m_languageCode;
    bool m_refreshPosted = false;
    bool m_firstFramePainted = false;
};
