/*
 * Draws one text through a TextPainter and keeps the widget's size rules in step with what that
 * painter measures. Restyling runs once during construction and again on theme, palette or font
 * changes, each time fetching a style from the source and asking the layout to measure anew. The
 * size hints, the height for a width and the painting all use the same painter, so the room asked
 * for belongs to the text that is drawn.
 */
#include "painted_text.h"

#include "core/widgets/theme_controller.h"

#include <QEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

PaintedText::PaintedText(StyleSource style, int maxLines, QWidget *parent)
    : PaintedText(std::move(style), Options{maxLines}, parent)
{
}

PaintedText::PaintedText(StyleSource style, Options options, QWidget *parent)
    : QWidget(parent), m_style(std::move(style)), m_options(options)
{
    // Must come before the painter's limit and the size policy are set: both read maxLines, and a
    // held line may not wrap.
    if (m_options.holdToLine)
        m_options.maxLines = 1;
    m_painter.setMaxLines(m_options.maxLines);
    QSizePolicy policy(QSizePolicy::Preferred, m_options.holdToLine ? QSizePolicy::Fixed : QSizePolicy::Preferred);
    policy.setHeightForWidth(m_options.maxLines != 1);
    setSizePolicy(policy);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    restyle();
    if (ThemeController *theme = ThemeController::instance())
        connect(theme, &ThemeController::themeChanged, this, [this] { restyle(); });
}

void PaintedText::setText(const QString &text)
{
    if (text == m_painter.text())
        return;
    m_painter.setText(text);
    setAccessibleName(text);
    updateGeometry();
    update();
}

void PaintedText::setAlignment(Qt::Alignment alignment)
{
    m_painter.setAlignment(alignment);
    update();
}

void PaintedText::restyle()
{
    // With an empty style source the painter keeps the style it has.
    if (m_style)
        m_painter.setStyle(m_style());
    if (m_options.holdToLine)
        setFixedHeight(int(std::ceil(m_painter.lineHeightPx())));
    updateGeometry();
    update();
}

int PaintedText::heightForWidth(int width) const
{
    return int(std::ceil(m_painter.heightForWidth(std::max(1, width))));
}

QSize PaintedText::sizeHint() const
{
    const qreal natural = m_painter.naturalWidth();
    if (m_options.holdToLine)
        return QSize(int(std::ceil(natural)), int(std::ceil(m_painter.lineHeightPx())));
    const qreal height =
        m_options.maxLines == 1 ? m_painter.lineHeightPx() : m_painter.heightForWidth(std::max(1.0, natural));
    // A natural width of 80.2 gives 82 here, but 81 for a held line above.
    return QSize(int(std::ceil(natural)) + 1, int(std::ceil(height)));
}

QSize PaintedText::minimumSizeHint() const
{
    const int minimumWidth = m_options.holdToLine ? 0 : 24;
    if (m_options.maxLines == 1)
        return QSize(minimumWidth, int(std::ceil(m_painter.lineHeightPx())));
    // Reached only by wrapping text, so the width is 24 here: holdToLine has already forced
    // maxLines to 1.
    return QSize(minimumWidth, heightForWidth(minimumWidth));
}

void PaintedText::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    m_painter.paint(&painter, QRectF(rect()), m_options.verticalAlignment);
}

void PaintedText::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange)
        restyle();
    QWidget::changeEvent(event);
}
