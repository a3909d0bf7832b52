#pragma once

#include "tappable_widget.h"

#include <QColor>
#include <QString>

#include <functional>

// A round, softly filled icon button. A tap anywhere on the circle runs `onTap`; without one the button is
// inert. The tooltip, when given, shows on hover.
class SoftIconButton : public TappableWidget {
    Q_OBJECT
public:
    struct Spec {
        QString icon;         // Material Symbols name
        qreal size = 40;      // diameter; callers use 34, 38, 40 and 42
        QString tooltip;      // empty: no hover text
        QColor color;         // invalid: the theme's strong text colour
        bool filledIcon = false;
    };

    explicit SoftIconButton(Spec spec, std::function<void()> onTap = {}, QWidget *parent = nullptr);

    const Spec &spec() const { return m_spec; }
    QSize sizeHint() const override;

protected:
    bool hitTest(const QPointF &position) const override;
    void paintEvent(QPaintEvent *event) override;
    void onTap() override;

private:
    Spec m_spec;
    std::function<void()> m_onTap;
};
