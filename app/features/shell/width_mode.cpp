/*
 * Measures a widget's top-level window, giving 0 for a null widget.
 */
#include "width_mode.h"

#include <QWidget>

int windowLogicalWidth(const QWidget *widget) {
    if (!widget)
        return 0;
    const QWidget *top = widget->window();
    return top ? top->width() : 0;
}
