/*
 * Paints two controls by hand: a toggle with two segments and a strip of categories that scrolls
 * sideways. Both measure their labels anew whenever a rectangle is needed, so painting, size hints
 * and the toggle's hit tests share one geometry and no cached widths can go stale. A click only
 * reports the choice through a callback; what is shown changes when the owner calls setMostRead()
 * or setSelected(). Those setters start a short animation that does nothing but request repaints,
 * and the paint code reads its value, or the final state once it rests.
 */
#include "home_controls.h"

#include "core/widgets/display_context.h"
#include "core/widgets/theme_controller.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

// ---- SortToggle ----

namespace {
// Space between the toggle's outline and its segments; the hit tests add it back.
constexpr qreal kToggleInset = 3;
} // namespace

SortToggle::SortToggle(std::function<void(bool)> onChoose, std::chrono::milliseconds slide, QWidget *parent)
    : SortToggle(Look(), std::move(onChoose), slide, parent)
{
}

SortToggle::SortToggle(Look look, std::function<void(bool)> onChoose, std::chrono::milliseconds slide,
                       QWidget *parent)
    : QWidget(parent), m_look(look), m_onChoose(std::move(onChoose))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    m_slide.setDuration(int(std::max<qint64>(0, slide.count())));
    m_slide.setEasingCurve(QEasingCurve::InOutCubic);
    m_slide.setStartValue(0.0);
    m_slide.setEndValue(0.0);
    connect(&m_slide, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    // The instance may be null, and the toggle then does without theme updates. With `this` as
    // context the connection ends with the widget.
    if (ThemeController *theme = ThemeController::instance())
        connect(theme, &ThemeController::themeChanged, this, [this] {
            updateGeometry();
            update();
        });
}

void SortToggle::setLabels(const QString &latest, const QString &popular)
{
    if (m_labels[0] == latest && m_labels[1] == popular)
        return;
    m_labels[0] = latest;
    m_labels[1] = popular;
    setAccessibleName(latest + QStringLiteral(" / ") + popular);
    // The toggle's width comes from its labels, so the layout has to ask for the size hint again.
    updateGeometry();
    update();
}

void SortToggle::setMostRead(bool mostRead)
{
    if (mostRead == m_mostRead)
        return;
    m_mostRead = mostRead;
    // Read before stop(), because the state tells whether a slide is under way. Turned back at
    // 0.4, the pill goes on from 0.4 instead of jumping to an end; from rest it starts on the side
    // it is leaving.
    const qreal from = m_slide.state() == QAbstractAnimation::Running ? m_slide.currentValue().toReal()
                                                                       : (mostRead ? 0.0 : 1.0);
    m_slide.stop();
    m_slide.setStartValue(from);
    m_slide.setEndValue(mostRead ? 1.0 : 0.0);
    // A hidden toggle doesn't animate, so it appears with the pill already in place.
    if (m_slide.duration() > 0 && isVisible())
        m_slide.start();
    else
        m_slide.setCurrentTime(m_slide.duration());
    update();
}

TextPainter SortToggle::labelText(int index, bool selected) const
{
    const AppTheme &theme = display::theme();
    const QColor color = selected ? QColor(Qt::white) : display::grey(theme);
    TextPainter text(m_labels[index], display::styleAt(m_look.role, m_look.fontPx, m_look.weight, 1.2, color));
    text.setMaxLines(1);
    return text;
}

qreal SortToggle::segmentWidth(int index) const
{
    // Both label states share one font and differ only in colour, so measuring the selected one
    // serves for either and the segments keep their width when the choice changes.
    return std::ceil(display::lineWidth(labelText(index, true))) + 2 * m_look.segmentPad;
}

QRectF SortToggle::segmentRect(int index) const
{
    const qreal h = m_look.height - 2 * kToggleInset;
    const qreal x0 = kToggleInset;
    if (index == 0)
        return QRectF(x0, kToggleInset, segmentWidth(0), h);
    // The second segment starts right where the first ends, with no gap.
    return QRectF(x0 + segmentWidth(0), kToggleInset, segmentWidth(1), h);
}

QSize SortToggle::sizeHint() const
{
    return QSize(int(std::ceil(segmentWidth(0) + segmentWidth(1) + 2 * kToggleInset)), int(m_look.height));
}

void SortToggle::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppTheme &theme = display::theme();
    const QRectF outer(0.5, 0.5, width() - 1.0, m_look.height - 1.0);
    theme.paintRoundedBox(&painter, outer, outer.height() / 2, theme.colors().surface, theme.colors().line, 1);

    // At rest the flag decides and not the animation's value, so the pill is right even before the
    // first slide.
    const qreal t = m_slide.state() == QAbstractAnimation::Running ? m_slide.currentValue().toReal()
                                                                    : (m_mostRead ? 1.0 : 0.0);
    const QRectF a = segmentRect(0);
    const QRectF b = segmentRect(1);
    // Position and width are blended together, since the segments can differ in width. With widths
    // 60 and 80 and t = 0.5, the pill starts at 33 and is 70 wide.
    const QRectF pill(a.left() + (b.left() - a.left()) * t, a.top(), a.width() + (b.width() - a.width()) * t,
                      a.height());
    painter.setPen(Qt::NoPen);
    painter.setBrush(display::brandBlue());
    painter.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);

    for (int i = 0; i < 2; ++i) {
        const QRectF seg = segmentRect(i);
        // The label colours switch at once while the pill is still on its way.
        const bool selected = (i == 1) == m_mostRead;
        TextPainter text = labelText(i, selected);
        text.setAlignment(Qt::AlignHCenter);
        text.paint(&painter, seg, Qt::AlignVCenter);
    }
}

void SortToggle::mousePressEvent(QMouseEvent *event)
{
    // A press with another button clears an earlier one, so the release that follows chooses
    // nothing.
    m_pressed = -1;
    if (event->button() == Qt::LeftButton) {
        for (int i = 0; i < 2; ++i) {
            // Grown by the inset, the segments cover the rim too. They then overlap by 6 pixels at
            // the seam, where the second wins because the loop reaches it last.
            if (segmentRect(i).adjusted(-kToggleInset, -kToggleInset, kToggleInset, kToggleInset)
                    .contains(event->position()))
                m_pressed = i;
        }
    }
    // Accepting the press makes this widget receive the matching release and keeps the press from
    // the parent.
    event->accept();
}

void SortToggle::mouseReleaseEvent(QMouseEvent *event)
{
    // Taken and cleared first, so each return below leaves no press behind.
    const int pressed = m_pressed;
    m_pressed = -1;
    if (pressed < 0 || event->button() != Qt::LeftButton)
        return;
    // The release must fall on the segment that was pressed; sliding off to the other one cancels
    // the click. A click on the segment already chosen is still reported.
    if (!segmentRect(pressed).adjusted(-kToggleInset, -kToggleInset, kToggleInset, kToggleInset)
             .contains(event->position()))
        return;
    // The state decides; the toggle follows when the screen refreshes.
    if (m_onChoose)
        m_onChoose(pressed == 1);
}

void SortToggle::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange) {
        updateGeometry();
        update();
    }
    QWidget::changeEvent(event);
}

// ---- CategoryStrip ----

namespace {
constexpr qreal kItemPad = 12;
constexpr qreal kBarWidth = 18;
constexpr qreal kBarHeight = 3;
} // namespace

CategoryStrip::CategoryStrip(QList<NewsCategory> categories, std::function<void(NewsCategory)> onSelect,
                             std::chrono::milliseconds underline, QWidget *parent)
    : SidewaysStrip(parent), m_categories(std::move(categories)), m_onSelect(std::move(onSelect))
{
    setFixedHeight(stripHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // One animation from 0 to 1 drives two bars, the growing one and the shrinking one.
    m_underline.setDuration(int(std::max<qint64>(0, underline.count())));
    m_underline.setEasingCurve(QEasingCurve::OutCubic);
    m_underline.setStartValue(0.0);
    m_underline.setEndValue(1.0);
    connect(&m_underline, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    if (ThemeController *theme = ThemeController::instance())
        connect(theme, &ThemeController::themeChanged, this, [this] {
            // Label sizes decide the content width, so the current offset is handed to setOffset()
            // again after changes that can affect them.
            setOffset(scrollOffset());
            updateGeometry();
            update();
        });
}

void CategoryStrip::setLabels(const QStringList &labels)
{
    if (labels == m_labels)
        return;
    m_labels = labels;
    updateGeometry();
    setOffset(scrollOffset());
    update();
}

void CategoryStrip::setSelected(NewsCategory category)
{
    if (category == m_selected)
        return;
    // Only one earlier category is remembered. If the selection changes again midway, the bar of
    // the category before that vanishes at once.
    m_previous = m_selected;
    m_selected = category;
    m_underline.stop();
    if (m_underline.duration() > 0 && isVisible())
        m_underline.start();
    else
        m_underline.setCurrentTime(m_underline.duration());
    // The selected label is larger and bolder, so the content width changes with the selection.
    // This has to follow the assignment above, which label() reads.
    setOffset(scrollOffset());
    update();
}

TextPainter CategoryStrip::label(int index) const
{
    const AppTheme &theme = display::theme();
    const bool selected = m_categories.at(index) == m_selected;
    // With fewer labels than categories, the remaining entries show the category's own name.
    const QString text = index < m_labels.size() ? m_labels.at(index) : m_categories.at(index).name();
    if (selected)
        return TextPainter(text, display::styleAt(TextRole::TitleSmall, 16, QFont::Bold, 1.2, display::strongText(theme)));
    return TextPainter(text, display::styleAt(TextRole::TitleSmall, 14, QFont::Medium, 1.2, display::grey(theme)));
}

qreal CategoryStrip::itemWidth(int index) const
{
    // A label 40.3 wide is rounded up to 41 and padded by 12 on both sides, which makes 65.
    return std::ceil(display::lineWidth(label(index))) + 2 * kItemPad;
}

qreal CategoryStrip::contentWidth() const
{
    qreal width = 0;
    for (int i = 0; i < m_categories.size(); ++i)
        width += itemWidth(i) + (i > 0 ? spacing : 0);
    return width;
}

QRectF CategoryStrip::itemRect(int index) const
{
    // In widget coordinates: the scroll offset is already taken off, so entries scrolled out to
    // the left have negative positions. The widths before the entry are summed on each call.
    qreal x = -scrollOffset();
    for (int i = 0; i < index; ++i)
        x += itemWidth(i) + spacing;
    return QRectF(x, 0, itemWidth(index), stripHeight);
}

qreal CategoryStrip::underlineWidth(int index) const
{
    const NewsCategory category = m_categories.at(index);
    // At t = 0.25 the new bar is 4.5 wide and the old one 13.5. At rest t is 1, which leaves the
    // full 18 under the selected entry and nothing under the previous one.
    const qreal t = m_underline.state() == QAbstractAnimation::Running ? m_underline.currentValue().toReal() : 1.0;
    if (category == m_selected)
        return kBarWidth * t;
    if (category == m_previous && m_previous != m_selected)
        return kBarWidth * (1 - t);
    return 0;
}

QSize CategoryStrip::sizeHint() const
{
    return QSize(int(std::ceil(contentWidth())), stripHeight);
}

QSize CategoryStrip::minimumSizeHint() const
{
    return QSize(60, stripHeight);
}

void CategoryStrip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppTheme &theme = display::theme();
    for (int i = 0; i < m_categories.size(); ++i) {
        const QRectF item = itemRect(i);
        // Entries wholly outside the strip aren't painted, but itemRect() still counts their
        // widths.
        if (item.right() < 0 || item.left() > width())
            continue;
        if (i == hoveredEntry() && m_categories.at(i) != m_selected) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(display::withAlpha(display::brandBlue(), theme.isDark() ? 0.14 : 0.06));
            painter.drawRoundedRect(item.adjusted(0, 6, 0, -6), 12, 12);
        }
        TextPainter text = label(i);
        text.setAlignment(Qt::AlignHCenter);
        text.paint(&painter, item.adjusted(0, 0, 0, -6), Qt::AlignVCenter);
        const qreal bar = underlineWidth(i);
        // Slivers at the very start or end of the animation are left out.
        if (bar > 0.5) {
            // Built around the entry's centre, so the bar grows and shrinks evenly on both sides.
            // It lies from 9 to 6 above the bottom edge, just under the area given to the label.
            const QRectF barRect(item.center().x() - bar / 2, item.bottom() - 9, bar, kBarHeight);
            painter.setPen(Qt::NoPen);
            painter.setBrush(display::brandBlue());
            painter.drawRoundedRect(barRect, kBarHeight / 2, kBarHeight / 2);
        }
    }

    // Painted last, so that the fades lie over the labels and bars at the edges.
    paintEdgeFades(&painter, 40);
}

// The index must be that of a category, as QList::at() demands. The selection isn't touched here,
// and a tap on the selected entry is reported too.
void CategoryStrip::entryTapped(int index)
{
    if (m_onSelect)
        m_onSelect(m_categories.at(index));
}

void CategoryStrip::resizeEvent(QResizeEvent *event)
{
    // The visible width has changed while the content has not, so the offset is set again for the
    // new width.
    setOffset(scrollOffset());
    QWidget::resizeEvent(event);
}

void CategoryStrip::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange) {
        setOffset(scrollOffset());
        updateGeometry();
        update();
    }
    QWidget::changeEvent(event);
}
