#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <QRectF>

class QPainter;

// A shadow cast by a rounded box, in logical pixels. `blurRadius` follows the usual design-tool
// convention (a Gaussian of sigma = 0.57735 * blurRadius + 0.5), so values read as in a mock-up.
struct BoxShadow {
    QPointF offset;
    qreal blurRadius = 0;
    qreal spreadRadius = 0;
    QColor color;

    friend bool operator==(const BoxShadow &, const BoxShadow &) = default;
};

// Paints `shadows` for a box of `rect` with corners of `radius`, in order, beneath whatever is
// painted next. Blurred edges are rendered once per (radius, blur, colour, device pixel ratio)
// and cached, so cards of any size cost a few image blits per paint.
void paintBoxShadows(QPainter *painter, const QRectF &rect, qreal radius, const QList<BoxShadow> &shadows);
void paintBoxShadow(QPainter *painter, const QRectF &rect, qreal radius, const BoxShadow &shadow);
