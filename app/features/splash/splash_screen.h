#pragma once

#include "core/widgets/brand_mark.h"
#include "core/widgets/text_painter.h"

#include <QElapsedTimer>
#include <QEasingCurve>
#include <QImage>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>

#include <chrono>
#include <functional>
#include <optional>

class QLinearGradient;

// The splash's clocks; tests pass shorter ones.
struct SplashTiming {
    std::chrono::milliseconds entrance{1100}; // the brand block fades in and rises
    std::chrono::milliseconds progress{1350}; // the progress bar fills
    std::chrono::milliseconds done{1700};     // onDone is called
};

// The first screen of every run: the brand on a light backdrop with a short entrance animation and a
// progress bar. It calls `onDone` once, `timing.done` after it is first shown, unless it is destroyed
// before; the root gate then replaces it.
class SplashScreen : public QWidget {
    Q_OBJECT

public:
    explicit SplashScreen(std::function<void()> onDone, QWidget *parent = nullptr, SplashTiming timing = {});
    ~SplashScreen() override;

    // Below this width the brand mark is the compact one.
    static constexpr int compactWidth = 700;
    bool isCompact() const { return width() < compactWidth; }

    // The light-blue-to-near-white backdrop that the onboarding shares.
    static QLinearGradient backdrop(const QRectF &rect);

    // Animation state, for tests: the block's opacity (0..1), its downward shift in logical pixels
    // (18..0) and the progress bar's value (0..1).
    bool hasStarted() const { return m_started; }
    qreal fade() const;
    qreal slide() const;
    qreal progressValue() const;
    bool isDone() const { return m_done; }
    // Whether the backdrop shown holds the mountain picture (composed off the UI thread once the picture
    // is decoded; until then the backdrop is the gradient and the circle alone).
    bool backdropHasPicture() const;

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void start();
    void finish();
    void requestPicture();
    void composeWithPicture();
    void prepareTexts(bool compact);

    std::function<void()> m_onDone;
    SplashTiming m_timing;
    bool m_started = false;
    bool m_done = false;
    QVariantAnimation m_controller; // 0..1 over timing.entrance
    QVariantAnimation m_progress;   // 0..1 over timing.progress
    QTimer m_timer;
    QEasingCurve m_fadeCurve;
    QEasingCurve m_slideCurve;
    QImage m_picture;            // the mountains, decoded for the current size
    QSize m_pictureRequest;      // the size the picture was asked for
    QImage m_backdrop;           // layers 1-3 (gradient, mountains, circle), opaque, device pixels
    bool m_backdropHasPicture = false;
    QSize m_backdropRequest;      // the size and picture the latest composition was started for
    qint64 m_backdropSource = 0;
    quint64 m_backdropSerial = 0; // an off-thread composition is only taken while it is still current
    bool m_textsRead = false;
    QString m_tagline;           // interface texts, read again when the language changes
    QString m_brandTagline;
    QString m_footLine;
    std::optional<BrandMarkLayout> m_mark; // with the two lines below: laid out for the current texts
    TextPainter m_taglinePainter;
    TextPainter m_footPainter;
};
