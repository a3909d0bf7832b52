#pragma once

#include "core/l10n/l10n.h"
#include "core/models/app_language.h"
#include "core/theme/app_theme.h"

#include <QColor>
#include <QFont>
#include <QRectF>

class QPainter;
class QWidget;
class TextPainter;

// What the shared display elements read while painting, besides their own inputs: the theme in force
// (ThemeController::current()) and the interface language, which a widget inherits from its window as
// its QLocale. The root view sets the window's locale to AppLanguage::locale() whenever the reader picks
// another language; Qt hands the change down to every element as a LocaleChange event, and an element
// whose locale maps to none of the nine languages shows English.
namespace display {

AppLanguage languageOf(const QWidget *widget);
AppLanguage languageOf(const QLocale &locale);
L10n l10nOf(const QWidget *widget);

const AppTheme &theme();

// Colours that recur across the elements, the same in both themes unless named by brightness.
inline constexpr QRgb kBrandBlue = 0xFF1A5CFF;
inline constexpr QRgb kNavy = 0xFF08192F;
inline constexpr QRgb kPale = 0xFFEAF2FF;
inline constexpr QRgb kGreyLight = 0xFF65758C;
inline constexpr QRgb kGreyDark = 0xFF93A4BD;

inline QColor brandBlue() { return QColor::fromRgba(kBrandBlue); }
// The secondary grey text of the theme's brightness.
QColor grey(const AppTheme &theme);
// Main text on cards: dark navy on the light theme, pale blue-white on the dark one.
QColor strongText(const AppTheme &theme);
QColor withAlpha(QColor color, qreal opacity);

// A text style of the theme's `role` at `px` logical pixels (times the reader's text scale unless
// `followTextScale` is off, as for the brand lettering), with its own weight and line height where given
// (weight < 0, lineHeight <= 0: the role's own).
TextStyle styleAt(TextRole role, qreal px, int weight = -1, qreal lineHeight = 0, QColor color = QColor(),
                  bool followTextScale = true);
QFont fontAt(TextRole role, qreal px, int weight = -1);
// Heavy italic for numbers and the brand lettering.
QFont italicAt(TextRole role, qreal px, int weight);

// One-line texts (labels, chips, time lines) laid out once: lineWidth() measures at an unbounded width
// and paintLine() paints at that same width, so the painter's layout is reused.
qreal lineWidth(const TextPainter &text);
void paintLine(QPainter *painter, const TextPainter &text, qreal x, const QRectF &band);

} // namespace display
