#pragma once

#include "core/models/news_category.h"
#include "core/theme/app_theme.h"
#include "core/widgets/sideways_strip.h"
#include "core/widgets/tappable_widget.h"
#include "core/widgets/text_painter.h"
#include "features/home/home_controls.h"

#include <QColor>
#include <QList>
#include <QPointF>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class AppState;
class OverlayEntry;

// A sideways strip of rounded chips, one of them chosen. When the chips need more room than the strip
// has, it scrolls sideways by dragging or a sideways wheel turn (Shift with an upright wheel); upright
// turns pass on to the page. A tap on a chip runs `onSelect` with its index; the strip does not move the
// choice itself (the screen shows what the state says).
class ChipStrip : public SidewaysStrip {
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
    qreal contentWidth() const override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    int entryCount() const override { return count(); }
    QRectF entryRect(int index) const override { return chipRect(index); }
    void entryTapped(int index) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void relayout();
    qreal labelWidth(int index) const;
    void revealSelected();

    Look m_look;
    std::function<void(int)> m_onSelect;
    QList<Chip> m_chips;
    std::vector<TextPainter> m_texts;
    std::vector<qreal> m_labelWidths;
    std::vector<bool> m_cut; // the label is longer than maxLabelWidth and ends in an ellipsis
    std::vector<qreal> m_widths; // chip widths
    int m_selected = -1;
};

// The wide header's order switch: the smaller pill of the order switch, without the slide.
class SortPill : public SortToggle {
    Q_OBJECT
public:
    explicit SortPill(std::function<void(bool mostRead)> onChoose, QWidget *parent = nullptr);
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
