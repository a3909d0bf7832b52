#pragma once

#include <QCache>
#include <QCoro/QCoroTask>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QThreadPool>

#include <chrono>
#include <functional>
#include <memory>

class QNetworkAccessManager;
class QNetworkDiskCache;
class QNetworkReply;

// Pictures for the screens, from the network (http and https only) or from the packaged assets
// (":/assets/..." or "assets/..."), decoded off the UI thread at the size they are shown.
//
// - A memory cache of decoded images, sized in bytes, keyed by address and decoded size.
// - A disk cache of downloaded bytes (QNetworkDiskCache) in the application's cache folder.
// - Every waiter for the same address shares one download; every waiter for the same address and size
//   shares one decode.
// - Downloads over the size cap, non-image bytes, HTTP failures, other schemes and time-outs give a
//   null image.
//
// The size asked for is the box the picture fills, in device pixels: the picture is decoded at the
// smallest size that still covers the box, keeping its proportions and never larger than it is. A side
// of 0 leaves that side free (QSize(1200, 0): 1200 wide); an empty size decodes at full size.
//
//     // in paintEvent: the image if it is ready ...
//     QImage cover = ImageLoader::instance()->cached(url, boxInDevicePixels);
//     // ... otherwise ask once and repaint when it comes
//     ImageLoader::instance()->load(url, boxInDevicePixels, this, [this](const QImage &image) {
//         m_cover = image;            // null: failed, show the fallback
//         update();
//     });
class ImageLoader : public QObject {
    Q_OBJECT

public:
    struct Options {
        // Pictures are decoded at the size shown, so this holds a few screens' worth.
        qint64 memoryCacheBytes = 24ll * 1024 * 1024;
        qint64 diskCacheBytes = 200ll * 1024 * 1024;
        // Empty: "images" in the application's cache folder. "-" keeps no disk cache.
        QString diskCacheDirectory;
        qint64 maxDownloadBytes = 20ll * 1024 * 1024;
        std::chrono::milliseconds timeout{30000}; // the whole download, redirects included
        int decodeThreads = 2;
    };

    using Callback = std::function<void(const QImage &)>;

    ImageLoader();
    explicit ImageLoader(Options options, QObject *parent = nullptr);
    // Waiters still waiting are told of failure (a null image).
    ~ImageLoader() override;

    // The loader of the run: the first one made that still lives; made on first use when there is none.
    static ImageLoader *instance();

    // Whether `address` is one that load() would try: an http or https address with a host, or a
    // packaged asset.
    static bool isLoadable(const QString &address);

    // The image if it is decoded and in memory; a null image otherwise. Never starts work.
    QImage cached(const QString &address, const QSize &size = QSize()) const;
    // The largest decode of `address` in memory, whatever its size; a null image when there is none.
    QImage cachedAnySize(const QString &address) const;
    // Drops every decode of `address` from memory: a picture that will not be shown again.
    void forget(const QString &address);

    // Loads asynchronously: `done` runs later on this object's thread with the image, or a null image
    // on failure, never before load() returns; it does not run when `context` has been destroyed by
    // then. Without a context it always runs.
    void load(const QString &address, const QSize &size, QObject *context, Callback done);
    QCoro::Task<QImage> image(QString address, QSize size = QSize());

    // Empties the memory and the disk cache; decodes still running are delivered but not kept.
    void clear();
    void clearMemory();

    // Packaged pictures asked for whose waiters have not been answered yet (decodes running, answers from
    // memory on their way). A screen that must look finished before it is shown waits for none to be left.
    int pendingPackaged() const { return m_pendingPackaged; }

signals:
    // The last pending packaged picture has been handed to its waiters.
    void packagedSettled();

public:

    // For tests and diagnostics.
    int networkRequestCount() const { return m_networkRequests; }
    int decodeCount() const { return m_decodes; }
    qint64 memoryCacheBytes() const { return m_memory.totalCost(); }
    const Options &options() const { return m_options; }

private:
    struct Waiter {
        bool hasContext = false;
        QPointer<QObject> context;
        Callback done;
    };
    struct Pending {
        QString address;
        QSize size;
        QList<Waiter> waiters;
    };
    struct Fetch {
        QNetworkReply *reply = nullptr;
        QList<QSize> sizes;
    };

    static QString normalise(const QString &address, bool *packaged);
    static QString cacheKey(const QString &address, const QSize &size);
    void startDecode(const QString &key, QByteArray bytes, const QString &resourcePath, QSize size);
    void startFetch(const QString &address);
    void fetchFinished(const QString &address, QNetworkReply *reply);
    void decoded(const QString &key, const QImage &image, quint64 generation);
    void deliver(const QString &key, const QImage &image);
    void deliverLater(Waiter waiter, const QImage &image, bool packaged = false);
    void packagedAnswered();

    Options m_options;
    QNetworkAccessManager *m_network = nullptr;
    QNetworkDiskCache *m_diskCache = nullptr;
    QCache<QString, QImage> m_memory;
    QHash<QString, Pending> m_pending; // by cache key
    QHash<QString, Fetch> m_fetches;   // by address
    QThreadPool m_pool;
    quint64 m_generation = 0;
    int m_pendingPackaged = 0;
    int m_networkRequests = 0;
    int m_decodes = 0;
};
