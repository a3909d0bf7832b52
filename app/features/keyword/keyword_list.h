#pragma once

#include "core/widgets/painted_list.h"

#include "core/models/app_language.h"
#include "core/models/news_article.h"
#include "core/widgets/text_painter.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <vector>

class QVariantAnimation;

// The articles of a keyword as one painted list: per article its title (semibold, at most 2 lines) and
// its summary (at most 2 lines), thin dividers between the items and, while the growing list adds a
// page, one more item at the end with the loading indicator. Only the items in view are painted, and
// showing one page more measures only the new items. A tap on an article emits activated().
class KeywordList : public PaintedList {
    Q_OBJECT
public:
    static constexpr qreal startPadding = 16;
    static constexpr qreal endPadding = 24;
    static constexpr qreal verticalPadding = 12;
    static constexpr qreal textGap = 2;
    static constexpr qreal dividerHeight = 1;
    // On a wide window the items stand in a centred column no wider than this.
    static constexpr qreal maxColumnWidth = 880;

    explicit KeywordList(QWidget *parent = nullptr);

    // The articles shown, with their texts in `language`.
    void setArticles(const QList<NewsArticle> &articles, AppLanguage language);
    int count() const { return int(m_items.size()); }
    const NewsArticle &articleAt(int index) const { return m_items[size_t(index)].article; }
    // The texts as they show at the current width (ellipsis included).
    QString shownTitle(int index) const;
    QString shownSummary(int index) const;

    // The extra item at the end with the indicator and `label`.
    void setLoading(bool loading, const QString &label);
    bool showsLoading() const { return m_loading; }

    int itemCount() const override { return count(); }
    QRectF itemRect(int index) const override;
    Hit hitAt(const QPointF &position) const override;
    QAccessible::Role stopRole(const Hit &) const override { return QAccessible::Link; }
    QString stopName(const Hit &stop) const override;
    // The indicator's item; empty while it is not shown.
    QRectF loadingRect() const;
    int indexAt(const QPointF &position) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void activated(const NewsArticle &article);

protected:
    void activate(const Hit &hit) override;
    qreal focusRadius(const Hit &) const override { return 6; }
    void paintList(QPainter *painter, const QRect &exposed) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    struct Item {
        NewsArticle article;
        TextPainter title;
        TextPainter summary;
    };

    Item makeItem(const NewsArticle &article) const;
    void restyle();
    // The column the items stand in at `width`.
    qreal columnLeft(int width) const;
    qreal columnWidth(int width) const;
    qreal textWidth(int width) const;
    void measure(int width, size_t from) const;
    void ensureLayout(int width) const;
    qreal articlesHeight(int width) const;
    qreal loadingHeight() const;
    void invalidateLayout();
    void updateSpin();

    std::vector<Item> m_items;
    AppLanguage m_language = AppLanguage::english;
    bool m_loading = false;
    QString m_loadingLabel;
    QVariantAnimation *m_spin;
    qreal m_angle = 0;
    // m_offsets[i] is the top of item i at m_layoutWidth; one more entry holds the end of the last one.
    mutable std::vector<qreal> m_offsets;
    mutable int m_layoutWidth = -1;
};
