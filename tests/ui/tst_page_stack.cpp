// The window's page stack: pushing and popping pages over the screens, what is shown and alive, the
// transition, and that it stays below the overlays and out of the way while empty.

#include "core/widgets/overlay_host.h"
#include "core/widgets/page_stack.h"

#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

// Each test builds its own Window as a local, so no pages or overlays are left over for the next
// one. Four of the six run with animations off and can check the stack right after push() or
// pop(); the two transition tests turn them on and wait, for at most 2 s.
class TestPageStack : public QObject {
    Q_OBJECT

private slots:
    void pushShowsOnlyTheTopAndPopGoesBack();
    void emptyStackLetsTheScreenBelowBeUsed();
    void transitionEndsWithThePageShown();
    void popDuringThePushFinishesCleanly();
    void removeFromTheMiddle();
    void overlaysStayAbovePages();
};

struct Window {
    QWidget widget;
    QLabel *screen = nullptr;
    PageStack *stack = nullptr;
    OverlayHost *host = nullptr;

    explicit Window(bool animate)
    {
        widget.resize(800, 600);
        auto *layout = new QVBoxLayout(&widget);
        screen = new QLabel(QStringLiteral("home"));
        layout->addWidget(screen);
        stack = new PageStack(&widget);
        stack->setAnimationsEnabled(animate);
        host = new OverlayHost(&widget);
        // Overlay animations stay off whatever `animate` says, so a test that asks for animation
        // sees the page transition alone.
        host->setAnimationsEnabled(false);
        widget.show();
    }
};

void TestPageStack::pushShowsOnlyTheTopAndPopGoesBack()
{
    Window w(false);
    QVERIFY(QTest::qWaitForWindowExposed(&w.widget));
    QSignalSpy depth(w.stack, &PageStack::depthChanged);
    auto *keyword = new QLabel(QStringLiteral("keyword"));
    auto *article = new QLabel(QStringLiteral("article"));
    w.stack->push(keyword);
    w.stack->push(article);
    QCOMPARE(w.stack->depth(), 2);
    QCOMPARE(w.stack->top(), article);
    QVERIFY(article->isVisible());
    QVERIFY(!keyword->isVisible()); // kept, not shown
    // A page fills the window from edge to edge: the layout's margins, which hold the home label
    // in, must not apply to it.
    QCOMPARE(article->geometry(), w.widget.rect());
    QCOMPARE(PageStack::of(article), w.stack);
    // The lookup has to work from a widget that is not on any page too, such as the home label.
    QCOMPARE(PageStack::of(w.screen), w.stack);

    // The QPointer turns null when the label is destroyed. The check below is a waiting one, so
    // pop() may delete the page later, from the event loop.
    QPointer<QLabel> gone(article);
    w.stack->pop();
    QCOMPARE(w.stack->top(), keyword);
    QVERIFY(keyword->isVisible());
    QTRY_VERIFY(gone.isNull());
    w.stack->pop();
    QCOMPARE(w.stack->depth(), 0);
    w.stack->pop(); // nothing left: nothing happens
    // Two pushes and two pops that did something give 2 + 2 = 4 signals; the fifth call, on the
    // empty stack, must not add one.
    QCOMPARE(depth.size(), 4);
    QCOMPARE(depth.last().at(0).toInt(), 0);
}

void TestPageStack::emptyStackLetsTheScreenBelowBeUsed()
{
    Window w(false);
    QVERIFY(QTest::qWaitForWindowExposed(&w.widget));
    QVERIFY(!w.stack->isVisible());
    // childAt() passes over hidden widgets, so the hidden stack leaves the label to be found at
    // the middle of the 800 by 600 window.
    QCOMPARE(w.widget.childAt(QPoint(400, 300)), w.screen);
    w.stack->push(new QLabel(QStringLiteral("page")));
    QVERIFY(w.widget.childAt(QPoint(400, 300)) != w.screen);
    w.stack->pop();
    QVERIFY(!w.stack->isVisible());
    QCOMPARE(w.widget.childAt(QPoint(400, 300)), w.screen);
    // Pages follow the window's size.
    auto *page = new QLabel(QStringLiteral("page"));
    w.stack->push(page);
    w.widget.resize(390, 844);
    QTRY_COMPARE(page->size(), QSize(390, 844));
}

void TestPageStack::transitionEndsWithThePageShown()
{
    Window w(true);
    QVERIFY(QTest::qWaitForWindowExposed(&w.widget));
    auto *page = new QLabel(QStringLiteral("page"));
    w.stack->push(page);
    QVERIFY(w.stack->isAnimating());
    QVERIFY(!page->isVisible()); // its picture moves in first
    QTRY_VERIFY_WITH_TIMEOUT(!w.stack->isAnimating(), 2000);
    QVERIFY(page->isVisible());
    w.stack->pop();
    QVERIFY(w.stack->isAnimating());
    // Popping the last page ends with the stack hidden, so this waits for that rather than for
    // isAnimating().
    QTRY_VERIFY_WITH_TIMEOUT(!w.stack->isVisible(), 2000);
}

void TestPageStack::popDuringThePushFinishesCleanly()
{
    Window w(true);
    QVERIFY(QTest::qWaitForWindowExposed(&w.widget));
    auto *first = new QLabel(QStringLiteral("first"));
    auto *second = new QLabel(QStringLiteral("second"));
    w.stack->push(first);
    w.stack->push(second);
    // No event loop runs between these three calls, so the pop arrives while the push is still
    // under way. What counts is the end state: `first` on top and really shown, not just its
    // picture.
    w.stack->pop();
    QTRY_VERIFY_WITH_TIMEOUT(!w.stack->isAnimating(), 2000);
    QCOMPARE(w.stack->top(), first);
    QVERIFY(first->isVisible());
}

void TestPageStack::removeFromTheMiddle()
{
    Window w(false);
    QVERIFY(QTest::qWaitForWindowExposed(&w.widget));
    auto *a = new QLabel(QStringLiteral("a"));
    auto *b = new QLabel(QStringLiteral("b"));
    auto *c = new QLabel(QStringLiteral("c"));
    w.stack->push(a);
    w.stack->push(b);
    w.stack->push(c);
    w.stack->remove(b);
    // pages() lists from the bottom up. Taking out a covered page leaves the order of the others
    // and the shown top alone.
    QCOMPARE(w.stack->pages(), (QList<QWidget *>{a, c}));
    QVERIFY(c->isVisible());
    w.stack->clear();
    QCOMPARE(w.stack->depth(), 0);
    QVERIFY(!w.stack->isVisible());
}

void TestPageStack::overlaysStayAbovePages()
{
    Window w(false);
    QVERIFY(QTest::qWaitForWindowExposed(&w.widget));
    auto *sheetContent = new QLabel(QStringLiteral("sheet"));
    sheetContent->setMinimumHeight(100);
    w.host->showSheet(sheetContent);
    // The page comes after the sheet is open, so a stack that raised itself over everything on
    // push() would cover the sheet and fail below.
    w.stack->push(new QLabel(QStringLiteral("page pushed under an open sheet")));
    QTest::qWait(0);
    QCOMPARE(w.widget.childAt(QPoint(400, 590))->window(), &w.widget);
    // The hit may be a child of the content, the content, the panel or a wrapper between them;
    // each means the sheet is in front, 10 px above the window's foot.
    QVERIFY(sheetContent->isAncestorOf(w.widget.childAt(QPoint(400, 590))) ||
            w.widget.childAt(QPoint(400, 590)) == sheetContent ||
            w.widget.childAt(QPoint(400, 590))->objectName() == QStringLiteral("overlaySheet") ||
            w.widget.childAt(QPoint(400, 590))->isAncestorOf(sheetContent));
    // The scrim (not the page) takes a tap above the sheet.
    QWidget *above = w.widget.childAt(QPoint(400, 50));
    QVERIFY(above);
    // The page is a QLabel and the scrim is not, so hitting a label here would mean the page lies
    // in front of the scrim.
    QVERIFY(!qobject_cast<QLabel *>(above));
}

QTEST_MAIN(TestPageStack)
#include "tst_page_stack.moc"
