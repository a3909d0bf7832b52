#pragma once

#include "core/widgets/painted_list.h"

#include "core/models/app_language.h"
#include "core/models/news_article.h"
#include "core/theme/app_theme.h"
#include "core/widgets/news_image.h"
#include "core/widgets/story_card.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

#include <vector>

// The ranked articles as one painted list: per row the rank in a narrow column (brand blue for the first
// three, grey after them) and a compact story card with its summary filling the rest of the row. Only
// the rows in view are painted. A tap on a card emits activated().
class LeaderboardList : public PaintedList {
    Q_OBJECT
public:
    static constexpr qreal rankWidth = 44;
    static constexpr qreal rankGap = 8;
    static constexpr qreal rowGap = 14;
    static constexpr qreal sidePadding = 16;
    static constexpr qreal topPadding = 12;
    static constexpr qreal bottomPadding = 24;
    // On a wide window the rows stand in a centred column no wider than this.
    static constexpr qreal maxColumnWidth = 720;
    static constexpr StoryCardSpec cardSpec{true, std::nullopt, true};

    // How the rank of the row at `position` (counted from 0) is written, and in which colour.
    static QString rankLabel(int position) { return QString::number(position + 1); }
    static QColor rankColor(int position, const AppTheme &theme);

    explicit LeaderboardList(QWidget *parent = nullptr);

    // Rows that keep their article keep their picture.
    void setArticles(const QList<NewsArticle> &articles);
    // The language the cards' texts are shown in.
    void setLanguage(AppLanguage language);
    AppLanguage language() const { return m_language; }
    int count() const { return int(m_items.size()); }
    const NewsArticle &articleAt(int index) const { return m_items[size_t(index)].article; }

    QRectF rankRect(int index) const;
    QRectF cardRect(int index) const;
    int indexAt(const QPointF &position) const;

    int itemCount() const override { return count(); }
    QRectF itemRect(int index) const override { return cardRect(index); }
    Hit hitAt(const QPointF &position) const override;
    QAccessible::Role stopRole(const Hit &) const override { return QAccessible::Link; }
    QString stopName(const Hit &stop) const override;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void activated(const NewsArticle &article);

protected:
    void activate(const Hit &hit) override;
    qreal focusRadius(const Hit &) const override { return 20; }
    void paintList(QPainter *painter, const QRect &exposed) override;
    void changeEvent(QEvent *event) override;

private:
    struct Item {
        NewsArticle article;
        CoverPicture picture;
        bool offline = false;
    };

    qreal columnLeft(int width) const;
    qreal columnWidth(int width) const;
    qreal cardWidth(int width) const;
    void ensureLayout(int width) const;
    void invalidateLayout();
    void refreshOffline();
    void paintRow(QPainter *painter, int index);

    std::vector<Item> m_items;
    AppLanguage m_language = AppLanguage::english;
    // m_offsets[i] is the top of row i at m_layoutWidth; one more entry holds the end of the last one.
    mutable std::vector<qreal> m_offsets;
    mutable int m_layoutWidth = -1;
};
