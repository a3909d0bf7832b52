#pragma once

#include "core/theme/app_theme.h"

#include <QColor>
#include <QPointer>
#include <QPushButton>
#include <QString>

class OverlayEntry;
class QLineEdit;
class QVariantAnimation;
struct OverlayOptions;

namespace accountsheet {

// Opens `content` as a bottom sheet over the window of `context`; deletes it and returns nullptr when that
// window has no overlay host.
OverlayEntry *openSheet(QWidget *context, QWidget *content, const OverlayOptions &options);

// Whether the sheet or dialog behind `entry` is still open: the question every step after an awaited
// request asks first.
inline bool isOpen(const QPointer<OverlayEntry> &entry);

// A text input for secrets the reader types (passwords, one-time codes): nothing the reader types is kept
// by the input method's history or offered for prediction.
void markSensitive(QLineEdit *input);

} // namespace accountsheet

// The filled button of the account sheets: its label, optionally followed by a forward arrow, or a turning
// ring in place of the label while busy. Disabled it keeps its colour, faded.
class SheetButton : public QPushButton {
    Q_OBJECT
public:
    SheetButton(const QString &objectName, QColor fill, bool arrow, QWidget *parent);

    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }
    void setFill(QColor fill);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_fill;
    bool m_arrow;
    bool m_busy = false;
    QVariantAnimation *m_spin;
    qreal m_angle = 0;
};

#include "core/widgets/overlay_host.h"

inline bool accountsheet::isOpen(const QPointer<OverlayEntry> &entry) {
    return entry && entry->isOpen();
}
