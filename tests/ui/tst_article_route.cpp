// openStory: from 760 on the article becomes the active reader tab (moved to the end of the tab order only
// from 1180 on), below 760 the read is recorded and the article is pushed as a page of its own, whose back
// button closes it; a pushed page stays when the window is widened.

#include "core/services/secure_token_store.h"
#include "core/state/app_state.h"
#include "core/widgets/page_stack.h"
#include "core/widgets/soft_icon_button.h"
#include "features/article/article_route.h"
#include "features/article/article_screen.h"
#include "support/app_state_harness.h"

#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

using H = AppStateHarness;

namespace {

// The three ids must name stories in the repository that load() fills, because the tests
// dereference the result of byId without checking it first.
const QString kA = QStringLiteral("global-governance");
const QString kB = QStringLiteral("ai-future");
const QString kC = QStringLiteral("climate-summit");

// Keeps the order of the open tabs, so comparing two lists checks the place of a tab as well as
// its presence.
QStringList tabIds(const AppState &state)
{
    QStringList ids;
    for (const NewsArticle &article : state.openTabs())
        ids.append(article.id());
    return ids;
}

// A bare window with what openStory needs: a widget inside it to start from (the card) and a page
// stack under the same parent. With animations off, the depth after a pop can be compared at once.
// The card and the stack are children of the window, which deletes them.
struct RouteWindow {
    explicit RouteWindow(int width)
    {
        window.resize(width, 800);
        auto *layout = new QVBoxLayout(&window);
        card = new QLabel(QStringLiteral("a card"), &window);
        layout->addWidget(card);
        pages = new PageStack(&window);
        pages->setAnimationsEnabled(false);
    }
    QWidget window;
    QLabel *card = nullptr;
    PageStack *pages = nullptr;
};

} // namespace

class TestArticleRoute : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void widthDecides_data();
    void widthDecides();
    void narrowRecordsTheReadBeforeThePageShowsAndBackClosesIt();
    void pushedPageStaysWhenTheWindowWidens();

private:
    std::unique_ptr<H> m_h;
    AppState *m_state = nullptr;
};

// The ini file and the token have to be in place before load(), so that the state starts in
// English, past onboarding and signed in. The token is checked after the drain, when the work
// begun by loading is over.
void TestArticleRoute::init()
{
    m_h = std::make_unique<H>();
    m_h->writeIni("[General]\nsettings.language=en\nsettings.onboarded=true\n");
    // Signed in, so that reads are recorded.
    m_h->platform.secureStorage->values.insert(QString::fromLatin1(SecureTokenStore::kKey), QStringLiteral("tok-1"));
    m_state = &m_h->load();
    QVERIFY(m_h->drain());
    QVERIFY(m_state->token());
}

void TestArticleRoute::cleanup()
{
    // The pointer refers to the state that load() returned from the harness, so it is cleared
    // before the harness goes.
    m_state = nullptr;
    m_h.reset();
}

void TestArticleRoute::widthDecides_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("open");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<bool>("page");
    // The rows sit on both sides of each limit. With A and B open, opening A at 1179 leaves A, B,
    // while one pixel more gives B, A. A story that has no tab yet is appended at either width.
    QTest::newRow("759: a page, tabs untouched") << 759 << QStringList{kA, kB} << kA << QStringList{kA, kB} << true;
    QTest::newRow("760: open tab keeps its place") << 760 << QStringList{kA, kB} << kA << QStringList{kA, kB} << false;
    QTest::newRow("1179: open tab keeps its place") << 1179 << QStringList{kA, kB} << kA << QStringList{kA, kB} << false;
    QTest::newRow("1180: open tab moves to the end") << 1180 << QStringList{kA, kB} << kA << QStringList{kB, kA} << false;
    QTest::newRow("760: a new tab at the end") << 760 << QStringList{kA} << kC << QStringList{kA, kC} << false;
    QTest::newRow("1180: a new tab at the end") << 1180 << QStringList{kA} << kC << QStringList{kA, kC} << false;
}

void TestArticleRoute::widthDecides()
{
    QFETCH(int, width);
    QFETCH(QStringList, before);
    QFETCH(QString, open);
    QFETCH(QStringList, after);
    QFETCH(bool, page);
    for (const QString &id : before)
        m_state->openArticle(*m_state->repository().byId(id));
    // Leaves the tabs open but no article active. Without it the page case, which expects no
    // active article, would still see the last one opened by the loop above.
    m_state->goHome();
    RouteWindow w(width);
    w.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));

    int done = 0;
    openStory(w.card, *m_state, *m_state->repository().byId(open), [&] { ++done; });
    // A tab is opened at once; a pushed page is open until it is closed.
    QCOMPARE(done, page ? 0 : 1);
    QCOMPARE(tabIds(*m_state), after);
    QCOMPARE(w.pages->depth(), page ? 1 : 0);
    if (page) {
        QCOMPARE(m_state->activeArticleId(), std::nullopt);
        auto *view = qobject_cast<ArticleScreen *>(w.pages->top());
        QVERIFY(view);
        QCOMPARE(view->article().id(), open);
        QVERIFY(!view->isEmbedded());
        QCOMPARE(view->size(), w.window.size());
        w.pages->pop();
        QTRY_COMPARE(done, 1);
    } else {
        QCOMPARE(m_state->activeArticleId(), std::optional<QString>(open));
    }
    // Both ways record the read.
    QVERIFY(!m_state->historyItems().isEmpty());
    // In each row the story opened is not the last one opened by the setup loop, so finding it at
    // the head shows that openStory recorded the read itself.
    QCOMPARE(m_state->historyItems().first().article.id(), open);
    QVERIFY(m_h->drain());
}

void TestArticleRoute::narrowRecordsTheReadBeforeThePageShowsAndBackClosesIt()
{
    RouteWindow w(500);
    w.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    QString firstReadWhenPushed;
    // Looks at the history at the moment the stack reaches depth 1, which is how the order of the
    // two steps is caught. If the page were pushed first, the history would still be empty, the
    // string would stay empty and the comparison below would fail.
    connect(w.pages, &PageStack::depthChanged, this, [&](int depth) {
        if (depth == 1 && !m_state->historyItems().isEmpty())
            firstReadWhenPushed = m_state->historyItems().first().article.id();
    });
    openStory(w.card, *m_state, *m_state->repository().byId(kB));
    QCOMPARE(firstReadWhenPushed, kB);

    auto *view = qobject_cast<ArticleScreen *>(w.pages->top());
    QVERIFY(view);
    QCOMPARE(view->titleText(), m_state->repository().byId(kB)->textFor(AppLanguage::english).title);
    QCOMPARE(view->paragraphTexts(), m_state->repository().byId(kB)->textFor(AppLanguage::english).paragraphs);
    QVERIFY(view->backButton());
    QTest::mouseClick(view->backButton(), Qt::LeftButton, {}, view->backButton()->rect().center());
    QCOMPARE(w.pages->depth(), 0);
    QVERIFY(m_state->openTabs().isEmpty());
    QVERIFY(m_h->drain());
}

void TestArticleRoute::pushedPageStaysWhenTheWindowWidens()
{
    RouteWindow w(600);
    w.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    openStory(w.card, *m_state, *m_state->repository().byId(kA));
    QCOMPARE(w.pages->depth(), 1);
    w.window.resize(1400, 800);
    // Lets the resize reach the stack and its page before their sizes are compared.
    QCoreApplication::processEvents();
    QCOMPARE(w.pages->depth(), 1);
    QCOMPARE(w.pages->top()->size(), QSize(1400, 800));
    // Opening from the wider window now makes a tab.
    openStory(w.card, *m_state, *m_state->repository().byId(kC));
    // The list holds C alone: A stays a pushed page and was not turned into a tab when the window
    // grew.
    QCOMPARE(tabIds(*m_state), QStringList{kC});
    QVERIFY(m_h->drain());
}

QTEST_MAIN(TestArticleRoute)
#include "tst_article_route.moc"
