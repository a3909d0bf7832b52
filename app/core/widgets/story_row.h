#pragma once

#include "article_card.h"

#include <QPointer>

#include <optional>

struct StoryRowSpec {
    qreal imageWidth = 132;
    bool showCategory = false;
    std::optional<QString> highlight; // the search text to mark in the title and summary
};

// The list row of search results and the saved library: a thumbnail, then the category (when asked), the
// title and summary with the search words marked, and the time; optionally an element at the row's end
// (a chevron, a bookmark or delete button). Transparent, so the list's background shows.
class StoryRow : public ArticleCard {
    Q_OBJECT
public:
    using Spec = StoryRowSpec;
    static constexpr qreal verticalPadding = 12;
    static constexpr qreal thumbnailRadius = 13;

    // `trailing`, when given, becomes the row's child, placed at its end.
    explicit StoryRow(const NewsArticle &article, Spec spec = {}, QWidget *trailing = nullptr,
                      QWidget *parent = nullptr);

    const Spec &spec() const { return m_spec; }
    QWidget *trailing() const { return m_trailing; }

    // The row's height at `width`, with `trailingWidth` kept free at its end (0: none).
    static qreal heightForWidth(const NewsArticle &article, const Spec &spec, qreal width, qreal trailingWidth,
                                AppLanguage language);
    // Paints the row into `rect`; the trailing element is its owner's to paint or place, in trailingRect().
    static void paint(QPainter *painter, const QRectF &rect, const NewsArticle &article, const Spec &spec,
                      qreal trailingWidth, const CardContext &context);
    static QRectF trailingRect(const QRectF &rect, const QSizeF &trailingSize);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    qreal trailingWidth() const;

    Spec m_spec;
    QPointer<QWidget> m_trailing;
};
