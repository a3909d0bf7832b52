#pragma once

// An AppState over a throwaway preferences file, the fake plugins, the loopback fake backend and a clock the
// test sets. The harness owns the state and, before it lets it go, waits for the state's started operations
// to end (they still use its clients).
//
//     AppStateHarness h;
//     h.backend.route("GET", "/api/v1/feed", AppStateHarness::feedReply({AppStateHarness::article("a1")}));
//     AppState &state = h.load();
//     QVERIFY(h.drain());

#include "core/data/local_store.h"
#include "core/state/app_state.h"
#include "support/await_task.h"
#include "support/fake_backend.h"
#include "support/fake_platform.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>

class AppStateHarness {
public:
    // A Tuesday morning, in UTC.
    static inline const QDateTime kNow{QDate(2025, 3, 4), QTime(10, 0), Qt::UTC};

    AppStateHarness() = default;
    ~AppStateHarness() { release(); }
    AppStateHarness(const AppStateHarness &) = delete;
    AppStateHarness &operator=(const AppStateHarness &) = delete;

    QString iniPath() const { return dir.filePath(QStringLiteral("prefs.ini")); }

    // The preferences file as a test prepares it before load(): INI text, e.g. "[settings]\nlanguage=en\n".
    void writeIni(const QByteArray &text) {
        QFile file(iniPath());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }
    // The file as it is on disk now (after the state synced it).
    QByteArray iniText() const {
        QFile file(iniPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The store the state works on; tests read back what the state wrote through it.
    LocalStore &store() {
        if (!m_store)
            m_store.emplace(LocalStore::openFile(iniPath(), clock()));
        return *m_store;
    }

    Clock clock() {
        return [this] { return now; };
    }

    AppStateSetup setup() {
        AppStateSetup s;
        s.store = store();
        s.baseAddress = backend.baseUrl();
        s.clock = clock();
        s.feedRetryDelays = {std::chrono::milliseconds(1), std::chrono::milliseconds(1)};
        return s;
    }

    // Awaits AppState::load; the state's started operations are still running when it returns.
    AppState &load() {
        release();
        std::optional<std::unique_ptr<AppState>> loaded =
            awaitValue(AppState::load(platform.registry, setup()));
        if (!loaded)
            qFatal("AppState::load did not finish");
        state = std::move(*loaded);
        return *state;
    }

    // The value of a task run to its end (move-only values too); nothing when it failed or ran out of time.
    template <class T>
    static std::optional<T> awaitValue(QCoro::Task<T> task,
                                       std::chrono::milliseconds patience = std::chrono::seconds(10)) {
        auto holder = std::make_shared<std::optional<T>>();
        const TaskOutcome<bool> outcome = awaitTask(
            [](QCoro::Task<T> inner, std::shared_ptr<std::optional<T>> out) -> QCoro::Task<bool> {
                out->emplace(co_await std::move(inner));
                co_return true;
            }(std::move(task), holder),
            patience);
        if (!outcome.succeeded())
            return std::nullopt;
        return std::move(*holder);
    }
    // True when the task ended without a failure in time.
    static bool awaitDone(QCoro::Task<void> task,
                          std::chrono::milliseconds patience = std::chrono::seconds(10)) {
        return awaitTask(
                   [](QCoro::Task<void> inner) -> QCoro::Task<bool> {
                       co_await std::move(inner);
                       co_return true;
                   }(std::move(task)),
                   patience)
            .succeeded();
    }

    // Waits until every started operation of the state has ended.
    bool drain(int timeoutMs = 10000) {
        return !state || QTest::qWaitFor([this] { return state->pendingOperations() == 0; }, timeoutMs);
    }

    // Ends the current state (after its operations).
    void release() {
        if (state) {
            drain();
            state.reset();
        }
    }

    // ---- Backend replies ----

    // One article object as the content service sends it.
    static QJsonObject article(const QString &id, const QString &category = QStringLiteral("tech"),
                               const QDateTime &publishedAt = kNow.addSecs(-3600), int views = 0,
                               bool featured = false, bool breaking = false) {
        return QJsonObject{{"id", id},
                           {"title", QStringLiteral("Title ") + id},
                           {"summary", QStringLiteral("Summary ") + id},
                           {"category", category},
                           {"publishedAt", publishedAt.toUTC().toString(Qt::ISODateWithMs)},
                           {"views", views},
                           {"featured", featured},
                           {"breaking", breaking},
                           {"body", QJsonArray{QJsonObject{{"type", "paragraph"}, {"text", "Text " + id}}}}};
    }
    static FakeReply feedReply(const QJsonArray &items, bool hasMore = false) {
        return FakeReply::envelope(0, QJsonObject{{"items", items}, {"hasMore", hasMore}});
    }
    static FakeReply channelsReply(const QJsonArray &channels) { return FakeReply::envelope(0, channels); }

    // The value of one query key of a logged request ("" when absent).
    static QString queryValue(const FakeRequest &request, const QString &key) {
        const QList<QByteArray> pairs = request.query.split('&');
        for (const QByteArray &pair : pairs) {
            const qsizetype eq = pair.indexOf('=');
            if (eq > 0 && QString::fromUtf8(pair.left(eq)) == key)
                return QUrl::fromPercentEncoding(pair.mid(eq + 1).replace('+', ' '));
        }
        return QString();
    }

    QTemporaryDir dir;
    FakePlatform platform;
    FakeBackend backend;
    QDateTime now = kNow;
    std::unique_ptr<AppState> state;

private:
    std::optional<LocalStore> m_store;
};
