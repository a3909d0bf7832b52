#pragma once

// What the reader allows the backend to tailor. The default record is the one a reader starts with.
struct RecommendationPreferences {
    bool personalizationEnabled = true;
    bool adPersonalizationEnabled = false;

    friend bool operator==(const RecommendationPreferences &, const RecommendationPreferences &) = default;
};
