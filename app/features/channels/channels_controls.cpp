#include "channels_controls.h"

#include "core/l10n/l10n.h"
#include "core/state/app_state.h"
#include "core/widgets/category_color.h"
#include "core/widgets/display_context.h"
#include "core/widgets/icons.h"
#include "core/widgets/overlay_host.h"
#include "core/widgets/theme_controller.h"

#include <QEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

constexpr qreal kIconGap = 6;
constexpr qreal kDragThreshold = 6;

// Widgets whose measures follow the type scale listen for a new theme as well as for palette changes.
void followTheme(QWidget *widget, std::function<void()> restyle)
{
    if (ThemeController *theme = ThemeController::instance())
        QObject::connect(theme, &ThemeController::themeChanged, widget, std::move(restyle));
}

bool isStyleChange(const QEvent *event)
{
    return event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange;
}

} // namespace

// ---- ChannelText ----

ChannelText::ChannelText(StyleSource style, QWidget *parent) : QWidget(parent), m_style(std::move(style))
{
    m_painter.setMaxLines(1);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    restyle();
    followTheme(this, [this] { restyle(); });
}

void ChannelText::setText(const QString &text)
{
    if (text == m_painter.text())
        return;
    m_painter.setText(text);
    setAccessibleName(text);
    updateGeometry();
    update();
}

void ChannelText::restyle()
{
    m_painter.setStyle(m_style());
    m_painter.setMaxLines(1);
    setFixedHeight(int(std::ceil(m_painter.lineHeightPx())));
    updateGeometry();
    update();
}

QSize ChannelText::sizeHint() const
{
    return QSize(int(std::ceil(m_painter.naturalWidth())), int(std::ceil(m_painter.lineHeightPx())));
}

QSize ChannelText::minimumSizeHint() const
{
    return QSize(0, int(std::ceil(m_painter.lineHeightPx())));
}

void ChannelText::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    m_painter.paint(&painter, QRectF(rect()), Qt::AlignVCenter);
}

void ChannelText::changeEvent(QEvent *event)
{
    if (isStyleChange(event))
        restyle();
    QWidget::changeEvent(event);
}

// ---- ChipStrip ----

ChipStrip::ChipStrip(Look look, std::function<void(int)> onSelect, QWidget *parent)
    : QWidget(parent), m_look(look), m_onSelect(std::move(onSelect))
{
    m_look.radius = std::min<qreal>(m_look.radius, m_look.height / 2.0);
    setFixedHeight(m_look.height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMouseTracking(true);
    followTheme(this, [this] { relayout(); });
}

void ChipStrip::setChips(const QList<Chip> &chips)
{
    const bool sameLabels =
        chips.size() == m_chips.size() &&
        std::equal(chips.begin(), chips.end(), m_chips.begin(), [](const Chip &a, const Chip &b) {
            return a.label == b.label && a.icon == b.icon && a.iconFilled == b.iconFilled && a.accent == b.accent &&
                   a.chosenFill == b.chosenFill;
        });
    if (sameLabels)
        return;
    m_chips = chips;
    if (m_selected >= m_chips.size())
        m_selected = -1;
    m_hovered = -1;
    m_pressed = -1;
    relayout();
}

void ChipStrip::setSelected(int index)
{
    if (index < 0 || index >= m_chips.size())
        index = -1;
    if (index == m_selected)
        return;
    m_selected = index;
    revealSelected();
    update();
}

void ChipStrip::relayout()
{
    m_texts.clear();
    m_widths.clear();
    const TextStyle style = display::styleAt(TextRole::LabelLarge, m_look.fontPx, QFont::Bold, 1.2);
    for (const Chip &chip : std::as_const(m_chips)) {
        TextPainter text(chip.label, style);
        text.setMaxLines(1);
        m_texts.push_back(text);
    }
    m_labelWidths.clear();
    m_cut.clear();
    for (int i = 0; i < m_chips.size(); ++i) {
        const qreal natural = std::ceil(display::lineWidth(m_texts[size_t(i)]));
        const bool cut = m_look.maxLabelWidth > 0 && natural > m_look.maxLabelWidth;
        m_labelWidths.push_back(cut ? m_look.maxLabelWidth : natural);
        m_cut.push_back(cut);
        qreal width = 2 * padding + labelWidth(i);
        if (m_look.iconPx > 0 && !m_chips.at(i).icon.isEmpty())
            width += m_look.iconPx + kIconGap;
        m_widths.push_back(std::ceil(width));
    }
    setAccessibleName([this] {
        QStringList labels;
        for (const Chip &chip : std::as_const(m_chips))
            labels.append(chip.label);
        return labels.join(QStringLiteral(", "));
    }());
    updateGeometry();
    setOffset(m_offset);
    update();
}

qreal ChipStrip::labelWidth(int index) const
{
    return m_labelWidths[size_t(index)];
}

QString ChipStrip::shownLabel(int index) const
{
    const TextPainter &text = m_texts[size_t(index)];
    return m_cut[size_t(index)] ? text.shownText(labelWidth(index)) : text.text();
}

qreal ChipStrip::contentWidth() const
{
    qreal width = 0;
    for (size_t i = 0; i < m_widths.size(); ++i)
        width += m_widths[i] + (i > 0 ? spacing : 0);
    return width;
}

QRectF ChipStrip::chipRect(int index) const
{
    qreal x = -m_offset;
    for (int i = 0; i < index; ++i)
        x += m_widths[size_t(i)] + spacing;
    return QRectF(x, 0, m_widths[size_t(index)], m_look.height);
}

int ChipStrip::indexAt(const QPointF &position) const
{
    for (int i = 0; i < count(); ++i) {
        if (chipRect(i).contains(position))
            return i;
    }
    return -1;
}

void ChipStrip::setOffset(qreal offset)
{
    const qreal maxOffset = std::max<qreal>(0, contentWidth() - width());
    const qreal clamped = std::clamp<qreal>(offset, 0, maxOffset);
    if (clamped == m_offset)
        return;
    m_offset = clamped;
    update();
}

void ChipStrip::revealSelected()
{
    if (m_selected < 0 || width() <= 0)
        return;
    const QRectF chip = chipRect(m_selected);
    if (chip.left() < 0)
        setOffset(m_offset + chip.left());
    else if (chip.right() > width())
        setOffset(m_offset + chip.right() - width());
}

QSize ChipStrip::sizeHint() const
{
    return QSize(int(std::ceil(contentWidth())), m_look.height);
}

QSize ChipStrip::minimumSizeHint() const
{
    return QSize(60, m_look.height);
}

void ChipStrip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppTheme &theme = display::theme();
    const QColor grey = display::grey(theme);
    for (int i = 0; i < count(); ++i) {
        const QRectF rect = chipRect(i);
        if (rect.right() < 0 || rect.left() > width())
            continue;
        const Chip &chip = m_chips.at(i);
        const bool chosen = i == m_selected;
        const QRectF box = rect.adjusted(0.5, 0.5, -0.5, -0.5);
        if (chosen)
            theme.paintRoundedBox(&painter, box, m_look.radius, chip.chosenFill);
        else
            theme.paintRoundedBox(&painter, box, m_look.radius, theme.colors().surface, theme.colors().line, 1);
        if (i == m_hovered && !chosen) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(display::withAlpha(display::brandBlue(), theme.isDark() ? 0.12 : 0.05));
            painter.drawRoundedRect(box, m_look.radius, m_look.radius);
        }

        qreal x = rect.left() + padding;
        if (m_look.iconPx > 0 && !chip.icon.isEmpty()) {
            const QColor iconColor = chosen ? QColor(Qt::white) : (chip.accent.isValid() ? chip.accent : grey);
            const QRectF icon(x, rect.center().y() - m_look.iconPx / 2, m_look.iconPx, m_look.iconPx);
            Icons::paint(&painter, icon, chip.icon, iconColor, chip.iconFilled);
            x += m_look.iconPx + kIconGap;
        }
        TextPainter &text = m_texts[size_t(i)];
        text.setColor(chosen ? QColor(Qt::white) : grey);
        // Whole labels are painted at the width they were measured at, so their layout is reused.
        if (m_cut[size_t(i)])
            text.paint(&painter, QRectF(x, rect.top(), labelWidth(i), rect.height()), Qt::AlignVCenter);
        else
            display::paintLine(&painter, text, x, rect);
    }

    // Chips cut off at an edge fade out there, so the strip reads as one that goes on.
    const qreal maxOffset = std::max<qreal>(0, contentWidth() - width());
    const QColor background = theme.scaffoldBackground();
    QColor clear = background;
    clear.setAlpha(0);
    constexpr qreal fade = 28;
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

void ChipStrip::mousePressEvent(QMouseEvent *event)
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

void ChipStrip::mouseMoveEvent(QMouseEvent *event)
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

void ChipStrip::mouseReleaseEvent(QMouseEvent *event)
{
    const int pressed = m_pressed;
    const bool dragged = m_dragging;
    m_pressed = -1;
    m_dragging = false;
    if (event->button() != Qt::LeftButton || dragged || pressed < 0)
        return;
    if (indexAt(event->position()) == pressed && m_onSelect)
        m_onSelect(pressed);
}

void ChipStrip::wheelEvent(QWheelEvent *event)
{
    int delta = event->angleDelta().x();
    if (delta == 0 && (event->modifiers() & Qt::ShiftModifier))
        delta = event->angleDelta().y();
    const qreal before = m_offset;
    if (delta != 0)
        setOffset(m_offset - delta / 2.0);
    // A sideways turn is the strip's even at its end, so it never reaches the page as an upright one.
    if (m_offset != before || event->angleDelta().x() != 0 || (event->modifiers() & Qt::ShiftModifier))
        event->accept();
    else
        event->ignore();
}

void ChipStrip::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    setOffset(m_offset);
    revealSelected();
}

void ChipStrip::leaveEvent(QEvent *event)
{
    if (m_hovered >= 0) {
        m_hovered = -1;
        update();
    }
    QWidget::leaveEvent(event);
}

void ChipStrip::changeEvent(QEvent *event)
{
    if (isStyleChange(event))
        relayout();
    QWidget::changeEvent(event);
}

// ---- SortPill ----

namespace {
constexpr qreal kPillHeight = 32;
constexpr qreal kPillInset = 3;
constexpr qreal kPillSegmentPad = 12;
} // namespace

SortPill::SortPill(std::function<void(bool)> onChoose, QWidget *parent) : QWidget(parent), m_onChoose(std::move(onChoose))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    followTheme(this, [this] {
        updateGeometry();
        update();
    });
}

void SortPill::setLabels(const QString &latest, const QString &popular)
{
    if (m_labels[0] == latest && m_labels[1] == popular)
        return;
    m_labels[0] = latest;
    m_labels[1] = popular;
    setAccessibleName(latest + QStringLiteral(" / ") + popular);
    updateGeometry();
    update();
}

void SortPill::setMostRead(bool mostRead)
{
    if (mostRead == m_mostRead)
        return;
    m_mostRead = mostRead;
    update();
}

TextPainter SortPill::text(int index) const
{
    const bool chosen = (index == 1) == m_mostRead;
    const QColor color = chosen ? QColor(Qt::white) : display::grey(display::theme());
    TextPainter text(m_labels[index], display::styleAt(TextRole::LabelMedium, 10, QFont::Bold, 1.2, color));
    text.setMaxLines(1);
    text.setAlignment(Qt::AlignHCenter);
    return text;
}

qreal SortPill::segmentWidth(int index) const
{
    return std::ceil(display::lineWidth(text(index))) + 2 * kPillSegmentPad;
}

QRectF SortPill::segmentRect(int index) const
{
    const qreal h = kPillHeight - 2 * kPillInset;
    if (index == 0)
        return QRectF(kPillInset, kPillInset, segmentWidth(0), h);
    return QRectF(kPillInset + segmentWidth(0), kPillInset, segmentWidth(1), h);
}

QSize SortPill::sizeHint() const
{
    return QSize(int(std::ceil(segmentWidth(0) + segmentWidth(1) + 2 * kPillInset)), int(kPillHeight));
}

void SortPill::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppTheme &theme = display::theme();
    const QRectF outer(0.5, 0.5, width() - 1.0, kPillHeight - 1.0);
    theme.paintRoundedBox(&painter, outer, outer.height() / 2, theme.colors().surface, theme.colors().line, 1);
    for (int i = 0; i < 2; ++i) {
        const QRectF segment = segmentRect(i);
        if ((i == 1) == m_mostRead) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(display::brandBlue());
            painter.drawRoundedRect(segment, segment.height() / 2, segment.height() / 2);
        }
        text(i).paint(&painter, segment, Qt::AlignVCenter);
    }
}

void SortPill::mousePressEvent(QMouseEvent *event)
{
    m_pressed = -1;
    if (event->button() == Qt::LeftButton) {
        for (int i = 0; i < 2; ++i) {
            if (segmentRect(i).adjusted(-kPillInset, -kPillInset, kPillInset, kPillInset).contains(event->position()))
                m_pressed = i;
        }
    }
    event->accept();
}

void SortPill::mouseReleaseEvent(QMouseEvent *event)
{
    const int pressed = m_pressed;
    m_pressed = -1;
    if (pressed < 0 || event->button() != Qt::LeftButton)
        return;
    if (!segmentRect(pressed).adjusted(-kPillInset, -kPillInset, kPillInset, kPillInset).contains(event->position()))
        return;
    if (m_onChoose)
        m_onChoose(pressed == 1);
}

void SortPill::changeEvent(QEvent *event)
{
    if (isStyleChange(event)) {
        updateGeometry();
        update();
    }
    QWidget::changeEvent(event);
}

// ---- ChannelHeading ----

namespace {
constexpr qreal kHeadingGap = 12;
constexpr qreal kCountGap = 10;
} // namespace

ChannelHeading::ChannelHeading(QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    restyle();
    followTheme(this, [this] { restyle(); });
}

void ChannelHeading::setChannel(NewsCategory category, const QString &title, int count)
{
    const QString countText = QString::number(count);
    if (category == m_category && title == m_title.text() && countText == m_count.text())
        return;
    m_category = category;
    m_title.setText(title);
    m_count.setText(countText);
    setAccessibleName(title + QLatin1Char(' ') + countText);
    updateGeometry();
    update();
}

void ChannelHeading::restyle()
{
    const AppTheme &theme = display::theme();
    m_title.setStyle(display::styleAt(TextRole::HeadlineSmall, 20, QFont::ExtraBold, 1.2, display::strongText(theme)));
    m_title.setMaxLines(1);
    m_count.setStyle(display::styleAt(TextRole::LabelLarge, 13, QFont::ExtraBold, 1.2, display::brandBlue()));
    m_count.setMaxLines(1);
    setFixedHeight(int(std::ceil(std::max<qreal>(squareSide, m_title.lineHeightPx()))));
    updateGeometry();
    update();
}

QSize ChannelHeading::sizeHint() const
{
    const qreal width = squareSide + kHeadingGap + std::ceil(m_title.naturalWidth()) + kCountGap +
                        std::ceil(m_count.naturalWidth());
    return QSize(int(std::ceil(width)), height());
}

QSize ChannelHeading::minimumSizeHint() const
{
    return QSize(int(squareSide + kHeadingGap + kCountGap + std::ceil(m_count.naturalWidth()) + 40), height());
}

void ChannelHeading::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor accent = categoryColor(m_category);
    const QRectF square(0, (height() - squareSide) / 2, squareSide, squareSide);
    painter.setPen(Qt::NoPen);
    painter.setBrush(display::withAlpha(accent, 0.10));
    painter.drawRoundedRect(square, 10, 10);
    const qreal icon = 17;
    Icons::paint(&painter, QRectF(square.center() - QPointF(icon / 2, icon / 2), QSizeF(icon, icon)), m_category.icon(),
                 accent, m_category.iconFilled());

    const qreal countWidth = std::ceil(m_count.naturalWidth()) + 1;
    const qreal left = square.right() + kHeadingGap;
    const qreal room = std::max<qreal>(0, width() - left - kCountGap - countWidth);
    const qreal titleWidth = std::min(room, std::ceil(m_title.naturalWidth()) + 1);
    m_title.paint(&painter, QRectF(left, 0, titleWidth, height()), Qt::AlignVCenter);
    m_count.paint(&painter, QRectF(left + titleWidth + kCountGap, 0, countWidth, height()), Qt::AlignVCenter);
}

void ChannelHeading::changeEvent(QEvent *event)
{
    if (isStyleChange(event))
        restyle();
    QWidget::changeEvent(event);
}

// ---- IconTextButton ----

namespace {
constexpr qreal kButtonHeight = 34;
constexpr qreal kButtonPad = 10;
constexpr qreal kButtonIcon = 17;
} // namespace

IconTextButton::IconTextButton(QString icon, std::function<void()> onTap, QWidget *parent)
    : TappableWidget(parent), m_icon(std::move(icon)), m_onTap(std::move(onTap))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    restyle();
    followTheme(this, [this] { restyle(); });
}

void IconTextButton::setText(const QString &text)
{
    if (text == m_text.text())
        return;
    m_text.setText(text);
    setAccessibleName(text);
    updateGeometry();
    update();
}

void IconTextButton::restyle()
{
    m_text.setStyle(display::styleAt(TextRole::LabelLarge, 12.5, QFont::Bold, 1.2, display::brandBlue()));
    m_text.setMaxLines(1);
    setFixedHeight(int(kButtonHeight));
    updateGeometry();
    update();
}

QSize IconTextButton::sizeHint() const
{
    const qreal width = 2 * kButtonPad + kButtonIcon + kIconGap + std::ceil(m_text.naturalWidth()) + 1;
    return QSize(int(std::ceil(width)), int(kButtonHeight));
}

void IconTextButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (isHovered() || isPressed()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(display::withAlpha(display::brandBlue(), isPressed() ? 0.14 : 0.08));
        painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    }
    if (showsFocus()) {
        painter.setPen(QPen(display::brandBlue(), 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    }
    const QRectF icon(kButtonPad, (height() - kButtonIcon) / 2, kButtonIcon, kButtonIcon);
    Icons::paint(&painter, icon, m_icon, display::brandBlue());
    m_text.paint(&painter, QRectF(icon.right() + kIconGap, 0, width() - icon.right() - kIconGap, height()),
                 Qt::AlignVCenter);
}

void IconTextButton::changeEvent(QEvent *event)
{
    if (isStyleChange(event))
        restyle();
    TappableWidget::changeEvent(event);
}

void IconTextButton::onTap()
{
    if (m_onTap)
        m_onTap();
}

// ---- The order sheet ----

namespace {

constexpr int kSheetRowHeight = 54;

class OrderRow : public TappableWidget {
public:
    OrderRow(const QString &name, QString icon, const QString &label, bool chosen, QWidget *parent)
        : TappableWidget(parent), m_icon(std::move(icon)), m_chosen(chosen)
    {
        setObjectName(name);
        setProperty("chosen", chosen);
        setAccessibleName(label);
        setFixedHeight(kSheetRowHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        m_label = TextPainter(label, display::styleAt(TextRole::TitleMedium, 15, QFont::DemiBold, 1.3,
                                                      display::strongText(display::theme())));
        m_label.setMaxLines(1);
    }

    bool chosen() const { return m_chosen; }
    QSize sizeHint() const override { return QSize(280, kSheetRowHeight); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const AppTheme &theme = display::theme();
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        if (isHovered() || isPressed() || showsFocus()) {
            painter.setPen(showsFocus() ? QPen(display::brandBlue(), 1.5) : Qt::NoPen);
            painter.setBrush(display::withAlpha(display::brandBlue(), isPressed() ? 0.10 : 0.05));
            painter.drawRoundedRect(box, 14, 14);
        }
        constexpr qreal icon = 22;
        constexpr qreal pad = 12;
        Icons::paint(&painter, QRectF(pad, (height() - icon) / 2, icon, icon), m_icon,
                     m_chosen ? display::brandBlue() : display::grey(theme));
        const qreal textLeft = pad + icon + 14;
        const qreal checkRoom = m_chosen ? icon + pad + 8 : pad;
        m_label.paint(&painter, QRectF(textLeft, 0, std::max<qreal>(0, width() - textLeft - checkRoom), height()),
                      Qt::AlignVCenter);
        if (m_chosen)
            Icons::paint(&painter, QRectF(width() - pad - icon, (height() - icon) / 2, icon, icon),
                         QStringLiteral("check"), display::brandBlue());
    }

private:
    QString m_icon;
    bool m_chosen;
    TextPainter m_label;
};

} // namespace

OverlayEntry *showChannelOrderSheet(QWidget *from, AppState &state)
{
    OverlayHost *host = OverlayHost::of(from);
    if (!host)
        return nullptr;
    const L10n l10n(state.language());
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("channelOrderSheet"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 4, 0, 8);
    column->setSpacing(4);
    const bool mostRead = state.mostRead();
    auto *latest = new OrderRow(QStringLiteral("orderLatest"), QStringLiteral("schedule"),
                                l10n.t(QStringLiteral("sortLatest")), !mostRead, content);
    auto *popular = new OrderRow(QStringLiteral("orderPopular"), QStringLiteral("local_fire_department"),
                                 l10n.t(QStringLiteral("sortPopular")), mostRead, content);
    column->addWidget(latest);
    column->addWidget(popular);

    OverlayEntry *entry = host->showSheet(content);
    QPointer<OverlayEntry> sheet(entry);
    AppState *target = &state;
    const auto choose = [sheet, target](bool value) {
        if (!sheet || !sheet->isOpen())
            return;
        // Closed first, so the notification reaches screens with no sheet left open.
        sheet->close();
        target->setMostRead(value);
    };
    QObject::connect(latest, &TappableWidget::tapped, entry, [choose] { choose(false); });
    QObject::connect(popular, &TappableWidget::tapped, entry, [choose] { choose(true); });
    return entry;
}
