/*
 * Lays out and paints a keyword's articles as one column and turns mouse positions back into
 * articles. setArticles() keeps the unchanged leading items and measures only what follows them;
 * the running offsets that measure() fills are what itemRect(), indexAt() and paintList() all
 * search. Those offsets hold for one width, so ensureLayout() rebuilds them when the width
 * differs, and a new theme, font or palette drops them through invalidateLayout(). The loading
 * item is not part of the offsets: its height is added after them, so switching it on or off needs
 * no new measuring.
 */
#include "keyword_list.h"

#include "core/widgets/display_context.h"
#include "core/widgets/feed_loading_indicator.h"
#include "core/widgets/theme_controller.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

KeywordList::KeywordList(QWidget *parent) : PaintedList(parent), m_spin(new QVariantAnimation(this)) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setMouseTracking(true);
    // The value is the indicator's angle in degrees: a full turn in 900 ms, repeated without end
    // (-1) until updateSpin() stops it.
    m_spin->setStartValue(0.0);
    m_spin->setEndValue(360.0);
    m_spin->setDuration(900);
    m_spin->setLoopCount(-1);
    connect(m_spin, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_angle = value.toReal();
        // Only the indicator's box is repainted on a tick, not the articles. toAlignedRect()
        // rounds outwards, so fractional edges are covered too.
        update(loadingRect().toAlignedRect());
    });
    if (ThemeController *theme = ThemeController::instance())
        connect(theme, &ThemeController::themeChanged, this, [this] {
            restyle();
            invalidateLayout();
        });
}

// The painters get no style here. restyle() has to run before their heights are measured, as
// setArticles() does.
KeywordList::Item KeywordList::makeItem(const NewsArticle &article) const {
    const ArticleText &text = article.textFor(m_language);
    Item item{article, TextPainter(text.title), TextPainter(text.summary)};
    item.title.setMaxLines(2);
    item.summary.setMaxLines(2);
    return item;
}

void KeywordList::setArticles(const QList<NewsArticle> &articles, AppLanguage language) {
    // Length of the common start of the old and the new list. When 20 articles grow to 40 and the
    // first 20 are the same objects, kept is 20 and only 20 items are built. In another language
    // it stays 0, because every text changes.
    size_t kept = 0;
    if (language == m_language) {
        while (kept < m_items.size() && kept < size_t(articles.size()) &&
               m_items[kept].article.isSameObject(articles.at(qsizetype(kept))))
            ++kept;
        // The same list in the same language: items, offsets and geometry all stay as they are.
        if (kept == m_items.size() && kept == size_t(articles.size()))
            return;
    }
    m_language = language;
    // Everything from the first difference on goes, which also covers a list that became shorter
    // or changed in the middle.
    m_items.erase(m_items.begin() + qsizetype(kept), m_items.end());
    m_items.reserve(size_t(articles.size()));
    for (qsizetype i = qsizetype(kept); i < articles.size(); ++i)
        m_items.push_back(makeItem(articles.at(i)));
    restyle();
    // The kept items have the same heights as before, so their offsets stay valid. With 20 kept,
    // entries 0 to 20 remain, and entry 20, the end of the last kept item, is where measure()
    // continues. Without a layout or a common start, the next ensureLayout() measures everything.
    if (m_layoutWidth >= 0 && kept > 0) {
        m_offsets.resize(kept + 1);
        measure(m_layoutWidth, kept);
    } else {
        m_offsets.clear();
        m_layoutWidth = -1;
    }
    itemsChanged();
    updateGeometry();
    update();
}

void KeywordList::restyle() {
    const AppTheme &theme = display::theme();
    TextStyle title = theme.textStyle(TextRole::BodyLarge);
    title.weight = QFont::DemiBold;
    title.font.setWeight(QFont::DemiBold);
    title.color = display::strongText(theme);
    TextStyle summary = theme.textStyle(TextRole::BodyMedium);
    summary.color = display::grey(theme);
    for (Item &item : m_items) {
        item.title.setStyle(title);
        item.summary.setStyle(summary);
    }
}

QString KeywordList::shownTitle(int index) const {
    return m_items[size_t(index)].title.shownText(textWidth(width()));
}

QString KeywordList::shownSummary(int index) const {
    return m_items[size_t(index)].summary.shownText(textWidth(width()));
}

void KeywordList::setLoading(bool loading, const QString &label) {
    if (loading == m_loading && label == m_loadingLabel)
        return;
    m_loading = loading;
    m_loadingLabel = label;
    updateSpin();
    updateGeometry();
    update();
}

// The animation runs only while the indicator is wanted and the list is visible, so a hidden list
// causes no ticks. Called again while it runs, for example after a new label, start() changes
// nothing and the turn goes on.
void KeywordList::updateSpin() {
    if (m_loading && isVisible())
        m_spin->start();
    else
        m_spin->stop();
}

qreal KeywordList::columnWidth(int width) const {
    return std::min<qreal>(std::max(0, width), maxColumnWidth);
}

// Rounded down to a whole pixel so the column's edge stays sharp: at width 1001 the column is 880
// wide, (1001 - 880) / 2 is 60.5 and the left edge is 60.
qreal KeywordList::columnLeft(int width) const {
    return std::floor((width - columnWidth(width)) / 2);
}

// At width 400 this is 400 - 16 - 24 = 360. The lower bound of 1 keeps the width positive in
// windows narrower than the paddings.
qreal KeywordList::textWidth(int width) const {
    return std::max<qreal>(1, columnWidth(width) - startPadding - endPadding);
}

// Fills the offsets after entry `from`; the entries up to and including it must already be right
// for this width. With a title 44 high and a summary 40 high an item takes 24 + 44 + 2 + 40 = 110,
// so two such items give 0, 110 and 221, the extra 1 being the divider. From the second item on,
// an offset therefore points at the divider, and itemRect() steps over it.
void KeywordList::measure(int width, size_t from) const {
    const qreal text = textWidth(width);
    m_offsets.resize(m_items.size() + 1);
    if (from == 0)
        m_offsets[0] = 0;
    for (size_t i = from; i < m_items.size(); ++i) {
        const Item &item = m_items[i];
        const qreal h = 2 * verticalPadding + item.title.heightForWidth(text) +
                        (item.summary.text().isEmpty() ? 0 : textGap + item.summary.heightForWidth(text));
        // Every item but the first has a divider above it.
        m_offsets[i + 1] = m_offsets[i] + (i > 0 ? dividerHeight : 0) + h;
    }
    m_layoutWidth = width;
}

void KeywordList::ensureLayout(int width) const {
    // The size is checked along with the width, since the offsets may have been cleared or belong
    // to another number of items.
    if (m_layoutWidth == width && m_offsets.size() == m_items.size() + 1)
        return;
    m_offsets.clear();
    measure(width, 0);
}

qreal KeywordList::articlesHeight(int width) const {
    ensureLayout(width);
    return m_offsets.back();
}

qreal KeywordList::loadingHeight() const {
    if (!m_loading)
        return 0;
    // The divider counts only when an article stands above the indicator; loadingRect() and
    // paintList() follow the same rule.
    return (m_items.empty() ? 0 : dividerHeight) + FeedLoadingIndicator::measure(m_loadingLabel).height();
}

void KeywordList::invalidateLayout() {
    m_offsets.clear();
    m_layoutWidth = -1;
    updateGeometry();
    update();
}

// Rounded up, so a fractional total does not cut off the last row.
int KeywordList::heightForWidth(int width) const {
    return int(std::ceil(articlesHeight(width) + loadingHeight()));
}

QSize KeywordList::sizeHint() const {
    // Before the list has a width, 640 stands in so that a height can be given.
    const int w = width() > 0 ? width() : 640;
    return QSize(w, heightForWidth(w));
}

QSize KeywordList::minimumSizeHint() const {
    return QSize(160, 0);
}

QRectF KeywordList::itemRect(int index) const {
    if (index < 0 || index >= count())
        return {};
    ensureLayout(width());
    const qreal top = m_offsets[size_t(index)] + (index > 0 ? dividerHeight : 0);
    return QRectF(columnLeft(width()), top, columnWidth(width()), m_offsets[size_t(index) + 1] - top);
}

QRectF KeywordList::loadingRect() const {
    if (!m_loading)
        return {};
    const qreal top = articlesHeight(width()) + (m_items.empty() ? 0 : dividerHeight);
    return QRectF(columnLeft(width()), top, columnWidth(width()),
                  FeedLoadingIndicator::measure(m_loadingLabel).height());
}

int KeywordList::indexAt(const QPointF &position) const {
    if (m_items.empty() || position.y() < 0)
        return -1;
    ensureLayout(width());
    // Finds the last offset at or above the position. With offsets 0, 110 and 221, y = 150 gives
    // item 1. y = 110 gives item 1 too, but that is its divider, which itemRect() leaves out, so
    // the result is -1. y = 300 gives 2, which is past the last item.
    const auto it = std::upper_bound(m_offsets.begin(), m_offsets.end(), position.y());
    const int index = int(it - m_offsets.begin()) - 1;
    if (index < 0 || index >= count() || !itemRect(index).contains(position))
        return -1;
    return index;
}

void KeywordList::paintList(QPainter *painterPointer, const QRect &exposedRect) {
    QPainter &painter = *painterPointer;
    const AppTheme &theme = display::theme();
    const QRectF exposed(exposedRect);
    if (!m_items.empty()) {
        ensureLayout(width());
        // The first and last items touching the exposed strip, found by the same search as in
        // indexAt(). When the strip lies wholly below the articles, first is count() and last is
        // count() - 1, so the loop does not run.
        const int first = std::max(
            0,
            int(std::upper_bound(m_offsets.begin(), m_offsets.end(), exposed.top()) - m_offsets.begin()) - 1);
        const int last =
            std::min(count() - 1, int(std::upper_bound(m_offsets.begin(), m_offsets.end(), exposed.bottom()) -
                                      m_offsets.begin()) -
                                      1);
        const qreal text = textWidth(width());
        for (int i = first; i <= last; ++i) {
            const QRectF rect = itemRect(i);
            // Drawn before the test below, because the exposed strip can contain the divider
            // without touching the item under it.
            if (i > 0)
                painter.fillRect(QRectF(rect.left(), rect.top() - dividerHeight, rect.width(), dividerHeight),
                                 theme.dividerColor());
            if (!rect.intersects(exposed))
                continue;
            if (isPressed(i) || isHovered(i))
                painter.fillRect(rect, display::withAlpha(theme.colors().text, isPressed(i) ? 0.10 : 0.05));
            const Item &item = m_items[size_t(i)];
            // These steps must match the heights added up in measure(), or texts would run into
            // the next item.
            qreal y = rect.top() + verticalPadding;
            item.title.paint(&painter, QPointF(rect.left() + startPadding, y), text);
            y += item.title.heightForWidth(text) + textGap;
            if (!item.summary.text().isEmpty())
                item.summary.paint(&painter, QPointF(rect.left() + startPadding, y), text);
        }
    }
    if (m_loading) {
        const QRectF box = loadingRect();
        if (!m_items.empty())
            painter.fillRect(QRectF(box.left(), box.top() - dividerHeight, box.width(), dividerHeight),
                             theme.dividerColor());
        FeedLoadingIndicator::paint(&painter, box, m_loadingLabel, m_angle);
    }
}

// An item is one single target, so its second value is always 0; dividers and the indicator give
// an empty hit.
PaintedList::Hit KeywordList::hitAt(const QPointF &position) const {
    const int index = indexAt(position);
    return index >= 0 ? Hit{index, 0} : Hit{};
}

QString KeywordList::stopName(const Hit &stop) const {
    return m_items[size_t(stop.index)].article.textFor(m_language).title;
}

void KeywordList::activate(const Hit &hit) {
    // A copy: the receiver may replace the list or close the page.
    const NewsArticle article = m_items[size_t(hit.index)].article;
    emit activated(article);
}

void KeywordList::changeEvent(QEvent *event) {
    // Both events can change the text styles, and a font changes the heights too, so the offsets
    // are measured again.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange) {
        restyle();
        invalidateLayout();
    }
    PaintedList::changeEvent(event);
}

void KeywordList::showEvent(QShowEvent *event) {
    PaintedList::showEvent(event);
    updateSpin();
}

void KeywordList::hideEvent(QHideEvent *event) {
    PaintedList::hideEvent(event);
    updateSpin();
}
