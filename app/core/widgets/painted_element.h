#pragma once

#include <QWidget>

class QPainter;

// The base of the small display elements painted from the theme (badges, headings, notes): it measures
// again when the type scale changes (the application font carries it) and repaints when the palette
// does, and hands the element an antialiased painter. Elements that act are TappableWidgets instead.
class PaintedElement : public QWidget {
public:
    explicit PaintedElement(QWidget *parent = nullptr);

protected:
    virtual void paint(QPainter &painter) = 0;

    void paintEvent(QPaintEvent *event) final;
    void changeEvent(QEvent *event) override;
};
