/*
 * Shows an article's cover and steps down when a source fails: network picture, then packaged
 * picture, then a drawn tile, never back up. Painting drives it: each paint looks in the image
 * loader's memory, asks for a load on a miss and draws the best thing at hand. The answer comes
 * back through loaded(), which may move to the next stage, and the repaint that follows requests
 * that stage's picture. The widget at the end connects this cycle to the loader and to its own
 * updates.
 */
#include "news_image.h"

#include "core/models/news_article.h"
#include "display_context.h"
#include "icons.h"
#include "image_loader.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>

#include <cmath>

namespace {

QString packagedAddress(const QString &name)
{
    return QStringLiteral("assets/images/") + name;
}

QPainterPath roundedBox(const QRectF &rect, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

} // namespace

CoverPicture::CoverPicture(const QString &asset, const QString &url)
    : m_asset(asset), m_url(url), m_stage(url.isEmpty() ? Stage::Packaged : Stage::Network)
{
}

QString CoverPicture::address() const
{
    switch (m_stage) {
    case Stage::Network:
        return m_url;
    case Stage::Packaged:
        return packagedAddress(m_asset);
    case Stage::Tile:
        break;
    }
    return {};
}

// Both the memory lookup and the load request take their size from here. They have to agree, since
// the loader keys its decodes by size and a lookup with another size would miss what was loaded.
QSize CoverPicture::decodeSize(const QSize &box) const
{
    return box;
}

QImage CoverPicture::lookup(const QSize &box, bool *load)
{
    *load = false;
    if (m_stage == Stage::Tile)
        return {};
    const QImage hit = ImageLoader::instance()->cached(address(), decodeSize(box));
    if (!hit.isNull())
        return hit;
    // One request at a time: if the box is resized while a load runs, nothing new is asked for
    // until loaded() clears the flag. The repaint after that misses for the new size and asks
    // then.
    if (!m_loading) {
        m_loading = true;
        *load = true;
    }
    // Until this size is decoded, the picture at the size it had (scaled while painting) rather than a
    // blank placeholder for a frame or two.
    return ImageLoader::instance()->cachedAnySize(address());
}

bool CoverPicture::loaded(const QString &address, const QImage &image)
{
    // Answers are matched by address, not by size, so one for a stage already left behind changes
    // nothing. The flag is cleared only after this check.
    if (m_stage == Stage::Tile || address != this->address())
        return false;
    m_loading = false;
    if (!image.isNull())
        return true;
    if (m_stage == Stage::Network) {
        // The network picture failed: the packaged cover takes its place, the default one when none is named.
        if (m_asset.isEmpty())
            m_asset = QString::fromLatin1(kDefaultCoverAsset);
        m_stage = Stage::Packaged;
    } else {
        // The last stage: lookup() returns early for it, so no further load is requested and the
        // chain of retries ends.
        m_stage = Stage::Tile;
    }
    // A failure also asks for a repaint, because it is the next paint that requests the new
    // stage's picture or draws the tile.
    return true;
}

bool CoverPicture::paint(QPainter *painter, const QRectF &rect, qreal radius, const LoadStarter &startLoad)
{
    if (rect.isEmpty())
        return false;
    const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    // Rounded up so the decode covers a box with fractional sides: 100.3 wide at a ratio of 1.5 is
    // 150.45 and becomes 151 device pixels.
    const QSize box(int(std::ceil(rect.width() * dpr)), int(std::ceil(rect.height() * dpr)));
    bool load = false;
    const QImage image = lookup(box, &load);
    // The loader never answers before load() returns, so the stage, and with it address(), stays
    // the same for the rest of this paint.
    if (load && startLoad)
        startLoad(address(), decodeSize(box));
    if (!image.isNull()) {
        paintPicture(painter, rect, image, address(), radius);
        return true;
    }
    if (m_stage == Stage::Tile)
        paintTile(painter, rect, radius);
    else
        paintPlaceholder(painter, rect, radius);
    return false;
}

void CoverPicture::paintPicture(QPainter *painter, const QRectF &rect, const QImage &image, const QString &key,
                                qreal radius)
{
    if (rect.isEmpty())
        return;
    const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const QSize target(int(std::ceil(rect.width() * dpr)), int(std::ceil(rect.height() * dpr)));
    const QSize source = image.size();
    // True when one side matches exactly and the other is at least as long. A 300 by 225 picture
    // for a 300 by 200 target passes, and the crop starts 12 rows down. Pictures of another size,
    // or smaller than the box, go on to the scaling below.
    if ((source.width() == target.width() && source.height() >= target.height()) ||
        (source.height() == target.height() && source.width() >= target.width())) {
        // Decoded for this box: the part that shows is copied straight from it, no second picture.
        const QRect crop((source.width() - target.width()) / 2, (source.height() - target.height()) / 2,
                         target.width(), target.height());
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        if (radius > 0)
            painter->setClipPath(roundedBox(rect, radius), Qt::IntersectClip);
        // Dividing the target by the ratio keeps one picture pixel per device pixel, so nothing is
        // resampled to fit a fractional rect.
        painter->drawImage(QRectF(rect.topLeft(), QSizeF(target) / dpr), image, crop);
        painter->restore();
        return;
    }
    // One scaled copy per picture and box size, shared by every element that shows it and bounded by the
    // pixmap cache, so a long list holds no pictures of its own.
    const QString cacheKey = QStringLiteral("tidranews-cover:%1x%2:").arg(target.width()).arg(target.height()) + key;
    QPixmap scaled;
    if (!QPixmapCache::find(cacheKey, &scaled)) {
        const QSizeF source = image.size();
        // The larger ratio makes the picture cover the target. For 600 by 300 into 300 by 200 it
        // is 0.667, so a 450 by 300 part is kept, starting 75 pixels from the left.
        const qreal scale = std::max(target.width() / source.width(), target.height() / source.height());
        const QSizeF shown(target.width() / scale, target.height() / scale);
        const QRect crop(QPointF((source.width() - shown.width()) / 2, (source.height() - shown.height()) / 2).toPoint(),
                         shown.toSize());
        scaled = QPixmap::fromImage(
            image.copy(crop).scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        QPixmapCache::insert(cacheKey, scaled);
    }
    // The cache key holds device pixels but no ratio, so the ratio is set at each draw. Without it
    // a 300 pixel copy would be drawn 300 logical units wide instead of 150 on a screen with ratio
    // 2.
    scaled.setDevicePixelRatio(dpr);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (radius > 0)
        painter->setClipPath(roundedBox(rect, radius), Qt::IntersectClip);
    painter->drawPixmap(rect.topLeft(), scaled);
    painter->restore();
}

void CoverPicture::paintTile(QPainter *painter, const QRectF &rect, qreal radius)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QLinearGradient shade(rect.topLeft(), rect.bottomRight());
    shade.setColorAt(0, QColor::fromRgba(0xFFBFD8FF));
    shade.setColorAt(1, QColor::fromRgba(0xFF6E9EF5));
    painter->setPen(Qt::NoPen);
    painter->setBrush(shade);
    painter->drawPath(roundedBox(rect, radius));
    // A 50 by 80 box gets an icon of 30; from a shorter side of 70 upwards it stays at 42.
    const qreal icon = std::min<qreal>(42, std::min(rect.width(), rect.height()) * 0.6);
    Icons::paint(painter, QRectF(rect.center() - QPointF(icon / 2, icon / 2), QSizeF(icon, icon)),
                 QStringLiteral("newspaper"), display::withAlpha(Qt::white, 0.7));
    painter->restore();
}

void CoverPicture::paintPlaceholder(QPainter *painter, const QRectF &rect, qreal radius)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(display::theme().colors().raisedSurface);
    painter->drawPath(roundedBox(rect, radius));
    painter->restore();
}

NewsImage::NewsImage(const QString &asset, const QString &url, const QString &label, QWidget *parent)
    : QWidget(parent), m_asset(asset), m_url(url), m_picture(asset, url)
{
    setAccessibleName(label);
    // Rounded corners leave some pixels unpainted, so Qt has to keep filling the background behind
    // them.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void NewsImage::setCornerRadius(qreal radius)
{
    m_radius = radius;
    update();
}

void NewsImage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The widget is passed as context, so an answer that arrives after its destruction is dropped.
    // The address is captured by value for loaded() to compare. As update() only schedules a
    // paint, m_shown still describes the previous one when pictureChanged is emitted, and that
    // signal also goes out after a failure.
    m_shown = m_picture.paint(&painter, QRectF(rect()), m_radius, [this](const QString &address, const QSize &size) {
        ImageLoader::instance()->load(address, size, this, [this, address](const QImage &answer) {
            if (m_picture.loaded(address, answer)) {
                update();
                emit pictureChanged();
            }
        });
    });
}
