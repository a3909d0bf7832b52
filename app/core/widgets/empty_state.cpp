/*
 * Stacks a disc with an icon, a title, an optional body and an optional button in one centred
 * column, painting all but the button, which is a real child widget. layout() is the single source
 * of positions: the height queries, the resize handler and the painting each call it with a width,
 * so they agree as long as they go through it. Text painters are built anew for each measurement
 * and each painting, and so follow the theme in force.
 */
#include "empty_state.h"

#include "display_context.h"
#include "icons.h"
#include "text_painter.h"

#include <QEvent>
#include <QPainter>
#include <QPushButton>

#include <algorithm>
#include <cmath>

namespace {

constexpr qreal kDisc = 72;
constexpr qreal kIcon = 34;
constexpr qreal kMaxTextWidth = 420;
constexpr qreal kButtonHeight = 42;

TextPainter titlePainter(const QString &text)
{
    const AppTheme &theme = display::theme();
    TextPainter title(text, theme.textStyle(TextRole::TitleLarge));
    title.setColor(display::strongText(theme));
    title.setAlignment(Qt::AlignHCenter);
    return title;
}

TextPainter bodyPainter(const QString &text)
{
    const AppTheme &theme = display::theme();
    TextPainter body(text, theme.textStyle(TextRole::BodyMedium));
    body.setColor(display::grey(theme));
    body.setAlignment(Qt::AlignHCenter);
    return body;
}

} // namespace

EmptyState::EmptyState(Spec spec, std::function<void()> onAction, QWidget *parent)
    : QWidget(parent), m_spec(std::move(spec)), m_onAction(std::move(onAction))
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAccessibleName(m_spec.title);
    if (!m_spec.actionLabel.isEmpty()) {
        m_button = new QPushButton(m_spec.actionLabel, this);
        m_button->setCursor(Qt::PointingHandCursor);
        // An empty std::function throws when called, so without an action the button is disabled
        // and never connected.
        m_button->setEnabled(bool(m_onAction));
        if (m_onAction)
            connect(m_button, &QPushButton::clicked, this, [this] { m_onAction(); });
        styleButton();
    }
}

void EmptyState::styleButton()
{
    if (!m_button)
        return;
    const AppTheme &theme = display::theme();
    const QFont font = theme.font(TextRole::LabelLarge);
    m_button->setFont(font);
    // The arg() calls fill the lowest remaining place numbers first, so their order must follow
    // the numbering, not the position in the text. The radius is half the button's height, 21 px,
    // which rounds its ends fully. The disabled colours are written as HexArgb because plain
    // name() would drop their alpha.
    m_button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none;"
                                           " border-radius: %3px; padding: 0 22px; }"
                                           "QPushButton:hover { background: %2; }"
                                           "QPushButton:disabled { background: %4; color: %5; }")
                                .arg(display::brandBlue().name(), display::brandBlue().lighter(112).name())
                                .arg(int(kButtonHeight / 2))
                                .arg(display::withAlpha(display::brandBlue(), 0.35).name(QColor::HexArgb),
                                     display::withAlpha(Qt::white, 0.85).name(QColor::HexArgb)));
}

// Runs y down the column and adds each optional part's gap only together with that part, so a
// missing body or button leaves no hole. Absent parts keep a null rectangle.
EmptyState::Geometry EmptyState::layout(qreal width) const
{
    Geometry g;
    // Leaves 16 px at each side, up to 420 px of text: a width of 360 gives 328 from x = 16, and
    // 600 gives 420 from x = 90. The floor of 40 keeps the wrapping width positive in a very
    // narrow widget.
    const qreal textWidth = std::max<qreal>(40, std::min(width - 32, kMaxTextWidth));
    const qreal left = (width - textWidth) / 2;
    qreal y = 24;
    g.disc = QRectF((width - kDisc) / 2, y, kDisc, kDisc);
    y += kDisc + 18;
    const qreal titleHeight = titlePainter(m_spec.title).heightForWidth(textWidth);
    g.title = QRectF(left, y, textWidth, titleHeight);
    y += titleHeight;
    if (!m_spec.body.isEmpty()) {
        y += 8;
        const qreal bodyHeight = bodyPainter(m_spec.body).heightForWidth(textWidth);
        g.body = QRectF(left, y, textWidth, bodyHeight);
        y += bodyHeight;
    }
    if (m_button) {
        y += 20;
        const qreal buttonWidth = std::min<qreal>(textWidth, m_button->sizeHint().width() + 8);
        g.button = QRectF((width - buttonWidth) / 2, y, buttonWidth, kButtonHeight);
        y += kButtonHeight;
    }
    g.height = y + 24;
    return g;
}

int EmptyState::heightForWidth(int width) const
{
    // Rounded up so that a fractional text height does not cut into the bottom margin.
    return int(std::ceil(layout(width).height));
}

QSize EmptyState::sizeHint() const
{
    return QSize(360, heightForWidth(360));
}

QSize EmptyState::minimumSizeHint() const
{
    return QSize(200, heightForWidth(200));
}

void EmptyState::resizeEvent(QResizeEvent *event)
{
    // The button is placed here and not while painting, since moving a child during a paint event
    // would ask for further painting.
    if (m_button)
        m_button->setGeometry(layout(width()).button.toAlignedRect());
    QWidget::resizeEvent(event);
}

void EmptyState::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange) {
        // The style sheet holds fixed colour values, so it has to be written again to take on
        // another theme.
        styleButton();
        updateGeometry();
        update();
    }
    QWidget::changeEvent(event);
}

void EmptyState::paintEvent(QPaintEvent *)
{
    const Geometry g = layout(width());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(display::withAlpha(display::brandBlue(), display::theme().isDark() ? 0.18 : 0.1));
    painter.drawEllipse(g.disc);
    const QRectF icon(g.disc.center() - QPointF(kIcon / 2, kIcon / 2), QSizeF(kIcon, kIcon));
    Icons::paint(&painter, icon, m_spec.icon, display::brandBlue());
    titlePainter(m_spec.title).paint(&painter, g.title.topLeft(), g.title.width());
    if (!m_spec.body.isEmpty())
        bodyPainter(m_spec.body).paint(&painter, g.body.topLeft(), g.body.width());
}
