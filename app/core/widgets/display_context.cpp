/*
 * Turns the theme in force and the language of a widget or locale into colours, fonts and text
 * styles for elements that paint themselves. styleAt() copies the theme's style for a role, lays
 * the given overrides over it and writes size and weight into the font last; fontAt() and
 * italicAt() build on it. Nothing is cached, so a style made before a theme change keeps its old
 * values until it is made again.
 */
#include "display_context.h"

#include "text_painter.h"
#include "theme_controller.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace display {

namespace {

qreal pixelsToPoints(qreal px)
{
    qreal dpi = 96;
    if (qGuiApp) {
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            dpi = screen->logicalDotsPerInch();
    }
    return px * 72.0 / dpi;
}

} // namespace

AppLanguage languageOf(const QLocale &locale)
{
    // Only the language is compared, so regional variants of one language give the same result.
    for (const AppLanguage &language : AppLanguage::values()) {
        if (language.locale().language() == locale.language())
            return language;
    }
    return AppLanguage::english;
}

AppLanguage languageOf(const QWidget *widget)
{
    return languageOf(widget ? widget->locale() : QLocale());
}

L10n l10nOf(const QWidget *widget)
{
    return L10n(languageOf(widget));
}

const AppTheme &theme()
{
    return ThemeController::current();
}

QColor grey(const AppTheme &theme)
{
    return QColor::fromRgba(theme.isDark() ? kGreyDark : kGreyLight);
}

QColor strongText(const AppTheme &theme)
{
    return QColor::fromRgba(theme.isDark() ? kPale : kNavy);
}

QColor withAlpha(QColor color, qreal opacity)
{
    // Scales the alpha the colour already has: 0.5 at opacity 0.5 becomes 0.25.
    color.setAlphaF(color.alphaF() * opacity);
    return color;
}

TextStyle styleAt(TextRole role, qreal px, int weight, qreal lineHeight, QColor color, bool followTextScale)
{
    const AppTheme &t = theme();
    TextStyle style = t.textStyle(role);
    style.fontSize = followTextScale ? px * t.textScale() : px;
    if (weight > 0)
        style.weight = weight;
    if (lineHeight > 0)
        style.lineHeight = lineHeight;
    if (color.isValid())
        style.color = color;
    // fontSize stays in pixels while the font takes points, after text scaling: 12 px at scale 1.5
    // is 18 px, or 13.5 points at 96 dpi.
    style.font.setPointSizeF(pixelsToPoints(style.fontSize));
    style.font.setWeight(QFont::Weight(style.weight));
    return style;
}

QFont fontAt(TextRole role, qreal px, int weight)
{
    return styleAt(role, px, weight).font;
}

QFont italicAt(TextRole role, qreal px, int weight)
{
    QFont font = fontAt(role, px, weight);
    font.setItalic(true);
    return font;
}

namespace {
constexpr qreal kUnboundedWidth = 100000;
}

qreal lineWidth(const TextPainter &text)
{
    return text.sizeForWidth(kUnboundedWidth).width();
}

void paintLine(QPainter *painter, const TextPainter &text, qreal x, const QRectF &band)
{
    text.paint(painter, QRectF(x, band.top(), kUnboundedWidth, band.height()), Qt::AlignVCenter);
}

} // namespace display
