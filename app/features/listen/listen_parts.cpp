/*
 * Paints the small controls of the listening screens by hand and keeps their size, look and tap
 * behaviour in step with a few state setters. A setter stores the new value, then asks for a
 * repaint, and for a new layout where the size hint may change; the paint methods derive the rest
 * from the stored state. One ring routine serves the spinner, the loading button and the busy
 * pill, while the endless animation that turns it belongs to the first two and runs just while
 * they show a ring. The speed helpers at the top are pure functions.
 */
#include "listen_parts.h"

#include "core/widgets/display_context.h"
#include "core/widgets/icons.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace listen {

namespace {

// The tolerance lets a value that arithmetic left a hair off a whole number, such as 1.9999999999,
// still count as whole.
bool isWhole(double value) { return std::abs(value - std::round(value)) < 1e-9; }

// Returns the animation stopped; the owner's show and hide handling starts and stops it. The owner
// is both parent and connection context, so a callback that captures the owner is not called after
// its destruction. 360 looks the same as 0, so the endless loop shows no jump.
QVariantAnimation *turning(QObject *owner, std::function<void(qreal)> apply) {
    auto *spin = new QVariantAnimation(owner);
    spin->setStartValue(0.0);
    spin->setEndValue(360.0);
    spin->setDuration(900);
    spin->setLoopCount(-1);
    QObject::connect(spin, &QVariantAnimation::valueChanged, owner,
                     [apply = std::move(apply)](const QVariant &value) { apply(value.toReal()); });
    return spin;
}

} // namespace

QString pillSpeedLabel(double speed) {
    return QString::number(speed, 'f', isWhole(speed) ? 1 : 2) + QLatin1Char('x');
}

// The 'g' format drops trailing zeros, giving 1.5 and 0.75, but it would also turn 2.0 into "2",
// so whole numbers take the fixed format.
QString shortSpeed(double speed) {
    if (isWhole(speed))
        return QString::number(speed, 'f', 1);
    return QString::number(speed, 'g', 6);
}

// From 0.75 the taps give 1.0, 1.25, 1.5, 1.75 and then 0.75 again. A value off the grid keeps its
// offset until it wraps: 1.6 gives 1.85, then 0.75. The small tolerance makes a value just under
// 1.75 wrap too.
double nextPillSpeed(double speed) { return speed >= 1.75 - 1e-9 ? 0.75 : speed + 0.25; }

// 1.3 becomes 5.2 quarters, rounded to 5, so 1.25. Halves round away from zero: 1.125 also gives
// 1.25.
double quarterRound(double value) { return std::round(value * 4) / 4; }

// A range of 0.75 to 2.0 gives 5 steps. An empty or reversed range gives 1, so the result can
// serve as a divisor.
int speedSteps(double minimum, double maximum) {
    return std::max(1, int(std::lround((maximum - minimum) / 0.25)));
}

// ---- Spinner ----

Spinner::Spinner(qreal diameter, QColor color, QWidget *parent) : QWidget(parent), m_color(std::move(color)) {
    // Rounded up so that a fractional diameter is not clipped: 12.8 takes a 13 pixel square.
    const int side = int(std::ceil(diameter));
    setFixedSize(side, side);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_spin = turning(this, [this](qreal angle) {
        m_angle = angle;
        update();
    });
}

void Spinner::setColor(const QColor &color) {
    m_color = color;
    update();
}

// The stroke is a ninth of the width but at least 2, so a ring 36 wide gets a stroke of 4. The pen
// straddles its path, hence the inset by half a stroke. Painter state is saved because callers go
// on painting with the same painter.
void Spinner::paintRing(QPainter *painter, const QRectF &rect, const QColor &color, qreal angle) {
    const qreal width = std::max<qreal>(2, rect.width() / 9);
    const QRectF ring = rect.adjusted(width / 2, width / 2, -width / 2, -width / 2);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(display::withAlpha(color, 0.2), width));
    painter->drawEllipse(ring);
    painter->setPen(QPen(color, width, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arc angles in sixteenths of a degree, anticlockwise when positive; the minus sign
    // makes a growing angle turn clockwise. The bright arc spans 100 degrees over the faint full
    // ring.
    painter->drawArc(ring, int(-angle * 16), 100 * 16);
    painter->restore();
}

void Spinner::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    paintRing(&painter, QRectF(rect()), m_color.isValid() ? m_color : display::brandBlue(), m_angle);
}

// Tying the animation to visibility means a hidden spinner causes no repaints.
void Spinner::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    m_spin->start();
}

void Spinner::hideEvent(QHideEvent *event) {
    QWidget::hideEvent(event);
    m_spin->stop();
}

// ---- RoundIconButton ----

RoundIconButton::RoundIconButton(const QString &icon, Look look, QWidget *parent)
    : TappableWidget(parent), m_icon(icon), m_look(std::move(look)) {
    const int side = int(std::ceil(m_look.size));
    setFixedSize(side, side);
    m_spin = turning(this, [this](qreal angle) {
        m_angle = angle;
        update();
    });
    updateInteractive();
}

void RoundIconButton::setIcon(const QString &icon) {
    if (icon == m_icon)
        return;
    m_icon = icon;
    update();
}

void RoundIconButton::setLoading(bool loading) {
    if (loading == m_loading)
        return;
    m_loading = loading;
    updateInteractive();
    updateSpin();
    update();
}

// Functions cannot be compared, so there is no early return as in the other setters. An action set
// during loading is kept but becomes tappable only once loading ends.
void RoundIconButton::setAction(std::function<void()> action) {
    m_action = std::move(action);
    updateInteractive();
    update();
}

void RoundIconButton::setLook(const Look &look) {
    m_look = look;
    const int side = int(std::ceil(m_look.size));
    setFixedSize(side, side);
    update();
}

void RoundIconButton::setStruck(bool struck) {
    if (struck == m_struck)
        return;
    m_struck = struck;
    update();
}

void RoundIconButton::updateInteractive() { setInteractive(m_action && !m_loading); }

// Called on show, hide and a loading change, since either condition can change alone. Starting an
// animation that already runs has no effect, so repeated calls don't make the ring jump.
void RoundIconButton::updateSpin() {
    if (m_loading && isVisible())
        m_spin->start();
    else
        m_spin->stop();
}

void RoundIconButton::showEvent(QShowEvent *event) {
    TappableWidget::showEvent(event);
    updateSpin();
}

void RoundIconButton::hideEvent(QHideEvent *event) {
    TappableWidget::hideEvent(event);
    updateSpin();
}

QSize RoundIconButton::sizeHint() const {
    const int side = int(std::ceil(m_look.size));
    return QSize(side, side);
}

// Compares squared distances to avoid a root. At size 40 the limit is 400: a point 12 across and
// 16 down from the centre just counts, while a corner, at 800, falls outside.
bool RoundIconButton::hitTest(const QPointF &position) const {
    const QPointF d = position - QPointF(width() / 2.0, height() / 2.0);
    return d.x() * d.x() + d.y() * d.y() <= m_look.size * m_look.size / 4;
}

void RoundIconButton::paintEvent(QPaintEvent *) {
    const AppTheme &theme = display::theme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF circle(0, 0, m_look.size, m_look.size);
    // Depends on the action alone, so a loading button keeps its full strength although it takes
    // no taps.
    const bool dimmed = !m_action;
    if (dimmed)
        painter.setOpacity(0.38);
    QColor iconColor = m_look.color.isValid() ? m_look.color : display::strongText(theme);
    if (m_look.fill.isValid()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_look.fill);
        painter.drawEllipse(circle);
    }
    if (isInteractive() && (isHovered() || isPressed())) {
        painter.setPen(Qt::NoPen);
        // The veil is white on a filled circle and takes the icon's colour on a plain one.
        painter.setBrush(display::withAlpha(m_look.fill.isValid() ? QColor(Qt::white) : iconColor,
                                            isPressed() ? 0.16 : 0.09));
        painter.drawEllipse(circle);
    }
    const qreal side = m_look.size * m_look.iconShare;
    const QRectF iconRect(circle.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
    if (m_loading) {
        Spinner::paintRing(&painter, iconRect.adjusted(side * 0.1, side * 0.1, -side * 0.1, -side * 0.1),
                           iconColor, m_angle);
    } else {
        Icons::paint(&painter, iconRect, m_icon, iconColor, true);
        if (m_struck) {
            painter.setPen(QPen(iconColor, std::max<qreal>(1.6, side / 11), Qt::SolidLine, Qt::RoundCap));
            painter.drawLine(iconRect.topLeft() + QPointF(side * 0.12, side * 0.12),
                             iconRect.bottomRight() - QPointF(side * 0.12, side * 0.12));
        }
    }
    if (showsFocus()) {
        painter.setPen(QPen(display::brandBlue(), 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(circle.adjusted(1, 1, -1, -1));
    }
}

void RoundIconButton::onTap() {
    // Calling an empty std::function throws, so the action is checked here as well.
    if (m_action && !m_loading)
        m_action();
}

// ---- TextPill ----

namespace {
constexpr qreal kPillHeight = 32;
constexpr qreal kPillPadding = 12;
constexpr qreal kPillIcon = 16;
} // namespace

TextPill::TextPill(const QString &text, Kind kind, std::function<void()> action, QWidget *parent)
    : TappableWidget(parent), m_kind(kind), m_text(text), m_action(std::move(action)) {
    setInteractive(bool(m_action));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // A callback instead of a copied string, so it yields the current text after setText.
    setNameProvider([this] { return this->text(); });
    restyle();
}

void TextPill::restyle() {
    const qreal px = m_kind == Kind::Filled ? 14 : 13;
    m_text.setStyle(display::styleAt(TextRole::LabelLarge, px, QFont::Bold, 1.2));
    m_text.setMaxLines(1);
    updateGeometry();
    update();
}

void TextPill::setText(const QString &text) {
    if (text == m_text.text())
        return;
    m_text.setText(text);
    updateGeometry();
    update();
}

void TextPill::setIcon(const QString &icon) {
    m_icon = icon;
    updateGeometry();
    update();
}

void TextPill::setSelected(bool selected) {
    if (selected == m_selected)
        return;
    m_selected = selected;
    update();
}

void TextPill::setAction(std::function<void()> action) {
    m_action = std::move(action);
    setInteractive(bool(m_action) && !m_busy);
}

void TextPill::setBusy(bool busy) {
    if (busy == m_busy)
        return;
    m_busy = busy;
    setInteractive(bool(m_action) && !m_busy);
    updateGeometry();
    update();
}

// Must add up the same widths as paintEvent. A tinted pill with an icon and a text 40.3 wide needs
// 40.3 + 24 + 22 = 86.3, so 87 by 32. Busy reserves the mark's space even without an icon.
QSize TextPill::sizeHint() const {
    const qreal height = m_kind == Kind::Filled ? 44 : (m_kind == Kind::Link ? 28 : kPillHeight);
    const qreal pad = m_kind == Kind::Link ? 4 : (m_kind == Kind::Filled ? 18 : kPillPadding);
    const qreal icon = (!m_icon.isEmpty() || m_busy) ? kPillIcon + 6 : 0;
    return QSize(int(std::ceil(display::lineWidth(m_text) + 2 * pad + icon)), int(height));
}

void TextPill::paintEvent(QPaintEvent *) {
    const AppTheme &theme = display::theme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = box.height() / 2;
    QColor textColor = display::strongText(theme);
    switch (m_kind) {
    case Kind::Tinted:
        theme.paintRoundedBox(&painter, box, radius, display::withAlpha(display::brandBlue(), theme.isDark() ? 0.22 : 0.1));
        textColor = theme.isDark() ? QColor::fromRgba(display::kPale) : display::brandBlue();
        break;
    case Kind::Choice:
        if (m_selected) {
            theme.paintRoundedBox(&painter, box, radius, display::brandBlue());
            textColor = Qt::white;
        } else {
            theme.paintRoundedBox(&painter, box, radius, theme.colors().surface, theme.colors().line, 1);
        }
        break;
    case Kind::Filled:
        theme.paintRoundedBox(&painter, box, 14, m_selected ? theme.colors().surface : display::brandBlue(),
                              m_selected ? theme.colors().line : QColor(), m_selected ? 1 : 0);
        textColor = m_selected ? display::strongText(theme) : QColor(Qt::white);
        break;
    case Kind::Link:
        textColor = display::brandBlue();
        break;
    }
    // Set after the background is drawn, so only what follows fades. A busy pill is not
    // interactive either but stays at full strength.
    if (!isInteractive() && !m_busy)
        painter.setOpacity(0.5);
    if (isInteractive() && (isHovered() || isPressed())) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(display::withAlpha(textColor, isPressed() ? 0.14 : 0.07));
        painter.drawRoundedRect(box, m_kind == Kind::Filled ? 14 : radius, m_kind == Kind::Filled ? 14 : radius);
    }
    const qreal textWidth = display::lineWidth(m_text);
    const bool hasMark = !m_icon.isEmpty() || m_busy;
    const qreal total = textWidth + (hasMark ? kPillIcon + 6 : 0);
    qreal x = (width() - total) / 2;
    if (hasMark) {
        const QRectF mark(x, (height() - kPillIcon) / 2, kPillIcon, kPillIcon);
        // The ring takes the icon's place and stands at a fixed angle, as the pill has no
        // animation.
        if (m_busy)
            Spinner::paintRing(&painter, mark.adjusted(1, 1, -1, -1), textColor, 0);
        else
            Icons::paint(&painter, mark, m_icon, textColor, true);
        x += kPillIcon + 6;
    }
    // Coloured on a copy, so the colour of this paint does not stick to the stored text.
    TextPainter text = m_text;
    text.setColor(textColor);
    display::paintLine(&painter, text, x, QRectF(rect()));
    if (showsFocus()) {
        painter.setPen(QPen(display::brandBlue(), 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box.adjusted(1, 1, -1, -1), radius, radius);
    }
}

// restyle() changes the stored text's style and not the widget's own font, so it does not trigger
// this event again.
void TextPill::changeEvent(QEvent *event) {
    TappableWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange)
        restyle();
}

void TextPill::onTap() {
    if (m_action && !m_busy)
        m_action();
}

// ---- StatusLine ----

StatusLine::StatusLine(TextStyle style, QWidget *parent) : QWidget(parent), m_text(QString(), style) {
    m_text.setMaxLines(1);
    m_color = style.color;
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Ignoring the width hint keeps a long text from widening the layout around it.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

qreal StatusLine::markSize() const { return std::round(m_text.lineHeightPx()); }

// Keeps the policy's flag in line with hasHeightForWidth(). sizePolicy() returns a copy, so the
// changed one has to be set back.
void StatusLine::setMaxLines(int lines) {
    m_text.setMaxLines(lines);
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(lines != 1);
    setSizePolicy(policy);
    updateGeometry();
}

void StatusLine::set(const QString &mark, const QString &text, const QColor &color) {
    // Read before m_mark is overwritten. isHidden() rather than isVisible() makes the answer
    // independent of whether the parent is on screen.
    const bool wasSpinning = m_mark.isEmpty() && m_spinner && !m_spinner->isHidden();
    m_mark = mark;
    m_color = color;
    m_text.setText(text);
    m_text.setColor(color);
    if (mark.isEmpty()) {
        // Created on first need, then hidden and reused. With a line height of 20 the ring is 16
        // across and sits 2 pixels in.
        if (!m_spinner)
            m_spinner = new Spinner(markSize() * 0.8, color, this);
        m_spinner->setColor(color);
        m_spinner->move(int(markSize() * 0.1), int(markSize() * 0.1));
        if (!wasSpinning)
            m_spinner->show();
    } else if (m_spinner) {
        m_spinner->hide();
    }
    updateGeometry();
    update();
}

QSize StatusLine::sizeHint() const {
    return QSize(int(std::ceil(markSize() + 6 + m_text.naturalWidth())), int(std::ceil(m_text.lineHeightPx())));
}

QSize StatusLine::minimumSizeHint() const { return QSize(0, int(std::ceil(m_text.lineHeightPx()))); }

// The text gets what the mark and the gap of 6 leave: 200 wide with a mark of 16 leaves 178. At
// least 1 is passed on for very narrow widths.
int StatusLine::heightForWidth(int width) const {
    return int(std::ceil(m_text.heightForWidth(std::max<qreal>(1, width - markSize() - 6))));
}

void StatusLine::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal mark = markSize();
    // With no mark, the same space stays free for the spinner child, so the text does not shift.
    if (!m_mark.isEmpty())
        Icons::paint(&painter, QRectF(0, 0, mark, mark), m_mark, m_color, true);
    m_text.paint(&painter, QPointF(mark + 6, 0), std::max<qreal>(1, width() - mark - 6));
}

} // namespace listen
