#pragma once

#include "core/models/news_article.h"

#include "core/widgets/tappable_widget.h"

#include <QString>

#include <functional>

class AppState;
class NewsImage;
class OverlayEntry;
class PaintedText;
class QWidget;

namespace listen {
class RoundIconButton;
class StatusLine;
class TextPill;
} // namespace listen

// The compact player under an article: cover, title, status, speed pill, play button and a thin progress
// line. It shows the one read-aloud controller as it stands and keeps nothing of its own; a tap outside
// its buttons opens the full player. When built (and when the interface language changes) it takes the
// controller over for its article: a controller holding another article or language gets this one,
// loaded without playing, after any running radio has been stopped.
class ReadAloudBar : public TappableWidget {
    Q_OBJECT
public:
    ReadAloudBar(AppState &state, const NewsArticle &article, QWidget *parent = nullptr);
    ~ReadAloudBar() override;

    // The neighbouring stories; empty: none, and the full player dims its control. The actions may outlive
    // the bar in the full player for a moment: they must check that what they act on is still there.
    void setOnPrevious(std::function<void()> action);
    void setOnNext(std::function<void()> action);
    // What "Configure" does; the read-aloud settings sheet unless replaced.
    void setOnSettings(std::function<void()> action);

    const NewsArticle &article() const { return m_article; }
    QString voiceLabel() const { return m_voiceLabel; }
    QString title() const;
    listen::StatusLine *statusLine() const { return m_status; }
    listen::TextPill *speedPill() const { return m_speed; }
    listen::RoundIconButton *playButton() const { return m_play; }
    listen::RoundIconButton *configureButton() const { return m_configure; }
    // The full player while it is open and plays this bar's article. There is one per window: it follows
    // the article on screen, so the bar shown last holds it, and it closes when its bar goes and no other
    // article is on screen (or when the reader closes it).
    OverlayEntry *fullPlayer() const;
    OverlayEntry *openFullPlayer();

    void refreshNow();
    // Hands the controller to this bar's article when it holds another one, as a newly shown bar does; for
    // a bar shown again after its screen was put aside.
    void claimController() { takeOver(); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void onTap() override;

private:
    void scheduleRefresh();
    void refresh();
    void takeOver();
    void adoptFullPlayer();
    void releaseFullPlayer();
    void updateFullPlayer();
    static void settleFullPlayer(OverlayEntry *entry);

    AppState &m_state;
    NewsArticle m_article;
    std::function<void()> m_onPrevious;
    std::function<void()> m_onNext;
    std::function<void()> m_onSettings;
    QString m_voiceLabel;
    QString m_languageCode;
    bool m_refreshPosted = false;
    bool m_refreshWhenShown = false; // a change came while the bar was out of sight
    double m_progress = 0;
    NewsImage *m_cover;
    PaintedText *m_title;
    listen::StatusLine *m_status;
    listen::RoundIconButton *m_configure;
    listen::TextPill *m_speed;
    listen::RoundIconButton *m_play;
};

namespace listen {

// The label of the voice chosen for the interface language, or the "Read aloud" text without one; with
// `withDialect` and a dialect whose style is set, "<dialect> · <voice>".
QString voiceLabel(const AppState &state, bool withDialect);
// The play action of both players: stops a running radio, hands the controller this article when it holds
// another (or another language), then plays or pauses.
void toggleArticleReadAloud(AppState &state, const NewsArticle &article);

} // namespace listen
