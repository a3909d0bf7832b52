#pragma once

#include "core/models/news_article.h"
#include "news_image.h"
#include "painted_list.h"
#include "story_card.h"
#include "story_row.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

// A grid of story cards in cells of one height.
struct StoryFeedGrid {
    int columns = 2;
    // When set, decides the column count from the view's width (the home grids: 3 above 980, else 2).
    std::function<int(int width)> columnsForWidth;
    qreal spacing = 14;
    qreal cellHeight = 326;
    StoryCard::Spec card;
};

// A list of story rows, with thin dividers between them and optionally an icon at each row's end that
// can be tapped on its own (a saved article's bookmark, a chevron).
struct StoryFeedRows {
    StoryRow::Spec row;
    bool dividers = true;
    QString trailingIcon; // empty: none
    QColor trailingColor; // invalid: the theme's grey
    bool trailingFilled = false;
    qreal trailingIconSize = 18;
    bool trailingTappable = false; // taps on the icon emit trailingActivated instead of activated
    QString trailingLabel;         // what assistive tools call a tappable icon
};

// The article list of a growing feed, painted as one widget: the cards or rows of every shown article,
// of which only those in view are painted. Nothing is held per article but its handle, its picture's
// place in the fallback chain and (for rows) its measured height, so a list of a thousand articles costs
// what one card widget costs plus a few dozen bytes per article, and adding a page lays out only the
// new articles. Put it in a scroll area (it has a height for its width) next to the rest of the page.
//
// Cards look and behave as StoryCard and StoryRow do, offline badges included; a tap on one emits
// activated(). The arrow keys move between them (in a grid, up and down by whole rows).
class StoryFeedView : public PaintedList {
    Q_OBJECT
public:
    explicit StoryFeedView(QWidget *parent = nullptr);

    void setGrid(const StoryFeedGrid &grid);
    void setRows(const StoryFeedRows &rows);
    bool isGrid() const { return m_isGrid; }

    // The articles shown, in order. Items that keep their article and place keep their state, so showing
    // one page more only measures the new page.
    void setArticles(const QList<NewsArticle> &articles);
    int count() const { return int(m_items.size()); }
    const NewsArticle &articleAt(int index) const { return m_items[size_t(index)].article; }

    // Where an item stands in the view, and which item is at a point (-1: none).
    int itemCount() const override { return count(); }
    QRectF itemRect(int index) const override;
    QRectF partRect(int index, int part) const override;
    int indexAt(const QPointF &position) const;
    Hit hitAt(const QPointF &position) const override;
    QAccessible::Role stopRole(const Hit &stop) const override;
    QString stopName(const Hit &stop) const override;
    // Whether the picture of an item has reached the painted tile (tests and diagnostics).
    CoverPicture::Stage pictureStage(int index) const { return m_items[size_t(index)].picture.stage(); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void activated(const NewsArticle &article);
    void trailingActivated(const NewsArticle &article);

protected:
    void activate(const Hit &hit) override;
    int partCount(int index) const override;
    int neighbour(int index, Qt::Key key) const override;
    QRectF focusRect(const Hit &stop) const override;
    qreal focusRadius(const Hit &stop) const override;
    QRect updateRect(const Hit &stop) const override;
    void paintList(QPainter *painter, const QRect &exposed) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Item {
        NewsArticle article;
        CoverPicture picture;
        bool offline = false;
    };

    int columnsFor(int width) const;
    // Row heights and their running offsets for `width`, measured from `from` on.
    void measureRows(int width, size_t from) const;
    void ensureRowLayout(int width) const;
    qreal totalHeight(int width) const;
    QRectF trailingRectFor(int index) const;
    void invalidateLayout();
    void refreshOffline();
    void paintItem(QPainter *painter, int index, const QRectF &rect);

    bool m_isGrid = true;
    StoryFeedGrid m_grid;
    StoryFeedRows m_rows;
    std::vector<Item> m_items;
    // Rows only: m_offsets[i] is the top of row i at m_layoutWidth; one more entry holds the total.
    mutable std::vector<qreal> m_offsets;
    mutable int m_layoutWidth = -1;
};
