/*
 * Opens an article either through the application state or as a page on the page stack, and
 * builds, parks, resumes and compares article screens behind plain QWidget pointers, so callers
 * need not know ArticleScreen. The window's width picks the way at the moment of opening.
 */
#include "article_route.h"

#include "core/state/app_state.h"
#include "core/widgets/page_stack.h"
#include "features/article/article_screen.h"
#include "features/shell/width_mode.h"

void openStory(QWidget *context, AppState &state, const NewsArticle &article, std::function<void()> done) {
    // Only the open looks at the width: a page pushed in a narrow window stays when it is widened later.
    const WidthMode mode = widthModeFor(windowLogicalWidth(context));
    if (mode != WidthMode::Narrow) {
        state.openArticle(article, mode == WidthMode::Wide);
        if (done)
            done();
        return;
    }
    // The read is on record before the page shows.
    state.recordHistory(article.id());
    PageStack *stack = PageStack::of(context);
    // With no stack there is nothing to push, yet `done` still runs, so a waiting caller is
    // released.
    if (!stack) {
        if (done)
            done();
        return;
    }
    QWidget *page = createArticleScreen(state, article, false, {}, stack);
    // Tied to the page's destruction, `done` runs however the page goes away; it must not count on
    // the page still working.
    if (done)
        QObject::connect(page, &QObject::destroyed, [done = std::move(done)] { done(); });
    stack->push(page);
}

QWidget *createArticleScreen(AppState &state, const NewsArticle &article, bool embedded,
                             std::function<void()> onBack, QWidget *parent) {
    return new ArticleScreen(state, article, embedded, std::move(onBack), parent);
}

void parkArticleScreen(QWidget *screen) {
    if (auto *article = qobject_cast<ArticleScreen *>(screen))
        article->park();
    else if (screen)
        screen->hide();
}

bool articleScreenShows(const QWidget *screen, const NewsArticle &article) {
    const auto *shown = qobject_cast<const ArticleScreen *>(screen);
    return shown && shown->article().isSameRecord(article);
}

void resumeArticleScreen(QWidget *screen) {
    if (auto *article = qobject_cast<ArticleScreen *>(screen))
        article->resume();
    else if (screen)
        screen->show();
}
