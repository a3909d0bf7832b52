#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <utility>

// A stand-in for the backend on 127.0.0.1, speaking real HTTP from threads of its own (cpp-httplib). Tests
// script replies per method and path, read back what arrived, and break the exchange on purpose: delays,
// bodies that trickle in, bodies cut off, connections closed without a word.
//
//     FakeBackend backend;
//     backend.route("GET", "/api/v1/feed", FakeReply::envelope(0, QJsonObject{{"items", QJsonArray{}}}));
//     ContentApiClient client(backend.baseUrl(), 300ms);
//     ... co_await / QCoro::waitFor(client.fetchChannels(...)) ...
//     QCOMPARE(backend.requests().first().header("Accept"), "application/json");
//
// Routes match the raw path as sent (percent-encoding intact), without the query. Unknown routes answer 404
// with an envelope {"code":404,"data":null,"message":"not found"}. Bodies are always sent as they were
// scripted, never compressed (a chunked one only when its type is not text or JSON), with a Content-Length
// unless `chunked`.

struct FakeReply {
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";
    QList<std::pair<QByteArray, QByteArray>> headers;
    std::chrono::milliseconds delay{0}; // wait before answering at all
    // The body in pieces of `trickleBytes`, `trickleInterval` apart (0: all at once).
    qsizetype trickleBytes = 0;
    std::chrono::milliseconds trickleInterval{0};
    // >= 0: announce the whole body's length, send only this many bytes of it, then close.
    qsizetype cutAfter = -1;
    // Close the connection without sending a single byte.
    bool closeWithoutReply = false;
    // Send the body in chunks without announcing its length.
    bool chunked = false;

    static FakeReply raw(int status, QByteArray body, QByteArray contentType = "application/json");
    // {"code":…,"data":…,"message":…}; `message` is left out when undefined.
    static FakeReply envelope(int code, const QJsonValue &data,
                              const QJsonValue &message = QJsonValue::Undefined, int status = 200);
    static FakeReply closed();

    FakeReply &withHeader(QByteArray name, QByteArray value);
    FakeReply &withDelay(std::chrono::milliseconds wait);
    FakeReply &trickled(qsizetype bytes, std::chrono::milliseconds interval);
};

struct FakeRequest {
    QByteArray method;
    QByteArray path;  // raw, as sent, without the query
    QByteArray query; // raw, after "?" ("" when none)
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;

    // Header names compared without regard to case.
    bool hasHeader(QByteArrayView name) const;
    QByteArray header(QByteArrayView name) const;
};

class FakeBackend {
public:
    using Handler = std::function<FakeReply(const FakeRequest &)>;

    struct Options {
        // false: every reply says "Connection: close" and the connection ends after it.
        bool keepAlive = true;
        // 0: any free port. A fixed one is for a client whose address was set when it was built.
        int port = 0;
    };

    // Listens on 127.0.0.1 from the moment it is made; throws when the port cannot be had.
    FakeBackend();
    explicit FakeBackend(Options options);
    ~FakeBackend();
    FakeBackend(const FakeBackend &) = delete;
    FakeBackend &operator=(const FakeBackend &) = delete;

    // "http://127.0.0.1:<port>", without a trailing "/".
    QString baseUrl() const;
    int port() const;

    // A fixed reply, a reply computed per request, or replies given in turn (the last one repeats).
    void route(const QByteArray &method, const QByteArray &path, FakeReply reply);
    void route(const QByteArray &method, const QByteArray &path, Handler handler);
    void routeSequence(const QByteArray &method, const QByteArray &path, QList<FakeReply> replies);
    // What unknown routes get.
    void setFallback(Handler handler);

    // Every request in arrival order, logged as it arrives (before any scripted delay).
    QList<FakeRequest> requests() const;
    QList<FakeRequest> requests(const QByteArray &method, const QByteArray &path) const;
    void clearRequests();

private:
    struct State;
    std::shared_ptr<State> m_state;
};
