#pragma once

#include "core/theme/app_theme.h"
#include "core/widgets/tappable_widget.h"
#include "core/widgets/text_painter.h"

#include <QString>
#include <QWidget>

#include <functional>

class QVariantAnimation;

// The smaller pieces of the saved screen. All are painted and follow the theme in force.

// A brand-blue text button without a frame (the header's "Manage", "Done" and "Clear history").
class SavedTextButton : public TappableWidget {
    Q_OBJECT
public:
    explicit SavedTextButton(std::function<void()> onTap, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void onTap() override;

private:
    TextPainter label() const;

    std::function<void()> m_onTap;
    QString m_text;
};

// The switch between the saved articles and the history: a bordered box of two equal tabs, each with
// its label and its count in a small badge. The current tab is filled brand blue, the fill moving over
// when the current tab changes. A tap on either tab reports it, the current one included.
class SavedTabs : public QWidget {
    Q_OBJECT
public:
    static constexpr int defaultAnimationMs = 220;

    explicit SavedTabs(QWidget *parent = nullptr);

    void setLabels(const QString &favorites, const QString &history);
    void setCounts(int favorites, int history);
    void setHistoryCurrent(bool history);
    bool historyCurrent() const { return m_history; }
    void setAnimationDuration(int ms);

    QString label(bool history) const { return history ? m_historyLabel : m_favoritesLabel; }
    int count(bool history) const { return history ? m_historyCount : m_favoritesCount; }
    QRectF tabRect(bool history) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void tabTapped(bool history);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    int tabAt(const QPointF &position) const;
    void paintTab(QPainter *painter, const QRectF &rect, const QString &label, int count, qreal selected,
                  bool hovered);

    QString m_favoritesLabel;
    QString m_historyLabel;
    int m_favoritesCount = 0;
    int m_historyCount = 0;
    bool m_history = false;
    // 0: the favorites tab is filled, 1: the history tab; in between while the fill moves.
    qreal m_position = 0;
    QVariantAnimation *m_animation;
    int m_hovered = -1;
    int m_pressed = -1;
};

// The note under the library: an offline pin and a line on what the edition holds, in a pale blue box.
class LibraryNote : public QWidget {
    Q_OBJECT
public:
    explicit LibraryNote(QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    TextPainter painter() const;

    QString m_text;
};
