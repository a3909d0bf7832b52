#pragma once

#include "news_image.h"
#include "tappable_widget.h"

#include "core/models/ad_creative.h"

#include <QUrl>

#include <optional>

class AppState;
class OverlayEntry;

// How one advertisement is shown and followed. The cards only show what they are given and say when they
// are tapped; which advertisement a place shows is the caller's choice (ContentRepository::adFor), and
// impressions are reported by AppState::refreshAds when advertisements arrive, never by the cards, so
// showing, refreshing or re-creating a card sends nothing.
//
//     auto *card = new AdCard(state.repository().adFor(1, code), false, parent);
//     connect(card, &AdCard::activated, card, [card, &state](const AdCreative &ad) {
//         showAdDetails(card, state, ad);
//     });
//
// The "Advertisement" label follows the language of the window the card is in (its QLocale).

// The card in feeds, channel lists and the article body: the picture (16:9 when compact, 16:7 otherwise)
// with the label on it, then the sponsor, headline and description beside a round blue arrow. A tap
// anywhere is a tap on the advertisement. Its height follows its width.
class AdCard : public TappableWidget {
    Q_OBJECT
public:
    static constexpr qreal radius = 20;

    AdCard(const AdCreative &ad, bool compact, QWidget *parent = nullptr);

    const AdCreative &ad() const { return m_ad; }
    // Shows another advertisement in place (nothing happens for the same one).
    void setAd(const AdCreative &ad);
    bool isCompact() const { return m_compact; }
    CoverPicture::Stage pictureStage() const { return m_picture.stage(); }

    // The picture's height at `width`, and the whole card's at the theme's text scale.
    static qreal pictureHeight(bool compact, qreal width);
    static qreal heightForWidth(const AdCreative &ad, bool compact, qreal width);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void activated(const AdCreative &ad);

protected:
    void onTap() override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    AdCreative m_ad;
    bool m_compact;
    CoverPicture m_picture;
};

// The tall picture card of the wide shell's right rail, 260 high: the picture under a navy shade, the
// label at the top, and at the foot the headline, the description and a white pill with the call to
// action (an empty pill when the advertisement has none).
class SidebarAd : public TappableWidget {
    Q_OBJECT
public:
    static constexpr int boxHeight = 260;
    static constexpr qreal radius = 20;

    explicit SidebarAd(const AdCreative &ad, QWidget *parent = nullptr);

    const AdCreative &ad() const { return m_ad; }
    void setAd(const AdCreative &ad);
    CoverPicture::Stage pictureStage() const { return m_picture.stage(); }

    QSize sizeHint() const override { return QSize(276, boxHeight); }

signals:
    void activated(const AdCreative &ad);

protected:
    void onTap() override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    AdCreative m_ad;
    CoverPicture m_picture;
};

// The address an advertisement leads to, when its target reads as an http or https address with a host;
// nothing for any other scheme, a relative, empty or unreadable one.
std::optional<QUrl> adTargetAddress(const QString &targetUrl);

// Whether the details show the note that the advertisement is a sample of the demo edition.
bool isDemoAdvertisement(const AdCreative &ad);

// The advertisement's details in a modal dialog at most 480 wide, closed by its close button, a tap
// outside it or Escape: the picture, the sponsor, the whole headline and description, and a main button
// with the call to action ("Read more" without one). The main button closes the dialog, reports the click
// (AppState::trackAdClick; built-in advertisements are never reported) and then opens the target address
// in the browser when it is an http or https one; anything else opens nothing and says nothing. That
// follow-up runs through AppState::detach, so it ends even when the screen behind is gone.
//
// Texts, theme and state are read once, now; the dialog does not follow later changes. Returns the open
// dialog, or nullptr when `context` is in no window with an OverlayHost.
//
// Object names for tests: "adDialogPicture", "adSponsor", "adHeadline", "adDescription", "adDemoNote",
// "adClose", "adAction".
OverlayEntry *showAdDetails(QWidget *context, AppState &state, const AdCreative &ad);
