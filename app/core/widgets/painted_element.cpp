/*
 * Calls the subclass's paint() with a painter that lives for one paint event, and turns font
 * changes into a relayout request and palette changes into a repaint.
 */
#include "painted_element.h"

#include <QEvent>
#include <QPainter>

PaintedElement::PaintedElement(QWidget *parent) : QWidget(parent) {}

void PaintedElement::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paint(painter);
}

void PaintedElement::changeEvent(QEvent *event) {
    if (event->type() == QEvent::FontChange)
        updateGeometry();
    else if (event->type() == QEvent::PaletteChange)
        update();
    QWidget::changeEvent(event);
}
