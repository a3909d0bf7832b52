#pragma once

#include "core/models/news_category.h"

#include <QColor>

// The accent colour of a category. Cards, pills, the channel screen, the article heading and the shell's
// channel list all take a category's colour from here, so a category looks the same wherever it appears.
QColor categoryColor(NewsCategory category);
