/*
 * Draws advertisements as two tappable widgets, a card and a sidebar box, and builds the dialog
 * that shows one in full. The widgets paint their own text and shapes; a picture still to be
 * fetched is requested during painting, and its arrival triggers a repaint. Text measuring and
 * text painting on the card share the same helpers, so the height reported to layouts matches what
 * is drawn. A tap only emits the ad, and opening its address is left to the dialog's main button.
 * That button closes the dialog first, then reports the click, then opens the address if it is a
 * usable web address.
 */
#include "ad_card.h"

#include "display_context.h"
#include "icons.h"
#include "image_loader.h"
#include "overlay_host.h"
#include "text_painter.h"

#include "core/l10n/l10n.h"
#include "core/state/app_state.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// AdCard's text row.
constexpr qreal kRowSide = 16;
// These paddings and the arrow size enter both the height calculation and the painting, so a
// change here moves the two together.
constexpr qreal kRowTop = 14;
constexpr qreal kRowBottom = 16;
constexpr qreal kArrow = 38;
constexpr qreal kArrowGap = 12;
constexpr qreal kLineGap = 4;

// Takes the translations as an argument because the widgets get theirs from display::l10nOf while
// the dialog uses the language of the application state.
QString labelText(const L10n &l10n) {
    return l10n.t(QStringLiteral("advertisement")).toUpper();
}

// Callers fill this with positional brace lists, so reordering the fields would silently swap
// values such as the fill and the border.
struct LabelLook {
    qreal px;
    int weight;
    QColor text;
    QColor fill;
    QColor border; // invalid: none
    qreal radius;
};

// The capitals label that marks a picture as an advertisement, its top-end corner `inset` from the
// picture's. Returns its box.
QRectF paintLabel(QPainter *painter, const QRectF &picture, qreal inset, const QString &text,
                  const LabelLook &look) {
    TextStyle style = display::styleAt(TextRole::LabelSmall, look.px, look.weight, 1.2, look.text, false);
    // Set before the TextPainter is built from the style, so that the width measured below already
    // includes the extra pixel after each letter.
    style.font.setLetterSpacing(QFont::AbsoluteSpacing, 1.0);
    TextPainter label(text, style);
    label.setMaxLines(1);
    const qreal padX = 8;
    // The box follows the text: with capitals 70 wide it is 86 wide, and at inset 10 on a picture
    // from 0 to 340 it spans 244 to 330.
    const qreal w = display::lineWidth(label) + 2 * padX;
    const qreal h = std::ceil(label.lineHeightPx()) + 8;
    const QRectF box(picture.right() - inset - w, picture.top() + inset, w, h);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setBrush(look.fill);
    if (look.border.isValid())
        painter->setPen(QPen(look.border, 1));
    else
        painter->setPen(Qt::NoPen);
    // A one-pixel pen straddles its path, so the bordered shape is pulled in by half a pixel to
    // keep the whole line inside the box and on full pixels.
    const QRectF shape = look.border.isValid() ? box.adjusted(0.5, 0.5, -0.5, -0.5) : box;
    painter->drawRoundedRect(shape, look.radius, look.radius);
    painter->restore();
    display::paintLine(painter, label, box.left() + padX, box);
    return box;
}

// The three texts of a card with style and line limit already set, made afresh for each
// measurement and each paint.
struct CardTexts {
    TextPainter sponsor;
    TextPainter headline;
    TextPainter description;
};

// The line limits (one for the sponsor, two for the headline, one for the description) bound the
// card's height however long the ad's texts are. Styles are adjusted before each TextPainter is
// constructed from them. Both heightForWidth and paintEvent go through here; styling a text in
// only one of them would make the reserved height wrong.
CardTexts cardTexts(const AdCreative &ad) {
    const AppTheme &theme = display::theme();
    TextStyle sponsorStyle = theme.textStyle(TextRole::LabelSmall);
    sponsorStyle.font.setWeight(QFont::ExtraBold);
    sponsorStyle.color = display::grey(theme);
    TextPainter sponsor(ad.sponsor().toUpper(), sponsorStyle);
    sponsor.setMaxLines(1);
    TextStyle headlineStyle = theme.textStyle(TextRole::TitleMedium);
    headlineStyle.color = display::strongText(theme);
    TextPainter headline(ad.headline(), headlineStyle);
    headline.setMaxLines(2);
    TextStyle descriptionStyle = theme.textStyle(TextRole::BodySmall);
    descriptionStyle.color = display::grey(theme);
    TextPainter description(ad.description(), descriptionStyle);
    description.setMaxLines(1);
    return CardTexts{sponsor, headline, description};
}

// What is left beside the arrow: a card 340 wide leaves 340 - 32 - 38 - 12 = 258. At 82 or less
// nothing would remain, so the result is held at 1 to keep the wrapping width positive.
qreal cardTextWidth(qreal width) {
    return std::max<qreal>(1, width - 2 * kRowSide - kArrow - kArrowGap);
}

// Height of the stacked texts with the two gaps: lines of 12, 44 and 16 give 12 + 4 + 44 + 4 + 16
// = 80.
qreal columnHeight(const CardTexts &t, qreal textWidth) {
    return t.sponsor.heightForWidth(textWidth) + kLineGap + t.headline.heightForWidth(textWidth) + kLineGap +
           t.description.heightForWidth(textWidth);
}

} // namespace

// ---- reading the target ----

std::optional<QUrl> adTargetAddress(const QString &targetUrl) {
    if (targetUrl.isEmpty())
        return std::nullopt;
    const QUrl url(targetUrl);
    const QString scheme = url.scheme();
    if (!url.isValid() || url.isRelative() || url.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return std::nullopt;
    return url;
}

// Decided by the prefix of the creative's id alone, with case taken into account.
bool isDemoAdvertisement(const AdCreative &ad) {
    return ad.creativeId().startsWith(QLatin1String("ad-tradelume"));
}

// ---- AdCard ----

AdCard::AdCard(const AdCreative &ad, bool compact, QWidget *parent)
    : TappableWidget(parent), m_ad(ad), m_compact(compact), m_picture(ad.imageAsset(), ad.image()) {
    // Without this flag a layout would not ask for heightForWidth, and the card would keep one
    // height while its picture and wrapped text change with the width.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAccessibleName(ad.headline());
}

void AdCard::setAd(const AdCreative &ad) {
    // Setting an equal ad again costs neither a relayout nor a repaint.
    if (ad == m_ad)
        return;
    // The picture is replaced only when its source differs, so a mere text change keeps the one
    // already loaded. The comparison needs the old ad and must therefore come before m_ad is
    // assigned.
    if (!(ad.imageAsset() == m_ad.imageAsset() && ad.image() == m_ad.image()))
        m_picture = CoverPicture(ad.imageAsset(), ad.image());
    m_ad = ad;
    setAccessibleName(ad.headline());
    // New texts may wrap to a different number of lines, so the layout has to ask for the height
    // again.
    updateGeometry();
    update();
}

// 16:9 for the compact card and the flatter 16:7 otherwise: 340 wide gives 191.25, 640 wide gives
// 280.
qreal AdCard::pictureHeight(bool compact, qreal width) {
    return compact ? width * 9.0 / 16.0 : width * 7.0 / 16.0;
}

// Picture, padding, and the taller of arrow and text. A wide card of 640 with 80 of text needs 280
// + 14 + 80 + 16 = 390. Rounding up matters because the member overload converts to int, which
// would otherwise cut off a fraction of the last row.
qreal AdCard::heightForWidth(const AdCreative &ad, bool compact, qreal width) {
    const CardTexts t = cardTexts(ad);
    const qreal row = std::max(kArrow, columnHeight(t, cardTextWidth(width)));
    return std::ceil(pictureHeight(compact, width) + kRowTop + row + kRowBottom);
}

int AdCard::heightForWidth(int width) const {
    return int(heightForWidth(m_ad, m_compact, width));
}

QSize AdCard::sizeHint() const {
    const int width = m_compact ? 340 : 640;
    return QSize(width, heightForWidth(width));
}

QSize AdCard::minimumSizeHint() const {
    return QSize(200, heightForWidth(200));
}

// The card decides nothing about what a tap does; it hands the ad to whoever is connected.
void AdCard::onTap() {
    emit activated(m_ad);
}

void AdCard::changeEvent(QEvent *event) {
    // The label's language comes with the window's locale; the height follows the type scale.
    if (event->type() == QEvent::LocaleChange)
        update();
    if (event->type() == QEvent::FontChange)
        updateGeometry();
    TappableWidget::changeEvent(event);
}

void AdCard::paintEvent(QPaintEvent *) {
    const AppTheme &theme = display::theme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    QPainterPath card;
    card.addRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    painter.fillPath(card, theme.card().color);

    // Capped at the widget's height, so a card squeezed below its wanted size does not place its
    // picture past its own edge.
    const QRectF picture(r.left(), r.top(), r.width(),
                         std::min(r.height(), pictureHeight(m_compact, r.width())));
    // The picture is drawn with square corners and clipped to the card, which rounds it at the top
    // while its lower edge stays straight against the text row.
    painter.save();
    painter.setClipPath(card);
    QPointer<AdCard> guard(this);
    // The image may arrive after the card is gone, so the callbacks hold a QPointer rather than
    // `this` and test it before use. The address travels back with the answer, and a repaint
    // follows only if the picture accepts the pair.
    m_picture.paint(&painter, picture, 0, [guard](const QString &address, const QSize &size) {
        ImageLoader::instance()->load(address, size, guard.data(), [guard, address](const QImage &answer) {
            if (guard && guard->m_picture.loaded(address, answer))
                guard->update();
        });
    });
    // Ends the clip before the outline is drawn; clipped to its own path, the outline would lose
    // its outer half.
    painter.restore();
    paintLabel(&painter, picture, 10, labelText(display::l10nOf(this)),
               {9, QFont::ExtraBold, Qt::white, QColor(0, 0, 0, 115), QColor(255, 255, 255, 61), 6});

    const CardTexts t = cardTexts(m_ad);
    const qreal textW = cardTextWidth(r.width());
    const qreal column = columnHeight(t, textW);
    const qreal rowTop = picture.bottom() + kRowTop;
    const qreal rowH = std::max(kArrow, column);
    // The shorter of text and arrow is centred against the taller: 80 of text puts the arrow 21
    // below the row's top, while 30 of text starts 4 below it.
    qreal y = rowTop + (rowH - column) / 2;
    const qreal x = r.left() + kRowSide;
    t.sponsor.paint(&painter, QPointF(x, y), textW);
    y += t.sponsor.heightForWidth(textW) + kLineGap;
    t.headline.paint(&painter, QPointF(x, y), textW);
    y += t.headline.heightForWidth(textW) + kLineGap;
    t.description.paint(&painter, QPointF(x, y), textW);

    // Anchored to the right edge with the same side padding as the text, in the space that
    // cardTextWidth keeps free.
    const QRectF arrow(r.right() - kRowSide - kArrow, rowTop + (rowH - kArrow) / 2, kArrow, kArrow);
    painter.setPen(Qt::NoPen);
    painter.setBrush(display::brandBlue());
    painter.drawEllipse(arrow);
    Icons::paint(&painter, arrow.adjusted(10, 10, -10, -10), QStringLiteral("arrow_forward"), Qt::white);

    const QColor border = isHovered() ? display::withAlpha(display::brandBlue(), 0.45) : theme.colors().line;
    painter.setPen(QPen(border, 1));
    // Also serves the focus ring below, which would otherwise fill the whole card.
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(card);
    if (isPressed())
        painter.fillPath(card, display::withAlpha(display::brandBlue(), 0.06));
    if (showsFocus()) {
        painter.setPen(QPen(display::brandBlue(), 2));
        // With a pen of 2, an inset of 1 puts the ring exactly on the outermost two pixels, over
        // the thinner outline.
        painter.drawRoundedRect(r.adjusted(1, 1, -1, -1), radius, radius);
    }
}

// ---- SidebarAd ----

SidebarAd::SidebarAd(const AdCreative &ad, QWidget *parent)
    : TappableWidget(parent), m_ad(ad), m_picture(ad.imageAsset(), ad.image()) {
    // The height does not depend on width or text, which is why setAd here needs a repaint but no
    // new layout.
    setFixedHeight(boxHeight);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAccessibleName(ad.headline());
}

void SidebarAd::setAd(const AdCreative &ad) {
    if (ad == m_ad)
        return;
    if (!(ad.imageAsset() == m_ad.imageAsset() && ad.image() == m_ad.image()))
        m_picture = CoverPicture(ad.imageAsset(), ad.image());
    m_ad = ad;
    setAccessibleName(ad.headline());
    update();
}

void SidebarAd::onTap() {
    emit activated(m_ad);
}

void SidebarAd::changeEvent(QEvent *event) {
    if (event->type() == QEvent::LocaleChange)
        update();
    TappableWidget::changeEvent(event);
}

void SidebarAd::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    QPainterPath clip;
    clip.addRoundedRect(r, radius, radius);
    // This clip stays for the whole paint, so the shade and the hover wash are rounded off along
    // with the picture.
    painter.setClipPath(clip);

    QPointer<SidebarAd> guard(this);
    m_picture.paint(&painter, r, radius, [guard](const QString &address, const QSize &size) {
        ImageLoader::instance()->load(address, size, guard.data(), [guard, address](const QImage &answer) {
            if (guard && guard->m_picture.loaded(address, answer))
                guard->update();
        });
    });
    // Darkens the picture towards the foot so the white text stays readable. Both ends use the
    // same navy and differ only in opacity: in a box 300 high it is clear down to 60, then
    // thickens until 270 and stays there.
    QLinearGradient shade(r.topLeft(), r.bottomLeft());
    shade.setColorAt(0.2, QColor(8, 25, 47, 0));
    shade.setColorAt(0.9, QColor::fromRgba(0xF208192F));
    shade.setColorAt(1.0, QColor::fromRgba(0xF208192F));
    painter.fillRect(r, shade);
    // The white wash doubles from 14 to 28 of 255 while pressed.
    if (isHovered() || showsFocus())
        painter.fillRect(r, QColor(255, 255, 255, isPressed() ? 28 : 14));

    paintLabel(&painter, r, 12, labelText(display::l10nOf(this)),
               {8.5, QFont::Bold, display::withAlpha(Qt::white, 0.7), QColor(0, 0, 0, 97), QColor(), 5});

    // The foot block, from the bottom up.
    const qreal w = r.width() - 32;
    TextPainter headline(m_ad.headline(),
                         display::styleAt(TextRole::HeadlineSmall, 20, QFont::Bold, 1.25, Qt::white));
    headline.setMaxLines(2);
    TextPainter description(m_ad.description(), display::styleAt(TextRole::BodySmall, 11.5, -1, 1.4,
                                                                 display::withAlpha(Qt::white, 0.7)));
    description.setMaxLines(2);
    TextPainter cta(m_ad.cta(), display::styleAt(TextRole::LabelMedium, 12, QFont::ExtraBold, 1.2,
                                                 QColor::fromRgba(display::kNavy)));
    cta.setMaxLines(1);
    const qreal ctaH = 30;
    // The pill fits its text plus 14 at either end, but never grows wider than the text block.
    const qreal ctaW = std::min(w, display::lineWidth(cta) + 28);
    // From here y is the top edge of the piece being placed, and each step up subtracts a gap plus
    // the next piece's height. In a box 300 high the pill starts at 254; a description 32 high
    // then starts at 254 - 10 - 32 = 212. Longer texts therefore grow upwards and the pill stays
    // put.
    qreal y = r.bottom() - 16 - ctaH;
    const QRectF pill(r.left() + 16, y, ctaW, ctaH);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(pill, ctaH / 2, ctaH / 2);
    cta.paint(&painter, pill.adjusted(14, 0, -14, 0), Qt::AlignVCenter);
    y -= 10 + description.heightForWidth(w);
    description.paint(&painter, QPointF(r.left() + 16, y), w);
    y -= 5 + headline.heightForWidth(w);
    headline.paint(&painter, QPointF(r.left() + 16, y), w);
}

// ---- the details dialog ----

namespace {

// The dialog's picture at 2:1 with the label on it.
class DialogPicture : public QWidget {
public:
    // The label comes in ready-made, so the picture needs no translations of its own.
    DialogPicture(const AdCreative &ad, const QString &label, QWidget *parent)
        : QWidget(parent), m_picture(ad.imageAsset(), ad.image()), m_label(label) {
        setObjectName(QStringLiteral("adDialogPicture"));
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    bool hasHeightForWidth() const override { return true; }
    // Keeps the 2:1 shape at the width the layout gives: 432 becomes 216, the same pair as the
    // size hint.
    int heightForWidth(int width) const override { return int(std::round(width / 2.0)); }
    QSize sizeHint() const override { return QSize(432, 216); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF r(rect());
        QPointer<DialogPicture> guard(this);
        m_picture.paint(&painter, r, 16, [guard](const QString &address, const QSize &size) {
            ImageLoader::instance()->load(address, size, guard.data(),
                                          [guard, address](const QImage &answer) {
                                              if (guard && guard->m_picture.loaded(address, answer))
                                                  guard->update();
                                          });
        });
        paintLabel(&painter, r, 10, m_label,
                   {8.5, QFont::Bold, Qt::white, QColor(0, 0, 0, 115), QColor(), 5});
    }

private:
    CoverPicture m_picture;
    QString m_label;
};

QLabel *dialogText(QWidget *parent, const QString &name, const QString &text, const QFont &font,
                   const QColor &color) {
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    // An ad's text is shown literally; QLabel's default would render something that looks like
    // markup as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

// A weight of -1 keeps the one the text style already has.
QFont styledFont(const TextStyle &style, int weight = -1) {
    QFont font = style.font;
    if (weight > 0)
        font.setWeight(QFont::Weight(weight));
    return font;
}

// What the main button does once the dialog has closed: the click report, then the address. The report
// never stands in the way of the address.
QCoro::Task<void> followAdvertisement(AppState &state, AdCreative ad) {
    // The ad is taken by value because the coroutine is suspended here and may outlive the
    // caller's copy; the state is only referenced and must live until the end. A failed report is
    // swallowed so that the address below is still opened.
    try {
        co_await state.trackAdClick(ad);
    } catch (...) {
    }
    // An ad without an acceptable address still has its click reported; nothing opens then.
    if (const std::optional<QUrl> address = adTargetAddress(ad.targetUrl()))
        co_await state.openInBrowser(*address);
}

} // namespace

OverlayEntry *showAdDetails(QWidget *context, AppState &state, const AdCreative &ad) {
    OverlayHost *host = OverlayHost::of(context);
    // Checked before any widget is created, so this early return leaves nothing behind to delete.
    if (!host)
        return nullptr;
    const AppTheme &theme = display::theme();
    // The texts are translated once, while the dialog is built; a language change does not reach
    // one that is already open.
    const L10n l10n(state.language());

    // Created without a parent and handed to the host further down; the widgets inside belong to
    // it.
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new DialogPicture(ad, labelText(l10n), content));
    column->addSpacing(16);
    column->addWidget(dialogText(content, QStringLiteral("adSponsor"), ad.sponsor().toUpper(),
                                 styledFont(theme.textStyle(TextRole::LabelSmall), QFont::ExtraBold),
                                 display::brandBlue()));
    column->addSpacing(6);
    column->addWidget(dialogText(content, QStringLiteral("adHeadline"), ad.headline(),
                                 styledFont(theme.textStyle(TextRole::HeadlineSmall)),
                                 display::strongText(theme)));
    column->addSpacing(8);
    column->addWidget(dialogText(content, QStringLiteral("adDescription"), ad.description(),
                                 styledFont(theme.textStyle(TextRole::BodyMedium)), display::grey(theme)));
    if (isDemoAdvertisement(ad)) {
        column->addSpacing(10);
        column->addWidget(dialogText(content, QStringLiteral("adDemoNote"), l10n.t(QStringLiteral("demoAdBody")),
                                     styledFont(theme.textStyle(TextRole::BodySmall)), display::grey(theme)));
    }
    column->addSpacing(20);

    auto *actions = new QHBoxLayout;
    actions->setSpacing(8);
    actions->addStretch(1);
    auto *close = new QPushButton(l10n.t(QStringLiteral("close")), content);
    close->setObjectName(QStringLiteral("adClose"));
    close->setFlat(true);
    close->setCursor(Qt::PointingHandCursor);
    actions->addWidget(close);
    // A button reads "&" as the mark of a shortcut key; the sponsor's text is shown as it stands.
    QString actionText = ad.cta().isEmpty() ? l10n.t(QStringLiteral("readMore")) : ad.cta();
    // "R&D" becomes "R&&D", which the button shows as "R&D".
    actionText.replace(QLatin1Char('&'), QStringLiteral("&&"));
    auto *action = new QPushButton(actionText, content);
    action->setObjectName(QStringLiteral("adAction"));
    action->setCursor(Qt::PointingHandCursor);
    action->setDefault(true);
    // Filled: the application's button rule is the quiet tonal pill.
    const QColor blue = display::brandBlue();
    // A style sheet set on the button itself takes precedence over the application's. The hover
    // and pressed shades are derived from the brand blue, so they follow it if it changes.
    action->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: #ffffff; font-weight: 700; }\n"
                                         "QPushButton:hover { background: %2; }\n"
                                         "QPushButton:pressed { background: %3; }")
                              .arg(blue.name(), blue.lighter(112).name(), blue.darker(115).name()));
    actions->addWidget(action);
    column->addLayout(actions);

    OverlayOptions options;
    options.maxWidth = 480;
    OverlayEntry *entry = host->showDialog(content, options);
    QPointer<OverlayEntry> dialog(entry);
    // The entry is the connection's context, so Qt drops the connection when the entry is
    // destroyed.
    QObject::connect(close, &QPushButton::clicked, entry, [dialog]() {
        if (dialog)
            dialog->close();
    });
    // The state outlives every window; the follow-up does not depend on the dialog or its screen.
    AppState *app = &state;
    // The handler captures its own copy of the ad, because the reference passed in may be gone by
    // the time of the click.
    QObject::connect(action, &QPushButton::clicked, entry, [dialog, app, ad]() {
        // A second press while the dialog fades out follows nothing twice.
        if (!dialog || !dialog->isOpen())
            return;
        dialog->close();
        // The follow-up is handed to the state instead of being awaited, so the click handler
        // returns at once.
        app->detach(followAdvertisement(*app, ad));
    });
    return entry;
}
