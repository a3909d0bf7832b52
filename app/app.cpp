#include "app.h"

#include "core/l10n/l10n.h"
#include "core/state/app_state.h"
#include "core/widgets/display_context.h"
#include "core/widgets/fonts.h"
#include "core/widgets/icons.h"
#include "core/widgets/image_loader.h"
#include "core/widgets/offline_status.h"
#include "core/widgets/overlay_host.h"
#include "core/widgets/page_stack.h"
#include "core/widgets/text_painter.h"
#include "core/widgets/theme_controller.h"
#include "features/onboarding/onboarding_screen.h"
#include "features/shell/main_shell.h"

#include <QApplication>
#include <QEasingCurve>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLibraryInfo>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QTimer>
#include <QTranslator>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

// ---- Cross-fade between the gate's screens ----------------------------------------------------------------

// The outgoing screen's picture fades out while the incoming one's fades in, over the theme's background:
// the incoming opacity follows an ease-out cubic curve of the time, the outgoing one an ease-in cubic curve
// run backwards, so the old screen is mostly gone early and the new one settles in gently. Pictures, not the
// screens themselves, so no effect sits on a whole screen. The live incoming screen lies underneath and
// shows when the fade ends.
class GateFade : public QWidget {
public:
    GateFade(QWidget *parent, QPixmap from, QPixmap to)
        : QWidget(parent), m_from(std::move(from)), m_to(std::move(to)) {
        setObjectName(QStringLiteral("gateFade"));
        setAttribute(Qt::WA_OpaquePaintEvent);
        setGeometry(parent->rect());
    }

    void setProgress(qreal t) {
        m_t = t;
        update();
    }

    // The fade as it looks at `t` (0 the outgoing screen, 1 the incoming one).
    QPixmap frame(qreal t) const {
        QPixmap picture(size() * devicePixelRatioF());
        picture.setDevicePixelRatio(devicePixelRatioF());
        QPainter p(&picture);
        paintAt(&p, t);
        return picture;
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        paintAt(&p, m_t);
    }

private:
    void paintAt(QPainter *p, qreal t) const {
        static const QEasingCurve out(QEasingCurve::InCubic);
        static const QEasingCurve in(QEasingCurve::OutCubic);
        p->fillRect(rect(), ThemeController::current().scaffoldBackground());
        p->setOpacity(out.valueForProgress(1.0 - t));
        p->drawPixmap(0, 0, m_from);
        p->setOpacity(in.valueForProgress(t));
        p->drawPixmap(0, 0, m_to);
    }

public:

private:
    QPixmap m_from;
    QPixmap m_to;
    qreal m_t = 0;
};

// ---- The gate ---------------------------------------------------------------------------------------------

class AppGate : public QWidget {
public:
    using Screen = TidraNewsApp::Screen;

    AppGate(AppState &state, const AppTiming &timing, QWidget *parent)
        : QWidget(parent), m_state(state), m_timing(timing) {
        setObjectName(QStringLiteral("appGate"));
        refresh();
    }

    Screen screen() const { return m_screen; }
    QWidget *current() const { return m_current; }
    bool isSwitching() const { return m_fade != nullptr; }
    QPixmap fadeFrame(qreal progress) const {
        return m_fade ? static_cast<GateFade *>(m_fade.data())->frame(progress) : QPixmap();
    }

    // Which screen the state asks for now; a new kind cross-fades to it.
    void refresh() {
        const Screen wanted = wantedScreen();
        if (m_incoming) {
            // A switch is being made ready: to the same screen it goes on, otherwise it is given up.
            if (wanted == m_incomingScreen)
                return;
            dropIncoming();
        }
        if (m_current && wanted == m_screen)
            return;
        switchTo(wanted);
    }

protected:
    void resizeEvent(QResizeEvent *) override {
        if (m_current)
            m_current->setGeometry(rect());
        if (m_incoming)
            m_incoming->setGeometry(rect());
        if (m_prepared)
            m_prepared->setGeometry(rect());
        if (m_fade) {
            // The pictures no longer fit: the fade ends here.
            finishFade();
        }
    }

private:
    // How long a switch waits at most for the incoming screen's packaged pictures.
    static constexpr int kPictureWaitMs = 800;

    Screen wantedScreen() const {
        if (!m_splashDone || m_starting)
            return Screen::Splash;
        return m_state.onboarded() ? Screen::Shell : Screen::Onboarding;
    }

public:
    void setStarting(bool starting) {
        if (m_starting == starting)
            return;
        m_starting = starting;
        if (m_starting)
            return;
        // A splash whose bar is already full makes its follower now; one that is over goes at once.
        if (m_progressDone)
            prepareNext();
        refresh();
    }
    bool isStarting() const { return m_starting; }

private:

    QWidget *make(Screen screen) {
        switch (screen) {
        case Screen::Splash: {
            QPointer<AppGate> self(this);
            auto *splash = new SplashScreen(
                [self]() {
                    // Called from the splash's own timer: the switch that deletes it waits a turn.
                    if (!self)
                        return;
                    self->m_splashDone = true;
                    QMetaObject::invokeMethod(
                        self.data(),
                        [self]() {
                            if (self)
                                self->refresh();
                        },
                        Qt::QueuedConnection);
                },
                this, m_timing.splash);
            // Once the progress bar is full the splash stands still: the screen that follows is made and
            // laid out behind it then, so that the fade at its end shows that screen finished.
            QTimer::singleShot(m_timing.splash.progress, splash, [self]() {
                if (!self)
                    return;
                self->m_progressDone = true;
                self->prepareNext();
            });
            return splash;
        }
        case Screen::Onboarding:
            return new OnboardingScreen(m_state, this);
        case Screen::Shell:
            return new MainShell(m_state, this);
        }
        return nullptr;
    }

    // The screen that follows the splash, made ahead and kept out of sight under it.
    void prepareNext() {
        if (m_splashDone || m_starting || m_prepared || !isVisible() || m_timing.crossFade.count() <= 0)
            return;
        m_preparedScreen = m_state.onboarded() ? Screen::Shell : Screen::Onboarding;
        m_prepared = make(m_preparedScreen);
        placeUnder(m_prepared);
        layOut(m_prepared);
        // Painting it asks for its pictures; they decode while the splash is still shown.
        (void)m_prepared->grab();
    }

    // A screen made ready out of sight: shown, laid out at the gate's size, under the current one.
    void placeUnder(QWidget *screen) {
        screen->setGeometry(rect());
        screen->show();
        if (m_current)
            screen->stackUnder(m_current);
    }

    static void layOut(QWidget *) { QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest); }

    QWidget *takePrepared(Screen screen) {
        QWidget *prepared = m_prepared;
        m_prepared = nullptr;
        if (prepared && m_preparedScreen == screen)
            return prepared;
        delete prepared;
        return nullptr;
    }

    void switchTo(Screen screen) {
        finishFade();
        const bool animate = m_current && isVisible() && m_timing.crossFade.count() > 0;
        QWidget *incoming = takePrepared(screen);
        if (!animate) {
            delete m_current;
            m_screen = screen;
            m_current = incoming ? incoming : make(screen);
            m_current->setGeometry(rect());
            m_current->show();
            m_current->raise();
            return;
        }
        // The incoming screen is made and laid out under the current one, which stays in sight until the
        // new one looks finished: its packaged pictures decoded. Then the fade starts.
        m_incomingScreen = screen;
        m_incoming = incoming ? incoming : make(screen);
        placeUnder(m_incoming);
        m_waitStarted.start();
        m_settleRound = 0;
        settleLater();
    }

    // One more turn of the event loop first, so that the screen's own queued refreshes have run.
    void settleLater() {
        QPointer<AppGate> self(this);
        QMetaObject::invokeMethod(
            this,
            [self]() {
                if (self)
                    self->settleIncoming();
            },
            Qt::QueuedConnection);
    }

    void settleIncoming() {
        if (!m_incoming)
            return;
        ++m_settleRound;
        layOut(m_incoming);
        // Painting asks for every picture in sight; the answers that come from memory are on their way.
        QPixmap shot = m_incoming->grab();
        ImageLoader *loader = ImageLoader::instance();
        const int waited = int(m_waitStarted.elapsed());
        if (waited < kPictureWaitMs && (loader->pendingPackaged() > 0 || m_settleRound < 2)) {
            if (loader->pendingPackaged() == 0) {
                settleLater();
                return;
            }
            QPointer<AppGate> self(this);
            auto *wait = new QTimer(this);
            wait->setSingleShot(true);
            const auto resume = [self, wait]() {
                wait->deleteLater();
                if (self && self->m_pictureWait == wait) {
                    self->m_pictureWait = nullptr;
                    self->settleLater();
                }
            };
            m_pictureWait = wait;
            connect(wait, &QTimer::timeout, this, resume);
            connect(loader, &ImageLoader::packagedSettled, wait, resume);
            wait->start(kPictureWaitMs - waited);
            return;
        }
        startFade(std::move(shot));
    }

    void dropIncoming() {
        delete m_pictureWait;
        m_pictureWait = nullptr;
        delete m_incoming;
        m_incoming = nullptr;
    }

    void startFade(QPixmap after) {
        QPixmap before = m_current ? m_current->grab() : QPixmap();
        delete m_current;
        m_current = m_incoming;
        m_incoming = nullptr;
        m_screen = m_incomingScreen;
        m_current->raise();

        auto *fade = new GateFade(this, std::move(before), std::move(after));
        m_fade = fade;
        fade->show();
        fade->raise();
        auto *animation = new QVariantAnimation(fade);
        animation->setDuration(int(m_timing.crossFade.count()));
        animation->setStartValue(0.0);
        animation->setEndValue(1.0);
        connect(animation, &QVariantAnimation::valueChanged, fade,
                [fade](const QVariant &value) { fade->setProgress(value.toReal()); });
        connect(animation, &QVariantAnimation::finished, this, [this]() { finishFade(); });
        animation->start();
    }

    void finishFade() {
        if (!m_fade)
            return;
        QWidget *fade = m_fade;
        m_fade = nullptr;
        fade->hide();
        fade->deleteLater();
    }

    AppState &m_state;
    AppTiming m_timing;
    bool m_splashDone = false;
    bool m_progressDone = false;
    bool m_starting = false;
    Screen m_screen = Screen::Splash;
    QPointer<QWidget> m_current;
    QPointer<QWidget> m_fade;
    // The screen made ahead during the splash.
    QPointer<QWidget> m_prepared;
    Screen m_preparedScreen = Screen::Shell;
    // The screen a switch is making ready, out of sight until its fade starts.
    QPointer<QWidget> m_incoming;
    Screen m_incomingScreen = Screen::Shell;
    QPointer<QTimer> m_pictureWait;
    QElapsedTimer m_waitStarted;
    int m_settleRound = 0;
};

// ---- Push banner ------------------------------------------------------------------------------------------

class PushBanner : public QWidget {
public:
    static constexpr int actionHeight = 52;

    PushBanner(AppState &state, QWidget *parent) : QWidget(parent), m_state(state) {
        setObjectName(QStringLiteral("pushBanner"));
        m_done = new QPushButton(this);
        m_done->setObjectName(QStringLiteral("pushBannerDone"));
        m_done->setFlat(true);
        m_done->setCursor(Qt::PointingHandCursor);
        connect(m_done, &QPushButton::clicked, this, [this]() { m_state.clearPushEvent(); });
    }

    // The event's title, a line break and its body, at most three lines.
    void set(const QString &title, const QString &body, const QString &doneLabel) {
        m_text = title + QLatin1Char('\n') + body;
        setAccessibleName(m_text);
        m_done->setText(doneLabel);
        m_done->adjustSize();
        restyle();
        updateGeometry();
        update();
    }
    QString text() const { return m_text; }
    QPushButton *doneButton() const { return m_done; }

    int heightForWidth(int width) const override {
        const qreal textHeight = painter().heightForWidth(textWidth(width));
        return std::max(actionHeight, int(std::ceil(textHeight)) + 2 * kPadV);
    }
    bool hasHeightForWidth() const override { return true; }

protected:
    void resizeEvent(QResizeEvent *) override { placeButton(); }

    void changeEvent(QEvent *event) override {
        if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange)
            restyle();
        QWidget::changeEvent(event);
    }

    void paintEvent(QPaintEvent *) override {
        const AppTheme &t = ThemeController::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(rect(), t.scheme().surfaceContainerLow);
        p.fillRect(QRect(0, height() - 1, width(), 1), t.dividerColor());
        Icons::paint(&p, QRectF(kPadH, (height() - kIcon) / 2.0, kIcon, kIcon),
                     QStringLiteral("notifications_active"), t.scheme().onSurfaceVariant, false);
        TextPainter text = painter();
        text.paint(&p, QRectF(textLeft(), 0, textWidth(width()), height()), Qt::AlignVCenter);
    }

private:
    static constexpr int kPadH = 16;
    static constexpr int kPadV = 12;
    static constexpr int kIcon = 24;

    TextPainter painter() const {
        const AppTheme &t = ThemeController::current();
        TextPainter text(m_text, display::styleAt(TextRole::BodyMedium, 12, -1, 1.4, t.scheme().onSurface));
        text.setMaxLines(3);
        return text;
    }
    int textLeft() const { return kPadH + kIcon + 16; }
    int textWidth(int width) const { return std::max(40, width - textLeft() - m_done->width() - kPadH - 8); }

    void restyle() {
        m_done->setStyleSheet(ThemeController::current().textButtonStyleSheet(QStringLiteral("QPushButton")));
        m_done->adjustSize();
        placeButton();
    }

    void placeButton() {
        const int buttonHeight = std::max(36, m_done->sizeHint().height());
        m_done->resize(m_done->sizeHint().width(), buttonHeight);
        // The action stays beside the text, centred in a bar at least 52 high.
        m_done->move(width() - kPadH - m_done->width() + 8, (height() - buttonHeight) / 2);
    }

    AppState &m_state;
    QPushButton *m_done = nullptr;
    QString m_text;
};

} // namespace

// ---- The root view ----------------------------------------------------------------------------------------

TidraNewsApp::TidraNewsApp(AppState &state, QWidget *parent) : TidraNewsApp(state, parent, AppTiming{}) {}

TidraNewsApp::TidraNewsApp(AppState &state, QWidget *parent, AppTiming timing)
    : QWidget(parent), m_state(state), m_timing(timing) {
    setObjectName(QStringLiteral("TidraNewsApp"));
    setWindowTitle(applicationTitle);
    // Fonts first: the theme's type scale is measured in them. A registration the start-up began in the
    // background already named them; it is waited for before any text is laid out.
    if (!bundledFontsPending())
        registerBundledFonts();
    // Left to right for every interface language, whatever the toolkit's own texts would suggest.
    setLayoutDirection(Qt::LeftToRight);

    m_theme = std::make_unique<ThemeController>();
    m_theme->setTransitionDuration(int(m_timing.themeChange.count()));
    m_theme->setMode(m_state.themeMode());
    m_theme->setTextScale(m_state.textScale());
    m_theme->attach(this);
    // The cards' offline badges ask the state; every change of it may have saved or removed an article.
    OfflineStatus::instance()->setSource(&m_state, [state = &m_state](const QString &id) {
        return state->isOffline(id);
    });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_gate = new AppGate(m_state, m_timing, this);
    layout->addWidget(m_gate);

    m_pages = new PageStack(this);
    m_overlays = new OverlayHost(this);
    // A pushed page rises above everything in the window; the banner goes back on top of it, the
    // overlays above both.
    connect(m_pages, &PageStack::depthChanged, this, [this]() { placeBanner(); });

    applyLanguage();
    connect(&m_state, &AppState::changed, this, &TidraNewsApp::scheduleRefresh);
    refresh();
    if (QWidget *splash = screenWidget())
        splash->installEventFilter(this);
}

void TidraNewsApp::setStarting(bool starting) {
    static_cast<AppGate *>(m_gate)->setStarting(starting);
}

bool TidraNewsApp::isStarting() const {
    return static_cast<AppGate *>(m_gate)->isStarting();
}

bool TidraNewsApp::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::Paint && !m_firstFramePainted && watched == screenWidget()) {
        m_firstFramePainted = true;
        watched->removeEventFilter(this);
        // A zero timer runs once this paint, and the flush of the frame it belongs to, are over.
        QTimer::singleShot(0, this, [this]() { emit firstFramePainted(); });
    }
    return QWidget::eventFilter(watched, event);
}

TidraNewsApp::~TidraNewsApp() {
    // The screens read the theme while they go.
    delete m_gate;
    m_gate = nullptr;
    if (m_toolkitTexts)
        QCoreApplication::removeTranslator(m_toolkitTexts.get());
}

TidraNewsApp::Screen TidraNewsApp::screen() const {
    return static_cast<AppGate *>(m_gate)->screen();
}

QWidget *TidraNewsApp::screenWidget() const {
    return static_cast<AppGate *>(m_gate)->current();
}

bool TidraNewsApp::isSwitching() const {
    return static_cast<AppGate *>(m_gate)->isSwitching();
}

QPixmap TidraNewsApp::fadeFrame(qreal progress) const {
    return static_cast<AppGate *>(m_gate)->fadeFrame(progress);
}

QWidget *TidraNewsApp::pushBanner() const {
    return m_banner && !m_banner->isHidden() ? m_banner : nullptr;
}

void TidraNewsApp::scheduleRefresh() {
    if (m_refreshPosted)
        return;
    m_refreshPosted = true;
    QMetaObject::invokeMethod(
        this,
        [this]() {
            m_refreshPosted = false;
            refresh();
        },
        Qt::QueuedConnection);
}

void TidraNewsApp::refresh() {
    m_theme->setMode(m_state.themeMode());
    m_theme->setTextScale(m_state.textScale());
    applyLanguage();
    static_cast<AppGate *>(m_gate)->refresh();

    const std::optional<PushEvent> &event = m_state.pushEvent();
    if (event) {
        if (!m_banner)
            m_banner = new PushBanner(m_state, this);
        const L10n l10n(m_state.language());
        static_cast<PushBanner *>(m_banner)->set(event->title, event->body, l10n.t(QStringLiteral("done")));
        m_banner->show();
        placeBanner();
    } else if (m_banner) {
        m_banner->hide();
    }
}

void TidraNewsApp::applyLanguage() {
    const AppLanguage language = m_state.language();
    if (language.code() == m_languageCode)
        return;
    m_languageCode = language.code();
    const QLocale locale = language.locale();
    // Widgets inherit the locale from here; the shared elements read the interface language from it.
    setLocale(locale);
    QLocale::setDefault(locale);

    // The toolkit's own texts (context menus, standard buttons) in the same language, where the platform
    // has them; English otherwise.
    if (m_toolkitTexts) {
        QCoreApplication::removeTranslator(m_toolkitTexts.get());
        m_toolkitTexts.reset();
    }
    auto translator = std::make_unique<QTranslator>();
    if (translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(translator.get());
        m_toolkitTexts = std::move(translator);
    }
    // A translation may carry its own text direction; this interface stays left to right.
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    setLayoutDirection(Qt::LeftToRight);
}

void TidraNewsApp::placeBanner() {
    if (!m_banner || m_banner->isHidden())
        return;
    m_banner->setGeometry(0, 0, width(), m_banner->heightForWidth(width()));
    m_banner->raise();
    m_overlays->raiseLayers();
}

void TidraNewsApp::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    placeBanner();
}
