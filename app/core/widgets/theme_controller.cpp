#include "theme_controller.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QScopedValueRollback>
#include <QVariantAnimation>
#include <QWidget>

#include <cmath>

namespace {

ThemeController *g_instance = nullptr;

// The old look laid over the window while the new one shows through it.
class CrossFade : public QWidget {
public:
    CrossFade(QWidget *window, QPixmap snapshot) : QWidget(window), m_snapshot(std::move(snapshot))
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(window->rect());
        window->installEventFilter(this);
    }

    void setOpacity(qreal opacity)
    {
        m_opacity = opacity;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setOpacity(m_opacity);
        p.drawPixmap(QPointF(0, 0), m_snapshot);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == parentWidget() && event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        else if (watched == parentWidget() && event->type() == QEvent::ChildAdded)
            raise();
        return false;
    }

private:
    QPixmap m_snapshot;
    qreal m_opacity = 1.0;
};

} // namespace

ThemeController::ThemeController(QObject *parent) : QObject(parent), m_theme(AppTheme::light())
{
    if (!g_instance)
        g_instance = this;
    if (qApp)
        qApp->installEventFilter(this);
    m_theme = wantedBrightness() == Brightness::Dark ? AppTheme::dark(m_textScale) : AppTheme::light(m_textScale);
}

ThemeController::~ThemeController()
{
    if (g_instance == this)
        g_instance = nullptr;
    delete m_fade;
}

ThemeController *ThemeController::instance()
{
    return g_instance;
}

const AppTheme &ThemeController::current()
{
    if (g_instance)
        return g_instance->m_theme;
    static const AppTheme fallback = AppTheme::light();
    return fallback;
}

qreal ThemeController::clampTextScale(qreal scale)
{
    if (!std::isfinite(scale))
        return 1.0;
    return std::clamp(scale, minTextScale, maxTextScale);
}

void ThemeController::setMode(ThemeMode mode)
{
    if (mode == m_mode)
        return;
    m_mode = mode;
    update(true);
}

void ThemeController::setTextScale(qreal scale)
{
    const qreal clamped = clampTextScale(scale);
    if (qFuzzyCompare(clamped, m_textScale))
        return;
    m_textScale = clamped;
    update(false);
}

namespace {

Brightness brightnessOf(const QPalette &palette)
{
    return palette.color(QPalette::Window).lightnessF() < palette.color(QPalette::WindowText).lightnessF()
               ? Brightness::Dark
               : Brightness::Light;
}

} // namespace

Brightness ThemeController::platformBrightness()
{
    if (!qGuiApp)
        return Brightness::Light;
    if (!QCoreApplication::testAttribute(Qt::AA_SetPalette))
        return brightnessOf(QGuiApplication::palette());
    // Our palette is in force. Qt 6.4 offers no public look at the platform's beneath it, but a palette
    // with no roles of its own resolves to the platform's: put it in for a moment, then ours back.
    static bool looking = false;
    if (looking)
        return Brightness::Light;
    looking = true;
    const QPalette ours = QGuiApplication::palette();
    QGuiApplication::setPalette(QPalette());
    const Brightness platform = brightnessOf(QGuiApplication::palette());
    QGuiApplication::setPalette(ours);
    looking = false;
    return platform;
}

void ThemeController::setSystemBrightnessSource(BrightnessSource source)
{
    m_systemSource = std::move(source);
    refreshSystemBrightness();
}

void ThemeController::refreshSystemBrightness()
{
    if (m_mode == ThemeMode::system)
        update(true);
}

Brightness ThemeController::wantedBrightness() const
{
    switch (m_mode) {
    case ThemeMode::light:
        return Brightness::Light;
    case ThemeMode::dark:
        return Brightness::Dark;
    case ThemeMode::system:
        break;
    }
    return m_systemSource ? m_systemSource() : platformBrightness();
}

void ThemeController::attach(QWidget *window)
{
    m_window = window;
    apply();
}

void ThemeController::update(bool animate)
{
    const Brightness wanted = wantedBrightness();
    if (wanted == m_theme.brightness() && qFuzzyCompare(m_theme.textScale(), m_textScale))
        return;
    const bool looksChange = wanted != m_theme.brightness();
    QPixmap snapshot;
    if (animate && looksChange && m_transitionMs > 0 && m_window && m_window->isVisible()) {
        delete m_fade; // a fade still running ends now; the next one starts from what shows
        snapshot = m_window->grab();
    }
    m_theme = wanted == Brightness::Dark ? AppTheme::dark(m_textScale) : AppTheme::light(m_textScale);
    apply();
    if (!snapshot.isNull())
        crossFadeFrom(snapshot);
    emit themeChanged();
}

void ThemeController::apply()
{
    // On the application, not a window: widgets added later, popups and tool tips all take it, and a
    // widget styled by the style sheet would not inherit a window's palette when it is reparented.
    if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance())) {
        const QScopedValueRollback applying(m_applying, true);
        QApplication::setPalette(m_theme.palette());
        // Standard controls take the body text style, at the reader's scale.
        QApplication::setFont(m_theme.font(TextRole::BodyMedium));
        app->setStyleSheet(m_theme.applicationStyleSheet());
    }
}

void ThemeController::crossFadeFrom(const QPixmap &snapshot)
{
    auto *fade = new CrossFade(m_window, snapshot);
    m_fade = fade;
    fade->show();
    fade->raise();
    auto *animation = new QVariantAnimation(fade);
    animation->setDuration(m_transitionMs);
    animation->setStartValue(1.0);
    animation->setEndValue(0.0);
    animation->setEasingCurve(QEasingCurve::Linear);
    connect(animation, &QVariantAnimation::valueChanged, fade,
            [fade](const QVariant &value) { fade->setOpacity(value.toReal()); });
    connect(animation, &QVariantAnimation::finished, fade, &QObject::deleteLater);
    animation->start();
}

bool ThemeController::eventFilter(QObject *watched, QEvent *event)
{
    // The platform's appearance changed: every top-level window hears of it; look once per change.
    if (event->type() == QEvent::ThemeChange && m_mode == ThemeMode::system && !m_systemSource &&
        watched->isWindowType() && !m_themeChangePosted) {
        m_themeChangePosted = true;
        QMetaObject::invokeMethod(
            this,
            [this]() {
                m_themeChangePosted = false;
                update(true);
            },
            Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}
