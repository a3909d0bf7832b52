// The shared display elements: the category colour table, the cover picture's fallback chain against a
// real HTTP server, and which elements react to taps.

#include "core/widgets/category_color.h"
#include "core/widgets/empty_state.h"
#include "core/widgets/image_loader.h"
#include "core/widgets/news_image.h"
#include "core/widgets/soft_icon_button.h"
#include "core/widgets/tag_pill.h"
#include "support/fake_backend.h"

#include <QBuffer>
#include <QFile>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

#include <memory>

// Runs the display elements as live widgets and checks three things: category colours against
// literal values, the way a cover picture goes from network address to packaged cover to tile, and
// which clicks count as taps. initTestCase builds the image loader and the HTTP server that the
// picture rows share, and Qt Test calls it before the other slots. Each _data function feeds its
// rows to the slot of the same name. Every picture row clears the loader and the request log
// first, so the rows do not depend on their order.
Q_DECLARE_METATYPE(NewsCategory)

class TestDisplayElements : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void categoryColorTable_data();
    void categoryColorTable();
    void categoryColorsCoverEveryCategoryOnce();
    void newsImageFallbackChain_data();
    void newsImageFallbackChain();
    void tapTargets();
    void emptyStateButton();

private:
    // Members are destroyed in reverse order, so the server goes before the loader.
    std::unique_ptr<ImageLoader> m_loader;
    std::unique_ptr<FakeBackend> m_backend;
};

void TestDisplayElements::initTestCase()
{
    ImageLoader::Options options;
    options.diskCacheDirectory = QStringLiteral("-");
    // Shorter than the 5000 ms the fallback test waits, which leaves about two seconds for the
    // later stages after a stalled request.
    options.timeout = std::chrono::milliseconds(3000);
    m_loader = std::make_unique<ImageLoader>(options);
    // The pictures under test are handed no loader, so clearing m_loader between rows only helps
    // if it is also the shared instance.
    QCOMPARE(ImageLoader::instance(), m_loader.get());

    // A real picture from the resources gives the good route bytes that decode. If the open fails,
    // QVERIFY leaves this function and Qt Test skips the test slots.
    QFile cover(QStringLiteral(":/assets/images/globe.jpg"));
    QVERIFY(cover.open(QIODevice::ReadOnly));
    m_backend = std::make_unique<FakeBackend>();
    m_backend->route("GET", "/covers/ok.jpg", FakeReply::raw(200, cover.readAll(), "image/jpeg"));
    // Status 200 and a .jpg path: the transfer itself succeeds, so only the content can make this
    // cover fail.
    m_backend->route("GET", "/covers/page.jpg", FakeReply::raw(200, "<html>not a picture</html>", "text/html"));
    m_backend->route("GET", "/covers/gone.jpg", FakeReply::raw(404, "{}"));
}

void TestDisplayElements::categoryColorTable_data()
{
    QTest::addColumn<NewsCategory>("category");
    QTest::addColumn<QRgb>("colour");
    // Expected values are written out as 0xAARRGGBB instead of being taken from categoryColor, so
    // a changed colour shows up as a failed row. A new category needs a row here as well as new
    // counts in categoryColorsCoverEveryCategoryOnce.
    const QList<QPair<NewsCategory, QRgb>> table{
        {NewsCategory::top, 0xFF1A5CFF},      {NewsCategory::world, 0xFF2E7DFF},
        {NewsCategory::china, 0xFFE05B4B},    {NewsCategory::business, 0xFF0E9F6E},
        {NewsCategory::tech, 0xFF6B5BFF},     {NewsCategory::culture, 0xFFB56A1D},
        {NewsCategory::sports, 0xFF1C8DC9},   {NewsCategory::travel, 0xFF12A594},
        {NewsCategory::life, 0xFFE0862A},     {NewsCategory::health, 0xFFE0507A},
        {NewsCategory::education, 0xFF5C7D2E}, {NewsCategory::opinion, 0xFF7A5AF8},
        {NewsCategory::video, 0xFFD9455F},    {NewsCategory::politics, 0xFFC05621},
        {NewsCategory::society, 0xFF2C7A7B},  {NewsCategory::special, 0xFF8B5CF6},
        {NewsCategory::breaking, 0xFFDC2626},
    };
    // The pointer from qPrintable is valid only until the end of the statement; that is enough
    // because newRow copies the row name.
    for (const auto &[category, colour] : table)
        QTest::newRow(qPrintable(category.name())) << category << colour;
}

void TestDisplayElements::categoryColorTable()
{
    QFETCH(NewsCategory, category);
    QFETCH(QRgb, colour);
    // rgba() includes the alpha byte, so a half-transparent colour with the right red, green and
    // blue still fails.
    QCOMPARE(categoryColor(category).rgba(), colour);
}

void TestDisplayElements::categoryColorsCoverEveryCategoryOnce()
{
    // Every category has its own opaque colour: none falls through to a default, none shares one.
    QSet<QRgb> seen;
    for (NewsCategory category : NewsCategory::values()) {
        const QColor colour = categoryColor(category);
        QVERIFY2(colour.isValid() && colour.alpha() == 255, qPrintable(category.name()));
        seen.insert(colour.rgba());
    }
    // Both counts are needed. The set drops duplicates, so if two of the 17 categories shared a
    // colour, seen would hold 16. The first count fails when a category is added, as a reminder to
    // extend the table.
    QCOMPARE(NewsCategory::values().size(), 17);
    QCOMPARE(seen.size(), 17);
}

void TestDisplayElements::newsImageFallbackChain_data()
{
    QTest::addColumn<QString>("asset");
    QTest::addColumn<QString>("path"); // on the fake server; empty: no network address
    // The stage travels as an int, so the enum needs no metatype declaration of its own.
    QTest::addColumn<int>("stage");
    QTest::addColumn<QString>("address"); // "@" stands for the server's base address
    QTest::addColumn<bool>("picture");
    QTest::addColumn<int>("requests");

    using S = CoverPicture::Stage;
    // Both sources are given here: the network picture wins and the packaged name leaves no trace
    // in the address.
    QTest::newRow("network picture") << "city.jpg" << "/covers/ok.jpg" << int(S::Network) << "@/covers/ok.jpg" << true
                                     << 1;
    QTest::newRow("network fails: packaged cover")
        << "lake.jpg" << "/covers/gone.jpg" << int(S::Packaged) << "assets/images/lake.jpg" << true << 1;
    QTest::newRow("network fails, no cover: default cover")
        << "" << "/covers/gone.jpg" << int(S::Packaged) << "assets/images/default-cover.png" << true << 1;
    QTest::newRow("not a picture counts as a failure")
        << "" << "/covers/page.jpg" << int(S::Packaged) << "assets/images/default-cover.png" << true << 1;
    // A cover that is named but missing ends at the tile. The default cover stands in only for an
    // empty name, as in the two rows before this one.
    QTest::newRow("network and cover fail: tile") << "no-such.jpg" << "/covers/gone.jpg" << int(S::Tile) << "" << false
                                                  << 1;
    QTest::newRow("packaged cover only") << "ai.jpg" << "" << int(S::Packaged) << "assets/images/ai.jpg" << true << 0;
    // No network load was tried, so the default cover does not apply: the empty name fails, the tile shows.
    QTest::newRow("nothing at all: tile, no default cover") << "" << "" << int(S::Tile) << "" << false << 0;
    QTest::newRow("cover name reaching outside the pictures: tile")
        << "../../l10n/tables/en.json" << "" << int(S::Tile) << "" << false << 0;
}

void TestDisplayElements::newsImageFallbackChain()
{
    QFETCH(QString, asset);
    QFETCH(QString, path);
    QFETCH(int, stage);
    QFETCH(QString, address);
    QFETCH(bool, picture);
    QFETCH(int, requests);

    // Three rows ask for gone.jpg and each expects exactly one request, so neither a remembered
    // result nor a logged request may carry over from the row before.
    m_loader->clear();
    m_backend->clearRequests();
    // An empty path has to stay an empty address. The bare base address would count as a network
    // source and trigger a request in rows that expect none.
    const QString url = path.isEmpty() ? QString() : m_backend->baseUrl() + path;
    // The server's address is known only at run time, so "@/covers/ok.jpg" becomes the base
    // address followed by "/covers/ok.jpg". Rows without "@" are left as they are.
    address.replace(QLatin1Char('@'), m_backend->baseUrl());

    NewsImage image(asset, url, QStringLiteral("A title"));
    image.resize(320, 180);
    image.show();
    QVERIFY(QTest::qWaitForWindowExposed(&image));
    QCOMPARE(image.accessibleName(), QStringLiteral("A title"));

    // Wait until the chain has come to rest: a picture, or the tile.
    QTRY_VERIFY_WITH_TIMEOUT((image.grab(), image.hasPicture() || image.stage() == CoverPicture::Stage::Tile), 5000);
    // The extra wait gives a late stage change or a surplus request time to appear before the
    // final state is compared.
    QTest::qWait(50);
    image.grab();
    QCOMPARE(int(image.stage()), stage);
    QCOMPARE(image.currentAddress(), address);
    QCOMPARE(image.hasPicture(), picture);
    QCOMPARE(int(m_backend->requests().size()), requests);

    if (!picture) {
        // The tile is the blue gradient, not the loading placeholder.
        const QImage shot = image.grab().toImage();
        // Near the corner the gradient must be strongly blue without much red. A light grey such
        // as (230, 230, 230) passes the blue limit but fails the red one.
        const QColor corner = shot.pixelColor(3, 3);
        QVERIFY2(corner.blue() > 200 && corner.red() < 210, qPrintable(corner.name()));
    }
}

void TestDisplayElements::tapTargets()
{
    // The callbacks capture the counters by reference, so each counter is declared before the
    // element that uses it and outlives it.
    int pillTaps = 0;
    TagPill inertPill({QStringLiteral("World"), categoryColor(NewsCategory::world), true, {}});
    TagPill pill({QStringLiteral("# Climate"), categoryColor(NewsCategory::world), false, {}}, [&] { ++pillTaps; });
    int buttonTaps = 0;
    SoftIconButton inertButton({QStringLiteral("search"), 40, {}, {}, false});
    SoftIconButton button({QStringLiteral("refresh"), 40, QStringLiteral("Retry"), {}, false}, [&] { ++buttonTaps; });
    for (QWidget *w : QList<QWidget *>{&inertPill, &pill, &inertButton, &button}) {
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
    }

    // An element built without a callback has nothing to count with, so the spy watches the tapped
    // signal itself: an inert element must not even emit it.
    QSignalSpy inertPillTaps(&inertPill, &TappableWidget::tapped);
    QTest::mouseClick(&inertPill, Qt::LeftButton, {}, inertPill.rect().center());
    QCOMPARE(inertPillTaps.count(), 0);
    QTest::mouseClick(&pill, Qt::LeftButton, {}, pill.rect().center());
    QCOMPARE(pillTaps, 1);

    QSignalSpy inertButtonTaps(&inertButton, &TappableWidget::tapped);
    QTest::mouseClick(&inertButton, Qt::LeftButton, {}, inertButton.rect().center());
    QCOMPARE(inertButtonTaps.count(), 0);
    QCOMPARE(inertButton.toolTip(), QString());
    QCOMPARE(button.toolTip(), QStringLiteral("Retry"));
    // A tap counts on the circle only, not in the square's corners.
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(1, 1));
    // In a square with sides of 40, (1, 1) is about 27 from the middle, well outside the circle's
    // radius of 20.
    QCOMPARE(buttonTaps, 0);
    QTest::mouseClick(&button, Qt::LeftButton, {}, button.rect().center());
    QCOMPARE(buttonTaps, 1);
    // A press that leaves the element before the release is no tap.
    QTest::mousePress(&button, Qt::LeftButton, {}, button.rect().center());
    QTest::mouseMove(&button, QPoint(1, 1));
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(1, 1));
    // The counter is not reset, so 1 is still the earlier click and the dragged press added
    // nothing.
    QCOMPARE(buttonTaps, 1);
}

// The label decides whether a button exists, the callback whether it is enabled. The first two
// cases each leave out one of them; the third has both and must deliver the click.
void TestDisplayElements::emptyStateButton()
{
    EmptyState noLabel({QStringLiteral("search_off"), QStringLiteral("No results"), {}, {}}, [] {});
    QVERIFY(noLabel.actionButton() == nullptr);
    QVERIFY(noLabel.findChildren<QPushButton *>().isEmpty());

    EmptyState noAction({QStringLiteral("bookmark"), QStringLiteral("Nothing saved"), QStringLiteral("Save stories"),
                         QStringLiteral("Browse")});
    QVERIFY(noAction.actionButton());
    QVERIFY(!noAction.actionButton()->isEnabled());

    int actions = 0;
    EmptyState withAction({QStringLiteral("bookmark"), QStringLiteral("Nothing saved"), {}, QStringLiteral("Browse")},
                          [&] { ++actions; });
    // The height comes from the element's own answer for 400, so the containment check below also
    // proves that this answer leaves room for the button.
    withAction.resize(400, withAction.heightForWidth(400));
    withAction.show();
    QVERIFY(QTest::qWaitForWindowExposed(&withAction));
    QPushButton *button = withAction.actionButton();
    QVERIFY(button && button->isEnabled() && button->isVisible());
    QCOMPARE(button->text(), QStringLiteral("Browse"));
    QVERIFY(withAction.rect().contains(button->geometry()));
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(actions, 1);
}

QTEST_MAIN(TestDisplayElements)
#include "tst_display_elements.moc"
