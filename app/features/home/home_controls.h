#pragma once

#include "core/models/news_category.h"
#include "core/widgets/sideways_strip.h"
#include "core/widgets/text_painter.h"

#include <QList>
#include <QPointF>
#include <QString>
#include <QVariantAnimation>
#include <QWidget>

#include <chrono>
#include <functional>

// The two-segment order switch: "Latest" and "Most read". The selected segment is filled blue with white
// text and slides over when the choice changes (at once with no slide time). A tap on a segment reports its
// order, also when it is the one in force.
class SortToggle : public QWidget {
    Q_OBJECT
public:
    struct Look {
        qreal height = 36;
        qreal segmentPad = 14; // on each side of a label
        TextRole role = TextRole::LabelLarge;
        qreal fontPx = 12.5;
        int weight = QFont::DemiBold;
    };

    explicit SortToggle(std::function<void(bool mostRead)> onChoose,
                        std::chrono::milliseconds slide = std::chrono::milliseconds(180), QWidget *parent = nullptr);
    SortToggle(Look look, std::function<void(bool mostRead)> onChoose, std::chrono::milliseconds slide,
               QWidget *parent = nullptr);

    void setLabels(const QString &latest, const QString &popular);
    QString label(int index) const { return m_labels[index]; }
    bool mostRead() const { return m_mostRead; }
    void setMostRead(bool mostRead);
    // The segment's rectangle (0 latest, 1 most read), for taps and tests.
    QRectF segmentRect(int index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    TextPainter labelText(int index, bool selected) const;
    qreal segmentWidth(int index) const;

    Look m_look;
    std::function<void(bool)> m_onChoose;
    QString m_labels[2];
    bool m_mostRead = false;
    int m_pressed = -1;
    QVariantAnimation m_slide; // 0 latest .. 1 most read
};

// The horizontal strip of the home's categories. The selected one is larger and bold with a short
// underline that grows in. When the strip is wider than its room it scrolls sideways by dragging or a
// sideways wheel turn (Shift with an ordinary wheel); upright wheel turns pass on to the page.
class CategoryStrip : public SidewaysStrip {
    Q_OBJECT
public:
    static constexpr int stripHeight = 46;
    static constexpr int spacing = 3;

    CategoryStrip(QList<NewsCategory> categories, std::function<void(NewsCategory)> onSelect,
                  std::chrono::milliseconds underline = std::chrono::milliseconds(220), QWidget *parent = nullptr);

    void setLabels(const QStringList &labels); // one per category, in order
    void setSelected(NewsCategory category);
    NewsCategory selected() const { return m_selected; }
    const QList<NewsCategory> &categories() const { return m_categories; }

    // Where an entry stands, in widget coordinates (with the scroll offset applied).
    QRectF itemRect(int index) const;
    // The underline's current width for an entry (18 for the selected one once it has grown).
    qreal underlineWidth(int index) const;
    qreal contentWidth() const override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    int entryCount() const override { return int(m_categories.size()); }
    QRectF entryRect(int index) const override { return itemRect(index); }
    void entryTapped(int index) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    TextPainter label(int index) const;
    qreal itemWidth(int index) const;

    QList<NewsCategory> m_categories;
    QStringList m_labels;
    std::function<void(NewsCategory)> m_onSelect;
    NewsCategory m_selected = NewsCategory::top;
    NewsCategory m_previous = NewsCategory::top;
    QVariantAnimation m_underline; // 0..1: the new selection's bar grows, the old one's shrinks
};
