/*
 * Draws the one-pixel divider line and builds the frameless, see-through scroll areas that the
 * shell's panels share.
 */
#include "shell_parts.h"

#include <QPainter>
#include <QScrollArea>

namespace shell {

// Only the thickness is fixed; the length is left to the layout.
Hairline::Hairline(Qt::Orientation orientation, QWidget *parent) : QWidget(parent) {
    if (orientation == Qt::Horizontal)
        setFixedHeight(1);
    else
        setFixedWidth(1);
}

void Hairline::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), theme().dividerColor());
}

// A scroll area that shows its widget on the panel's own background.
QScrollArea *bareScrollArea(QWidget *parent, Qt::Orientation orientation) {
    auto *scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    if (orientation == Qt::Vertical) {
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    } else {
        // A sideways strip hides both bars, while a vertical area keeps its upright bar for when
        // the content is too tall.
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    return scroll;
}

} // namespace shell
