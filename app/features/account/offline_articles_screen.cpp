/*
 * Lists the articles saved for offline reading, each with a remove button, and shows a centred
 * note when there are none. The page keeps one list widget for its whole life and only hides it,
 * while the note and the bar's clear button are created when needed. refresh() copies the state's
 * articles and the translated labels into these widgets. Removing one article or clearing them all
 * goes to the state as a detached request, and the list changes when refresh() next reads the
 * articles.
 */
#include "offline_articles_screen.h"

#include "core/state/app_state.h"
#include "core/widgets/display_context.h"
#include "core/widgets/empty_state.h"
#include "core/widgets/icons.h"
#include "core/widgets/page_bar.h"
#include "core/widgets/page_stack.h"

#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr qreal kPadLeft = 16;
constexpr qreal kPadRight = 8;
constexpr qreal kPadY = 14;
constexpr qreal kIcon = 22;
constexpr qreal kIconGap = 14;
constexpr qreal kButton = 40;
constexpr qreal kButtonGap = 8;
constexpr qreal kMetaGap = 4;

} // namespace

// ---- OfflineArticleList ----

OfflineArticleList::OfflineArticleList(QWidget *parent) : TileColumn(parent) {
    setObjectName(QStringLiteral("offlineList"));
}

void OfflineArticleList::setArticles(const QList<OfflineArticle> &articles, const QString &savedLabel,
                                     const QString &removeTip) {
    // Stored before the comparison because the tip is read only on hover: a new wording needs no
    // new tiles. The saved label is part of each meta line, so a change of it does rebuild them.
    m_removeTip = removeTip;
    bool same = savedLabel == m_savedLabel && size_t(articles.size()) == m_items.size();
    // `same` already includes equal sizes, so the index cannot run past m_items.
    for (qsizetype i = 0; same && i < articles.size(); ++i)
        same = articles[i] == m_items[size_t(i)].article;
    if (same)
        return;
    m_savedLabel = savedLabel;
    m_items.clear();
    m_items.reserve(size_t(articles.size()));
    for (const OfflineArticle &article : articles) {
        Item item;
        item.article = article;
        item.title.setText(article.title);
        item.title.setMaxLines(2);
        // With language "en" and the label "Saved", the line reads "en · Saved" followed by the
        // local time.
        item.meta.setText(article.language + QStringLiteral(" · ") + savedLabel + QLatin1Char(' ') +
                          accountpage::localTimeText(article.savedAt));
        item.meta.setMaxLines(1);
        styleItem(item);
        m_items.push_back(std::move(item));
    }
    invalidate();
}

void OfflineArticleList::styleItem(Item &item) const {
    const AppTheme &theme = display::theme();
    TextStyle title = theme.textStyle(TextRole::TitleMedium);
    title.weight = QFont::DemiBold;
    title.font.setWeight(QFont::DemiBold);
    title.color = display::strongText(theme);
    item.title.setStyle(title);
    TextStyle meta = theme.textStyle(TextRole::BodySmall);
    meta.color = display::grey(theme);
    item.meta.setStyle(meta);
}

void OfflineArticleList::restyle() {
    for (Item &item : m_items)
        styleItem(item);
}

qreal OfflineArticleList::textWidth(qreal width) const {
    // The fixed parts add up to 16 + 22 + 14 + 8 + 40 + 8 = 108, so a 360 pixel tile leaves 252
    // for text; the result never falls below 1.
    return std::max<qreal>(1, width - kPadLeft - kIcon - kIconGap - kButtonGap - kButton - kPadRight);
}

qreal OfflineArticleList::measure(int index, qreal width) const {
    const Item &item = m_items[size_t(index)];
    const qreal w = textWidth(width);
    const qreal text = item.title.heightForWidth(w) + kMetaGap + item.meta.heightForWidth(w);
    // The button sets a minimum height. Texts of 24 + 4 + 16 = 44 give a tile of 72, while texts
    // of 38 are raised to the button's 40 and give 68.
    return kPadY + std::max(text, kButton) + kPadY;
}

// The button's place in the tile's own coordinates, at the right and centred vertically: in a 400
// by 72 tile its corner is at (352, 16). Painting, hit testing and removeRect() all use it, so the
// drawn button and the clickable area stay the same.
QRectF OfflineArticleList::buttonIn(const QSizeF &size) const {
    return QRectF(size.width() - kPadRight - kButton, (size.height() - kButton) / 2, kButton, kButton);
}

QRectF OfflineArticleList::removeRect(int index) const {
    const QRectF tile = tileRect(index);
    // For a null tile buttonIn() would still return a 40 pixel square, at (-48, -20), so the empty
    // case has to be answered separately.
    if (tile.isNull())
        return QRectF();
    return buttonIn(tile.size()).translated(tile.topLeft());
}

void OfflineArticleList::paintTile(QPainter *painter, int index, const QRectF &rect,
                                   const QPointF &hover) const {
    const Item &item = m_items[size_t(index)];
    const AppTheme &theme = display::theme();
    theme.paintRoundedBox(painter, rect, radius, theme.colors().surface, theme.colors().line, 1);

    const qreal w = textWidth(rect.width());
    const qreal textHeight = item.title.heightForWidth(w) + kMetaGap + item.meta.heightForWidth(w);
    // Texts shorter than the button are centred against it: at a height of 38 they move down by 1.
    // From 40 upwards the offset is 0.
    const qreal top =
        rect.top() + kPadY + std::max<qreal>(0, (std::max(textHeight, kButton) - textHeight) / 2);
    // The pin is centred on the title's first line, so it stays beside that line when the title
    // wraps to a second one.
    const qreal firstLine = std::min(item.title.lineHeightPx(), item.title.heightForWidth(w));
    Icons::paint(painter, QRectF(rect.left() + kPadLeft, top + (firstLine - kIcon) / 2, kIcon, kIcon),
                 QStringLiteral("offline_pin"), display::brandBlue(), true);
    const qreal left = rect.left() + kPadLeft + kIcon + kIconGap;
    item.title.paint(painter, QPointF(left, top), w);
    item.meta.paint(painter, QPointF(left, top + item.title.heightForWidth(w) + kMetaGap), w);

    const QRectF button = buttonIn(rect.size()).translated(rect.topLeft());
    // `hover` is relative to the tile, so it is tested against the untranslated rectangle; the
    // translated one serves only for drawing. A negative x means no pointer.
    const bool hovered = hover.x() >= 0 && buttonIn(rect.size()).contains(hover);
    if (hovered) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(display::withAlpha(theme.colors().error, 0.12));
        painter->drawEllipse(button);
    }
    Icons::paint(painter, button.adjusted(10, 10, -10, -10), QStringLiteral("delete"),
                 hovered ? theme.colors().error : display::grey(theme));
}

// Limits taps to the remove button; the rest of the tile does nothing. The position is relative to
// the tile.
bool OfflineArticleList::isTappable(int index, const QPointF &position) const {
    return buttonIn(tileRect(index).size()).contains(position);
}

// Does not look at the position again and relies on isTappable() having accepted it. The tile
// stays until the state's list has changed.
void OfflineArticleList::tap(int index, const QPointF &) {
    emit removeRequested(m_items[size_t(index)].article.id);
}

QString OfflineArticleList::toolTip(int index, const QPointF &position) const {
    return isTappable(index, position) ? m_removeTip : QString();
}

QString OfflineArticleList::shownTitle(int index) const {
    return m_items[size_t(index)].title.shownText(textWidth(width()));
}

QString OfflineArticleList::metaLine(int index) const {
    return m_items[size_t(index)].meta.text();
}

bool OfflineArticleList::titleIsElided(int index) const {
    return m_items[size_t(index)].title.isElided(textWidth(width()));
}

// ---- OfflineScreen ----

OfflineScreen::OfflineScreen(AppState &state, QWidget *parent)
    : AccountPage(state, QStringLiteral("offlineScreen"), parent) {
    // Created before refreshNow() because refresh() uses m_list without a null test. showEmpty()
    // relies on the layout order set here, the list followed by one stretch.
    m_list = new OfflineArticleList(body());
    connect(m_list, &OfflineArticleList::removeRequested, this, [this](const QString &id) {
        m_state.detach(accountpage::swallowFailures(m_state.removeOfflineArticle(id)));
    });
    bodyLayout()->addWidget(m_list);
    bodyLayout()->addStretch(1);
    refreshNow();
}

void OfflineScreen::refresh() {
    const L10n l10n(m_state.language());
    bar()->setTitle(l10n.t(QStringLiteral("offlineTitle")));
    const QList<OfflineArticle> &articles = m_state.offlineArticles();

    if (!articles.isEmpty()) {
        // The button is created on demand, and the QPointer-style null test also covers the first
        // refresh; its label is set below on every refresh, so it follows the language.
        if (!m_clear) {
            m_clear = accountpage::barTextButton(
                QString(), QStringLiteral("clearOffline"),
                [this] { m_state.detach(accountpage::swallowFailures(m_state.clearOfflineArticles())); },
                bar());
            bar()->setTrailing(m_clear);
        }
        m_clear->setText(l10n.t(QStringLiteral("offlineClear")));
        m_clear->adjustSize();
        m_clear->updateGeometry();
    } else if (m_clear) {
        bar()->setTrailing(nullptr);
    }

    m_list->setArticles(articles, l10n.t(QStringLiteral("offlineSavedAt")),
                        l10n.t(QStringLiteral("offlineRemove")));
    // A hidden widget takes no room in the layout, which lets the note sit in the middle of the
    // page.
    m_list->setVisible(!articles.isEmpty());
    showEmpty(articles.isEmpty(), l10n.t(QStringLiteral("offlineEmptyTitle")),
              l10n.t(QStringLiteral("offlineEmptyBody")));
}

void OfflineScreen::showEmpty(bool empty, const QString &title, const QString &body) {
    // Texts are compared as well, so a change of language replaces a note that is already showing.
    const bool same = m_empty && m_empty->spec().title == title && m_empty->spec().body == body;
    if ((empty && same) || (!empty && !m_empty))
        return;
    QVBoxLayout *layout = bodyLayout();
    if (m_empty) {
        // With the note, the layout holds stretch, note, list, stretch. Deleting the note removes
        // its own entry, and taking index 0 removes the upper stretch, which leaves list and
        // stretch as the constructor made them. If that stretch stayed, the list would be pushed
        // down the page.
        delete std::exchange(m_empty, nullptr);
        // The stretch above the note goes with it.
        delete layout->takeAt(0);
    }
    if (!empty)
        return;
    layout->insertStretch(0, 1);
    // No action and an empty button label: the note only informs.
    m_empty = new EmptyState({QStringLiteral("cloud_off"), title, body, QString()}, {}, this->body());
    m_empty->setObjectName(QStringLiteral("offlineEmpty"));
    // Between the two stretches: in the middle of the page.
    layout->insertWidget(1, m_empty);
    m_empty->show();
}

// Does nothing when `from` has no page stack; otherwise the stack is also the new page's parent.
void showOfflinePage(QWidget *from, AppState &state) {
    PageStack *stack = PageStack::of(from);
    if (!stack)
        return;
    stack->push(new OfflineScreen(state, stack));
}
