#pragma once

#include <QColor>
#include <QList>
#include <QMargins>
#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>

class QWidget;
class OverlayHost;
class OverlayLayer;
class NoticeWidget;

// How a dialog or a bottom sheet is shown.
struct OverlayOptions {
    // A tap on the scrim or Escape closes it.
    bool dismissible = true;
    // Widest the panel gets; 0: 560 for dialogs, 640 for sheets.
    int maxWidth = 0;
    // Tallest the panel gets, as a share of the window's height and in pixels (0: no pixel limit); taller
    // content scrolls inside it.
    qreal maxHeightFraction = 0.9;
    int maxHeight = 0;
    // Space between the panel's edge and the content; unset: 24 around a dialog's content, 20 beside
    // and below a sheet's (whose top is the drag handle's).
    QMargins padding = QMargins(-1, -1, -1, -1);
    // Sheets only: the small bar at the top.
    bool dragHandle = true;
    // Invalid: black at 54 %, the toolkit default for modal barriers.
    QColor scrim;
};

// One open dialog or sheet. It closes through close(), a scrim tap, Escape or the host; `closed` is
// emitted once, right away, and the content is deleted after the closing animation.
class OverlayEntry : public QObject {
    Q_OBJECT

public:
    enum Kind { Dialog, Sheet };

    Kind kind() const { return m_kind; }
    QWidget *content() const;
    bool isOpen() const { return m_open; }
    void close();

signals:
    void closed();

private:
    friend class OverlayHost;
    OverlayEntry(OverlayHost *host, Kind kind);

    OverlayHost *m_host;
    Kind m_kind;
    bool m_open = true;
    bool m_dismissible = true;
    QPointer<OverlayLayer> m_layer;
};

// The one place in a window for what floats over the screens: brief notices at the foot, dialogs and
// bottom sheets over a scrim. Made once per window; screens find it with OverlayHost::of(this).
//
//     OverlayHost::of(this)->showNotice(l10n.t("cacheCleared"));              // 4 s
//     OverlayHost::of(this)->showNotice(text, OverlayHost::shortNotice);     // 2 s
//     OverlayEntry *sheet = OverlayHost::of(this)->showSheet(new SignInSheet(...));
//     connect(sheet, &OverlayEntry::closed, ...);   // or co_await qCoro(sheet, &OverlayEntry::closed)
//
// The host owns the content widgets it is given. While a dialog or sheet is open, Escape closes the top
// one before any window shortcut sees it, and modalChanged() tells screens to quiet their shortcuts.
class OverlayHost : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds shortNotice{2000};
    static constexpr std::chrono::milliseconds longNotice{4000};

    explicit OverlayHost(QWidget *window);
    ~OverlayHost() override;

    // The host of the window that `widget` is in (the nearest ancestor that has one), or nullptr.
    static OverlayHost *of(const QWidget *widget);

    QWidget *window() const { return m_window; }

    // A brief notice at the foot of the window; a new one replaces the one shown.
    void showNotice(const QString &text, std::chrono::milliseconds duration = longNotice);
    void hideNotice();
    bool isNoticeShown() const;
    QString noticeText() const;

    OverlayEntry *showDialog(QWidget *content, const OverlayOptions &options = {});
    OverlayEntry *showSheet(QWidget *content, const OverlayOptions &options = {});

    // Open dialogs and sheets, bottom first.
    QList<OverlayEntry *> entries() const;
    OverlayEntry *top() const;
    bool hasModal() const { return !m_entries.isEmpty(); }
    void closeTop();
    void closeAll();

    // Keeps the notice and the open panels above everything else in the window.
    void raiseLayers();

    // Space kept free below notices (a floating bottom bar); 0 by default.
    void setNoticeBottomInset(int pixels);
    int noticeBottomInset() const { return m_noticeInset; }

    // Without animations panels and notices appear and go at once (tests, screenshots).
    void setAnimationsEnabled(bool enabled) { m_animate = enabled; }
    bool animationsEnabled() const { return m_animate; }

signals:
    void modalChanged(bool hasModal);
    void noticeChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class OverlayEntry;
    friend class OverlayLayer;
    OverlayEntry *open(OverlayEntry::Kind kind, QWidget *content, const OverlayOptions &options);
    void closeEntry(OverlayEntry *entry);
    bool inWindow(QObject *object) const;

    QPointer<QWidget> m_window;
    QList<OverlayEntry *> m_entries;
    QPointer<NoticeWidget> m_notice;
    bool m_animate = true;
    bool m_raisePosted = false;
    int m_noticeInset = 0;
};
