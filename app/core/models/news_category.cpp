/*
 * Gives each category its wire name, label key and icon from one table, and finds a category by
 * name in the same table. The enum value is the row number in both directions, so rows must stand
 * in the order of the enum: inserting or moving one without the other shifts the names and icons
 * of the categories after it.
 */
#include "news_category.h"

#include <array>

namespace {

struct CategoryRow {
    const char *name;
    const char *labelKey;
    const char *icon;
};

// Row 0 is top and row 16 is breaking. If the size is raised but a row forgotten, the last row
// holds null pointers and still compiles.
constexpr std::array<CategoryRow, 17> kRows{{
    {"top", "catTop", "auto_awesome"},
    {"world", "catWorld", "public"},
    {"china", "catChina", "location_city"},
    {"business", "catBusiness", "trending_up"},
    {"tech", "catTech", "memory"},
    {"culture", "catCulture", "palette"},
    {"sports", "catSports", "sports_soccer"},
    {"travel", "catTravel", "landscape"},
    {"life", "catLife", "local_cafe"},
    {"health", "catHealth", "favorite"},
    {"education", "catEducation", "school"},
    {"opinion", "catOpinion", "forum"},
    {"video", "catVideo", "play_circle"},
    {"politics", "catPolitics", "account_balance"},
    {"society", "catSociety", "groups"},
    {"special", "catSpecial", "star"},
    {"breaking", "catBreaking", "bolt"},
}};

} // namespace

QString NewsCategory::name() const
{
    return QString::fromLatin1(kRows[index()].name);
}

QString NewsCategory::labelKey() const
{
    return QString::fromLatin1(kRows[index()].labelKey);
}

QString NewsCategory::icon() const
{
    return QString::fromLatin1(kRows[index()].icon);
}

NewsCategory NewsCategory::fromName(const QString &name)
{
    for (std::size_t i = 0; i < kRows.size(); ++i) {
        if (name == QLatin1String(kRows[i].name))
            return NewsCategory(static_cast<Value>(i));
    }
    return NewsCategory(top);
}

const QList<NewsCategory> &NewsCategory::values()
{
    // Built on the first call and shared afterwards, in enum order.
    static const QList<NewsCategory> all = [] {
        QList<NewsCategory> list;
        for (std::size_t i = 0; i < kRows.size(); ++i)
            list.append(NewsCategory(static_cast<Value>(i)));
        return list;
    }();
    return all;
}
