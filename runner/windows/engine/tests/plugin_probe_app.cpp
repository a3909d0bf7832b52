// An application library that tries the shipped program's real plugins under wine, loaded as "data\app.so"
// by a copy of that program: the credential store (a value written in one run is read in the next), the
// audio player on a WAV file, and the passkey authenticator. One line per result in the report file named
// by TIDRANEWS_PROBE_REPORT; "probe done" ends a run.
//
// Arguments: --store=<value> writes the value, --expect=<value> reads it back and removes it;
// --wav=<path> plays the file.

#include "core/platform/app_entry.h"
#include "core/platform/platform_registry.h"

#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>

#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <chrono>
#include <memory>

namespace {

constexpr char kKey[] = "tidranews.probe.token";

// Opens and closes the file for each line, so what was reported before a crash is already written
// out. With the variable unset the open fails and the line is dropped.
void report(const QString &line)
{
    QFile file(qEnvironmentVariable("TIDRANEWS_PROBE_REPORT"));
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
        file.write(line.toUtf8() + '\n');
}

// The first match wins, and the "=" is part of it: for "--store", "--store=abc" loses 7 + 1
// characters and gives "abc", while "--stored=abc" does not match. An absent option and an empty
// value both come back empty.
QString option(const QStringList &arguments, const QString &name)
{
    for (const QString &argument : arguments)
        if (argument.startsWith(name + QLatin1Char('=')))
            return argument.mid(name.size() + 1);
    return {};
}

QString statusName(SecureStorage::Status status)
{
    switch (status) {
    case SecureStorage::Status::Ok:
        return QStringLiteral("ok");
    case SecureStorage::Status::NotFound:
        return QStringLiteral("not found");
    case SecureStorage::Status::Unavailable:
        return QStringLiteral("unavailable");
    case SecureStorage::Status::Failed:
        break;
    }
    return QStringLiteral("failed");
}

QCoro::Task<void> trySecureStorage(PlatformRegistry *registry, QStringList arguments)
{
    SecureStorage *storage = registry->secureStorage();
    if (storage == nullptr) {
        report(QStringLiteral("secure storage missing"));
        co_return;
    }
    const QString store = option(arguments, QStringLiteral("--store"));
    const QString expect = option(arguments, QStringLiteral("--expect"));
    if (!store.isEmpty())
        report(QStringLiteral("secure storage write %1").arg(statusName(co_await storage->write(kKey, store))));
    // Comes after the write, so a run given both options reads back what it has just stored.
    if (!expect.isEmpty()) {
        const SecureStorage::ReadResult read = co_await storage->read(kKey);
        // One arg() call fills both places, so a "%1" inside the stored value is not replaced in
        // turn.
        report(QStringLiteral("secure storage read %1 %2").arg(statusName(read.status), read.value));
        report(QStringLiteral("secure storage remove %1").arg(statusName(co_await storage->remove(kKey))));
        const SecureStorage::ReadResult gone = co_await storage->read(kKey);
        report(QStringLiteral("secure storage read after remove %1").arg(statusName(gone.status)));
    }
}

QCoro::Task<void> tryAudio(PlatformRegistry *registry, QString wav)
{
    if (wav.isEmpty())
        co_return;
    std::shared_ptr<AudioPlayer> player(registry->createAudioPlayer());
    if (!player) {
        report(QStringLiteral("audio player missing"));
        co_return;
    }
    QFile file(wav);
    if (!file.open(QIODevice::ReadOnly)) {
        report(QStringLiteral("audio file unreadable"));
        co_return;
    }
    // Empty means no answer yet, and the first event fixes the text: a failure after the start is
    // not recorded. The callbacks share ownership, so one that fires after this coroutine has
    // ended still has a string to use.
    auto outcome = std::make_shared<QString>();
    AudioPlayer::Events events;
    events.started = [outcome] {
        if (outcome->isEmpty())
            *outcome = QStringLiteral("audio started");
    };
    events.failed = [outcome](const QString &message) {
        if (outcome->isEmpty())
            *outcome = QStringLiteral("audio failed: ") + message;
    };
    player->setEvents(events);
    player->setSourceBytes(file.readAll(), QStringLiteral("probe.wav"));
    player->play();
    // Each sleep hands control back to the event loop, up to 100 times 100 ms; the wait ends early
    // once an event has filled the outcome.
    for (int i = 0; i < 100 && outcome->isEmpty(); ++i)
        co_await QCoro::sleepFor(std::chrono::milliseconds(100));
    report(outcome->isEmpty() ? QStringLiteral("audio: no answer within 10 s") : *outcome);
    player->stop();
}

QCoro::Task<void> tryPasskeys(PlatformRegistry *registry)
{
    Passkeys *passkeys = registry->passkeys();
    if (passkeys == nullptr) {
        report(QStringLiteral("passkeys missing"));
        co_return;
    }
    report(QStringLiteral("passkeys supported %1").arg(passkeys->isSupported()));
    // A failure inside the awaited task is thrown again at co_await; turned into a report line
    // here, it does not keep the run from its last line.
    try {
        co_await passkeys->registerCredential(QStringLiteral(
            R"({"rp":{"name":"TidraNews"},"user":{"id":"dQ","name":"u","displayName":"u"},)"
            R"("challenge":"Y2hhbGxlbmdl","pubKeyCredParams":[{"type":"public-key","alg":-7}]})"));
        report(QStringLiteral("passkeys registered"));
    } catch (const PasskeyError &error) {
        report(QStringLiteral("passkeys error %1: %2").arg(int(error.kind())).arg(error.message()));
    } catch (const std::exception &error) {
        report(QStringLiteral("passkeys exception: %1").arg(QString::fromUtf8(error.what())));
    }
}

// The arguments are taken by value because the engine's host object is gone once the entry has
// returned, while this coroutine may still be waiting.
QCoro::Task<void> probe(PlatformRegistry *registry, QStringList arguments)
{
    report(QStringLiteral("plugins ") + registry->registrationOrder().join(QLatin1Char(' ')));
    co_await trySecureStorage(registry, arguments);
    co_await tryAudio(registry, option(arguments, QStringLiteral("--wav")));
    co_await tryPasskeys(registry);
    report(QStringLiteral("probe done"));
}

} // namespace

extern "C" __declspec(dllexport) int tidranews_app_main(AppHost *host)
{
    if (host == nullptr || host->window == nullptr || host->registry == nullptr)
        return 1;
    auto *layout = new QVBoxLayout(host->window);
    layout->setContentsMargins(0, 0, 0, 0);
    // The engine draws its first frame only once the root has a visible child widget; without this
    // view the runner's next-frame callback would not fire.
    auto *view = new QWidget(host->window);
    view->setAutoFillBackground(true);
    layout->addWidget(view);
    // Runs up to its first real wait and then goes on from the event loop after the entry has
    // returned; dropping the task does not cancel it.
    probe(host->registry, host->arguments);
    return 0;
}
