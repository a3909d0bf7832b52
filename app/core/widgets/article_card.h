#pragma once

#include "core/l10n/l10n.h"
#include "core/models/news_article.h"
#include "news_image.h"
#include "tappable_widget.h"

#include <QRectF>

#include <functional>

class QPainter;

// What a card's painting needs besides the article and its own settings. The widgets fill it from
// themselves; painted lists fill it per item.
struct CardContext {
    AppLanguage language = AppLanguage::english;
    L10n l10n{AppLanguage::english};
    bool hovered = false;
    bool pressed = false;
    bool focused = false;
    bool offline = false;
    // Paints the card's picture into a box with corners of the given radius (the owner keeps the picture's
    // fallback chain and its loading).
    std::function<void(QPainter *, const QRectF &, qreal radius)> picture;
};

// Parts shared by the cards.
namespace cardparts {

// The category pill: a filled TagPill with the category's label and colour. Returns its rectangle.
QRectF paintCategoryPill(QPainter *painter, const QPointF &topLeft, const NewsArticle &article, const L10n &l10n);
// The offline badge, its top-right corner at `topRight`.
QRectF paintOfflineBadge(QPainter *painter, const QPointF &topRight, const L10n &l10n);
// The breaking badge: an orange chip with a white dot and `label`.
QSizeF breakingBadgeSize(const QString &label);
QRectF paintBreakingBadge(QPainter *painter, const QPointF &topLeft, const QString &label);
// The listen chip of audio stories, its top-right corner at `topRight`.
QRectF paintListenChip(QPainter *painter, const QPointF &topRight, const L10n &l10n);
// The hover and focus marks of a card's outline.
void paintFocusRing(QPainter *painter, const QRectF &rect, qreal radius);

} // namespace cardparts

// The base of the article cards: an element showing one article that emits activated() when tapped. It
// keeps the picture's fallback chain, follows the window's language and theme, and shows the offline
// badge where its kind has one.
class ArticleCard : public TappableWidget {
    Q_OBJECT
public:
    const NewsArticle &article() const { return m_article; }
    // The article's text in the widget's interface language.
    const ArticleText &text() const;
    bool isOffline() const { return m_offline; }

    CoverPicture::Stage pictureStage() const { return m_picture.stage(); }

signals:
    void activated(const NewsArticle &article);

protected:
    ArticleCard(const NewsArticle &article, bool watchesOffline, QWidget *parent);

    CardContext context();
    void onTap() override;
    // The card kinds draw their ring with the card, where the painted lists draw it too.
    QRectF focusRingRect() const override { return {}; }
    void changeEvent(QEvent *event) override;

private:
    void refreshOffline();

    NewsArticle m_article;
    CoverPicture m_picture;
    bool m_offline = false;
};
