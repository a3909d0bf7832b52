/*
 * Shows up to three featured stories in one of two arrangements and positions the cards by hand,
 * without a Qt layout. A different list, or a resize that crosses the width limit, deletes the
 * cards and builds new ones, because the side column and the row below use different card classes;
 * other resizes only move them. The height reported to the parent layout is worked out from the
 * articles and the width asked about, and it has to agree with the geometry the cards are then
 * given.
 */
#include "wide_hero.h"

#include "home_model.h"

#include "core/widgets/display_context.h"
#include "core/widgets/hero_story_card.h"
#include "core/widgets/story_card.h"
#include "core/widgets/story_meta.h"
#include "core/widgets/tag_pill.h"
#include "core/widgets/category_color.h"
#include "core/widgets/text_painter.h"

#include <QEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>

namespace {

constexpr qreal kSidePad = 14;
// Used both to measure the time line and to paint it, so the space reserved always fits what is
// drawn.
constexpr StoryMeta::Spec kSideMeta{true, false, true};

// Compares position by position, so the same articles in another order count as a different list.
bool sameObjects(const QList<NewsArticle> &a, const QList<NewsArticle> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (!a.at(i).isSameObject(b.at(i)))
            return false;
    }
    return true;
}

// Shared by the cards of the narrow row and by the measurements of their height; the two must not
// drift apart.
const StoryCard::Spec kRowCard{false, std::nullopt, true};

} // namespace

// ---- SideHeroCard ----

SideHeroCard::SideHeroCard(const NewsArticle &article, QWidget *parent) : ArticleCard(article, false, parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

QSize SideHeroCard::sizeHint() const
{
    return QSize(264, 188);
}

void SideHeroCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect());
    const CardContext ctx = context();

    painter.save();
    QPainterPath clip;
    clip.addRoundedRect(box, radius, radius);
    painter.setClipPath(clip);
    if (ctx.picture)
        ctx.picture(&painter, box, 0);
    QLinearGradient shade(box.topLeft(), box.bottomLeft());
    // The top fifth stays clear, then the shade deepens to an alpha of 224 at the foot, behind the
    // white title.
    shade.setColorAt(0.2, QColor(8, 25, 47, 0));
    shade.setColorAt(1.0, QColor(8, 25, 47, 224));
    painter.fillRect(box, shade);
    if (ctx.hovered)
        painter.fillRect(box, QColor(255, 255, 255, 14));

    // From the foot up: the time line, the title, the pill.
    const qreal width = box.width() - 2 * kSidePad;
    const qreal metaH = StoryMeta::height(kSideMeta);
    qreal y = box.bottom() - kSidePad - metaH;
    StoryMeta::paint(&painter, QRectF(box.left() + kSidePad, y, width, metaH), article(), kSideMeta, ctx.l10n);
    TextPainter title(text().title, display::styleAt(TextRole::TitleMedium, 16, QFont::Bold, 1.3, Qt::white));
    title.setMaxLines(2);
    // y is the top of the part drawn last, so each step up subtracts a gap and the next part's
    // height. The line limit has to be set before measuring, or a long title would reserve more
    // room than it paints.
    y -= 6 + title.heightForWidth(width);
    title.paint(&painter, QPointF(box.left() + kSidePad, y), width);
    const TagPill::Spec pill{ctx.l10n.t(article().category().labelKey()), categoryColor(article().category()), true,
                             QString()};
    y -= 8 + TagPill::measure(pill).height();
    TagPill::paint(&painter, QPointF(box.left() + kSidePad, y), pill);
    painter.restore();

    // Painted after restore(), so the rounded clip does not cut into the ring.
    if (ctx.focused)
        cardparts::paintFocusRing(&painter, box, radius);
}

// ---- WideHero ----

WideHero::WideHero(std::function<void(const NewsArticle &)> onOpen, QWidget *parent)
    : QWidget(parent), m_onOpen(std::move(onOpen))
{
    // The height follows the width: the narrow arrangement is taller than the wide one. A fixed vertical
    // policy would hold the hero to the height of its size hint, which knows no width.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void WideHero::setArticles(const QList<NewsArticle> &featured)
{
    // m_built lets the first call through even with an empty list, which would otherwise equal the
    // still empty m_articles.
    if (m_built && sameObjects(featured, m_articles))
        return;
    m_articles = featured;
    rebuild();
}

HeroStoryCard *WideHero::leadCard() const
{
    return m_lead;
}

QList<ArticleCard *> WideHero::secondaryCards() const
{
    QList<ArticleCard *> cards;
    for (const QPointer<ArticleCard> &card : m_secondary) {
        if (card)
            cards.append(card);
    }
    return cards;
}

void WideHero::rebuild()
{
    m_built = true;
    // Decided before a card is made, since it sets the lead's height and the class of the others.
    // A width of zero counts as 1000.
    m_wide = home::wideHeroIsWide(width() > 0 ? width() : 1000);
    // Deleting clears the QPointer too, so with an empty list m_lead stays null and place()
    // returns early.
    delete m_lead;
    for (const QPointer<ArticleCard> &card : std::as_const(m_secondary))
        delete card;
    m_secondary.clear();
    if (m_articles.isEmpty()) {
        updateGeometry();
        return;
    }

    auto connectOpen = [this](ArticleCard *card) {
        connect(card, &ArticleCard::activated, this, [this](const NewsArticle &article) {
            if (m_onOpen)
                m_onOpen(article);
        });
    };
    m_lead = new HeroStoryCard(m_articles.first(), m_wide ? wideHeight : narrowHeight, true, this);
    connectOpen(m_lead);
    // The card at index 0 of m_secondary belongs to article 1, the next to article 2; later
    // articles get no card.
    for (qsizetype i = 1; i < m_articles.size() && i < 3; ++i) {
        ArticleCard *card = m_wide ? static_cast<ArticleCard *>(new SideHeroCard(m_articles.at(i), this))
                                   : static_cast<ArticleCard *>(new StoryCard(m_articles.at(i), kRowCard, this));
        connectOpen(card);
        m_secondary.append(card);
    }
    // Qt leaves a child hidden when it is added to a parent that is already visible, so cards made
    // after the first showing need this.
    for (QWidget *child : findChildren<ArticleCard *>(Qt::FindDirectChildrenOnly))
        child->show();
    updateGeometry();
    place();
}

// The tallest card sets the height of the whole row, so the cards end level.
int WideHero::rowHeight(int width) const
{
    const int n = int(m_secondary.size());
    if (n == 0)
        return 0;
    const qreal cell = (width - sideGap * (n - 1)) / qreal(n);
    const AppLanguage language = display::languageOf(this);
    qreal height = 0;
    for (qsizetype i = 1; i < m_articles.size() && i <= n; ++i)
        height = std::max(height, StoryCard::heightForWidth(m_articles.at(i), kRowCard, cell, language));
    return int(std::ceil(height));
}

int WideHero::heightForWidth(int width) const
{
    if (m_articles.isEmpty())
        return 0;
    // Judged by the width asked about, not by m_wide, because a layout may ask about a width the
    // hero does not have yet.
    if (home::wideHeroIsWide(width))
        return wideHeight;
    // One article gives n = 0 and just the lead's 340. Three articles at width 700 give n = 2,
    // cells of (700 - 12) / 2 = 344 and a height of 340 + 12 + the taller card.
    const int n = int(std::min<qsizetype>(2, m_articles.size() - 1));
    if (n <= 0)
        return narrowHeight;
    // The row below holds the same articles whichever variant the cards are built for now.
    const qreal cell = (width - sideGap * (n - 1)) / qreal(n);
    const AppLanguage language = display::languageOf(this);
    qreal height = 0;
    for (int i = 1; i <= n; ++i)
        height = std::max(height, StoryCard::heightForWidth(m_articles.at(i), kRowCard, cell, language));
    return narrowHeight + sideGap + int(std::ceil(height));
}

QSize WideHero::sizeHint() const
{
    // Before its first resize a widget reports a default width unrelated to the page, so 960
    // stands in.
    const int w = testAttribute(Qt::WA_Resized) && width() > 0 ? width() : 960;
    return QSize(w, heightForWidth(w));
}

QSize WideHero::minimumSizeHint() const
{
    return QSize(200, 0);
}

void WideHero::place()
{
    if (!m_lead)
        return;
    const int w = width();
    const int n = int(m_secondary.size());
    if (m_wide) {
        // At width 1000 the lead gets 1000 - 264 - 14 = 722 and the column starts at 736.
        const int leadWidth = n > 0 ? std::max(0, w - sideWidth - gap) : w;
        m_lead->setGeometry(0, 0, leadWidth, wideHeight);
        if (n > 0) {
            // Two cards are (388 - 12) / 2 = 188 high, at 0 and 200; a single one takes all 388.
            const qreal cardH = (wideHeight - sideGap * (n - 1)) / qreal(n);
            for (int i = 0; i < n; ++i) {
                if (ArticleCard *card = m_secondary.at(i)) {
                    const int top = int(std::round(i * (cardH + sideGap)));
                    const int bottom = int(std::round(i * (cardH + sideGap) + cardH));
                    card->setGeometry(leadWidth + gap, top, sideWidth, bottom - top);
                }
            }
        }
        return;
    }
    m_lead->setGeometry(0, 0, w, narrowHeight);
    if (n > 0) {
        const qreal cell = (w - sideGap * (n - 1)) / qreal(n);
        const int rowH = rowHeight(w);
        for (int i = 0; i < n; ++i) {
            if (ArticleCard *card = m_secondary.at(i)) {
                // Both edges are rounded and the width is their difference, so the last card ends
                // exactly at the hero's edge: at width 701 the cells are 344.5 wide and run from 0
                // to 345 and from 357 to 701.
                const int left = int(std::round(i * (cell + sideGap)));
                const int right = int(std::round(i * (cell + sideGap) + cell));
                card->setGeometry(left, narrowHeight + sideGap, right - left, rowH);
            }
        }
    }
}

void WideHero::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // An empty hero has no cards to exchange and may keep an outdated m_wide; rebuild() decides it
    // afresh when articles arrive.
    if (m_built && !m_articles.isEmpty() && home::wideHeroIsWide(width()) != m_wide) {
        // The arrangement changes shape: other cards.
        rebuild();
        return;
    }
    place();
}

void WideHero::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LocaleChange || event->type() == QEvent::FontChange ||
        event->type() == QEvent::PaletteChange) {
        // Card heights are measured with the language, so the parent has to ask for the height
        // again. place() runs as well, because no resize event follows if the hero's size stays
        // the same.
        updateGeometry();
        place();
    }
    QWidget::changeEvent(event);
}
