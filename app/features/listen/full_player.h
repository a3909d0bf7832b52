#pragma once

#include "core/l10n/l10n.h"
#include "core/models/news_article.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class AppState;
class NewsImage;
class OverlayEntry;
class QHBoxLayout;
class PaintedText;
class QSlider;
class SoftIconButton;
class QVariantAnimation;

namespace listen {

class RoundIconButton;
class StatusLine;
class TextPill;

// 52 bars across the width in a strip 66 high; the played ones (i / 52 <= progress) in the accent colour
// and, while playing, a little taller. Height and colour changes ease out over 380 ms.
class Waveform : public QWidget {
    Q_OBJECT
public:
    static constexpr int kBars = 52;
    static constexpr int kHeight = 66;
    static constexpr int kDurationMs = 380;

    explicit Waveform(QWidget *parent = nullptr);

    // The resting height of bar `index`.
    static qreal barHeight(int index);
    static bool isPlayed(int index, double progress);

    void set(double progress, bool playing);
    double progress() const { return m_progress; }
    bool playing() const { return m_playing; }
    int playedCount() const;
    // Where the bars are heading (the end of the running animation).
    qreal targetHeight(int index) const { return m_to[size_t(index)].height; }

    QSize sizeHint() const override { return QSize(320, kHeight); }
    QSize minimumSizeHint() const override { return QSize(kBars * 3, kHeight); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    struct Bar {
        qreal height = 0;
        qreal played = 0; // 0 muted colour .. 1 accent colour
    };
    void target(std::vector<Bar> &bars) const;

    double m_progress = 0;
    bool m_playing = false;
    std::vector<Bar> m_from;
    std::vector<Bar> m_to;
    std::vector<Bar> m_now;
    QVariantAnimation *m_animation;
};

// What the full player shows and acts on: the article and what its screen offers around it. The texts
// and the voice label stay those of the moment the player opened.
struct FullPlayerSetup {
    NewsArticle article;
    std::function<void()> onSettings;
    std::function<void()> onPrevious;
    std::function<void()> onNext;
};

// The full player's content: header, error or preparing row, waveform, seek slider, times, controls and
// speed choices. It follows the read-aloud controller while open.
class FullPlayer : public QWidget {
    Q_OBJECT
public:
    static constexpr double kSpeeds[] = {0.75, 1.0, 1.25, 1.5, 2.0};

    FullPlayer(AppState &state, FullPlayerSetup setup, QWidget *parent = nullptr);

    // Another article's screen took the player over: its article, neighbours and settings from now on.
    void setSetup(FullPlayerSetup setup);
    const NewsArticle &article() const { return m_setup.article; }

    Waveform *waveform() const { return m_waveform; }
    QSlider *slider() const { return m_slider; }
    QString elapsedText() const;
    QString totalText() const;
    QString badgeText() const { return m_badgeText; }
    QString footerText() const;
    QString titleText() const;
    QString metaText() const;
    QWidget *errorPanel() const { return m_errorPanel; }
    QString errorText() const;
    QWidget *preparingRow() const { return m_preparing; }
    RoundIconButton *playButton() const { return m_play; }
    RoundIconButton *previousButton() const { return m_previous; }
    RoundIconButton *nextButton() const { return m_next; }
    RoundIconButton *backButton() const { return m_back; }
    RoundIconButton *forwardButton() const { return m_forward; }
    SoftIconButton *closeButton() const { return m_close; }
    const QList<TextPill *> &speedChoices() const { return m_speedChoices; }
    TextPill *configureLink() const { return m_configure; }
    TextPill *errorConfigureLink() const { return m_errorConfigure; }

    void refreshNow() { refresh(); }

signals:
    void closeRequested();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void scheduleRefresh();
    void refresh();

    AppState &m_state;
    FullPlayerSetup m_setup;
    L10n m_l10n;
    QString m_badgeText;
    QString m_footerText;
    bool m_refreshPosted = false;
    void showArticle();

    QHBoxLayout *m_header;
    NewsImage *m_cover = nullptr;
    PaintedText *m_title;
    PaintedText *m_meta;
    QWidget *m_errorPanel;
    StatusLine *m_error;
    QWidget *m_preparing;
    Waveform *m_waveform;
    QSlider *m_slider;
    PaintedText *m_elapsed;
    PaintedText *m_total;
    RoundIconButton *m_back;
    RoundIconButton *m_previous;
    RoundIconButton *m_play;
    RoundIconButton *m_next;
    RoundIconButton *m_forward;
    SoftIconButton *m_close;
    QList<TextPill *> m_speedChoices;
    TextPill *m_configure;
    TextPill *m_errorConfigure;
    PaintedText *m_footer;
};

// Opens the full player as a bottom sheet over `context`'s window; nullptr when it has no overlay host.
OverlayEntry *showFullPlayer(QWidget *context, AppState &state, FullPlayerSetup setup);

} // namespace listen
