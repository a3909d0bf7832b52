// Seeded random walks through the whole application, as a curious reader would go: clicks on what is
// shown, double and right clicks, drags, keys with the shortcuts, typing, wheel turns with and without
// the zoom modifier, window sizes across every width mode and their limits, the pickers and sheets opened
// from wherever one stands, articles opened, sections and languages switched. Every walk runs in two
// languages, one after the other. After every step the program must be alive, no widget may have been
// deleted under the restyle and no focus pointer may point at a widget that is gone.
//
// Modal dialogs (the desktop save dialog behind the PDF export is the real one here) and popup menus are
// closed by the walk itself, from a timer that also runs inside their event loops.
//
// On a failure, a crash included, the seed and the last steps are printed. One walk again, every step
// printed as it is taken:
//     TIDRANEWS_WALK_SEED=1234 TIDRANEWS_WALK_LANGUAGES=ja,hi TIDRANEWS_WALK_STEPS=3000 TIDRANEWS_WALK_LOG=1 ./ui_random_walk

#include "core/state/app_state.h"
#include "core/widgets/overlay_host.h"
#include "core/widgets/page_stack.h"
#include "core/widgets/pickers.h"
#include "core/widgets/tappable_widget.h"
#include "core/widgets/theme_controller.h"
#include "features/article/article_share.h"
#include "features/listen/read_aloud_bar.h"
#include "features/listen/read_aloud_settings.h"
#include "file_selector/file_selector_plugin.h"
#include "support/app_probe.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QApplication>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>

#include <array>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#endif

using H = AppStateHarness;

namespace {

// ---- the last steps, kept where a fatal signal can still print them ---------------------------------

constexpr int kKeptSteps = 40;
// Size in bytes, terminating null included, so a step keeps at most 239 bytes of its UTF-8 text.
constexpr int kLineLength = 240;
// A ring in static storage, so that printing it from a signal handler needs no allocation. Step n
// lies in slot n % 40: with 45 steps recorded, the last five have overwritten slots 0 to 4.
char g_steps[kKeptSteps][kLineLength];
// Counts the lines recorded since the walk began, not the slots in use, so it runs on past
// kKeptSteps.
int g_stepCount = 0;
char g_header[kLineLength];
// The handlers found at installation, index for index with kFatalSignals; the two sizes must stay
// equal.
struct sigaction g_previous[3];
constexpr std::array<int, 3> kFatalSignals{SIGSEGV, SIGABRT, SIGBUS};

// Plain write() in place of stdio or qInfo, because this runs inside a signal handler, where
// buffered output and allocation are not allowed. A failed write is dropped, as there is nowhere
// left to report it.
void writeText(const char *text) {
    const size_t length = std::strlen(text);
    if (::write(STDERR_FILENO, text, length) < 0)
        return;
}

// Oldest first. With 45 lines recorded it goes from 5 to 44, which are slots 5 to 39 and then 0 to
// 4; with fewer than 40 it starts at 0.
void printLastSteps() {
    writeText(g_header);
    const int first = std::max(0, g_stepCount - kKeptSteps);
    for (int i = first; i < g_stepCount; ++i) {
        writeText(g_steps[i % kKeptSteps]);
        writeText("\n");
    }
}

// Prints the steps, puts the earlier handler back and raises the signal again. The signal is
// blocked while this function runs, so the raised one waits until it returns and then reaches the
// earlier handler. Without putting that one back first, this handler would be entered again and
// again.
void onFatalSignal(int signal) {
    printLastSteps();
    for (size_t i = 0; i < kFatalSignals.size(); ++i) {
        if (kFatalSignals[i] == signal)
            sigaction(signal, &g_previous[i], nullptr);
    }
    raise(signal);
}

// Cuts by bytes, which leaves room for the null but may split the last character of a long line.
// The count moves on last, after the line has been written in full.
void recordStep(const QString &text) {
    const QByteArray bytes = text.toUtf8().left(kLineLength - 1);
    char *line = g_steps[g_stepCount % kKeptSteps];
    std::memcpy(line, bytes.constData(), size_t(bytes.size()));
    line[bytes.size()] = '\0';
    ++g_stepCount;
}

// Installed for one walk; the previous handlers (the test library's, which print the stack) come after.
struct FatalSignalReport {
    // Header and count are set before the handlers go in, so a signal at any later moment prints
    // this walk's seed and none of the steps of the walk before it.
    FatalSignalReport(quint32 seed, const QStringList &languages) {
        std::snprintf(g_header, sizeof g_header, "\n*** random walk: seed %u, languages %s; the last steps:\n",
                      seed, languages.join(QLatin1Char('+')).toUtf8().constData());
        g_stepCount = 0;
        // Zeroed, so no flags are set: the handler stays installed after its first call and its
        // own signal is blocked while it runs, which onFatalSignal() relies on.
        struct sigaction action {};
        action.sa_handler = onFatalSignal;
        sigemptyset(&action.sa_mask);
        for (size_t i = 0; i < kFatalSignals.size(); ++i)
            sigaction(kFatalSignals[i], &action, &g_previous[i]);
#if defined(__SANITIZE_ADDRESS__)
        // AddressSanitizer can end the process on an error of its own without any of the three
        // signals being raised; the callback prints the steps in that case too.
        __sanitizer_set_death_callback(printLastSteps);
#endif
    }
    // Runs on each way out of the test function, the early return inside QFAIL included. The
    // recorded lines are left as they are.
    ~FatalSignalReport() {
        for (size_t i = 0; i < kFatalSignals.size(); ++i)
            sigaction(kFatalSignals[i], &g_previous[i], nullptr);
#if defined(__SANITIZE_ADDRESS__)
        __sanitizer_set_death_callback(nullptr);
#endif
    }
};

// The same range as printLastSteps(), for a failure reported in the ordinary way. It allocates, so
// it must not be called from the signal handler.
QString lastSteps() {
    QString text;
    const int first = std::max(0, g_stepCount - kKeptSteps);
    for (int i = first; i < g_stepCount; ++i)
        text += QString::fromUtf8(g_steps[i % kKeptSteps]) + QLatin1Char('\n');
    return text;
}

// ---- the walk ---------------------------------------------------------------------------------------

// Window sizes: each width mode, and one pixel either side of both limits.
constexpr std::array<int, 14> kWidths{360, 390, 600, 700, 759, 760, 761, 900, 1000, 1179, 1180, 1181, 1440, 1600};
constexpr std::array<int, 4> kHeights{640, 800, 844, 940};

// The name goes into the log only; key and modifiers are what is sent.
struct KeyStroke {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char *name;
};

// One entry is drawn with equal chance, so a stroke listed twice, as Escape and Tab are, comes up
// twice as often. The keypad entry carries a second modifier beside Ctrl, so a comparison with
// Ctrl alone does not match it.
const std::array<KeyStroke, 30> kKeys{{
    {Qt::Key_K, Qt::ControlModifier, "Ctrl+K"},
    {Qt::Key_K, Qt::MetaModifier, "Meta+K"},
    {Qt::Key_W, Qt::ControlModifier, "Ctrl+W"},
    {Qt::Key_W, Qt::MetaModifier, "Meta+W"},
    {Qt::Key_Escape, Qt::NoModifier, "Escape"},
    {Qt::Key_Escape, Qt::NoModifier, "Escape"},
    {Qt::Key_1, Qt::ControlModifier, "Ctrl+1"},
    {Qt::Key_2, Qt::ControlModifier, "Ctrl+2"},
    {Qt::Key_3, Qt::ControlModifier, "Ctrl+3"},
    {Qt::Key_4, Qt::ControlModifier, "Ctrl+4"},
    {Qt::Key_5, Qt::ControlModifier, "Ctrl+5"},
    {Qt::Key_3, Qt::ControlModifier | Qt::KeypadModifier, "Ctrl+Keypad3"},
    {Qt::Key_2, Qt::MetaModifier, "Meta+2"},
    {Qt::Key_Tab, Qt::NoModifier, "Tab"},
    {Qt::Key_Tab, Qt::NoModifier, "Tab"},
    {Qt::Key_Backtab, Qt::ShiftModifier, "Shift+Tab"},
    {Qt::Key_Return, Qt::NoModifier, "Return"},
    {Qt::Key_Space, Qt::NoModifier, "Space"},
    {Qt::Key_Up, Qt::NoModifier, "Up"},
    {Qt::Key_Down, Qt::NoModifier, "Down"},
    {Qt::Key_Left, Qt::NoModifier, "Left"},
    {Qt::Key_Right, Qt::NoModifier, "Right"},
    {Qt::Key_PageDown, Qt::NoModifier, "PageDown"},
    {Qt::Key_PageUp, Qt::NoModifier, "PageUp"},
    {Qt::Key_Home, Qt::NoModifier, "Home"},
    {Qt::Key_End, Qt::NoModifier, "End"},
    {Qt::Key_Backspace, Qt::NoModifier, "Backspace"},
    {Qt::Key_Delete, Qt::NoModifier, "Delete"},
    {Qt::Key_A, Qt::ControlModifier, "Ctrl+A"},
    {Qt::Key_F4, Qt::NoModifier, "F4"},
}};

// UTF-8 text for type(), which sends it one QChar at a time. Every character here fits in a single
// QChar; one that needs a surrogate pair would arrive in two halves.
const std::array<const char *, 6> kTexts{"news", "ai", "世界", "climate summit", "日本", "खबर"};

// Takes nullptr, since a step may have no widget. Call it before acting on the widget, which may
// be deleted by the action.
QString describe(const QWidget *widget) {
    if (!widget)
        return QStringLiteral("nothing");
    QString text = QString::fromLatin1(widget->metaObject()->className());
    if (!widget->objectName().isEmpty())
        text += QStringLiteral(" \"%1\"").arg(widget->objectName());
    return text;
}

// The focus test catches widgets of other classes that take focus on a click. StrongFocus and
// WheelFocus contain the ClickFocus bit and pass; TabFocus alone does not.
bool interactive(const QWidget *widget) {
    return widget->inherits("TappableWidget") || qobject_cast<const QAbstractButton *>(widget) ||
           qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QAbstractSlider *>(widget) ||
           (widget->focusPolicy() & Qt::ClickFocus);
}

// One walk from one seed, meant to be run once: m_state and m_app point at objects that live
// inside run() and dangle after it returns. The seed fixes the numbers drawn, but what they hit
// also depends on what the window shows at that moment, and so on timing.
class Walk {
public:
    Walk(quint32 seed, QStringList languages, int steps)
        : m_random(seed), m_seed(seed), m_languages(std::move(languages)), m_steps(steps) {}

    // Empty when the walk went to its end with nothing wrong; else what went wrong.
    QString run() {
        // Declared first and therefore destroyed last, after the window and the timer that work on
        // it.
        H h;
        h.platform.registry.setFileSelector(std::make_shared<DesktopFileSelector>());
        // A canned answer for speech, so that reading aloud gets a reply without a server. The
        // audio is just the three bytes "mp3", sent as "bXAz" in base64.
        h.backend.route("POST", "/api/v1/tts/synthesize",
                        FakeReply::envelope(0, QJsonObject{{"audio", QString::fromLatin1(QByteArray("mp3").toBase64())},
                                                           {"mimeType", "audio/mpeg"},
                                                           {"cached", false}}));
        // Printing and opening the exported file reach no real program.
        QTemporaryDir files;
        ArticleShareEnvironment &share = articleShareEnvironment();
        // A copy taken before the changes below. The environment is reached by reference and
        // outlives this walk, so the copy is written back at the end.
        const ArticleShareEnvironment kept = share;
        share.tempFolder = files.path();
        // The command "true" ignores its argument and succeeds at once.
        share.printCommand = [](const QString &path) {
            return std::optional<ShareCommand>(ShareCommand{QStringLiteral("true"), {path}, {}});
        };
        share.openCommand = share.printCommand;

        // False for one value in four. This is the first number drawn; a draw added before it, or
        // anywhere later, changes the rest of the walk for every seed.
        const bool onboarded = m_random.bounded(4) != 0;
        m_state = &apptest::loadState(h, m_languages.first(), onboarded);
        apptest::AppWindow w(*m_state, QSize(1280, 800));
        if (!w.start())
            return QStringLiteral("the window did not come up");
        m_app = w.app.get();

        // A step that opens a modal dialog may not return until that dialog closes. Timers still
        // fire in the dialog's own event loop, so this one gets the walk going again.
        QTimer closer;
        closer.setInterval(40);
        QObject::connect(&closer, &QTimer::timeout, [this] { closeModalWindows(); });
        closer.start();

        QString failure;
        QElapsedTimer clock;
        clock.start();
        // The count goes up before the failure is tested, so after the loop m_step is the number
        // of steps taken, the failing one included.
        for (m_step = 0; m_step < m_steps && failure.isEmpty(); ++m_step) {
            // With 1200 steps the second language comes before step 600. A third or later language
            // in the list is reached only through changeState().
            if (m_step == m_steps / 2 && m_languages.size() > 1) {
                record(QStringLiteral("language %1").arg(m_languages.at(1)));
                m_state->setLanguage(AppLanguage::fromCode(m_languages.at(1)));
            }
            // The order matters: the probe watches before the step, and settle() carries out
            // pending deletions before the faults are taken, so a fault is charged to the step
            // that caused it.
            m_probe.watch();
            step();
            settle();
            const QStringList faults = m_probe.takeFaults();
            if (!faults.isEmpty())
                failure = faults.join(QLatin1Char('\n'));
        }
        closer.stop();
        qInfo("walk %u (%s): %d steps in %lld ms, %d modal windows closed", m_seed,
              qPrintable(m_languages.join(u'+')), m_step, clock.elapsed(), m_modalsClosed);
        m_app->overlays()->closeAll();
        apptest::pause(250);
        // Waits for the operations only after a good walk, so that a first failure is not replaced
        // by a later one.
        if (failure.isEmpty() && !h.drain(20000))
            failure = QStringLiteral("the state's operations did not end");
        share = kept;
        return failure;
    }

private:
    // From 0 to bound - 1. The bound must be above zero, so callers check for an empty list or use
    // std::max(1, ...).
    int pick(int bound) { return int(m_random.bounded(bound)); }
    // chance(15) is true for the draws 0 to 14.
    bool chance(int percent) { return pick(100) < percent; }

    // Called before the action itself, so that a crash finds the step that caused it as the last
    // line. Windows closed by the timer are recorded here too, so several lines can carry the same
    // step number.
    void record(const QString &what) {
        const QString line = QStringLiteral("#%1 %2x%3 %4").arg(m_step).arg(m_app->width()).arg(m_app->height()).arg(what);
        recordStep(line);
        if (m_logAll)
            qInfo("%s", qPrintable(line));
    }

    // Mouse and key events go to the window and not to a widget, so that Qt itself finds the
    // receiver, as with real input.
    QWindow *window() const { return m_app->windowHandle(); }

    // processEvents() alone does not carry out deleteLater() calls made outside a running event
    // loop, so these are sent by hand. The first pass runs handlers that may ask for deletions;
    // the last handles what the deletions have posted.
    void settle() {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    void closeModalWindows() {
        // A modal dialog or a popup menu runs an event loop of its own; the walk does not wait on it.
        if (QWidget *popup = QApplication::activePopupWidget()) {
            record(QStringLiteral("closed popup %1").arg(describe(popup)));
            popup->close();
            ++m_modalsClosed;
        }
        // At most one popup and one modal window go per tick; a deeper pile takes several ticks.
        if (QWidget *modal = QApplication::activeModalWidget()) {
            record(QStringLiteral("closed modal %1").arg(describe(modal)));
            modal->close();
            ++m_modalsClosed;
        }
    }

    // A widget one can act on, lying on top where it shows; nullptr when the few tries found none.
    QWidget *target() {
        const QList<QWidget *> all = m_app->findChildren<QWidget *>();
        QList<QWidget *> shown;
        shown.reserve(all.size());
        for (QWidget *widget : all) {
            // More than two pixels each way, so that pointIn() has a pixel inside the border to
            // choose.
            if (widget->isVisible() && widget->isEnabled() && widget->width() > 2 && widget->height() > 2 &&
                interactive(widget))
                shown.append(widget);
        }
        // A draw is dropped when the widget's centre lies outside the window or is covered, for
        // instance by a sheet or by the edge of a scrolled list.
        for (int attempt = 0; attempt < 12 && !shown.isEmpty(); ++attempt) {
            QWidget *candidate = shown.at(pick(int(shown.size())));
            const QPoint centre = candidate->mapTo(m_app, candidate->rect().center());
            if (!m_app->rect().contains(centre))
                continue;
            // childAt() gives the innermost widget, so a label inside a button still counts as the
            // button being on top.
            QWidget *top = m_app->childAt(centre);
            if (top && (top == candidate || candidate->isAncestorOf(top)))
                return candidate;
        }
        // Most of what acts lies in scrolled lists: whatever acts under a point of the window.
        for (int attempt = 0; attempt < 12; ++attempt) {
            // Climbs from the innermost widget to the first one that acts and stops below the
            // window itself. A point with no child ends the attempt.
            for (QWidget *under = m_app->childAt(anywhere()); under && under != m_app; under = under->parentWidget()) {
                if (interactive(under) && under->isEnabled())
                    return under;
            }
        }
        return nullptr;
    }

    // A point at least one pixel inside the widget, in window coordinates: a width of 100 gives x
    // from 1 to 98. The widget may be partly covered or scrolled out there, so the event can reach
    // another widget than the one recorded.
    QPoint pointIn(QWidget *widget) {
        const QRect r = widget->rect();
        const QPoint local(r.left() + 1 + pick(std::max(1, r.width() - 2)), r.top() + 1 + pick(std::max(1, r.height() - 2)));
        return widget->mapTo(m_app, local);
    }

    QPoint anywhere() { return QPoint(pick(std::max(1, m_app->width())), pick(std::max(1, m_app->height()))); }

    void step() {
        // The limits are running totals, so each share is the difference to the one before: click
        // 40, key 12, type 4, wheel 9, resize 7, sheet 7, state 7, drag 4, wait 10.
        const int roll = pick(100);
        if (roll < 40)
            click();
        else if (roll < 52)
            key();
        else if (roll < 56)
            type();
        else if (roll < 65)
            wheel();
        else if (roll < 72)
            resize();
        else if (roll < 79)
            openSheet();
        else if (roll < 86)
            changeState();
        else if (roll < 90)
            drag();
        else
            wait();
    }

    // About one click in ten goes to a random point whatever lies there, and is recorded as a
    // click on "nothing".
    void click() {
        QWidget *widget = chance(90) ? target() : nullptr;
        const QPoint at = widget ? pointIn(widget) : anywhere();
        const int kind = pick(100);
        if (kind < 6) {
            record(QStringLiteral("double click %1 at %2,%3").arg(describe(widget)).arg(at.x()).arg(at.y()));
            QTest::mouseDClick(window(), Qt::LeftButton, {}, at);
        } else if (kind < 10) {
            record(QStringLiteral("right click %1 at %2,%3").arg(describe(widget)).arg(at.x()).arg(at.y()));
            QTest::mouseClick(window(), Qt::RightButton, {}, at);
        } else {
            record(QStringLiteral("click %1 at %2,%3").arg(describe(widget)).arg(at.x()).arg(at.y()));
            QTest::mouseClick(window(), Qt::LeftButton, {}, at);
        }
    }

    // Sent through the window, so shortcuts get their turn before the focused widget; type() sends
    // to the widget directly and passes them by.
    void key() {
        const KeyStroke &stroke = kKeys.at(size_t(pick(int(kKeys.size()))));
        record(QStringLiteral("key %1 to %2").arg(QLatin1String(stroke.name), describe(QApplication::focusWidget())));
        QTest::keyClick(window(), stroke.key, stroke.modifiers);
    }

    void type() {
        const QString text = QString::fromUtf8(kTexts.at(size_t(pick(int(kTexts.size())))));
        QWidget *focus = QApplication::focusWidget();
        record(QStringLiteral("type \"%1\" into %2").arg(text, describe(focus)));
        // The step is already recorded here, so the log shows it even when there was nothing to
        // type into.
        if (!focus)
            return;
        // Key by key, as an input method delivers text the keyboard has no key for.
        for (const QChar ch : text) {
            // A key press may delete the widget, for example by closing the sheet it is in. The
            // guard turns null then, and neither the release nor the next character is sent to a
            // dead pointer.
            QPointer<QWidget> guard(focus);
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QCoreApplication::sendEvent(focus, &press);
            if (!guard)
                return;
            QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
            QCoreApplication::sendEvent(focus, &release);
            if (!guard)
                return;
        }
    }

    void wheel() {
        QWidget *widget = chance(80) ? target() : nullptr;
        const QPoint at = widget ? pointIn(widget) : anywhere();
        // One to three notches either way, never zero.
        const int notches = (pick(2) ? 1 : -1) * (1 + pick(3));
        const bool sideways = chance(15);
        const Qt::KeyboardModifiers modifiers = chance(15) ? (chance(50) ? Qt::ControlModifier : Qt::MetaModifier)
                                                           : Qt::KeyboardModifiers(Qt::NoModifier);
        // Goes to the innermost widget; if that ignores the event, Qt passes it on to the parents,
        // which is how a list scrolls under its rows.
        QWidget *under = m_app->childAt(at);
        if (!under)
            under = m_app;
        record(QStringLiteral("wheel %1 notches%2 on %3").arg(notches).arg(sideways ? QStringLiteral(" sideways") : QString(),
                                                                          describe(under)));
        // Qt counts 120 units for one notch of a common wheel, so -2 notches give a delta of -240.
        const QPoint delta = sideways ? QPoint(120 * notches, 0) : QPoint(0, 120 * notches);
        const QPointF local = under->mapFrom(m_app, QPointF(at));
        QWheelEvent event(local, under->mapToGlobal(local), QPoint(), delta, Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(under, &event);
    }

    // Qt holds the size within the window's own minimum and maximum; the next recorded line shows
    // the size it really got.
    void resize() {
        const QSize size(kWidths.at(size_t(pick(int(kWidths.size())))), kHeights.at(size_t(pick(int(kHeights.size())))));
        record(QStringLiteral("resize to %1x%2").arg(size.width()).arg(size.height()));
        m_app->resize(size);
    }

    void drag() {
        QWidget *widget = target();
        const QPoint from = widget ? pointIn(widget) : anywhere();
        // Up to 200 pixels each way, so the drag may end outside the window.
        const QPoint to = from + QPoint(pick(401) - 200, pick(401) - 200);
        record(QStringLiteral("drag %1 from %2,%3 by %4,%5")
                   .arg(describe(widget))
                   .arg(from.x())
                   .arg(from.y())
                   .arg(to.x() - from.x())
                   .arg(to.y() - from.y()));
        QTest::mousePress(window(), Qt::LeftButton, {}, from);
        // Four equal parts, the last one at the release point: an offset of 100,-40 moves by
        // 25,-10 and then 50,-20, 75,-30 and 100,-40. Code that follows the pointer thus sees a
        // path and not one jump.
        for (int i = 1; i <= 4; ++i)
            QTest::mouseMove(window(), from + (to - from) * i / 4);
        QTest::mouseRelease(window(), Qt::LeftButton, {}, to);
    }

    // 20 to 319 ms, so that timers and animations get on between steps; settle() handles only what
    // is already due.
    void wait() {
        const int ms = 20 + pick(300);
        record(QStringLiteral("wait %1 ms").arg(ms));
        apptest::pause(ms);
    }

    // Opens on top of whatever is open already, so sheets can pile up.
    void openSheet() {
        QWidget *from = target();
        if (!from)
            from = m_app;
        const int which = pick(7);
        // In the order of the cases below, the default last; a new case needs its name at the same
        // index and a larger bound in pick(7).
        static const std::array<const char *, 7> names{"language picker", "theme picker",  "text size picker",
                                                       "information dialog", "full player", "read-aloud settings",
                                                       "close the top panel"};
        record(QStringLiteral("%1 from %2").arg(QLatin1String(names.at(size_t(which))), describe(from)));
        switch (which) {
        case 0:
            showLanguagePicker(from, *m_state);
            break;
        case 1:
            showThemePicker(from, *m_state);
            break;
        case 2:
            showTextSizePicker(from, *m_state);
            break;
        case 3:
            // One text with markup and one with a bare ampersand, the two things that plain and
            // rich text treat differently.
            showInfoDialog(from, *m_state, QStringLiteral("<b>About</b>"), QStringLiteral("Plain text & more"));
            break;
        case 4: {
            // Does nothing when no bar is visible. The loop ends after the first opened player,
            // since opening it may change the widgets the list was made from.
            const QList<ReadAloudBar *> bars = m_app->findChildren<ReadAloudBar *>();
            for (ReadAloudBar *bar : bars) {
                if (bar->isVisible()) {
                    bar->openFullPlayer();
                    break;
                }
            }
            break;
        }
        case 5:
            showReadAloudSettings(from, *m_state);
            break;
        default:
            m_app->overlays()->closeTop();
            break;
        }
    }

    // Acts on the state directly, so changes also arrive while sheets are open that would cover
    // the controls for them. With no articles loaded, a draw of 0 falls through to the last branch
    // and sets the text scale.
    void changeState() {
        const int which = pick(6);
        const QList<NewsArticle> &articles = m_state->repository().articles();
        if (which == 0 && !articles.isEmpty()) {
            const NewsArticle &article = articles.at(pick(int(articles.size())));
            const bool newTab = chance(30);
            record(QStringLiteral("open article %1%2").arg(article.id(), newTab ? QStringLiteral(" in a new tab") : QString()));
            m_state->openArticle(article, newTab);
        } else if (which == 1) {
            record(QStringLiteral("home"));
            m_state->goHome();
        } else if (which == 2) {
            const int section = pick(5);
            record(QStringLiteral("section %1").arg(section));
            m_state->setSection(section);
        } else if (which == 3) {
            // May be the language already in use, so setting the same one again is covered as
            // well.
            const QString code = m_languages.at(pick(int(m_languages.size())));
            record(QStringLiteral("language %1").arg(code));
            m_state->setLanguage(AppLanguage::fromCode(code));
        } else if (which == 4) {
            const ThemeMode mode = std::array{ThemeMode::light, ThemeMode::dark, ThemeMode::system}.at(size_t(pick(3)));
            record(QStringLiteral("theme %1").arg(themeModeName(mode)));
            m_state->setThemeMode(mode);
        } else {
            const double scale = std::array{0.92, 1.0, 1.12, 1.3}.at(size_t(pick(4)));
            record(QStringLiteral("text scale %1").arg(scale));
            m_state->setTextScale(scale);
        }
    }

    QRandomGenerator m_random;
    quint32 m_seed;
    QStringList m_languages;
    int m_steps;
    int m_step = 0;
    int m_modalsClosed = 0;
    // Being set is enough, whatever the value: "0" turns the log on too.
    const bool m_logAll = qEnvironmentVariableIsSet("TIDRANEWS_WALK_LOG");
    // Not owned. Both are set in run() before the timer starts, because record() reads the
    // window's size through m_app.
    AppState *m_state = nullptr;
    TidraNewsApp *m_app = nullptr;
    apptest::TeardownProbe m_probe;
};

} // namespace

// Qt Test pairs walk_data() with walk() by name and runs walk() once for each row.
class TestRandomWalk : public QObject {
    Q_OBJECT

private slots:
    void walk_data();
    void walk();
};

void TestRandomWalk::walk_data() {
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<QStringList>("languages");
    QTest::addColumn<int>("steps");
    // Applies to the fixed rows too when no seed is given. Text that is not a number reads as 0,
    // which makes a walk without steps.
    const int steps = qEnvironmentVariableIsSet("TIDRANEWS_WALK_STEPS") ? qEnvironmentVariableIntValue("TIDRANEWS_WALK_STEPS")
                                                                          : 1200;
    // A seed from the environment replaces both fixed rows, so that just the one walk runs again.
    if (qEnvironmentVariableIsSet("TIDRANEWS_WALK_SEED")) {
        const quint32 seed = quint32(qEnvironmentVariable("TIDRANEWS_WALK_SEED").toULong());
        const QStringList languages = qEnvironmentVariable("TIDRANEWS_WALK_LANGUAGES", QStringLiteral("ja,hi")).split(u',');
        QTest::newRow("from the environment") << seed << languages << steps;
        return;
    }
    // Fixed seeds, so that each run of the test draws the same numbers.
    QTest::newRow("ja then hi") << quint32(16) << QStringList{"ja", "hi"} << steps;
    QTest::newRow("en then zh-CN") << quint32(2027) << QStringList{"en", "zh-CN"} << steps;
}

void TestRandomWalk::walk() {
    QFETCH(quint32, seed);
    QFETCH(QStringList, languages);
    QFETCH(int, steps);
    // Declared before the walk and alive until the function ends, so a crash while run() tears
    // down its window is reported as well.
    FatalSignalReport report(seed, languages);
    Walk walk(seed, languages, steps);
    const QString failure = walk.run();
    if (!failure.isEmpty()) {
        // The lines are still in the ring here, since run() leaves them there and the next walk is
        // what resets the count.
        QFAIL(qPrintable(QStringLiteral("random walk, seed %1, languages %2: %3\nthe last steps:\n%4")
                             .arg(seed)
                             .arg(languages.join(u'+'), failure, lastSteps())));
    }
}

QTEST_MAIN(TestRandomWalk)
#include "tst_random_walk.moc"
