#include "startup_trace.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <cstdio>

namespace startup {

bool enabled()
{
    static const bool on = qEnvironmentVariableIsSet("TIDRANEWS_STARTUP_TRACE");
    return on;
}

void mark(const char *name)
{
    if (!enabled())
        return;
    // The steady clock is CLOCK_MONOTONIC with glibc, the clock the benchmark reads.
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    std::fprintf(stderr, "tidranews-startup %s %lld\n", name,
                 static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
    std::fflush(stderr);
}

namespace {

// Event filters see an event before it is handled; a zero timer runs once the handling, the flush of a
// painted frame and the layouts posted with it are over.
class Watch : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (!m_windowShown && event->type() == QEvent::Show && object->isWidgetType() &&
            static_cast<QWidget *>(object)->isWindow()) {
            m_windowShown = true;
            mark("window-shown");
        }
        if (!m_firstPaint && event->type() == QEvent::Paint && object->isWidgetType()) {
            m_firstPaint = true;
            // The window's first frame must already be the splash, covering the window.
            if (!showsSplash(static_cast<QWidget *>(object)->window()))
                mark("empty-frame");
        }
        if (!m_splashPainted && event->type() == QEvent::Paint && object->inherits("SplashScreen")) {
            m_splashPainted = true;
            QTimer::singleShot(0, this, [] { mark("splash-painted"); });
        } else if (!m_shellLaidOut && event->type() == QEvent::Resize && object->inherits("MainShell") &&
                   !static_cast<QWidget *>(object)->size().isEmpty()) {
            m_shellLaidOut = true;
            QTimer::singleShot(0, this, [] {
                QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
                mark("shell-laid-out");
            });
        }
        if (m_splashPainted && m_shellLaidOut)
            deleteLater();
        return false;
    }

public:
    // A window that is on screen before the watch begins was shown before its content was there.
    void noteShownWindows()
    {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (widget->isVisible()) {
                m_windowShown = true;
                mark("window-shown");
                return;
            }
        }
    }

private:
    static bool showsSplash(QWidget *window)
    {
        for (QWidget *splash : window->findChildren<QWidget *>()) {
            if (splash->inherits("SplashScreen") && splash->isVisible() && splash->size() == window->size())
                return true;
        }
        return false;
    }

    bool m_windowShown = false;
    bool m_firstPaint = false;
    bool m_splashPainted = false;
    bool m_shellLaidOut = false;
};

} // namespace

void watch()
{
    if (!enabled() || !QCoreApplication::instance())
        return;
    auto *watch = new Watch(QCoreApplication::instance());
    watch->noteShownWindows();
    QCoreApplication::instance()->installEventFilter(watch);
}

} // namespace startup
