#pragma once

#include "core/models/news_article.h"
#include "core/widgets/article_card.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

class HeroStoryCard;
class StoryCard;

// A featured story beside the wide home's lead story: its cover filling a rounded card, darkened towards
// the foot, where the category pill, the title (two lines at most) and the time line stand.
class SideHeroCard : public ArticleCard {
    Q_OBJECT
public:
    static constexpr qreal radius = 20;

    explicit SideHeroCard(const NewsArticle &article, QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The wide home's hero area. With more than 720 to spare: the lead story 388 high beside a column 264
// wide holding the second and third featured stories. With less: the lead story 340 high over a row of
// the next two as small cards. Every card opens its story through `onOpen`.
class WideHero : public QWidget {
    Q_OBJECT
public:
    static constexpr int wideHeight = 388;
    static constexpr int narrowHeight = 340;
    static constexpr int sideWidth = 264;
    static constexpr int gap = 14;
    static constexpr int sideGap = 12;

    explicit WideHero(std::function<void(const NewsArticle &)> onOpen, QWidget *parent = nullptr);

    // Replaces the cards only when the articles are other ones.
    void setArticles(const QList<NewsArticle> &featured);
    const QList<NewsArticle> &articles() const { return m_articles; }

    bool isWideVariant() const { return m_wide; }
    HeroStoryCard *leadCard() const;
    // The cards beside or below the lead story.
    QList<ArticleCard *> secondaryCards() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void rebuild();
    void place();
    int rowHeight(int width) const;

    std::function<void(const NewsArticle &)> m_onOpen;
    QList<NewsArticle> m_articles;
    bool m_wide = true;
    bool m_built = false;
    QPointer<HeroStoryCard> m_lead;
    QList<QPointer<ArticleCard>> m_secondary;
};
