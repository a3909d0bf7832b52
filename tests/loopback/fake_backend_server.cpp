// The loopback backend as a program of its own, for a client that cannot link it: the Windows program under
// wine, built with this server's address. It answers the feed with three articles whose cover is one flat
// magenta (a colour no demo screen has, so a grab shows whether they arrived), and writes every request as
// "METHOD path" to a log, a line as it comes.
//
//   tidranews_fake_backend_server <port> <log file>
//
// Runs until SIGTERM or SIGINT; exits 1 when the port is taken.

#include "support/fake_backend.h"

#include <QBuffer>
#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>

#include <csignal>
#include <cstdio>
#include <ctime>
#include <exception>
#include <memory>

namespace {

QByteArray magentaPng() {
    QImage image(640, 360, QImage::Format_RGB32);
    image.fill(QColor(0xFF, 0x00, 0xFF));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

QJsonObject article(int n, const QString &title) {
    const QString id = QStringLiteral("loopback-%1").arg(n);
    return QJsonObject{
        {"id", id},
        {"title", title},
        {"summary", QStringLiteral("Served by the loopback backend.")},
        {"category", QStringLiteral("world")},
        {"publishedAt", QDateTime::currentDateTimeUtc().addSecs(-600 * n).toString(Qt::ISODateWithMs)},
        {"image", QStringLiteral("/images/loopback-cover.png")},
        {"featured", n == 1},
        {"views", 100 * n},
        {"body", QJsonArray{QJsonObject{{"type", "paragraph"}, {"text", title + QStringLiteral(" in full.")}}}}};
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <port> <log file>\n", argv[0]);
        return 2;
    }
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTERM);
    sigaddset(&stop, SIGINT);
    // Blocked before the server's threads start, so that they inherit the mask and only the wait takes them.
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);

    std::unique_ptr<FakeBackend> backend;
    try {
        FakeBackend::Options options;
        options.port = std::atoi(argv[1]);
        backend = std::make_unique<FakeBackend>(options);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    std::FILE *log = std::fopen(argv[2], "w");
    if (log == nullptr) {
        std::perror(argv[2]);
        return 1;
    }

    const QJsonArray items{article(1, QStringLiteral("Harbour lights return to the old port")),
                           article(2, QStringLiteral("Loopback council approves the night tram")),
                           article(3, QStringLiteral("A quiet week for the valley orchards"))};
    const FakeReply feed = FakeReply::envelope(0, QJsonObject{{"items", items}, {"hasMore", false}});
    backend->route("GET", "/api/v1/feed", feed);
    backend->route("GET", "/api/v1/feed/personalized", feed);
    backend->route("GET", "/images/loopback-cover.png", FakeReply::raw(200, magentaPng(), "image/png"));

    std::printf("listening on %s\n", qPrintable(backend->baseUrl()));
    std::fflush(stdout);
    qsizetype written = 0;
    const timespec tick{0, 50 * 1000 * 1000};
    while (sigtimedwait(&stop, nullptr, &tick) < 0) {
        const QList<FakeRequest> requests = backend->requests();
        for (; written < requests.size(); ++written)
            std::fprintf(log, "%s %s\n", requests[written].method.constData(), requests[written].path.constData());
        std::fflush(log);
    }
    std::fclose(log);
    return 0;
}
