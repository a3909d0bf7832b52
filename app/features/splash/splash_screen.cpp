#include "splash_screen.h"

#include "build_config.h"
#include "core/widgets/brand_mark.h"
#include "core/widgets/display_context.h"
#include "core/widgets/image_loader.h"
#include "core/widgets/text_painter.h"
#include "core/widgets/theme_controller.h"

#include <QEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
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
}

QLinearGradient SplashScreen::backdrop(const QRectF &rect)
{
    QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
    gradient.setColorAt(0.0, QColor::fromRgb(0xDD, 0xE9, 0xFF));
    gradient.setColorAt(1.0, QColor::fromRgb(0xF8, 0xFB, 0xFF));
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
    const L10n l10n = display::l10nOf(this);
    m_tagline = l10n.t(QStringLiteral("splashTagline"));
    m_brandTagline = l10n.t(QStringLiteral("appTagline"));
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
    if (event->type() == QEvent::LocaleChange && m_started) {
        const L10n l10n = display::l10nOf(this);
        m_tagline = l10n.t(QStringLiteral("splashTagline"));
        m_brandTagline = l10n.t(QStringLiteral("appTagline"));
        update();
    }
}

void SplashScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_maskedPicture = QPixmap();
    if (m_started)
        requestPicture();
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
        return;
    }
    ImageLoader::instance()->load(kPicture, box, this, [this, box](const QImage &image) {
        if (box != m_pictureRequest)
            return;
        m_picture = image;
        m_maskedPicture = QPixmap();
        update();
    });
}

// The picture covering the bottom band, fading in from its top edge to full at 75 % of its height.
QPixmap SplashScreen::maskedPicture(const QSize &size, qreal dpr)
{
    const QSize pixels(int(std::ceil(size.width() * dpr)), int(std::ceil(size.height() * dpr)));
    if (m_picture.isNull() || pixels.isEmpty())
        return {};
    if (!m_maskedPicture.isNull() && m_maskedPicture.size() == pixels)
        return m_maskedPicture;
    QImage band(pixels, QImage::Format_ARGB32_Premultiplied);
    band.fill(Qt::transparent);
    QPainter p(&band);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSizeF scaled = QSizeF(m_picture.size()).scaled(QSizeF(pixels), Qt::KeepAspectRatioByExpanding);
    const QRectF target((pixels.width() - scaled.width()) / 2, (pixels.height() - scaled.height()) / 2,
                        scaled.width(), scaled.height());
    p.drawImage(target, m_picture);
    p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    QLinearGradient mask(0, 0, 0, pixels.height());
    mask.setColorAt(0.0, QColor(0, 0, 0, 0));
    mask.setColorAt(0.75, QColor(0, 0, 0, 255));
    mask.setColorAt(1.0, QColor(0, 0, 0, 255));
    p.fillRect(band.rect(), mask);
    p.end();
    m_maskedPicture = QPixmap::fromImage(band);
    m_maskedPicture.setDevicePixelRatio(dpr);
    return m_maskedPicture;
}

void SplashScreen::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();

    // 1. Backdrop.
    p.fillRect(r, backdrop(r));

    // 2. The mountains in the bottom 55 %, at 35 %.
    const QRectF band(0, r.height() * 0.45, r.width(), r.height() * 0.55);
    const QPixmap picture = maskedPicture(band.size().toSize(), devicePixelRatioF());
    if (!picture.isNull()) {
        p.save();
        p.setOpacity(0.35);
        p.drawPixmap(band.topLeft(), picture);
        p.restore();
    }

    // 3. The pale circle in the upper end corner: 330 across, its box 100 above and 80 beyond the edges.
    p.setPen(Qt::NoPen);
    p.setBrush(brandBlue(0.10));
    p.drawEllipse(QRectF(r.width() + 80 - 330, -100, 330, 330));

    // 4. The centred block: brand mark, progress bar, tagline.
    const bool compact = isCompact();
    const BrandMark::Spec spec{compact, false, true};
    const QSizeF mark = BrandMark::measure(spec, m_brandTagline);
    const AppTheme &theme = ThemeController::current();
    TextStyle small = display::styleAt(TextRole::LabelSmall, 11, QFont::Bold, 1.3,
                                       QColor::fromRgba(display::kGreyLight));
    small.font.setLetterSpacing(QFont::AbsoluteSpacing, 2.0 * theme.textScale());
    TextPainter tagline(m_tagline, small);
    tagline.setAlignment(Qt::AlignHCenter);
    const qreal taglineWidth = std::min<qreal>(tagline.naturalWidth() + 2, r.width() - 32);
    const qreal taglineHeight = tagline.heightForWidth(taglineWidth);
    const qreal blockWidth = std::max({mark.width(), kBarWidth, taglineWidth});
    const qreal blockHeight = mark.height() + kBarGap + kBarHeight + kTaglineGap + taglineHeight;
    const qreal left = (r.width() - blockWidth) / 2;
    const qreal top = (r.height() - blockHeight) / 2 + slide();

    p.save();
    p.setOpacity(fade());
    BrandMark::paint(&p, QPointF(left + (blockWidth - mark.width()) / 2, top), spec, m_brandTagline);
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
        TextStyle foot = display::styleAt(TextRole::BodySmall, 11.5, QFont::DemiBold, 1.3,
                                          QColor::fromRgba(display::kGreyLight));
        TextPainter line(m_footLine, foot);
        line.setAlignment(Qt::AlignHCenter);
        const qreal h = line.heightForWidth(r.width());
        p.save();
        p.setOpacity(fade() * 0.9);
        line.paint(&p, QPointF(0, r.height() - 28 - h), r.width());
        p.restore();
    }
}
