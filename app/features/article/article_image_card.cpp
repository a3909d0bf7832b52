/*
 * Draws one inline picture of an article with an optional caption below it. The picture's width
 * decides how large a decode is asked of ImageLoader; the answer comes from the cache at once or
 * later through a callback, and present() stores it, moves the stage to Shown and has the layout
 * ask for a new height. Painting goes by that stage: the clipped picture, or a filled box with the
 * spinner or a failure mark on it. The outer card puts picture and caption in a column and passes
 * the stage on.
 */
#include "article_image_card.h"

#include "core/widgets/display_context.h"
#include "core/widgets/icons.h"
#include "core/widgets/image_loader.h"
#include "core/widgets/painted_text.h"
#include "features/listen/listen_parts.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr qreal kRadius = 14;
constexpr int kGap = 14;
constexpr int kCaptionGap = 8;
// Decoded widths step by this many device pixels, so a window being resized does not decode on every step.
constexpr int kDecodeStep = 320;

bool isDark() {
    return display::theme().isDark();
}

// The picture at the card's full width; its height follows the picture's proportions (16:9 until known).
class InlinePicture : public QWidget {
public:
    InlinePicture(QString url, QWidget *parent) : QWidget(parent), m_url(std::move(url)) {
        setObjectName(QStringLiteral("inlinePicture"));
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        m_spinner = new listen::Spinner(28, display::brandBlue(), this);
        // Checked after the spinner is made, because fail() hides it. An address that cannot be
        // loaded ends in Failed before any decode is asked for.
        if (!ImageLoader::isLoadable(m_url))
            fail();
    }

    ArticleImageCard::Stage stage() const { return m_stage; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override {
        // A 1600 by 1200 picture at width 640 gives 480; before it arrives the box is 360 high, so
        // the layout moves once the proportions are known.
        if (m_stage == ArticleImageCard::Stage::Shown && !m_image.isNull())
            return int(std::lround(width * double(m_image.height()) / m_image.width()));
        return int(std::lround(width * 9.0 / 16.0));
    }
    QSize sizeHint() const override {
        const int w = width() > 0 ? width() : 640;
        return {w, heightForWidth(w)};
    }
    QSize minimumSizeHint() const override { return {80, heightForWidth(80)}; }

protected:
    void resizeEvent(QResizeEvent *) override {
        m_spinner->move((width() - m_spinner->width()) / 2, (height() - m_spinner->height()) / 2);
        requestDecode();
    }

    void showEvent(QShowEvent *) override { requestDecode(); }

    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath box;
        box.addRoundedRect(QRectF(rect()), kRadius, kRadius);
        if (m_stage == ArticleImageCard::Stage::Shown) {
            painter.setClipPath(box);
            painter.drawPixmap(0, 0, scaled());
            return;
        }
        const QColor fill = isDark() ? QColor(0, 0, 0, int(std::lround(0.26 * 255))) : QColor::fromRgba(0xFFF0F4FA);
        painter.fillPath(box, fill);
        if (m_stage == ArticleImageCard::Stage::Failed) {
            const qreal side = 40;
            const QColor mark = display::withAlpha(isDark() ? QColor(Qt::white) : QColor(Qt::black), 0.38);
            Icons::paint(&painter, QRectF(QPointF(width() - side, height() - side) / 2, QSizeF(side, side)),
                         QStringLiteral("hide_image"), mark);
        }
    }

private:
    // Final for this widget: requestDecode() returns at once in this stage, so neither a resize
    // nor a new show tries again.
    void fail() {
        m_stage = ArticleImageCard::Stage::Failed;
        m_spinner->hide();
        update();
    }

    void requestDecode() {
        if (m_stage == ArticleImageCard::Stage::Failed || width() <= 0)
            return;
        // Rounded up in device pixels: a width of 700 at ratio 2 is 1400, which becomes 5 steps or
        // 1600.
        const int wanted = int(std::ceil(width() * devicePixelRatioF() / kDecodeStep)) * kDecodeStep;
        // Requests only grow. A narrower widget goes on using the larger decode, scaled down in
        // scaled().
        if (wanted <= m_requested)
            return;
        m_requested = wanted;
        const QSize size(wanted, 0);
        const QImage ready = ImageLoader::instance()->cached(m_url, size);
        if (!ready.isNull()) {
            present(ready);
            return;
        }
        ImageLoader::instance()->load(m_url, size, this, [this, wanted](const QImage &image) {
            if (wanted != m_requested)
                return; // a larger decode is on its way
            // A failed larger decode leaves the picture already shown in place; the failure mark
            // appears when there is none.
            if (!image.isNull())
                present(image);
            else if (m_image.isNull())
                fail();
        });
    }

    void present(const QImage &image) {
        const bool reshaped = m_image.isNull() || m_image.size() != image.size();
        m_image = image;
        // Dropped so that the next paint scales from the new image instead of reusing the old
        // pixmap.
        m_scaled = QPixmap();
        m_stage = ArticleImageCard::Stage::Shown;
        m_spinner->hide();
        if (reshaped)
            updateGeometry();
        update();
    }

    QPixmap scaled() {
        const qreal dpr = devicePixelRatioF();
        const QSize target(int(std::ceil(width() * dpr)), int(std::ceil(height() * dpr)));
        if (m_scaled.isNull() || m_scaled.size() != target) {
            m_scaled = QPixmap::fromImage(m_image.scaled(target, Qt::KeepAspectRatio, Qt::SmoothTransformation));
            // Without the ratio on the pixmap, a screen of ratio 2 would draw it at twice the
            // widget's size.
            m_scaled.setDevicePixelRatio(dpr);
        }
        return m_scaled;
    }

    QString m_url;
    ArticleImageCard::Stage m_stage = ArticleImageCard::Stage::Loading;
    QImage m_image;
    QPixmap m_scaled;
    int m_requested = 0;
    listen::Spinner *m_spinner;
};

} // namespace

QString ArticleImageCard::captionText(const QString &alt, const QString &caption) {
    const QString own = caption.trimmed();
    return own.isEmpty() ? alt.trimmed() : own;
}

ArticleImageCard::ArticleImageCard(QString url, QString alt, QString caption, QWidget *parent)
    : QWidget(parent), m_url(std::move(url)), m_caption(captionText(alt, caption)) {
    setObjectName(QStringLiteral("articleImageCard"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, kGap, 0, kGap);
    column->setSpacing(kCaptionGap);
    m_picture = new InlinePicture(m_url, this);
    if (!m_caption.isEmpty())
        m_picture->setAccessibleName(m_caption);
    column->addWidget(m_picture);
    if (!m_caption.isEmpty()) {
        // The style is a function, so the grey follows the theme in force when it is called.
        m_captionLine = new PaintedText(
            [] {
                const QColor grey = isDark() ? display::withAlpha(Qt::white, 0.60) : QColor::fromRgba(0xFF6B7A90);
                return display::styleAt(TextRole::BodySmall, 12, -1, 1.4, grey);
            },
            0, this);
        m_captionLine->setObjectName(QStringLiteral("inlineCaption"));
        m_captionLine->setText(m_caption);
        column->addWidget(m_captionLine);
    }
}

ArticleImageCard::Stage ArticleImageCard::stage() const {
    // The cast holds because the constructor puts nothing but an InlinePicture in m_picture; the
    // header knows it as a plain QWidget.
    return static_cast<InlinePicture *>(m_picture)->stage();
}

bool ArticleImageCard::hasCaptionLine() const {
    return m_captionLine != nullptr;
}
