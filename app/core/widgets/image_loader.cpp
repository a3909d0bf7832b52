/*
 * Loads pictures from packaged resources or over HTTP, decodes them on a thread pool and keeps the
 * results in memory by address and size. A request enters at load(), which answers from memory,
 * joins a request under way or starts a new one; results come back through deliver() to the
 * waiting callbacks. m_pending has one entry per address and size, m_fetches one download per
 * address that may serve several sizes. The members belong to the loader's thread: pool tasks work
 * on their own copies and post the result back.
 */
#include "image_loader.h"

#include "core/services/picture_formats.h"
#include "core/services/private_files.h"

#include <QBuffer>
#include <QCoro/QCoroSignal>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

#include <cmath>

namespace {

Q_LOGGING_CATEGORY(lcImages, "tidranews.images")

ImageLoader *g_instance = nullptr;

// The decoded size that covers `box` with the picture's proportions, never above its own size.
QSize coverSize(const QSize &natural, const QSize &box)
{
    if (natural.isEmpty() || (box.width() <= 0 && box.height() <= 0))
        return natural;
    // The larger factor wins, so the picture covers the box in both directions: 800 by 400 for a
    // box of 100 by 100 gives factors 0.125 and 0.25, and so 200 by 100. A side of zero sets no
    // demand.
    qreal scale = 0;
    if (box.width() > 0)
        scale = std::max(scale, qreal(box.width()) / natural.width());
    if (box.height() > 0)
        scale = std::max(scale, qreal(box.height()) / natural.height());
    if (scale >= 1.0 || scale <= 0)
        return natural;
    return QSize(std::max(1, int(std::ceil(natural.width() * scale))),
                 std::max(1, int(std::ceil(natural.height() * scale))));
}

// Runs on a pool thread: bytes (or a packaged file) to an image ready for fast painting.
QImage decodeImage(const QByteArray &bytes, const QString &resourcePath, const QSize &box)
{
    QByteArray data = bytes;
    if (!resourcePath.isEmpty()) {
        QFile file(resourcePath);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        data = file.readAll();
    }
    if (data.isEmpty())
        return {};
    // The buffer reads from `data` in place, so `data` must live as long as the reader.
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Downloaded bytes must pass the format check before the reader examines them; packaged files
    // skip it.
    if (resourcePath.isEmpty() && !holdToNetworkPictureFormat(reader))
        return {};
    reader.setAutoTransform(true);
    if (!reader.canRead())
        return {};
    QSize natural = reader.size();
    if (natural.isValid()) {
        // Rotated pictures report the stored size; the box applies to what is shown.
        const bool swaps = reader.transformation() & QImageIOHandler::TransformationRotate90;
        QSize shown = swaps ? natural.transposed() : natural;
        QSize target = coverSize(shown, box);
        if (target != shown)
            reader.setScaledSize(swaps ? target.transposed() : target);
    }
    QImage image = reader.read();
    if (image.isNull())
        return {};
    if (box.width() > 0 || box.height() > 0) {
        // Formats that cannot scale while decoding (PNG, GIF) are scaled here, still off the UI thread.
        const QSize target = coverSize(image.size(), box);
        if (target != image.size())
            image = image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                         : QImage::Format_RGB32);
}

} // namespace

ImageLoader::ImageLoader() : ImageLoader(Options{}) {}

ImageLoader::ImageLoader(Options options, QObject *parent) : QObject(parent), m_options(std::move(options))
{
    // The first loader made becomes the one instance() returns; later ones work on their own.
    if (!g_instance)
        g_instance = this;
    // Costs are counted in bytes of decoded image; with a limit of 0 nothing is kept.
    m_memory.setMaxCost(std::max<qint64>(0, m_options.memoryCacheBytes));
    m_pool.setMaxThreadCount(std::max(1, m_options.decodeThreads));

    m_network = new QNetworkAccessManager(this);
    // No cookies: pictures carry no session.
    m_network->setCookieJar(nullptr);
    // A directory of "-" turns the disk cache off, and an empty one selects the platform's cache
    // folder, or the temporary folder where there is none.
    if (m_options.diskCacheDirectory != QLatin1String("-")) {
        QString folder = m_options.diskCacheDirectory;
        if (folder.isEmpty()) {
            const QString base = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
            folder = (base.isEmpty() ? QDir::tempPath() + QStringLiteral("/tidranews") : base) +
                     QStringLiteral("/images");
        }
        // The pictures the reader looked at are the reader's business: the folder is 0700.
        if (privatefiles::ensureFolder(folder)) {
            m_diskCache = new QNetworkDiskCache(this);
            m_diskCache->setCacheDirectory(folder); // before the manager takes it
            m_diskCache->setMaximumCacheSize(std::max<qint64>(0, m_options.diskCacheBytes));
            m_network->setCache(m_diskCache); // the manager now owns it
        } else {
            qCWarning(lcImages) << "no disk cache: cannot create" << folder;
        }
    }
}

ImageLoader::~ImageLoader()
{
    if (g_instance == this)
        g_instance = nullptr;
    // Tasks post to this object, so none may still be running when it goes. Results already posted
    // are dropped with it, which is why the entries left in m_pending are answered below.
    m_pool.waitForDone();
    for (auto it = m_fetches.begin(); it != m_fetches.end(); ++it) {
        if (it->reply) {
            // Disconnected first, because abort() emits finished() at once and fetchFinished()
            // would then erase from the map this loop walks through.
            it->reply->disconnect(this);
            it->reply->abort();
            it->reply->deleteLater();
        }
    }
    m_fetches.clear();
    // Moved out before the callbacks run, so that a callback cannot change the list being walked.
    const auto pending = std::exchange(m_pending, {});
    for (const Pending &p : pending) {
        for (const Waiter &w : p.waiters) {
            if ((!w.hasContext || w.context) && w.done)
                w.done(QImage());
        }
    }
}

ImageLoader *ImageLoader::instance()
{
    // The constructor stores the new object in g_instance, and the application as parent destroys
    // it at the end.
    if (!g_instance)
        new ImageLoader(Options{}, QCoreApplication::instance());
    return g_instance;
}

// Returns the one spelling used in the keys and maps, or an empty string for an address that
// cannot be loaded; `packaged` becomes true only for an accepted resource. "assets/a.png" and
// "qrc:/assets/a.png" both become ":/assets/a.png".
QString ImageLoader::normalise(const QString &address, bool *packaged)
{
    *packaged = false;
    const QString trimmed = address.trimmed();
    if (trimmed.isEmpty())
        return {};
    QString resource;
    if (trimmed.startsWith(QLatin1String(":/")))
        resource = trimmed;
    else if (trimmed.startsWith(QLatin1String("qrc:/")))
        resource = trimmed.mid(3);
    else if (trimmed.startsWith(QLatin1String("assets/")))
        resource = QStringLiteral(":/") + trimmed;
    if (!resource.isEmpty()) {
        // Cleaned before the prefix is checked, so ":/assets/../x" is seen as ":/x" and refused.
        const QString clean = QDir::cleanPath(resource);
        if (!clean.startsWith(QLatin1String(":/assets/")) || clean.size() <= 9)
            return {};
        *packaged = true;
        return clean;
    }
    const QUrl url(trimmed, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return {};
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return {};
    return url.toString(QUrl::FullyEncoded);
}

bool ImageLoader::isLoadable(const QString &address)
{
    bool packaged = false;
    return !normalise(address, &packaged).isEmpty();
}

QString ImageLoader::cacheKey(const QString &address, const QSize &size)
{
    // Negative sides count as 0, meaning no limit on that side. The size part contains no blank,
    // so the first blank in a key such as "300x0 :/assets/a.png" ends it; cachedAnySize() and
    // forget() cut the address out there.
    const QSize s(std::max(0, size.width()), std::max(0, size.height()));
    return QString::number(s.width()) + QLatin1Char('x') + QString::number(s.height()) + QLatin1Char(' ') + address;
}

QImage ImageLoader::cached(const QString &address, const QSize &size) const
{
    bool packaged = false;
    const QString normal = normalise(address, &packaged);
    if (normal.isEmpty())
        return {};
    if (const QImage *hit = m_memory.object(cacheKey(normal, size)))
        return *hit;
    return {};
}

QImage ImageLoader::cachedAnySize(const QString &address) const
{
    bool packaged = false;
    const QString normal = normalise(address, &packaged);
    if (normal.isEmpty())
        return {};
    QImage best;
    for (const QString &key : m_memory.keys()) {
        if (QStringView(key).mid(key.indexOf(QLatin1Char(' ')) + 1) != normal)
            continue;
        // Of the sizes in memory, the one with the most bytes wins.
        if (const QImage *hit = m_memory.object(key); hit && qint64(hit->sizeInBytes()) > qint64(best.sizeInBytes()))
            best = *hit;
    }
    return best;
}

void ImageLoader::forget(const QString &address)
{
    bool packaged = false;
    const QString normal = normalise(address, &packaged);
    if (normal.isEmpty())
        return;
    // keys() returns a list of its own, so entries can be removed inside the loop. Only decoded
    // pictures in memory go; the disk cache is left alone.
    for (const QString &key : m_memory.keys()) {
        if (QStringView(key).mid(key.indexOf(QLatin1Char(' ')) + 1) == normal)
            m_memory.remove(key);
    }
}

void ImageLoader::deliverLater(Waiter waiter, const QImage &image, bool packaged)
{
    // Counted now and taken back only after the callback has run, so packagedSettled() cannot
    // overtake this answer.
    if (packaged)
        ++m_pendingPackaged;
    // Queued even when the answer is already known, so that the callback never runs inside the
    // caller's load().
    QMetaObject::invokeMethod(
        this,
        [this, waiter = std::move(waiter), image, packaged]() {
            if ((!waiter.hasContext || waiter.context) && waiter.done)
                waiter.done(image);
            if (packaged)
                packagedAnswered();
        },
        Qt::QueuedConnection);
}

void ImageLoader::packagedAnswered()
{
    // The signal marks the step from one open packaged request to none, not each answer.
    if (m_pendingPackaged > 0 && --m_pendingPackaged == 0)
        emit packagedSettled();
}

void ImageLoader::load(const QString &address, const QSize &size, QObject *context, Callback done)
{
    // hasContext tells a request made without a context, which is always answered, from one whose
    // context has since been destroyed, which is skipped.
    Waiter waiter{context != nullptr, context, std::move(done)};
    bool packaged = false;
    const QString normal = normalise(address, &packaged);
    if (normal.isEmpty()) {
        deliverLater(std::move(waiter), QImage());
        return;
    }
    // Clamped as in cacheKey(), so the key that fetchFinished() rebuilds from this size finds the
    // same pending entry.
    const QSize box(std::max(0, size.width()), std::max(0, size.height()));
    const QString key = cacheKey(normal, box);
    if (const QImage *hit = m_memory.object(key)) {
        deliverLater(std::move(waiter), *hit, packaged);
        return;
    }
    auto pending = m_pending.find(key);
    if (pending != m_pending.end()) {
        pending->waiters.append(std::move(waiter));
        return;
    }
    m_pending.insert(key, Pending{normal, box, {std::move(waiter)}});
    if (packaged) {
        // Counted once per pending entry, however many waiters join it; deliver() takes it back
        // once.
        ++m_pendingPackaged;
        startDecode(key, {}, normal, box);
        return;
    }
    auto fetch = m_fetches.find(normal);
    if (fetch != m_fetches.end()) {
        // The running download serves this size too: 100 by 100 and 300 by 0 of one address cost
        // one request and two decodes.
        if (!fetch->sizes.contains(box))
            fetch->sizes.append(box);
        return;
    }
    m_fetches.insert(normal, Fetch{nullptr, {box}});
    startFetch(normal);
}

namespace {

// Carries the one callback of a load into a coroutine as a signal.
class ImageRelay : public QObject {
    Q_OBJECT

public:
    QImage image;

signals:
    void ready();
};

} // namespace

QCoro::Task<QImage> ImageLoader::image(QString address, QSize size)
{
    const QImage hit = cached(address, size);
    if (!hit.isNull())
        co_return hit;
    auto relay = std::make_unique<ImageRelay>();
    ImageRelay *target = relay.get();
    // The relay is also the context: if the coroutine is destroyed while it waits, the relay goes
    // with it and the callback is skipped.
    load(address, size, target, [target](const QImage &image) {
        target->image = image;
        emit target->ready();
    });
    // load() never answers before it returns, so the signal cannot have gone by already.
    co_await qCoro(target, &ImageRelay::ready);
    co_return relay->image;
}

void ImageLoader::startFetch(const QString &address)
{
    QNetworkRequest request{QUrl(address, QUrl::StrictMode)};
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, true);
    // Redirects are followed only to http and https addresses, at most five.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    request.setRawHeader("Accept", "image/avif,image/webp,image/png,image/jpeg,image/*;q=0.8");
    request.setTransferTimeout(int(m_options.timeout.count()));

    QNetworkReply *reply = m_network->get(request);
    ++m_networkRequests;
    m_fetches[address].reply = reply;

    const qint64 cap = m_options.maxDownloadBytes;
    // Under this policy the reply waits at each redirect for redirectAllowed(). An abort ends in
    // finished() with an error, which the waiters see as a null image.
    connect(reply, &QNetworkReply::redirected, reply, [reply](const QUrl &target) {
        const QString scheme = target.scheme().toLower();
        if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
            emit reply->redirectAllowed();
        else
            reply->abort();
    });
    // The announced length stops an oversized picture early, but a server may not send one, so the
    // received bytes are watched as well. A cap of 0 or less turns both checks off.
    connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, cap]() {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (cap > 0 && length.isValid() && length.toLongLong() > cap)
            reply->abort();
    });
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply, cap](qint64 received, qint64) {
        if (cap > 0 && received > cap)
            reply->abort();
    });
    // The transfer time-out above only notices silence; this one bounds the whole download.
    auto *limit = new QTimer(reply);
    limit->setSingleShot(true);
    connect(limit, &QTimer::timeout, reply, &QNetworkReply::abort);
    limit->start(m_options.timeout);

    connect(reply, &QNetworkReply::finished, this, [this, address, reply]() { fetchFinished(address, reply); });
}

void ImageLoader::fetchFinished(const QString &address, QNetworkReply *reply)
{
    reply->deleteLater();
    auto it = m_fetches.find(address);
    // Only the reply recorded for the address may answer its waiters.
    if (it == m_fetches.end() || it->reply != reply)
        return;
    // The sizes are copied and the entry erased before anything is delivered, so a callback that
    // asks for the same address again starts a new download instead of joining one that has
    // finished.
    const QList<QSize> sizes = it->sizes;
    m_fetches.erase(it);

    QByteArray bytes;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // A reply without an HTTP status counts as 0 and therefore as failed.
    const int code = status.isValid() ? status.toInt() : 0;
    const qint64 cap = m_options.maxDownloadBytes;
    if (reply->error() == QNetworkReply::NoError && code >= 200 && code < 300) {
        bytes = reply->readAll();
        if (cap > 0 && bytes.size() > cap)
            bytes.clear();
    } else {
        qCDebug(lcImages) << "image download failed" << address << code << reply->errorString();
    }
    for (const QSize &size : sizes) {
        const QString key = cacheKey(address, size);
        // A failed, oversized or empty download is answered with a null image for each size that
        // was asked for.
        if (bytes.isEmpty())
            deliver(key, QImage());
        else
            startDecode(key, bytes, QString(), size);
    }
}

void ImageLoader::startDecode(const QString &key, QByteArray bytes, const QString &resourcePath, QSize size)
{
    ++m_decodes;
    // Remembered at the start, so decoded() can tell whether the memory was cleared in the
    // meantime.
    const quint64 generation = m_generation;
    m_pool.start([this, key, bytes = std::move(bytes), resourcePath, size, generation]() {
        QImage image = decodeImage(bytes, resourcePath, size);
        // The destructor waits for the pool, so `this` outlives every task.
        QMetaObject::invokeMethod(
            this, [this, key, image = std::move(image), generation]() { decoded(key, image, generation); },
            Qt::QueuedConnection);
    });
}

void ImageLoader::decoded(const QString &key, const QImage &image, quint64 generation)
{
    // After clearMemory() a decode begun earlier still answers its waiters but is not stored.
    // Failures are not stored either, so the next load() tries again. The cache deletes a picture
    // that exceeds its whole limit, so the waiters are given `image` rather than the cached copy.
    if (!image.isNull() && generation == m_generation)
        m_memory.insert(key, new QImage(image), std::max<qsizetype>(1, image.sizeInBytes()));
    deliver(key, image);
}

void ImageLoader::deliver(const QString &key, const QImage &image)
{
    // Taken out before the callbacks run: a callback that loads the same key again finds the
    // memory entry or opens a new pending one.
    const Pending pending = m_pending.take(key);
    for (const Waiter &w : pending.waiters) {
        if ((!w.hasContext || w.context) && w.done)
            w.done(image);
    }
    // Only packaged addresses start with ":/" after normalise(). The count drops after the
    // callbacks, so packagedSettled() follows the answers.
    if (pending.address.startsWith(QLatin1String(":/")))
        packagedAnswered();
}

void ImageLoader::clear()
{
    clearMemory();
    if (m_diskCache)
        m_diskCache->clear();
}

void ImageLoader::clearMemory()
{
    m_memory.clear();
    // Marks the decodes still running as outdated, or they would put their pictures back into the
    // emptied cache.
    ++m_generation;
}

#include "image_loader.moc"
