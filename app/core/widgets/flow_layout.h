#pragma once

#include <QLayout>
#include <QList>

// Lays its items out in rows, left to right, starting a new row when the next item would pass the right
// edge (chips, pills, tag lists). Height follows width (heightForWidth), so it sits in a vertical layout
// or a scroll area like any wrapped text. Each item keeps its size hint; a row's items line up at the top,
// centre or bottom of the row by their alignment (Qt::AlignTop by default), and the rows stand at the
// left, centre or right by the layout's alignment.
class FlowLayout : public QLayout {
public:
    explicit FlowLayout(QWidget *parent = nullptr, int horizontalSpacing = 8, int verticalSpacing = 8);
    ~FlowLayout() override;

    void setHorizontalSpacing(int spacing);
    int horizontalSpacing() const { return m_hSpace; }
    void setVerticalSpacing(int spacing);
    int verticalSpacing() const { return m_vSpace; }
    // At most this many rows are laid out; items beyond are hidden. 0: no limit.
    void setMaxRows(int rows);
    int maxRows() const { return m_maxRows; }

    void addItem(QLayoutItem *item) override;
    void insertWidget(int index, QWidget *widget);
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect &rect) override;
    void invalidate() override;

    // How many rows `width` takes (for tests and callers that size by rows).
    int rowCount(int width) const;

private:
    int doLayout(const QRect &rect, bool apply, int *rows = nullptr) const;

    QList<QLayoutItem *> m_items;
    int m_hSpace;
    int m_vSpace;
    int m_maxRows = 0;
    mutable int m_cachedWidth = -1;
    mutable int m_cachedHeight = 0;
};
