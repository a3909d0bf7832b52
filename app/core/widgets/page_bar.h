#pragma once

#include "core/widgets/text_painter.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class SoftIconButton;

// The bar at the top of a page pushed over the shell: the back arrow, the page's title on one line (cut
// with an ellipsis when room runs out) and, optionally, a control at its end 12 px from the edge. It has
// the page background and follows the theme's top-bar style.
class PageBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int barHeight = 56;
    static constexpr int endMargin = 12;

    explicit PageBar(std::function<void()> onBack, QWidget *parent = nullptr);

    QString title() const { return m_title.text(); }
    void setTitle(const QString &title);
    // The title as it shows at the bar's current width (ellipsis included).
    QString shownTitle() const;
    void setBackTooltip(const QString &tooltip);

    // Becomes the bar's child, at its end.
    void setTrailing(QWidget *trailing);
    QWidget *trailing() const { return m_trailing; }
    SoftIconButton *backButton() const { return m_back; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool event(QEvent *event) override;

private:
    void restyle();
    void place();
    QRectF titleRect() const;

    SoftIconButton *m_back;
    QPointer<QWidget> m_trailing;
    TextPainter m_title;
};
