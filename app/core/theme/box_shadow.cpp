#include "box_shadow.h"

#include <QCache>
#include <QHash>
#include <QImage>
#include <QMutex>
#include <QMutexLocker>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

qreal sigmaFor(qreal blurRadius) {
    return blurRadius > 0 ? blurRadius * 0.57735 + 0.5 : 0;
}

// Widths of three successive box blurs whose result is close to a Gaussian of `sigma`
// (three passes keep the error below a few per cent, invisible in a soft shadow).
std::array<int, 3> boxWidths(qreal sigma) {
    constexpr int passes = 3;
    const double ideal = std::sqrt(12.0 * sigma * sigma / passes + 1.0);
    int lower = int(std::floor(ideal));
    if (lower % 2 == 0)
        --lower;
    lower = std::max(lower, 1);
    const int upper = lower + 2;
    const double split =
        (12.0 * sigma * sigma - passes * lower * lower - 4.0 * passes * lower - 3.0 * passes) /
        (-4.0 * lower - 4.0);
    const int lowerCount = int(std::lround(split));
    std::array<int, 3> widths{};
    for (int i = 0; i < passes; ++i)
        widths[size_t(i)] = i < lowerCount ? lower : upper;
    return widths;
}

// One box-blur pass along a line of `count` samples `step` apart; what lies outside is transparent.
void blurLine(const float *in, float *out, int count, int step, int halfWidth) {
    const float scale = 1.0f / float(2 * halfWidth + 1);
    float sum = 0;
    for (int i = 0; i <= std::min(halfWidth, count - 1); ++i)
        sum += in[i * step];
    for (int i = 0; i < count; ++i) {
        out[i * step] = sum * scale;
        const int enter = i + halfWidth + 1;
        const int leave = i - halfWidth;
        if (enter < count)
            sum += in[enter * step];
        if (leave >= 0)
            sum -= in[leave * step];
    }
}

void gaussianBlur(std::vector<float> &pixels, int width, int height, qreal sigma) {
    if (sigma <= 0)
        return;
    std::vector<float> scratch(pixels.size());
    for (int boxWidth : boxWidths(sigma)) {
        const int half = (boxWidth - 1) / 2;
        for (int y = 0; y < height; ++y)
            blurLine(pixels.data() + size_t(y) * width, scratch.data() + size_t(y) * width, width, 1, half);
        for (int x = 0; x < width; ++x)
            blurLine(scratch.data() + x, pixels.data() + x, height, width, half);
    }
}

// The blurred shadow of a rounded box of `shapeSize` physical pixels with `pad` pixels of room
// on every side for the blur to spread into.
QImage renderShadow(QSize shapeSize, qreal radiusPx, qreal sigmaPx, int pad, const QColor &color) {
    const QSize size = shapeSize + QSize(2 * pad, 2 * pad);
    QImage mask(size, QImage::Format_Alpha8);
    mask.fill(0);
    {
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawRoundedRect(QRectF(QPointF(pad, pad), QSizeF(shapeSize)), radiusPx, radiusPx);
    }
    std::vector<float> alpha(size_t(size.width()) * size_t(size.height()));
    for (int y = 0; y < size.height(); ++y) {
        const uchar *line = mask.constScanLine(y);
        for (int x = 0; x < size.width(); ++x)
            alpha[size_t(y) * size.width() + x] = line[x] / 255.0f;
    }
    gaussianBlur(alpha, size.width(), size.height(), sigmaPx);

    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    const QRgb rgb = color.rgba();
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const float coverage = std::clamp(alpha[size_t(y) * size.width() + x], 0.0f, 1.0f);
            const int a = int(std::lround(qAlpha(rgb) * coverage));
            line[x] = qPremultiply(qRgba(qRed(rgb), qGreen(rgb), qBlue(rgb), a));
        }
    }
    return image;
}

struct TemplateKey {
    int radiusPx;
    int sigmaCenti;
    QRgb color;
    friend bool operator==(const TemplateKey &, const TemplateKey &) = default;
};

size_t qHash(const TemplateKey &key, size_t seed = 0) {
    return qHashMulti(seed, key.radiusPx, key.sigmaCenti, key.color);
}

// A square shadow whose middle row and column are one pixel wide, to be drawn as nine pieces.
struct ShadowTemplate {
    QImage image;
    int corner = 0; // pixels of each corner piece along either axis
};

ShadowTemplate shadowTemplate(int radiusPx, qreal sigmaPx, int pad, const QColor &color) {
    static QMutex mutex;
    static QHash<TemplateKey, ShadowTemplate> cache;
    const TemplateKey key{radiusPx, int(std::lround(sigmaPx * 100)), color.rgba()};
    QMutexLocker lock(&mutex);
    if (const auto found = cache.constFind(key); found != cache.constEnd())
        return *found;
    // Beyond `radius + pad` from either end an edge's shadow no longer changes along the edge.
    const int shape = 2 * (radiusPx + pad) + 1;
    ShadowTemplate made{renderShadow(QSize(shape, shape), radiusPx, sigmaPx, pad, color), 2 * pad + radiusPx};
    if (cache.size() > 64) // a handful of styles are in use; this only bounds a misuse
        cache.clear();
    cache.insert(key, made);
    return made;
}

struct WholeKey {
    QSize shapePx;
    int radiusCenti;
    int sigmaCenti;
    int pad;
    QRgb color;
    friend bool operator==(const WholeKey &, const WholeKey &) = default;
};

size_t qHash(const WholeKey &key, size_t seed = 0) {
    return qHashMulti(seed, key.shapePx.width(), key.shapePx.height(), key.radiusCenti, key.sigmaCenti, key.pad,
                      key.color);
}

// A box too small for nine pieces is blurred whole, which takes far longer than painting it; the few such
// boxes (a floating bar, a badge) are painted again and again at the same size.
QImage wholeShadow(QSize shapePx, qreal radiusPx, qreal sigmaPx, int pad, const QColor &color) {
    static QMutex mutex;
    static QCache<WholeKey, QImage> cache(4 * 1024 * 1024); // bytes of pixels
    const WholeKey key{shapePx, int(std::lround(radiusPx * 100)), int(std::lround(sigmaPx * 100)), pad, color.rgba()};
    QMutexLocker lock(&mutex);
    if (const QImage *found = cache.object(key))
        return *found;
    QImage made = renderShadow(shapePx, radiusPx, sigmaPx, pad, color);
    cache.insert(key, new QImage(made), qsizetype(made.sizeInBytes()));
    return made;
}

} // namespace

void paintBoxShadow(QPainter *painter, const QRectF &rect, qreal radius, const BoxShadow &shadow) {
    if (!painter || shadow.color.alpha() == 0)
        return;
    const QRectF shape =
        rect.adjusted(-shadow.spreadRadius, -shadow.spreadRadius, shadow.spreadRadius, shadow.spreadRadius)
            .translated(shadow.offset);
    if (shape.width() <= 0 || shape.height() <= 0)
        return;
    const qreal shapeRadius =
        std::max<qreal>(0, std::min({radius + shadow.spreadRadius, shape.width() / 2, shape.height() / 2}));
    const qreal dpr = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
    const qreal sigmaPx = sigmaFor(shadow.blurRadius) * dpr;

    if (sigmaPx <= 0) {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(shadow.color);
        painter->drawRoundedRect(shape, shapeRadius, shapeRadius);
        painter->restore();
        return;
    }

    const int pad = int(std::ceil(3 * sigmaPx));
    const int radiusPx = int(std::ceil(shapeRadius * dpr));
    const QRectF outer = shape.adjusted(-pad / dpr, -pad / dpr, pad / dpr, pad / dpr);

    const int shapeMinPx = 2 * (radiusPx + pad) + 1;
    if (shape.width() * dpr < shapeMinPx || shape.height() * dpr < shapeMinPx) {
        // Too small for nine pieces: blur this one box whole.
        const QSize shapePx(int(std::ceil(shape.width() * dpr)), int(std::ceil(shape.height() * dpr)));
        const QImage image = wholeShadow(shapePx, shapeRadius * dpr, sigmaPx, pad, shadow.color);
        painter->drawImage(QRectF(outer.topLeft(), QSizeF(image.size()) / dpr), image);
        return;
    }

    const ShadowTemplate t = shadowTemplate(radiusPx, sigmaPx, pad, shadow.color);
    const qreal c = t.corner / dpr;
    const int size = t.image.width();
    const qreal xs[] = {outer.left(), outer.left() + c, outer.right() - c, outer.right()};
    const qreal ys[] = {outer.top(), outer.top() + c, outer.bottom() - c, outer.bottom()};
    const int sx[] = {0, t.corner, t.corner + 1, size};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            const QRectF target(QPointF(xs[col], ys[row]), QPointF(xs[col + 1], ys[row + 1]));
            const QRectF source(QPointF(sx[col], sx[row]), QPointF(sx[col + 1], sx[row + 1]));
            painter->drawImage(target, t.image, source);
        }
    }
}

void paintBoxShadows(QPainter *painter, const QRectF &rect, qreal radius, const QList<BoxShadow> &shadows) {
    for (const BoxShadow &shadow : shadows)
        paintBoxShadow(painter, rect, radius, shadow);
}
