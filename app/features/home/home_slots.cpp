#include "home_slots.h"

HomeAdSlot::HomeAdSlot(int slot, Picture picture, QWidget *parent) : QWidget(parent), m_slot(slot), m_picture(picture)
{
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setFixedHeight(0);
    hide();
}

void HomeAdSlot::setAd(const AdCreative &ad, bool placed)
{
    m_ad = ad;
    m_placed = placed;
}

RadioBarSlot::RadioBarSlot(QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setFixedHeight(0);
    hide();
}
