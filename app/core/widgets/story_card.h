#pragma once

#include "article_card.h"

#include <optional>

struct StoryCardSpec {
    bool showSummary = false;
    std::optional<qreal> imageHeight; // a fixed picture height
    bool compact = false;
};

// The grid card: the picture on top with the category pill (and the offline badge while the article is
// saved for offline reading), then the title, the summary when asked, and the time and source.
//
// The card looks at the height it is given. Given a fixed height (setFixedHeight, as grid cells do) it is
// bounded: the picture takes 0.46 (compact) or 0.5 of that height, held to 110 … 260, and the text part
// gets what is left and is clipped there. Otherwise its height follows its width and the picture keeps
// the proportions 1.6 : 1 (compact) or 16 : 9. A set `imageHeight` wins in both cases.
class StoryCard : public ArticleCard {
    Q_OBJECT
public:
    using Spec = StoryCardSpec;
    static constexpr qreal radius = 20;

    explicit StoryCard(const NewsArticle &article, Spec spec = {}, QWidget *parent = nullptr);

    const Spec &spec() const { return m_spec; }
    bool isBounded() const;

    // The picture's height for a card `width` wide; `boundedHeight` is the height given, if any.
    static qreal pictureHeight(const Spec &spec, qreal width, std::optional<qreal> boundedHeight);
    // The height an unbounded card takes at `width`.
    static qreal heightForWidth(const NewsArticle &article, const Spec &spec, qreal width, AppLanguage language);
    // Paints the card into `rect`; `bounded` says whether rect's height was given or follows the width.
    static void paint(QPainter *painter, const QRectF &rect, bool bounded, const NewsArticle &article,
                      const Spec &spec, const CardContext &context);

    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Spec m_spec;
};
