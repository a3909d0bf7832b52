#pragma once

#include "article_card.h"

// The large picture card with its text laid over the picture: the lead story of the wide home and the
// pages of the home carousel. Exactly `height` high; the width is the caller's.
class HeroStoryCard : public ArticleCard {
    Q_OBJECT
public:
    static constexpr qreal radius = 24;

    HeroStoryCard(const NewsArticle &article, qreal height, bool showSummary = true, QWidget *parent = nullptr);

    qreal cardHeight() const { return m_height; }
    bool showSummary() const { return m_showSummary; }

    // 30 px titles for cards over 330 high, 25 px otherwise.
    static qreal titleSize(qreal height);
    static void paint(QPainter *painter, const QRectF &rect, const NewsArticle &article, bool showSummary,
                      const CardContext &context);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal m_height;
    bool m_showSummary;
};
