#pragma once

#include "article_card.h"

// A numbered row of the trending lists: the rank (1 for position 0) in heavy italics, coloured for the
// first three; the title and "category · time"; a small thumbnail at the end.
class TrendingRow : public ArticleCard {
    Q_OBJECT
public:
    TrendingRow(int position, const NewsArticle &article, QWidget *parent = nullptr);

    int position() const { return m_position; }

    // The rank's colour: orange-red, orange and gold for the first three positions, grey after.
    static QColor rankColor(int position);
    static QString rankText(int position) { return QString::number(position + 1); }
    static qreal heightForWidth(const NewsArticle &article, qreal width, AppLanguage language);
    static void paint(QPainter *painter, const QRectF &rect, int position, const NewsArticle &article,
                      const CardContext &context);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_position;
};
