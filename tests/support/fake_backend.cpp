#include "support/fake_backend.h"

#include <httplib.h>

#include <QJsonDocument>
#include <QJsonObject>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <csignal>
#include <filesystem>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

bool sameName(const QByteArray &a, QByteArrayView b) {
    // Header names are case-insensitive in HTTP, so "content-type" finds "Content-Type".
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// cpp-httplib gives a handler no socket. To close a connection without answering, find the accepted socket
// by its two ports and shut it down; the library's own write then fails and it closes the descriptor.
void shutDownConnection(int localPort, int remotePort) {
    std::error_code error;
    // With an error code passed in, a directory that cannot be opened gives an empty loop instead
    // of an exception, and no connection is shut down.
    for (const auto &entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
        const int fd = std::atoi(entry.path().filename().c_str());
        struct stat info {};
        if (fstat(fd, &info) != 0 || !S_ISSOCK(info.st_mode))
            continue;
        sockaddr_in local{}, peer{};
        socklen_t localSize = sizeof local, peerSize = sizeof peer;
        // A listening socket has no peer, so getpeername() fails on it and it is passed over.
        if (getsockname(fd, reinterpret_cast<sockaddr *>(&local), &localSize) != 0 ||
            getpeername(fd, reinterpret_cast<sockaddr *>(&peer), &peerSize) != 0)
            continue;
        // A client in this same process has its own descriptor for the connection, with the ports
        // reversed. With the server on 8080 and the client on 50000, only the server's end has
        // local 8080 and peer 50000.
        if (local.sin_family == AF_INET && ntohs(local.sin_port) == localPort &&
            ntohs(peer.sin_port) == remotePort) {
            ::shutdown(fd, SHUT_RDWR);
            return;
        }
    }
}

} // namespace

// ---- FakeReply
// ----------------------------------------------------------------------------------------------

FakeReply FakeReply::raw(int status, QByteArray body, QByteArray contentType) {
    FakeReply reply;
    reply.status = status;
    reply.body = std::move(body);
    reply.contentType = std::move(contentType);
    return reply;
}

FakeReply FakeReply::envelope(int code, const QJsonValue &data, const QJsonValue &message, int status) {
    QJsonObject object{{QStringLiteral("code"), code}, {QStringLiteral("data"), data}};
    // An undefined message leaves the key out, while a null one is written as null. The code in
    // the body and the HTTP status are set separately, so a test can make them differ.
    if (!message.isUndefined())
        object.insert(QStringLiteral("message"), message);
    return raw(status, QJsonDocument(object).toJson(QJsonDocument::Compact));
}

FakeReply FakeReply::closed() {
    FakeReply reply;
    reply.closeWithoutReply = true;
    return reply;
}

FakeReply &FakeReply::withHeader(QByteArray name, QByteArray value) {
    // Appends without looking for the name, so a repeated name is kept twice. The returned
    // reference is to this same reply, which allows chaining.
    headers.append({std::move(name), std::move(value)});
    return *this;
}

FakeReply &FakeReply::withDelay(std::chrono::milliseconds wait) {
    delay = wait;
    return *this;
}

FakeReply &FakeReply::trickled(qsizetype bytes, std::chrono::milliseconds interval) {
    // Read only for a body of known length; handle() does not look at it for a chunked reply. A
    // size of 0 means no trickling.
    trickleBytes = bytes;
    trickleInterval = interval;
    return *this;
}

// ---- FakeRequest
// --------------------------------------------------------------------------------------------

bool FakeRequest::hasHeader(QByteArrayView name) const {
    return std::any_of(headers.begin(), headers.end(),
                       [&](const auto &h) { return sameName(h.first, name); });
}

QByteArray FakeRequest::header(QByteArrayView name) const {
    // The first match wins. An absent header and one with an empty value both give an empty
    // result; hasHeader() tells them apart.
    for (const auto &[key, value] : headers) {
        if (sameName(key, name))
            return value;
    }
    return {};
}

// ---- FakeBackend
// --------------------------------------------------------------------------------------------

struct FakeBackend::State {
    httplib::Server server;
    std::thread thread;
    int port = 0;

    // Guards stopping, routes, fallback and log once the server thread runs. The port needs no
    // lock, as it is set before that thread starts.
    mutable std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    std::map<QByteArray, Handler> routes; // "METHOD path"
    Handler fallback;
    QList<FakeRequest> log;

    // Sleeps up to `duration`; false when the server is stopping.
    bool sleepFor(std::chrono::milliseconds duration) {
        std::unique_lock lock(mutex);
        // wait_for() returns the predicate's value, so a full sleep gives true and a stop gives
        // false, at once if the flag was already set. The lock is released during the wait, so
        // other requests go on.
        return !wake.wait_for(lock, duration, [this] { return stopping; });
    }

    void handle(const httplib::Request &request, httplib::Response &response);
};

void FakeBackend::State::handle(const httplib::Request &request, httplib::Response &response) {
    FakeRequest logged;
    logged.method = QByteArray::fromStdString(request.method);
    const QByteArray target = QByteArray::fromStdString(request.target);
    // For "/api/v1/feed?page=2" the path is "/api/v1/feed" and the query "page=2". Both stay
    // percent-encoded as sent, so a route must be registered in that form.
    const qsizetype question = target.indexOf('?');
    logged.path = question < 0 ? target : target.left(question);
    logged.query = question < 0 ? QByteArray() : target.mid(question + 1);
    for (const auto &[name, value] : request.headers) {
        // The library files the peer's addresses among the headers; they were never sent.
        if (name == "LOCAL_ADDR" || name == "LOCAL_PORT" || name == "REMOTE_ADDR" || name == "REMOTE_PORT")
            continue;
        logged.headers.append({QByteArray::fromStdString(name), QByteArray::fromStdString(value)});
    }
    logged.body = QByteArray::fromStdString(request.body);

    Handler handler;
    {
        // The handler is copied under the lock but called after it is released, so it may itself
        // call route() or requests() without a deadlock, and replacing a route cannot destroy a
        // handler in use. Two requests can run the same handler at once.
        std::lock_guard lock(mutex);
        log.append(logged);
        const auto found = routes.find(logged.method + ' ' + logged.path);
        handler = found != routes.end() ? found->second : fallback;
    }
    const FakeReply reply = handler(logged);

    // The delay comes before the drop, so a closed() reply with a delay keeps the client waiting
    // and then loses the connection.
    if (reply.delay.count() > 0 && !sleepFor(reply.delay))
        return;
    if (reply.closeWithoutReply) {
        shutDownConnection(request.local_port, request.remote_port);
        return;
    }

    response.status = reply.status;
    for (const auto &[name, value] : reply.headers)
        response.set_header(name.toStdString(), value.toStdString());
    if (reply.body.isEmpty() && reply.cutAfter < 0) {
        response.set_header("Content-Type", reply.contentType.toStdString());
        return;
    }
    // A content provider with a known length is never compressed by the library (a plain body would be, since
    // the client accepts gzip and brotli), and it is what lets the body trickle or break off.
    const auto body = std::make_shared<QByteArray>(reply.body);
    // The providers run after this function has returned, so they share ownership of the bytes and
    // do not refer to the local reply.
    if (reply.chunked) {
        response.set_chunked_content_provider(
            reply.contentType.toStdString(), [body](size_t offset, httplib::DataSink &sink) {
                // The library calls again with a higher offset until done(). A body of 150000
                // bytes goes out as 65536, 65536 and 18928, and the fourth call ends it.
                if (offset >= size_t(body->size())) {
                    sink.done();
                    return true;
                }
                const size_t count = std::min<size_t>(64 * 1024, size_t(body->size()) - offset);
                return sink.write(body->constData() + offset, count);
            });
        return;
    }
    response.set_content_provider(size_t(body->size()), reply.contentType.toStdString(),
                                  [this, body, reply](size_t offset, size_t length, httplib::DataSink &sink) {
                                      size_t count = length;
                                      if (reply.trickleBytes > 0)
                                          count = std::min(count, size_t(reply.trickleBytes));
                                      // The full length has already been announced, so stopping
                                      // early shows the client a broken body. With 10 bytes,
                                      // trickleBytes 4 and cutAfter 6, the writes are 4 and 2
                                      // bytes, and the call at offset 6 returns false.
                                      if (reply.cutAfter >= 0) {
                                          if (offset >= size_t(reply.cutAfter))
                                              return false;
                                          count = std::min(count, size_t(reply.cutAfter) - offset);
                                      }
                                      if (!sink.write(body->constData() + offset, count))
                                          return false;
                                      // No pause follows the last piece, so the answer ends as
                                      // soon as its bytes are written. A stop during a pause
                                      // returns false and ends the transfer.
                                      if (reply.trickleBytes > 0 && reply.trickleInterval.count() > 0 &&
                                          offset + count < size_t(body->size()))
                                          return sleepFor(reply.trickleInterval);
                                      return true;
                                  });
}

FakeBackend::FakeBackend() : FakeBackend(Options{}) {}

FakeBackend::FakeBackend(Options options) : m_state(std::make_shared<State>()) {
    // A client that gives up mid-body must not take the test process down with it.
    std::signal(SIGPIPE, SIG_IGN);

    State &state = *m_state;
    // Answers whatever has no route; such requests are logged like the others. No lock is needed
    // yet, because the server thread has not started.
    state.fallback = [](const FakeRequest &) {
        return FakeReply::envelope(404, QJsonValue::Null, QStringLiteral("not found"), 404);
    };
    // A maximum of 1 closes the connection after one answer, so each request then needs a new
    // connection.
    state.server.set_keep_alive_max_count(options.keepAlive ? 100 : 1);
    state.server.set_keep_alive_timeout(2);
    const auto handler = [&state](const httplib::Request &request, httplib::Response &response) {
        state.handle(request, response);
    };
    // Every method and every path reach one dispatcher, which matches the raw path itself.
    const std::string any = "[\\s\\S]*";
    // The library also hands HEAD requests to the Get handlers; the method stays HEAD in the log
    // and in the route key.
    state.server.Get(any, handler);
    state.server.Post(any, handler);
    state.server.Put(any, handler);
    state.server.Patch(any, handler);
    state.server.Delete(any, handler);
    state.server.Options(any, handler);

    if (options.port > 0) {
        // The library's default SO_REUSEPORT would let a second server share the port unnoticed, and its
        // requests reach whichever of the two.
        state.server.set_socket_options([](int socket) {
            // SO_REUSEADDR lets the port be bound again soon after an earlier server closed, while
            // old connections linger, but still refuses a second live listener.
            int yes = 1;
            setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        });
        if (!state.server.bind_to_port("127.0.0.1", options.port))
            throw std::runtime_error("fake backend: port " + std::to_string(options.port) +
                                     " of 127.0.0.1 is taken");
        state.port = options.port;
    } else {
        state.port = state.server.bind_to_any_port("127.0.0.1");
        if (state.port <= 0)
            throw std::runtime_error("fake backend: no free port on 127.0.0.1");
    }
    state.thread = std::thread([&state] { state.server.listen_after_bind(); });
    // stop() has no effect on a server that is not yet running, so without this wait an early
    // destructor could join a thread that never ends.
    while (!state.server.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

FakeBackend::~FakeBackend() {
    {
        // Set under the mutex so that a handler between testing the flag and going to sleep cannot
        // miss the wake-up. Without it, join() would last as long as the longest delay still
        // running.
        std::lock_guard lock(m_state->mutex);
        m_state->stopping = true;
    }
    m_state->wake.notify_all();
    m_state->server.stop();
    if (m_state->thread.joinable())
        m_state->thread.join();
}

QString FakeBackend::baseUrl() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(m_state->port);
}

int FakeBackend::port() const {
    return m_state->port;
}

void FakeBackend::route(const QByteArray &method, const QByteArray &path, FakeReply reply) {
    route(method, path, [reply = std::move(reply)](const FakeRequest &) { return reply; });
}

void FakeBackend::route(const QByteArray &method, const QByteArray &path, Handler handler) {
    std::lock_guard lock(m_state->mutex);
    // A second route for the same method and path replaces the first; a request that already
    // copied the old handler still gets the old answer.
    m_state->routes[method + ' ' + path] = std::move(handler);
}

void FakeBackend::routeSequence(const QByteArray &method, const QByteArray &path, QList<FakeReply> replies) {
    if (replies.isEmpty())
        throw std::invalid_argument("fake backend: a sequence needs at least one reply");
    // The counter is shared because handle() copies the handler for each request, and a counter
    // held by value would restart in each copy. It is atomic because requests can overlap.
    auto next = std::make_shared<std::atomic<qsizetype>>(0);
    route(method, path, [replies = std::move(replies), next](const FakeRequest &) {
        const qsizetype index = next->fetch_add(1);
        // The last reply repeats: three replies are served as 0, 1, 2, 2 and so on. An empty list
        // is refused above because it would give index -1 here.
        return replies.at(std::min(index, replies.size() - 1));
    });
}

void FakeBackend::setFallback(Handler handler) {
    std::lock_guard lock(m_state->mutex);
    m_state->fallback = std::move(handler);
}

QList<FakeRequest> FakeBackend::requests() const {
    std::lock_guard lock(m_state->mutex);
    // Returns a copy, so the caller can walk it while the server goes on logging.
    return m_state->log;
}

QList<FakeRequest> FakeBackend::requests(const QByteArray &method, const QByteArray &path) const {
    QList<FakeRequest> matching;
    // The lock is taken inside requests() and must not be held here as well, since the mutex is
    // not recursive.
    for (const FakeRequest &request : requests()) {
        if (request.method == method && request.path == path)
            matching.append(request);
    }
    return matching;
}

void FakeBackend::clearRequests() {
    std::lock_guard lock(m_state->mutex);
    // Forgets the log alone; routes stay, and a sequence goes on from where it was.
    m_state->log.clear();
}
