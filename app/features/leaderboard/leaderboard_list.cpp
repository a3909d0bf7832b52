/*
 * Lays out and paints a ranked column of story cards, each with its rank beside it, and turns
 * pointer positions back into rows. Row tops live in the cached m_offsets, which depend on the
 * articles, the language, the font and the width; code that changes one of the first three calls
 * invalidateLayout(), while a new width is noticed by ensureLayout(). Geometry, hit testing and
 * painting read the offsets after ensureLayout(). Pictures are requested during painting, and
 * their answers come back later to a row that may have changed by then.
 */
#include "leaderboard_list.h"

#include "core/widgets/display_context.h"
#include "core/widgets/image_loader.h"
#include "core/widgets/offline_status.h"
#include "core/widgets/text_painter.h"
#include "core/widgets/theme_controller.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

QColor LeaderboardList::rankColor(int position, const AppTheme &theme) {
    return position < 3 ? display::brandBlue() : display::grey(theme);
}

LeaderboardList::LeaderboardList(QWidget *parent) : PaintedList(parent) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // The height depends on the width, since card texts wrap. Without this flag on the policy a
    // layout would not ask heightForWidth() and would fall back on sizeHint().
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setMouseTracking(true);
    connect(OfflineStatus::instance(), &OfflineStatus::changed, this, &LeaderboardList::refreshOffline);
    if (ThemeController *theme = ThemeController::instance())
        connect(theme, &ThemeController::themeChanged, this, &LeaderboardList::invalidateLayout);
}

// Keeps the longest common beginning of the old and new lists and rebuilds the rest. Going from A,
// B, C to A, B, D keeps two rows and makes one; going to B, A, C keeps none, even though C stands
// where it stood.
void LeaderboardList::setArticles(const QList<NewsArticle> &articles) {
    size_t kept = 0;
    while (kept < m_items.size() && kept < size_t(articles.size()) &&
           m_items[kept].article.isSameObject(articles.at(qsizetype(kept))))
        ++kept;
    // Both lengths must match the kept part; a new list that is merely shorter still has rows to
    // remove.
    if (kept == m_items.size() && kept == size_t(articles.size()))
        return;
    m_items.erase(m_items.begin() + qsizetype(kept), m_items.end());
    OfflineStatus *offline = OfflineStatus::instance();
    for (qsizetype i = qsizetype(kept); i < articles.size(); ++i) {
        const NewsArticle &article = articles.at(i);
        m_items.push_back(Item{article, CoverPicture(article.coverAsset(), article.imageUrl()),
                               offline->isOffline(article.id())});
    }
    itemsChanged();
    invalidateLayout();
}

void LeaderboardList::setLanguage(AppLanguage language) {
    if (language == m_language)
        return;
    m_language = language;
    invalidateLayout();
}

qreal LeaderboardList::columnWidth(int width) const {
    return std::min<qreal>(std::max(0, width), maxColumnWidth);
}

// Rounds down so that the column starts on a whole pixel. At a width of 1001 the column is 720
// wide and 140.5 becomes 140.
qreal LeaderboardList::columnLeft(int width) const {
    return std::floor((width - columnWidth(width)) / 2);
}

// At a width of 390 this is 390 - 32 - 44 - 8 = 306. The lower bound of 120 keeps the width handed
// to StoryCard positive when the window is very narrow.
qreal LeaderboardList::cardWidth(int width) const {
    return std::max<qreal>(120, columnWidth(width) - 2 * sidePadding - rankWidth - rankGap);
}

// Const because geometry queries call it, hence the mutable cache. The size test also catches the
// cleared state, as a valid cache has one entry more than there are rows.
void LeaderboardList::ensureLayout(int width) const {
    if (m_layoutWidth == width && m_offsets.size() == m_items.size() + 1)
        return;
    const qreal card = cardWidth(width);
    m_offsets.assign(m_items.size() + 1, topPadding);
    for (size_t i = 0; i < m_items.size(); ++i) {
        const qreal h = StoryCard::heightForWidth(m_items[i].article, cardSpec, card, m_language);
        // The gap belongs to the row above it, except after the last row. Cards 100 and 120 high
        // give the offsets 12, 126 and 246: 12 + 100 + 14, then 126 + 120.
        m_offsets[i + 1] = m_offsets[i] + h + (i + 1 < m_items.size() ? rowGap : 0);
    }
    m_layoutWidth = width;
}

// Drops the offsets and tells the parent layout that the preferred height may differ; a repaint
// alone would leave the widget at its old height.
void LeaderboardList::invalidateLayout() {
    m_offsets.clear();
    m_layoutWidth = -1;
    updateGeometry();
    update();
}

int LeaderboardList::heightForWidth(int width) const {
    if (m_items.empty())
        return 0;
    ensureLayout(width);
    return int(std::ceil(m_offsets.back() + bottomPadding));
}

QSize LeaderboardList::sizeHint() const {
    // Before the widget has a width, 390 stands in so that the height can be worked out at all.
    const int w = width() > 0 ? width() : 390;
    return QSize(w, heightForWidth(w));
}

QSize LeaderboardList::minimumSizeHint() const {
    return QSize(200, 0);
}

QRectF LeaderboardList::cardRect(int index) const {
    if (index < 0 || index >= count())
        return {};
    const int w = width();
    ensureLayout(w);
    const qreal top = m_offsets[size_t(index)];
    // Takes the gap back out, so the card ends where its content does. With offsets 12 and 126
    // followed by another row, the bottom is 126 - 14 = 112.
    const qreal bottom = m_offsets[size_t(index) + 1] - (size_t(index) + 1 < m_items.size() ? rowGap : 0);
    return QRectF(columnLeft(w) + sidePadding + rankWidth + rankGap, top, cardWidth(w), bottom - top);
}

QRectF LeaderboardList::rankRect(int index) const {
    const QRectF card = cardRect(index);
    if (card.isNull())
        return {};
    return QRectF(card.left() - rankGap - rankWidth, card.top(), rankWidth, card.height());
}

int LeaderboardList::indexAt(const QPointF &position) const {
    if (m_items.empty())
        return -1;
    ensureLayout(width());
    // Finds the last row whose top is at or above the point. With offsets 12, 126, 246, y = 130
    // gives row 1 and y = 5 gives -1. The end entry makes y = 250 give 2, which equals count() and
    // is refused; y = 115 gives row 0 but lies in the gap, so the card test refuses it.
    const auto it = std::upper_bound(m_offsets.begin(), m_offsets.end(), position.y());
    const int index = int(it - m_offsets.begin()) - 1;
    if (index < 0 || index >= count() || !cardRect(index).contains(position))
        return -1;
    return index;
}

void LeaderboardList::paintRow(QPainter *painter, int index) {
    Item &item = m_items[size_t(index)];
    const AppTheme &theme = display::theme();

    TextPainter rank(rankLabel(index), display::styleAt(TextRole::HeadlineMedium, 26, QFont::ExtraBold, 1.1,
                                                        rankColor(index, theme)));
    rank.setMaxLines(1);
    rank.setAlignment(Qt::AlignHCenter);
    rank.paint(painter, rankRect(index), Qt::AlignVCenter);

    CardContext context{m_language, L10n(m_language), isHovered(index), isPressed(index), false, item.offline, {}};
    // The callbacks below hold the id by value, because an image answer can arrive after this row
    // has been given to another article or removed.
    const QString id = item.article.id();
    context.picture = [this, index, id](QPainter *p, const QRectF &box, qreal radius) {
        m_items[size_t(index)].picture.paint(
            p, box, radius, [this, index, id](const QString &address, const QSize &size) {
                ImageLoader::instance()->load(
                    address, size, this, [this, index, id, address](const QImage &answer) {
                        // The list may have changed meanwhile: the answer belongs to the row only if it is
                        // still there.
                        if (index < count() && m_items[size_t(index)].article.id() == id &&
                            m_items[size_t(index)].picture.loaded(address, answer))
                            update(cardRect(index).toAlignedRect());
                    });
            });
    };
    StoryCard::paint(painter, cardRect(index), false, item.article, cardSpec, context);
}

void LeaderboardList::paintList(QPainter *painter, const QRect &exposedRect) {
    if (m_items.empty())
        return;
    ensureLayout(width());
    const QRectF exposed(exposedRect);
    // A point above the first row yields -1, raised here to 0. Below, an edge past the end offset
    // yields count(), lowered to the last row. Rows partly in view are included at both ends.
    const int first = std::max(
        0, int(std::upper_bound(m_offsets.begin(), m_offsets.end(), exposed.top()) - m_offsets.begin()) - 1);
    const int last = std::min(
        count() - 1,
        int(std::upper_bound(m_offsets.begin(), m_offsets.end(), exposed.bottom()) - m_offsets.begin()) - 1);
    for (int i = first; i <= last; ++i)
        paintRow(painter, i);
}

PaintedList::Hit LeaderboardList::hitAt(const QPointF &position) const {
    const int index = indexAt(position);
    return index >= 0 ? Hit{index, 0} : Hit{};
}

QString LeaderboardList::stopName(const Hit &stop) const {
    return rankLabel(stop.index) + QStringLiteral(". ") + articleAt(stop.index).textFor(m_language).title;
}

void LeaderboardList::activate(const Hit &hit) {
    // A copy: the slot may replace the list.
    const NewsArticle article = m_items[size_t(hit.index)].article;
    emit activated(article);
}

// Compares each row with its stored flag and repaints just the cards that differ. The flag does
// not affect the offsets, so they stay valid.
void LeaderboardList::refreshOffline() {
    OfflineStatus *offline = OfflineStatus::instance();
    for (size_t i = 0; i < m_items.size(); ++i) {
        const bool now = offline->isOffline(m_items[i].article.id());
        if (now != m_items[i].offline) {
            m_items[i].offline = now;
            update(cardRect(int(i)).toAlignedRect());
        }
    }
}

// A new font changes text heights and therefore the offsets; a new palette changes colours alone,
// so a repaint is enough.
void LeaderboardList::changeEvent(QEvent *event) {
    if (event->type() == QEvent::FontChange)
        invalidateLayout();
    else if (event->type() == QEvent::PaletteChange)
        update();
    PaintedList::changeEvent(event);
}
