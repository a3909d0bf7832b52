#include "splash_screen.h"

#include "build_config.h"
#include "core/widgets/brand_mark.h"
#include "core/widgets/display_context.h"
#include "core/widgets/fonts.h"
#include "core/widgets/image_loader.h"
#include "core/widgets/text_painter.h"
#include "core/widgets/theme_controller.h"

#include <QEvent>
#include <QLinearGradient>
#include <QRadialGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QThreadPool>
#include <QCoreApplication>
#include <QUrl>

#include <cmath>

namespace {

const QString kPicture = QStringLiteral("assets/images/mountains.jpg");
constexpr qreal kSlideFrom = 18;
constexpr qreal kBarWidth = 150;
constexpr qreal kBarHeight = 3;
constexpr qreal kBarGap = 26;
constexpr qreal kTaglineGap = 16;

// The design language's named curves, as the cubic Béziers that define them.
QEasingCurve cubic(qreal x1, qreal y1, qreal x2, qreal y2)
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(x1, y1), QPointF(x2, y2), QPointF(1, 1));
    return curve;
}

QEasingCurve easeOut() { return cubic(0.0, 0.0, 0.58, 1.0); }
QEasingCurve easeOutCubic() { return cubic(0.215, 0.61, 0.355, 1.0); }
QEasingCurve easeInOutCubic() { return cubic(0.645, 0.045, 0.355, 1.0); }

// The backdrop's gradient, top to bottom; the onboarding shares it.
constexpr QRgb kBackdropTop = 0xFFDDE9FF;
constexpr QRgb kBackdropBottom = 0xFFF8FBFF;

QColor brandBlue(qreal opacity = 1.0)
{
    QColor c = QColor::fromRgba(0xFF1A5CFF);
    c.setAlphaF(opacity);
    return c;
}

} // namespace

SplashScreen::SplashScreen(std::function<void()> onDone, QWidget *parent, SplashTiming timing)
    : QWidget(parent), m_onDone(std::move(onDone)), m_timing(timing), m_fadeCurve(easeOut()),
      m_slideCurve(easeOutCubic())
{
    setObjectName(QStringLiteral("splashScreen"));
    setAttribute(Qt::WA_OpaquePaintEvent);

    m_controller.setStartValue(0.0);
    m_controller.setEndValue(1.0);
    m_controller.setDuration(int(m_timing.entrance.count()));
    connect(&m_controller, &QVariantAnimation::valueChanged, this, [this]() { update(); });

    m_progress.setStartValue(0.0);
    m_progress.setEndValue(1.0);
    m_progress.setDuration(int(m_timing.progress.count()));
    m_progress.setEasingCurve(easeInOutCubic());
    connect(&m_progress, &QVariantAnimation::valueChanged, this, [this]() { update(); });

    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer); // a coarse timer may fire up to 5 % early
    connect(&m_timer, &QTimer::timeout, this, &SplashScreen::finish);

    const QUrl web(QString::fromUtf8(buildconfig::kPublicWebUrl));
    m_footLine = web.host();
}

SplashScreen::~SplashScreen()
{
    // Nothing may fire once the gate has let the splash go.
    m_timer.stop();
    m_controller.stop();
    m_progress.stop();
    // The splash is shown once per run: its window-wide picture need not wait in memory.
    ImageLoader::instance()->forget(kPicture);
}

QLinearGradient SplashScreen::backdrop(const QRectF &rect)
{
    QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
    gradient.setColorAt(0.0, QColor::fromRgba(kBackdropTop));
    gradient.setColorAt(1.0, QColor::fromRgba(kBackdropBottom));
    return gradient;
}

qreal SplashScreen::fade() const
{
    return m_started ? m_fadeCurve.valueForProgress(m_controller.currentValue().toReal()) : 0.0;
}

qreal SplashScreen::slide() const
{
    const qreal t = m_started ? m_slideCurve.valueForProgress(m_controller.currentValue().toReal()) : 0.0;
    return kSlideFrom * (1.0 - t);
}

qreal SplashScreen::progressValue() const
{
    return m_started ? m_progress.currentValue().toReal() : 0.0;
}

void SplashScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_started)
        start();
}

void SplashScreen::start()
{
    m_started = true;
    m_controller.start();
    m_progress.start();
    m_timer.start(m_timing.done);
    requestPicture();
}

void SplashScreen::finish()
{
    if (m_done)
        return;
    m_done = true;
    if (m_onDone)
        m_onDone();
}

void SplashScreen::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    switch (event->type()) {
    case QEvent::LocaleChange:
        m_textsRead = false;
        m_mark.reset();
        update();
        break;
    case QEvent::PaletteChange:
    case QEvent::FontChange:
    case QEvent::StyleChange:
        m_mark.reset(); // the theme or its text scale changed
        update();
        break;
    default:
        break;
    }
}

// The texts are laid out once and kept for the frames of the animation; a change of language, theme,
// text scale or brand size lays them out anew.
void SplashScreen::prepareTexts(bool compact)
{
    // The start-up may still be registering the packaged fonts.
    waitForBundledFonts();
    if (!m_textsRead) {
        // Read when first shown, not at start: the first frame shows no text.
        m_textsRead = true;
        const L10n l10n = display::l10nOf(this);
        m_tagline = l10n.t(QStringLiteral("splashTagline"));
        m_brandTagline = l10n.t(QStringLiteral("appTagline"));
    }
    if (m_mark && m_mark->spec().compact == compact && m_mark->tagline() == m_brandTagline)
        return;
    m_mark.emplace(BrandMark::Spec{compact, false, true}, m_brandTagline);
    const AppTheme &theme = ThemeController::current();
    TextStyle small = display::styleAt(TextRole::LabelSmall, 11, QFont::Bold, 1.3,
                                       QColor::fromRgba(display::kGreyLight));
    small.font.setLetterSpacing(QFont::AbsoluteSpacing, 2.0 * theme.textScale());
    m_taglinePainter = TextPainter(m_tagline, small);
    m_taglinePainter.setAlignment(Qt::AlignHCenter);
    TextStyle foot = display::styleAt(TextRole::BodySmall, 11.5, QFont::DemiBold, 1.3,
                                      QColor::fromRgba(display::kGreyLight));
    m_footPainter = TextPainter(m_footLine, foot);
    m_footPainter.setAlignment(Qt::AlignHCenter);
}

void SplashScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_started) {
        requestPicture();
        composeWithPicture(); // with the picture at hand until the one for the new size arrives
    }
}

void SplashScreen::requestPicture()
{
    const qreal dpr = devicePixelRatioF();
    const QSize box(int(std::ceil(width() * dpr)), int(std::ceil(height() * 0.55 * dpr)));
    if (box.isEmpty() || box == m_pictureRequest)
        return;
    m_pictureRequest = box;
    QImage ready = ImageLoader::instance()->cached(kPicture, box);
    if (!ready.isNull()) {
        m_picture = ready;
        composeWithPicture();
        return;
    }
    ImageLoader::instance()->load(kPicture, box, this, [this, box](const QImage &image) {
        if (box != m_pictureRequest)
            return;
        m_picture = image;
        composeWithPicture();
    });
}

namespace {

QRgb gradientRow(const QColor &top, const QColor &bottom, qreal t)
{
    return qRgb(int(std::lround(top.red() + (bottom.red() - top.red()) * t)),
                int(std::lround(top.green() + (bottom.green() - top.green()) * t)),
                int(std::lround(top.blue() + (bottom.blue() - top.blue()) * t)));
}

// The pale circle in the upper end corner: 330 across, its box 100 above and 80 beyond the edges. A radial
// gradient with a one-pixel edge, filled over the part inside the window: the same soft edge as an
// antialiased ellipse at a fraction of the rasterising cost, which matters on every frame of the entrance.
void paintCircle(QPainter *painter, qreal windowWidth)
{
    constexpr qreal kDiameter = 330;
    const QRectF box(windowWidth + 80 - kDiameter, -100, kDiameter, kDiameter);
    const QRectF shown = box & QRectF(0, 0, windowWidth, box.bottom());
    if (shown.isEmpty())
        return;
    const qreal radius = kDiameter / 2;
    QRadialGradient disc(box.center(), radius);
    const QColor fill = brandBlue(0.10);
    disc.setColorAt(0.0, fill);
    disc.setColorAt(1.0 - 1.0 / radius, fill);
    QColor edge = fill;
    edge.setAlpha(0);
    disc.setColorAt(1.0, edge);
    painter->fillRect(shown, disc);
}

// The backdrop's gradient as the composed backdrop has it, one colour per device row, straight into the
// window: plain fills of one colour, where a gradient brush would be worked out pixel by pixel. The two
// colours are close, so a few dozen bands of equal rows make the whole gradient.
void paintGradientRows(QPainter *painter, const QRectF &rect, qreal dpr)
{
    const int rows = int(std::ceil(rect.height() * dpr));
    if (rows <= 0 || rect.width() <= 0)
        return;
    const QColor top = QColor::fromRgba(kBackdropTop);
    const QColor bottom = QColor::fromRgba(kBackdropBottom);
    const auto rowColour = [&](int y) { return gradientRow(top, bottom, rows > 1 ? qreal(y) / (rows - 1) : 0); };
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    int start = 0;
    QRgb colour = rowColour(0);
    for (int y = 1; y <= rows; ++y) {
        const QRgb next = y < rows ? rowColour(y) : ~colour;
        if (next == colour)
            continue;
        painter->fillRect(QRectF(rect.left(), rect.top() + start / dpr, rect.width(), (y - start) / dpr),
                          QColor(colour));
        start = y;
        colour = next;
    }
    painter->restore();
}

// Layers 1-3 of the splash in device pixels, opaque; plain pixel work, run off the UI thread: the gradient
// is one colour per row; the picture covers the bottom 55 % at 35 % opacity, faded in from its top edge to
// full at 75 % of the band. Scaling the picture and a full-window buffer of fresh memory cost the first
// frame milliseconds when done on the UI thread.
QImage composeBackdrop(const QSize &pixels, qreal dpr, const QImage &picture)
{
    QImage out(pixels, QImage::Format_RGB32);
    if (out.isNull())
        return out;
    const int w = pixels.width();
    const int h = pixels.height();
    const QColor top = QColor::fromRgba(kBackdropTop);
    const QColor bottom = QColor::fromRgba(kBackdropBottom);
    for (int y = 0; y < h; ++y) {
        const QRgb rgb = gradientRow(top, bottom, h > 1 ? qreal(y) / (h - 1) : 0);
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        std::fill(line, line + w, rgb);
    }

    const int bandTop = int(std::lround(h * 0.45));
    const int bandHeight = h - bandTop;
    if (!picture.isNull() && bandHeight > 0) {
        // The picture scaled to cover the band, centred; only the rows and columns that show are scaled.
        const QSizeF cover = QSizeF(picture.size()).scaled(QSizeF(w, bandHeight), Qt::KeepAspectRatioByExpanding);
        const qreal scale = cover.width() / picture.width();
        const QRectF source(((cover.width() - w) / 2) / scale, ((cover.height() - bandHeight) / 2) / scale,
                            w / scale, bandHeight / scale);
        const QImage band = picture.copy(source.toAlignedRect())
                                .scaled(w, bandHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                .convertToFormat(QImage::Format_RGB32);
        const int fadeRows = std::max(1, int(std::lround(bandHeight * 0.75)));
        for (int y = 0; y < bandHeight; ++y) {
            // Weight out of 256: 35 % times the mask's ramp.
            const int a = int(std::lround(0.35 * 256 * std::min(1.0, qreal(y) / fadeRows)));
            if (a == 0)
                continue;
            auto *dst = reinterpret_cast<QRgb *>(out.scanLine(bandTop + y));
            const auto *src = reinterpret_cast<const QRgb *>(band.constScanLine(y));
            for (int x = 0; x < w; ++x) {
                const QRgb d = dst[x];
                const QRgb s = src[x];
                const int r = qRed(d) + (((qRed(s) - qRed(d)) * a) >> 8);
                const int g = qGreen(d) + (((qGreen(s) - qGreen(d)) * a) >> 8);
                const int b = qBlue(d) + (((qBlue(s) - qBlue(d)) * a) >> 8);
                dst[x] = qRgb(r, g, b);
            }
        }
    }

    out.setDevicePixelRatio(dpr);
    QPainter p(&out);
    paintCircle(&p, w / dpr);
    p.end();
    return out;
}

} // namespace

bool SplashScreen::backdropHasPicture() const
{
    const qreal dpr = devicePixelRatioF();
    return m_backdropHasPicture &&
           m_backdrop.size() == QSize(int(std::ceil(width() * dpr)), int(std::ceil(height() * dpr)));
}

void SplashScreen::composeWithPicture()
{
    const qreal dpr = devicePixelRatioF();
    const QSize pixels(int(std::ceil(width() * dpr)), int(std::ceil(height() * dpr)));
    if (m_picture.isNull() || pixels.isEmpty())
        return;
    if (m_backdropRequest == pixels && m_backdropSource == m_picture.cacheKey())
        return; // made or on its way
    const quint64 serial = ++m_backdropSerial;
    m_backdropRequest = pixels;
    m_backdropSource = m_picture.cacheKey();
    const QImage picture = m_picture;
    QPointer<SplashScreen> self(this);
    QThreadPool::globalInstance()->start([self, serial, pixels, dpr, picture]() {
        QImage composed = composeBackdrop(pixels, dpr, picture);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, serial, composed = std::move(composed)]() {
                if (!self || self->m_backdropSerial != serial)
                    return;
                self->m_backdrop = composed;
                self->m_backdropHasPicture = !composed.isNull();
                self->update();
            },
            Qt::QueuedConnection);
    });
}

void SplashScreen::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();

    // 1-3. Backdrop, the mountains in the bottom 55 % and the pale circle: one picture composed off the
    // UI thread once the mountains are decoded; until then (and after a resize, until the next one) the
    // gradient and the circle straight into the window.
    if (backdropHasPicture()) {
        p.drawImage(QPointF(0, 0), m_backdrop);
    } else {
        paintGradientRows(&p, r, devicePixelRatioF());
        paintCircle(&p, r.width());
    }

    // The entrance starts fully transparent: the very first frame, which decides how soon the window
    // shows, has no text to lay out, and neither do the fonts.
    if (fade() <= 0)
        return;

    // 4. The centred block: brand mark, progress bar, tagline.
    const bool compact = isCompact();
    prepareTexts(compact);
    const QSizeF mark = m_mark->size();
    TextPainter &tagline = m_taglinePainter;
    const qreal taglineWidth = std::min<qreal>(tagline.naturalWidth() + 2, r.width() - 32);
    const qreal taglineHeight = tagline.heightForWidth(taglineWidth);
    const qreal blockWidth = std::max({mark.width(), kBarWidth, taglineWidth});
    const qreal blockHeight = mark.height() + kBarGap + kBarHeight + kTaglineGap + taglineHeight;
    const qreal left = (r.width() - blockWidth) / 2;
    const qreal top = (r.height() - blockHeight) / 2 + slide();

    p.save();
    p.setOpacity(fade());
    m_mark->paint(&p, QPointF(left + (blockWidth - mark.width()) / 2, top));
    const QRectF bar(left + (blockWidth - kBarWidth) / 2, top + mark.height() + kBarGap, kBarWidth, kBarHeight);
    p.setPen(Qt::NoPen);
    p.setBrush(brandBlue(0.12));
    p.drawRoundedRect(bar, kBarHeight / 2, kBarHeight / 2);
    const qreal value = std::clamp(progressValue(), 0.0, 1.0);
    if (value > 0) {
        p.setBrush(brandBlue());
        p.drawRoundedRect(QRectF(bar.left(), bar.top(), bar.width() * value, bar.height()), kBarHeight / 2,
                          kBarHeight / 2);
    }
    tagline.paint(&p, QPointF(left + (blockWidth - taglineWidth) / 2, bar.bottom() + kTaglineGap), taglineWidth);
    p.restore();

    // 5. The service's web domain at the foot.
    if (!m_footLine.isEmpty()) {
        const TextPainter &line = m_footPainter;
        const qreal h = line.heightForWidth(r.width());
        p.save();
        p.setOpacity(fade() * 0.9);
        line.paint(&p, QPointF(0, r.height() - 28 - h), r.width());
        p.restore();
    }
}
