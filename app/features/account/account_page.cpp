/*
 * Supplies the frame that account pages are built on, with the small widgets they share.
 * AccountPage sets a bar over a scrolled column and turns state changes into a queued refresh(),
 * so several changes in one turn of the event loop rebuild the content once. PullToRefresh watches
 * the widgets inside a scroll area through event filters, without consuming their events, and
 * calls back after a long enough pull or wheel travel at the top. TileColumn stacks tiles that its
 * subclass counts, measures and paints, and maps the pointer back to them for hover, taps and tool
 * tips. Its tile positions are cached per width, so a change to the tiles has to go through
 * invalidate().
 */
#include "account_page.h"
#include "core/widgets/plain_tooltip.h"

#include "core/state/app_state.h"
#include "core/widgets/display_context.h"
#include "core/widgets/icons.h"
#include "core/widgets/page_bar.h"
#include "core/widgets/page_stack.h"
#include "core/widgets/theme_controller.h"

#include <QApplication>
#include <QChildEvent>
#include <QHelpEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolTip>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace accountpage {

QString localTimeText(const QDateTime &time) {
    // The C locale: the same digits and separators in every interface language.
    return QLocale::c().toString(time.toLocalTime(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// The task is taken by value, so the coroutine's own frame keeps it alive until it ends, whatever
// becomes of the caller. The bool result is dropped.
QCoro::Task<void> discardAnswer(QCoro::Task<bool> change) {
    try {
        co_await std::move(change);
    } catch (...) {
        // The state keeps what the reader is told (its error text); a failure that got past it is dropped.
    }
}

// As discardAnswer(), for an operation without a result: whoever awaits this never sees an
// exception from it.
QCoro::Task<void> swallowFailures(QCoro::Task<void> operation) {
    try {
        co_await std::move(operation);
    } catch (...) {
    }
}

// The parent owns the button, and the button is also the connection's context, so the handler goes
// when the button does. onClick is called unchecked and must hold a function. With TabFocus a
// click leaves the keyboard focus where it was.
QPushButton *barTextButton(const QString &text, const QString &objectName, std::function<void()> onClick,
                           QWidget *parent) {
    auto *button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::TabFocus);
    QObject::connect(button, &QPushButton::clicked, button, [onClick = std::move(onClick)] { onClick(); });
    return button;
}

} // namespace accountpage

// ---- TextBlock ----

namespace {

PaintedText::Options wrappedFromTop() {
    PaintedText::Options options;
    options.maxLines = 0;
    options.verticalAlignment = Qt::AlignTop;
    return options;
}

} // namespace

// The style is handed over as a function, not a value: it reads the theme when called, so a later
// call yields the colours and sizes of the theme then in force. A weight of 0 or less keeps the
// role's own.
TextBlock::TextBlock(TextRole role, Tone tone, int weight, QWidget *parent)
    : PaintedText(
          [role, tone, weight] {
              const AppTheme &theme = display::theme();
              TextStyle style = theme.textStyle(role);
              if (weight > 0) {
                  // The weight is held both in the style and in its font; the two are set together
                  // so they agree.
                  style.weight = weight;
                  style.font.setWeight(QFont::Weight(weight));
              }
              switch (tone) {
              case Tone::Strong:
                  style.color = display::strongText(theme);
                  break;
              case Tone::Grey:
                  style.color = display::grey(theme);
                  break;
              case Tone::Error:
                  style.color = theme.colors().error;
                  break;
              }
              return style;
          },
          wrappedFromTop(), parent) {}

QSize TextBlock::sizeHint() const {
    // A long text asks for no more than a comfortable reading width and wraps within it.
    const int natural = int(std::ceil(std::min<qreal>(painter().naturalWidth(), 480)));
    // Example: a natural width of 123.4 asks for 124, rounded up so the last word does not wrap;
    // one of 700 asks for 480 and the height of the text wrapped at 480. An empty text can have
    // width 0, and max() then measures at 1 instead.
    return QSize(natural, heightForWidth(std::max(1, natural)));
}

// Width 0 lets a layout squeeze the text as far as it must, since it wraps; one line of height
// always stays.
QSize TextBlock::minimumSizeHint() const {
    return QSize(0, int(std::ceil(painter().lineHeightPx())));
}

// ---- Spinner ----

Spinner::Spinner(qreal diameter, QWidget *parent)
    : QWidget(parent), m_diameter(diameter), m_spin(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("spinner"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_spin->setStartValue(0.0);
    m_spin->setEndValue(360.0);
    m_spin->setDuration(1000);
    // -1 loops until stopped; showEvent() and hideEvent() do the starting and stopping, so a
    // hidden spinner causes no repaints.
    m_spin->setLoopCount(-1);
    connect(m_spin, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_angle = value.toReal();
        update();
    });
}

bool Spinner::isSpinning() const {
    return m_spin->state() == QAbstractAnimation::Running;
}

QSize Spinner::sizeHint() const {
    // Leaves 4 px around the ring: a diameter of 36 gives a side of 44.
    const int side = int(std::ceil(m_diameter)) + 8;
    return QSize(side, side);
}

void Spinner::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal stroke = 4;
    // A pen paints half its width on either side of the path, so the path is inset by half the
    // stroke to keep the outer edge at the diameter. Diameter 36 in a 44 px widget: the path
    // starts at 4 + 2 = 6 and is 32 wide, the ink runs from 4 to 40.
    const QRectF ring(
        QPointF((width() - m_diameter) / 2 + stroke / 2, (height() - m_diameter) / 2 + stroke / 2),
        QSizeF(m_diameter - stroke, m_diameter - stroke));
    painter.setPen(QPen(display::withAlpha(display::brandBlue(), 0.18), stroke));
    painter.drawEllipse(ring);
    QPen arc(display::brandBlue(), stroke);
    arc.setCapStyle(Qt::RoundCap);
    painter.setPen(arc);
    // drawArc() counts in sixteenths of a degree, counter-clockwise; the minus sign makes the 100°
    // arc turn clockwise.
    painter.drawArc(ring, int(-m_angle * 16), 100 * 16);
}

void Spinner::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    m_spin->start();
}

void Spinner::hideEvent(QHideEvent *event) {
    m_spin->stop();
    QWidget::hideEvent(event);
}

// ---- ThinProgressBar ----

ThinProgressBar::ThinProgressBar(QWidget *parent) : QWidget(parent), m_run(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("progressBar"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(3);
    m_run->setStartValue(0.0);
    m_run->setEndValue(1.0);
    m_run->setDuration(1400);
    // Runs until hideEvent() stops it, as in Spinner.
    m_run->setLoopCount(-1);
    connect(m_run, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_phase = value.toReal();
        update();
    });
}

bool ThinProgressBar::isRunning() const {
    return m_run->state() == QAbstractAnimation::Running;
}

QSize ThinProgressBar::sizeHint() const {
    return QSize(120, 3);
}

void ThinProgressBar::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), display::withAlpha(display::brandBlue(), 0.16));
    const qreal segment = width() * 0.3;
    // The segment starts just outside the left edge and ends just outside the right one, so the
    // jump back at the end of a loop is not seen. At width 200 the segment is 60 wide and its left
    // edge goes from -60 to 200; at phase 0.5 it is at 70, in the middle.
    const qreal left = -segment + m_phase * (width() + segment);
    painter.fillRect(QRectF(left, 0, segment, height()), display::brandBlue());
}

void ThinProgressBar::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    m_run->start();
}

void ThinProgressBar::hideEvent(QHideEvent *event) {
    m_run->stop();
    QWidget::hideEvent(event);
}

// ---- PullToRefresh ----

namespace {

// Side of the pull disc in pixels; setPull() uses it to centre the disc.
constexpr int kIndicator = 36;

// The disc that follows a pull: a refresh arrow turning with the distance.
class PullIndicator : public QWidget {
public:
    explicit PullIndicator(QWidget *parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        resize(kIndicator, kIndicator);
        hide();
    }
    // May exceed 1 when the pull goes past the threshold; painting caps it.
    void setProgress(qreal progress) {
        m_progress = progress;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        const AppTheme &theme = display::theme();
        // Inset by 1 px, the box is 34 px wide with a radius of 17, which makes it a circle.
        theme.paintRoundedBox(&painter, QRectF(rect()).adjusted(1, 1, -1, -1), kIndicator / 2.0 - 1,
                              theme.colors().surface, theme.dividerColor(), 1);
        painter.setOpacity(0.4 + 0.6 * std::min<qreal>(1, m_progress));
        // With the origin at the centre, the icon's rect from -11 to 11 turns about its own
        // middle. At progress 0.5 the opacity is 0.7 and the turn 135°.
        painter.translate(width() / 2.0, height() / 2.0);
        painter.rotate(270 * std::min<qreal>(1, m_progress));
        Icons::paint(&painter, QRectF(-11, -11, 22, 22), QStringLiteral("refresh"), display::brandBlue());
    }

private:
    qreal m_progress = 0;
};

} // namespace

// The area is parent of both this object and the indicator, so they live as long as it does. The
// indicator sits on the area, not in the viewport, and does not scroll with the content.
PullToRefresh::PullToRefresh(QScrollArea *area, std::function<void()> onRefresh)
    : QObject(area), m_area(area), m_onRefresh(std::move(onRefresh)), m_indicator(new PullIndicator(area)) {
    watch(area->viewport());
}

// Puts the filter on a widget and, recursively, on its descendants, because a mouse event goes
// first to the innermost widget and may be accepted there. Watching a widget twice is harmless: Qt
// keeps a single entry for the same filter object.
void PullToRefresh::watch(QObject *object) {
    if (!object->isWidgetType() || object == m_indicator)
        return;
    object->installEventFilter(this);
    for (QObject *child : object->children())
        watch(child);
}

// Content too short to scroll has value and minimum equal, so it counts as being at the top.
bool PullToRefresh::atTop() const {
    const QScrollBar *bar = m_area->verticalScrollBar();
    return bar->value() <= bar->minimum();
}

void PullToRefresh::setPull(int pull) {
    m_pull = pull;
    auto *indicator = static_cast<PullIndicator *>(m_indicator);
    // Under 8 px the disc stays hidden, so the small jitter of a click does not make it flash.
    if (pull < 8) {
        indicator->hide();
        return;
    }
    const qreal progress = qreal(pull) / threshold;
    // The disc moves at half the speed of the pull and stops at the threshold. Before that point,
    // a pull of 20 puts its top at 10 - 18 + 8 = 0, level with the viewport's top.
    const int travel = std::min(pull, threshold);
    indicator->move((m_area->width() - kIndicator) / 2,
                    m_area->viewport()->y() + travel / 2 - kIndicator / 2 + 8);
    indicator->setProgress(progress);
    indicator->show();
    indicator->raise();
}

void PullToRefresh::fire() {
    ++m_refreshes;
    if (m_onRefresh)
        m_onRefresh();
}

bool PullToRefresh::eventFilter(QObject *watched, QEvent *event) {
    switch (event->type()) {
    // A child may still be under construction when ChildAdded arrives, so it only gets the filter
    // here; children it gains later announce themselves through that filter.
    case QEvent::ChildAdded:
    case QEvent::ChildPolished:
        // Content built later (another state of the page) is watched as well.
        watch(static_cast<QChildEvent *>(event)->child());
        break;
    case QEvent::MouseButtonPress: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // The event travels up through the watched parents of the widget that ignored it: one gesture.
        if (mouse->button() == Qt::LeftButton && !m_tracking && atTop()) {
            m_tracking = true;
            // Global coordinates, since the events of one gesture can arrive by way of different
            // widgets, each with its own origin.
            m_startY = int(mouse->globalPosition().y());
            setPull(0);
        }
        break;
    }
    case QEvent::MouseMove: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // Upward movement counts as 0, and so does any while the content is scrolled away from the
        // top. The same move seen again at a parent sets the same value.
        if (m_tracking && (mouse->buttons() & Qt::LeftButton))
            setPull(atTop() ? std::max(0, int(mouse->globalPosition().y()) - m_startY) : 0);
        break;
    }
    case QEvent::MouseButtonRelease: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (m_tracking && mouse->button() == Qt::LeftButton) {
            // Cleared before firing: the same release may travel on to a watched parent and must
            // not fire again there.
            m_tracking = false;
            // Read before setPull(0), which clears m_pull and hides the disc ahead of the
            // callback.
            const bool pulled = m_pull >= threshold;
            setPull(0);
            if (pulled)
                fire();
        }
        break;
    }
    case QEvent::Wheel: {
        // Wheel events also travel up the parents; the viewport sees each one once.
        if (watched != m_area->viewport())
            break;
        const auto *wheel = static_cast<QWheelEvent *>(event);
        // Some devices report only pixels; those are used when the angle is 0.
        const int dy = wheel->angleDelta().y() != 0 ? wheel->angleDelta().y() : wheel->pixelDelta().y();
        // A pause of more than 400 ms starts a new wheel gesture. Only then is m_wheelFired
        // cleared, so one continuous scroll refreshes at most once, however far it goes.
        const bool quietBefore = !m_lastWheel.isValid() || m_lastWheel.elapsed() > 400;
        m_lastWheel.start();
        if (quietBefore) {
            m_wheel = 0;
            m_wheelFired = false;
        }
        // Only travel that starts at the top counts: scrolling up to the top does not refresh on its own.
        if (dy <= 0 || !atTop()) {
            // Scrolling down, or not yet being at the top, discards what was gathered; a purely
            // sideways event, with dy of 0, does too.
            m_wheel = 0;
            break;
        }
        m_wheel += dy;
        if (!m_wheelFired && m_wheel >= wheelThreshold) {
            m_wheelFired = true;
            fire();
        }
        break;
    }
    default:
        break;
    }
    // The events are only observed: the widgets still get their clicks and the area still scrolls.
    return false;
}

// ---- AccountPage ----

namespace {

// The scrolled content: one column, centred and capped in width on a wide window.
class ColumnBody : public QWidget {
public:
    explicit ColumnBody(QWidget *parent) : QWidget(parent) {
        m_layout = new QVBoxLayout(this);
        m_layout->setSpacing(0);
        // Sets the margins before the first resize, so early size hints already include them.
        place(width());
    }
    QVBoxLayout *columnLayout() const { return m_layout; }

protected:
    void resizeEvent(QResizeEvent *event) override {
        place(width());
        QWidget::resizeEvent(event);
    }

private:
    void place(int width) {
        // Extra width is split between the two sides, never less than sideMargin each. A body 200
        // px wider than columnWidth gets 100 px a side, provided sideMargin is no larger, and the
        // column keeps exactly columnWidth.
        const int side = std::max(AccountPage::sideMargin, (width - AccountPage::columnWidth) / 2);
        const QMargins margins(side, 12, side, 28);
        // Setting margins invalidates the layout; as this runs from resizeEvent(), an unchanged
        // value is skipped to spare another layout pass.
        if (m_layout->contentsMargins() != margins)
            m_layout->setContentsMargins(margins);
    }

    QVBoxLayout *m_layout;
};

} // namespace

// Builds the frame only; the content comes from refresh(), by way of refreshNow(). The state is
// held by reference and must outlive the page.
AccountPage::AccountPage(AppState &state, const QString &objectName, QWidget *parent)
    : QWidget(parent), m_state(state) {
    setObjectName(objectName);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_bar = new PageBar([this] { closePage(); }, this);
    layout->addWidget(m_bar);

    m_area = new QScrollArea(this);
    m_area->setObjectName(QStringLiteral("pageScroll"));
    m_area->setFrameShape(QFrame::NoFrame);
    m_area->setWidgetResizable(true);
    m_area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *column = new ColumnBody(m_area->viewport());
    m_body = column;
    m_bodyLayout = column->columnLayout();
    m_area->setWidget(column);
    layout->addWidget(m_area, 1);
    // The page's own background shows through.
    m_area->viewport()->setAutoFillBackground(false);
    // Has to follow setWidget(), which turns this property on for the widget it is given.
    column->setAutoFillBackground(false);

    connect(&m_state, &AppState::changed, this, &AccountPage::scheduleRefresh);
}

// Three changes signalled in a row post one refresh. It is queued, so it runs after the code that
// changed the state has returned, and it is dropped if the page is destroyed first.
void AccountPage::scheduleRefresh() {
    if (m_refreshPosted)
        return;
    m_refreshPosted = true;
    QMetaObject::invokeMethod(this, &AccountPage::refreshNow, Qt::QueuedConnection);
}

void AccountPage::refreshNow() {
    // Cleared before refresh(), so that a change signalled during the refresh posts another one
    // instead of being lost.
    m_refreshPosted = false;
    ++m_refreshes;
    // Set again at every refresh, as the interface language may have changed.
    m_bar->setBackTooltip(L10n(m_state.language()).t(QStringLiteral("back")));
    refresh();
}

// Does nothing for a page that is in no PageStack.
void AccountPage::closePage() {
    if (PageStack *stack = PageStack::of(this))
        stack->remove(this);
}

void AccountPage::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), display::theme().scaffoldBackground());
}

void AccountPage::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    if (m_shown)
        return;
    // Stays set through later hiding and showing, so firstShown() runs at most once per page.
    m_shown = true;
    // After the frame that shows the page, not in its way.
    QMetaObject::invokeMethod(
        this, [this] { firstShown(); }, Qt::QueuedConnection);
}

// ---- TileColumn ----

TileColumn::TileColumn(QWidget *parent) : QWidget(parent) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Without tracking, move events come only while a button is held, and there would be no hover.
    setMouseTracking(true);
    // Tile heights depend on the text scale, so a new theme needs new measurements, not just a
    // repaint.
    if (ThemeController *theme = ThemeController::instance())
        connect(theme, &ThemeController::themeChanged, this, [this] {
            restyle();
            invalidate();
        });
}

// -1 matches no real width, so the next ensureLayout() measures again. A subclass needs this call
// when a tile's content changes: ensureLayout() notices by itself only another width or another
// number of tiles.
void TileColumn::invalidate() {
    m_layoutWidth = -1;
    updateGeometry();
    update();
}

// Fills m_tops with the top of each tile and, as one extra entry, the total height. The gap goes
// between tiles, not after the last: heights 40.2 and 30 give 0, 41 + gap and 71 + gap. The extra
// entry is there even with no tiles, which indexAt() relies on.
void TileColumn::ensureLayout(int width) const {
    if (width == m_layoutWidth && m_tops.size() == size_t(count()) + 1)
        return;
    m_layoutWidth = width;
    m_tops.assign(size_t(count()) + 1, 0);
    qreal y = 0;
    for (int i = 0; i < count(); ++i) {
        m_tops[size_t(i)] = y;
        y += std::ceil(measure(i, width)) + (i + 1 < count() ? gap : 0);
    }
    m_tops.back() = y;
}

QRectF TileColumn::tileRect(int index) const {
    if (index < 0 || index >= count())
        return QRectF();
    ensureLayout(width());
    const qreal top = m_tops[size_t(index)];
    // The next entry is the following tile's top, so the gap comes off; after the last tile it is
    // the total height, which has none.
    const qreal bottom = m_tops[size_t(index) + 1] - (index + 1 < count() ? gap : 0);
    return QRectF(0, top, width(), bottom - top);
}

int TileColumn::indexAt(const QPointF &position) const {
    if (position.x() < 0 || position.x() >= width())
        return -1;
    ensureLayout(width());
    // Finds the first tile that starts below the position; the one before it is the candidate. The
    // search leaves out the total height at the end. Above the first tile, or with no tiles, the
    // index becomes -1.
    const auto after = std::upper_bound(m_tops.begin(), m_tops.end() - 1, position.y());
    const int index = int(after - m_tops.begin()) - 1;
    if (index < 0 || index >= count())
        return -1;
    // The candidate may end above the position: a point in the gap between two tiles belongs to
    // neither.
    return tileRect(index).contains(position) ? index : -1;
}

int TileColumn::heightForWidth(int width) const {
    if (count() == 0)
        return 0;
    ensureLayout(width);
    const int height = int(std::ceil(m_tops.back()));
    // Measuring for another width must not leave that layout in place of the current one.
    if (width != this->width())
        m_layoutWidth = -1;
    return height;
}

QSize TileColumn::sizeHint() const {
    // A column narrower than 360 still hints at 360, with the height that goes with that width.
    const int w = std::max(width(), 360);
    return QSize(w, heightForWidth(w));
}

QSize TileColumn::minimumSizeHint() const {
    return QSize(120, 0);
}

void TileColumn::paintEvent(QPaintEvent *event) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    ensureLayout(width());
    const QRectF dirty = event->rect();
    for (int i = 0; i < count(); ++i) {
        const QRectF tile = tileRect(i);
        // Tops only grow with the index, so tiles above the dirty area are skipped and the first
        // one below it ends the loop.
        if (tile.bottom() < dirty.top())
            continue;
        if (tile.top() > dirty.bottom())
            break;
        // The hover point is handed over relative to the tile: (50, 130) over a tile whose top is
        // 100 becomes (50, 30). (-1, -1) means the pointer is elsewhere.
        const QPointF hover = tile.contains(m_hover) ? m_hover - tile.topLeft() : QPointF(-1, -1);
        paintTile(&painter, i, tile, hover);
    }
}

void TileColumn::setHover(const QPointF &position) {
    if (position == m_hover)
        return;
    // Looked up before m_hover changes, so the tile being left is repainted as well. Moving within
    // one tile updates it once, through this index.
    const int before = indexAt(m_hover);
    m_hover = position;
    const int now = indexAt(m_hover);
    if (before >= 0)
        update(tileRect(before).toAlignedRect());
    if (now >= 0 && now != before)
        update(tileRect(now).toAlignedRect());
    // Asked again on every move, as parts of the same tile can differ in whether they can be
    // tapped.
    const bool tappable = now >= 0 && isTappable(now, m_hover - tileRect(now).topLeft());
    setCursor(tappable ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void TileColumn::mouseMoveEvent(QMouseEvent *event) {
    setHover(event->position());
    QWidget::mouseMoveEvent(event);
}

void TileColumn::mousePressEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // Only remembered here; the tap is decided at the release, which has to come over the same
    // tile.
    m_pressed = indexAt(event->position());
    m_pressAt = event->position();
    event->accept();
}

void TileColumn::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // Reset whatever the outcome, so an earlier press cannot pair with a later release.
    const int pressed = std::exchange(m_pressed, -1);
    const QPointF position = event->position();
    const int index = indexAt(position);
    // A release after a drag (a pull to refresh, a selection gesture) is no tap.
    const bool still = (position - m_pressAt).manhattanLength() < QApplication::startDragDistance();
    // The index check matters because a press and a release that both miss the tiles would match
    // as -1. With a drag distance of 10, a move of 3 across and 4 down counts as 7 and is still a
    // tap.
    if (index >= 0 && index == pressed && still) {
        const QPointF inside = position - tileRect(index).topLeft();
        if (isTappable(index, inside))
            tap(index, inside);
    }
    event->accept();
}

void TileColumn::leaveEvent(QEvent *event) {
    // A point outside every tile, which clears the highlight and the hand cursor.
    setHover(QPointF(-1, -1));
    QWidget::leaveEvent(event);
}

void TileColumn::changeEvent(QEvent *event) {
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange) {
        // restyle() comes first, so that the measuring after invalidate() uses the new styles.
        restyle();
        invalidate();
    }
    QWidget::changeEvent(event);
}

bool TileColumn::event(QEvent *event) {
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        const int index = indexAt(help->pos());
        const QString text = index >= 0 ? toolTip(index, help->pos() - tileRect(index).topLeft()) : QString();
        if (text.isEmpty()) {
            QToolTip::hideText();
            // An ignored tool tip event goes on to the parent widget, which may have a tip of its
            // own.
            event->ignore();
        } else {
            QToolTip::showText(help->globalPos(), plainToolTip(text), this);
        }
        return true;
    }
    return QWidget::event(event);
}
