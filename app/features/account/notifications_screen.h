#pragma once

#include "account_page.h"

#include "core/models/app_notification.h"
#include "core/widgets/empty_state.h"

#include <QList>
#include <QPointer>
#include <QPushButton>

#include <vector>

// The notifications as tiles: an unread one with a blue dot, its title in bold and a blue-tinted border, a
// read one plain with a grey border; under the title the body (at most 3 lines) and the creation time when
// known. A tap anywhere on a tile emits activated() with its id.
class NotificationList : public TileColumn {
    Q_OBJECT
public:
    explicit NotificationList(QWidget *parent = nullptr);

    void setNotifications(const QList<AppNotification> &notifications);
    const AppNotification &notificationAt(int index) const { return m_items[size_t(index)].notification; }
    // The texts as they show at the current width (ellipsis included); "" for a line not shown.
    QString shownTitle(int index) const;
    QString shownBody(int index) const;
    QString shownTime(int index) const;
    bool titleIsBold(int index) const;

signals:
    void activated(qint64 id);

protected:
    int count() const override { return int(m_items.size()); }
    qreal measure(int index, qreal width) const override;
    void paintTile(QPainter *painter, int index, const QRectF &rect, const QPointF &hover) const override;
    void tap(int index, const QPointF &position) override;
    bool isTappable(int, const QPointF &) const override { return true; }
    void restyle() override;

private:
    // One notification row: the notification and its laid-out texts.
    struct NotificationTile {
        AppNotification notification;
        TextPainter title;
        TextPainter body;
        TextPainter time;
    };
    void styleItem(NotificationTile &item) const;
    qreal textWidth(qreal width) const;

    std::vector<NotificationTile> m_items;
};

// The signed-in reader's notifications, pushed over the shell, in the order the service gives them. The
// bar carries "Mark all read" while any is unread; a tap on a tile marks it read (and opens nothing).
// Pulling the body down refreshes, whatever it shows: the sign-in note, a spinner while the first load
// runs, the failure of a load with nothing to show and a retry, the empty note, or the list. Opening the
// page starts a refresh.
class NotificationsScreen : public AccountPage {
    Q_OBJECT
public:
    enum class Body { SignedOut, Loading, Failed, Empty, List };

    explicit NotificationsScreen(AppState &state, QWidget *parent = nullptr);

    Body shownBody() const { return m_body; }
    // The bar's "Mark all read", or nullptr while none is unread.
    QPushButton *markAllButton() const { return m_markAll; }
    // The centred block of the signed-out, failed and empty bodies, else nullptr.
    EmptyState *centeredBlock() const { return m_block; }
    NotificationList *list() const { return m_list; }
    Spinner *spinner() const { return m_spinner; }
    PullToRefresh *pull() const { return m_pull; }

protected:
    void refresh() override;
    void firstShown() override;

private:
    void startRefresh();
    void showBody(Body body, const EmptyState::Spec &spec = {});
    void clearBody();

    Body m_body = Body::List;
    bool m_built = false;
    QPointer<QPushButton> m_markAll;
    EmptyState *m_block = nullptr;
    NotificationList *m_list = nullptr;
    Spinner *m_spinner = nullptr;
    PullToRefresh *m_pull;
};

// Pushes the notifications page onto the page stack of `from`'s window.
void showNotificationsPage(QWidget *from, AppState &state);
