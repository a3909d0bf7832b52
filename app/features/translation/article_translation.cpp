/*
 * Joins the language sheet to the translated page: the pick arrives in a callback, which pushes a
 * new page on the caller's stack or does nothing when no language was picked.
 */
#include "features/translation/article_translation.h"

#include "features/translation/translated_article_page.h"
#include "features/translation/translation_language_sheet.h"

#include "core/state/app_state.h"
#include "core/widgets/page_stack.h"

#include <QPointer>
#include <QWidget>

void openArticleTranslation(QWidget *context, AppState &state, const NewsArticle &article)
{
    // The callback may run after this function has returned, so it holds a guarded pointer and its
    // own copy of the article.
    QPointer<QWidget> caller(context);
    AppState *app = &state;
    showTranslationLanguageSheet(context, state,
                                 [caller, app, article](std::optional<TranslationLanguage> picked) {
                                     // The screen that asked may have gone while the sheet was open.
                                     if (!picked || !caller || !caller->isVisible())
                                         return;
                                     PageStack *stack = PageStack::of(caller);
                                     if (!stack)
                                         return;
                                     // The page gets the interface language of this moment as its
                                     // source.
                                     stack->push(new TranslatedArticlePage(*app, article, app->language(),
                                                                           *picked, stack));
                                 });
}
