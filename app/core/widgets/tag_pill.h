#pragma once

#include "tappable_widget.h"

#include <QColor>
#include <QString>

#include <functional>

class QPainter;

// A fully rounded pill with an optional small leading icon and a label. Filled: solid `color`, white
// text. Otherwise a tint of `color` with a faint border, and the text in `color` (pale on the dark
// theme). With `onTap` the whole pill runs it; without, it is inert. The label is shown as plain text.
class TagPill : public TappableWidget {
    Q_OBJECT
public:
    struct Spec {
        QString label;
        QColor color;
        bool filled = false;
        QString icon; // Material Symbols name; empty: none
    };

    explicit TagPill(Spec spec, std::function<void()> onTap = {}, QWidget *parent = nullptr);

    const Spec &spec() const { return m_spec; }

    // The pill's size for a spec under the current theme.
    static QSizeF measure(const Spec &spec);
    // Paints a pill with its top-left corner at `topLeft`; returns the rectangle it took.
    static QRectF paint(QPainter *painter, const QPointF &topLeft, const Spec &spec);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void onTap() override;

private:
    Spec m_spec;
    std::function<void()> m_onTap;
};
