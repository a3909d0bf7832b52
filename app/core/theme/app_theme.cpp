/*
 * Turns a brightness and a text scale into a complete theme, then hands that theme out as a
 * QPalette, as Qt style sheets and as painting routines. Building starts from a fixed palette,
 * lays parts of it over the generated Material colours, merges two type-scale tables into fonts
 * and derives the component styles from the results. The order of those steps matters, because
 * later styles read colours and text styles stored by earlier ones. The palette, style-sheet and
 * painting methods are const and read the same stored styles, so a styled widget and a painted one
 * take their colours and radii from one place. Filled boxes are drawn through one shared routine
 * that also handles borders.
 */
#include "app_theme.h"

#include "generated_colors.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace {

// Goes through fromRgba() because QColor's constructor from a QRgb ignores the alpha byte. The
// light shadow colour 0x140B2A5B depends on this: its alpha 0x14 is 20 of 255, about 8 %.
QColor argb(QRgb value) {
    return QColor::fromRgba(value);
}

// Copies role by role, so a role added to ColorScheme must be added here as well, or it keeps
// whatever default ColorScheme gives it. build() replaces some of these values afterwards.
ColorScheme fromGenerated(const generated_colors::Scheme &g) {
    ColorScheme s;
    s.primary = argb(g.primary);
    s.onPrimary = argb(g.onPrimary);
    s.primaryContainer = argb(g.primaryContainer);
    s.onPrimaryContainer = argb(g.onPrimaryContainer);
    s.primaryFixed = argb(g.primaryFixed);
    s.primaryFixedDim = argb(g.primaryFixedDim);
    s.onPrimaryFixed = argb(g.onPrimaryFixed);
    s.onPrimaryFixedVariant = argb(g.onPrimaryFixedVariant);
    s.inversePrimary = argb(g.inversePrimary);
    s.secondary = argb(g.secondary);
    s.onSecondary = argb(g.onSecondary);
    s.secondaryContainer = argb(g.secondaryContainer);
    s.onSecondaryContainer = argb(g.onSecondaryContainer);
    s.secondaryFixed = argb(g.secondaryFixed);
    s.secondaryFixedDim = argb(g.secondaryFixedDim);
    s.onSecondaryFixed = argb(g.onSecondaryFixed);
    s.onSecondaryFixedVariant = argb(g.onSecondaryFixedVariant);
    s.tertiary = argb(g.tertiary);
    s.onTertiary = argb(g.onTertiary);
    s.tertiaryContainer = argb(g.tertiaryContainer);
    s.onTertiaryContainer = argb(g.onTertiaryContainer);
    s.tertiaryFixed = argb(g.tertiaryFixed);
    s.tertiaryFixedDim = argb(g.tertiaryFixedDim);
    s.onTertiaryFixed = argb(g.onTertiaryFixed);
    s.onTertiaryFixedVariant = argb(g.onTertiaryFixedVariant);
    s.error = argb(g.error);
    s.onError = argb(g.onError);
    s.errorContainer = argb(g.errorContainer);
    s.onErrorContainer = argb(g.onErrorContainer);
    s.surface = argb(g.surface);
    s.onSurface = argb(g.onSurface);
    s.surfaceDim = argb(g.surfaceDim);
    s.surfaceBright = argb(g.surfaceBright);
    s.surfaceContainerLowest = argb(g.surfaceContainerLowest);
    s.surfaceContainerLow = argb(g.surfaceContainerLow);
    s.surfaceContainer = argb(g.surfaceContainer);
    s.surfaceContainerHigh = argb(g.surfaceContainerHigh);
    s.surfaceContainerHighest = argb(g.surfaceContainerHighest);
    s.onSurfaceVariant = argb(g.onSurfaceVariant);
    s.outline = argb(g.outline);
    s.outlineVariant = argb(g.outlineVariant);
    s.inverseSurface = argb(g.inverseSurface);
    s.onInverseSurface = argb(g.onInverseSurface);
    s.surfaceTint = argb(g.surfaceTint);
    s.shadow = argb(g.shadow);
    s.scrim = argb(g.scrim);
    return s;
}

// One role of the type scale before scaling; a negative value means "the design language's".
struct RoleMetrics {
    // In logical pixels at text scale 1; build() multiplies it by the text scale and converts it
    // to points.
    qreal size;
    int weight;
    // Absolute pixels, not a fraction of the size, so build() has to scale it together with the
    // size to keep the text's proportions.
    qreal letterSpacing;
    // A factor of the size, so it is never multiplied by the text scale: the line grows with the
    // size already.
    qreal lineHeight;
    // Selects the palette's muted text colour instead of the normal one. build() reads it from the
    // app's table only; the value in the Material table has no effect.
    bool muted;
};

// Material 3's own type scale: size, weight, tracking and line height (as a factor of the size).
constexpr RoleMetrics materialDefaults[textRoleCount] = {
    {57, 400, -0.25, 64.0 / 57, false}, // display large
    {45, 400, 0, 52.0 / 45, false},     // display medium
    {36, 400, 0, 44.0 / 36, false},     // display small
    {32, 400, 0, 40.0 / 32, false},     // headline large
    {28, 400, 0, 36.0 / 28, false},     // headline medium
    {24, 400, 0, 32.0 / 24, false},     // headline small
    {22, 400, 0, 28.0 / 22, false},     // title large
    {16, 500, 0.15, 24.0 / 16, false},  // title medium
    {14, 500, 0.1, 20.0 / 14, false},   // title small
    {16, 400, 0.5, 24.0 / 16, false},   // body large
    {14, 400, 0.25, 20.0 / 14, false},  // body medium
    {12, 400, 0.4, 16.0 / 12, false},   // body small
    {14, 500, 0.1, 20.0 / 14, false},   // label large
    {12, 500, 0.5, 16.0 / 12, false},   // label medium
    {11, 500, 0.5, 16.0 / 11, false},   // label small
};

// Lies far below any real measure because small negative letter spacings such as -1.4 are genuine
// values, so a test for "below zero" would not do. It is matched by exact equality, which holds
// because the table entries are copies of this constant. Weights use a different mark: any
// negative weight keeps Material's.
constexpr qreal keep = -1000; // "keep Material's value" in the table below

// The app's type scale; display small and label small are Material's.
constexpr RoleMetrics appScale[textRoleCount] = {
    {44, 800, -1.4, 1.08, false},  // display large
    {36, 800, -1.0, 1.12, false},  // display medium
    {keep, -1, keep, keep, false}, // display small
    {30, 800, -0.6, 1.18, false},  // headline large
    {25, 800, -0.4, 1.24, false},  // headline medium
    {21, 700, -0.2, 1.3, false},   // headline small
    {18, 700, keep, 1.35, false},  // title large
    {15.5, 600, keep, 1.4, false}, // title medium
    {13, 700, 0.1, 1.4, false},    // title small
    {16, 400, keep, 1.8, false},   // body large
    {14, -1, keep, 1.55, false},   // body medium
    {12.5, -1, keep, 1.45, true},  // body small
    {13.5, 700, 0.1, keep, false}, // label large
    {11.5, 700, 0.2, keep, true},  // label medium
    {keep, -1, keep, keep, false}, // label small
};

// Logical pixels to points for QFont, which takes fractional sizes only in points.
qreal pixelsToPoints(qreal px) {
    // Stands in when there is no application object or no screen. At 96 dpi, 16 px become 16 * 72
    // / 96 = 12 pt.
    qreal dpi = 96;
    if (qGuiApp) {
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            dpi = screen->logicalDotsPerInch();
    }
    return px * 72.0 / dpi;
}

// Opaque colours come out as "#rrggbb"; translucent ones need the rgba() form, because HexRgb
// would drop the alpha. The alpha is written as a fraction with three significant digits.
QString rgbaCss(const QColor &c) {
    if (c.alpha() == 255)
        return c.name(QColor::HexRgb);
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue())
        .arg(QString::number(c.alphaF(), 'g', 3));
}

// Multiplies the alpha the colour already has instead of replacing it: a colour at 0.5 taken at
// 0.38 ends at 0.19. An opaque colour simply gets the given opacity.
QColor withOpacity(QColor c, qreal opacity) {
    c.setAlphaF(c.alphaF() * opacity);
    return c;
}

// A colour laid over another at the given opacity: how Material's state layers come out.
QColor over(const QColor &base, const QColor &layer, qreal opacity) {
    // Linear blend per channel, rounded to the nearest integer: base 200 and layer 100 at 0.08
    // give 192. The result keeps the base's alpha, so an opaque base stays opaque, and the layer's
    // own alpha plays no part.
    const auto mix = [&](int b, int l) { return int(std::lround(b + (l - b) * opacity)); };
    return QColor(mix(base.red(), layer.red()), mix(base.green(), layer.green()),
                  mix(base.blue(), layer.blue()), base.alpha());
}

// Four significant digits keep fractional widths short. The 'g' format changes to exponent
// notation from 10000 up, which is no usable style-sheet length, so values must stay below that.
QString px(qreal value) {
    return QString::number(value, 'g', 4) + QStringLiteral("px");
}

// QFont size as a style-sheet font-size: style sheets take fractional sizes only in points.
QString fontCss(const TextStyle &style) {
    // Relies on the font having been sized in points, as build() does; pointSizeF() answers -1 for
    // a font sized in pixels. Only size and weight are written, so family and letter spacing do
    // not travel through the style sheet.
    return QStringLiteral("font-size: %1pt; font-weight: %2;")
        .arg(QString::number(style.font.pointSizeF(), 'g', 4))
        .arg(style.weight);
}

} // namespace

// Each pair below gives the dark value first and the light one second. The brand blue and the
// error colour are the same in both.
ThemePalette ThemePalette::forBrightness(Brightness brightness) {
    const bool dark = brightness == Brightness::Dark;
    ThemePalette p;
    p.brandBlue = argb(0xFF1A5CFF);
    p.pageBackground = argb(dark ? 0xFF070F1D : 0xFFF3F7FD);
    p.surface = argb(dark ? 0xFF101B2E : 0xFFFFFFFF);
    p.text = argb(dark ? 0xFFEAF2FF : 0xFF08192F);
    p.mutedText = argb(dark ? 0xFF93A4BD : 0xFF65758C);
    p.line = argb(dark ? 0xFF20304A : 0xFFE3EBF7);
    p.raisedSurface = argb(dark ? 0xFF182740 : 0xFFEDF3FC);
    p.inputFill = argb(dark ? 0xFF152238 : 0xFFFFFFFF);
    p.chip = argb(dark ? 0xFF182740 : 0xFFF0F5FD);
    p.switchTrackOff = argb(dark ? 0xFF2A3950 : 0xFFD8E2EF);
    p.error = argb(0xFFE5484D);
    return p;
}

AppTheme AppTheme::light(qreal textScale) {
    return build(Brightness::Light, textScale);
}

AppTheme AppTheme::dark(qreal textScale) {
    return build(Brightness::Dark, textScale);
}

QList<BoxShadow> AppTheme::softShadow(Brightness brightness) {
    // The dark page needs a much stronger shadow to show at all: alpha 77 against 20 on the light
    // page.
    const QColor color = brightness == Brightness::Dark
                             ? QColor::fromRgba(qRgba(0, 0, 0, 77)) // black at 30 %
                             : argb(0x140B2A5B);
    return {BoxShadow{QPointF(0, 12), 30, 0, color}};
}

const QStringList &AppTheme::fontFallbacks() {
    // Built on the first call and kept for the rest of the run, so the returned reference stays
    // valid. The order is the order of preference: earlier families are tried first for a missing
    // glyph.
    static const QStringList families{
        QStringLiteral("Segoe UI"),
        QStringLiteral("Microsoft YaHei UI"),
        QStringLiteral("PingFang SC"),
        QStringLiteral("Noto Sans SC"),
        QStringLiteral("Noto Sans Arabic"),
        QStringLiteral("Geeza Pro"),
        QStringLiteral("Noto Sans Devanagari"),
        QStringLiteral("Yu Gothic UI"),
        QStringLiteral("Malgun Gothic"),
    };
    return families;
}

// Takes a snapshot: the application font's families and the primary screen's dpi are read here and
// stored in the fonts. A later change of either, or of the text scale, reaches the interface only
// through a newly built theme.
AppTheme AppTheme::build(Brightness brightness, qreal textScale) {
    AppTheme t;
    t.m_brightness = brightness;
    t.m_textScale = textScale;
    const bool dark = brightness == Brightness::Dark;
    const ThemePalette c = ThemePalette::forBrightness(brightness);
    t.m_colors = c;

    // Colour roles: Material's derivation from the seed, then the brand's own choices on top.
    ColorScheme s = fromGenerated(dark ? generated_colors::dark : generated_colors::light);
    // Only the roles assigned here leave the generated scheme. The others, such as onPrimary and
    // surfaceContainerLow, keep the generated values, so a change of a brand colour does not adapt
    // its partner roles. Everything that reads the scheme below, the switch for instance, must
    // come after these lines.
    s.primary = c.brandBlue;
    s.surface = c.surface;
    s.error = c.error;
    s.onSurface = c.text;
    s.surfaceContainerHighest = c.raisedSurface;
    s.outline = c.line;
    s.outlineVariant = c.line;
    t.m_scheme = s;

    // Fonts: no family of our own first, so the application's interface font leads (the platform's,
    // unless the packaged fonts replaced it where the platform has no fixed one) and the list fills in
    // the scripts it lacks.
    t.m_families.clear();
    // QGuiApplication::font() is meaningful only with an application object; without one the list
    // starts directly with the fallbacks.
    if (qGuiApp)
        t.m_families.append(QGuiApplication::font().families());
    for (const QString &family : fontFallbacks()) {
        // A fallback that the application font already names keeps its earlier, leading place and
        // is not listed twice.
        if (!t.m_families.contains(family))
            t.m_families.append(family);
    }

    // Merges the two tables by position, so both must list the roles in the order of TextRole; a
    // row added or moved in one has to be added or moved in the other. Index 7, title medium, at
    // text scale 1.2: size 15.5 * 1.2 = 18.6 px, weight 600, letter spacing kept from Material as
    // 0.15 * 1.2 = 0.18 px, line height 1.4 unscaled.
    for (int i = 0; i < textRoleCount; ++i) {
        const RoleMetrics &m = materialDefaults[i];
        const RoleMetrics &a = appScale[i];
        TextStyle &style = t.m_text[size_t(i)];
        const qreal size = a.size == keep ? m.size : a.size;
        style.fontSize = size * textScale;
        style.weight = a.weight < 0 ? m.weight : a.weight;
        style.letterSpacing = (a.letterSpacing == keep ? m.letterSpacing : a.letterSpacing) * textScale;
        style.lineHeight = a.lineHeight == keep ? m.lineHeight : a.lineHeight;
        style.color = a.muted ? c.mutedText : c.text;
        QFont font;
        font.setFamilies(t.m_families);
        // QFont accepts only point sizes above zero, so the text scale must be positive. The 18.6
        // px above become 13.95 pt at 96 dpi.
        font.setPointSizeF(pixelsToPoints(style.fontSize));
        font.setWeight(QFont::Weight(style.weight));
        // AbsoluteSpacing counts in pixels, which is why the scaled pixel value goes in without
        // conversion to points. QFont has no line height; that value lives only in the TextStyle,
        // and code laying out text has to apply it itself.
        font.setLetterSpacing(QFont::AbsoluteSpacing, style.letterSpacing);
        style.font = font;
    }

    // These component styles are filled by position, so reordering the fields of one of the
    // structs would shift the values here without necessarily failing to compile.
    t.m_card = CardStyle{c.surface, 0, QMarginsF(), 22, false};
    t.m_topBar = TopBarStyle{c.pageBackground, 0, false, c.text, false, TextRole::TitleLarge, !dark};
    t.m_divider = DividerStyle{c.line, 1, 1};

    InputFieldStyle &in = t.m_input;
    in.fillColor = c.inputFill;
    in.hintColor = c.mutedText;
    in.prefixIconColor = c.mutedText;
    in.suffixIconColor = c.mutedText;
    // All the borders share the radius 16, so focus changes only colour and width and the corners
    // keep their shape.
    in.border = InputBorder{c.line, 1, 16};
    in.enabledBorder = InputBorder{c.line, 1, 16};
    in.focusedBorder = InputBorder{c.brandBlue, 1.6, 16};

    // Reads back the label colour that the loop above stored, so it must stay behind that loop.
    // Label medium is marked muted in the app's table, which makes this the muted text colour.
    t.m_chip = ChipStyle{c.chip, TextRole::LabelMedium, t.textStyle(TextRole::LabelMedium).color, 30};
    t.m_bottomSheet = BottomSheetStyle{c.pageBackground, false, 28, 0};
    t.m_dialog = DialogStyle{c.surface, false, 24};
    t.m_notice = NoticeStyle{true, c.text, TextRole::BodyMedium, c.pageBackground, 14};

    SwitchStyle &sw = t.m_switch;
    sw.selectedThumb = Qt::white;
    // The outline role was replaced with the palette's line colour above, so the handle of a
    // switch that is off has the same colour as the track's outline.
    sw.unselectedThumb = s.outline; // Material's unselected handle
    sw.selectedTrack = c.brandBlue;
    sw.unselectedTrack = c.switchTrackOff;
    sw.unselectedTrackOutline = s.outline;

    PageTransitionStyle &pt = t.m_pageTransition;
#if defined(Q_OS_MACOS) || defined(Q_OS_IOS) || defined(Q_OS_ANDROID)
    // Both branches set the same fields, so neither platform group depends on the struct's
    // defaults for them.
    pt.kind = PageTransitionStyle::SlideFromRight;
    pt.durationMs = 400;
    pt.curve = QEasingCurve(QEasingCurve::OutCubic);
    pt.riseFraction = 0;
#else
    pt.kind = PageTransitionStyle::FadeUpwards;
    pt.durationMs = 300;
    // Material's "fast out, slow in" standard curve.
    pt.curve = QEasingCurve(QEasingCurve::BezierSpline);
    // The curve starts at (0, 0) by itself; the first two points are the control points and the
    // last is the end. An easing spline has to finish at (1, 1), otherwise the transition would
    // not arrive at its final value.
    pt.curve.addCubicBezierSegment(QPointF(0.4, 0.0), QPointF(0.2, 1.0), QPointF(1.0, 1.0));
    pt.riseFraction = 0.25;
#endif
    // Keeps the struct's default values; the hover and pressed opacities used by the button and
    // menu style sheets come from here.
    t.m_ink = InkStyle{};
    return t;
}

QPalette AppTheme::palette() const {
    const ThemePalette &c = m_colors;
    const ColorScheme &s = m_scheme;
    QPalette p;
    // Without a colour group, setColor() writes the role for the active, inactive and disabled
    // groups alike. The disabled colours must therefore be set after these calls, or they would be
    // overwritten.
    const auto set = [&p](QPalette::ColorRole role, const QColor &color) { p.setColor(role, color); };
    set(QPalette::Window, c.pageBackground);
    set(QPalette::WindowText, c.text);
    set(QPalette::Base, c.inputFill);
    set(QPalette::AlternateBase, c.raisedSurface);
    set(QPalette::Text, c.text);
    set(QPalette::PlaceholderText, c.mutedText);
    set(QPalette::Button, s.surfaceContainerLow);
    set(QPalette::ButtonText, s.primary);
    set(QPalette::BrightText, s.onError);
    set(QPalette::Highlight, s.primary);
    set(QPalette::HighlightedText, s.onPrimary);
    set(QPalette::Link, s.primary);
    set(QPalette::LinkVisited, s.primary);
    set(QPalette::ToolTipBase, c.text);
    set(QPalette::ToolTipText, c.pageBackground);
    set(QPalette::Light, c.surface);
    set(QPalette::Midlight, c.raisedSurface);
    set(QPalette::Mid, c.line);
    set(QPalette::Dark, s.onSurfaceVariant);
    set(QPalette::Shadow, s.shadow);

    // Material's disabled look: content at 38 %, containers at 12 % of the text colour.
    const QColor disabledText = withOpacity(c.text, 0.38);
    // Highlighted text is included so that a selection in a disabled field fades along with the
    // rest. An opaque text colour ends at alpha 0.38 and lets the background show through.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText,
                                     QPalette::PlaceholderText, QPalette::HighlightedText})
        p.setColor(QPalette::Disabled, role, disabledText);
    p.setColor(QPalette::Disabled, QPalette::Button, withOpacity(c.text, 0.12));
    p.setColor(QPalette::Disabled, QPalette::Highlight, withOpacity(c.text, 0.12));
    return p;
}

QString AppTheme::inputFieldStyleSheet(const QString &selector) const {
    const InputFieldStyle &in = m_input;
    // Style-sheet borders are whole pixels: the focused 1.6 px border is drawn 2 px wide and the
    // padding gives back the difference, so the text does not move when focus arrives. Painted
    // fields (paintInputFrame) draw the exact width.
    const int focusedWidth = int(std::ceil(in.focusedBorder.width));
    // The focused width 1.6 rounds up to 2, and 2 - 1 leaves 1 px that the focused rule takes off
    // its padding.
    const int grow = focusedWidth - int(in.enabledBorder.width);
    QString focused;
    // The selector may be a comma-separated list, and :focus must follow each entry: "A, B"
    // becomes "A:focus, B:focus". Added once behind the whole list, it would apply to B alone and
    // A would always look focused.
    for (QString part : selector.split(u',')) {
        if (!focused.isEmpty())
            focused += QStringLiteral(", ");
        focused += part.trimmed() + QStringLiteral(":focus");
    }
    // Border and padding together always make up contentPadding: with a top padding of 16 it is 1
    // + 15 without focus and 2 + 14 with it. The two-value padding uses top for the bottom and
    // left for the right. The chained arg() calls fill the lowest placeholders still open and also
    // scan text inserted earlier, so the selector must not contain a percent sign followed by a
    // digit.
    return QStringLiteral("%1 { background: %2; color: %3; border: %4 solid %5; border-radius: %6; "
                          "padding: %7 %8; selection-background-color: %9; selection-color: %10; }\n"
                          "%11 { border: %12px solid %13; padding: %14 %15; }\n")
        .arg(selector, rgbaCss(in.fillColor), rgbaCss(m_colors.text), px(in.enabledBorder.width),
             rgbaCss(in.enabledBorder.color), px(in.enabledBorder.radius),
             px(in.contentPadding.top() - in.enabledBorder.width),
             px(in.contentPadding.left() - in.enabledBorder.width), rgbaCss(m_scheme.primary))
        .arg(rgbaCss(m_scheme.onPrimary), focused)
        .arg(focusedWidth)
        .arg(rgbaCss(in.focusedBorder.color), px(in.contentPadding.top() - in.enabledBorder.width - grow),
             px(in.contentPadding.left() - in.enabledBorder.width - grow));
}

// The radius of 20 px is half the minimum height of 40 px, which gives the pill its round ends.
QString AppTheme::buttonStyleSheet(const QString &selector) const {
    // Material's default button: a pill on the low surface container with primary-coloured text.
    const ColorScheme &s = m_scheme;
    const TextStyle &label = textStyle(TextRole::LabelLarge);
    // The state rules have equal specificity, so the later one wins: pressed has to follow hover,
    // since a pressed button is usually hovered too. The state is appended to the selector's text
    // as it stands, so in a comma-separated list it would bind to the last entry only. One arg()
    // call fills everything at once, so inserted text is not scanned again.
    return QStringLiteral(
               "%1 { background: %2; color: %3; border: none; border-radius: 20px; min-height: 40px; "
               "padding: 0 24px; %4 }\n"
               "%1:hover { background: %5; }\n"
               "%1:pressed { background: %6; }\n"
               "%1:disabled { background: %7; color: %8; }\n")
        .arg(selector, rgbaCss(s.surfaceContainerLow), rgbaCss(s.primary), fontCss(label),
             rgbaCss(over(s.surfaceContainerLow, s.primary, m_ink.hoverOpacity)),
             rgbaCss(over(s.surfaceContainerLow, s.primary, m_ink.pressedOpacity)),
             rgbaCss(withOpacity(s.onSurface, 0.12)), rgbaCss(withOpacity(s.onSurface, 0.38)));
}

// The button has no background of its own, so hover and pressed use translucent primary and let
// the surface behind show through, whereas buttonStyleSheet() mixes its state colours in advance.
// No font is set here; the widget keeps its own.
QString AppTheme::textButtonStyleSheet(const QString &selector) const {
    const ColorScheme &s = m_scheme;
    return QStringLiteral("%1 { background: transparent; color: %2; border: none; border-radius: 20px; "
                          "min-height: 40px; padding: 0 12px; }\n"
                          "%1:hover { background: %3; }\n"
                          "%1:pressed { background: %4; }\n"
                          "%1:disabled { background: transparent; color: %5; }\n")
        .arg(selector, rgbaCss(s.primary), rgbaCss(withOpacity(s.primary, m_ink.hoverOpacity)),
             rgbaCss(withOpacity(s.primary, m_ink.pressedOpacity)), rgbaCss(withOpacity(s.onSurface, 0.38)));
}

QString AppTheme::menuStyleSheet(const QString &selector) const {
    const ColorScheme &s = m_scheme;
    // The divider colour serves both the frame and the separators. The selected item's background
    // is mixed into the menu's surface rather than left translucent.
    return QStringLiteral("%1 { background: %2; color: %3; border: 1px solid %4; border-radius: 4px; "
                          "padding: 8px 0; }\n"
                          "%1::item { padding: 10px 12px; min-height: 28px; background: transparent; }\n"
                          "%1::item:selected { background: %5; }\n"
                          "%1::item:disabled { color: %6; }\n"
                          "%1::separator { height: 1px; background: %4; margin: 8px 0; }\n")
        .arg(selector, rgbaCss(s.surfaceContainer), rgbaCss(s.onSurface), rgbaCss(m_divider.color),
             rgbaCss(over(s.surfaceContainer, s.onSurface, m_ink.hoverOpacity)),
             rgbaCss(withOpacity(s.onSurface, 0.38)));
}

QString AppTheme::toolTipStyleSheet(const QString &selector) const {
    // These inverse roles stay as generated, while palette() gives tooltips the text colour with
    // the page background as text. A change of tooltip colours has to be made in both places.
    return QStringLiteral(
               "%1 { background: %2; color: %3; border: none; border-radius: 4px; padding: 4px 8px; }\n")
        .arg(selector, rgbaCss(m_scheme.inverseSurface), rgbaCss(m_scheme.onInverseSurface));
}

QString AppTheme::scrollBarStyleSheet(const QString &selector) const {
    const QColor thumb = withOpacity(m_colors.mutedText, 0.45);
    // A bar 10 px wide less a margin of 2 px on each side leaves a handle of 6 px, so the radius
    // of 3 px rounds its ends fully. The add-line and sub-line rules shrink the arrow buttons to
    // nothing, and the 32 px minimum keeps the handle easy to grab in very long content.
    return QStringLiteral("%1 { background: transparent; border: none; margin: 0; }\n"
                          "%1:vertical { width: 10px; }\n"
                          "%1:horizontal { height: 10px; }\n"
                          "%1::handle { background: %2; border-radius: 3px; margin: 2px; }\n"
                          "%1::handle:vertical { min-height: 32px; }\n"
                          "%1::handle:horizontal { min-width: 32px; }\n"
                          "%1::add-line, %1::sub-line { width: 0; height: 0; }\n"
                          "%1::add-page, %1::sub-page { background: transparent; }\n")
        .arg(selector, rgbaCss(thumb));
}

QString AppTheme::cardStyleSheet(const QString &selector) const {
    return QStringLiteral("%1 { background: %2; border: none; border-radius: %3; margin: 0; }\n")
        .arg(selector, rgbaCss(m_card.color), px(m_card.radius));
}

QString AppTheme::dialogStyleSheet(const QString &selector) const {
    return QStringLiteral("%1 { background: %2; border: none; border-radius: %3; }\n")
        .arg(selector, rgbaCss(m_dialog.background), px(m_dialog.radius));
}

QString AppTheme::bottomSheetStyleSheet(const QString &selector) const {
    return QStringLiteral("%1 { background: %2; border: none; border-top-left-radius: %3; "
                          "border-top-right-radius: %3; border-bottom-left-radius: %4; "
                          "border-bottom-right-radius: %4; }\n")
        .arg(selector, rgbaCss(m_bottomSheet.background), px(m_bottomSheet.topRadius),
             px(m_bottomSheet.bottomRadius));
}

QString AppTheme::chipStyleSheet(const QString &selector) const {
    const TextStyle &label = textStyle(m_chip.labelRole);
    // The text colour comes from the chip style and not from the label's text style; the label
    // supplies only size and weight.
    return QStringLiteral(
               "%1 { background: %2; color: %3; border: none; border-radius: %4; padding: 6px 12px; "
               "%5 }\n")
        .arg(selector, rgbaCss(m_chip.background), rgbaCss(m_chip.labelColor), px(m_chip.radius),
             fontCss(label));
}

QString AppTheme::noticeStyleSheet(const QString &selector) const {
    const TextStyle &text = textStyle(m_notice.textRole);
    return QStringLiteral(
               "%1 { background: %2; color: %3; border: none; border-radius: %4; padding: 14px 16px; "
               "%5 }\n")
        .arg(selector, rgbaCss(m_notice.background), rgbaCss(m_notice.textColor), px(m_notice.radius),
             fontCss(text));
}

QString AppTheme::dividerStyleSheet(const QString &selector) const {
    // Equal minimum and maximum heights fix the widget at the line's thickness, so this rule suits
    // horizontal dividers only.
    return QStringLiteral("%1 { background: %2; border: none; min-height: %3; max-height: %3; }\n")
        .arg(selector, rgbaCss(m_divider.color), px(m_divider.thickness));
}

QString AppTheme::applicationStyleSheet() const {
    // Where two rules match with equal specificity the later one wins, so the text button's rules
    // stay behind the general button's. The card, dialog, bottom sheet, chip, notice and divider
    // sheets are not part of the result and must be set where they are wanted.
    return inputFieldStyleSheet() + buttonStyleSheet() + textButtonStyleSheet() + menuStyleSheet() +
           toolTipStyleSheet() + scrollBarStyleSheet();
}

void AppTheme::paintSoftShadow(QPainter *painter, const QRectF &rect, qreal radius) const {
    // Must be painted before the box it belongs to, as paintCard() does, or the shadow would lie
    // on top of it.
    paintBoxShadows(painter, rect, radius, softShadow());
}

void AppTheme::paintRoundedBox(QPainter *painter, const QRectF &rect, qreal radius, const QColor &fill,
                               const QColor &border, qreal borderWidth) const {
    if (!painter)
        return;
    // Saved and restored so that the caller's pen, brush and render hints survive the call.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // An invalid border colour or a width of zero means no border, and the fill then covers the
    // whole rectangle.
    if (border.isValid() && borderWidth > 0) {
        // The border lies inside `rect`, so boxes of any border width line up. It is filled as the ring
        // between the outline and the outline moved in by its width: the raster engine fills a curved ring
        // several times faster than it strokes the same curve, and the pixels are those of the stroke.
        const QRectF inner = rect.adjusted(borderWidth, borderWidth, -borderWidth, -borderWidth);
        // Reducing the radius by the border width keeps the ring equally thick around the corners:
        // 16 - 1.6 = 14.4. A border wider than the radius gets square inner corners instead of a
        // negative radius.
        const qreal innerRadius = std::max<qreal>(0, radius - borderWidth);
        painter->setPen(Qt::NoPen);
        // An invalid fill leaves the middle unpainted and draws just the ring. A valid one ends at
        // the inner outline, so a translucent border is not tinted by the fill beneath it.
        if (fill.isValid()) {
            painter->setBrush(fill);
            painter->drawRoundedRect(inner, innerRadius, innerRadius);
        }
        QPainterPath ring; // odd-even: the inner outline cuts the hole
        ring.addRoundedRect(rect, radius, radius);
        ring.addRoundedRect(inner, innerRadius, innerRadius);
        painter->fillPath(ring, border);
    } else {
        painter->setPen(Qt::NoPen);
        painter->setBrush(fill);
        painter->drawRoundedRect(rect, radius, radius);
    }
    painter->restore();
}

void AppTheme::paintCard(QPainter *painter, const QRectF &rect, bool raised) const {
    if (raised)
        paintSoftShadow(painter, rect, m_card.radius);
    paintRoundedBox(painter, rect, m_card.radius, m_card.color);
}

// The border lies inside the rectangle, so on focus the outer edge stays put and only the inner
// edge moves, by 1.6 - 1 = 0.6 px.
void AppTheme::paintInputFrame(QPainter *painter, const QRectF &rect, bool focused) const {
    const InputBorder &border = focused ? m_input.focusedBorder : m_input.enabledBorder;
    paintRoundedBox(painter, rect, border.radius, m_input.fillColor, border.color, border.width);
}

void AppTheme::paintFocusRing(QPainter *painter, const QRectF &rect, qreal radius) const {
    if (!painter)
        return;
    const InputBorder &border = m_input.focusedBorder;
    // A stroke is centred on its path, so the path moves in by half the width, 0.8 px, to keep the
    // whole ring inside the rectangle.
    const qreal inset = border.width / 2;
    const QRectF ring = rect.adjusted(inset, inset, -inset, -inset);
    // The radius shrinks by the same inset so that the ring's outer edge follows the requested
    // corner: 16 gives 15.2. The upper limit is half the shorter side. std::clamp() needs that
    // limit to be at least 0, so the rectangle must be no smaller than the border width in either
    // direction.
    const qreal r = std::clamp(radius - inset, 0.0, std::min(ring.width(), ring.height()) / 2);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(border.color, border.width));
    painter->setBrush(Qt::NoBrush);
    painter->drawRoundedRect(ring, r, r);
    painter->restore();
}

void AppTheme::paintChip(QPainter *painter, const QRectF &rect) const {
    // Limited to half the height, so that low chips get semicircular ends: a radius of 30 on a
    // chip 24 high becomes 12.
    paintRoundedBox(painter, rect, std::min(m_chip.radius, rect.height() / 2), m_chip.background);
}

void AppTheme::paintSwitch(QPainter *painter, const QRectF &rect, bool selected, bool pressed) const {
    if (!painter)
        return;
    const SwitchStyle &sw = m_switch;
    // The track has a fixed size and is centred in the rectangle; a larger rectangle adds space
    // around the switch without enlarging it.
    const QRectF track(rect.center() - QPointF(sw.trackWidth / 2, sw.trackHeight / 2),
                       QSizeF(sw.trackWidth, sw.trackHeight));
    const qreal radius = sw.trackHeight / 2;
    // Only the track that is off has an outline; the selected one is filled to its edge.
    if (selected)
        paintRoundedBox(painter, track, radius, sw.selectedTrack);
    else
        paintRoundedBox(painter, track, radius, sw.unselectedTrack, sw.unselectedTrackOutline,
                        sw.trackOutlineWidth);

    // Pressing takes precedence, so the thumb has the same diameter while held down whether the
    // switch is on or off.
    const qreal diameter = pressed ? sw.pressedThumbDiameter
                                   : (selected ? sw.selectedThumbDiameter : sw.unselectedThumbDiameter);
    // The thumb's centre sits as far from the track's end as the track is half high.
    const qreal cx = selected ? track.right() - radius : track.left() + radius;
    // Measuring from the centre lets the thumb change its diameter without shifting. On a track 52
    // wide and 32 high starting at 0, for example, the centre is at 16 when off and at 36 when on.
    const QRectF thumb(QPointF(cx, track.center().y()) - QPointF(diameter / 2, diameter / 2),
                       QSizeF(diameter, diameter));
    paintRoundedBox(painter, thumb, diameter / 2, selected ? sw.selectedThumb : sw.unselectedThumb);
}

void AppTheme::paintDivider(QPainter *painter, const QPointF &from, const QPointF &to) const {
    if (!painter)
        return;
    // Antialiasing is left as the caller set it, unlike in the box routines.
    painter->save();
    painter->setPen(QPen(m_divider.color, m_divider.thickness));
    painter->drawLine(from, to);
    painter->restore();
}
