#pragma once

#include <functional>

class AppState;
class NewsArticle;
class QWidget;

// The one way in which cards, rows and suggestions open an article. From the width of the window that
// `context` is in: 760 or more makes it the active reader tab of the shell (AppState::openArticle, a new
// tab at the end of the tab order from 1180 on) and returns at once; below 760 the read is recorded and
// the article is pushed as a page of its own over the shell, whose back button closes it. `done` runs once
// the open is over: at once for a tab, when the page has gone for a pushed page.
void openStory(QWidget *context, AppState &state, const NewsArticle &article,
               std::function<void()> done = {});

// The article screen for every place that shows one: a page pushed by openStory (`embedded` false, no
// `onBack`: its back button closes the page), the shell's content area (`embedded` true) and the narrow
// shell's full-window article (`embedded` false, `onBack` AppState::goHome). Without `onBack` an embedded
// screen shows no back button. Every caller builds it here, so the screen is swapped in one place. Give
// it its final parent here: moving a built screen to another parent makes the style sheet polish it again.
QWidget *createArticleScreen(AppState &state, const NewsArticle &article, bool embedded,
                             std::function<void()> onBack = {}, QWidget *parent = nullptr);

// For the shell, which keeps the screens of recently shown reader tabs: put one made by
// createArticleScreen aside (it ends as a closed screen would, and hides) or bring it back (it starts as a
// new one would). Anything else is only hidden or shown.
void parkArticleScreen(QWidget *screen);
void resumeArticleScreen(QWidget *screen);
// Whether `screen`, made by createArticleScreen, shows this very record of the article (not one from
// content that has been loaded again since).
bool articleScreenShows(const QWidget *screen, const NewsArticle &article);
