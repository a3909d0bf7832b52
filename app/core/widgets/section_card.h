#pragma once

#include <QWidget>

class QVBoxLayout;

// A rounded card with a thin border on the theme's card colour, holding a vertical list of elements
// inside one inner margin.
//
//     auto *card = new SectionCard;
//     card->addWidget(new QLabel(...));
class SectionCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int defaultPadding = 18;
    static constexpr qreal radius = 20;

    explicit SectionCard(int padding = defaultPadding, QWidget *parent = nullptr);

    QVBoxLayout *contentLayout() const { return m_layout; }
    void addWidget(QWidget *widget, int stretch = 0);
    int padding() const { return m_padding; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVBoxLayout *m_layout;
    int m_padding;
};
