#pragma once

#include "core/models/ad_creative.h"
#include "core/models/news_article.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class AppState;
class QScrollArea;
class QVBoxLayout;
class SectionCard;

namespace rightrail {
class Advert;
class Foot;
} // namespace rightrail

// The column at the right of the wide shell, 316 wide with a hairline on its left edge and scrolling
// vertically: what is trending in the language (a tap opens the story), one advertisement, the newsletter
// card (display only) and the number of stories of the edition. It follows the state and starts nothing.
//
//     auto *rail = new RightRail(state, row);
//     rail->setOnOpen([rail, &state](const NewsArticle &a) { openStory(rail, state, a); });   // the default
//
// Children carry object names for tests: "trendingCard" (holding the TrendingRows and "trendingDivider"
// lines), "railAd", "newsletterCard", "railFoot".
class RightRail : public QWidget {
    Q_OBJECT
public:
    static constexpr int railWidth = 316;

    using OpenHandler = std::function<void(const NewsArticle &)>;
    using AdHandler = std::function<void(const AdCreative &)>;

    explicit RightRail(AppState &state, QWidget *parent = nullptr);

    // What a tap on a trending row does; without one it is openStory from the rail.
    void setOnOpen(OpenHandler onOpen) { m_onOpen = std::move(onOpen); }
    // What a tap on the advertisement does; without one it opens the advertisement's details (showAdDetails).
    void setOnAdTap(AdHandler onAdTap) { m_onAdTap = std::move(onAdTap); }

    // The articles the trending card shows now, in order.
    const QList<NewsArticle> &trending() const { return m_trending; }
    // The foot line's text.
    QString footText() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void scheduleRefresh();
    void refresh();
    void rebuildTrending(const QList<NewsArticle> &articles);

    AppState &m_state;
    OpenHandler m_onOpen;
    AdHandler m_onAdTap;
    bool m_refreshPosted = false;
    bool m_refreshWhenShown = false;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_heading = nullptr;
    SectionCard *m_trendingCard = nullptr;
    QList<NewsArticle> m_trending;
    QString m_trendingKey;
    rightrail::Advert *m_ad = nullptr;
    QWidget *m_newsletter = nullptr;
    rightrail::Foot *m_foot = nullptr;
};
