/*
 * Stacks widgets in a vertical layout whose margins equal the padding, and paints the theme's
 * rounded box behind them.
 */
#include "section_card.h"

#include "display_context.h"

#include <QPainter>
#include <QVBoxLayout>

SectionCard::SectionCard(int padding, QWidget *parent)
    : QWidget(parent), m_layout(new QVBoxLayout(this)), m_padding(padding)
{
    m_layout->setContentsMargins(padding, padding, padding, padding);
    m_layout->setSpacing(10);
}

void SectionCard::addWidget(QWidget *widget, int stretch)
{
    m_layout->addWidget(widget, stretch);
}

void SectionCard::paintEvent(QPaintEvent *)
{
    // Fetched at each paint: the card keeps no colours of its own.
    const AppTheme &theme = display::theme();
    QPainter painter(this);
    theme.paintRoundedBox(&painter, QRectF(rect()), radius, theme.card().color, theme.colors().line, 1);
}
