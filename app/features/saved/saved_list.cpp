/*
 * Lays out, paints and handles the pointer for a list of article rows and headings inside one
 * widget, without child widgets per row. setEntries replaces the items and rebuilds the key index;
 * ensureLayout then turns them into vertical offsets, which painting, hit testing and the size
 * hints read. Hover and press are kept as positions and carried over by key, while a swipe is kept
 * by key alone, so it can outlive a change of the list. A swipe passes from mouseMoveEvent to
 * settleSwipe, through the slide animation to finishSwipe, which emits dismissed. The list does
 * not remove the row itself: it waits for the next setEntries, or for a timer that brings the row
 * back.
 */
#include "saved_list.h"

#include "core/l10n/l10n.h"
#include "core/widgets/display_context.h"
#include "core/widgets/icons.h"
#include "core/widgets/image_loader.h"
#include "core/widgets/text_painter.h"
#include "core/widgets/theme_controller.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QTimer>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace {

constexpr qreal kDivider = 1;
constexpr qreal kHeadingGapAbove = 18;
constexpr qreal kHeadingGapBelow = 4;
constexpr qreal kHeadingCountGap = 8;
constexpr qreal kSwipeIcon = 22;
constexpr qreal kSwipeIconInset = 22;
// A release this fast towards the start sends the row out even before the threshold.
constexpr qreal kFlingVelocity = 0.9; // px per ms
// Stops a short flick from sending a row out. A release at 1.2 px per ms after 30 px does not
// count as a fling, the same speed after 60 px does.
constexpr qreal kFlingMinimum = 48;   // px

// itemHeight measures with this painter and paintHeading draws with it, so the reserved height and
// the drawn text agree. It is built anew on each call and so picks up the current theme.
TextPainter headingLabel(const QString &text) {
    TextPainter label(text, display::styleAt(TextRole::TitleMedium, 16, QFont::ExtraBold, 1.25,
                                             display::strongText(display::theme())));
    label.setMaxLines(1);
    return label;
}

TextPainter headingCount(const QString &text) {
    TextPainter count(text, display::styleAt(TextRole::LabelSmall, 10.5, QFont::Bold, 1.25,
                                             display::grey(display::theme())));
    count.setMaxLines(1);
    return count;
}

} // namespace

// The key is the identity of the row: pictures, hover, press and swipe are matched by it when the
// list is replaced, so it has to stay the same for the same article.
SavedListEntry SavedListEntry::row(const QString &key, const NewsArticle &article) {
    SavedListEntry entry;
    entry.kind = Kind::Row;
    entry.key = key;
    entry.article = article;
    return entry;
}

SavedListEntry SavedListEntry::heading(const QString &label, int count) {
    SavedListEntry entry;
    entry.kind = Kind::Heading;
    // Headings share one index with the rows, and the prefix sets their keys apart: the label
    // "Today" gives "day-Today".
    entry.key = QStringLiteral("day-") + label;
    entry.label = label;
    entry.count = QString::number(count);
    return entry;
}

SavedListView::SavedListView(QWidget *parent) : PaintedList(parent), m_slide(new QVariantAnimation(this)) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Row heights depend on the width, so the parent layout has to ask heightForWidth instead of
    // relying on a fixed hint.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Without tracking, Qt sends move events only while a button is held, and the hover would not
    // follow the pointer.
    setMouseTracking(true);
    m_slide->setDuration(defaultSlideMs);
    m_slide->setEasingCurve(QEasingCurve::OutCubic);
    // Each step of the slide is written into m_swipe.offset, the same field a drag writes, so
    // paintRow need not know which of the two moves the row.
    connect(m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_swipe.offset = value.toReal();
        updateItem(indexOf(m_swipe.key));
    });
    // Reached when the slide runs to its end. Stopping it midway does not emit finished, so code
    // that cuts a slide short has to call finishSwipe itself or drop the swipe.
    connect(m_slide, &QVariantAnimation::finished, this, &SavedListView::finishSwipe);
    // The theme supplies the text styles that heights are measured with, so a new theme needs a
    // new layout and not just a repaint.
    if (ThemeController *theme = ThemeController::instance())
        connect(theme, &ThemeController::themeChanged, this, &SavedListView::invalidateLayout);
}

void SavedListView::setRows(const SavedListRows &rows) {
    m_rows = rows;
    invalidateLayout();
}

void SavedListView::setLanguage(AppLanguage language) {
    if (language == m_language)
        return;
    m_language = language;
    invalidateLayout();
}

void SavedListView::setSlideDuration(int ms) {
    // QVariantAnimation does not accept a negative duration. Zero is allowed and makes settleSwipe
    // finish at once, without an animation.
    m_slide->setDuration(std::max(0, ms));
}

// Needed after any change that can alter heights at an unchanged width, since ensureLayout notices
// only a new width or a new item count. updateGeometry makes the parent layout ask for the height
// again.
void SavedListView::invalidateLayout() {
    m_offsets.clear();
    m_layoutWidth = -1;
    updateGeometry();
    update();
}

// An equal list leaves items and layout untouched, but the swipe is still settled below. That lets
// a refresh which changed nothing bring back a row that was sent away.
void SavedListView::setEntries(const QList<SavedListEntry> &entries) {
    bool same = size_t(entries.size()) == m_items.size();
    for (qsizetype i = 0; same && i < entries.size(); ++i) {
        const SavedListEntry &now = entries.at(i);
        const SavedListEntry &was = m_items[size_t(i)].entry;
        // Articles are compared by object identity, so a new object under the old key counts as a
        // change. Headings are let through before the article is dereferenced, because they carry
        // none.
        same = now.key == was.key && now.label == was.label && now.count == was.count &&
               (now.kind == SavedListEntry::Kind::Heading || now.article->isSameObject(*was.article));
    }
    if (!same) {
        // Pictures, the hover and a press stay with their rows by key, whatever moved around them.
        QHash<QString, CoverPicture> pictures;
        for (const Item &item : m_items)
            if (item.entry.kind == SavedListEntry::Kind::Row)
                pictures.insert(item.entry.key, item.picture);
        // The keys have to be read before m_items is cleared, as the old positions mean nothing
        // afterwards.
        const QString hoveredKey = m_hovered >= 0 ? m_items[size_t(m_hovered)].entry.key : QString();
        const QString pressedKey = m_pressed >= 0 ? m_items[size_t(m_pressed)].entry.key : QString();

        m_items.clear();
        m_items.reserve(size_t(entries.size()));
        m_index.clear();
        for (const SavedListEntry &entry : entries) {
            Item item{entry, {}};
            if (entry.kind == SavedListEntry::Kind::Row) {
                // A known key takes over its CoverPicture; a new key starts one from the article's
                // own picture sources.
                const auto kept = pictures.constFind(entry.key);
                item.picture = kept != pictures.constEnd()
                                   ? *kept
                                   : CoverPicture(entry.article->coverAsset(), entry.article->imageUrl());
            }
            // The size before push_back is the position the item is about to get. Keys must be
            // unique: with a repeated key the hash would keep just the later position.
            m_index.insert(entry.key, int(m_items.size()));
            m_items.push_back(std::move(item));
        }
        m_hovered = hoveredKey.isEmpty() ? -1 : indexOf(hoveredKey);
        m_pressed = pressedKey.isEmpty() ? -1 : indexOf(pressedKey);
        // The pressed row has left the list, so its gesture ends here; otherwise later moves would
        // go on dragging a row that no longer exists.
        if (m_pressed < 0) {
            m_dragging = false;
            m_pressedTrailing = false;
        }
        itemsChanged();
        invalidateLayout();
    }

    // A swipe lives while its row is dragged or sliding. A row that was sent away and is still listed
    // once the list comes back (its removal did not happen) returns to its place.
    if (m_swipe.key.isEmpty())
        return;
    const int swiped = indexOf(m_swipe.key);
    const bool running = m_slide->state() == QAbstractAnimation::Running;
    // A row still listed keeps its swipe while it slides or is under the pointer, so a refresh in
    // the middle of a gesture does not make it jump.
    if (swiped >= 0 && (running || (m_dragging && m_pressed == swiped)))
        return;
    // The slide belongs to a row that is gone. Stopping it before m_swipe is cleared keeps its
    // next step from writing an offset into the empty swipe.
    if (running)
        m_slide->stop();
    m_swipe = {};
    updateItem(swiped);
}

int SavedListView::indexOf(const QString &key) const {
    return m_index.value(key, -1);
}

// Gives the height of the item's own box. The gap above a heading and the divider under a row are
// added by ensureLayout and lie outside this box.
qreal SavedListView::itemHeight(const Item &item, int width) const {
    if (item.entry.kind == SavedListEntry::Kind::Heading) {
        const qreal line = std::max(headingLabel(item.entry.label).lineHeightPx(),
                                    headingCount(item.entry.count).lineHeightPx());
        return line + kHeadingGapBelow;
    }
    const qreal trailing = m_rows.trailingIcon.isEmpty() ? 0 : trailingSide;
    return StoryRow::heightForWidth(*item.entry.article, m_rows.row, width, trailing, m_language);
}

// Fills m_offsets with the top of each item plus one last entry, the total height. A heading of
// 24, a row of 100 with its divider of 1 and a last row of 100 give 0, 24, 125, 225. The cache
// holds one width at a time, so readers call this with their own width first.
void SavedListView::ensureLayout(int width) const {
    if (m_layoutWidth == width && m_offsets.size() == m_items.size() + 1)
        return;
    m_offsets.assign(m_items.size() + 1, 0);
    qreal y = 0;
    for (size_t i = 0; i < m_items.size(); ++i) {
        const Item &item = m_items[i];
        // The first heading gets no gap, so the list starts flush with its top edge.
        if (item.entry.kind == SavedListEntry::Kind::Heading && i > 0)
            y += kHeadingGapAbove;
        m_offsets[i] = y;
        y += itemHeight(item, width);
        const bool lastRow = i + 1 == m_items.size();
        if (item.entry.kind == SavedListEntry::Kind::Row && m_rows.dividers && !lastRow)
            y += kDivider;
    }
    m_offsets[m_items.size()] = y;
    m_layoutWidth = width;
}

int SavedListView::heightForWidth(int width) const {
    if (m_items.empty())
        return 0;
    ensureLayout(width);
    // Rounded up, so a fractional total does not cut off the bottom of the last row.
    return int(std::ceil(m_offsets.back()));
}

QSize SavedListView::sizeHint() const {
    const int w = width() > 0 ? width() : 640;
    return QSize(w, heightForWidth(w));
}

QSize SavedListView::minimumSizeHint() const {
    return QSize(200, 0);
}

// Gives the resting place of an item, without any swipe offset. An index out of range gives an
// empty rectangle.
QRectF SavedListView::itemRect(int index) const {
    if (index < 0 || index >= count())
        return {};
    ensureLayout(width());
    const qreal top = m_offsets[size_t(index)];
    return QRectF(0, top, width(), itemHeight(m_items[size_t(index)], width()));
}

// Empty for headings and for rows without a trailing icon. An empty QRectF contains no point, so
// callers can test a position against it without checking first.
QRectF SavedListView::trailingRect(int index) const {
    if (index < 0 || index >= count() || m_items[size_t(index)].entry.kind != SavedListEntry::Kind::Row ||
        m_rows.trailingIcon.isEmpty())
        return {};
    const QRectF rect = itemRect(index);
    // Right to left the box sits flush with the left edge, centred on the row; in the other
    // direction StoryRow decides the place.
    if (isRightToLeft())
        return QRectF(rect.left(), rect.center().y() - trailingSide / 2, trailingSide, trailingSide);
    return StoryRow::trailingRect(rect, QSizeF(trailingSide, trailingSide));
}

int SavedListView::rowAt(const QPointF &position) const {
    if (m_items.empty() || position.x() < 0 || position.x() > width() || position.y() < 0)
        return -1;
    ensureLayout(width());
    // Finds the last item whose top is at or above the position. With offsets 0, 24, 125, 225 a y
    // of 60 gives item 1.
    const auto it = std::upper_bound(m_offsets.begin(), m_offsets.end(), position.y());
    const int index = int(it - m_offsets.begin()) - 1;
    // Dividers and the gaps above headings fall to the item before them in the offsets, so the
    // item's own box is tested too. With a row from 24 to 124, a y of 124.5 finds that row but
    // misses its box and gives -1.
    if (index < 0 || index >= count() || m_items[size_t(index)].entry.kind != SavedListEntry::Kind::Row ||
        !itemRect(index).contains(position))
        return -1;
    return index;
}

qreal SavedListView::swipeOffset(const QString &key) const {
    return key == m_swipe.key ? m_swipe.offset : 0;
}

// Accepts -1 and does nothing, so callers can pass the result of indexOf unchecked. The margin
// repaints a little beyond the row's box.
void SavedListView::updateItem(int index) {
    if (index >= 0)
        update(itemRect(index).toAlignedRect().adjusted(-8, -4, 8, 4));
}

// ---- Painting ----

void SavedListView::paintSwipeBackground(QPainter *painter, const QRectF &rect, qreal offset) const {
    // Only the strip the row has uncovered shows the background.
    const QRectF revealed = isRightToLeft()
                                ? QRectF(rect.left(), rect.top(), offset, rect.height())
                                : QRectF(rect.right() - offset, rect.top(), offset, rect.height());
    painter->save();
    // The shape is drawn at full row size and cut to the strip, so its corners stay with the row's
    // place instead of moving with the strip. The icon is cut as well and is fully uncovered at an
    // offset of 44, its inset of 22 plus its size of 22.
    painter->setClipRect(revealed);
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor::fromRgba(swipeColor));
    painter->drawRoundedRect(rect, swipeBackgroundRadius, swipeBackgroundRadius);
    const qreal x =
        isRightToLeft() ? rect.left() + kSwipeIconInset : rect.right() - kSwipeIconInset - kSwipeIcon;
    Icons::paint(painter, QRectF(x, rect.center().y() - kSwipeIcon / 2, kSwipeIcon, kSwipeIcon),
                 QStringLiteral("delete"), Qt::white);
    painter->restore();
}

void SavedListView::paintHeading(QPainter *painter, const SavedListEntry &entry, const QRectF &rect) const {
    const TextPainter label = headingLabel(entry.label);
    const TextPainter count = headingCount(entry.count);
    const qreal line = std::max(label.lineHeightPx(), count.lineHeightPx());
    const QRectF band(rect.left(), rect.top(), rect.width(), line);
    // A long label is cut to leave 40 px: 8 for the gap and 32 for the count.
    const qreal labelWidth = std::min(display::lineWidth(label), rect.width() - 40);
    const qreal countWidth = display::lineWidth(count);
    if (isRightToLeft()) {
        label.paint(painter, QRectF(rect.right() - labelWidth, band.top(), labelWidth, line),
                    Qt::AlignVCenter);
        display::paintLine(painter, count, rect.right() - labelWidth - kHeadingCountGap - countWidth, band);
    } else {
        label.paint(painter, QRectF(rect.left(), band.top(), labelWidth, line), Qt::AlignVCenter);
        display::paintLine(painter, count, rect.left() + labelWidth + kHeadingCountGap, band);
    }
}

void SavedListView::paintRow(QPainter *painter, int index, const QRectF &rect) {
    Item &item = m_items[size_t(index)];
    const QString key = item.entry.key;
    const qreal offset = swipeOffset(key);
    if (offset > 0)
        paintSwipeBackground(painter, rect, offset);

    // The offset is a distance from 0 up to the row width; startward gives it the sign for the
    // reading direction.
    const QRectF moved = rect.translated(startward() * offset, 0);
    // A row that is out of its place shows no hover, even with the pointer over it.
    const bool hovered = index == m_hovered && !m_hoveredTrailing && offset == 0;
    CardContext context{m_language, L10n(m_language), hovered, hovered && index == m_pressed, false, false,
                        {}};
    // The index is good for the paint call, but the answer of the loader may come later, so the
    // inner callback holds the key and looks the position up again.
    context.picture = [this, index, key](QPainter *p, const QRectF &box, qreal radius) {
        m_items[size_t(index)].picture.paint(
            p, box, radius, [this, key](const QString &address, const QSize &size) {
                ImageLoader::instance()->load(
                    address, size, this, [this, key, address](const QImage &answer) {
                        // The list may have changed meanwhile: the answer belongs to the row only while it is
                        // listed.
                        const int at = indexOf(key);
                        // The picture is handed the address along with the answer and decides
                        // whether it applies; the row is repainted only if it accepts.
                        if (at >= 0 && m_items[size_t(at)].picture.loaded(address, answer))
                            updateItem(at);
                    });
            });
    };
    const qreal trailing = m_rows.trailingIcon.isEmpty() ? 0 : trailingSide;
    StoryRow::paint(painter, moved, *item.entry.article, m_rows.row, trailing, context);
    if (trailing > 0) {
        // The icon is drawn moved along with the row, while trailingRect itself keeps describing
        // the resting place.
        const QRectF box = trailingRect(index).translated(startward() * offset, 0);
        if (index == m_hovered && m_hoveredTrailing) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(display::withAlpha(m_rows.trailingColor, index == m_pressed ? 0.16 : 0.1));
            painter->drawEllipse(box);
        }
        const qreal icon = m_rows.trailingIconSize;
        Icons::paint(painter, QRectF(box.center() - QPointF(icon / 2, icon / 2), QSizeF(icon, icon)),
                     m_rows.trailingIcon, m_rows.trailingColor, m_rows.trailingFilled);
    }
}

void SavedListView::paintList(QPainter *painterPointer, const QRect &exposedRect) {
    if (m_items.empty())
        return;
    QPainter &painter = *painterPointer;
    ensureLayout(width());
    const QRectF exposed(exposedRect);
    // Widens the exposed area by 8 px on both sides. With offsets 0, 24, 125, 225 and an exposed
    // top of 130, the search for 122 starts painting at item 1. The upper bound below is capped,
    // because the last offset is the total height and not an item.
    const int first = std::max(
        0,
        int(std::upper_bound(m_offsets.begin(), m_offsets.end(), exposed.top() - 8) - m_offsets.begin()) - 1);
    const int last =
        std::min(count() - 1, int(std::upper_bound(m_offsets.begin(), m_offsets.end(), exposed.bottom() + 8) -
                                  m_offsets.begin()) -
                                  1);
    const AppTheme &theme = display::theme();
    for (int i = first; i <= last; ++i) {
        const QRectF rect = itemRect(i);
        const SavedListEntry &entry = m_items[size_t(i)].entry;
        if (entry.kind == SavedListEntry::Kind::Heading) {
            paintHeading(&painter, entry, rect);
            continue;
        }
        paintRow(&painter, i, rect);
        // The condition has to match the one in ensureLayout, which leaves 1 px under every row
        // but the last; otherwise the line would cover the next item.
        if (m_rows.dividers && i + 1 < count())
            painter.fillRect(QRectF(0, rect.bottom(), width(), kDivider), theme.dividerColor());
    }
}

// ---- Pointer ----

void SavedListView::setHovered(int index, bool trailing) {
    if (index == m_hovered && trailing == m_hoveredTrailing)
        return;
    const int old = m_hovered;
    m_hovered = index;
    m_hoveredTrailing = trailing;
    // Both rows are repainted, the one that loses the highlight and the one that gains it.
    updateItem(old);
    updateItem(index);
    setCursor(index >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void SavedListView::mousePressEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // A slide still running ends where it was going before the next press counts.
    if (m_slide->state() == QAbstractAnimation::Running) {
        m_slide->stop();
        // The animation was stopped midway, so its end value is applied by hand. finishSwipe may
        // emit dismissed and the receiver may replace the list, which is why the pressed row is
        // looked up only after this.
        m_swipe.offset = m_slide->endValue().toReal();
        finishSwipe();
    }
    m_pressed = rowAt(event->position());
    if (m_pressed < 0) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressedTrailing = trailingRect(m_pressed).contains(event->position());
    m_pressPosition = event->position();
    m_lastMove = event->position();
    // Clock and m_lastMove both start at the press, so the first speed measured in a drag is the
    // average since the press.
    m_moveClock.start();
    m_velocity = 0;
    m_dragging = false;
    m_tapCancelled = false;
    const QString key = m_items[size_t(m_pressed)].entry.key;
    // Not zero when the row was sent away and is still waiting for the new list; a drag then goes
    // on from where the row is.
    m_dragStartOffset = swipeOffset(key);
    updateItem(m_pressed);
    event->accept();
}

void SavedListView::mouseMoveEvent(QMouseEvent *event) {
    const QPointF position = event->position();
    if (m_pressed < 0 || !(event->buttons() & Qt::LeftButton)) {
        const int row = rowAt(position);
        setHovered(row, row >= 0 && trailingRect(row).contains(position));
        QWidget::mouseMoveEvent(event);
        return;
    }
    const QPointF travel = position - m_pressPosition;
    if (!m_dragging && !m_tapCancelled) {
        // A press becomes a drag when the sideways travel passes dragSlop and outweighs the
        // vertical one. Any other travel past the slop cancels the tap, and from then on this
        // press can be neither a tap nor a drag.
        if (m_rows.swipeable && std::abs(travel.x()) > dragSlop &&
            std::abs(travel.x()) > std::abs(travel.y())) {
            m_dragging = true;
            m_swipe = Swipe{m_items[size_t(m_pressed)].entry.key, m_dragStartOffset, false};
            setHovered(-1, false);
        } else if (travel.manhattanLength() > dragSlop) {
            m_tapCancelled = true;
        }
    }
    if (m_dragging) {
        // Towards the start only; the row does not go past its place the other way.
        const qreal width = itemRect(m_pressed).width();
        // Held between the resting place and a full row width. In a left-to-right list 400 wide,
        // moving 120 px to the left from rest gives 120, and moving to the right gives 0.
        m_swipe.offset = std::clamp(m_dragStartOffset + startward() * travel.x(), 0.0, width);
        // At least 1 ms, since two moves can fall within the same millisecond and the speed is
        // divided by this. 18 px in 16 ms gives 1.125 px per ms.
        const qint64 elapsed = std::max<qint64>(1, m_moveClock.restart());
        m_velocity = startward() * (position.x() - m_lastMove.x()) / qreal(elapsed);
        m_lastMove = position;
        updateItem(m_pressed);
    }
    event->accept();
}

void SavedListView::mouseReleaseEvent(QMouseEvent *event) {
    // The gesture is copied and cleared before anything is emitted. A receiver may call setEntries
    // at once, which reads m_pressed and m_dragging to decide whether a swipe is still alive.
    const int pressed = m_pressed;
    const bool trailing = m_pressedTrailing;
    const bool dragging = m_dragging;
    const bool cancelled = m_tapCancelled;
    m_pressed = -1;
    m_pressedTrailing = false;
    m_dragging = false;
    m_tapCancelled = false;
    if (event->button() != Qt::LeftButton || pressed < 0) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    updateItem(pressed);
    if (dragging) {
        const qreal width = itemRect(pressed).width();
        // A pause before letting go is no fling.
        const bool fresh = m_moveClock.elapsed() < 80;
        const bool far = m_swipe.offset >= dismissThreshold * width;
        const bool flung = fresh && m_velocity >= kFlingVelocity && m_swipe.offset >= kFlingMinimum;
        if (far || flung)
            settleSwipe(width, true);
        else
            settleSwipe(0, false);
        return;
    }
    // A tap counts only if it ends on the row it began on.
    if (cancelled || rowAt(event->position()) != pressed)
        return;
    // A copy: the slot may replace the list.
    const NewsArticle article = *m_items[size_t(pressed)].entry.article;
    // The trailing button needs both press and release inside its box. If just one of them is
    // there, the row itself is activated.
    if (trailing && trailingRect(pressed).contains(event->position()))
        emit trailingActivated(article);
    else
        emit activated(article);
}

void SavedListView::settleSwipe(qreal target, bool dismiss) {
    m_swipe.dismissing = dismiss;
    m_slide->stop();
    // qFuzzyCompare is unreliable near zero, hence the 1 added to both sides. With nothing to
    // animate the swipe ends right here, so finishSwipe may emit before this method returns.
    if (m_slide->duration() == 0 || qFuzzyCompare(m_swipe.offset + 1, target + 1)) {
        m_swipe.offset = target;
        finishSwipe();
        return;
    }
    m_slide->setStartValue(m_swipe.offset);
    m_slide->setEndValue(target);
    m_slide->start();
}

// Ends a slide in one of two ways: a row that went back, or is no longer listed, just clears the
// swipe, while a dismissed row is reported and keeps its offset for the time being.
void SavedListView::finishSwipe() {
    const int index = indexOf(m_swipe.key);
    if (!m_swipe.dismissing || index < 0) {
        m_swipe = {};
        updateItem(index);
        return;
    }
    // The row stays out of sight until the list it leaves arrives; the receiver removes it.
    const NewsArticle article = *m_items[size_t(index)].entry.article;
    const QString key = m_swipe.key;
    // Cleared before the signal, so that a further call for the same swipe cannot report the
    // article twice.
    m_swipe.dismissing = false;
    emit dismissed(article);
    // Should no new list come (the removal changed nothing), the row does not stay away for good.
    QTimer::singleShot(returnAfterMs, this, [this, key] {
        // The timer leaves the swipe alone if it now belongs to another row, or if the row is
        // being dragged or is sliding again. An arrived list has already cleared the key, so
        // nothing happens then either.
        if (m_swipe.key != key || m_dragging || m_slide->state() == QAbstractAnimation::Running)
            return;
        const int still = indexOf(key);
        m_swipe = {};
        updateItem(still);
    });
}

void SavedListView::leaveEvent(QEvent *event) {
    setHovered(-1, false);
    QWidget::leaveEvent(event);
}

void SavedListView::resizeEvent(QResizeEvent *event) {
    // The cached offsets need no clearing, because ensureLayout compares the width; a repaint is
    // enough.
    if (event->oldSize().width() != event->size().width())
        update();
    PaintedList::resizeEvent(event);
}

void SavedListView::changeEvent(QEvent *event) {
    // A new font changes heights at the same width, which ensureLayout would not notice. A palette
    // change affects just the colours.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::LayoutDirectionChange)
        invalidateLayout();
    else if (event->type() == QEvent::PaletteChange)
        update();
    PaintedList::changeEvent(event);
}

// Does not check the range, so the index has to belong to an existing item.
bool SavedListView::isItemInteractive(int index) const {
    return m_items[size_t(index)].entry.kind == SavedListEntry::Kind::Row;
}

// Part 0 is the row and part 1 its trailing button; a heading has one part and is not interactive.
int SavedListView::partCount(int index) const {
    return isItemInteractive(index) && !m_rows.trailingIcon.isEmpty() ? 2 : 1;
}

QRectF SavedListView::partRect(int index, int part) const {
    return part == 1 ? trailingRect(index) : itemRect(index);
}

// Returns rows only. stopName and activate rely on that, since they dereference the article
// without checking.
PaintedList::Hit SavedListView::hitAt(const QPointF &position) const {
    const int index = rowAt(position);
    if (index < 0 || !isItemInteractive(index))
        return {};
    return partCount(index) > 1 && trailingRect(index).contains(position) ? Hit{index, 1} : Hit{index, 0};
}

QAccessible::Role SavedListView::stopRole(const Hit &stop) const {
    return stop.part == 1 ? QAccessible::Button : QAccessible::Link;
}

QString SavedListView::stopName(const Hit &stop) const {
    const QString title = m_items[size_t(stop.index)].entry.article->textFor(m_language).title;
    // With the label "Remove" and the title "Rain" the button is called "Remove: Rain", which
    // tells the buttons of different rows apart. Without a label it falls back to the title.
    return stop.part == 1 && !m_trailingLabel.isEmpty() ? m_trailingLabel + QStringLiteral(": ") + title : title;
}

void SavedListView::activate(const Hit &hit) {
    // A copy: the receiver may replace the list.
    const NewsArticle article = *m_items[size_t(hit.index)].entry.article;
    if (hit.part == 1)
        emit trailingActivated(article);
    else
        emit activated(article);
}

QRectF SavedListView::focusRect(const Hit &stop) const {
    return stop.part == 1 ? trailingRect(stop.index) : itemRect(stop.index).adjusted(1, 2, -1, -2);
}

qreal SavedListView::focusRadius(const Hit &stop) const {
    // Half the height turns the square box of the button into a circle.
    return stop.part == 1 ? trailingRect(stop.index).height() / 2 : 14;
}
