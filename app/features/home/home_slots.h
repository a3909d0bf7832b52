#pragma once

#include "core/models/ad_creative.h"

#include <QWidget>

#include <optional>

// Places in the home page kept for parts that are built elsewhere. Each remembers what its part will be
// given, and shows nothing and takes no room until that part replaces it.

// Where the home's advertisement card goes (slot 1 with a 16:7 picture on the wide home, slot 0 with a
// 16:9 picture on the narrow one).
class HomeAdSlot : public QWidget {
    Q_OBJECT
public:
    enum class Picture { Wide16x7, Standard16x9 };

    explicit HomeAdSlot(int slot, Picture picture, QWidget *parent = nullptr);

    int slot() const { return m_slot; }
    Picture picture() const { return m_picture; }
    const std::optional<AdCreative> &ad() const { return m_ad; }
    // Whether the page has this place filled now (the narrow page leaves it out over a short list).
    bool isPlaced() const { return m_placed; }

    void setAd(const AdCreative &ad, bool placed = true);

    QSize sizeHint() const override { return QSize(0, 0); }

private:
    int m_slot;
    Picture m_picture;
    std::optional<AdCreative> m_ad;
    bool m_placed = false;
};

// Where the online radio's card goes, at the top of both home layouts.
class RadioBarSlot : public QWidget {
    Q_OBJECT
public:
    explicit RadioBarSlot(QWidget *parent = nullptr);

    QSize sizeHint() const override { return QSize(0, 0); }
};
