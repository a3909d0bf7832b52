#pragma once

#include "core/models/theme_mode.h"
#include "core/theme/app_theme.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

// Puts the reader's theme choices in force: the light or dark theme by mode (light, dark or the
// platform's), the text scale on every text role, and the 200 ms cross-fade when the look changes.
//
//     ThemeController theme;              // one for the run, made at start
//     theme.attach(rootWindow);
//     theme.setMode(ThemeMode::system);
//     theme.setTextScale(state.textScale());
//
// Custom-painted elements read ThemeController::current() while painting and repaint on their own when
// the palette changes; elements whose size depends on the type scale also listen to themeChanged().
class ThemeController : public QObject {
    Q_OBJECT

public:
    // Where the system mode takes its brightness from.
    using BrightnessSource = std::function<Brightness()>;

    static constexpr qreal minTextScale = 0.85;
    static constexpr qreal maxTextScale = 1.3;
    static constexpr int defaultTransitionMs = 200;

    explicit ThemeController(QObject *parent = nullptr);
    ~ThemeController() override;

    // The controller of the run: the first one made that still lives (nullptr when none).
    static ThemeController *instance();
    // The theme in force: the instance's, or the light theme at scale 1 when there is none.
    static const AppTheme &current();

    ThemeMode mode() const { return m_mode; }
    void setMode(ThemeMode mode);
    qreal textScale() const { return m_textScale; }
    // Any stored factor is held to [minTextScale, maxTextScale]; a non-finite one counts as 1.
    void setTextScale(qreal scale);
    static qreal clampTextScale(qreal scale);

    Brightness brightness() const { return m_theme.brightness(); }
    const AppTheme &theme() const { return m_theme; }

    // The platform's brightness as Qt 6.4 can tell it: the lightness of its window colour (the platform
    // palette's, also while the theme's own palette is in force).
    static Brightness platformBrightness();
    // Replaces platformBrightness() for the system mode (tests, or a platform hook); re-evaluates now.
    void setSystemBrightnessSource(BrightnessSource source);
    // Call when the platform's appearance may have changed; the controller also listens for the
    // platform's theme-change notice itself.
    void refreshSystemBrightness();

    // The window over which changes cross-fade. Palette, font and style sheet are the application's,
    // so every widget follows the theme wherever it is made.
    void attach(QWidget *window);
    QWidget *window() const { return m_window; }
    // True while the palette, font and style sheet are being put on the application. The toolkit then
    // walks every widget with pointers taken beforehand: none may be deleted before it is done (what a
    // change event would delete must wait, or be changed in place).
    bool isApplying() const { return m_applying; }
    // Length of the cross-fade; 0 switches at once.
    void setTransitionDuration(int ms) { m_transitionMs = std::max(0, ms); }
    int transitionDuration() const { return m_transitionMs; }

signals:
    // A new theme is in force (another brightness or text scale).
    void themeChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Brightness wantedBrightness() const;
    void update(bool animate);
    void apply();
    void crossFadeFrom(const QPixmap &snapshot);

    ThemeMode m_mode = ThemeMode::system;
    qreal m_textScale = 1.0;
    AppTheme m_theme;
    BrightnessSource m_systemSource;
    QPointer<QWidget> m_window;
    QPointer<QWidget> m_fade;
    int m_transitionMs = defaultTransitionMs;
    bool m_themeChangePosted = false;
    bool m_applying = false;
};
