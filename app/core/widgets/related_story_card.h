#pragma once

#include "article_card.h"

// The narrow card of an article's related strip: a 16:9 picture, the title and how long ago it was
// published. Always 228 wide.
class RelatedStoryCard : public ArticleCard {
    Q_OBJECT
public:
    static constexpr qreal cardWidth = 228;
    static constexpr qreal radius = 18;

    explicit RelatedStoryCard(const NewsArticle &article, QWidget *parent = nullptr);

    static qreal height(const NewsArticle &article, AppLanguage language);
    static void paint(QPainter *painter, const QRectF &rect, const NewsArticle &article, const CardContext &context);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};
