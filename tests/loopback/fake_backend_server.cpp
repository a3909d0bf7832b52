// The loopback backend as a program of its own, for a client that cannot link it: the Windows program under
// wine, built with this server's address. It answers the feed with three articles whose cover is one flat
// magenta (a colour no demo screen has, so a grab shows whether they arrived), and writes every request as
// "METHOD path" to a log, a line as it comes, after one line "article <id> <title>" per article served.
//
// It also keeps one account, kLoopbackEmail with kLoopbackPassword: a password sign-in issues a session token
// made afresh for each run of the server, which the account, library and search-history calls then demand
// as their bearer (401 otherwise, as the real service refuses an unknown session). The token itself never
// reaches the log: a line "session <fingerprint>" follows the articles' lines, and a request that carried a
// bearer has " bearer <fingerprint>" after its path, the fingerprint being the first 16 hex digits of the
// SHA-256 of the token. A client can so show which session it sent without anyone reading the secret.
//
//   tidranews_fake_backend_server <port> <log file>
//
// Runs until SIGTERM or SIGINT; exits 1 when the port is taken.

#include "support/fake_backend.h"

#include <QBuffer>
#include <QByteArray>
#include <QCryptographicHash>
#include <QDateTime>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>

#include <csignal>
#include <cstdio>
#include <ctime>
#include <exception>
#include <memory>

namespace {

constexpr char kLoopbackEmail[] = "reader@loopback.test";
constexpr char kLoopbackPassword[] = "harbour-lights-8";

QByteArray fingerprint(const QByteArray &token) {
    return QCryptographicHash::hash(token, QCryptographicHash::Sha256).toHex().left(16);
}

QByteArray bearerOf(const FakeRequest &request) {
    const QByteArray header = request.header("Authorization");
    return header.startsWith("Bearer ") ? header.mid(7) : QByteArray();
}

QJsonObject account() {
    return QJsonObject{{"id", 1},
                       {"email", QString::fromLatin1(kLoopbackEmail)},
                       {"name", QStringLiteral("Loopback Reader")},
                       {"emailVerified", true},
                       {"mfaEnabled", false}};
}

QJsonObject emptyLibrary() {
    return QJsonObject{{"bookmarks", QJsonArray{}}, {"history", QJsonArray{}}, {"deletedHistory", QJsonArray{}}};
}

FakeReply refused(int status, const QString &message) {
    return FakeReply::envelope(status, QJsonValue::Null, message, status);
}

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

    // 128 random bits as hex: a run of the server never accepts the session of an earlier one.
    QByteArray token = "lb-";
    for (int i = 0; i < 4; ++i)
        token += QByteArray::number(QRandomGenerator::system()->generate(), 16).rightJustified(8, '0');
    backend->route("POST", "/api/v1/auth/login", [token](const FakeRequest &request) {
        const QJsonObject body = QJsonDocument::fromJson(request.body).object();
        if (body.value("email").toString().trimmed() != QLatin1String(kLoopbackEmail) ||
            body.value("password").toString() != QLatin1String(kLoopbackPassword))
            return refused(401, QStringLiteral("Incorrect email or password"));
        return FakeReply::envelope(
            0, QJsonObject{{"token", QString::fromLatin1(token)}, {"user", account()}, {"library", emptyLibrary()}});
    });
    // The calls of a session: refused without the session's token.
    const auto signedIn = [token](FakeReply reply) {
        return [token, reply](const FakeRequest &request) {
            return bearerOf(request) == token ? reply : refused(401, QStringLiteral("Session expired"));
        };
    };
    backend->route("GET", "/api/v1/auth/me",
                   signedIn(FakeReply::envelope(0, QJsonObject{{"user", account()}, {"library", emptyLibrary()}})));
    backend->route("POST", "/api/v1/sync", signedIn(FakeReply::envelope(0, emptyLibrary())));
    backend->route("POST", "/api/v1/auth/logout", signedIn(FakeReply::envelope(0, QJsonObject{})));
    backend->route("GET", "/api/v1/search-history",
                   signedIn(FakeReply::envelope(0, QJsonObject{{"items", QJsonArray{}}})));

    std::printf("listening on %s\n", qPrintable(backend->baseUrl()));
    std::fflush(stdout);
    for (const QJsonValue &item : items)
        std::fprintf(log, "article %s %s\n", qPrintable(item["id"].toString()), qPrintable(item["title"].toString()));
    std::fprintf(log, "session %s\n", fingerprint(token).constData());
    std::fflush(log);
    qsizetype written = 0;
    const timespec tick{0, 50 * 1000 * 1000};
    while (sigtimedwait(&stop, nullptr, &tick) < 0) {
        const QList<FakeRequest> requests = backend->requests();
        for (; written < requests.size(); ++written) {
            const FakeRequest &request = requests[written];
            const QByteArray bearer = bearerOf(request);
            std::fprintf(log, "%s %s%s\n", request.method.constData(), request.path.constData(),
                         bearer.isEmpty() ? "" : (" bearer " + fingerprint(bearer)).constData());
        }
        std::fflush(log);
    }
    std::fclose(log);
    return 0;
}
