#pragma once

#include "core/theme/app_theme.h"
#include "core/widgets/painted_text.h"
#include "core/widgets/text_painter.h"

#include <QCoro/QCoroTask>

#include <QDateTime>
#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class AppState;
class PageBar;
class QPushButton;
class QScrollArea;
class QVariantAnimation;
class QVBoxLayout;

namespace accountpage {

// A time as the account pages show it: local time, "yyyy-MM-dd HH:mm:ss" in ASCII digits whatever the
// interface language, without fractions of a second.
QString localTimeText(const QDateTime &time);

// Runs a change whose answer nobody reads (the state reports refusals itself); whatever escapes it ends here.
QCoro::Task<void> discardAnswer(QCoro::Task<bool> change);
QCoro::Task<void> swallowFailures(QCoro::Task<void> operation);

// A flat text button for the end of a page's bar ("Mark all read", "Clear all").
QPushButton *barTextButton(const QString &text, const QString &objectName, std::function<void()> onClick,
                           QWidget *parent);

} // namespace accountpage

// One painted block of plain text that wraps to its width, in a role of the theme's type scale and one of
// the theme's colours; it follows theme changes itself.
class TextBlock : public PaintedText {
    Q_OBJECT
public:
    enum class Tone { Strong, Grey, Error };

    TextBlock(TextRole role, Tone tone, int weight = -1, QWidget *parent = nullptr);

    QColor color() const { return painter().color(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
};

// A ring that turns while it is shown.
class Spinner : public QWidget {
    Q_OBJECT
public:
    explicit Spinner(qreal diameter = 36, QWidget *parent = nullptr);
    bool isSpinning() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    qreal m_diameter;
    QVariantAnimation *m_spin;
    qreal m_angle = 0;
};

// A thin bar whose segment runs from start to end while it is shown: work of unknown length.
class ThinProgressBar : public QWidget {
    Q_OBJECT
public:
    explicit ThinProgressBar(QWidget *parent = nullptr);
    bool isRunning() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QVariantAnimation *m_run;
    qreal m_phase = 0;
};

// Pulling a scroll area's content down while it stands at its top asks for a refresh: a drag with the left
// button of at least `threshold` pixels, or a few wheel notches (or a touchpad swipe) upwards at the top.
// Taps still reach the content; the painted lists of these pages drop a tap that moved. A small disc with
// the refresh icon follows the pull below the area's upper edge.
class PullToRefresh : public QObject {
    Q_OBJECT
public:
    static constexpr int threshold = 72;
    // Wheel travel (eighths of a degree; one notch is 120) upwards at the top that counts as a pull.
    static constexpr int wheelThreshold = 360;

    PullToRefresh(QScrollArea *area, std::function<void()> onRefresh);

    int refreshCount() const { return m_refreshes; }
    // How far the current drag has pulled; 0 when none.
    int pullDistance() const { return m_pull; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watch(QObject *object);
    bool atTop() const;
    void setPull(int pull);
    void fire();

    QScrollArea *m_area;
    std::function<void()> m_onRefresh;
    QWidget *m_indicator;
    bool m_tracking = false;
    int m_startY = 0;
    int m_pull = 0;
    int m_wheel = 0;
    bool m_wheelFired = false;
    QElapsedTimer m_lastWheel;
    int m_refreshes = 0;
};

// The frame of a page pushed over the shell from the profile screen: the bar with the back button and the
// title, and below it one vertical scrolling column (centred, at most `columnWidth` wide, 16 from the edges)
// whose content a page puts in body(). The page follows the application state with one coalesced refresh per
// burst of notifications; refreshNow() is the subclass's. firstShown() runs once, at the turn of the event
// loop after the page first shows.
class AccountPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int columnWidth = 760;
    static constexpr int sideMargin = 16;

    PageBar *bar() const { return m_bar; }
    QScrollArea *scrollArea() const { return m_area; }
    int refreshCount() const { return m_refreshes; }

    // Refreshes now instead of at the next turn of the event loop.
    void refreshNow();

protected:
    AccountPage(AppState &state, const QString &objectName, QWidget *parent);

    // Reads the state again and updates the widgets.
    virtual void refresh() = 0;
    virtual void firstShown() {}

    QWidget *body() const { return m_body; }
    QVBoxLayout *bodyLayout() const { return m_bodyLayout; }
    // Pops this page off its stack.
    void closePage();

    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

    AppState &m_state;

private:
    void scheduleRefresh();

    PageBar *m_bar;
    QScrollArea *m_area;
    QWidget *m_body;
    QVBoxLayout *m_bodyLayout;
    bool m_refreshPosted = false;
    bool m_shown = false;
    int m_refreshes = 0;
};

// A column of rounded tiles 8 apart, painted as one widget: only the tiles in view are painted, and a tile's
// height is measured once per width. Subclasses hold the items and say how one is measured and painted and
// what a tap on it does. A press and release on the same tile without moving is a tap.
class TileColumn : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal gap = 8;
    static constexpr qreal radius = 16;

    QRectF tileRect(int index) const;
    int indexAt(const QPointF &position) const;
    int tileCount() const { return count(); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    explicit TileColumn(QWidget *parent = nullptr);

    virtual int count() const = 0;
    virtual qreal measure(int index, qreal width) const = 0;
    // `hover` is the pointer's position inside the tile, or (-1, -1) when it is not over it.
    virtual void paintTile(QPainter *painter, int index, const QRectF &rect, const QPointF &hover) const = 0;
    // `position` is inside the tile's rectangle (tile coordinates).
    virtual void tap(int index, const QPointF &position) = 0;
    virtual bool isTappable(int index, const QPointF &position) const = 0;
    virtual QString toolTip(int, const QPointF &) const { return QString(); }
    // The theme or the text scale changed: styles of the items again.
    virtual void restyle() = 0;

    // Items changed: measures again and repaints.
    void invalidate();

    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool event(QEvent *event) override;

private:
    void ensureLayout(int width) const;
    void setHover(const QPointF &position);

    mutable std::vector<qreal> m_tops; // one more entry: the end of the last tile
    mutable int m_layoutWidth = -1;
    QPointF m_hover{-1, -1};
    int m_pressed = -1;
    QPointF m_pressAt;
};
