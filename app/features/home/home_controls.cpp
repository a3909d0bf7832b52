#include "home_controls.h"

#include "core/widgets/display_context.h"
#include "core/widgets/theme_controller.h"

#include <QEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

// ---- SortToggle ----

namespace {
constexpr qreal kToggleHeight = 36;
constexpr qreal kToggleInset = 3;
constexpr qreal kSegmentPad = 14;
} // namespace

SortToggle::SortToggle(std::function<void(bool)> onChoose, std::chrono::milliseconds slide, QWidget *parent)
    : QWidget(parent), m_onChoose(std::move(onChoose))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    m_slide.setDuration(int(std::max<qint64>(0, slide.count())));
    m_slide.setEasingCurve(QEasingCurve::InOutCubic);
    m_slide.setStartValue(0.0);
    m_slide.setEndValue(0.0);
    connect(&m_slide, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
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
    updateGeometry();
    update();
}

void SortToggle::setMostRead(bool mostRead)
{
    if (mostRead == m_mostRead)
        return;
    m_mostRead = mostRead;
    const qreal from = m_slide.state() == QAbstractAnimation::Running ? m_slide.currentValue().toReal()
                                                                       : (mostRead ? 0.0 : 1.0);
    m_slide.stop();
    m_slide.setStartValue(from);
    m_slide.setEndValue(mostRead ? 1.0 : 0.0);
    if (m_slide.duration() > 0 && isVisible())
        m_slide.start();
    else
        m_slide.setCurrentTime(m_slide.duration());
    update();
}

TextPainter SortToggle::label(int index, bool selected) const
{
    const AppTheme &theme = display::theme();
    const QColor color = selected ? QColor(Qt::white) : display::grey(theme);
    return TextPainter(m_labels[index], display::styleAt(TextRole::LabelLarge, 12.5, QFont::DemiBold, 1.2, color));
}

qreal SortToggle::segmentWidth(int index) const
{
    return std::ceil(display::lineWidth(label(index, true))) + 2 * kSegmentPad;
}

QRectF SortToggle::segmentRect(int index) const
{
    const qreal h = kToggleHeight - 2 * kToggleInset;
    const qreal x0 = kToggleInset;
    if (index == 0)
        return QRectF(x0, kToggleInset, segmentWidth(0), h);
    return QRectF(x0 + segmentWidth(0), kToggleInset, segmentWidth(1), h);
}

QSize SortToggle::sizeHint() const
{
    return QSize(int(std::ceil(segmentWidth(0) + segmentWidth(1) + 2 * kToggleInset)), int(kToggleHeight));
}

void SortToggle::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppTheme &theme = display::theme();
    const QRectF outer(0.5, 0.5, width() - 1.0, kToggleHeight - 1.0);
    theme.paintRoundedBox(&painter, outer, outer.height() / 2, theme.colors().surface, theme.colors().line, 1);

    const qreal t = m_slide.state() == QAbstractAnimation::Running ? m_slide.currentValue().toReal()
                                                                    : (m_mostRead ? 1.0 : 0.0);
    const QRectF a = segmentRect(0);
    const QRectF b = segmentRect(1);
    const QRectF pill(a.left() + (b.left() - a.left()) * t, a.top(), a.width() + (b.width() - a.width()) * t,
                      a.height());
    painter.setPen(Qt::NoPen);
    painter.setBrush(display::brandBlue());
    painter.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);

    for (int i = 0; i < 2; ++i) {
        const QRectF seg = segmentRect(i);
        const bool selected = (i == 1) == m_mostRead;
        TextPainter text = label(i, selected);
        text.setAlignment(Qt::AlignHCenter);
        text.paint(&painter, seg, Qt::AlignVCenter);
    }
}

void SortToggle::mousePressEvent(QMouseEvent *event)
{
    m_pressed = -1;
    if (event->button() == Qt::LeftButton) {
        for (int i = 0; i < 2; ++i) {
            if (segmentRect(i).adjusted(-kToggleInset, -kToggleInset, kToggleInset, kToggleInset)
                    .contains(event->position()))
                m_pressed = i;
        }
    }
    event->accept();
}

void SortToggle::mouseReleaseEvent(QMouseEvent *event)
{
    const int pressed = m_pressed;
    m_pressed = -1;
    if (pressed < 0 || event->button() != Qt::LeftButton)
        return;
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
constexpr qreal kDragThreshold = 6;
} // namespace

CategoryStrip::CategoryStrip(QList<NewsCategory> categories, std::function<void(NewsCategory)> onSelect,
                             std::chrono::milliseconds underline, QWidget *parent)
    : QWidget(parent), m_categories(std::move(categories)), m_onSelect(std::move(onSelect))
{
    setFixedHeight(stripHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMouseTracking(true);
    m_underline.setDuration(int(std::max<qint64>(0, underline.count())));
    m_underline.setEasingCurve(QEasingCurve::OutCubic);
    m_underline.setStartValue(0.0);
    m_underline.setEndValue(1.0);
    connect(&m_underline, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    if (ThemeController *theme = ThemeController::instance())
        connect(theme, &ThemeController::themeChanged, this, [this] {
            setOffset(m_offset);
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
    setOffset(m_offset);
    update();
}

void CategoryStrip::setSelected(NewsCategory category)
{
    if (category == m_selected)
        return;
    m_previous = m_selected;
    m_selected = category;
    m_underline.stop();
    if (m_underline.duration() > 0 && isVisible())
        m_underline.start();
    else
        m_underline.setCurrentTime(m_underline.duration());
    setOffset(m_offset);
    update();
}

TextPainter CategoryStrip::label(int index) const
{
    const AppTheme &theme = display::theme();
    const bool selected = m_categories.at(index) == m_selected;
    const QString text = index < m_labels.size() ? m_labels.at(index) : m_categories.at(index).name();
    if (selected)
        return TextPainter(text, display::styleAt(TextRole::TitleSmall, 16, QFont::Bold, 1.2, display::strongText(theme)));
    return TextPainter(text, display::styleAt(TextRole::TitleSmall, 14, QFont::Medium, 1.2, display::grey(theme)));
}

qreal CategoryStrip::itemWidth(int index) const
{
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
    qreal x = -m_offset;
    for (int i = 0; i < index; ++i)
        x += itemWidth(i) + spacing;
    return QRectF(x, 0, itemWidth(index), stripHeight);
}

qreal CategoryStrip::underlineWidth(int index) const
{
    const NewsCategory category = m_categories.at(index);
    const qreal t = m_underline.state() == QAbstractAnimation::Running ? m_underline.currentValue().toReal() : 1.0;
    if (category == m_selected)
        return kBarWidth * t;
    if (category == m_previous && m_previous != m_selected)
        return kBarWidth * (1 - t);
    return 0;
}

int CategoryStrip::indexAt(const QPointF &position) const
{
    for (int i = 0; i < m_categories.size(); ++i) {
        if (itemRect(i).contains(position))
            return i;
    }
    return -1;
}

void CategoryStrip::setOffset(qreal offset)
{
    const qreal maxOffset = std::max<qreal>(0, contentWidth() - width());
    const qreal clamped = std::clamp<qreal>(offset, 0, maxOffset);
    if (clamped == m_offset)
        return;
    m_offset = clamped;
    update();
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
        if (item.right() < 0 || item.left() > width())
            continue;
        if (i == m_hovered && m_categories.at(i) != m_selected) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(display::withAlpha(display::brandBlue(), theme.isDark() ? 0.14 : 0.06));
            painter.drawRoundedRect(item.adjusted(0, 6, 0, -6), 12, 12);
        }
        TextPainter text = label(i);
        text.setAlignment(Qt::AlignHCenter);
        text.paint(&painter, item.adjusted(0, 0, 0, -6), Qt::AlignVCenter);
        const qreal bar = underlineWidth(i);
        if (bar > 0.5) {
            const QRectF barRect(item.center().x() - bar / 2, item.bottom() - 9, bar, kBarHeight);
            painter.setPen(Qt::NoPen);
            painter.setBrush(display::brandBlue());
            painter.drawRoundedRect(barRect, kBarHeight / 2, kBarHeight / 2);
        }
    }

    // Entries cut off at an edge fade out there, so the strip reads as one that goes on.
    const qreal maxOffset = std::max<qreal>(0, contentWidth() - width());
    const QColor background = theme.scaffoldBackground();
    QColor clear = background;
    clear.setAlpha(0);
    constexpr qreal fade = 40;
    if (m_offset < maxOffset - 0.5) {
        QLinearGradient gradient(width() - fade, 0, width(), 0);
        gradient.setColorAt(0, clear);
        gradient.setColorAt(1, background);
        painter.fillRect(QRectF(width() - fade, 0, fade, height()), gradient);
    }
    if (m_offset > 0.5) {
        QLinearGradient gradient(0, 0, fade, 0);
        gradient.setColorAt(0, background);
        gradient.setColorAt(1, clear);
        painter.fillRect(QRectF(0, 0, fade, height()), gradient);
    }
}

void CategoryStrip::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressed = indexAt(event->position());
    m_pressPos = event->position();
    m_pressOffset = m_offset;
    m_dragging = false;
    event->accept();
}

void CategoryStrip::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() & Qt::LeftButton) {
        const qreal dx = event->position().x() - m_pressPos.x();
        if (!m_dragging && std::abs(dx) > kDragThreshold && contentWidth() > width())
            m_dragging = true;
        if (m_dragging)
            setOffset(m_pressOffset - dx);
        return;
    }
    const int hovered = indexAt(event->position());
    if (hovered != m_hovered) {
        m_hovered = hovered;
        setCursor(hovered >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
        update();
    }
}

void CategoryStrip::mouseReleaseEvent(QMouseEvent *event)
{
    const int pressed = m_pressed;
    const bool dragged = m_dragging;
    m_pressed = -1;
    m_dragging = false;
    if (event->button() != Qt::LeftButton || dragged || pressed < 0)
        return;
    if (indexAt(event->position()) == pressed && m_onSelect)
        m_onSelect(m_categories.at(pressed));
}

void CategoryStrip::wheelEvent(QWheelEvent *event)
{
    // Sideways turns (or Shift with an upright wheel) scroll the strip; anything else is the page's.
    int delta = event->angleDelta().x();
    if (delta == 0 && (event->modifiers() & Qt::ShiftModifier))
        delta = event->angleDelta().y();
    const qreal before = m_offset;
    if (delta != 0)
        setOffset(m_offset - delta / 2.0);
    if (m_offset != before)
        event->accept();
    else
        event->ignore();
}

void CategoryStrip::resizeEvent(QResizeEvent *event)
{
    setOffset(m_offset);
    QWidget::resizeEvent(event);
}

void CategoryStrip::leaveEvent(QEvent *event)
{
    if (m_hovered >= 0) {
        m_hovered = -1;
        update();
    }
    QWidget::leaveEvent(event);
}

void CategoryStrip::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange) {
        setOffset(m_offset);
        updateGeometry();
        update();
    }
    QWidget::changeEvent(event);
}
