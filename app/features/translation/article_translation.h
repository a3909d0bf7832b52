#pragma once

#include "core/models/news_article.h"

class QWidget;
class AppState;

// Offers the reader a target language for the article and, once one is picked, opens the translated
// copy as its own page over `context`'s window.
void openArticleTranslation(QWidget *context, AppState &state, const NewsArticle &article);
