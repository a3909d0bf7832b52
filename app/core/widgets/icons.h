#pragma once

#include <QBrush>
#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QRectF>
#include <QString>

class QPainter;

// The interface's one icon set: Material Symbols, rounded style, packaged as ":/assets/icons/<name>.svg"
// (outlined) and "<name>-fill.svg" (filled). Names are the set's own ("home", "bookmark", "cloud_off",
// "local_fire_department"); scripts/generate_ui_assets lists the ones packaged.
//
// Icons are drawn as a shape in one colour (or brush) from the vector drawing at the size asked for, and
// kept in the pixmap cache by name, variant, size, device pixel ratio and colour, so drawing one in a
// paint event costs a blit. An unknown name draws nothing.
namespace Icons {

// Whether the set has `name`.
bool has(const QString &name);

// `name` fitted into `rect` (square icons are centred in the rect's shorter side).
void paint(QPainter *painter, const QRectF &rect, const QString &name, const QColor &color, bool filled = false);
inline void paint(QPainter *painter, const QRectF &rect, const QString &name, Qt::GlobalColor color,
                  bool filled = false)
{
    paint(painter, rect, name, QColor(color), filled);
}
// The same, filled with `brush` (a gradient is taken in the painter's coordinates), not cached.
void paint(QPainter *painter, const QRectF &rect, const QString &name, const QBrush &brush, bool filled);

// A square pixmap of `size` logical pixels at `devicePixelRatio`; a null pixmap for an unknown name.
QPixmap pixmap(const QString &name, int size, const QColor &color, bool filled = false,
               qreal devicePixelRatio = 1.0);

// For Qt's standard controls (buttons, actions): drawn on demand at whatever size the control asks.
// `disabledColor` defaults to `color` at 38 %.
QIcon icon(const QString &name, const QColor &color, bool filled = false, const QColor &disabledColor = QColor());

} // namespace Icons
