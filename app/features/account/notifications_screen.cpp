/*
 * Paints the reader's notifications as tiles and swaps the page's body between that list, a
 * spinner and a centred message. refresh() derives the bar and the body from the application
 * state, and showBody() replaces widgets only when the kind of body or its message has changed.
 * Pulls, the retry button, tile taps and the bar button work the other way: they detach requests
 * on the state and change no widget themselves. Their outcome becomes visible when refresh() next
 * reads the state.
 */
#include "notifications_screen.h"

#include "core/state/app_state.h"
#include "core/widgets/display_context.h"
#include "core/widgets/page_bar.h"
#include "core/widgets/page_stack.h"

#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// measure() and paintTile() add up the same paddings and gaps in the same order; a change in one
// without the other would clip text or leave empty space in the tile.
constexpr qreal kPadX = 16;
constexpr qreal kPadY = 14;
constexpr qreal kDot = 8;
constexpr qreal kDotGap = 12;
constexpr qreal kBodyGap = 4;
constexpr qreal kTimeGap = 6;

// The centred message block of the signed-out, failed and empty bodies: an icon, a title, a body and an
// optional button, inside the scrolling body so that a pull still refreshes.
class Centered final : public EmptyState {
public:
    using EmptyState::EmptyState;
};

// Decides whether a message block can stay. A spec field that is shown but not compared here could
// change without the block being rebuilt.
bool sameSpec(const EmptyState::Spec &a, const EmptyState::Spec &b) {
    return a.icon == b.icon && a.title == b.title && a.body == b.body && a.actionLabel == b.actionLabel;
}

} // namespace

// ---- NotificationList ----

NotificationList::NotificationList(QWidget *parent) : TileColumn(parent) {
    setObjectName(QStringLiteral("notificationList"));
}

// Replaces the tiles unless the list is equal, position by position, to the one shown. The size is
// compared first, which keeps the loop's index inside m_items; a mere change of order counts as a
// difference.
void NotificationList::setNotifications(const QList<AppNotification> &notifications) {
    bool same = size_t(notifications.size()) == m_items.size();
    for (qsizetype i = 0; same && i < notifications.size(); ++i)
        same = notifications[i] == m_items[size_t(i)].notification;
    if (same)
        return;
    m_items.clear();
    m_items.reserve(size_t(notifications.size()));
    for (const AppNotification &notification : notifications) {
        NotificationTile item;
        item.notification = notification;
        item.title.setText(notification.title);
        item.body.setText(notification.body);
        item.body.setMaxLines(3);
        // Without a creation time the text stays empty, and measuring and painting then both leave
        // out the line and its gap.
        if (notification.createdAt)
            item.time.setText(accountpage::localTimeText(*notification.createdAt));
        item.time.setMaxLines(1);
        // restyle() reaches only tiles already in m_items, so a new one gets its fonts and colours
        // here.
        styleItem(item);
        m_items.push_back(std::move(item));
    }
    // Tile heights depend on the texts, so the old measurements are discarded once the new items
    // are in place.
    invalidate();
}

void NotificationList::styleItem(NotificationTile &item) const {
    const AppTheme &theme = display::theme();
    const bool unread = !item.notification.read;
    TextStyle title = theme.textStyle(TextRole::TitleMedium);
    title.weight = unread ? QFont::Bold : QFont::Normal;
    title.font.setWeight(QFont::Weight(title.weight));
    title.color = display::strongText(theme);
    item.title.setStyle(title);
    TextStyle body = theme.textStyle(TextRole::BodyMedium);
    body.color = display::grey(theme);
    item.body.setStyle(body);
    TextStyle time = theme.textStyle(TextRole::BodySmall);
    time.color = display::grey(theme);
    item.time.setStyle(time);
}

void NotificationList::restyle() {
    for (NotificationTile &item : m_items)
        styleItem(item);
}

qreal NotificationList::textWidth(qreal width) const {
    // The left padding, dot and gap take 36 pixels and the right padding 16, so a 400 pixel tile
    // leaves 348 for text. The lower bound of 1 keeps the width positive in a very narrow window.
    return std::max<qreal>(1, width - kPadX - kDot - kDotGap - kPadX);
}

// Adds up the lines that will be painted. With a title of 24, a body of 40 and a time of 16, the
// height is 14 + 24 + 4 + 40 + 6 + 16 + 14 = 118; with the title alone it is 52.
qreal NotificationList::measure(int index, qreal width) const {
    const NotificationTile &item = m_items[size_t(index)];
    const qreal w = textWidth(width);
    qreal h = kPadY + item.title.heightForWidth(w);
    if (!item.body.text().isEmpty())
        h += kBodyGap + item.body.heightForWidth(w);
    if (!item.time.text().isEmpty())
        h += kTimeGap + item.time.heightForWidth(w);
    return h + kPadY;
}

void NotificationList::paintTile(QPainter *painter, int index, const QRectF &rect,
                                 const QPointF &hover) const {
    const NotificationTile &item = m_items[size_t(index)];
    const AppTheme &theme = display::theme();
    const bool unread = !item.notification.read;
    QColor fill = theme.colors().surface;
    // A negative x means that the pointer is not over this tile. Under the pointer the surface is
    // mixed with 4% of the brand blue.
    if (hover.x() >= 0)
        fill = QColor::fromRgbF(fill.redF() * 0.96 + display::brandBlue().redF() * 0.04,
                                fill.greenF() * 0.96 + display::brandBlue().greenF() * 0.04,
                                fill.blueF() * 0.96 + display::brandBlue().blueF() * 0.04);
    const QColor border =
        unread ? display::withAlpha(display::brandBlue(), theme.isDark() ? 0.6 : 0.45) : theme.colors().line;
    theme.paintRoundedBox(painter, rect, radius, fill, border, 1);

    // The dot's column is reserved on read tiles too, so titles line up and do not shift when a
    // notification becomes read.
    const qreal left = rect.left() + kPadX + kDot + kDotGap;
    const qreal w = textWidth(rect.width());
    qreal y = rect.top() + kPadY;
    if (unread) {
        // The dot is centred on the title's first line, not on the whole title: for a 24 pixel
        // line it starts 8 pixels below y, however many lines follow.
        const qreal firstLine = std::min(item.title.lineHeightPx(), item.title.heightForWidth(w));
        painter->setPen(Qt::NoPen);
        painter->setBrush(display::brandBlue());
        painter->drawEllipse(QRectF(rect.left() + kPadX, y + firstLine / 2 - kDot / 2, kDot, kDot));
    }
    item.title.paint(painter, QPointF(left, y), w);
    y += item.title.heightForWidth(w);
    if (!item.body.text().isEmpty()) {
        y += kBodyGap;
        item.body.paint(painter, QPointF(left, y), w);
        y += item.body.heightForWidth(w);
    }
    if (!item.time.text().isEmpty()) {
        y += kTimeGap;
        item.time.paint(painter, QPointF(left, y), w);
    }
}

void NotificationList::tap(int index, const QPointF &) {
    emit activated(m_items[size_t(index)].notification.id);
}

QString NotificationList::shownTitle(int index) const {
    return m_items[size_t(index)].title.shownText(textWidth(width()));
}

QString NotificationList::shownBody(int index) const {
    const NotificationTile &item = m_items[size_t(index)];
    return item.body.text().isEmpty() ? QString() : item.body.shownText(textWidth(width()));
}

QString NotificationList::shownTime(int index) const {
    return m_items[size_t(index)].time.text();
}

bool NotificationList::titleIsBold(int index) const {
    return m_items[size_t(index)].title.font().weight() >= QFont::Bold;
}

// ---- NotificationsScreen ----

NotificationsScreen::NotificationsScreen(AppState &state, QWidget *parent)
    : AccountPage(state, QStringLiteral("notificationsScreen"), parent) {
    // Attached to the scroll area rather than to a body widget, so it outlives the swaps made by
    // clearBody().
    m_pull = new PullToRefresh(scrollArea(), [this] { startRefresh(); });
    refreshNow();
}

void NotificationsScreen::firstShown() {
    startRefresh();
}

void NotificationsScreen::startRefresh() {
    // One load at a time from this page; a pull while one runs waits for its answer.
    if (m_state.notificationsLoading())
        return;
    // The failure is not handled at this call; refresh() takes it from notificationsError().
    m_state.detach(accountpage::swallowFailures(m_state.refreshNotifications()));
}

void NotificationsScreen::refresh() {
    const L10n l10n(m_state.language());
    bar()->setTitle(l10n.t(QStringLiteral("notifTitle")));

    if (m_state.unreadNotifications() > 0) {
        // m_markAll is a QPointer: once a button taken out of the bar has been deleted it reads
        // null, and the next unread notification creates a new one.
        if (!m_markAll) {
            m_markAll = accountpage::barTextButton(
                QString(), QStringLiteral("markAllRead"),
                [this] { m_state.detach(accountpage::swallowFailures(m_state.markAllNotificationsRead())); },
                bar());
            bar()->setTrailing(m_markAll);
        }
        // Set on every refresh because the language may have changed; the button is then resized
        // to fit the new label.
        m_markAll->setText(l10n.t(QStringLiteral("notifAllRead")));
        m_markAll->adjustSize();
        m_markAll->updateGeometry();
    } else if (m_markAll) {
        bar()->setTrailing(nullptr);
    }

    const QList<AppNotification> &notifications = m_state.notifications();
    // The order of the cases matters. Being signed out comes before everything else, and loading
    // and failure count only while there is nothing to show. With five notifications and a failed
    // reload the list stays; with none, the failure shows, and a retry changes it to the spinner
    // because loading is tested before the error.
    if (!m_state.profile()) {
        showBody(Body::SignedOut, {QStringLiteral("lock"), l10n.t(QStringLiteral("notifLoginTitle")),
                                   l10n.t(QStringLiteral("notifLoginBody")), QString()});
    } else if (m_state.notificationsLoading() && notifications.isEmpty()) {
        showBody(Body::Loading);
    } else if (m_state.notificationsError() && notifications.isEmpty()) {
        showBody(Body::Failed, {QStringLiteral("cloud_off"), l10n.t(QStringLiteral("notifErrorTitle")),
                                *m_state.notificationsError(), l10n.t(QStringLiteral("notifRetry"))});
    } else if (notifications.isEmpty()) {
        showBody(Body::Empty, {QStringLiteral("notifications"), l10n.t(QStringLiteral("notifEmpty")),
                               l10n.t(QStringLiteral("notifEmptyBody")), QString()});
    } else {
        showBody(Body::List);
        // Must follow showBody(), which creates m_list when another body was showing.
        m_list->setNotifications(notifications);
    }
}

// Deleting a layout item does not delete its widget, so the widgets go first, which also takes
// them out of the layout. The loop then frees what is left, the stretches. The pointers are nulled
// so that the accessors report only what is on the page.
void NotificationsScreen::clearBody() {
    delete std::exchange(m_block, nullptr);
    delete std::exchange(m_list, nullptr);
    delete std::exchange(m_spinner, nullptr);
    QVBoxLayout *layout = bodyLayout();
    while (QLayoutItem *item = layout->takeAt(0))
        delete item;
}

void NotificationsScreen::showBody(Body body, const EmptyState::Spec &spec) {
    const bool centered = body == Body::SignedOut || body == Body::Failed || body == Body::Empty;
    // m_body starts as List, so without m_built a first list would be taken for one already there.
    // Message bodies also compare their texts, so a new language or error text rebuilds them,
    // while an existing spinner or list is kept.
    if (m_built && body == m_body && (!centered || (m_block && sameSpec(m_block->spec(), spec))))
        return;
    clearBody();
    m_built = true;
    m_body = body;
    QVBoxLayout *layout = bodyLayout();
    if (body == Body::List) {
        // `this->` is needed because the parameter named body hides the method.
        m_list = new NotificationList(this->body());
        connect(m_list, &NotificationList::activated, this, [this](qint64 id) {
            // Marks it read only; neither an article nor the link is opened from here.
            m_state.detach(accountpage::swallowFailures(m_state.markNotificationRead(id)));
        });
        layout->addWidget(m_list);
        layout->addStretch(1);
        // A child added to a parent that is already visible stays hidden until it is shown.
        m_list->show();
        return;
    }
    // Together with the stretch added at the end, this centres the spinner or message vertically;
    // the list has a stretch only below it and so stays at the top.
    layout->addStretch(1);
    if (body == Body::Loading) {
        m_spinner = new Spinner(36, this->body());
        layout->addWidget(m_spinner, 0, Qt::AlignHCenter);
        m_spinner->show();
    } else {
        // Left empty for the signed-out and empty notes, which have no button label either.
        std::function<void()> action;
        if (body == Body::Failed)
            action = [this] { startRefresh(); };
        m_block = new Centered(spec, std::move(action), this->body());
        m_block->setObjectName(QStringLiteral("centeredBlock"));
        layout->addWidget(m_block);
        m_block->show();
    }
    layout->addStretch(1);
}

void showNotificationsPage(QWidget *from, AppState &state) {
    PageStack *stack = PageStack::of(from);
    if (!stack)
        return;
    stack->push(new NotificationsScreen(state, stack));
}
