#pragma once

#include "core/widgets/painted_list.h"

#include "core/models/app_language.h"
#include "core/models/news_article.h"
#include "core/widgets/news_image.h"
#include "core/widgets/story_row.h"

#include <QColor>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

class QVariantAnimation;

// One item of a library list: an article row, or the heading of a day in the history.
struct SavedListEntry {
    enum class Kind { Row, Heading };
    Kind kind = Kind::Row;
    // Identifies the item across refreshes ("fav-" or "history-" and the article id), so a removed row
    // leaves the list without disturbing what the others hold (pictures, a swipe under way).
    QString key;
    std::optional<NewsArticle> article; // rows
    QString label;                      // headings
    QString count;                      // headings: the number of reads shown under the day

    static SavedListEntry row(const QString &key, const NewsArticle &article);
    static SavedListEntry heading(const QString &label, int count);
};

// How the rows of one list look and what they answer to.
struct SavedListRows {
    StoryRow::Spec row;
    bool dividers = false;
    QString trailingIcon; // empty: no button at the row's end
    QColor trailingColor;
    bool trailingFilled = false;
    qreal trailingIconSize = 19;
    // Rows can be swiped away from end to start.
    bool swipeable = true;
};

// The saved articles or the grouped history, painted as one widget of which only the items in view are
// painted; it goes in the screen's scroll area and has a height for its width. A tap on a row emits
// activated(), on its end button trailingActivated(). A row dragged from end to start slides with the
// pointer over an orange strip with a delete mark; let go past a good part of its width (or flung), it
// slides out and dismissed() is emitted, otherwise it slides back. From the keyboard each row and its end
// button are stops of their own; the pointer keeps its own handling for the swipe.
class SavedListView : public PaintedList {
    Q_OBJECT
public:
    static constexpr qreal trailingSide = 40;
    static constexpr qreal swipeBackgroundRadius = 16;
    static constexpr QRgb swipeColor = 0xFFFF5A1F;
    // The share of the row's width past which a released row goes.
    static constexpr qreal dismissThreshold = 0.4;
    // Pointer travel before a press becomes a swipe (or a vertical move cancels the tap).
    static constexpr qreal dragSlop = 8;
    static constexpr int defaultSlideMs = 200;
    // A row sent away that is still listed this long after comes back.
    static constexpr int returnAfterMs = 400;

    explicit SavedListView(QWidget *parent = nullptr);

    void setRows(const SavedListRows &rows);
    const SavedListRows &rows() const { return m_rows; }
    // The language the rows are written in (the library lists are of this language).
    void setLanguage(AppLanguage language);
    void setEntries(const QList<SavedListEntry> &entries);
    void setSlideDuration(int ms);

    int count() const { return int(m_items.size()); }
    const SavedListEntry &entryAt(int index) const { return m_items[size_t(index)].entry; }
    int indexOf(const QString &key) const;
    int itemCount() const override { return count(); }
    QRectF itemRect(int index) const override;
    QRectF partRect(int index, int part) const override;
    QRectF trailingRect(int index) const;
    Hit hitAt(const QPointF &position) const override;
    QAccessible::Role stopRole(const Hit &stop) const override;
    QString stopName(const Hit &stop) const override;
    // What assistive tools call the end button.
    void setTrailingLabel(const QString &label) { m_trailingLabel = label; }
    int rowAt(const QPointF &position) const;
    // How far the row is slid towards its start (0 at rest, the row's width when gone).
    qreal swipeOffset(const QString &key) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void activated(const NewsArticle &article);
    void trailingActivated(const NewsArticle &article);
    void dismissed(const NewsArticle &article);

protected:
    void activate(const Hit &hit) override;
    int partCount(int index) const override;
    bool isItemInteractive(int index) const override;
    QRectF focusRect(const Hit &stop) const override;
    qreal focusRadius(const Hit &stop) const override;
    void paintList(QPainter *painter, const QRect &exposed) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Item {
        SavedListEntry entry;
        CoverPicture picture;
    };
    struct Swipe {
        QString key;
        qreal offset = 0; // towards the start, >= 0
        bool dismissing = false;
    };

    void ensureLayout(int width) const;
    qreal itemHeight(const Item &item, int width) const;
    void invalidateLayout();
    void paintRow(QPainter *painter, int index, const QRectF &rect);
    void paintHeading(QPainter *painter, const SavedListEntry &entry, const QRectF &rect) const;
    void paintSwipeBackground(QPainter *painter, const QRectF &rect, qreal offset) const;
    void setHovered(int index, bool trailing);
    void updateItem(int index);
    // Slides the swiped row to `target` and, when it went out, reports it.
    void settleSwipe(qreal target, bool dismiss);
    void finishSwipe();
    // Screen direction of "towards the start": -1 left to right, +1 right to left.
    qreal startward() const { return isRightToLeft() ? 1 : -1; }

    SavedListRows m_rows;
    QString m_trailingLabel;
    AppLanguage m_language = AppLanguage::english;
    std::vector<Item> m_items;
    QHash<QString, int> m_index;
    mutable std::vector<qreal> m_offsets; // top of each item, then the total
    mutable int m_layoutWidth = -1;

    int m_hovered = -1;
    bool m_hoveredTrailing = false;
    int m_pressed = -1;
    bool m_pressedTrailing = false;
    QPointF m_pressPosition;
    bool m_dragging = false; // this press became a swipe
    bool m_tapCancelled = false;
    qreal m_dragStartOffset = 0;
    QPointF m_lastMove;
    QElapsedTimer m_moveClock;
    qreal m_velocity = 0; // px per ms, towards the start

    Swipe m_swipe;
    QVariantAnimation *m_slide;
};
