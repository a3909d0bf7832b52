/*
 * Floats dialogs, sheets and notices over one window. For a panel the host makes an entry, which
 * callers hold, and a window-sized layer, which puts the caller's content in a scroll area and
 * measures it anew at every relayout. One progress number drives a panel's animation, as one
 * opacity drives a notice's fades. Closing takes the entry off the host's list at once, while the
 * layer deletes itself when its own dismissal ends. Event filters on the window, the content and
 * the application keep sizes, stacking order and the Escape key in step with what is open.
 */
#include "overlay_host.h"

#include "text_painter.h"
#include "theme_controller.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextEdit>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>

#include <cmath>

namespace {

constexpr int kDialogMaxWidth = 560;
constexpr int kSheetMaxWidth = 640;
constexpr int kDialogMargin = 24;     // least space between a dialog and the window's edges
constexpr int kHandleArea = 22;       // the sheet's top strip holding the drag handle
constexpr int kOpenMs = 220;
constexpr int kCloseMs = 180;
constexpr int kNoticeFadeMs = 150;
constexpr int kNoticeMaxWidth = 560;
// The gap below a notice, added to the inset given to setNoticeBottomInset().
constexpr int kNoticeBottom = 24;

// A read-only field does not count, since the reader could not type there; firstFocusable() may
// still pick it in its later passes.
bool isTextField(const QWidget *widget)
{
    if (const auto *line = qobject_cast<const QLineEdit *>(widget))
        return !line->isReadOnly();
    if (const auto *text = qobject_cast<const QTextEdit *>(widget))
        return !text->isReadOnly();
    if (const auto *plain = qobject_cast<const QPlainTextEdit *>(widget))
        return !plain->isReadOnly();
    return false;
}

// Where the focus goes when a panel opens: a form's first field, so that the reader can type at once, else
// the first control.
QWidget *firstFocusable(QWidget *root)
{
    if (!root)
        return nullptr;
    for (QWidget *child : root->findChildren<QWidget *>()) {
        if (isTextField(child) && (child->focusPolicy() & Qt::TabFocus) && child->isEnabled() &&
            child->isVisibleTo(root))
            return child;
    }
    if ((root->focusPolicy() & Qt::TabFocus) && root->isEnabled())
        return root;
    for (QWidget *child : root->findChildren<QWidget *>()) {
        if ((child->focusPolicy() & Qt::TabFocus) && child->isEnabled() && !child->isHidden())
            return child;
    }
    return nullptr;
}

} // namespace

// ---- panels ---------------------------------------------------------------------------------------------

// The scrim over the window and the dialog or sheet panel on it.
class OverlayLayer : public QWidget {
public:
    OverlayLayer(OverlayHost *host, OverlayEntry *entry, QWidget *content, const OverlayOptions &options)
        : QWidget(host->window()), m_entry(entry), m_options(options), m_content(content)
    {
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        const bool sheet = entry->kind() == OverlayEntry::Sheet;
        // The left margin alone marks the padding as unset: a negative one replaces all four
        // sides, whatever the others hold.
        if (m_options.padding.left() < 0)
            m_options.padding = sheet ? QMargins(20, 0, 20, 20) : QMargins(24, 24, 24, 24);
        if (m_options.maxWidth <= 0)
            m_options.maxWidth = sheet ? kSheetMaxWidth : kDialogMaxWidth;

        m_panel = new QWidget(this);
        m_panel->setObjectName(sheet ? QStringLiteral("overlaySheet") : QStringLiteral("overlayDialog"));
        // The panel holds the focus while its content has no control to take it, but it is no Tab stop.
        m_panel->setFocusPolicy(Qt::ClickFocus);
        m_panel->setAttribute(Qt::WA_NoSystemBackground);
        m_scroll = new QScrollArea(m_panel);
        m_scroll->setFrameShape(QFrame::NoFrame);
        m_scroll->setWidgetResizable(true);
        m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_scroll->setAutoFillBackground(false);
        m_scroll->viewport()->setAutoFillBackground(false);
        // Detached from the parent the caller may have given it. setWidget() then makes it a child
        // of the scroll area, so it is deleted along with this layer.
        content->setParent(nullptr);
        m_scroll->setWidget(content);
        // Has to follow setWidget(), which turns background filling on for the widget it takes;
        // left on, it would cover the panel's painted background.
        content->setAutoFillBackground(false);
        content->installEventFilter(this);
        m_panel->installEventFilter(this);
        host->window()->installEventFilter(this);
        setGeometry(host->window()->rect());
    }

    QWidget *content() const { return m_content; }
    QWidget *panel() const { return m_panel; }
    QRect panelGeometry() const { return m_panel->geometry(); }

    void open(bool animate)
    {
        show();
        raise();
        // Places the panel at progress 0 before the animation takes its first step: a sheet then
        // starts just below the window's foot, a dialog 12 pixels under its final place.
        relayout();
        animateTo(1.0, animate ? kOpenMs : 0, QEasingCurve::OutCubic, nullptr);
        if (QWidget *focus = firstFocusable(m_content))
            focus->setFocus(Qt::PopupFocusReason);
        else
            m_panel->setFocus(Qt::PopupFocusReason);
    }

    void dismiss(bool animate)
    {
        // From here on clicks go through to the screen below, so a closing panel does not hold the
        // reader up.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        m_closing = true;
        animateTo(0.0, animate ? kCloseMs : 0, QEasingCurve::InCubic, [this]() {
            hide();
            deleteLater();
        });
    }

    void relayout()
    {
        QWidget *window = parentWidget();
        if (!window)
            return;
        setGeometry(window->rect());
        const bool sheet = m_entry && m_entry->kind() == OverlayEntry::Sheet;
        const QMargins pad = m_options.padding;
        const int top = pad.top() + (sheet && m_options.dragHandle ? kHandleArea : 0);
        // A dialog keeps its margin on both sides, while a sheet may span the window. In a window
        // 500 wide a dialog gets 500 - 48 = 452, under its 560 limit, and with the default padding
        // its content gets 452 - 48 = 404.
        const int available = sheet ? width() : std::max(0, width() - 2 * kDialogMargin);
        const int panelWidth = std::min(m_options.maxWidth, available);
        const int inner = std::max(0, panelWidth - pad.left() - pad.right());

        // Content that wraps is measured at the width it will really get. A negative answer means
        // it has no such rule, and the size hint decides instead.
        int wanted = m_content->hasHeightForWidth() ? m_content->heightForWidth(inner) : -1;
        if (wanted < 0)
            wanted = m_content->sizeHint().height();
        wanted = std::max({wanted, m_content->minimumSizeHint().height(), m_content->minimumHeight(), 0});

        // In a window 800 high the default share allows 720. In one 300 high it allows 270, but a
        // dialog is held to 300 - 48 = 252 by its margins.
        int maxPanel = int(std::floor(height() * std::clamp<qreal>(m_options.maxHeightFraction, 0.1, 1.0)));
        if (!sheet)
            maxPanel = std::min(maxPanel, height() - 2 * kDialogMargin);
        if (m_options.maxHeight > 0)
            maxPanel = std::min(maxPanel, m_options.maxHeight);
        // Content 300 high in a sheet with default options gives 300 + 22 for the handle + 20
        // below = 342, unless the limit is lower; the content then scrolls.
        const int panelHeight = std::max(0, std::min(wanted + top + pad.bottom(), maxPanel));

        const int x = (width() - panelWidth) / 2;
        int y;
        // An opening sheet rises from the window's foot: 342 high in a window of 800, it stands at
        // 800 - 171 = 629 halfway and at 458 when open.
        if (sheet)
            y = height() - int(std::round(panelHeight * m_progress));
        else
            y = (height() - panelHeight) / 2 + int(std::round((1.0 - m_progress) * 12));
        m_panel->setGeometry(x, y, panelWidth, panelHeight);
        // Equals the wanted height unless the limit cut the panel down, which is what the scroll
        // bar choice below relies on.
        const int scrollHeight = std::max(0, panelHeight - top - pad.bottom());
        // The bar only when the content is taller than its room at the full width: a bar shown while the
        // panel was still small narrows the content, which then measures taller and keeps it for good.
        m_scroll->setVerticalScrollBarPolicy(wanted <= scrollHeight ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
        m_scroll->setGeometry(pad.left(), top, inner, scrollHeight);
        // The scrim's strength follows the progress too, so the layer is repainted even when the
        // panel's geometry stays the same.
        update();
    }

protected:
    // Tab and Shift+Tab go round the panel's controls: the window under the scrim takes no input while
    // the panel is open, so the keyboard must not wander into it either.
    bool focusNextPrevChild(bool next) override
    {
        // QWidget hands Tab up through the parents, so the request arrives here from whichever
        // control in the panel has the focus. With the focus outside the layer, the walk starts at
        // the panel.
        QWidget *from = QApplication::focusWidget();
        if (!from || !isAncestorOf(from))
            from = m_panel;
        QWidget *w = from;
        // The focus chain is a ring through the whole window, so the walk normally ends on coming
        // back to its start; the count merely bounds it.
        for (int guard = 0; guard < 10000; ++guard) {
            w = next ? w->nextInFocusChain() : w->previousInFocusChain();
            if (!w || w == from)
                break;
            if (isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(this) && w->isEnabled()) {
                w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
                return true;
            }
        }
        // Reported as handled even when no other control was found, so the focus stays where it
        // is.
        return true;
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        QColor scrim = m_options.scrim.isValid() ? m_options.scrim : QColor(0, 0, 0, 138);
        // The progress scales the colour's own alpha: the default 138 of 255 is about 69 halfway
        // through opening.
        scrim.setAlphaF(scrim.alphaF() * m_progress);
        p.fillRect(rect(), scrim);
    }

    void mousePressEvent(QMouseEvent *event) override
    {
        // A press that the panel's widgets ignore travels up to the layer as well, so the position
        // has to be checked before it counts as a tap on the scrim.
        if (!m_panel->geometry().contains(event->position().toPoint()) && m_options.dismissible && m_entry)
            m_entry->close();
        // Accepted even when the panel stays open, or the press would go on to the window
        // underneath.
        event->accept();
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The panel is a plain QWidget, so its background is drawn from here. The scroll area and
        // the content get paint events of their own and are drawn on top.
        if (watched == m_panel && event->type() == QEvent::Paint) {
            paintPanel();
            return true;
        }
        if (watched == parentWidget() && event->type() == QEvent::Resize)
            relayout();
        // The filter sees the request before the content has handled it, so measuring waits a
        // turn. With the layer as the timer's context, the call is dropped if the layer is deleted
        // first.
        if (watched == m_content && event->type() == QEvent::LayoutRequest && !m_closing)
            QTimer::singleShot(0, this, [this]() { relayout(); });
        return QWidget::eventFilter(watched, event);
    }

private:
    void paintPanel()
    {
        const AppTheme &theme = ThemeController::current();
        QPainter p(m_panel);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = m_panel->rect();
        const bool sheet = m_entry && m_entry->kind() == OverlayEntry::Sheet;
        if (sheet) {
            const qreal radius = theme.bottomSheet().topRadius;
            QPainterPath path;
            path.moveTo(r.left(), r.bottom() + 1);
            path.lineTo(r.left(), r.top() + radius);
            // Qt counts arc angles counter-clockwise from three o'clock, so 180 with a sweep of
            // -90 runs from the left side up to the top edge. The bottom corners stay square.
            path.arcTo(QRectF(r.left(), r.top(), 2 * radius, 2 * radius), 180, -90);
            path.lineTo(r.right() + 1 - radius, r.top());
            path.arcTo(QRectF(r.right() + 1 - 2 * radius, r.top(), 2 * radius, 2 * radius), 90, -90);
            path.lineTo(r.right() + 1, r.bottom() + 1);
            path.closeSubpath();
            p.fillPath(path, theme.bottomSheet().background);
            if (m_options.dragHandle) {
                // Material's drag handle: 32 x 4, on-surface-variant at 40 %.
                QColor handle = theme.scheme().onSurfaceVariant;
                handle.setAlphaF(0.4);
                p.setPen(Qt::NoPen);
                p.setBrush(handle);
                p.drawRoundedRect(QRectF(r.center().x() - 16, 11, 32, 4), 2, 2);
            }
        } else {
            theme.paintRoundedBox(&p, r, theme.dialog().radius, theme.dialog().background);
        }
    }

    // Moves the progress from where it stands to `target`, then runs `then`. With no duration both
    // happen before this returns, so callers must not count on a later turn of the event loop.
    void animateTo(qreal target, int ms, QEasingCurve curve, std::function<void()> then)
    {
        if (m_animation) {
            // An animation stopped before its end does not emit finished(), so the step that was
            // to follow it is dropped.
            m_animation->stop();
            m_animation->deleteLater();
        }
        if (ms <= 0) {
            m_progress = target;
            relayout();
            if (then)
                then();
            return;
        }
        m_animation = new QVariantAnimation(this);
        // Starting from the current value keeps a panel closed halfway through opening from
        // jumping to fully open first.
        m_animation->setStartValue(m_progress);
        m_animation->setEndValue(target);
        m_animation->setDuration(ms);
        m_animation->setEasingCurve(curve);
        connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            m_progress = v.toReal();
            relayout();
        });
        if (then)
            connect(m_animation, &QVariantAnimation::finished, this, then);
        m_animation->start();
    }

    QPointer<OverlayEntry> m_entry;
    // A copy whose padding and width defaults are filled in by the constructor, so relayout() can
    // use them directly.
    OverlayOptions m_options;
    QWidget *m_content;
    QWidget *m_panel = nullptr;
    QScrollArea *m_scroll = nullptr;
    // Guarded because a change without duration leaves the stopped animation here until its
    // deferred deletion, when the pointer must clear itself.
    QPointer<QVariantAnimation> m_animation;
    // 0 is shut and 1 fully open. Both the panel's position and the scrim's alpha derive from it.
    qreal m_progress = 0;
    // Set once by dismiss(); layout requests from the content are ignored afterwards.
    bool m_closing = false;
};

// ---- notices --------------------------------------------------------------------------------------------

class NoticeWidget : public QWidget {
public:
    NoticeWidget(QWidget *window, const QString &text) : QWidget(window), m_text(text)
    {
        setObjectName(QStringLiteral("overlayNotice"));
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        window->installEventFilter(this);
        m_timer.setSingleShot(true);
        // Qt's default coarse timers may be off by about 5 %, which is 200 ms on a notice of four
        // seconds.
        m_timer.setTimerType(Qt::PreciseTimer);
        connect(&m_timer, &QTimer::timeout, this, [this]() { fadeOut(); });
    }

    const QString &text() const { return m_text; }
    bool isLeaving() const { return m_leaving; }

    void start(std::chrono::milliseconds duration, bool animate, int bottomInset)
    {
        m_animate = animate;
        m_bottomInset = bottomInset;
        relayout();
        show();
        raise();
        fade(1.0, animate ? kNoticeFadeMs : 0, nullptr);
        // The time includes the fade-in: a notice of 2000 ms is fully opaque for about 1850 ms
        // before it starts to fade out.
        m_timer.start(duration);
    }

    void fadeOut()
    {
        // Set before the fade, so the host reports no notice while this one is still disappearing.
        m_leaving = true;
        // After an early hideNotice() the timer is still running and would otherwise start the
        // fade a second time.
        m_timer.stop();
        setAttribute(Qt::WA_TransparentForMouseEvents);
        fade(0.0, m_animate ? kNoticeFadeMs : 0, [this]() {
            hide();
            deleteLater();
        });
    }

    void relayout()
    {
        QWidget *window = parentWidget();
        const AppTheme &theme = ThemeController::current();
        // Built anew at each layout, so the text style and colour come from the theme in force at
        // that moment.
        m_painter = TextPainter(m_text, theme.textStyle(theme.notice().textRole));
        m_painter.setColor(theme.notice().textColor);
        m_painter.setMaxLines(4);
        const int maxWidth = std::max(120, std::min(kNoticeMaxWidth, window->width() - 32));
        const int natural = int(std::ceil(m_painter.naturalWidth())) + 2 * kPadX;
        // The lower bound is itself capped: in a window 200 wide the maximum is 168, and a fixed
        // minimum of 200 would exceed it, which std::clamp does not allow.
        const int w = std::clamp(natural, std::min(maxWidth, 200), maxWidth);
        const int h = int(std::ceil(m_painter.heightForWidth(w - 2 * kPadX))) + 2 * kPadY;
        // The notice starts 8 pixels low and rises into place as it becomes opaque; it sinks again
        // as it fades.
        const int lift = int(std::round((1.0 - m_opacity) * 8));
        setGeometry((window->width() - w) / 2, window->height() - kNoticeBottom - m_bottomInset - h + lift, w, h);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppTheme &theme = ThemeController::current();
        QPainter p(this);
        // Fades the box and the text together, as both are drawn with this painter.
        p.setOpacity(m_opacity);
        p.setRenderHint(QPainter::Antialiasing);
        theme.paintRoundedBox(&p, QRectF(rect()), theme.notice().radius, theme.notice().background);
        m_painter.paint(&p, QRectF(kPadX, kPadY, width() - 2 * kPadX, height() - 2 * kPadY), Qt::AlignVCenter);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == parentWidget() && event->type() == QEvent::Resize)
            relayout();
        return QWidget::eventFilter(watched, event);
    }

private:
    static constexpr int kPadX = 16;
    static constexpr int kPadY = 14;

    // The counterpart of OverlayLayer::animateTo() for the opacity: it carries on from the value
    // reached, and without a duration runs `then` before returning.
    void fade(qreal target, int ms, std::function<void()> then)
    {
        if (m_animation) {
            m_animation->stop();
            m_animation->deleteLater();
        }
        if (ms <= 0) {
            m_opacity = target;
            relayout();
            if (then)
                then();
            return;
        }
        m_animation = new QVariantAnimation(this);
        m_animation->setStartValue(m_opacity);
        m_animation->setEndValue(target);
        m_animation->setDuration(ms);
        connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            m_opacity = v.toReal();
            relayout();
        });
        if (then)
            connect(m_animation, &QVariantAnimation::finished, this, then);
        m_animation->start();
    }

    QString m_text;
    TextPainter m_painter;
    QTimer m_timer;
    QPointer<QVariantAnimation> m_animation;
    qreal m_opacity = 0;
    bool m_leaving = false;
    bool m_animate = true;
    int m_bottomInset = 0;
};

// ---- entries --------------------------------------------------------------------------------------------

OverlayEntry::OverlayEntry(OverlayHost *host, Kind kind) : QObject(host), m_host(host), m_kind(kind) {}

QWidget *OverlayEntry::content() const
{
    return m_layer ? m_layer->content() : nullptr;
}

void OverlayEntry::close()
{
    // Makes a repeated close harmless, for instance from a slot connected to closed(). The host is
    // the entry's parent, so the pointer to it holds as long as the entry lives.
    if (m_open)
        m_host->closeEntry(this);
}

// ---- host -----------------------------------------------------------------------------------------------

OverlayHost::OverlayHost(QWidget *window) : QObject(window), m_window(window)
{
    setObjectName(QStringLiteral("overlayHost"));
    window->installEventFilter(this);
    // An application filter sees a key before the focused widget does, so Escape works whichever
    // control in the window has the focus.
    qApp->installEventFilter(this);
}

OverlayHost::~OverlayHost()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

OverlayHost *OverlayHost::of(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        // A host is a direct child of its window. Searching deeper could find one belonging to
        // another window nested below this ancestor.
        if (auto *host = w->findChild<OverlayHost *>(QString(), Qt::FindDirectChildrenOnly))
            return host;
    }
    return nullptr;
}

void OverlayHost::showNotice(const QString &text, std::chrono::milliseconds duration)
{
    if (!m_window)
        return;
    if (m_notice) {
        // The old notice makes way at once, so only one is ever read.
        m_notice->hide();
        m_notice->deleteLater();
    }
    auto *notice = new NoticeWidget(m_window, text);
    m_notice = notice;
    notice->start(duration, m_animate, m_noticeInset);
    // Fires when the widget is gone, not when its fade begins. A replaced notice sends it too,
    // while its successor is showing, so receivers should ask isNoticeShown() rather than count
    // signals.
    connect(notice, &QObject::destroyed, this, [this]() { emit noticeChanged(); });
    emit noticeChanged();
}

void OverlayHost::setNoticeBottomInset(int pixels)
{
    // Read when a notice is created; one already showing keeps the inset it started with.
    m_noticeInset = std::max(0, pixels);
}

void OverlayHost::hideNotice()
{
    if (m_notice && !m_notice->isLeaving())
        m_notice->fadeOut();
}

bool OverlayHost::isNoticeShown() const
{
    return m_notice && !m_notice->isLeaving();
}

QString OverlayHost::noticeText() const
{
    return isNoticeShown() ? m_notice->text() : QString();
}

OverlayEntry *OverlayHost::showDialog(QWidget *content, const OverlayOptions &options)
{
    return open(OverlayEntry::Dialog, content, options);
}

OverlayEntry *OverlayHost::showSheet(QWidget *content, const OverlayOptions &options)
{
    return open(OverlayEntry::Sheet, content, options);
}

OverlayEntry *OverlayHost::open(OverlayEntry::Kind kind, QWidget *content, const OverlayOptions &options)
{
    // Nothing has been taken over at this point, so the caller still owns the content when it gets
    // nullptr back.
    if (!m_window || !content)
        return nullptr;
    auto *entry = new OverlayEntry(this, kind);
    entry->m_dismissible = options.dismissible;
    auto *layer = new OverlayLayer(this, entry, content, options);
    entry->m_layer = layer;
    // Has to be noted before layer->open() moves the focus. closeEntry() reads it back, and the
    // guard turns null if that widget is deleted in the meantime.
    entry->setProperty("tidranews_previousFocus",
                       QVariant::fromValue(QPointer<QWidget>(QApplication::focusWidget())));
    // Taken before the entry joins the list, so modalChanged(true) is sent for the first panel and
    // not for one stacked on it.
    const bool wasModal = hasModal();
    m_entries.append(entry);
    layer->open(m_animate);
    // The new layer has just raised itself above the notice, which should stay readable.
    if (m_notice)
        m_notice->raise();
    if (!wasModal)
        emit modalChanged(true);
    return entry;
}

void OverlayHost::closeEntry(OverlayEntry *entry)
{
    if (!entry->m_open)
        return;
    // Done before anything is signalled: a slot that calls close() again finds the entry shut, and
    // top() already names the panel beneath.
    entry->m_open = false;
    m_entries.removeOne(entry);
    const QPointer<OverlayLayer> layer = entry->m_layer;
    // Off the panel first, or hiding it would pass the focus on to whatever comes next in the window.
    if (QWidget *focus = m_window ? m_window->focusWidget() : nullptr; focus && layer && layer->isAncestorOf(focus))
        focus->clearFocus();
    if (layer)
        layer->dismiss(m_animate);
    // The focus goes back a turn later. A panel is also closed while the screen under it is torn down
    // (its opener goes and takes the panel along): the widget that had the focus may then be on its way
    // out, still reachable through a guard until its destructor ends, and the window would keep a
    // pointer to it once it is gone.
    const QPointer<QWidget> previous = entry->property("tidranews_previousFocus").value<QPointer<QWidget>>();
    if (previous) {
        QTimer::singleShot(0, this, [this, previous, layer]() {
            if (!previous || !m_window || !previous->isVisible() || !previous->isEnabled())
                return;
            // Someone else has placed the focus meanwhile: it stays there.
            QWidget *focus = m_window->focusWidget();
            if (focus && !(layer && layer->isAncestorOf(focus)))
                return;
            previous->setFocus(Qt::PopupFocusReason);
        });
    }
    emit entry->closed();
    // Asked after closed() has been emitted, because a slot may have opened another panel; in that
    // case no modalChanged(false) follows.
    if (!hasModal())
        emit modalChanged(false);
    // Deferred, so the entry is still valid for the code that called close() and for slots further
    // up the stack.
    entry->deleteLater();
}

QList<OverlayEntry *> OverlayHost::entries() const
{
    return m_entries;
}

OverlayEntry *OverlayHost::top() const
{
    return m_entries.isEmpty() ? nullptr : m_entries.last();
}

void OverlayHost::closeTop()
{
    if (OverlayEntry *entry = top())
        entry->close();
}

void OverlayHost::closeAll()
{
    // Closes from the top down. Each close shortens the list, and a panel opened by a closed()
    // slot on the way is closed as well.
    while (!m_entries.isEmpty())
        m_entries.last()->close();
}

void OverlayHost::raiseLayers()
{
    m_raisePosted = false;
    // The list runs bottom first, so raising in this order keeps the panels stacked as they were,
    // with the notice put above them afterwards.
    for (OverlayEntry *entry : std::as_const(m_entries)) {
        if (entry->m_layer)
            entry->m_layer->raise();
    }
    if (m_notice)
        m_notice->raise();
}

bool OverlayHost::inWindow(QObject *object) const
{
    auto *widget = qobject_cast<QWidget *>(object);
    if (!widget || !m_window)
        return false;
    // isAncestorOf() stops at window borders, so a popup menu or a separate dialog opened from a
    // panel keeps its own Escape.
    return widget == m_window || m_window->isAncestorOf(widget);
}

bool OverlayHost::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (watched == m_window && type == QEvent::ChildAdded) {
        // Whatever a screen adds to the window later must not cover the overlays.
        if ((hasModal() || m_notice) && !m_raisePosted) {
            // Several children added in one turn share a single raise. It is posted because the
            // event can arrive while the child is still being constructed.
            m_raisePosted = true;
            QTimer::singleShot(0, this, &OverlayHost::raiseLayers);
        }
        return false;
    }
    if ((type == QEvent::ShortcutOverride || type == QEvent::KeyPress) && hasModal()) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier && inWindow(watched)) {
            // Claiming the override keeps window shortcuts (the shell's Escape) from firing under a sheet.
            event->accept();
            if (type == QEvent::KeyPress) {
                // Only a dismissible panel goes; one that must be answered swallows the key all the same.
                if (OverlayEntry *entry = top(); entry && entry->m_dismissible)
                    entry->close();
            }
            return true;
        }
    }
    return false;
}
