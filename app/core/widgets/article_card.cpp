/*
 * Paints the small chips of article cards and holds the behaviour the card widgets share. Each
 * chip painter takes an anchor corner, works out its box from the label's width at the current
 * text scale, and returns that box to the caller. A card gathers its state afresh in context(),
 * whose picture callback draws the cover and starts whatever image loading that drawing asks for.
 * An accepted image or a changed offline state then schedules a repaint.
 */
#include "article_card.h"

#include "category_color.h"
#include "display_context.h"
#include "icons.h"
#include "image_loader.h"
#include "offline_status.h"
#include "tag_pill.h"
#include "text_painter.h"

#include <QEvent>
#include <QPainter>

#include <cmath>

namespace cardparts {

namespace {

constexpr qreal kChipHeight = 24;

TextPainter chipLabel(const QString &text, int weight, qreal px = 10.5)
{
    TextPainter label(text, display::styleAt(TextRole::LabelSmall, px, weight, 0, Qt::white));
    label.setLineHeight(0);
    label.setMaxLines(1);
    return label;
}

qreal chipHeight()
{
    // Rounded up to whole pixels after scaling: a text scale of 1.1 gives 26.4, so the chip is 27
    // high.
    return std::ceil(kChipHeight * display::theme().textScale());
}

} // namespace

QRectF paintCategoryPill(QPainter *painter, const QPointF &topLeft, const NewsArticle &article, const L10n &l10n)
{
    return TagPill::paint(painter, topLeft,
                          TagPill::Spec{l10n.t(article.category().labelKey()), categoryColor(article.category()), true,
                                        QString()});
}

QRectF paintOfflineBadge(QPainter *painter, const QPointF &topRight, const L10n &l10n)
{
    const TextPainter label = chipLabel(l10n.t(QStringLiteral("offline")), QFont::Bold);
    // The icon grows with the text scale, but the paddings around it stay fixed. At scale 1 the
    // width is 8 + 12 + 4 + label + 10, that is 34 plus the label.
    const qreal icon = 12 * display::theme().textScale();
    const qreal width = 8 + icon + 4 + display::lineWidth(label) + 10;
    // The box grows leftwards from the anchor, so a longer translation never moves the right edge.
    const QRectF box(topRight.x() - width, topRight.y(), width, chipHeight());
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(8, 25, 47, 178));
    painter->drawRoundedRect(box, box.height() / 2, box.height() / 2);
    Icons::paint(painter, QRectF(box.left() + 8, box.center().y() - icon / 2, icon, icon),
                 QStringLiteral("offline_pin"), Qt::white, true);
    display::paintLine(painter, label, box.left() + 8 + icon + 4, box);
    painter->restore();
    return box;
}

QSizeF breakingBadgeSize(const QString &label)
{
    // Left padding, dot, gap, label, right padding. A label 40.3 wide gives 71.3, rounded up to
    // 72. paintBreakingBadge() repeats this sum, so change both together or callers will reserve
    // the wrong room.
    return QSizeF(std::ceil(10 + 6 + 5 + display::lineWidth(chipLabel(label, QFont::ExtraBold)) + 10), chipHeight());
}

QRectF paintBreakingBadge(QPainter *painter, const QPointF &topLeft, const QString &label)
{
    const TextPainter text = chipLabel(label, QFont::ExtraBold);
    const QRectF box(topLeft, QSizeF(std::ceil(10 + 6 + 5 + display::lineWidth(text) + 10), chipHeight()));
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor::fromRgba(0xFFFF6A2B));
    painter->drawRoundedRect(box, box.height() / 2, box.height() / 2);
    painter->setBrush(Qt::white);
    painter->drawEllipse(QRectF(box.left() + 10, box.center().y() - 3, 6, 6));
    // 21 is the padding, dot and gap before the label (10 + 6 + 5).
    display::paintLine(painter, text, box.left() + 21, box);
    painter->restore();
    return box;
}

QRectF paintListenChip(QPainter *painter, const QPointF &topRight, const L10n &l10n)
{
    const TextPainter label = chipLabel(l10n.t(QStringLiteral("listen")), QFont::Bold);
    const qreal icon = 13 * display::theme().textScale();
    const qreal width = 10 + icon + 5 + display::lineWidth(label) + 11;
    const QRectF box(topRight.x() - width, topRight.y(), width, chipHeight());
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(display::withAlpha(Qt::white, 0.24), 1));
    painter->setBrush(display::withAlpha(Qt::black, 0.28));
    // A one-pixel pen is centred on its path, so the outline is drawn half a pixel inside the box
    // to keep the stroke within the returned rectangle.
    painter->drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), box.height() / 2, box.height() / 2);
    Icons::paint(painter, QRectF(box.left() + 10, box.center().y() - icon / 2, icon, icon),
                 QStringLiteral("graphic_eq"), Qt::white);
    display::paintLine(painter, label, box.left() + 10 + icon + 5, box);
    painter->restore();
    return box;
}

void paintFocusRing(QPainter *painter, const QRectF &rect, qreal radius)
{
    display::theme().paintFocusRing(painter, rect, radius);
}

} // namespace cardparts

ArticleCard::ArticleCard(const NewsArticle &article, bool watchesOffline, QWidget *parent)
    : TappableWidget(parent), m_article(article), m_picture(article.coverAsset(), article.imageUrl())
{
    // The picture and the card are labelled with the title, in the language shown.
    setAccessibleName(article.textFor(display::languageOf(this)).title);
    // A card opens its article, as a link does.
    setAccessibleRole(QAccessible::Link);
    // The signal reports only later changes, so the present state is read here as well. A card
    // that does not watch keeps m_offline false for good, and its context never asks for the
    // badge.
    if (watchesOffline) {
        connect(OfflineStatus::instance(), &OfflineStatus::changed, this, &ArticleCard::refreshOffline);
        m_offline = OfflineStatus::instance()->isOffline(article.id());
    }
}

const ArticleText &ArticleCard::text() const
{
    return m_article.textFor(display::languageOf(this));
}

void ArticleCard::refreshOffline()
{
    // The slot takes nothing from the signal about which article changed, so each watching card
    // looks up its own and repaints only when its answer differs.
    const bool offline = OfflineStatus::instance()->isOffline(m_article.id());
    if (offline == m_offline)
        return;
    m_offline = offline;
    update();
}

CardContext ArticleCard::context()
{
    const AppLanguage language = display::languageOf(this);
    // The values are matched to CardContext's fields by position. The four flags in a row are all
    // bool, so swapping or inserting one there would still compile and show the wrong state.
    CardContext ctx{language, L10n(language), isHovered(), isPressed(), showsFocus(), m_offline, {}};
    // The callback captures the card itself, so the context must not be used after the card is
    // gone.
    ctx.picture = [this](QPainter *painter, const QRectF &rect, qreal radius) {
        m_picture.paint(painter, rect, radius, [this](const QString &address, const QSize &size) {
            // The address is captured by value because the answer may come after this call has
            // returned. loaded() decides whether the image matters to the picture; only then is a
            // repaint asked for, and that repaint runs this callback again with the new state.
            ImageLoader::instance()->load(address, size, this, [this, address](const QImage &answer) {
                if (m_picture.loaded(address, answer))
                    update();
            });
        });
    };
    return ctx;
}

void ArticleCard::changeEvent(QEvent *event)
{
    // The accessible name was fixed in the constructor, so it has to be renewed by hand when the
    // language changes; painted text is looked up on each paint.
    if (event->type() == QEvent::LocaleChange)
        setAccessibleName(text().title);
    TappableWidget::changeEvent(event);
}

void ArticleCard::onTap()
{
    // Receivers get a reference to the card's own article, so one that needs it beyond the card's
    // life must copy it.
    emit activated(m_article);
}
