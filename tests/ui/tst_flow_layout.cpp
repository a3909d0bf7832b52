// The wrapping flow layout: where items land, how high it gets for a width, row alignment and limits.

#include "core/widgets/flow_layout.h"

#include <QTest>
#include <QVBoxLayout>

// Checks the wrapping layout by comparing exact chip positions and heights with sums worked out by
// hand. Most tests fill a host that is never shown, call setGeometry themselves and read the
// chips' geometry straight back. The last one puts the layout in a shown window, where the height
// has to follow the width through an enclosing column.
class TestFlowLayout : public QObject {
    Q_OBJECT

private slots:
    void wrapsWhenTheNextItemWouldPassTheEdge_data();
    void wrapsWhenTheNextItemWouldPassTheEdge();
    void rowsCanBeCentred();
    void itemWiderThanTheRowGetsARowOfItsOwn();
    void hiddenItemsTakeNoRoom();
    void rowLimit();
    void heightFollowsWidthInsideAColumn();
};

// A fixed-size chip.
class Chip : public QWidget {
public:
    Chip(int w, int h) : m_size(w, h) {}
    QSize sizeHint() const override { return m_size; }
    // The hints do not fix the size: a layout can still make a chip narrower, as the 400 wide one
    // that ends up 200 wide shows.
    QSize minimumSizeHint() const override { return m_size; }

private:
    QSize m_size;
};

// Chips come back in the order of sizes, so chips[i] belongs to sizes[i]. The host owns them, and
// the pointers are good only while it lives.
static QList<Chip *> fill(QWidget &host, FlowLayout *layout, const QList<QSize> &sizes)
{
    QList<Chip *> chips;
    for (const QSize &size : sizes) {
        auto *chip = new Chip(size.width(), size.height());
        chip->setParent(&host);
        layout->addWidget(chip);
        chips.append(chip);
    }
    return chips;
}

void TestFlowLayout::wrapsWhenTheNextItemWouldPassTheEdge_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<QList<QPoint>>("positions");
    QTest::addColumn<int>("height");

    // Four chips of 100 x 30 with 10 apart, and 8 between rows.
    QTest::newRow("all in one row") << 600 << QList<QPoint>{{0, 0}, {110, 0}, {220, 0}, {330, 0}} << 30;
    // 4 x 100 + 3 x 10 = 430: no gap is counted after the last chip.
    QTest::newRow("exactly fits") << 430 << QList<QPoint>{{0, 0}, {110, 0}, {220, 0}, {330, 0}} << 30;
    // The fourth chip would end at 430, one past the edge, so it starts a row at 30 + 8 = 38 and
    // the height becomes 38 + 30 = 68.
    QTest::newRow("one pixel short") << 429 << QList<QPoint>{{0, 0}, {110, 0}, {220, 0}, {0, 38}} << 68;
    QTest::newRow("two per row") << 250 << QList<QPoint>{{0, 0}, {110, 0}, {0, 38}, {110, 38}} << 68;
    QTest::newRow("one per row") << 150 << QList<QPoint>{{0, 0}, {0, 38}, {0, 76}, {0, 114}} << 144;
}

void TestFlowLayout::wrapsWhenTheNextItemWouldPassTheEdge()
{
    QFETCH(int, width);
    QFETCH(QList<QPoint>, positions);
    QFETCH(int, height);

    QWidget host;
    auto *layout = new FlowLayout(&host, 10, 8);
    const auto chips = fill(host, layout, {{100, 30}, {100, 30}, {100, 30}, {100, 30}});
    // The height is asked for before any geometry is set, so it must follow from the width alone.
    QCOMPARE(layout->heightForWidth(width), height);
    layout->setGeometry(QRect(0, 0, width, height));
    for (int i = 0; i < chips.size(); ++i) {
        QCOMPARE(chips[i]->pos(), positions[i]);
        QCOMPARE(chips[i]->size(), QSize(100, 30));
    }
}

void TestFlowLayout::rowsCanBeCentred()
{
    QWidget host;
    auto *layout = new FlowLayout(&host, 10, 8);
    layout->setContentsMargins(5, 4, 5, 6);
    layout->setAlignment(Qt::AlignHCenter);
    const auto chips = fill(host, layout, {{100, 20}, {60, 40}, {200, 30}});
    // Inner width 300: row one holds 100 + 10 + 60 = 170, row two 200.
    QCOMPARE(layout->heightForWidth(310), 4 + 40 + 8 + 30 + 6);
    layout->setGeometry(QRect(0, 0, 310, 88));
    // Each row is centred by itself: (300 - 170) / 2 = 65 for the first, (300 - 200) / 2 = 50 for
    // the second. Chips sit at the top of their row, and the taller one, 40, sets its height.
    QCOMPARE(chips[0]->pos(), QPoint(5 + 65, 4));
    QCOMPARE(chips[1]->pos(), QPoint(5 + 65 + 110, 4));
    QCOMPARE(chips[2]->pos(), QPoint(5 + 50, 4 + 40 + 8));
}

void TestFlowLayout::itemWiderThanTheRowGetsARowOfItsOwn()
{
    QWidget host;
    auto *layout = new FlowLayout(&host, 10, 8);
    const auto chips = fill(host, layout, {{50, 20}, {400, 20}, {50, 20}});
    layout->setGeometry(QRect(0, 0, 200, layout->heightForWidth(200)));
    // Nothing fits beside the 400 wide chip in 200, so each chip has its own row, 20 + 8 = 28
    // apart.
    QCOMPARE(layout->rowCount(200), 3);
    QCOMPARE(chips[1]->geometry(), QRect(0, 28, 200, 20)); // held to the row's width
    QCOMPARE(chips[2]->pos(), QPoint(0, 56));
}

void TestFlowLayout::hiddenItemsTakeNoRoom()
{
    QWidget host;
    auto *layout = new FlowLayout(&host, 10, 8);
    const auto chips = fill(host, layout, {{100, 30}, {100, 30}, {100, 30}});
    chips[1]->hide();
    // Two chips and one gap need 210. A second gap left behind by the hidden chip would make it
    // 220 and force a wrap at 215.
    QCOMPARE(layout->rowCount(215), 1);
    layout->setGeometry(QRect(0, 0, 215, 30));
    QCOMPARE(chips[2]->pos(), QPoint(110, 0));
}

void TestFlowLayout::rowLimit()
{
    QWidget host;
    auto *layout = new FlowLayout(&host, 10, 8);
    layout->setMaxRows(2);
    const auto chips = fill(host, layout, {{100, 30}, {100, 30}, {100, 30}, {100, 30}});
    // At 150 each chip needs its own row, so the limit cuts four rows to two and the height to 30
    // + 8 + 30 = 68.
    QCOMPARE(layout->rowCount(150), 2);
    QCOMPARE(layout->heightForWidth(150), 68);
    layout->setGeometry(QRect(0, 0, 150, 68));
    QCOMPARE(chips[1]->pos(), QPoint(0, 38));
    // Chips beyond the limit get an empty rectangle, so they cover nothing.
    QVERIFY(chips[2]->geometry().isEmpty());
    QVERIFY(chips[3]->geometry().isEmpty());
}

void TestFlowLayout::heightFollowsWidthInsideAColumn()
{
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *tags = new QWidget;
    auto *layout = new FlowLayout(tags, 10, 8);
    fill(*tags, layout, {{100, 30}, {100, 30}, {100, 30}, {100, 30}});
    column->addWidget(tags);
    // The stretch takes the spare height of the 400 high window; without it the tags could be
    // stretched beyond their rows.
    column->addStretch();
    window.resize(250, 400);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Layout changes arrive through the event loop, hence the retrying compare. A width of 250
    // gives two rows, 68 high; 500 holds all 430 in one row of 30.
    QTRY_COMPARE(tags->height(), 68);
    window.resize(500, 400);
    QTRY_COMPARE(tags->height(), 30);
}

QTEST_MAIN(TestFlowLayout)
#include "tst_flow_layout.moc"
