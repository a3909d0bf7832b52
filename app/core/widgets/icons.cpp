/*
 * Turns packaged SVG drawings into coloured icons. renderer() parses a drawing once and keeps it;
 * the colour overload of paint() goes through pixmap() and its cache, while the brush overload
 * renders anew on each call. SymbolIconEngine leads Qt's own controls to the same functions. The
 * drawing supplies only the shape, and the colour comes from a fill laid over it. The table of
 * drawings has no lock and QPixmapCache belongs to the GUI thread, so call these functions from
 * there.
 */
#include "icons.h"

#include <QFile>
#include <QHash>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPixmapCache>
#include <QRegularExpression>
#include <QSvgRenderer>

#include <cmath>
#include <memory>

namespace {

QString iconPath(const QString &name, bool filled)
{
    return QStringLiteral(":/assets/icons/") + name + (filled ? QStringLiteral("-fill.svg") : QStringLiteral(".svg"));
}

// One parsed drawing per name and variant for the rest of the run; nullptr for names the set lacks.
QSvgRenderer *renderer(const QString &name, bool filled)
{
    static QHash<QString, std::shared_ptr<QSvgRenderer>> renderers;
    // A valid name contains neither sign, so the two variants of a name cannot share a key with
    // each other or with another valid name.
    const QString key = name + (filled ? QLatin1Char('+') : QLatin1Char('-'));
    auto it = renderers.constFind(key);
    // The stored pointer may be null: a name that failed once is answered from the table, without
    // looking for its file again.
    if (it != renderers.constEnd())
        return it->get();
    std::shared_ptr<QSvgRenderer> loaded;
    // Names come from code, but keep them to the set's alphabet so no other resource path can be formed.
    static const QRegularExpression valid(QStringLiteral("^[a-z0-9_]+$"));
    if (valid.match(name).hasMatch() && QFile::exists(iconPath(name, filled))) {
        loaded = std::make_shared<QSvgRenderer>(iconPath(name, filled));
        // A file that exists but does not parse counts as missing, so callers have only the null
        // pointer to check.
        if (!loaded->isValid())
            loaded.reset();
    }
    renderers.insert(key, loaded);
    return loaded.get();
}

// The drawing as an alpha shape coloured by `brush`, `pixels` square; brush coordinates are the image's.
QImage renderShape(QSvgRenderer *svg, int pixels, const QBrush &brush, const QPointF &brushOrigin = {})
{
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    svg->render(&p, QRectF(0, 0, pixels, pixels));
    // SourceIn keeps the fill only where the drawing has left alpha, and in proportion to it; the
    // drawing's own colours disappear.
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    // With an origin of (10, 5), image pixel (0, 0) takes the brush's colour at (10, 5).
    p.translate(-brushOrigin);
    p.fillRect(QRectF(brushOrigin, QSizeF(pixels, pixels)), brush);
    p.end();
    return image;
}

QRectF squareIn(const QRectF &rect)
{
    // A rect of 30 by 20 at (0, 0) gives the square of side 20 at (5, 0).
    const qreal side = std::min(rect.width(), rect.height());
    return QRectF(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
}

// Device pixels per painter unit. The root of the determinant is the mean scale of both axes and
// ignores rotation: a painter scaled by 2 on a device of ratio 1.5 gives 3. A collapsed transform
// counts as scale 1.
qreal painterScale(const QPainter *painter)
{
    const QTransform t = painter->worldTransform();
    const qreal scale = std::sqrt(std::abs(t.determinant()));
    const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    return (scale > 0 ? scale : 1.0) * dpr;
}

class SymbolIconEngine : public QIconEngine {
public:
    SymbolIconEngine(QString name, QColor color, bool filled, QColor disabled)
        : m_name(std::move(name)), m_color(color), m_filled(filled), m_disabled(disabled)
    {
        // An invalid colour means none was given. The factor applies to the colour's own alpha, so
        // a half-transparent icon goes from 0.5 to 0.19.
        if (!m_disabled.isValid()) {
            m_disabled = m_color;
            m_disabled.setAlphaF(m_color.alphaF() * 0.38);
        }
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        Icons::paint(painter, rect, m_name, mode == QIcon::Disabled ? m_disabled : m_color, m_filled);
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State, qreal scale) override
    {
        const int side = std::min(size.width(), size.height());
        return Icons::pixmap(m_name, side, mode == QIcon::Disabled ? m_disabled : m_color, m_filled, scale);
    }

    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        const int side = std::min(size.width(), size.height());
        return QSize(side, side);
    }

    QIconEngine *clone() const override { return new SymbolIconEngine(m_name, m_color, m_filled, m_disabled); }
    QString key() const override { return QStringLiteral("TidraNewsSymbol"); }
    bool isNull() override { return !Icons::has(m_name); }

private:
    QString m_name;
    QColor m_color;
    bool m_filled;
    QColor m_disabled;
};

} // namespace

namespace Icons {

// Looks at the outlined drawing only; a name may pass here and still have no filled one, in which
// case pixmap() returns a null pixmap and paint() draws nothing.
bool has(const QString &name)
{
    return renderer(name, false) != nullptr;
}

QPixmap pixmap(const QString &name, int size, const QColor &color, bool filled, qreal devicePixelRatio)
{
    if (size <= 0)
        return {};
    QSvgRenderer *svg = renderer(name, filled);
    if (!svg)
        return {};
    const qreal dpr = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    // A size of 24 at ratio 1.25 is rendered with 30 pixels; very small sizes still get one.
    const int pixels = std::max(1, int(std::lround(size * dpr)));
    // The key holds the pixel count rather than the ratio, so size 24 at ratio 2 and size 48 at
    // ratio 1 share one entry. The ratio is therefore set on the returned pixmap after each
    // lookup, and the colour is written with its alpha.
    const QString key = QStringLiteral("tn-icon:%1:%2:%3:%4").arg(name).arg(filled ? 1 : 0).arg(pixels).arg(color.rgba(), 8, 16);
    QPixmap cached;
    if (QPixmapCache::find(key, &cached)) {
        cached.setDevicePixelRatio(dpr);
        return cached;
    }
    QPixmap result = QPixmap::fromImage(renderShape(svg, pixels, QBrush(color)));
    QPixmapCache::insert(key, result);
    result.setDevicePixelRatio(dpr);
    return result;
}

void paint(QPainter *painter, const QRectF &rect, const QString &name, const QColor &color, bool filled)
{
    if (!painter || rect.isEmpty())
        return;
    const QRectF square = squareIn(rect);
    const qreal scale = painterScale(painter);
    const int side = std::max(1, int(std::lround(square.width())));
    // The ratio makes up for rounding the side, so the pixmap has the pixels the square really
    // covers: 20.4 units at scale 2 give side 20, ratio 2.04 and 41 pixels.
    const QPixmap pm = pixmap(name, side, color, filled, scale * square.width() / side);
    if (pm.isNull())
        return;
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    // The source rectangle is in the pixmap's own pixels, and the target keeps the fractional
    // position and size of the square.
    painter->drawPixmap(square, pm, QRectF(QPointF(0, 0), QSizeF(pm.size())));
    painter->restore();
}

void paint(QPainter *painter, const QRectF &rect, const QString &name, const QBrush &brush, bool filled)
{
    if (!painter || rect.isEmpty())
        return;
    QSvgRenderer *svg = renderer(name, filled);
    if (!svg)
        return;
    const QRectF square = squareIn(rect);
    const qreal scale = painterScale(painter);
    const int pixels = std::max(1, int(std::lround(square.width() * scale)));
    // Paint the brush in the painter's coordinates: image pixel (x, y) is painter point topLeft + (x, y) / scale.
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The block ends this painter before the image is drawn below.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        svg->render(&p, QRectF(0, 0, pixels, pixels));
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        // For a square of side 20 at (100, 50) rendered with 40 pixels, the point (110, 55) lands
        // on pixel (20, 10), so a gradient given in the painter's coordinates continues unbroken
        // across the icon.
        p.scale(pixels / square.width(), pixels / square.height());
        p.translate(-square.topLeft());
        p.fillRect(square, brush);
    }
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(square, image);
    painter->restore();
}

QIcon icon(const QString &name, const QColor &color, bool filled, const QColor &disabledColor)
{
    // The QIcon takes ownership of the engine.
    return QIcon(new SymbolIconEngine(name, color, filled, disabledColor));
}

} // namespace Icons
