#pragma once

#include "core/models/ad_creative.h"

#include <QWidget>

#include <functional>
#include <optional>

class AdCard;

// Where a page's advertisement card goes (the home: slot 1 with a 16:7 picture on the wide page, slot 0
// with a 16:9 picture on the narrow one). It takes no room while the page leaves it out. The card is made
// the first time the place is filled and then shows each new advertisement in place. The gap above it is
// the owner's (setContentsMargins), as is what a tap does.
//
//     m_ad = new HomeAdSlot(1, HomeAdSlot::Picture::Wide16x7, content);
//     m_ad->setOnTap([this](const AdCreative &ad) { showAdDetails(this, m_state, ad); });
//     ...
//     m_ad->setAd(state.repository().adFor(1, code), true);
class HomeAdSlot : public QWidget {
    Q_OBJECT
public:
    enum class Picture { Wide16x7, Standard16x9 };
    using TapHandler = std::function<void(const AdCreative &)>;

    explicit HomeAdSlot(int slot, Picture picture, QWidget *parent = nullptr);

    int slot() const { return m_slot; }
    Picture picture() const { return m_picture; }
    const std::optional<AdCreative> &ad() const { return m_ad; }
    // Whether the page has this place filled now (the narrow page leaves it out over a short list).
    bool isPlaced() const { return m_placed; }
    // The card; null until the place was first filled.
    AdCard *card() const { return m_card; }

    // What a tap on the card does, given the advertisement shown; without one a tap does nothing.
    void setOnTap(TapHandler onTap) { m_onTap = std::move(onTap); }

    void setAd(const AdCreative &ad, bool placed = true);

private:
    int m_slot;
    Picture m_picture;
    std::optional<AdCreative> m_ad;
    bool m_placed = false;
    AdCard *m_card = nullptr;
    TapHandler m_onTap;
};
