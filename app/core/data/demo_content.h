#pragma once

#include "core/models/news_article.h"

#include <QDateTime>
#include <QList>

// The sixteen built-in articles shown until (or whenever) the backend delivers none. Built on first use with
// "now" taken at that moment, so their ages grow while the program runs; every caller shares the same article
// objects for the rest of the run.
const QList<NewsArticle> &demoArticles();

// The same sixteen articles dated relative to `now`, built afresh on each call (tests pin the clock with it).
// Texts come from the packaged ":/demo/texts/<code>.json" files.
QList<NewsArticle> buildDemoArticles(const QDateTime &now);
