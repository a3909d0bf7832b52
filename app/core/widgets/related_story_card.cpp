/*
 * Lays out and paints a card with a picture on top, then up to two lines of title and one of age.
 * height() and paint() both take their text from texts() and add up the same gaps, so the measured
 * height fits what is drawn as long as the rectangle is cardWidth wide. A change of spacing in one
 * has to be made in the other.
 */
#include "related_story_card.h"

#include "display_context.h"
#include "text_painter.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

constexpr qreal kPadding = 12;

struct Texts {
    TextPainter title;
    TextPainter time;
};

Texts texts(const NewsArticle &article, AppLanguage language)
{
    const AppTheme &theme = display::theme();
    TextPainter title(article.textFor(language).title, theme.textStyle(TextRole::TitleSmall));
    title.setColor(display::strongText(theme));
    title.setMaxLines(2);
    TextPainter time(L10n(language).timeAgo(article.publishedAt()), theme.textStyle(TextRole::BodySmall));
    time.setMaxLines(1);
    return Texts{title, time};
}

qreal pictureHeight()
{
    // 228 * 9 / 16 = 128.25; it follows cardWidth, not the rectangle handed to paint().
    return RelatedStoryCard::cardWidth * 9.0 / 16.0;
}

} // namespace

RelatedStoryCard::RelatedStoryCard(const NewsArticle &article, QWidget *parent) : ArticleCard(article, false, parent)
{
    setFixedWidth(int(cardWidth));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
}

qreal RelatedStoryCard::height(const NewsArticle &article, AppLanguage language)
{
    const Texts t = texts(article, language);
    const qreal w = cardWidth - 2 * kPadding;
    // The text wraps at 228 - 24 = 204, and the fixed parts come to 128.25 + 12 + 6 + 12 = 158.25.
    // Rounding up here means the cast to int in sizeHint() loses nothing.
    return std::ceil(pictureHeight() + kPadding + t.title.heightForWidth(w) + 6 + t.time.heightForWidth(w) + kPadding);
}

void RelatedStoryCard::paint(QPainter *painter, const QRectF &rect, const NewsArticle &article,
                             const CardContext &context)
{
    const AppTheme &theme = display::theme();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    painter->fillPath(card, theme.card().color);
    const QRectF picture(rect.left(), rect.top(), rect.width(), pictureHeight());
    // This inner save confines the clip to the picture; if it lasted longer, it would also cut
    // into the outline and the focus ring drawn below.
    painter->save();
    painter->setClipPath(card);
    if (context.picture)
        context.picture(painter, picture, 0);
    painter->restore();

    const Texts t = texts(article, context.language);
    const qreal w = rect.width() - 2 * kPadding;
    qreal y = picture.bottom() + kPadding;
    t.title.paint(painter, QPointF(rect.left() + kPadding, y), w);
    y += t.title.heightForWidth(w) + 6;
    t.time.paint(painter, QPointF(rect.left() + kPadding, y), w);

    painter->setPen(QPen(context.hovered ? display::withAlpha(display::brandBlue(), 0.45) : theme.colors().line, 1));
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(card);
    if (context.focused)
        cardparts::paintFocusRing(painter, rect, radius);
    painter->restore();
}

QSize RelatedStoryCard::sizeHint() const
{
    return QSize(int(cardWidth), int(height(article(), display::languageOf(this))));
}

void RelatedStoryCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(&painter, QRectF(rect()), article(), context());
}
