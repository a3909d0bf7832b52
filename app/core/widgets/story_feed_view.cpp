/*
 * Shows a feed of articles as one widget that works out where each card or row stands and paints
 * those touching the exposed area. Grid places follow from the index alone, while rows are
 * measured into running offsets held for one width and rebuilt on demand. itemRect() is the common
 * source of geometry for painting, hit testing, focus and partial repaints. setArticles() keeps
 * the unchanged front of the list. Pictures are requested while painting, and their answers arrive
 * later and repaint just their own item.
 */
#include "story_feed_view.h"

#include "display_context.h"
#include "icons.h"
#include "image_loader.h"
#include "offline_status.h"
#include "theme_controller.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>

namespace {
// Each row's offset step includes a divider, the last row's too, so code that needs a row's own
// bottom or the total height takes one off again.
constexpr qreal kDivider = 1;
}

StoryFeedView::StoryFeedView(QWidget *parent) : PaintedList(parent)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setMouseTracking(true);
    // Items stay where they are when the list grows: a taller view repaints only what is new.
    setAttribute(Qt::WA_StaticContents);
    connect(OfflineStatus::instance(), &OfflineStatus::changed, this, &StoryFeedView::refreshOffline);
    // A theme also carries the text scale, so a change has to drop the measured row heights and
    // not just repaint.
    if (ThemeController *theme = ThemeController::instance())
        connect(theme, &ThemeController::themeChanged, this, &StoryFeedView::invalidateLayout);
}

void StoryFeedView::setGrid(const StoryFeedGrid &grid)
{
    m_isGrid = true;
    m_grid = grid;
    invalidateLayout();
}

void StoryFeedView::setRows(const StoryFeedRows &rows)
{
    m_isGrid = false;
    m_rows = rows;
    invalidateLayout();
}

// A layout width of -1 matches no real width, so the next ensureRowLayout() measures everything,
// and setArticles() leaves measuring to it until then.
void StoryFeedView::invalidateLayout()
{
    m_offsets.clear();
    m_layoutWidth = -1;
    updateGeometry();
    update();
}

// Only the front of the list is matched. Going from A B C to A B D E keeps two items, drops C and
// builds D and E; a new article put before A matches nothing, and all items are built anew.
void StoryFeedView::setArticles(const QList<NewsArticle> &articles)
{
    // The common prefix keeps its items (pictures already loaded, rows already measured).
    size_t kept = 0;
    while (kept < m_items.size() && kept < size_t(articles.size()) &&
           m_items[kept].article.isSameObject(articles.at(qsizetype(kept))))
        ++kept;
    if (kept == m_items.size() && kept == size_t(articles.size()))
        return;

    // Has to be read before the erase, after which the size equals `kept` in every case.
    const bool appended = kept == m_items.size();
    m_items.erase(m_items.begin() + qsizetype(kept), m_items.end());
    m_items.reserve(size_t(articles.size()));
    OfflineStatus *offline = OfflineStatus::instance();
    for (qsizetype i = qsizetype(kept); i < articles.size(); ++i) {
        const NewsArticle &article = articles.at(i);
        m_items.push_back(Item{article, CoverPicture(article.coverAsset(), article.imageUrl()),
                               offline->isOffline(article.id())});
    }
    // Offsets exist only once rows have been measured. Cutting them to kept + 1 entries leaves the
    // top of the first new row as the last one, and measureRows() continues from there.
    if (!m_isGrid && m_layoutWidth >= 0) {
        m_offsets.resize(kept + 1);
        measureRows(m_layoutWidth, kept);
    }
    itemsChanged();
    updateGeometry();
    if (appended && kept > 0) {
        // Only the new items change what shows (and the divider above the first of them).
        const int from = int(std::floor(itemRect(int(kept) - 1).top()));
        update(QRect(0, from, width(), std::max(0, height() - from)));
    } else {
        update();
    }
}

// The function, when set, wins over the fixed count. The result is used as a divisor, so it is
// held to at least 1.
int StoryFeedView::columnsFor(int width) const
{
    const int columns = m_grid.columnsForWidth ? m_grid.columnsForWidth(width) : m_grid.columns;
    return std::max(1, columns);
}

// When `from` is above 0, m_offsets[from] must already hold that row's top. Rows of 100 and 120
// with dividers give the offsets 0, 101 and 222.
void StoryFeedView::measureRows(int width, size_t from) const
{
    const AppLanguage language = display::languageOf(this);
    // The icon's size plus 8 is also the side of the square in trailingRectFor() and the width
    // reserved in paintItem(); if they differ, text is measured at another width than it is
    // painted.
    const qreal trailing = m_rows.trailingIcon.isEmpty() ? 0 : m_rows.trailingIconSize + 8;
    m_offsets.resize(m_items.size() + 1);
    if (from == 0)
        m_offsets[0] = 0;
    for (size_t i = from; i < m_items.size(); ++i) {
        const qreal h = StoryRow::heightForWidth(m_items[i].article, m_rows.row, width, trailing, language);
        m_offsets[i + 1] = m_offsets[i] + h + (m_rows.dividers ? kDivider : 0);
    }
    m_layoutWidth = width;
}

// Only one width is held: asking for the height at a trial width replaces the offsets, and the
// next itemRect() at the view's own width measures all rows again.
void StoryFeedView::ensureRowLayout(int width) const
{
    if (m_layoutWidth == width && m_offsets.size() == m_items.size() + 1)
        return;
    m_offsets.clear();
    measureRows(width, 0);
}

qreal StoryFeedView::totalHeight(int width) const
{
    if (m_items.empty())
        return 0;
    if (m_isGrid) {
        const int columns = columnsFor(width);
        // Rounds up to whole rows: 7 items in 3 columns make 3 rows, which at a cell height of 326
        // and a spacing of 14 take 3 * 326 + 2 * 14 = 1006.
        const qsizetype rows = (qsizetype(m_items.size()) + columns - 1) / columns;
        return rows * m_grid.cellHeight + (rows - 1) * m_grid.spacing;
    }
    ensureRowLayout(width);
    // No divider after the last row.
    return m_offsets.back() - (m_rows.dividers ? kDivider : 0);
}

int StoryFeedView::heightForWidth(int width) const
{
    return int(std::ceil(totalHeight(width)));
}

QSize StoryFeedView::sizeHint() const
{
    const int w = width() > 0 ? width() : 640;
    return QSize(w, heightForWidth(w));
}

QSize StoryFeedView::minimumSizeHint() const
{
    return QSize(200, 0);
}

// An index out of range gives an empty rectangle. In a grid 628 wide with 2 columns, spacing 14
// and cells 326 high, a cell is 307 wide and item 3 stands at (321, 340).
QRectF StoryFeedView::itemRect(int index) const
{
    if (index < 0 || index >= count())
        return {};
    const int w = width();
    if (m_isGrid) {
        const int columns = columnsFor(w);
        const qreal cellWidth = (w - (columns - 1) * m_grid.spacing) / columns;
        const int row = index / columns;
        const int column = index % columns;
        return QRectF(column * (cellWidth + m_grid.spacing), row * (m_grid.cellHeight + m_grid.spacing), cellWidth,
                      m_grid.cellHeight);
    }
    ensureRowLayout(w);
    const qreal top = m_offsets[size_t(index)];
    const qreal bottom = m_offsets[size_t(index) + 1] - (m_rows.dividers ? kDivider : 0);
    return QRectF(0, top, w, bottom - top);
}

int StoryFeedView::indexAt(const QPointF &position) const
{
    if (m_items.empty() || position.x() < 0 || position.x() > width() || position.y() < 0)
        return -1;
    int index = -1;
    if (m_isGrid) {
        const int columns = columnsFor(width());
        const qreal cellWidth = (width() - (columns - 1) * m_grid.spacing) / columns;
        const int row = int(position.y() / (m_grid.cellHeight + m_grid.spacing));
        // A point on the right edge can divide out to one column too many, for instance without
        // spacing, and would land in the next row's first item.
        const int column = std::min(columns - 1, int(position.x() / (cellWidth + m_grid.spacing)));
        index = row * columns + column;
    } else {
        ensureRowLayout(width());
        // The first offset above y belongs to the row after the one sought. With the offsets 0,
        // 101 and 222, y = 150 gives row 1, and y = 100.5 gives row 0.
        const auto it = std::upper_bound(m_offsets.begin(), m_offsets.end(), position.y());
        index = int(it - m_offsets.begin()) - 1;
    }
    // The arithmetic also yields an index for points in the spacing or on a divider (100.5 above),
    // and the rectangle test turns those into -1.
    if (index < 0 || index >= count() || !itemRect(index).contains(position))
        return -1;
    return index;
}

QRectF StoryFeedView::trailingRectFor(int index) const
{
    if (m_isGrid || m_rows.trailingIcon.isEmpty())
        return {};
    const qreal side = m_rows.trailingIconSize + 8;
    return StoryRow::trailingRect(itemRect(index), QSizeF(side, side));
}

void StoryFeedView::paintItem(QPainter *painter, int index, const QRectF &rect)
{
    Item &item = m_items[size_t(index)];
    const AppLanguage language = display::languageOf(this);
    // The focus flag stays false here; the view describes focus on its own through focusRect() and
    // focusRadius().
    CardContext context{language, L10n(language), hovered().index == index, pressed().index == index, false,
                        item.offline, {}};
    const QString id = item.article.id();
    // Captures the index and id instead of a reference to the item, because the image answer comes
    // later, when m_items may have been reallocated or hold other articles.
    context.picture = [this, index, id](QPainter *p, const QRectF &box, qreal radius) {
        m_items[size_t(index)].picture.paint(p, box, radius, [this, index, id](const QString &address, const QSize &size) {
            ImageLoader::instance()->load(address, size, this, [this, index, id, address](const QImage &answer) {
                // The list may have changed meanwhile: the answer belongs to the item only if it is still there.
                if (index < count() && m_items[size_t(index)].article.id() == id &&
                    m_items[size_t(index)].picture.loaded(address, answer))
                    update(itemRect(index).toAlignedRect());
            });
        });
    };
    if (m_isGrid) {
        // Cells have a given height, so the card is always painted as bounded.
        StoryCard::paint(painter, rect, true, item.article, m_grid.card, context);
        return;
    }
    const qreal trailing = m_rows.trailingIcon.isEmpty() ? 0 : m_rows.trailingIconSize + 8;
    StoryRow::paint(painter, rect, item.article, m_rows.row, trailing, context);
    if (trailing > 0) {
        const QRectF box = trailingRectFor(index);
        const qreal icon = m_rows.trailingIconSize;
        const QColor color = m_rows.trailingColor.isValid() ? m_rows.trailingColor : display::grey(display::theme());
        Icons::paint(painter, QRectF(box.center() - QPointF(icon / 2, icon / 2), QSizeF(icon, icon)),
                     m_rows.trailingIcon, color, m_rows.trailingFilled);
    }
}

void StoryFeedView::paintList(QPainter *painter, const QRect &exposedRect)
{
    if (m_items.empty())
        return;
    const QRectF exposed(exposedRect);
    int first = 0;
    int last = count() - 1;
    if (m_isGrid) {
        const int columns = columnsFor(width());
        const qreal pitch = m_grid.cellHeight + m_grid.spacing;
        // Whole grid rows are taken: with 3 columns and a pitch of 340, an exposed span from 400
        // to 900 touches rows 1 and 2, giving items 3 to 8.
        first = std::max(0, int(exposed.top() / pitch)) * columns;
        last = std::min(count() - 1, (int(exposed.bottom() / pitch) + 1) * columns - 1);
    } else {
        ensureRowLayout(width());
        first = std::max(0, int(std::upper_bound(m_offsets.begin(), m_offsets.end(), exposed.top()) - m_offsets.begin()) - 1);
        last = std::min(count() - 1,
                        int(std::upper_bound(m_offsets.begin(), m_offsets.end(), exposed.bottom()) - m_offsets.begin()) - 1);
    }
    const AppTheme &theme = display::theme();
    for (int i = first; i <= last; ++i) {
        const QRectF rect = itemRect(i);
        // Drops cards of a touched grid row that stand beside a narrow exposed strip.
        if (!rect.intersects(exposed))
            continue;
        paintItem(painter, i, rect);
        if (!m_isGrid && m_rows.dividers && i + 1 < count())
            painter->fillRect(QRectF(0, rect.bottom(), width(), kDivider), theme.dividerColor());
    }
}

PaintedList::Hit StoryFeedView::hitAt(const QPointF &position) const
{
    const int index = indexAt(position);
    if (index < 0)
        return {};
    // The icon's square lies inside the row, so it is tested first; otherwise the row would take
    // its taps.
    if (partCount(index) > 1 && trailingRectFor(index).contains(position))
        return Hit{index, 1};
    return Hit{index, 0};
}

// An icon that is not tappable adds no part, so a tap on it counts as one on the row.
int StoryFeedView::partCount(int) const
{
    return !m_isGrid && m_rows.trailingTappable && !m_rows.trailingIcon.isEmpty() ? 2 : 1;
}

QRectF StoryFeedView::partRect(int index, int part) const
{
    return part == 1 ? trailingRectFor(index) : itemRect(index);
}

void StoryFeedView::activate(const Hit &hit)
{
    // A copy: the slot may replace the list.
    const NewsArticle article = m_items[size_t(hit.index)].article;
    if (hit.part == 1)
        emit trailingActivated(article);
    else
        emit activated(article);
}

QAccessible::Role StoryFeedView::stopRole(const Hit &stop) const
{
    // A card opens its article, as a link does.
    return stop.part == 1 ? QAccessible::Button : QAccessible::Link;
}

QString StoryFeedView::stopName(const Hit &stop) const
{
    const QString title = m_items[size_t(stop.index)].article.textFor(display::languageOf(this)).title;
    if (stop.part == 1 && !m_rows.trailingLabel.isEmpty())
        return m_rows.trailingLabel + QStringLiteral(": ") + title;
    return title;
}

int StoryFeedView::neighbour(int index, Qt::Key key) const
{
    if (!m_isGrid || key == Qt::Key_Left || key == Qt::Key_Right)
        return PaintedList::neighbour(index, key);
    const int columns = columnsFor(width());
    // With 7 items in 3 columns, down from item 4 points at 7, which does not exist, but a further
    // row does, so it goes to 6. Down from 6 and up from 1 give -1.
    const int next = index + (key == Qt::Key_Up ? -columns : columns);
    if (next < 0)
        return -1;
    // Down from a row with nothing below this column: the last item.
    return next < count() ? next : (index / columns < (count() - 1) / columns ? count() - 1 : -1);
}

QRectF StoryFeedView::focusRect(const Hit &stop) const
{
    if (stop.part == 1)
        return trailingRectFor(stop.index);
    return m_isGrid ? itemRect(stop.index) : itemRect(stop.index).adjusted(1, 2, -1, -2);
}

qreal StoryFeedView::focusRadius(const Hit &stop) const
{
    if (stop.part == 1)
        return trailingRectFor(stop.index).height() / 2;
    // The same radii as the card's outline and the row's hover background.
    return m_isGrid ? 20 : 14;
}

// Wider than the item because a row's hover background reaches 6 beyond each side and would leave
// traces when it goes.
QRect StoryFeedView::updateRect(const Hit &stop) const
{
    return itemRect(stop.index).toAlignedRect().adjusted(-8, -4, 8, 4);
}

// The flag is kept current in both modes, so a later switch to the grid shows it correctly, but
// only cards paint a badge and need a repaint.
void StoryFeedView::refreshOffline()
{
    OfflineStatus *offline = OfflineStatus::instance();
    for (size_t i = 0; i < m_items.size(); ++i) {
        const bool now = offline->isOffline(m_items[i].article.id());
        if (now != m_items[i].offline) {
            m_items[i].offline = now;
            if (m_isGrid)
                update(itemRect(int(i)).toAlignedRect());
        }
    }
}

// With WA_StaticContents a resize repaints just the newly uncovered area, so a changed width has
// to ask for the whole view.
void StoryFeedView::resizeEvent(QResizeEvent *event)
{
    // Another width lays everything out anew (rows wrap differently, the grid may change its columns).
    if (event->oldSize().width() != event->size().width())
        update();
    PaintedList::resizeEvent(event);
}

// Language and font change the measured heights, whereas a palette changes only colours and leaves
// the offsets valid.
void StoryFeedView::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LocaleChange || event->type() == QEvent::FontChange)
        invalidateLayout();
    else if (event->type() == QEvent::PaletteChange)
        update();
    PaintedList::changeEvent(event);
}
