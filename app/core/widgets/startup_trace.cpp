#include "startup_trace.h"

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

private:
    bool m_splashPainted = false;
    bool m_shellLaidOut = false;
};

} // namespace

void watch()
{
    if (!enabled() || !QCoreApplication::instance())
        return;
    QCoreApplication::instance()->installEventFilter(new Watch(QCoreApplication::instance()));
}

} // namespace startup
