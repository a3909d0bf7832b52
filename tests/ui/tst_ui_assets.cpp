// The packaged interface assets: a flag for every language, every icon the model names, fonts that cover
// the scripts of every interface language, and every picture the built-in content names.

#include "core/data/content_repository.h"
#include "core/data/demo_content.h"
#include "core/models/app_language.h"
#include "core/models/news_category.h"
#include "core/widgets/fonts.h"
#include "core/widgets/icons.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QGlyphRun>
#include <QTest>
#include <QTimeZone>
#include <QTextLayout>

class TestUiAssets : public QObject {
    Q_OBJECT

private slots:
    void everyLanguageHasAFlag();
    void everyCategoryIconExistsOutlinedAndFilled();
    void iconsAreTintedShapes();
    void unknownIconsDrawNothing();
    void bundledFontsCoverEveryInterfaceLanguage();
    void registeringTwiceAddsNothing();
    void eachScriptTakesItsOwnFace_data();
    void eachScriptTakesItsOwnFace();
    void everyBuiltInPictureIsPackaged();
};

void TestUiAssets::everyLanguageHasAFlag()
{
    for (const AppLanguage &language : AppLanguage::values()) {
        const QImage flag(QStringLiteral(":/") + language.flagAsset());
        QVERIFY2(!flag.isNull(), qPrintable(language.flagAsset()));
        QCOMPARE(flag.width() * 3, flag.height() * 4);
        QVERIFY(flag.width() >= 120);
    }
}

void TestUiAssets::everyCategoryIconExistsOutlinedAndFilled()
{
    QStringList names;
    for (const NewsCategory &category : NewsCategory::values())
        names << category.icon();
    // The shell's own: navigation, radio, notices.
    names << "home" << "grid_view" << "search" << "bookmark" << "person" << "graphic_eq" << "newspaper"
          << "local_fire_department" << "notifications_active" << "cloud_off" << "close";
    for (const QString &name : names) {
        QVERIFY2(Icons::has(name), qPrintable(name));
        QVERIFY2(!Icons::pixmap(name, 24, Qt::black, false).isNull(), qPrintable(name));
        QVERIFY2(!Icons::pixmap(name, 24, Qt::black, true).isNull(), qPrintable(name));
    }
}

static int pixelsOf(const QImage &image, QRgb rgb)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += (image.pixel(x, y) & 0xFFFFFF) == (rgb & 0xFFFFFF) && qAlpha(image.pixel(x, y)) == 255 ? 1 : 0;
    return count;
}

void TestUiAssets::iconsAreTintedShapes()
{
    const QImage outlined = Icons::pixmap(QStringLiteral("bookmark"), 48, QColor(0xFF1A5CFF), false).toImage();
    const QImage filled = Icons::pixmap(QStringLiteral("bookmark"), 48, QColor(0xFF1A5CFF), true).toImage();
    QCOMPARE(outlined.size(), QSize(48, 48));
    // Solid pixels are exactly the colour asked for; the filled variant covers more of the box.
    const int inOutline = pixelsOf(outlined, 0xFF1A5CFF);
    const int inFill = pixelsOf(filled, 0xFF1A5CFF);
    QVERIFY(inOutline > 50);
    QVERIFY(inFill > inOutline * 1.5);
    // Sharp at a higher pixel ratio: twice the pixels for the same logical size.
    const QPixmap retina = Icons::pixmap(QStringLiteral("bookmark"), 24, Qt::black, false, 2.0);
    QCOMPARE(retina.size(), QSize(48, 48));
    QCOMPARE(retina.devicePixelRatio(), 2.0);

    // Painting into a rect centres the square icon in it.
    QImage canvas(100, 40, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter p(&canvas);
    Icons::paint(&p, QRectF(0, 0, 100, 40), QStringLiteral("home"), QColor(Qt::red), true);
    p.end();
    QCOMPARE(qAlpha(canvas.pixel(5, 20)), 0);
    QVERIFY(qAlpha(canvas.pixel(40, 25)) > 0); // the house's wall, beside its door
    // A QIcon for standard controls draws the same shape.
    const QIcon icon = Icons::icon(QStringLiteral("home"), Qt::red, true);
    QVERIFY(!icon.isNull());
    QCOMPARE(icon.pixmap(32).size(), QSize(32, 32));
}

void TestUiAssets::unknownIconsDrawNothing()
{
    QVERIFY(!Icons::has(QStringLiteral("no_such_icon")));
    QVERIFY(!Icons::has(QStringLiteral("../flags/gb")));
    QVERIFY(Icons::pixmap(QStringLiteral("no_such_icon"), 24, Qt::black).isNull());
    QImage canvas(24, 24, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter p(&canvas);
    Icons::paint(&p, QRectF(0, 0, 24, 24), QStringLiteral("no_such_icon"), Qt::black);
    p.end();
    QCOMPARE(pixelsOf(canvas, 0xFF000000), 0);
    QVERIFY(Icons::icon(QStringLiteral("no_such_icon"), Qt::black).isNull());
}

void TestUiAssets::bundledFontsCoverEveryInterfaceLanguage()
{
    const QStringList families = registerBundledFonts();
    QCOMPARE(families, (QStringList{"Noto Sans", "Noto Sans Devanagari", "Noto Sans Arabic", "TidraNews Hangul",
                                    "Droid Sans Fallback"}));
    QCOMPARE(bundledFontFamilies(), families);
    // Bold faces exist where headlines need them, so nothing is smeared bold by the renderer.
    QVERIFY(QFontDatabase::styles(QStringLiteral("Noto Sans")).contains(QStringLiteral("Bold")));
    QVERIFY(QFontDatabase::styles(QStringLiteral("Noto Sans Devanagari")).contains(QStringLiteral("Bold")));

    // Every language's own name renders from the bundled faces alone.
    auto covered = [&families](const QString &text) {
        for (const QChar c : text) {
            if (c.isSpace())
                continue;
            bool found = false;
            for (const QString &family : families) {
                QFont font(family);
                font.setStyleStrategy(QFont::NoFontMerging);
                if (QFontMetricsF(font).inFont(c)) {
                    found = true;
                    break;
                }
            }
            if (!found)
                return false;
        }
        return true;
    };
    for (const AppLanguage &language : AppLanguage::values())
        QVERIFY2(covered(language.nativeName()), qPrintable(language.nativeName()));
    QVERIFY(covered(QStringLiteral("全球治理新动向 한국어 뉴스 ニュース हिन्दी समाचार العربية Русский")));
#if !defined(Q_OS_WIN) && !defined(Q_OS_MACOS)
    QCOMPARE(QGuiApplication::font().families().first(), QStringLiteral("Noto Sans"));
#endif
}

void TestUiAssets::registeringTwiceAddsNothing()
{
    const QStringList first = registerBundledFonts();
    const int before = int(QFontDatabase::families().size());
    QCOMPARE(registerBundledFonts(), first);
    QCOMPARE(int(QFontDatabase::families().size()), before);
}

void TestUiAssets::eachScriptTakesItsOwnFace_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("family");
    QTest::newRow("Latin") << QStringLiteral("Global governance") << QStringLiteral("Noto Sans");
    QTest::newRow("Cyrillic") << QStringLiteral("Русский") << QStringLiteral("Noto Sans");
    QTest::newRow("Chinese") << QStringLiteral("全球治理新动向") << QStringLiteral("Droid Sans Fallback");
    QTest::newRow("Japanese") << QStringLiteral("ニュース") << QStringLiteral("Droid Sans Fallback");
    // 가 is one of the few syllables the CJK face has; Korean text still takes all of them from one face.
    QTest::newRow("Korean") << QStringLiteral("가나다한국어뉴스") << QStringLiteral("TidraNews Hangul");
    QTest::newRow("Devanagari") << QStringLiteral("हिन्दी") << QStringLiteral("Noto Sans Devanagari");
    QTest::newRow("Arabic") << QStringLiteral("العربية") << QStringLiteral("Noto Sans Arabic");
}

// What the screens get: a font with the bundled families, as the theme builds it.
void TestUiAssets::eachScriptTakesItsOwnFace()
{
    QFETCH(QString, text);
    QFETCH(QString, family);
    QFont font;
    font.setFamilies(registerBundledFonts());
    font.setPixelSize(16);
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const auto runs = layout.glyphRuns();
    QVERIFY(!runs.isEmpty());
    for (const QGlyphRun &run : runs) {
        if (run.glyphIndexes().isEmpty())
            continue;
        QCOMPARE(run.rawFont().familyName(), family);
        for (quint32 glyph : run.glyphIndexes())
            QVERIFY(glyph != 0); // no empty boxes
    }
}

// A built-in advertisement or demo article naming a picture that was never drawn would quietly show the
// default cover instead.
void TestUiAssets::everyBuiltInPictureIsPackaged()
{
    for (const AdCreative &ad : ContentRepository::defaultAds())
        QVERIFY2(QFile::exists(QStringLiteral(":/") + QStringLiteral("assets/images/") + ad.imageAsset()),
                 qPrintable(ad.creativeId() + QStringLiteral(": ") + ad.imageAsset()));
    for (const NewsArticle &article : buildDemoArticles(QDateTime(QDate(2026, 12, 31), QTime(8, 0), QTimeZone::utc())))
        QVERIFY2(QFile::exists(QStringLiteral(":/") + article.imagePath()), qPrintable(article.id()));
}

QTEST_MAIN(TestUiAssets)
#include "tst_ui_assets.moc"
