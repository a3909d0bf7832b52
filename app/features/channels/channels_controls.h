#pragma once

#include "core/models/news_category.h"
#include "core/theme/app_theme.h"
#include "core/widgets/tappable_widget.h"
#include "core/widgets/text_painter.h"

#include <QColor>
#include <QList>
#include <QPointF>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class AppState;
class OverlayEntry;

// One line of plain text in a style that is asked for again whenever the theme or text scale changes,
// cut with an ellipsis where room runs out.
class ChannelText : public QWidget {
    Q_OBJECT
public:
    using StyleSource = std::function<TextStyle()>;

    explicit ChannelText(StyleSource style, QWidget *parent = nullptr);

    QString text() const { return m_painter.text(); }
    void setText(const QString &text);
    QString shownText() const { return m_painter.shownText(width()); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void restyle();

    StyleSource m_style;
    TextPainter m_painter;
};

// A sideways strip of rounded chips, one of them chosen. When the chips need more room than the strip
// has, it scrolls sideways by dragging or a sideways wheel turn (Shift with an upright wheel); upright
// turns pass on to the page. A tap on a chip runs `onSelect` with its index; the strip does not move the
// choice itself (the screen shows what the state says).
class ChipStrip : public QWidget {
    Q_OBJECT
public:
    struct Look {
        int height = 38;
        qreal radius = 19;     // held to half the height
        qreal fontPx = 11.5;   // bold label
        qreal iconPx = 0;      // 0: chips without icons
        qreal maxLabelWidth = 0; // 0: labels never cut
    };
    struct Chip {
        QString label;
        QString icon; // empty: none
        bool iconFilled = false;
        QColor accent;       // icon colour of an unchosen chip; invalid: grey
        QColor chosenFill;   // fill of the chosen chip
    };
    static constexpr qreal spacing = 7;
    static constexpr qreal padding = 14;

    ChipStrip(Look look, std::function<void(int)> onSelect, QWidget *parent = nullptr);

    void setChips(const QList<Chip> &chips);
    void setSelected(int index);
    int selected() const { return m_selected; }
    int count() const { return int(m_chips.size()); }
    const Chip &chip(int index) const { return m_chips.at(index); }
    // The label as drawn (an ellipsis where it was cut).
    QString shownLabel(int index) const;

    // Where a chip stands, in widget coordinates (with the scroll offset applied).
    QRectF chipRect(int index) const;
    qreal scrollOffset() const { return m_offset; }
    qreal contentWidth() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void relayout();
    qreal labelWidth(int index) const;
    int indexAt(const QPointF &position) const;
    void setOffset(qreal offset);
    void revealSelected();

    Look m_look;
    std::function<void(int)> m_onSelect;
    QList<Chip> m_chips;
    std::vector<TextPainter> m_texts;
    std::vector<qreal> m_labelWidths;
    std::vector<bool> m_cut; // the label is longer than maxLabelWidth and ends in an ellipsis
    std::vector<qreal> m_widths; // chip widths
    int m_selected = -1;
    qreal m_offset = 0;
    int m_hovered = -1;
    int m_pressed = -1;
    QPointF m_pressPos;
    qreal m_pressOffset = 0;
    bool m_dragging = false;
};

// The wide header's order switch: two segments, newest first and most read; the one in force is blue with
// white text. A tap on a segment reports its order, also when it is the one in force.
class SortPill : public QWidget {
    Q_OBJECT
public:
    explicit SortPill(std::function<void(bool mostRead)> onChoose, QWidget *parent = nullptr);

    void setLabels(const QString &latest, const QString &popular);
    bool mostRead() const { return m_mostRead; }
    void setMostRead(bool mostRead);
    QString label(int index) const { return m_labels[index]; }
    // 0 latest, 1 most read.
    QRectF segmentRect(int index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    TextPainter text(int index) const;
    qreal segmentWidth(int index) const;

    std::function<void(bool)> m_onChoose;
    QString m_labels[2];
    bool m_mostRead = false;
    int m_pressed = -1;
};

// The heading above the grid: the category's icon on a tinted square, the channel's name and the number
// of its stories.
class ChannelHeading : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal squareSide = 34;

    explicit ChannelHeading(QWidget *parent = nullptr);

    void setChannel(NewsCategory category, const QString &title, int count);
    NewsCategory category() const { return m_category; }
    QString title() const { return m_title.text(); }
    QString countText() const { return m_count.text(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void restyle();

    NewsCategory m_category = NewsCategory::world;
    TextPainter m_title;
    TextPainter m_count;
};

// A flat text button: an icon and a label in brand blue (the narrow heading's order button).
class IconTextButton : public TappableWidget {
    Q_OBJECT
public:
    IconTextButton(QString icon, std::function<void()> onTap, QWidget *parent = nullptr);

    QString text() const { return m_text.text(); }
    void setText(const QString &text);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void onTap() override;

private:
    void restyle();

    QString m_icon;
    std::function<void()> m_onTap;
    TextPainter m_text;
};

// The order sheet of the narrow screen: newest first or most read, the one in force checked. Choosing a
// row closes the sheet and sets the order. Nothing opens (nullptr) without an overlay host.
OverlayEntry *showChannelOrderSheet(QWidget *from, AppState &state);
