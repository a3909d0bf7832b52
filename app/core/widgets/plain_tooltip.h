#pragma once

#include <QString>

class QWidget;

// Qt shows a tooltip that looks like markup as HTML, and an <img> in it is loaded from wherever its address
// points, local files and devices included. Every tooltip goes through these, so a title, a link or a name
// from the backend or the reader shows as the characters it is.
QString plainToolTip(const QString &text);
void setPlainToolTip(QWidget *widget, const QString &text);
