#pragma once

#include "account_page.h"

#include "core/models/offline_article.h"

#include <QList>
#include <QPointer>
#include <QPushButton>
#include <QString>

#include <vector>

class EmptyState;

// The articles kept for offline reading as rows: an offline pin, the title (at most 2 lines), a line with
// the language and the time the article was kept, and a delete button at the end. Only the delete button
// reacts: it emits removeRequested() with the article's id.
class OfflineArticleList : public TileColumn {
    Q_OBJECT
public:
    explicit OfflineArticleList(QWidget *parent = nullptr);

    // `savedLabel` is the word before the time ("Saved"), `removeTip` the delete button's tooltip.
    void setArticles(const QList<OfflineArticle> &articles, const QString &savedLabel,
                     const QString &removeTip);
    const OfflineArticle &articleAt(int index) const { return m_items[size_t(index)].article; }
    // The texts as they show at the current width (ellipsis included).
    QString shownTitle(int index) const;
    QString metaLine(int index) const;
    bool titleIsElided(int index) const;
    // The delete button of a row, in the list's coordinates.
    QRectF removeRect(int index) const;
    const QString &removeTip() const { return m_removeTip; }

signals:
    void removeRequested(const QString &id);

protected:
    int count() const override { return int(m_items.size()); }
    qreal measure(int index, qreal width) const override;
    void paintTile(QPainter *painter, int index, const QRectF &rect, const QPointF &hover) const override;
    void tap(int index, const QPointF &position) override;
    bool isTappable(int index, const QPointF &position) const override;
    QString toolTip(int index, const QPointF &position) const override;
    void restyle() override;

private:
    struct Item {
        OfflineArticle article;
        TextPainter title;
        TextPainter meta;
    };
    void styleItem(Item &item) const;
    qreal textWidth(qreal width) const;
    // The delete button inside a tile of `size`.
    QRectF buttonIn(const QSizeF &size) const;

    std::vector<Item> m_items;
    QString m_savedLabel;
    QString m_removeTip;
};

// The articles of the current language kept for offline reading, pushed over the shell, in the order the
// store keeps them. The bar carries "Clear all" while there are any; each row's delete button removes its
// article at once. The rows open nothing. With none kept, a centred note says how the list fills.
class OfflineScreen : public AccountPage {
    Q_OBJECT
public:
    explicit OfflineScreen(AppState &state, QWidget *parent = nullptr);

    bool showsEmpty() const { return m_empty != nullptr; }
    QPushButton *clearButton() const { return m_clear; }
    EmptyState *emptyBlock() const { return m_empty; }
    OfflineArticleList *list() const { return m_list; }

protected:
    void refresh() override;

private:
    void showEmpty(bool empty, const QString &title, const QString &body);

    QPointer<QPushButton> m_clear;
    EmptyState *m_empty = nullptr;
    OfflineArticleList *m_list = nullptr;
};

// Pushes the offline-reading page onto the page stack of `from`'s window.
void showOfflinePage(QWidget *from, AppState &state);
