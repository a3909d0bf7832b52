// The one text painter: wrapping to a line limit with an ellipsis, line height, highlights painted over
// their ranges, and text that looks like markup staying text.

#include "core/widgets/fonts.h"
#include "core/widgets/text_painter.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QTest>

// Checks a text painter along two routes: asking it for line counts, shown text and sizes at a
// given width, and painting it into an image whose pixels are then counted by colour. Qt Test runs
// initTestCase first, which registers the bundled fonts, and each test then takes its font from
// one shared helper so that widths and heights are comparable. The wrapping test runs once per row
// of its data function. The last test compares a painter that has been changed repeatedly with a
// newly built one, so that a stale measurement shows up.
class TestTextPainter : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void lineLimitAndEllipsis_data();
    void lineLimitAndEllipsis();
    void lineHeightSetsTheStep();
    void highlightColoursItsRangeOnly();
    void highlightOnTheCutLineSurvivesTheEllipsis();
    void markupIsShownAsText();
    void naturalWidthFollowsEveryChange();
};

static QFont testFont()
{
    // The size is set in pixels, not points, so it does not depend on screen resolution. The
    // expected heights below use this 14 directly, so both must change together.
    QFont font(QStringLiteral("Noto Sans"));
    font.setPixelSize(14);
    return font;
}

static const QString kLong = QStringLiteral(
    "Multilateral cooperation is back at the top of the world's agenda, from climate finance to digital "
    "rules, and emerging markets are asking for a larger voice in every forum that sets them.");

void TestTextPainter::initTestCase()
{
    // Without the family registered, Qt would substitute another font, and the pixel widths in
    // these tests would then be measured on different glyphs.
    QVERIFY(registerBundledFonts().contains(QStringLiteral("Noto Sans")));
}

void TestTextPainter::lineLimitAndEllipsis_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("maxLines");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("lines");
    QTest::addColumn<bool>("elided");

    QTest::newRow("short text, no cut") << QStringLiteral("Climate summit") << 2 << 300 << 1 << false;
    QTest::newRow("long text, two lines") << kLong << 2 << 200 << 2 << true;
    QTest::newRow("long text, one line") << kLong << 1 << 200 << 1 << true;
    // A limit of 0 means no limit. The -1 is not a count: it tells the test to require more than
    // three lines instead of an exact number.
    QTest::newRow("no limit wraps everything") << kLong << 0 << 200 << -1 << false;
    QTest::newRow("explicit break past the limit") << QStringLiteral("First line\nSecond line") << 1 << 400 << 1
                                                   << true;
    QTest::newRow("exactly fills the limit") << QStringLiteral("First line\nSecond line") << 2 << 400 << 2
                                             << false;
    QTest::newRow("trailing spaces are not more text") << QStringLiteral("One line   \n  ") << 1 << 400 << 1
                                                       << false;
    // There is no space to break at, so the cut has to fall inside the word.
    QTest::newRow("one unbreakable word") << QStringLiteral("Supercalifragilisticexpialidocious") << 1 << 80 << 1
                                          << true;
}

void TestTextPainter::lineLimitAndEllipsis()
{
    QFETCH(QString, text);
    QFETCH(int, maxLines);
    QFETCH(int, width);
    QFETCH(int, lines);
    QFETCH(bool, elided);

    TextPainter painter;
    painter.setFont(testFont());
    painter.setLineHeight(1.5);
    painter.setMaxLines(maxLines);
    painter.setText(text);

    if (lines > 0)
        QCOMPARE(painter.lineCount(width), lines);
    else
        QVERIFY(painter.lineCount(width) > 3);
    QCOMPARE(painter.isElided(width), elided);
    const QString shown = painter.shownText(width);
    QCOMPARE(shown.endsWith(QChar(0x2026)), elided);
    // Whatever is shown fits the width, the ellipsis included, and its height is whole lines.
    QVERIFY(painter.sizeForWidth(width).width() <= width);
    // With a 14 pixel font and a line height of 1.5, one line gives 21 and two lines give 42.
    QCOMPARE(painter.heightForWidth(width), std::ceil(painter.lineCount(width) * 14 * 1.5));
    if (elided) {
        // The cut line keeps as much as fits: one more character would not.
        const QString last = shown.section(QLatin1Char('\n'), -1);
        // Drops the ellipsis, leaving only characters that come from the source text.
        const QString kept = last.chopped(1);
        QVERIFY(!kept.isEmpty());
        QVERIFY(text.simplified().contains(kept.simplified()) || text.contains(kept));
        // Only with a single line and no explicit break does the kept part begin at the start of
        // the text, so that its length is also the index of the first dropped character.
        if (maxLines == 1 && !text.contains(QLatin1Char('\n'))) {
            TextPainter longer;
            longer.setFont(testFont());
            longer.setMaxLines(1);
            longer.setText(text.left(kept.size() + 1) + QChar(0x2026));
            // Passes when one more character plus the ellipsis overflows the width. A dropped
            // space is accepted as well, since the cut may come just before it.
            QVERIFY(longer.naturalWidth() > width || text.at(kept.size()).isSpace());
        }
    }
}

void TestTextPainter::lineHeightSetsTheStep()
{
    TextPainter painter(QStringLiteral("a\nb\nc"));
    painter.setFont(testFont());
    painter.setLineHeight(1.8);
    QCOMPARE(painter.lineCount(300), 3);
    // 3 * 14 * 1.8 is 75.6, which rounds up to 76. At a line height of 1.0 the same three lines
    // take 42.
    QCOMPARE(painter.heightForWidth(300), std::ceil(3 * 14 * 1.8));
    painter.setLineHeight(1.0);
    QCOMPARE(painter.heightForWidth(300), std::ceil(3 * 14 * 1.0));
    // An empty text still takes one line.
    painter.setText(QString());
    QCOMPARE(painter.heightForWidth(300), std::ceil(14 * 1.0));
}

// Counts pixels of (roughly) `color` in a column range of the image.
static int pixelsLike(const QImage &image, const QColor &color, int fromX, int toX)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        // Clamps the range to the image, so callers may pass bounds outside it; toX itself is not
        // counted.
        for (int x = std::max(0, fromX); x < std::min(image.width(), toX); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Each channel must differ by less than 40, which takes in some antialiased edges. For
            // pure red, (220, 30, 30) counts and (210, 0, 0) does not, being 45 off.
            if (std::abs(c.red() - color.red()) < 40 && std::abs(c.green() - color.green()) < 40 &&
                std::abs(c.blue() - color.blue()) < 40)
                ++count;
        }
    }
    return count;
}

static QImage render(const TextPainter &painter, int width, int height, int imageWidth = 0)
{
    // An imageWidth larger than width leaves a white margin to the right, where anything painted
    // past the text width becomes visible.
    QImage image(std::max(width, imageWidth), height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter p(&image);
    painter.paint(&p, QPointF(0, 0), width);
    p.end();
    return image;
}

void TestTextPainter::highlightColoursItsRangeOnly()
{
    const QString text = QStringLiteral("Plain words then MARKED words");
    const int start = int(text.indexOf(QStringLiteral("MARKED")));
    TextPainter painter(text);
    painter.setFont(testFont());
    painter.setColor(Qt::black);
    // The range starts at index 17 and covers the six letters of MARKED.
    painter.setHighlights({TextHighlight{start, 6, QColor(Qt::red), QColor(0, 0, 255, 40), 800}});

    const QImage image = render(painter, 400, 30);
    QFontMetricsF metrics(testFont());
    // The text before the range has no highlight, so its plain advance gives the left edge of the
    // mark. The checks to its left stop 4 pixels short to allow for rounding and glyph edges.
    const int markStart = int(metrics.horizontalAdvance(text.left(start)));
    // Red glyphs only where the range is, none before it.
    QVERIFY(pixelsLike(image, Qt::red, markStart, 400) > 20);
    QCOMPARE(pixelsLike(image, Qt::red, 0, markStart - 4), 0);
    // The pale blue box lies behind the range and nowhere before it.
    const QColor tint = image.pixelColor(markStart + 1, 15);
    QVERIFY(tint.blue() > tint.red());
    auto bluish = [&image](int fromX, int toX) {
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = fromX; x < toX; ++x) {
                const QColor c = image.pixelColor(x, y);
                // Blue at alpha 40 over white gives about (215, 215, 255), a difference of 40.
                // White and black give 0 and red is negative, so the box stands out from the
                // glyphs.
                count += c.blue() - c.red() > 25 ? 1 : 0;
            }
        return count;
    };
    QVERIFY(bluish(markStart, 400) > 50);
    QCOMPARE(bluish(0, markStart - 4), 0);
    // A range past the end is clipped, not a crash; a zero-length one paints nothing.
    painter.setHighlights({TextHighlight{start, 1000, QColor(Qt::red)}, TextHighlight{2, 0, QColor(Qt::green)}});
    const QImage clipped = render(painter, 400, 30);
    QVERIFY(pixelsLike(clipped, Qt::red, markStart, 400) > 20);
    QCOMPARE(pixelsLike(clipped, Qt::green, 0, 400), 0);
}

void TestTextPainter::highlightOnTheCutLineSurvivesTheEllipsis()
{
    const QString text = QStringLiteral("alpha beta gamma delta epsilon zeta eta theta iota kappa lambda");
    const int start = int(text.indexOf(QStringLiteral("beta")));
    TextPainter painter(text);
    painter.setFont(testFont());
    painter.setMaxLines(1);
    painter.setColor(Qt::black);
    painter.setHighlights({TextHighlight{start, 4, QColor(Qt::red)}});
    QVERIFY(painter.isElided(150));
    // Paints for a width of 150 into an image 400 wide, so an overrun would land in the columns
    // checked below.
    const QImage image = render(painter, 150, 30, 400);
    QVERIFY(pixelsLike(image, Qt::red, 0, 150) > 10);
    QVERIFY(pixelsLike(image, Qt::black, 0, 150) > 10);
    // Nothing is painted beyond the width, the ellipsis included.
    QCOMPARE(pixelsLike(image, Qt::black, 151, 400), 0);
    QVERIFY(painter.shownText(150).endsWith(QChar(0x2026)));
}

void TestTextPainter::markupIsShownAsText()
{
    const QString text = QStringLiteral("<b>bold</b> & <img src=\"x.png\">");
    TextPainter painter(text);
    painter.setFont(testFont());
    // A width of 1000 keeps wrapping and eliding out of the comparison.
    QCOMPARE(painter.shownText(1000), text);
    QCOMPARE(painter.lineCount(1000), 1);
}

// The natural width is kept between calls; each change that moves glyphs must measure again, and a copy
// keeps the figure of what it copied.
void TestTextPainter::naturalWidthFollowsEveryChange()
{
    // Builds a painter that has never measured anything, with the same text, font and highlights.
    // Its width is the reference for the reused painter.
    auto fresh = [](const TextPainter &p) {
        TextPainter again(p.text());
        again.setFont(p.font());
        again.setHighlights(p.highlights());
        return again.naturalWidth();
    };
    TextPainter text(QStringLiteral("Markets"));
    text.setFont(testFont());
    const qreal first = text.naturalWidth();
    QVERIFY(first > 10);
    QCOMPARE(text.naturalWidth(), first);

    text.setText(QStringLiteral("Markets rally"));
    QVERIFY(text.naturalWidth() > first);
    QCOMPARE(text.naturalWidth(), fresh(text));

    QFont bigger = testFont();
    bigger.setPixelSize(28);
    const qreal before = text.naturalWidth();
    text.setFont(bigger);
    // The pixel size doubles from 14 to 28. The factor 1.6 leaves room for widths that do not
    // scale exactly.
    QVERIFY(text.naturalWidth() > before * 1.6);
    QCOMPARE(text.naturalWidth(), fresh(text));

    const qreal plain = text.naturalWidth();
    TextHighlight heavy;
    heavy.start = 0;
    heavy.length = 7;
    // Colour alone would not move glyphs, but a heavier weight widens the seven letters of
    // "Markets".
    heavy.weight = 900;
    text.setHighlights({heavy});
    QVERIFY(text.naturalWidth() > plain);
    QCOMPARE(text.naturalWidth(), fresh(text));

    const TextPainter copy(text);
    QCOMPARE(copy.naturalWidth(), text.naturalWidth());
    TextPainter assigned(QStringLiteral("x"));
    assigned.setFont(testFont());
    (void)assigned.naturalWidth();
    // The target has already measured its own "x", so the assignment must replace that figure too.
    assigned = text;
    QCOMPARE(assigned.naturalWidth(), text.naturalWidth());
}

// Supplies main() with the application object that fonts need. The moc include after it is
// required because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestTextPainter)
#include "tst_text_painter.moc"
