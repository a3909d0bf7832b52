// The image loader against the loopback fake backend: decoding to the box, one download for many
// waiters, refused addresses, broken and oversized answers, the memory and disk caches, and lifetimes.

#include "core/widgets/image_loader.h"
#include "support/await_task.h"
#include "support/fake_backend.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;

// Network tests register canned replies on a fresh FakeBackend, build an ImageLoader and check the
// picture returned, what cached() holds and how many requests or decodes it took. init() runs
// before each data row and replaces the temporary directory, into which options() points the disk
// cache, so loaders within one row share that cache while rows cannot serve each other's files.
// Tests of single pictures wait in loadNow(); those about waiters and lifetimes call load() with a
// context object and a callback. The backend is declared before the loader, so it is still there
// while the loader is torn down.
class TestImageLoader : public QObject {
    Q_OBJECT

private slots:
    void init();
    void decodesToCoverTheBox_data();
    void decodesToCoverTheBox();
    void waitersShareOneDownload();
    void refusedAddresses_data();
    void refusedAddresses();
    void failedAnswersGiveNull_data();
    void failedAnswersGiveNull();
    void redirectsOnlyToHttp();
    void diskCacheServesAfterMemoryIsCleared();
    void clearEmptiesBothCaches();
    void memoryCacheKeepsToItsBytes();
    void destroyedContextIsNotCalled();
    void packagedAssets();

private:
    ImageLoader::Options options() const;
    // Owns the directory: replacing or destroying it removes the files in it.
    std::unique_ptr<QTemporaryDir> m_cacheDir;
};

static QByteArray encoded(const QSize &size, const char *format, const QColor &color = QColor(40, 120, 220))
{
    // Four bytes a pixel and no alpha, so the same picture can be written in formats without
    // transparency such as JPEG.
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    QPainter p(&image);
    p.fillRect(QRect(0, 0, size.width() / 2, size.height() / 2), Qt::white); // something to decode
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The buffer writes straight into bytes, which are complete once save() returns.
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// The type is only what the reply declares. The PNG and BMP rows of decodesToCoverTheBox() keep
// the JPEG default, so they also show that decoding goes by the bytes.
static FakeReply imageReply(const QByteArray &bytes, QByteArray type = "image/jpeg")
{
    // An hour of freshness lets an HTTP cache answer again without asking the backend; the tests
    // that still count one request after the memory is cleared build on it.
    return FakeReply::raw(200, bytes, type).withHeader("Cache-Control", "max-age=3600");
}

// Turns the asynchronous load into a plain call. An invalid size, the default, asks for no
// scaling. A load unfinished after ten seconds gives a null image, just as a failed one does.
static QImage loadNow(ImageLoader &loader, const QString &address, QSize size = QSize())
{
    auto outcome = awaitTask(loader.image(address, size), 10s);
    return outcome.finished ? outcome.get() : QImage();
}

void TestImageLoader::init()
{
    m_cacheDir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_cacheDir->isValid());
}

ImageLoader::Options TestImageLoader::options() const
{
    ImageLoader::Options o;
    o.diskCacheDirectory = m_cacheDir->path() + QStringLiteral("/images");
    // Kept below the ten seconds of loadNow(), so the loader can give up before the test stops
    // waiting.
    o.timeout = 3s;
    return o;
}

void TestImageLoader::decodesToCoverTheBox_data()
{
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<QSize>("natural");
    QTest::addColumn<QSize>("box");
    QTest::addColumn<QSize>("decoded");

    // The larger of the two ratios wins and the shape is kept: 200/800 is 0.25 and 100/600 about
    // 0.17, so 0.25 gives 200x150, which covers the box and overhangs it in height.
    QTest::newRow("jpeg, wide box") << QByteArray("JPEG") << QSize(800, 600) << QSize(200, 100) << QSize(200, 150);
    // Here the height decides: 300/600 is 0.5 against 100/800, so the result is 400x300.
    QTest::newRow("jpeg, tall box") << QByteArray("JPEG") << QSize(800, 600) << QSize(100, 300) << QSize(400, 300);
    QTest::newRow("png is scaled too") << QByteArray("PNG") << QSize(800, 600) << QSize(200, 100) << QSize(200, 150);
    // A zero side makes no demand, so the width alone sets the scale of 0.5.
    QTest::newRow("width only") << QByteArray("JPEG") << QSize(800, 600) << QSize(400, 0) << QSize(400, 300);
    // Covering this box would take a factor above 5; the scale stops at 1.
    QTest::newRow("never enlarged") << QByteArray("PNG") << QSize(120, 90) << QSize(600, 600) << QSize(120, 90);
    QTest::newRow("bmp") << QByteArray("BMP") << QSize(800, 600) << QSize(200, 100) << QSize(200, 150);
    QTest::newRow("no box: full size") << QByteArray("JPEG") << QSize(640, 480) << QSize() << QSize(640, 480);
}

void TestImageLoader::decodesToCoverTheBox()
{
    QFETCH(QByteArray, format);
    QFETCH(QSize, natural);
    QFETCH(QSize, box);
    QFETCH(QSize, decoded);

    FakeBackend backend;
    backend.route("GET", "/cover", imageReply(encoded(natural, format.constData())));
    ImageLoader loader(options());
    const QString url = backend.baseUrl() + QStringLiteral("/cover");

    const QImage image = loadNow(loader, url, box);
    QCOMPARE(image.size(), decoded);
    // The lookup uses the box that was asked for, not the size that came out of decoding.
    QCOMPARE(loader.cached(url, box).size(), decoded);
    // The same address under another box must miss. isEmpty() is also true when just one side is
    // zero, so the width-only row is probed with 1x1 like the row without a box; the others are
    // probed without a box.
    QVERIFY(loader.cached(url, box.isEmpty() ? QSize(1, 1) : QSize()).isNull());
    QCOMPARE(backend.requests().size(), 1);
}

void TestImageLoader::waitersShareOneDownload()
{
    FakeBackend backend;
    // The delay keeps the download running while all four loads join it.
    backend.route("GET", "/slow", imageReply(encoded({600, 400}, "JPEG")).withDelay(250ms));
    ImageLoader loader(options());
    const QString url = backend.baseUrl() + QStringLiteral("/slow");

    QObject context;
    QList<QSize> got;
    for (int i = 0; i < 3; ++i)
        loader.load(url, QSize(300, 200), &context, [&got](const QImage &image) { got.append(image.size()); });
    loader.load(url, QSize(60, 40), &context, [&got](const QImage &image) { got.append(image.size()); });
    QCOMPARE(got.size(), 0); // never before load() returns
    QTRY_COMPARE_WITH_TIMEOUT(got.size(), 4, 5000);

    QCOMPARE(backend.requests().size(), 1);
    QCOMPARE(got.count(QSize(300, 200)), 3);
    QCOMPARE(got.count(QSize(60, 40)), 1);
    // The three 300x200 waiters share one decode and the 60x40 one needs its own.
    QCOMPARE(loader.decodeCount(), 2); // one per size, not per waiter

    // A memory hit answers later too, without a request.
    got.clear();
    loader.load(url, QSize(300, 200), &context, [&got](const QImage &image) { got.append(image.size()); });
    // Callbacks come from the event loop even when the picture is at hand, so a caller can finish
    // its own setup after load() in either case.
    QCOMPARE(got.size(), 0);
    QTRY_COMPARE(got.size(), 1);
    QCOMPARE(backend.requests().size(), 1);
}

void TestImageLoader::refusedAddresses_data()
{
    QTest::addColumn<QString>("address");
    QTest::newRow("empty") << QString();
    QTest::newRow("file") << QStringLiteral("file:///etc/hostname");
    // Schemes compare without regard to case.
    QTest::newRow("FILE upper case") << QStringLiteral("FILE:///etc/hostname");
    QTest::newRow("data") << QStringLiteral("data:image/png;base64,iVBORw0KGgo=");
    QTest::newRow("ftp") << QStringLiteral("ftp://127.0.0.1/cover.jpg");
    QTest::newRow("plain path") << QStringLiteral("/etc/passwd");
    // The scheme alone would pass; the missing host is what refuses it.
    QTest::newRow("no host") << QStringLiteral("http:///cover.jpg");
    QTest::newRow("javascript") << QStringLiteral("javascript:alert(1)");
    QTest::newRow("resource outside the assets") << QStringLiteral(":/l10n/tables/en.json");
    // Starts with the permitted folder but leaves it through the parent step, so checking the
    // prefix alone would not do.
    QTest::newRow("climbing out of the assets") << QStringLiteral("assets/../l10n/tables/en.json");
}

void TestImageLoader::refusedAddresses()
{
    QFETCH(QString, address);
    ImageLoader loader(options());
    QVERIFY(!ImageLoader::isLoadable(address));
    QVERIFY(loadNow(loader, address).isNull());
    // A null picture could also come from a failed fetch or decode. The two zero counts show that
    // the address was turned away before either began.
    QCOMPARE(loader.networkRequestCount(), 0);
    QCOMPARE(loader.decodeCount(), 0);
}

void TestImageLoader::failedAnswersGiveNull_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<qint64>("cap");

    const QByteArray picture = encoded({400, 300}, "PNG");
    QTest::newRow("not an image") << 200 << QByteArray("<html>not a picture</html>") << qint64(0);
    // A PNG opens with an 8-byte signature and a 25-byte header chunk, so 40 bytes still tell
    // format and size but hold no pixels.
    QTest::newRow("truncated image") << 200 << picture.left(40) << qint64(0);
    // The body would decode, so the status has to decide.
    QTest::newRow("404 with an image body") << 404 << picture << qint64(0);
    QTest::newRow("500") << 500 << QByteArray() << qint64(0);
    // Half the body's length, so the download must pass the cap before it ends.
    QTest::newRow("over the size cap") << 200 << picture << qint64(picture.size() / 2);
    // Decodable, but not as a network picture: only raster formats of the allow-list are.
    QTest::newRow("svg document")
        << 200
        << QByteArray(R"(<?xml version="1.0"?><svg xmlns="http://www.w3.org/2000/svg" width="40" height="30">)"
                      R"(<rect width="40" height="30" fill="red"/></svg>)")
        << qint64(0);
    QTest::newRow("bare svg") << 200
                              << QByteArray(R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="30">)"
                                            R"(<circle cx="20" cy="15" r="9"/></svg>)")
                              << qint64(0);
    QTest::newRow("xpm") << 200 << encoded({40, 30}, "XPM") << qint64(0);
    QTest::newRow("ico") << 200 << encoded({32, 32}, "ICO") << qint64(0);
}

void TestImageLoader::failedAnswersGiveNull()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(qint64, cap);

    FakeBackend backend;
    // Each body is declared as PNG, so no row can be refused for its declared type.
    backend.route("GET", "/bad", FakeReply::raw(status, body, "image/png"));
    ImageLoader::Options o = options();
    o.maxDownloadBytes = cap;
    ImageLoader loader(o);
    const QString url = backend.baseUrl() + QStringLiteral("/bad");
    QVERIFY(loadNow(loader, url, QSize(100, 100)).isNull());
    QVERIFY(loader.cached(url, QSize(100, 100)).isNull());
    // The failure is final for this load: the address is not asked for again.
    QCOMPARE(backend.requests().size(), 1);
}

void TestImageLoader::redirectsOnlyToHttp()
{
    FakeBackend backend;
    backend.route("GET", "/real", imageReply(encoded({200, 100}, "PNG"), "image/png"));
    // A relative target, resolved against the address that was asked for.
    backend.route("GET", "/moved", FakeReply::raw(302, {}, "text/plain").withHeader("Location", "/real"));
    backend.route("GET", "/to-file",
                  FakeReply::raw(302, {}, "text/plain").withHeader("Location", "file:///etc/hostname"));
    ImageLoader loader(options());
    QCOMPARE(loadNow(loader, backend.baseUrl() + QStringLiteral("/moved")).size(), QSize(200, 100));
    // The first address is acceptable here, so the check has to be made again on the redirect's
    // target.
    QVERIFY(loadNow(loader, backend.baseUrl() + QStringLiteral("/to-file")).isNull());
}

void TestImageLoader::diskCacheServesAfterMemoryIsCleared()
{
    FakeBackend backend;
    backend.route("GET", "/cover", imageReply(encoded({400, 300}, "JPEG")));
    const QString url = backend.baseUrl() + QStringLiteral("/cover");
    {
        // The block ends this loader before the next one opens the same directory, so nothing can
        // pass between them in memory.
        ImageLoader loader(options());
        QVERIFY(!loadNow(loader, url, QSize(200, 150)).isNull());
        loader.clearMemory();
        QVERIFY(loader.cached(url, QSize(200, 150)).isNull());
        QCOMPARE(loadNow(loader, url, QSize(200, 150)).size(), QSize(200, 150));
        QCOMPARE(backend.requests().size(), 1);
    }
    // A later run finds the bytes on disk too.
    ImageLoader again(options());
    // A box not asked for before: the stored download is decoded anew, so one fetch serves any
    // later size.
    QCOMPARE(loadNow(again, url, QSize(100, 75)).size(), QSize(100, 75));
    QCOMPARE(backend.requests().size(), 1);
}

void TestImageLoader::clearEmptiesBothCaches()
{
    FakeBackend backend;
    backend.route("GET", "/cover", imageReply(encoded({400, 300}, "JPEG")));
    const QString url = backend.baseUrl() + QStringLiteral("/cover");
    ImageLoader loader(options());
    QVERIFY(!loadNow(loader, url, QSize(200, 150)).isNull());
    QVERIFY(loader.memoryCacheBytes() > 0);
    loader.clear();
    QCOMPARE(loader.memoryCacheBytes(), 0);
    QVERIFY(loader.cached(url, QSize(200, 150)).isNull());
    QVERIFY(!loadNow(loader, url, QSize(200, 150)).isNull());
    // The second request is the proof that the disk was emptied too; the checks above see only the
    // memory.
    QCOMPARE(backend.requests().size(), 2);
}

void TestImageLoader::memoryCacheKeepsToItsBytes()
{
    FakeBackend backend;
    backend.route("GET", "/a", imageReply(encoded({400, 300}, "PNG"), "image/png"));
    backend.route("GET", "/b", imageReply(encoded({400, 300}, "PNG"), "image/png"));
    ImageLoader::Options o = options();
    // Comes to 480,100 bytes, while two pictures of 480,000 would need 960,000.
    o.memoryCacheBytes = 400 * 300 * 4 + 100; // room for one decoded picture
    ImageLoader loader(o);
    QVERIFY(!loadNow(loader, backend.baseUrl() + QStringLiteral("/a")).isNull());
    QVERIFY(!loadNow(loader, backend.baseUrl() + QStringLiteral("/b")).isNull());
    QVERIFY(loader.memoryCacheBytes() <= o.memoryCacheBytes);
    // The older picture makes way for the newer one.
    QVERIFY(loader.cached(backend.baseUrl() + QStringLiteral("/a")).isNull());
    QVERIFY(!loader.cached(backend.baseUrl() + QStringLiteral("/b")).isNull());
}

void TestImageLoader::destroyedContextIsNotCalled()
{
    FakeBackend backend;
    backend.route("GET", "/slow", imageReply(encoded({100, 100}, "PNG"), "image/png").withDelay(200ms));
    const QString url = backend.baseUrl() + QStringLiteral("/slow");
    ImageLoader loader(options());
    int calls = 0;
    auto *gone = new QObject;
    QObject stays;
    loader.load(url, QSize(), gone, [&calls](const QImage &) { ++calls; });
    // The weights tell the outcomes apart: 1 for the deleted context, 10 for a picture and 100 for
    // a null image. A total of exactly 10 means this waiter alone was called, once, with a
    // picture.
    loader.load(url, QSize(), &stays, [&calls](const QImage &image) { calls += image.isNull() ? 100 : 10; });
    // No event loop has run yet, so both loads are still waiting. Losing one waiter must not
    // cancel the download for the other.
    delete gone;
    QTRY_COMPARE_WITH_TIMEOUT(calls, 10, 5000);
    // The total may reach 10 before a stray call arrives; this wait gives it time to show.
    QTest::qWait(50);
    QCOMPARE(calls, 10);

    // A loader destroyed mid-download tells its waiters of failure rather than leaving them hanging.
    int failures = 0;
    {
        ImageLoader shortLived(options());
        // The query makes it a new address, so the picture already in the caches cannot answer and
        // the download is still pending when the block ends.
        shortLived.load(backend.baseUrl() + QStringLiteral("/slow?again"), QSize(), &stays,
                        [&failures](const QImage &image) { failures += image.isNull() ? 1 : 100; });
    }
    // Compared without running the event loop, so the null image must be delivered from within the
    // loader's destructor.
    QCOMPARE(failures, 1);
}

void TestImageLoader::packagedAssets()
{
    ImageLoader loader(options());
    // The cover as the model names it, decoded 1200 wide as the packaged covers are.
    const QImage city = loadNow(loader, QStringLiteral("assets/images/city.jpg"), QSize(1200, 0));
    QCOMPARE(city.width(), 1200);
    // The resource path form is accepted beside the plain assets/ form used above.
    QVERIFY(!loadNow(loader, QStringLiteral(":/assets/images/default-cover.png")).isNull());
    QVERIFY(!loadNow(loader, QStringLiteral(":/assets/flags/gb.png")).isNull());
    // Packaged vector icons still decode as SVG.
    QVERIFY(!loadNow(loader, QStringLiteral(":/assets/icons/account_balance.svg"), QSize(48, 48)).isNull());
    // A folder, and below it a missing file, give a null image like any other failure.
    QVERIFY(loadNow(loader, QStringLiteral("assets/images/")).isNull());
    QVERIFY(loadNow(loader, QStringLiteral("assets/images/missing.jpg")).isNull());
    QCOMPARE(loader.networkRequestCount(), 0);
}

QTEST_MAIN(TestImageLoader)
#include "tst_image_loader.moc"
