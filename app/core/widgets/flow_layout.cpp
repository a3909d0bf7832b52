/*
 * Breaks a list of layout items into rows and places them, with doLayout() doing the work for both
 * measuring and placing. heightForWidth() and rowCount() run it without touching the items, while
 * setGeometry() runs it to move them, so the height promised and the height used come from the
 * same row breaks. The height for the last width asked is cached until invalidate(), which every
 * change to items, spacing or row limit must therefore call. Items for which isEmpty() is true,
 * such as hidden widgets, take neither room nor spacing.
 */
#include "flow_layout.h"

#include <QWidget>

#include <algorithm>

FlowLayout::FlowLayout(QWidget *parent, int horizontalSpacing, int verticalSpacing)
    : QLayout(parent), m_hSpace(horizontalSpacing), m_vSpace(verticalSpacing)
{
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout()
{
    // QLayout leaves its items to the subclass. Deleting a widget's item does not delete the
    // widget, which belongs to its parent.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void FlowLayout::setHorizontalSpacing(int spacing)
{
    m_hSpace = std::max(0, spacing);
    invalidate();
}

void FlowLayout::setVerticalSpacing(int spacing)
{
    m_vSpace = std::max(0, spacing);
    invalidate();
}

void FlowLayout::setMaxRows(int rows)
{
    m_maxRows = std::max(0, rows);
    invalidate();
}

void FlowLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
    invalidate();
}

void FlowLayout::insertWidget(int index, QWidget *widget)
{
    // Has to come before the item is stored: it takes the widget out of any layout that already
    // manages it and gives it this layout's parent.
    addChildWidget(widget);
    auto *item = new QWidgetItem(widget);
    // An index out of range, negative ones included, appends.
    if (index < 0 || index > m_items.size())
        index = int(m_items.size());
    m_items.insert(index, item);
    invalidate();
}

int FlowLayout::count() const
{
    return int(m_items.size());
}

QLayoutItem *FlowLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QLayoutItem *FlowLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    // The item now belongs to the caller, who must delete it.
    QLayoutItem *item = m_items.takeAt(index);
    invalidate();
    return item;
}

Qt::Orientations FlowLayout::expandingDirections() const
{
    return {};
}

void FlowLayout::invalidate()
{
    m_cachedWidth = -1;
    QLayout::invalidate();
}

int FlowLayout::heightForWidth(int width) const
{
    if (width != m_cachedWidth) {
        m_cachedWidth = width;
        m_cachedHeight = doLayout(QRect(0, 0, width, 0), false);
    }
    return m_cachedHeight;
}

int FlowLayout::rowCount(int width) const
{
    int rows = 0;
    // Goes past the cache, which holds only a height. The result respects the row limit and is 0
    // when no item is visible.
    doLayout(QRect(0, 0, width, 0), false, &rows);
    return rows;
}

QSize FlowLayout::minimumSize() const
{
    // As narrow as the widest item: everything else can wrap.
    QSize size;
    for (const QLayoutItem *item : m_items) {
        if (!item->isEmpty())
            size = size.expandedTo(item->minimumSize());
    }
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlowLayout::sizeHint() const
{
    // One row of everything: the width the layout would like.
    int width = 0;
    int height = 0;
    int shown = 0;
    for (const QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint();
        // Spacing goes only between visible items: widths of 50, 60 and 70 with a spacing of 8
        // give 196.
        width += hint.width() + (shown++ > 0 ? m_hSpace : 0);
        height = std::max(height, hint.height());
    }
    const QMargins m = contentsMargins();
    return QSize(width + m.left() + m.right(), height + m.top() + m.bottom());
}

void FlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    doLayout(rect, true);
}

// Returns the height used, margins included, and moves items only when `apply` is set. The height
// of `rect` plays no part, so measuring can pass 0.
int FlowLayout::doLayout(const QRect &rect, bool apply, int *rowsOut) const
{
    const QMargins m = contentsMargins();
    const QRect area = rect.marginsRemoved(m);
    const int right = area.x() + std::max(0, area.width());

    // First the rows, then their placement: a row's height and width are known only once it is full.
    struct Row {
        int first = 0;
        int last = -1; // inclusive
        int width = 0;
        int height = 0;
    };
    QList<Row> rows;
    Row row;
    int x = area.x();
    for (int i = 0; i < m_items.size(); ++i) {
        const QLayoutItem *item = m_items.at(i);
        if (item->isEmpty())
            continue;
        // An item wider than the area is cut to the area's width and gets a row to itself. The
        // placement below must bound the hint in the same way, or items would not match the row
        // widths found here.
        const QSize hint = item->sizeHint().boundedTo(QSize(std::max(1, area.width()), QWIDGETSIZE_MAX));
        const bool empty = row.last < row.first;
        // In an area of 100 with a spacing of 8, items of 40 and 50 end at 98 and share a row; a
        // further 30 would end at 136 and starts the next one. A row without items never breaks,
        // so no blank row is stored.
        if (!empty && x + m_hSpace + hint.width() > right) {
            rows.append(row);
            row = Row{i, -1, 0, 0};
            x = area.x();
        }
        const bool first = row.last < row.first;
        if (first)
            row.first = i;
        x += (first ? 0 : m_hSpace) + hint.width();
        row.last = i;
        row.width = x - area.x();
        row.height = std::max(row.height, hint.height());
    }
    if (row.last >= row.first)
        rows.append(row);

    const int rowLimit = m_maxRows > 0 ? std::min<int>(m_maxRows, int(rows.size())) : int(rows.size());
    if (rowsOut)
        *rowsOut = rowLimit;
    int y = area.y();
    const Qt::Alignment align = alignment();
    for (int r = 0; r < rows.size(); ++r) {
        const Row &current = rows.at(r);
        const bool shown = r < rowLimit;
        if (apply) {
            int rx = area.x();
            if (align & Qt::AlignHCenter)
                rx += std::max(0, (area.width() - current.width) / 2);
            else if (align & Qt::AlignRight)
                rx += std::max(0, area.width() - current.width);
            for (int i = current.first; i <= current.last; ++i) {
                QLayoutItem *item = m_items.at(i);
                // The range from first to last can span hidden items that the first pass skipped.
                if (item->isEmpty())
                    continue;
                if (QWidget *w = item->widget(); w && !shown) {
                    // Given an empty rectangle instead of being hidden: hide() would make
                    // isEmpty() true, and later passes would leave the widget out even when a
                    // wider area has room for it.
                    w->setGeometry(QRect(rx, y, 0, 0));
                    continue;
                }
                const QSize hint = item->sizeHint().boundedTo(QSize(std::max(1, area.width()), QWIDGETSIZE_MAX));
                int iy = y;
                const Qt::Alignment itemAlign = item->alignment();
                if (itemAlign & Qt::AlignVCenter)
                    iy += (current.height - hint.height()) / 2;
                else if (itemAlign & Qt::AlignBottom)
                    iy += current.height - hint.height();
                item->setGeometry(QRect(QPoint(rx, iy), hint));
                rx += hint.width() + m_hSpace;
            }
        }
        // Rows past the limit add no height, and spacing is added only before another shown row:
        // three rows of 20 with a limit of 2 and a spacing of 8 give 48.
        if (shown)
            y += current.height + (r + 1 < rowLimit ? m_vSpace : 0);
    }
    return y - area.y() + m.top() + m.bottom();
}
