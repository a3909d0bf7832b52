#include "category_color.h"

#include <array>

namespace {

// In NewsCategory's declaration order; the static_assert keeps the two lists the same length.
constexpr std::array<QRgb, 17> kColors{
    0xFF1A5CFF, // top
    0xFF2E7DFF, // world
    0xFFE05B4B, // china
    0xFF0E9F6E, // business
    0xFF6B5BFF, // tech
    0xFFB56A1D, // culture
    0xFF1C8DC9, // sports
    0xFF12A594, // travel
    0xFFE0862A, // life
    0xFFE0507A, // health
    0xFF5C7D2E, // education
    0xFF7A5AF8, // opinion
    0xFFD9455F, // video
    0xFFC05621, // politics
    0xFF2C7A7B, // society
    0xFF8B5CF6, // special
    0xFFDC2626, // breaking
};
static_assert(kColors.size() == NewsCategory::breaking + 1, "one colour per category");

} // namespace

QColor categoryColor(NewsCategory category)
{
    return QColor::fromRgba(kColors[size_t(category.index())]);
}
