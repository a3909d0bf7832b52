#include "plain_tooltip.h"

#include <QTextDocument>
#include <QWidget>

QString plainToolTip(const QString &text) {
    // Text that cannot pass for markup stays as it is, so it keeps the one-line look of a plain tooltip.
    if (!Qt::mightBeRichText(text))
        return text;
    return Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
}

void setPlainToolTip(QWidget *widget, const QString &text) {
    widget->setToolTip(plainToolTip(text));
}
