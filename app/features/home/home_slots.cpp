/*
 * Reserves a place for one advertisement, and puts off making its card until setAd first fills it.
 */
#include "home_slots.h"

#include "core/widgets/ad_card.h"

#include <QVBoxLayout>

HomeAdSlot::HomeAdSlot(int slot, Picture picture, QWidget *parent)
    : QWidget(parent), m_slot(slot), m_picture(picture) {
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    hide();
}

void HomeAdSlot::setAd(const AdCreative &ad, bool placed) {
    m_ad = ad;
    m_placed = placed;
    if (!placed) {
        // The new advertisement is already in m_ad, but an existing card keeps its former one
        // until the place is filled again.
        hide();
        return;
    }
    if (m_card) {
        m_card->setAd(ad);
    } else {
        m_card = new AdCard(ad, m_picture == Picture::Standard16x9, this);
        m_card->setObjectName(QStringLiteral("adCard"));
        layout()->addWidget(m_card);
        // The handler is looked up at the tap, so setOnTap also works after the card was made.
        connect(m_card, &AdCard::activated, this, [this](const AdCreative &tapped) {
            if (m_onTap)
                m_onTap(tapped);
        });
    }
    show();
}

