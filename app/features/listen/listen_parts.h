#pragma once

// The small painted pieces the listening bars and sheets share: round icon buttons that can turn into a
// spinner, text pills, a status line with a leading mark, and the speed texts.

#include "core/widgets/tappable_widget.h"
#include "core/widgets/text_painter.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>

class QVariantAnimation;

namespace listen {

// The compact pill's label: one decimal for a whole number, two otherwise (1.0x, 1.25x, 1.50x).
QString pillSpeedLabel(double speed);
// The shortest decimal form with at least one decimal (0.75, 1.0, 1.5, 2.0), without the "x".
QString shortSpeed(double speed);
// What a tap on the pill sets: 0.75 from 1.75 up, else a quarter more.
double nextPillSpeed(double speed);
// The nearest quarter.
double quarterRound(double value);
// Slider steps of a quarter across the range; at least one.
int speedSteps(double minimum, double maximum);

// A ring turning while the widget is shown; paints nothing else.
class Spinner : public QWidget {
    Q_OBJECT
public:
    explicit Spinner(qreal diameter, QColor color = QColor(), QWidget *parent = nullptr);
    void setColor(const QColor &color);
    static void paintRing(QPainter *painter, const QRectF &rect, const QColor &color, qreal angle);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QColor m_color;
    QVariantAnimation *m_spin;
    qreal m_angle = 0;
};

// A round button with one icon: filled (the big play buttons) or plain. While loading it shows a turning
// ring and ignores taps; without an action it is dimmed and does nothing.
class RoundIconButton : public TappableWidget {
    Q_OBJECT
public:
    struct Look {
        qreal size = 40;
        QColor fill;  // invalid: no circle behind the icon
        QColor color; // invalid: the theme's strong text colour
        qreal iconShare = 0.55;
    };

    RoundIconButton(const QString &icon, Look look, QWidget *parent = nullptr);

    const QString &icon() const { return m_icon; }
    void setIcon(const QString &icon);
    bool isLoading() const { return m_loading; }
    void setLoading(bool loading);
    // Empty: dimmed and inert.
    void setAction(std::function<void()> action);
    bool hasAction() const { return bool(m_action); }
    void setLook(const Look &look);
    // A slash across the icon (the muted speaker).
    void setStruck(bool struck);
    bool isStruck() const { return m_struck; }

    QSize sizeHint() const override;

protected:
    bool hitTest(const QPointF &position) const override;
    void paintEvent(QPaintEvent *event) override;
    void onTap() override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void updateInteractive();
    void updateSpin();

    QString m_icon;
    Look m_look;
    bool m_loading = false;
    bool m_struck = false;
    std::function<void()> m_action;
    QVariantAnimation *m_spin;
    qreal m_angle = 0;
};

// A rounded pill with a text (and optionally an icon before it): the speed pill, the speed choices, the
// text buttons and links.
class TextPill : public TappableWidget {
    Q_OBJECT
public:
    enum class Kind { Tinted, Choice, Filled, Link };

    TextPill(const QString &text, Kind kind, std::function<void()> action, QWidget *parent = nullptr);

    QString text() const { return m_text.text(); }
    void setText(const QString &text);
    void setIcon(const QString &icon);
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    void setAction(std::function<void()> action);
    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void onTap() override;

private:
    void restyle();

    Kind m_kind;
    TextPainter m_text;
    QString m_icon;
    bool m_selected = false;
    bool m_busy = false;
    std::function<void()> m_action;
};

// One line: a leading mark (an icon, or a turning ring) and a text cut with an ellipsis.
class StatusLine : public QWidget {
    Q_OBJECT
public:
    explicit StatusLine(TextStyle style, QWidget *parent = nullptr);

    QString text() const { return m_text.text(); }
    const QString &mark() const { return m_mark; }
    bool isSpinning() const { return m_spinner != nullptr && !m_spinner->isHidden(); }
    // `mark` empty: the ring.
    void set(const QString &mark, const QString &text, const QColor &color);
    void setMaxLines(int lines);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return m_text.maxLines() != 1; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal markSize() const;

    TextPainter m_text;
    QString m_mark;
    QColor m_color;
    Spinner *m_spinner = nullptr;
};

} // namespace listen
