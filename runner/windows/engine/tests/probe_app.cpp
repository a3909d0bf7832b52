// An application library for the engine's tests, loaded as "data\app.so" by a runner built against the real
// engine. It shows a plain painted view and tries what a Qt program expects of its event loop while the
// runner's own Win32 loop is the only one: timers, posted calls, coroutines resumed from a timer and from a
// network reply, deleteLater, painting, font and size changes. Each result is one line in the report file
// named by TIDRANEWS_PROBE_REPORT, written at once (the process may be ended at any moment).

#include "core/platform/app_entry.h"
#include "core/platform/platform_registry.h"

#include <QCoro/QCoroNetworkReply>
#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QFontDatabase>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <windows.h>

#include <chrono>

namespace {

void report(const QString &line)
{
    const QString path = qEnvironmentVariable("TIDRANEWS_PROBE_REPORT");
    if (path.isEmpty())
        return;
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
        file.write(line.toUtf8() + '\n');
}

HWND topLevelOf(const QWidget *widget)
{
    if (widget->window()->windowHandle() == nullptr)
        return nullptr;
    return ::GetAncestor(reinterpret_cast<HWND>(widget->window()->winId()), GA_ROOT);
}

// The brand blue over the whole view, with a darker band, so a grab can tell painted from blank.
class ProbeView : public QWidget {
public:
    explicit ProbeView(QWidget *parent) : QWidget(parent) { setObjectName(QStringLiteral("probeView")); }
    ~ProbeView() override { report(QStringLiteral("view destroyed")); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0x1A, 0x5C, 0xFF));
        painter.fillRect(QRect(0, 0, width(), height() / 10), QColor(0x0B, 0x2A, 0x80));
        ++m_paints;
        if (m_paints == 1) {
            HWND top = topLevelOf(this);
            report(QStringLiteral("first paint, window visible %1").arg(top != nullptr && ::IsWindowVisible(top)));
        }
    }

    void resizeEvent(QResizeEvent *) override
    {
        const qreal ratio = window()->windowHandle() ? window()->windowHandle()->devicePixelRatio() : 0;
        report(QStringLiteral("size %1x%2 ratio %3").arg(width()).arg(height()).arg(ratio));
    }

    void changeEvent(QEvent *event) override
    {
        if (event->type() == QEvent::FontChange && m_paints > 0)
            report(QStringLiteral("font change"));
        QWidget::changeEvent(event);
    }

private:
    int m_paints = 0;
};

// Reports the top-level messages that must reach Qt's own window, as Qt's window procedure sees them.
class MessageWatch : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != "windows_generic_MSG")
            return false;
        const MSG *msg = static_cast<const MSG *>(message);
        switch (msg->message) {
        case WM_SETTINGCHANGE:
        case WM_THEMECHANGED:
        case WM_SYSCOLORCHANGE:
        case WM_DISPLAYCHANGE:
            report(QStringLiteral("qt got message 0x%1").arg(msg->message, 0, 16));
            break;
        default:
            break;
        }
        return false;
    }
};

QCoro::Task<void> awaitTimer()
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(std::chrono::milliseconds(30));
    co_await timer;
    report(QStringLiteral("coroutine resumed from a timer"));
}

QCoro::Task<void> awaitReply()
{
    // A server of our own on the loopback address: the reply needs socket notifications as well as timers.
    auto *server = new QTcpServer(qApp);
    if (!server->listen(QHostAddress::LocalHost)) {
        report(QStringLiteral("no server: ") + server->errorString());
        co_return;
    }
    QObject::connect(server, &QTcpServer::newConnection, server, [server] {
        QTcpSocket *socket = server->nextPendingConnection();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
            if (!socket->readAll().contains("\r\n\r\n"))
                return;
            socket->write("HTTP/1.1 200 OK\r\nContent-Length: 5\r\nConnection: close\r\n\r\nhello");
            socket->disconnectFromHost();
        });
    });
    auto *network = new QNetworkAccessManager(qApp);
    QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/probe").arg(server->serverPort())));
    QNetworkReply *reply = co_await network->get(request);
    report(QStringLiteral("coroutine resumed from a reply: %1").arg(QString::fromLatin1(reply->readAll())));
    reply->deleteLater();
}

void watchDeletion(QObject *object, const QString &what)
{
    QObject::connect(object, &QObject::destroyed, [what] { report(QStringLiteral("deleted ") + what); });
}

} // namespace

extern "C" __declspec(dllexport) int tidranews_app_main(AppHost *host)
{
    if (host == nullptr || host->window == nullptr || host->registry == nullptr)
        return 1;
    QStringList arguments;
    for (const QString &argument : host->arguments)
        arguments.append(QString::fromLatin1(argument.toUtf8().toHex()));
    report(QStringLiteral("arguments ") + arguments.join(QLatin1Char(' ')));
    report(QStringLiteral("plugins ") + host->registry->registrationOrder().join(QLatin1Char(' ')));
    report(QStringLiteral("on the runner's thread %1")
               .arg(QThread::currentThread() == qApp->thread() && ::GetCurrentThreadId() == ::GetWindowThreadProcessId(
                        topLevelOf(host->window) ? topLevelOf(host->window) : reinterpret_cast<HWND>(host->window->winId()),
                        nullptr)));
    if (host->arguments.contains(QStringLiteral("--probe-refuse")))
        return 3;

    auto *layout = new QVBoxLayout(host->window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new ProbeView(host->window));

    QTimer::singleShot(std::chrono::milliseconds(20), qApp, [] { report(QStringLiteral("timer fired")); });
    QMetaObject::invokeMethod(qApp, [] { report(QStringLiteral("posted call ran")); }, Qt::QueuedConnection);

    // Posted here, inside the engine's call of the entry, and from a timer's slot.
    auto *early = new QObject;
    watchDeletion(early, QStringLiteral("from the entry"));
    early->deleteLater();
    QTimer::singleShot(std::chrono::milliseconds(40), qApp, [] {
        auto *late = new QObject;
        watchDeletion(late, QStringLiteral("from a timer"));
        late->deleteLater();
    });

    awaitTimer();
    awaitReply();
    qApp->installNativeEventFilter(new MessageWatch);

    const QString family = qEnvironmentVariable("TIDRANEWS_PROBE_FONT");
    const QString fontFile = qEnvironmentVariable("TIDRANEWS_PROBE_FONT_FILE");
    if (!family.isEmpty()) {
        report(QStringLiteral("font %1 known at start %2").arg(family).arg(QFontDatabase::families().contains(family)));
        // Installed for the system after Qt has read the font list. Wine keeps such fonts per process, so
        // the probe installs it itself; the message that tells windows about it comes from outside.
        if (!fontFile.isEmpty()) {
            const bool added = ::AddFontResourceW(reinterpret_cast<const wchar_t *>(fontFile.utf16())) > 0;
            report(QStringLiteral("font installed %1").arg(added));
        }
        QObject::connect(qApp, &QGuiApplication::fontDatabaseChanged, qApp, [family] {
            report(QStringLiteral("font %1 known after a reload %2")
                       .arg(family)
                       .arg(QFontDatabase::families().contains(family)));
        });
    }
    return 0;
}
