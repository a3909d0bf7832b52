/*
 * Checks the colours, type scale, component styles, painting and style sheets that AppTheme
 * produces for light and dark. Qt Test calls the private slots of TestTheme. A slot ending in
 * _data fills a table, and the slot of the same name then runs once per row, reading the columns
 * by name. The tests build their themes afresh and share no state beyond the helpers at the top.
 * The value tests compare fields with fixed colours and numbers, while the painting and style
 * sheet tests render to an image and read single pixels at worked-out positions.
 */
#include "core/theme/app_theme.h"

#include <QFontDatabase>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

// Test tables store their cells by meta type, so these enums are declared at global scope before
// they serve as column types.
Q_DECLARE_METATYPE(Brightness)
Q_DECLARE_METATYPE(TextRole)

namespace {

// Turns a table's brightness column into a theme. The default scale of 1.0 leaves the sizes
// unscaled, which the scale test uses as its base.
AppTheme themeFor(Brightness brightness, qreal textScale = 1.0) {
    return brightness == Brightness::Dark ? AppTheme::dark(textScale) : AppTheme::light(textScale);
}

// Keeps the alpha byte, which the QColor constructor taking a QRgb would drop. The light shadow
// 0x140B2A5B needs this: its alpha is 0x14, or 20, and would otherwise become 255.
QColor rgba(QRgb value) {
    return QColor::fromRgba(value);
}

// QImage leaves its pixels uninitialised, so the fill is needed before anything is blended on top
// or sampled.
QImage canvas(QSize size, const QColor &background) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(background);
    return image;
}

// Kept by hand: a role added to TextRole is not covered by the scale and font tests until it is
// listed here too.
constexpr TextRole allRoles[] = {
    TextRole::DisplayLarge,   TextRole::DisplayMedium, TextRole::DisplaySmall, TextRole::HeadlineLarge,
    TextRole::HeadlineMedium, TextRole::HeadlineSmall, TextRole::TitleLarge,   TextRole::TitleMedium,
    TextRole::TitleSmall,     TextRole::BodyLarge,     TextRole::BodyMedium,   TextRole::BodySmall,
    TextRole::LabelLarge,     TextRole::LabelMedium,   TextRole::LabelSmall,
};

} // namespace

class TestTheme : public QObject {
    Q_OBJECT

private slots:
    // The _data suffix ties a table to its test by name. Renaming one without the other leaves the
    // test without its rows, and QFETCH then has nothing to read.
    void brandOverrides_data();
    void brandOverrides();
    void derivedRoles_data();
    void derivedRoles();
    void typeScale_data();
    void typeScale();
    void textScaleAppliesToEveryRole_data();
    void textScaleAppliesToEveryRole();
    void fontFamilies();
    void components_data();
    void components();
    void softShadow();
    void paintedSoftShadow();
    void paintedSwitch_data();
    void paintedSwitch();
    void styleSheetsParseAndApply_data();
    void styleSheetsParseAndApply();
};

void TestTheme::brandOverrides_data() {
    // Column names and types must match the QFETCH lines in the test exactly, because the lookup
    // happens by string at run time.
    QTest::addColumn<Brightness>("brightness");
    QTest::addColumn<QColor>("surface");
    QTest::addColumn<QColor>("text");
    QTest::addColumn<QColor>("raised");
    QTest::addColumn<QColor>("line");
    QTest::addColumn<QColor>("page");

    // Surface and page differ in both rows (white against 0xFFF3F7FD here), so a theme that mixes
    // up the two fails.
    QTest::newRow("light") << Brightness::Light << rgba(0xFFFFFFFF) << rgba(0xFF08192F) << rgba(0xFFEDF3FC)
                           << rgba(0xFFE3EBF7) << rgba(0xFFF3F7FD);
    QTest::newRow("dark") << Brightness::Dark << rgba(0xFF101B2E) << rgba(0xFFEAF2FF) << rgba(0xFF182740)
                          << rgba(0xFF20304A) << rgba(0xFF070F1D);
}

// The roles the brand sets over the derived scheme, in both brightnesses.
void TestTheme::brandOverrides() {
    QFETCH(Brightness, brightness);
    QFETCH(QColor, surface);
    QFETCH(QColor, text);
    QFETCH(QColor, raised);
    QFETCH(QColor, line);
    QFETCH(QColor, page);

    const AppTheme theme = themeFor(brightness);
    QCOMPARE(theme.brightness(), brightness);
    const ColorScheme &s = theme.scheme();
    // Primary and error are literals rather than columns because both brightnesses must give the
    // same value.
    QCOMPARE(s.primary, rgba(0xFF1A5CFF));
    QCOMPARE(s.error, rgba(0xFFE5484D));
    QCOMPARE(s.surface, surface);
    QCOMPARE(s.onSurface, text);
    QCOMPARE(s.surfaceContainerHighest, raised);
    QCOMPARE(s.outline, line);
    // One line colour serves outline, outlineVariant and the divider, so a change to it has to
    // reach all three.
    QCOMPARE(s.outlineVariant, line);
    QCOMPARE(theme.scaffoldBackground(), page);
    QCOMPARE(theme.dividerColor(), line);

    const QPalette palette = theme.palette();
    // The window takes the page colour, not the surface colour, so plain widgets blend with the
    // scaffold behind them.
    QCOMPARE(palette.color(QPalette::Window), page);
    QCOMPARE(palette.color(QPalette::WindowText), text);
    QCOMPARE(palette.color(QPalette::Highlight), rgba(0xFF1A5CFF));
}

void TestTheme::derivedRoles_data() {
    QTest::addColumn<Brightness>("brightness");
    QTest::addColumn<QString>("role");
    QTest::addColumn<QColor>("expected");

    // Reference values from @material/material-color-utilities 0.3.0 for seed #1A5CFF, read through
    // its TonalPalette (hue 274.67; primary chroma 36, secondary 16, tertiary hue + 60 chroma 24,
    // neutral 6, neutral variant 8) and through MaterialDynamicColors on SchemeTonalSpot, which agree.
    QTest::newRow("light onPrimary = P100") << Brightness::Light << "onPrimary" << rgba(0xFFFFFFFF);
    // Row names end in palette and tone: P90 is the primary palette at tone 90. The same role
    // takes another tone in dark, where primaryContainer is P30.
    QTest::newRow("light primaryContainer = P90")
        << Brightness::Light << "primaryContainer" << rgba(0xFFDCE1FF);
    QTest::newRow("light secondary = S40") << Brightness::Light << "secondary" << rgba(0xFF595D72);
    QTest::newRow("light tertiary = T40") << Brightness::Light << "tertiary" << rgba(0xFF75546F);
    QTest::newRow("light surfaceContainerLow = N96")
        << Brightness::Light << "surfaceContainerLow" << rgba(0xFFF4F3FA);
    QTest::newRow("light inverseSurface = N20") << Brightness::Light << "inverseSurface" << rgba(0xFF2F3036);
    QTest::newRow("dark onPrimary = P20") << Brightness::Dark << "onPrimary" << rgba(0xFF1D2D61);
    QTest::newRow("dark primaryContainer = P30")
        << Brightness::Dark << "primaryContainer" << rgba(0xFF354479);
    QTest::newRow("dark secondaryContainer = S30")
        << Brightness::Dark << "secondaryContainer" << rgba(0xFF424659);
    QTest::newRow("dark surfaceContainer = N12")
        << Brightness::Dark << "surfaceContainer" << rgba(0xFF1E1F25);
    QTest::newRow("dark onSurfaceVariant = NV80")
        << Brightness::Dark << "onSurfaceVariant" << rgba(0xFFC6C5D0);
    QTest::newRow("dark inversePrimary = P40") << Brightness::Dark << "inversePrimary" << rgba(0xFF4D5C92);
}

// Roles the brand leaves alone keep Material's derivation from the seed.
void TestTheme::derivedRoles() {
    QFETCH(Brightness, brightness);
    QFETCH(QString, role);
    QFETCH(QColor, expected);

    // Maps a row's role name to a pointer to the ColorScheme field, so one test body can read
    // whichever field the row names. A new role in the table needs an entry here as well.
    const QHash<QString, QColor ColorScheme::*> roles{
        {"onPrimary", &ColorScheme::onPrimary},
        {"primaryContainer", &ColorScheme::primaryContainer},
        {"secondary", &ColorScheme::secondary},
        {"secondaryContainer", &ColorScheme::secondaryContainer},
        {"tertiary", &ColorScheme::tertiary},
        {"surfaceContainer", &ColorScheme::surfaceContainer},
        {"surfaceContainerLow", &ColorScheme::surfaceContainerLow},
        {"onSurfaceVariant", &ColorScheme::onSurfaceVariant},
        {"inverseSurface", &ColorScheme::inverseSurface},
        {"inversePrimary", &ColorScheme::inversePrimary},
    };
    // For an unknown name, value() would return a null member pointer, and applying it is
    // undefined. QVERIFY leaves the function before that can happen.
    QVERIFY(roles.contains(role));
    // The temporary theme lives until the end of the full expression, so the scheme is still valid
    // while it is compared.
    QCOMPARE(themeFor(brightness).scheme().*roles.value(role), expected);
}

void TestTheme::typeScale_data() {
    QTest::addColumn<TextRole>("role");
    QTest::addColumn<qreal>("size");
    QTest::addColumn<int>("weight");
    QTest::addColumn<qreal>("letterSpacing");
    QTest::addColumn<qreal>("lineHeight");
    QTest::addColumn<bool>("muted");

    // Line height is a multiple of the font size, not a pixel count.
    QTest::newRow("display large") << TextRole::DisplayLarge << 44.0 << 800 << -1.4 << 1.08 << false;
    QTest::newRow("headline small") << TextRole::HeadlineSmall << 21.0 << 700 << -0.2 << 1.3 << false;
    QTest::newRow("title medium") << TextRole::TitleMedium << 15.5 << 600 << 0.15 << 1.4 << false;
    QTest::newRow("body large") << TextRole::BodyLarge << 16.0 << 400 << 0.5 << 1.8 << false;
    QTest::newRow("body medium") << TextRole::BodyMedium << 14.0 << 400 << 0.25 << 1.55 << false;
    QTest::newRow("body small") << TextRole::BodySmall << 12.5 << 400 << 0.4 << 1.45 << true;
    // The ratio 20/14 belongs to a 14 px size but is kept at 13.5 px, giving a line of about 19.3
    // px.
    QTest::newRow("label large") << TextRole::LabelLarge << 13.5 << 700 << 0.1 << 20.0 / 14 << false;
    QTest::newRow("label medium") << TextRole::LabelMedium << 11.5 << 700 << 0.2 << 16.0 / 12 << true;
    // Not replaced: Material's own.
    QTest::newRow("display small") << TextRole::DisplaySmall << 36.0 << 400 << 0.0 << 44.0 / 36 << false;
    QTest::newRow("label small") << TextRole::LabelSmall << 11.0 << 500 << 0.5 << 16.0 / 11 << false;
}

// The given values, and Material's where a role leaves one open; colours by brightness.
void TestTheme::typeScale() {
    QFETCH(TextRole, role);
    QFETCH(qreal, size);
    QFETCH(int, weight);
    QFETCH(qreal, letterSpacing);
    QFETCH(qreal, lineHeight);
    QFETCH(bool, muted);

    // The list holds both themes for the length of the loop, so the style references taken from
    // them stay valid.
    for (const AppTheme &theme : {AppTheme::light(), AppTheme::dark()}) {
        const TextStyle &style = theme.textStyle(role);
        QCOMPARE(style.fontSize, size);
        QCOMPARE(style.weight, weight);
        QCOMPARE(style.letterSpacing, letterSpacing);
        QCOMPARE(style.lineHeight, lineHeight);
        // Muted roles are compared with the theme's own muted colour, so the row holds for light
        // and dark without a colour column.
        QCOMPARE(style.color, muted ? theme.colors().mutedText : theme.colors().text);
        QCOMPARE(style.font.weight(), QFont::Weight(weight));
        // Spacing of -1.4 is -89.6 steps of 1/64. It is stored as -89 or -90 steps, and either is
        // less than one step away.
        QVERIFY(qAbs(style.font.letterSpacing() - letterSpacing) <= 1.0 / 64); // QFont keeps 1/64 px
        QCOMPARE(style.font.letterSpacingType(), QFont::AbsoluteSpacing);
        // Offscreen runs at 96 logical dpi: a point is 4/3 of a logical pixel.
        QCOMPARE(style.font.pointSizeF(), size * 0.75);
    }
}

void TestTheme::textScaleAppliesToEveryRole_data() {
    QTest::addColumn<qreal>("scale");
    QTest::newRow("smallest the root view allows") << 0.85;
    QTest::newRow("large") << 1.12;
    QTest::newRow("largest the root view allows") << 1.3;
}

void TestTheme::textScaleAppliesToEveryRole() {
    QFETCH(qreal, scale);
    for (Brightness brightness : {Brightness::Light, Brightness::Dark}) {
        const AppTheme base = themeFor(brightness);
        const AppTheme scaled = themeFor(brightness, scale);
        // Checks that the factor arrives unclamped at both ends of the table, 0.85 and 1.3.
        QCOMPARE(scaled.textScale(), scale);
        for (TextRole role : allRoles) {
            const TextStyle &a = base.textStyle(role);
            const TextStyle &b = scaled.textStyle(role);
            // QVERIFY2 prints this on failure. The role's number is the only hint at which pass of
            // the inner loop went wrong, as the row name gives just the scale.
            const QByteArray where = QByteArray::number(int(role));
            // Scaled values are products of floating-point numbers, so they are compared with a
            // relative tolerance instead of bit by bit.
            QVERIFY2(qFuzzyCompare(b.fontSize, a.fontSize * scale), where);
            QVERIFY2(qFuzzyCompare(b.font.pointSizeF(), a.font.pointSizeF() * scale), where);
            QVERIFY2(qFuzzyCompare(b.lineHeightPx(), a.lineHeightPx() * scale), where);
            // A relative comparison leaves no tolerance around zero, and display small has a
            // spacing of 0.0. Adding 1 to both sides moves the values away from zero.
            QVERIFY2(qFuzzyCompare(1 + b.letterSpacing, 1 + a.letterSpacing * scale), where);
            // The ratio must stay as it is, or lines would grow twice. Body medium at 1.3 goes
            // from 14 to 18.2 px, and 18.2 * 1.55 = 28.21 px is already 1.3 times the old 21.7.
            QCOMPARE(b.lineHeight, a.lineHeight);
            QCOMPARE(b.weight, a.weight);
            QCOMPARE(b.color, a.color);
        }
    }
}

// The platform's interface font leads, then the fallback list in its order; every role uses them.
void TestTheme::fontFamilies() {
    // The comparison is sensitive to order, and so is the result on screen: Qt takes a glyph from
    // the first family in the list that has it.
    const QStringList expectedFallbacks{
        "Segoe UI",  "Microsoft YaHei UI",   "PingFang SC",  "Noto Sans SC", "Noto Sans Arabic",
        "Geeza Pro", "Noto Sans Devanagari", "Yu Gothic UI", "Malgun Gothic"};
    QCOMPARE(AppTheme::fontFallbacks(), expectedFallbacks);

    const AppTheme theme = AppTheme::light();
    const QStringList families = theme.fontFamilies();
    // Asked for at run time, so the test holds on each platform whatever its interface font is
    // called.
    const QString platformFamily = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    QCOMPARE(families.first(), platformFamily);
    // Compares the last nine entries, so further families may stand between the platform font and
    // the fallbacks without failing.
    QCOMPARE(families.mid(families.size() - expectedFallbacks.size()), expectedFallbacks);
    for (TextRole role : allRoles)
        QCOMPARE(theme.font(role).families(), families);
}

void TestTheme::components_data() {
    QTest::addColumn<Brightness>("brightness");
    QTest::addColumn<QColor>("noticeBackground");
    QTest::addColumn<QColor>("noticeText");
    QTest::addColumn<QColor>("switchTrackOff");
    QTest::addColumn<QColor>("inputFill");
    QTest::addColumn<QColor>("chip");
    QTest::addColumn<bool>("darkStatusBarIcons");

    // Notice text is the page colour of the same brightness, and the dark notice background equals
    // the dark text colour 0xFFEAF2FF.
    QTest::newRow("light") << Brightness::Light << rgba(0xFF08192F) << rgba(0xFFF3F7FD) << rgba(0xFFD8E2EF)
                           << rgba(0xFFFFFFFF) << rgba(0xFFF0F5FD) << true;
    QTest::newRow("dark") << Brightness::Dark << rgba(0xFFEAF2FF) << rgba(0xFF070F1D) << rgba(0xFF2A3950)
                          << rgba(0xFF152238) << rgba(0xFF182740) << false;
}

void TestTheme::components() {
    QFETCH(Brightness, brightness);
    QFETCH(QColor, noticeBackground);
    QFETCH(QColor, noticeText);
    QFETCH(QColor, switchTrackOff);
    QFETCH(QColor, inputFill);
    QFETCH(QColor, chip);
    QFETCH(bool, darkStatusBarIcons);

    const AppTheme theme = themeFor(brightness);
    // Comparing with these tokens checks that a component is wired to the right one. The literal
    // colours in the table pin the values themselves.
    const ThemePalette &c = theme.colors();

    // Brief notices invert the page: dark navy with near-white text on light, the reverse on dark.
    QCOMPARE(theme.notice().background, noticeBackground);
    QCOMPARE(theme.notice().textColor, noticeText);
    QCOMPARE(theme.notice().radius, 14.0);
    QCOMPARE(theme.notice().textRole, TextRole::BodyMedium);
    QVERIFY(theme.notice().floating);

    const InputFieldStyle &in = theme.inputField();
    QCOMPARE(in.fillColor, inputFill);
    QCOMPARE(in.focusedBorder.color, rgba(0xFF1A5CFF));
    // The focused border is wider than the 1.0 of the resting ones but keeps their radius of 16,
    // so the field's outline does not change shape on focus.
    QCOMPARE(in.focusedBorder.width, 1.6);
    QCOMPARE(in.focusedBorder.radius, 16.0);
    for (const InputBorder &border : {in.border, in.enabledBorder}) {
        QCOMPARE(border.color, c.line);
        QCOMPARE(border.width, 1.0);
        QCOMPARE(border.radius, 16.0);
    }
    // QMarginsF takes left, top, right, bottom: 18 at the sides, 15 above and below.
    QCOMPARE(in.contentPadding, QMarginsF(18, 15, 18, 15));
    QCOMPARE(in.hintColor, c.mutedText);
    QCOMPARE(in.prefixIconColor, c.mutedText);
    QCOMPARE(in.suffixIconColor, c.mutedText);

    QCOMPARE(theme.switchStyle().unselectedTrack, switchTrackOff);
    QCOMPARE(theme.switchStyle().selectedTrack, rgba(0xFF1A5CFF));
    QCOMPARE(theme.switchStyle().selectedThumb, QColor(Qt::white));

    QCOMPARE(theme.chip().background, chip);
    QCOMPARE(theme.chip().radius, 30.0);
    QCOMPARE(theme.card().color, c.surface);
    QCOMPARE(theme.card().radius, 22.0);
    QCOMPARE(theme.dialog().background, c.surface);
    QCOMPARE(theme.dialog().radius, 24.0);
    QCOMPARE(theme.bottomSheet().background, c.pageBackground);
    QCOMPARE(theme.bottomSheet().topRadius, 28.0);
    // The sheet is rounded at the top alone; its lower corners stay square.
    QCOMPARE(theme.bottomSheet().bottomRadius, 0.0);
    QCOMPARE(theme.topBar().background, c.pageBackground);
    QCOMPARE(theme.topBar().iconColor, c.text);
    // Dark icons go with the light bar, so the flag is the opposite of the theme's own darkness.
    QCOMPARE(theme.topBar().darkStatusBarIcons, darkStatusBarIcons);
}

void TestTheme::softShadow() {
    const QList<BoxShadow> light = AppTheme::softShadow(Brightness::Light);
    const QList<BoxShadow> dark = AppTheme::softShadow(Brightness::Dark);
    // The size is checked before first() is called, because first() must not be used on an empty
    // list.
    QCOMPARE(light.size(), 1);
    QCOMPARE(dark.size(), 1);
    for (const BoxShadow &shadow : {light.first(), dark.first()}) {
        QCOMPARE(shadow.offset, QPointF(0, 12));
        QCOMPARE(shadow.blurRadius, 30.0);
        QCOMPARE(shadow.spreadRadius, 0.0);
    }
    QCOMPARE(light.first().color, rgba(0x140B2A5B));
    // rgb() reports the colour as opaque, so this line compares the hue alone and the alpha gets
    // its own check. 0.3 * 255 is 76.5, rounded up to 77.
    QCOMPARE(dark.first().color.rgb(), qRgb(0, 0, 0));
    QCOMPARE(dark.first().color.alpha(), 77); // 30 %
    // A theme gives the shadow of its own brightness.
    QCOMPARE(AppTheme::dark().softShadow(), dark);
    QCOMPARE(AppTheme::light().softShadow(), light);
}

// The painted shadow: offset downwards, fading out, and free of seams between its pieces.
void TestTheme::paintedSoftShadow() {
    // An alpha of 200, well above the 20 and 77 of the real themes, spreads the fade over many
    // levels, so a seam or a lopsided edge exceeds the tolerance of 1.
    const BoxShadow shadow{QPointF(0, 12), 30, 0, QColor(0, 0, 0, 200)};
    // The card covers x 100 to 500 and y 100 to 340, and its shadow is shifted to y 112 to 352.
    // QRectF's right and bottom are the first coordinates outside, so the last column inside is
    // 499, the mirror of column 100.
    const QRectF card(100, 100, 400, 240);
    QImage image(600, 500, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is read.
        QPainter p(&image);
        paintBoxShadow(&p, card, 22, shadow);
    }
    // pixel() undoes the premultiplication, and for a black shadow on a transparent image the
    // alpha is the whole result.
    const auto alphaAt = [&](int x, int y) { return qAlpha(image.pixel(x, y)); };

    QVERIFY(qAbs(alphaAt(300, 240) - 200) <= 2); // full strength under the card
    // y 352 lies right on the lower edge of the shifted shadow, while y 88 lies 24 px outside its
    // upper edge at 112, hence the clear gap of over 20.
    QVERIFY(alphaAt(300, card.bottom() + 12) > alphaAt(300, card.top() - 12) + 20); // falls downwards
    QCOMPARE(alphaAt(300, 10), 0);                                                  // gone beyond the blur
    QCOMPARE(alphaAt(10, 240), 0);
    // Left and right edges mirror each other.
    for (int d = 0; d < 50; d += 7)
        QVERIFY(qAbs(alphaAt(int(card.left()) - d, 240) - alphaAt(int(card.right()) - 1 + d, 240)) <= 1);
    // Along the bottom edge, away from the corners, the shadow is the same everywhere.
    for (int y : {int(card.bottom()), int(card.bottom()) + 10, int(card.bottom()) + 25}) {
        // Taken at x 300, the middle of the card, and used as the yardstick for the rest of the
        // row.
        const int reference = alphaAt(300, y);
        // Without this, a row with no shadow at all would pass as perfectly even.
        QVERIFY(reference > 0);
        // Stays 100 px away from both corners, where the blur of 30 no longer bends the edge.
        for (int x = 200; x <= 400; x += 5)
            QVERIFY2(qAbs(alphaAt(x, y) - reference) <= 1, qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
    }

    // A box too small for nine pieces still gets a centred, offset shadow.
    QImage small(200, 200, QImage::Format_ARGB32_Premultiplied);
    small.fill(Qt::transparent);
    {
        QPainter p(&small);
        // The box is 20 px wide against a blur of 30, so its corners overlap and leave no straight
        // stretch between them.
        paintBoxShadow(&p, QRectF(90, 80, 20, 20), 6, shadow);
    }
    QVERIFY(qAlpha(small.pixel(100, 100)) > 0);
    // Pixels 70 and 129 have their centres at 70.5 and 129.5, each 29.5 from the box's middle at x
    // 100. Row 102 is the middle of the shifted box: 80 + 10 + 12.
    QVERIFY(qAbs(qAlpha(small.pixel(70, 102)) - qAlpha(small.pixel(129, 102))) <= 1);
}

void TestTheme::paintedSwitch_data() {
    QTest::addColumn<Brightness>("brightness");
    QTest::newRow("light") << Brightness::Light;
    QTest::newRow("dark") << Brightness::Dark;
}

void TestTheme::paintedSwitch() {
    QFETCH(Brightness, brightness);
    const AppTheme theme = themeFor(brightness);
    const QRectF rect(0, 0, 60, 40); // track 52 x 32 centred: x 4..56, y 4..36
    const QColor page = theme.colors().pageBackground;

    // Both images start from the page colour, so the two states are drawn under equal conditions.
    QImage off = canvas(rect.size().toSize(), page);
    QImage on = canvas(rect.size().toSize(), page);
    {
        QPainter p(&off);
        theme.paintSwitch(&p, rect, false);
    }
    {
        QPainter p(&on);
        theme.paintSwitch(&p, rect, true);
    }
    // Unselected: thumb at the start, the track's own colour towards the end.
    QCOMPARE(off.pixelColor(44, 20), theme.switchStyle().unselectedTrack);
    // x 20 is 16 px, half the track's height, from the track's start at 4. The track sample at x
    // 44 is 24 px further on, clear of the thumb.
    QCOMPARE(off.pixelColor(20, 20), theme.switchStyle().unselectedThumb);
    // Selected: brand-blue track, white thumb at the end.
    QCOMPARE(on.pixelColor(16, 20), rgba(0xFF1A5CFF));
    // The selected positions mirror the unselected ones around the middle at x 30: 20 becomes 40
    // and 44 becomes 16.
    QCOMPARE(on.pixelColor(40, 20), QColor(Qt::white));
}

void TestTheme::styleSheetsParseAndApply_data() {
    QTest::addColumn<Brightness>("brightness");
    QTest::newRow("light") << Brightness::Light;
    QTest::newRow("dark") << Brightness::Dark;
}

// Every piece must be valid style sheet (Qt only warns on a bad one) and reach the controls.
void TestTheme::styleSheetsParseAndApply() {
    QFETCH(Brightness, brightness);
    // A scale of 1.12 gives fractional sizes, such as 15.68 px for body medium, so the sheets are
    // built from a theme without round numbers.
    const AppTheme theme = themeFor(brightness, 1.12);
    // Must come before setStyleSheet, since a warning printed earlier would not fail the test. The
    // pattern accepts both spellings.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("stylesheet|style sheet"),
                                            QRegularExpression::CaseInsensitiveOption));

    QWidget window;
    window.setPalette(theme.palette());
    // The pieces are joined into one sheet, so they must also parse next to each other. Of the
    // object names used here the window contains just "card"; the dialog, sheet, chip and notice
    // rules are parsed without a widget to match.
    window.setStyleSheet(theme.applicationStyleSheet() + theme.cardStyleSheet("#card") +
                         theme.dialogStyleSheet("#dialog") + theme.bottomSheetStyleSheet("#sheet") +
                         theme.chipStyleSheet("#chip") + theme.noticeStyleSheet("#notice") +
                         theme.dividerStyleSheet());
    window.resize(400, 330);
    // The widgets below are children of the window, which deletes them when it goes out of scope.
    auto *focused = new QLineEdit(&window);
    focused->setGeometry(10, 10, 300, 56);
    auto *unfocused = new QLineEdit(&window);
    unfocused->setGeometry(10, 76, 300, 56);
    auto *button = new QPushButton(QStringLiteral("OK"), &window);
    button->setGeometry(10, 142, 120, 40);
    auto *card = new QWidget(&window);
    // Must equal the name in the "#card" selector, or the card rule does not match.
    card->setObjectName("card");
    // Makes a plain QWidget paint the background given by its style sheet.
    card->setAttribute(Qt::WA_StyledBackground);
    card->setGeometry(10, 200, 200, 100);
    window.show();
    // The order matters: the window has to be exposed and active before a child can hold the
    // keyboard focus.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    focused->setFocus();
    // Focus may arrive through the event loop, so this waits. The picture must be taken afterwards
    // to show the focused border.
    QTRY_VERIFY(focused->hasFocus());

    const QImage shot = window.grab().toImage();
    QCOMPARE(shot.pixelColor(150, 38), theme.inputField().fillColor);
    QCOMPARE(shot.pixelColor(10, 38), theme.inputField().focusedBorder.color);
    // The focused field starts at x 10, and its 1.6 px border fills two columns, 10 and 11. The
    // sample row 38 is the field's middle, away from the rounded corners.
    QCOMPARE(shot.pixelColor(11, 38), theme.inputField().focusedBorder.color);
    QCOMPARE(shot.pixelColor(10, 104), theme.inputField().enabledBorder.color);
    // The resting border is one pixel wide: column 10 is line colour, column 11 already fill. Row
    // 104 is the middle of the second field, 76 + 28.
    QCOMPARE(shot.pixelColor(11, 104), theme.inputField().fillColor);
    // x 30 is inside the button but left of its centred label, so no glyph covers the sample.
    QCOMPARE(shot.pixelColor(30, 162), theme.scheme().surfaceContainerLow);
    QCOMPARE(shot.pixelColor(110, 250), theme.card().color);
}

// Widgets and fonts need the application object this main function creates. The moc file is
// included below because a Q_OBJECT class is defined in this source file itself.
QTEST_MAIN(TestTheme)
#include "tst_theme.moc"
