/*
 * Draws the first-run screen, on which the user picks a language, a reading mode and
 * notifications, then starts or skips. A painted picture panel and a card of options are built
 * once and moved between a side-by-side layout and a single scrolling column as the width changes.
 * Taps in the card go through callbacks to the screen, which holds the choices and pushes them
 * back to both panels, so the tiles do not select themselves. Language is written to the shared
 * state at once, the other two on finishing. State changes come back as a queued refresh that
 * renews the texts. Finishing must be the last step, since it may remove the screen.
 */
#include "onboarding_screen.h"

#include "build_config.h"
#include "core/l10n/l10n.h"
#include "core/state/app_state.h"
#include "core/widgets/brand_mark.h"
#include "core/widgets/display_context.h"
#include "core/widgets/icons.h"
#include "core/widgets/image_loader.h"
#include "core/widgets/language_flag.h"
#include "core/widgets/news_image.h"
#include "core/widgets/tappable_widget.h"
#include "core/widgets/text_painter.h"
#include "core/widgets/theme_controller.h"
#include "features/splash/splash_screen.h"

#include <QAbstractButton>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMetaObject>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

namespace {

// Fixed height of the picture panel in the single-column layout; the side-by-side layout lifts
// this limit and lets the panel fill its row.
constexpr int kNarrowHeroHeight = 292;
constexpr int kOptionsMaxWidth = 560;
constexpr int kLanguageTileHeight = 55;
constexpr int kGridGap = 8;
constexpr qreal kFlagWidth = 27;
constexpr int kThemeTileHeight = 84;
// Used both for the button's fixed height and for the minimum and maximum height in its own style
// sheet, so the two cannot drift apart.
constexpr int kStartHeight = 50;
constexpr qreal kCardRadius = 28;
constexpr QRgb kOrange = 0xFFFF7A1A;

const QString kHeroPicture = QStringLiteral("mountains.jpg");

// The pale fill of the choices that are not selected, a step off the card's own surface.
QColor quietFill(const AppTheme &theme)
{
    return theme.isDark() ? theme.colors().raisedSurface : QColor::fromRgba(0xFFF5F8FD);
}

// The pen is 2 wide and centred on its path, so the path is inset by 1 to keep the whole stroke
// inside the rectangle. The radius shrinks by the same 1, which keeps the ring parallel to the
// box's rounded edge. Painter state is saved and restored because callers go on drawing
// afterwards.
void paintFocusRing(QPainter *painter, const QRectF &rect, qreal radius, const QColor &color)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(color, 2));
    painter->drawRoundedRect(rect.adjusted(1, 1, -1, -1), radius - 1, radius - 1);
    painter->restore();
}

// The web domain for the foot line: the host of the service's public address.
QString webDomain()
{
    // An address that has no host gives an empty string here, and the options card then hides its
    // foot line.
    const QUrl web(QString::fromUtf8(buildconfig::kPublicWebUrl));
    QString host = web.host();
    // Just the leading four characters are dropped; any other subdomain stays in the text.
    if (host.startsWith(QLatin1String("www.")))
        host = host.mid(4);
    return host;
}

} // namespace

namespace onboarding {

// ---- Picture panel --------------------------------------------------------------------------------------

// The translucent "Skip" pill in the panel's upper end corner.
class SkipPill : public TappableWidget {
public:
    explicit SkipPill(QWidget *parent) : TappableWidget(parent) { setObjectName(QStringLiteral("onboardingSkip")); }

    void setLabel(const QString &label)
    {
        // Every refresh sets the label again, so an unchanged one returns early and costs no
        // resize or repaint.
        if (label == m_label)
            return;
        m_label = label;
        setAccessibleName(label);
        updateGeometry();
        // The pill sits in no layout, so it has to resize itself to the new text. Its left edge
        // stays where it was, which is why the panel moves it back to the corner after changing
        // the label.
        adjustSize();
        update();
    }

    QSize sizeHint() const override
    {
        const TextPainter text(m_label, labelStyle());
        // The width is rounded up so that the text is not cut by a fraction of a pixel, with 16
        // free on both sides. A label 30.2 wide gives 31 + 32 = 63. The 16 must match the text's
        // start in paintEvent.
        return QSize(int(std::ceil(display::lineWidth(text))) + 2 * 16, 34);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Half a pixel of inset puts the 1 wide border on whole pixels and inside the widget.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        // The order of the tests matters: a disabled pill stays faint even under the pointer, and
        // pressed wins over hovered.
        const qreal alpha = !isInteractive() ? 0.12 : (isPressed() ? 0.32 : (isHovered() ? 0.26 : 0.18));
        p.setPen(QPen(display::withAlpha(Qt::white, 0.34), 1));
        p.setBrush(display::withAlpha(Qt::white, alpha));
        p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
        if (showsFocus())
            paintFocusRing(&p, QRectF(rect()), height() / 2.0, Qt::white);
        const TextPainter text(m_label, labelStyle());
        display::paintLine(&p, text, 16, QRectF(rect()));
    }

private:
    static TextStyle labelStyle()
    {
        return display::styleAt(TextRole::LabelLarge, 13, QFont::Bold, 1.2, Qt::white);
    }

    QString m_label;
};

// The panel's translated texts, passed in one piece so that a language change replaces them
// together. The chips' order must match the icon list in HeroPanel::paintEvent, which pairs them
// by index.
struct HeroTexts {
    QString title;
    QString body;
    QString tagline;
    std::array<QString, 3> chips;
};

// The greeting: the mountains under a dark blue veil, the brand, the chosen edition, the welcome and the
// three feature chips. All painted; only the skip pill is a child.
class HeroPanel : public QWidget {
public:
    explicit HeroPanel(std::function<void()> onSkip, QWidget *parent)
        : QWidget(parent), m_onSkip(std::move(onSkip)), m_cover(kHeroPicture, QString())
    {
        setObjectName(QStringLiteral("onboardingHero"));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        m_skip = new SkipPill(this);
        QObject::connect(m_skip, &TappableWidget::tapped, this, [this] {
            if (m_onSkip)
                m_onSkip();
        });
    }

    // The mode changes the skip pill's margin as well as the painted sizes, so the pill is placed
    // again here and not left to a resize that may not come.
    void setWide(bool wide)
    {
        m_wide = wide;
        placeSkip();
        update();
    }

    void setLanguage(AppLanguage language)
    {
        m_language = language;
        describe();
        update();
    }

    void setTexts(const HeroTexts &texts, const QString &skip)
    {
        m_texts = texts;
        // The pill's width follows its label, so placeSkip() has to come after this. The texts are
        // stored first because describe() reads them.
        m_skip->setLabel(skip);
        placeSkip();
        describe();
        update();
    }

    void setSkipEnabled(bool enabled) { m_skip->setInteractive(enabled); }
    // Reports the result of the latest paint, so it is false until the panel has been painted with
    // its picture.
    bool showsPicture() const { return m_shown; }

    QSize sizeHint() const override { return QSize(560, 640); }
    QSize minimumSizeHint() const override { return QSize(280, 240); }

    qreal radius() const { return m_wide ? 30 : 26; }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        placeSkip();
    }

    void changeEvent(QEvent *event) override
    {
        // A new font can change the pill's size hint, so it is measured and placed again before
        // the repaint.
        if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange) {
            placeSkip();
            update();
        }
        QWidget::changeEvent(event);
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = rect();
        const qreal corner = radius();
        QPainterPath clip;
        clip.addRoundedRect(r, corner, corner);
        // Everything painted below, picture and veil included, is cut to the rounded corners by
        // this clip, so later steps may narrow it but must not replace it.
        p.setClipPath(clip);

        // 1. The picture covering the panel, under a dark blue veil that deepens towards the text.
        m_shown = m_cover.paint(&p, r, corner, [this](const QString &address, const QSize &size) {
            ImageLoader::instance()->load(address, size, this, [this, address](const QImage &image) {
                if (m_cover.loaded(address, image))
                    update();
            });
        });
        QLinearGradient veil(r.topLeft(), r.bottomLeft());
        veil.setColorAt(0.0, QColor(7, 24, 58, 120));
        veil.setColorAt(0.42, QColor(7, 24, 58, 96));
        veil.setColorAt(1.0, QColor(4, 14, 36, 236));
        p.fillRect(r, veil);

        // 2. The text block, from the foot up.
        const qreal pad = m_wide ? 36 : 20;
        // The floor of 40 keeps the text measurements working with a positive width when the panel
        // is very small.
        const qreal width = std::max<qreal>(40, r.width() - 2 * pad);
        const qreal gapPill = m_wide ? 16 : 10;
        const qreal gapBody = m_wide ? 12 : 6;
        const qreal gapChips = m_wide ? 22 : 12;

        TextPainter title(m_texts.title,
                          display::styleAt(TextRole::DisplaySmall, m_wide ? 46 : 28, QFont::Black, 1.08, Qt::white));
        title.setMaxLines(m_wide ? 4 : 3);
        TextPainter body(m_texts.body, display::styleAt(TextRole::BodyLarge, m_wide ? 17 : 14.5, QFont::Light, 1.4,
                                                        display::withAlpha(Qt::white, 0.86)));
        body.setMaxLines(m_wide ? 3 : 2);
        TextPainter pill(pillText(), pillStyle());
        pill.setMaxLines(1);

        // The chips are laid out before anything is painted, because the number of rows they wrap
        // onto decides how far up all the other text moves.
        const QList<QRectF> chipBoxes = chipLayout(width);
        qreal chipsHeight = 0;
        // The boxes are relative to the block's top, so the largest bottom edge is the block's
        // height: 32 for one row, 72 for two.
        for (const QRectF &box : chipBoxes)
            chipsHeight = std::max(chipsHeight, box.bottom());

        const qreal titleHeight = title.heightForWidth(width);
        const qreal bodyHeight = body.heightForWidth(width);
        const qreal pillHeight = pill.lineHeightPx() + 10;
        const qreal pillWidth = std::min(width, display::lineWidth(pill) + 24);

        // Works upwards from the foot, each top being the previous one less a gap and a height. In
        // a narrow panel 292 high with one chip row, the chips start at 292 - 20 - 32 = 240. A
        // body 40 high then starts at 240 - 12 - 40 = 188, and a title 60 high at 188 - 6 - 60 =
        // 122.
        qreal y = r.bottom() - pad - chipsHeight;
        const qreal chipsTop = y;
        y -= gapChips + bodyHeight;
        const qreal bodyTop = y;
        y -= gapBody + titleHeight;
        const qreal titleTop = y;
        y -= gapPill + pillHeight;
        const qreal pillTop = y;

        // 3. The brand: at the top in the wide panel, above the text block in the narrow one. When the
        // panel is too low for it, the text block wins.
        const BrandMark::Spec look{!m_wide, true, m_wide};
        const QSizeF mark = BrandMark::measure(look, m_texts.tagline);
        if (m_wide) {
            // The brand is left out unless 16 remain free between its foot and the edition pill.
            // With a padding of 36 and a mark 50 high, the pill must start at 102 or lower.
            if (pad + mark.height() + 16 <= pillTop)
                BrandMark::paint(&p, QPointF(pad, pad), look, m_texts.tagline);
        } else {
            // Here the mark hangs 14 above the edition pill, so it moves up as the text grows and
            // can reach the height of the skip pill.
            const qreal markTop = pillTop - 14 - mark.height();
            const qreal skipBottom = m_skip->geometry().bottom() + 8;
            // Tells whether the mark fits to the left of the skip pill. In a panel 360 wide with a
            // skip pill of 64, 360 - 40 leaves 320, and the mark must be narrower than 320 - 72 =
            // 248.
            const bool besideSkip = r.width() - 2 * pad - mark.width() > m_skip->width() + 8;
            // The mark is painted if it stays inside the padding and either begins below the skip
            // pill or fits beside it.
            if (markTop >= pad && (markTop >= skipBottom || besideSkip))
                BrandMark::paint(&p, QPointF(pad, markTop), look, m_texts.tagline);
        }

        // The edition pill in orange.
        const QRectF pillBox(pad, pillTop, pillWidth, pillHeight);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(kOrange));
        p.drawRoundedRect(pillBox, pillHeight / 2, pillHeight / 2);
        // The text starts 12 inside the pill, half of the 24 that was added to its width.
        display::paintLine(&p, pill, pad + 12, pillBox);

        title.paint(&p, QPointF(pad, titleTop), width);
        body.paint(&p, QPointF(pad, bodyTop), width);

        // Matched by index with the chips' texts: chipLayout() returns one box for each chip in
        // the same order, so a new chip needs an entry here as well.
        static const std::array<const char *, 3> icons{"translate", "cloud_off", "headphones"};
        for (int i = 0; i < chipBoxes.size(); ++i) {
            const QRectF box = chipBoxes[i].translated(pad, chipsTop);
            paintChip(&p, box, QString::fromLatin1(icons[size_t(i)]), m_texts.chips[size_t(i)]);
        }
    }

private:
    // Read by both the painting and the accessible description, so the two name the same edition.
    QString pillText() const
    {
        return m_language.shortLabel() + QStringLiteral(" · ") + m_language.englishName().toUpper();
    }

    static TextStyle pillStyle()
    {
        TextStyle style = display::styleAt(TextRole::LabelSmall, 11, QFont::Black, 1.2, Qt::white);
        style.font.setLetterSpacing(QFont::AbsoluteSpacing, 1.0);
        return style;
    }

    static TextStyle chipStyle()
    {
        return display::styleAt(TextRole::LabelMedium, 12.5, QFont::DemiBold, 1.2, Qt::white);
    }

    static constexpr qreal kChipHeight = 32;
    static constexpr qreal kChipIcon = 16;
    static constexpr qreal kChipGap = 8;

    // The chips' boxes for a text block `width` wide, wrapped onto further rows when needed, relative to
    // the block's top-left corner.
    QList<QRectF> chipLayout(qreal width) const
    {
        QList<QRectF> boxes;
        qreal x = 0;
        qreal y = 0;
        for (const QString &label : m_texts.chips) {
            TextPainter text(label, chipStyle());
            text.setMaxLines(1);
            // Left margin, icon, gap, text and right margin add up to the text's width plus 48. A
            // chip wider than the block is cut to the block's width, and paintChip() then clips
            // its text.
            const qreal w = std::min(width, 12 + kChipIcon + 6 + display::lineWidth(text) + 14);
            // A chip already at the start of a row is not wrapped, since a further row would be no
            // wider and an empty one would be left behind.
            if (x > 0 && x + w > width) {
                x = 0;
                y += kChipHeight + kChipGap;
            }
            boxes.append(QRectF(x, y, w, kChipHeight));
            x += w + kChipGap;
        }
        return boxes;
    }

    static void paintChip(QPainter *p, const QRectF &box, const QString &icon, const QString &label)
    {
        p->save();
        p->setPen(QPen(display::withAlpha(Qt::white, 0.22), 1));
        p->setBrush(display::withAlpha(Qt::white, 0.13));
        const QRectF inner = box.adjusted(0.5, 0.5, -0.5, -0.5);
        p->drawRoundedRect(inner, inner.height() / 2, inner.height() / 2);
        const QRectF iconBox(box.left() + 12, box.center().y() - kChipIcon / 2, kChipIcon, kChipIcon);
        Icons::paint(p, iconBox, icon, Qt::white);
        TextPainter text(label, chipStyle());
        text.setMaxLines(1);
        // What is left for the text after the same margins that chipLayout() added: for an uncut
        // chip exactly the text's width, for a shortened one less, but not below zero.
        const QRectF band(iconBox.right() + 6, box.top(), std::max<qreal>(0, box.right() - 14 - iconBox.right() - 6),
                          box.height());
        // Intersecting keeps the panel's rounded clip in force; the restore at the end gives the
        // next chip the full panel again.
        p->setClipRect(band, Qt::IntersectClip);
        display::paintLine(p, text, band.left(), band);
        p->restore();
    }

    void placeSkip()
    {
        const int pad = m_wide ? 24 : 16;
        // Resize first, because the position is worked out back from the right edge using the new
        // width. In a wide panel of 560 with a pill of 64, x is 560 - 24 - 64 = 472.
        m_skip->resize(m_skip->sizeHint());
        m_skip->move(width() - pad - m_skip->width(), pad);
    }

    // What the panel shows, for assistive technology (and tests).
    void describe()
    {
        // The texts are painted, not held in labels, so without this a screen reader would find
        // nothing but the skip pill. Call it after each change of language or texts.
        setAccessibleName(m_texts.title);
        QStringList lines{pillText(), m_texts.body};
        for (const QString &chip : m_texts.chips)
            lines.append(chip);
        setAccessibleDescription(lines.join(QLatin1Char('\n')));
    }

    std::function<void()> m_onSkip;
    CoverPicture m_cover;
    SkipPill *m_skip = nullptr;
    HeroTexts m_texts;
    AppLanguage m_language;
    bool m_wide = false;
    bool m_shown = false;
};

// ---- Options card ---------------------------------------------------------------------------------------

// One of the nine languages: flag, native name over English name; filled blue with a check when chosen.
class LanguageTile : public TappableWidget {
    Q_OBJECT
    Q_PROPERTY(bool selected READ isSelected)

public:
    LanguageTile(AppLanguage language, QWidget *parent) : TappableWidget(parent), m_language(language)
    {
        // The language code in the name lets a single tile be found with findChild().
        setObjectName(QStringLiteral("languageTile-") + language.code());
        setFixedHeight(kLanguageTileHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setAccessibleName(language.nativeName() + QStringLiteral(" · ") + language.englishName());
    }

    AppLanguage language() const { return m_language; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected)
    {
        // The screen sets the selection on all tiles after each choice, so this test limits the
        // repaint to those whose state really changes.
        if (selected == m_selected)
            return;
        m_selected = selected;
        update();
    }

    QSize sizeHint() const override { return QSize(200, kLanguageTileHeight); }
    QSize minimumSizeHint() const override { return QSize(110, kLanguageTileHeight); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppTheme &theme = display::theme();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = rect();
        constexpr qreal radius = 16;
        if (m_selected) {
            theme.paintRoundedBox(&p, r, radius, isPressed() ? display::brandBlue().darker(108) : display::brandBlue());
        } else {
            const QColor border = isHovered() ? display::withAlpha(display::brandBlue(), 0.45) : theme.colors().line;
            theme.paintRoundedBox(&p, r, radius, isPressed() ? theme.colors().raisedSurface : quietFill(theme), border, 1);
        }
        if (showsFocus())
            paintFocusRing(&p, r, radius, m_selected ? QColor(Qt::white) : display::brandBlue());

        constexpr qreal pad = 12;
        // The flag's height follows from its width: 27 * 0.68 = 18.36, centred in the tile's 55.
        const qreal flagHeight = kFlagWidth * 0.68;
        const QRectF flag(pad, (r.height() - flagHeight) / 2, kFlagWidth, flagHeight);
        LanguageFlag::paint(&p, flag, LanguageFlag::flagPath(m_language), m_language.shortLabel());

        constexpr qreal check = 20;
        const qreal textLeft = flag.right() + 10;
        // A selected tile gives up 26 for the check mark and its gap. In a tile 200 wide the text
        // begins at 49 and ends at 188, or at 162 when selected.
        const qreal textRight = r.width() - pad - (m_selected ? check + 6 : 0);
        // Keeps a positive width for the two measurements below, even in a tile squeezed very
        // narrow.
        const qreal textWidth = std::max<qreal>(10, textRight - textLeft);

        const QColor strong = m_selected ? QColor(Qt::white) : display::strongText(theme);
        const QColor soft = m_selected ? display::withAlpha(Qt::white, 0.82) : display::grey(theme);
        TextPainter native(m_language.nativeName(), display::styleAt(TextRole::TitleSmall, 14, QFont::Bold, 1.2, strong));
        native.setMaxLines(1);
        TextPainter english(m_language.englishName(),
                            display::styleAt(TextRole::BodySmall, 11.5, QFont::Normal, 1.2, soft));
        english.setMaxLines(1);
        const qreal nativeHeight = native.heightForWidth(textWidth);
        const qreal englishHeight = english.heightForWidth(textWidth);
        // Both lines and the 1 pixel between them are centred as one block, so they are measured
        // before either is painted.
        const qreal top = (r.height() - nativeHeight - 1 - englishHeight) / 2;
        native.paint(&p, QPointF(textLeft, top), textWidth);
        english.paint(&p, QPointF(textLeft, top + nativeHeight + 1), textWidth);

        if (m_selected)
            Icons::paint(&p, QRectF(r.width() - pad - check, (r.height() - check) / 2, check, check),
                         QStringLiteral("check_circle"), Qt::white, true);
    }

private:
    AppLanguage m_language;
    bool m_selected = false;
};

// One reading mode: its icon over its label; the chosen one has a blue border and blue content.
class ThemeTile : public TappableWidget {
    Q_OBJECT
    Q_PROPERTY(bool selected READ isSelected)

public:
    // The tile has neither a visible label nor an accessible name until setLabel() is called with
    // the translated text.
    ThemeTile(ThemeMode mode, QString icon, QWidget *parent)
        : TappableWidget(parent), m_mode(mode), m_icon(std::move(icon))
    {
        setObjectName(QStringLiteral("themeTile-") + themeModeName(mode));
        setFixedHeight(kThemeTileHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    ThemeMode mode() const { return m_mode; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected)
    {
        if (selected == m_selected)
            return;
        m_selected = selected;
        update();
    }
    void setLabel(const QString &label)
    {
        m_label = label;
        setAccessibleName(label);
        update();
    }

    QSize sizeHint() const override { return QSize(120, kThemeTileHeight); }
    QSize minimumSizeHint() const override { return QSize(70, kThemeTileHeight); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppTheme &theme = display::theme();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = rect();
        constexpr qreal radius = 18;
        // Being selected does not alter the fill, only the border and the content, so the pressed
        // colour works the same way for both states.
        const QColor fill = isPressed() ? theme.colors().raisedSurface : quietFill(theme);
        if (m_selected)
            theme.paintRoundedBox(&p, r, radius, fill, display::brandBlue(), 1.4);
        else
            theme.paintRoundedBox(&p, r, radius, fill,
                                  isHovered() ? display::withAlpha(display::brandBlue(), 0.45) : theme.colors().line, 1);
        if (showsFocus())
            paintFocusRing(&p, r, radius, display::brandBlue());

        const QColor content = m_selected ? display::brandBlue() : display::strongText(theme);
        constexpr qreal icon = 24;
        Icons::paint(&p, QRectF((r.width() - icon) / 2, 14, icon, icon), m_icon,
                     m_selected ? display::brandBlue() : display::grey(theme), m_selected);
        TextPainter label(m_label, display::styleAt(TextRole::LabelLarge, 12.5, QFont::DemiBold, 1.2, content));
        label.setMaxLines(2);
        label.setAlignment(Qt::AlignHCenter);
        // The label gets what remains under the icon: from 14 + 24 + 6 = 44 down to 8 above the
        // foot, so 32 of the tile's 84. Centring within it keeps one-line and two-line labels
        // balanced.
        const QRectF band(6, 14 + icon + 6, r.width() - 12, r.height() - (14 + icon + 6) - 8);
        label.paint(&p, band, Qt::AlignVCenter);
    }

private:
    ThemeMode m_mode;
    QString m_icon;
    QString m_label;
    bool m_selected = false;
};

// An on/off switch in the theme's switch look; Qt Widgets has none.
class ToggleSwitch : public QAbstractButton {
    Q_OBJECT

public:
    explicit ToggleSwitch(QWidget *parent) : QAbstractButton(parent)
    {
        // With this the base class handles clicks, the keyboard and the toggled signal; the class
        // adds only the look.
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override
    {
        const SwitchStyle &sw = display::theme().switchStyle();
        // Leaves 2 free on each side of the track, which is the space the focus ring takes up. A
        // track 51.2 wide gives 52 + 4 = 56. The size comes from the theme, so a theme change
        // needs updateGeometry().
        return QSize(int(std::ceil(sw.trackWidth)) + 4, int(std::ceil(sw.trackHeight)) + 4);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppTheme &theme = display::theme();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        theme.paintSwitch(&p, QRectF(rect()), isChecked(), isDown());
        if (hasFocus()) {
            const SwitchStyle &sw = theme.switchStyle();
            // The ring's box is the track enlarged by 2 on each side and centred like the widget,
            // so it stays around the track even if the widget is given more room.
            const QRectF track(QRectF(rect()).center() - QPointF(sw.trackWidth / 2 + 2, sw.trackHeight / 2 + 2),
                               QSizeF(sw.trackWidth + 4, sw.trackHeight + 4));
            paintFocusRing(&p, track, track.height() / 2, display::withAlpha(display::brandBlue(), 0.6));
        }
    }

    void changeEvent(QEvent *event) override
    {
        if (event->type() == QEvent::PaletteChange)
            update();
        QAbstractButton::changeEvent(event);
    }
};

// The bell in its tinted square.
class BellBadge : public QWidget {
public:
    explicit BellBadge(QWidget *parent) : QWidget(parent) { setFixedSize(42, 42); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppTheme &theme = display::theme();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        theme.paintRoundedBox(&p, rect(), 13, display::withAlpha(display::brandBlue(), theme.isDark() ? 0.22 : 0.1));
        // The 22 wide icon sits 10 from each edge of the fixed 42 square.
        Icons::paint(&p, QRectF(10, 10, 22, 22), QStringLiteral("notifications"), display::brandBlue(), true);
    }
};

// The row that holds the notifications choice, in a quiet rounded box.
class QuietBox : public QWidget {
public:
    explicit QuietBox(QWidget *parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppTheme &theme = display::theme();
        QPainter p(this);
        theme.paintRoundedBox(&p, rect(), 18, quietFill(theme), theme.colors().line, 1);
    }
};

// The full-width start button: its label with a forward arrow, or a small white spinner while finishing.
class StartButton : public QPushButton {
    Q_OBJECT

public:
    explicit StartButton(QWidget *parent) : QPushButton(parent)
    {
        setObjectName(QStringLiteral("onboardingStart"));
        setFixedHeight(kStartHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        // Painted here: the application's button rule (a 40 high pill) must not size or restyle it.
        setStyleSheet(QStringLiteral("QPushButton { min-height: %1px; max-height: %1px; padding: 0px; "
                                     "border: none; background: transparent; }")
                          .arg(kStartHeight));
        m_spin.setStartValue(0.0);
        m_spin.setEndValue(360.0);
        m_spin.setDuration(900);
        // Runs without end until setBusy(false) stops it; each turn takes 900 ms.
        m_spin.setLoopCount(-1);
        // Each step of the animation asks for a repaint, and paintEvent reads the angle from the
        // animation itself, so no angle is stored separately.
        connect(&m_spin, &QVariantAnimation::valueChanged, this, [this] { update(); });
    }

    bool isBusy() const { return m_busy; }
    // Disabling the button blocks further clicks while work is under way. Stopping the animation
    // matters too, since it would otherwise keep asking for repaints when there is no spinner to
    // turn.
    void setBusy(bool busy)
    {
        m_busy = busy;
        setEnabled(!busy);
        if (busy)
            m_spin.start();
        else
            m_spin.stop();
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = rect();
        constexpr qreal radius = 16;
        QColor fill = display::brandBlue();
        // Busy is tested first, so the spinner's background does not react to the pointer.
        if (m_busy)
            fill = display::withAlpha(fill, 0.85);
        else if (isDown())
            fill = fill.darker(110);
        else if (underMouse())
            fill = fill.lighter(108);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(r, radius, radius);
        if (hasFocus())
            paintFocusRing(&p, r.adjusted(2, 2, -2, -2), radius - 2, display::withAlpha(Qt::white, 0.7));

        if (m_busy) {
            constexpr qreal size = 20;
            const QRectF arc(r.center() - QPointF(size / 2, size / 2), QSizeF(size, size));
            p.setPen(QPen(Qt::white, 2.4, Qt::SolidLine, Qt::RoundCap));
            p.setBrush(Qt::NoBrush);
            // Qt counts arc angles in sixteenths of a degree, counter-clockwise, so the minus sign
            // makes the spinner turn clockwise. At 90 degrees the start is -1440; the length stays
            // 270 * 16 = 4320, three quarters of a circle.
            const int start = -int(m_spin.currentValue().toReal() * 16);
            // The inset of 1.2 is half the pen's width and keeps the stroke within the 20 wide
            // box.
            p.drawArc(arc.adjusted(1.2, 1.2, -1.2, -1.2), start, 270 * 16);
            return;
        }
        TextPainter label(text(), display::styleAt(TextRole::LabelLarge, 15, QFont::Bold, 1.2, Qt::white));
        label.setMaxLines(1);
        constexpr qreal arrow = 19;
        constexpr qreal gap = 8;
        // The label may use what is left after two margins of 16, the arrow and the gap: 241 in a
        // button 300 wide. Longer text is clipped, so the arrow keeps its place inside the button.
        const qreal labelWidth = std::min(display::lineWidth(label), r.width() - 2 * 16 - arrow - gap);
        // Label, gap and arrow are centred together. In a button 300 wide, a label of 100 starts
        // at (300 - 127) / 2 = 86.5 and the arrow at 194.5.
        const qreal left = (r.width() - labelWidth - gap - arrow) / 2;
        p.save();
        p.setClipRect(QRectF(left, 0, labelWidth, r.height()));
        display::paintLine(&p, label, left, r);
        p.restore();
        Icons::paint(&p, QRectF(left + labelWidth + gap, (r.height() - arrow) / 2, arrow, arrow),
                     QStringLiteral("arrow_forward"), Qt::white);
    }

private:
    QVariantAnimation m_spin;
    bool m_busy = false;
};

// The way out of the options card. An empty function is allowed: the card tests each one before
// calling it, and the choice then has no effect beyond the card.
struct OptionsCallbacks {
    std::function<void(AppLanguage)> onLanguage;
    std::function<void(ThemeMode)> onTheme;
    std::function<void(bool)> onNotifications;
    std::function<void()> onStart;
};

// The card of the three choices and the start button.
class OptionsPanel : public QWidget {
public:
    OptionsPanel(OptionsCallbacks callbacks, QWidget *parent) : QWidget(parent), m_callbacks(std::move(callbacks))
    {
        setObjectName(QStringLiteral("onboardingOptions"));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

        m_column = new QVBoxLayout(this);
        m_column->setSpacing(0);

        m_languageHeading = heading(QStringLiteral("onboardingLanguageHeading"));
        m_column->addWidget(m_languageHeading);
        m_column->addSpacing(14);

        auto *grid = new QGridLayout;
        grid->setHorizontalSpacing(kGridGap);
        grid->setVerticalSpacing(kGridGap);
        grid->setColumnStretch(0, 1);
        grid->setColumnStretch(1, 1);
        // The tiles follow the order of this list, two to a row: index 4 goes to row 2, left
        // column. With an odd number the last one stands alone on the left.
        const QList<AppLanguage> &languages = AppLanguage::values();
        for (int i = 0; i < languages.size(); ++i) {
            auto *tile = new LanguageTile(languages[i], this);
            const AppLanguage language = languages[i];
            // Reports the tap without marking the tile. The mark comes back through
            // setSelection(), so the screen's choice and the tiles cannot disagree. The language
            // is captured by value because the loop variable is gone by then.
            QObject::connect(tile, &TappableWidget::tapped, this, [this, language] {
                if (m_callbacks.onLanguage)
                    m_callbacks.onLanguage(language);
            });
            grid->addWidget(tile, i / 2, i % 2);
            m_languageTiles.append(tile);
        }
        m_column->addLayout(grid);
        m_column->addSpacing(26);

        m_themeHeading = heading(QStringLiteral("onboardingThemeHeading"));
        m_column->addWidget(m_themeHeading);
        m_column->addSpacing(14);

        auto *themes = new QHBoxLayout;
        themes->setSpacing(10);
        // setTexts() labels these tiles by index, so this order and its list of labels have to be
        // changed together.
        const std::array<std::pair<ThemeMode, const char *>, 3> modes{
            {{ThemeMode::light, "light_mode"}, {ThemeMode::dark, "dark_mode"}, {ThemeMode::system, "brightness_auto"}}};
        for (const auto &[mode, icon] : modes) {
            auto *tile = new ThemeTile(mode, QString::fromLatin1(icon), this);
            const ThemeMode chosen = mode;
            QObject::connect(tile, &TappableWidget::tapped, this, [this, chosen] {
                if (m_callbacks.onTheme)
                    m_callbacks.onTheme(chosen);
            });
            // Equal stretch gives the tiles the same width whatever their labels' lengths.
            themes->addWidget(tile, 1);
            m_themeTiles.append(tile);
        }
        m_column->addLayout(themes);
        m_column->addSpacing(16);

        auto *box = new QuietBox(this);
        auto *row = new QHBoxLayout(box);
        row->setContentsMargins(12, 12, 12, 12);
        row->setSpacing(12);
        row->addWidget(new BellBadge(box), 0, Qt::AlignVCenter);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        m_notificationsTitle = plainLabel(box);
        m_notificationsBody = plainLabel(box);
        texts->addWidget(m_notificationsTitle);
        texts->addWidget(m_notificationsBody);
        row->addLayout(texts, 1);
        m_switch = new ToggleSwitch(box);
        m_switch->setObjectName(QStringLiteral("onboardingNotifications"));
        row->addWidget(m_switch, 0, Qt::AlignVCenter);
        // The toggled signal also fires when the state is set from code, which is why
        // setSelection() blocks it while it adjusts the switch.
        QObject::connect(m_switch, &QAbstractButton::toggled, this, [this](bool on) {
            if (m_callbacks.onNotifications)
                m_callbacks.onNotifications(on);
        });
        m_column->addWidget(box);
        m_column->addSpacing(24);

        m_start = new StartButton(this);
        QObject::connect(m_start, &QPushButton::clicked, this, [this] {
            if (m_callbacks.onStart)
                m_callbacks.onStart();
        });
        m_column->addWidget(m_start);

        m_foot = plainLabel(this);
        m_foot->setObjectName(QStringLiteral("onboardingFoot"));
        m_foot->setAlignment(Qt::AlignHCenter);
        m_foot->setText(webDomain());
        // An empty host would leave a blank line, so the label is taken out of the layout; the 14
        // of spacing above it remains.
        m_foot->setVisible(!m_foot->text().isEmpty());
        m_column->addSpacing(14);
        m_column->addWidget(m_foot);

        // These need the column, the labels and the switch, so they come once everything is built.
        // The owner sets the real arrangement later.
        setWide(false);
        restyle();
    }

    void setWide(bool wide)
    {
        const int pad = wide ? 28 : 20;
        // The top gets 2 more and the foot 4 less than the sides: 30 and 24 around a side padding
        // of 28, or 22 and 16 around 20.
        m_column->setContentsMargins(pad, pad + 2, pad, pad - 4);
    }

    void setTexts(const L10n &l10n)
    {
        m_languageHeading->setText(QStringLiteral("01 · ") + l10n.t(QStringLiteral("chooseLanguage")));
        m_themeHeading->setText(QStringLiteral("02 · ") + l10n.t(QStringLiteral("chooseTheme")));
        // In the order in which the constructor built the theme tiles, since they are matched by
        // index.
        static const std::array<const char *, 3> labels{"light", "dark", "system"};
        for (int i = 0; i < m_themeTiles.size(); ++i)
            m_themeTiles[i]->setLabel(l10n.t(QString::fromLatin1(labels[size_t(i)])));
        m_notificationsTitle->setText(l10n.t(QStringLiteral("notifications")));
        m_notificationsBody->setText(l10n.t(QStringLiteral("notificationsBody")));
        m_switch->setAccessibleName(m_notificationsTitle->text());
        m_start->setText(l10n.t(QStringLiteral("getStarted")));
    }

    // Brings the whole card in line with the screen's choices. It can be called at any time with
    // unchanged values, because each part compares before it acts, and it triggers none of the
    // callbacks.
    void setSelection(AppLanguage language, ThemeMode mode, bool notifications, bool busy)
    {
        for (LanguageTile *tile : m_languageTiles)
            tile->setSelected(tile->language() == language);
        for (ThemeTile *tile : m_themeTiles)
            tile->setSelected(tile->mode() == mode);
        if (m_switch->isChecked() != notifications) {
            // Without the blocker the switch would report this change as the user's own, and the
            // screen would take it for a new choice.
            const QSignalBlocker quiet(m_switch);
            m_switch->setChecked(notifications);
            m_switch->update();
        }
        // Passing on just the changes keeps a refresh in the middle of finishing from touching the
        // running spinner.
        if (busy != m_start->isBusy())
            m_start->setBusy(busy);
    }

    // Fonts and colours of the standard labels, from the theme in force.
    void restyle()
    {
        const AppTheme &theme = display::theme();
        const QColor strong = display::strongText(theme);
        style(m_languageHeading, display::fontAt(TextRole::TitleMedium, 17, QFont::Bold), strong);
        style(m_themeHeading, display::fontAt(TextRole::TitleMedium, 17, QFont::Bold), strong);
        style(m_notificationsTitle, display::fontAt(TextRole::TitleSmall, 14.5, QFont::Bold), strong);
        style(m_notificationsBody, display::fontAt(TextRole::BodySmall, 12.5, QFont::Normal), display::grey(theme));
        style(m_foot, display::fontAt(TextRole::BodySmall, 11.5, QFont::DemiBold), display::grey(theme));
        // The switch takes its size from the theme, so the layout has to ask for it again.
        m_switch->updateGeometry();
        update();
    }

    qreal radius() const { return kCardRadius; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppTheme &theme = display::theme();
        QPainter p(this);
        // A dark card gets a thin line as its edge. A light one has none and is set off by the
        // shadow that its column paints.
        theme.paintRoundedBox(&p, rect(), kCardRadius, theme.card().color,
                              theme.isDark() ? theme.colors().line : QColor(), theme.isDark() ? 1 : 0);
    }

    void changeEvent(QEvent *event) override
    {
        // The base class goes first, so the labels receive their own colours and fonts after its
        // handling of the new palette.
        QWidget::changeEvent(event);
        if (event->type() == QEvent::PaletteChange)
            restyle();
    }

private:
    QLabel *heading(const QString &name)
    {
        QLabel *label = plainLabel(this);
        label->setObjectName(name);
        return label;
    }

    static QLabel *plainLabel(QWidget *parent)
    {
        auto *label = new QLabel(parent);
        // Translated text is shown character for character; without this a QLabel would guess at
        // markup and might read a tag in it.
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        return label;
    }

    // The colour goes through the label's own style sheet, since the application's style sheet re-polishes
    // widgets and drops a palette set on them; and the font is set after it, since a re-polish puts back
    // the font the label had when it was first polished.
    static void style(QLabel *label, const QFont &font, const QColor &color)
    {
        const QString sheet =
            QStringLiteral("QLabel { color: %1; background: transparent; }").arg(color.name(QColor::HexArgb));
        // Setting a sheet makes the label polish itself again, so an unchanged one is skipped. The
        // font is set regardless, as it may have changed while the colour did not.
        if (label->styleSheet() != sheet)
            label->setStyleSheet(sheet);
        label->setFont(font);
    }

    OptionsCallbacks m_callbacks;
    QVBoxLayout *m_column = nullptr;
    QLabel *m_languageHeading = nullptr;
    QLabel *m_themeHeading = nullptr;
    QLabel *m_notificationsTitle = nullptr;
    QLabel *m_notificationsBody = nullptr;
    QLabel *m_foot = nullptr;
    QList<LanguageTile *> m_languageTiles;
    QList<ThemeTile *> m_themeTiles;
    ToggleSwitch *m_switch = nullptr;
    StartButton *m_start = nullptr;
};

// A transparent column that casts the card's soft shadow beneath it (the card cannot: the shadow reaches
// past its edges).
class ShadowColumn : public QWidget {
public:
    explicit ShadowColumn(QWidget *parent) : QWidget(parent) {}

    // Must be called once for the column that may hold the card. Both layouts' columns watch the
    // same card, and the radius is copied here so that painting does not need the card's full
    // type.
    void setShadowed(OptionsPanel *card)
    {
        m_card = card;
        m_radius = card->radius();
        card->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The card's moves and size changes do not by themselves repaint the area around it, where
        // the shadow lies. The event has not reached the card yet, but update() only queues a
        // paint, which then reads the new geometry. The event itself is passed on.
        if (watched == m_card && (event->type() == QEvent::Move || event->type() == QEvent::Resize ||
                                  event->type() == QEvent::Show || event->type() == QEvent::Hide ||
                                  event->type() == QEvent::ParentChange))
            update();
        return QWidget::eventFilter(watched, event);
    }

    void paintEvent(QPaintEvent *) override
    {
        // The card belongs to one column at a time, so the other column must draw no shadow. The
        // pointer is null once the card has been destroyed.
        if (!m_card || m_card->parentWidget() != this || !m_card->isVisible())
            return;
        QPainter p(this);
        display::theme().paintSoftShadow(&p, QRectF(m_card->geometry()), m_radius);
    }

private:
    // Held as a plain widget: the filter still sees the card's events while its destructor runs, when it is
    // no longer an OptionsPanel.
    QPointer<QWidget> m_card;
    qreal m_radius = 0;
};

} // namespace onboarding

using namespace onboarding;

namespace {

QScrollArea *transparentScroll(QWidget *parent, QWidget *content)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    // Stretches the content to at least the visible area, which gives the stretch items in the
    // columns room to work with.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area takes ownership of the content here. QScrollArea also switches on the
    // content's background filling at this point, so the call that turns it off has to come later.
    scroll->setWidget(content);
    scroll->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; border: none; }"));
    return scroll;
}

} // namespace

OnboardingScreen::OnboardingScreen(AppState &state, QWidget *parent)
    : QWidget(parent), m_state(state), m_language(state.language()), m_themeMode(state.themeMode()),
      m_notifications(state.notificationsEnabled())
{
    setObjectName(QStringLiteral("onboardingScreen"));
    // Promises Qt that paintEvent covers every pixel, so the background is not cleared first. The
    // full fill there must stay for as long as this is set.
    setAttribute(Qt::WA_OpaquePaintEvent);

    // Both panels are made before the columns, which need the card for their shadow. They are
    // children of the screen, and the callbacks capture it, so neither can call into a screen that
    // is gone.
    m_hero = new HeroPanel([this] { finish(); }, this);
    m_options = new OptionsPanel(
        OptionsCallbacks{
            [this](AppLanguage language) { selectLanguage(language); },
            [this](ThemeMode mode) { selectThemeMode(mode); },
            [this](bool enabled) { setNotificationsChoice(enabled); },
            [this] { finish(); },
        },
        this);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    // Wide: the picture panel and the card side by side, the card scrolling on its own.
    m_wideHost = new QWidget(this);
    auto *row = new QHBoxLayout(m_wideHost);
    row->setContentsMargins(28, 28, 8, 28);
    row->setSpacing(8);
    m_wideColumn = new ShadowColumn(m_wideHost);
    m_wideColumn->setShadowed(m_options);
    auto *wideColumnLayout = new QVBoxLayout(m_wideColumn);
    wideColumnLayout->setContentsMargins(24, 12, 24, 36);
    wideColumnLayout->setSpacing(0);
    // The row between these two stretches is the layout's item 1, and arrange() looks it up by
    // that index. Anything added before it would break the lookup.
    wideColumnLayout->addStretch(1);
    // A row of its own centres the card: as an aligned item of the column, its height would be worked out
    // for the column's whole width rather than its own at most 560.
    auto *centred = new QHBoxLayout;
    centred->setSpacing(0);
    // Two stretches with nothing between them yet: arrange() inserts the card at index 1.
    centred->addStretch(1);
    centred->addStretch(1);
    wideColumnLayout->addLayout(centred);
    wideColumnLayout->addStretch(1);
    // The column's layout is complete by now, as QScrollArea expects of a widget handed to it.
    m_wideScroll = transparentScroll(m_wideHost, m_wideColumn);
    // The picture panel joins this row with a factor of 11 against 12. At a window width of 1200,
    // 1156 remain after margins and spacing, shared as about 553 and 603 if no size limit
    // intervenes.
    row->addWidget(m_wideScroll, 12);
    root->addWidget(m_wideHost);

    // Narrow: one column, the picture panel on top.
    m_narrowColumn = new ShadowColumn(nullptr);
    m_narrowColumn->setShadowed(m_options);
    auto *narrowLayout = new QVBoxLayout(m_narrowColumn);
    narrowLayout->setContentsMargins(16, 16, 16, 32);
    narrowLayout->setSpacing(18);
    // Collects spare height at the foot. The panel and the card are inserted above it, so they
    // stay at the top in a tall window.
    narrowLayout->addStretch(1);
    m_narrowScroll = transparentScroll(this, m_narrowColumn);
    root->addWidget(m_narrowScroll);

    connect(&m_state, &AppState::changed, this, &OnboardingScreen::scheduleRefresh);
    // The controller can be absent, in which case the screen simply does not follow theme changes.
    if (ThemeController *theme = ThemeController::instance())
        connect(theme, &ThemeController::themeChanged, this, [this] {
            m_options->restyle();
            m_hero->update();
            update();
        });

    // Puts the panels into a layout before the texts arrive. The width is provisional here, and
    // resizeEvent() chooses again when the size changes.
    arrange(width() >= wideWidth);
    refresh();
}

OnboardingScreen::~OnboardingScreen() = default;

bool OnboardingScreen::heroShowsPicture() const
{
    return m_hero->showsPicture();
}

void OnboardingScreen::arrange(bool wide)
{
    // Runs on every resize, so it leaves early unless the arrangement changes. The separate flag
    // lets the first call through even when its answer equals the initial value of m_wide.
    if (m_arranged && wide == m_wide)
        return;
    m_arranged = true;
    m_wide = wide;

    auto *row = static_cast<QHBoxLayout *>(m_wideHost->layout());
    // Item 1 is the centring row that the constructor placed between two stretches; the casts rely
    // on that structure.
    auto *wideRow = static_cast<QHBoxLayout *>(m_wideColumn->layout()->itemAt(1)->layout());
    auto *narrowColumn = static_cast<QVBoxLayout *>(m_narrowColumn->layout());
    for (QLayout *layout : {static_cast<QLayout *>(row), static_cast<QLayout *>(wideRow),
                            static_cast<QLayout *>(narrowColumn)}) {
        // Both panels are removed from all three layouts without asking which one holds them,
        // since removing a widget that a layout does not contain does nothing.
        layout->removeWidget(m_hero);
        layout->removeWidget(m_options);
    }

    m_hero->setWide(wide);
    m_options->setWide(wide);
    if (wide) {
        // Undoes the fixed height of the narrow arrangement, which sets both limits at once.
        // Leaving either in place would keep the panel at 292.
        m_hero->setMinimumHeight(0);
        m_hero->setMaximumHeight(QWIDGETSIZE_MAX);
        m_options->setMaximumWidth(kOptionsMaxWidth);
        row->insertWidget(0, m_hero, 11);
        // Between stretches both ways: centred while it fits, scrolling when the window is low.
        wideRow->insertWidget(1, m_options);
        m_narrowScroll->hide();
        m_wideHost->show();
    } else {
        m_hero->setFixedHeight(kNarrowHeroHeight);
        // Lifts the limit of 560 from the wide arrangement, so the card fills the column.
        m_options->setMaximumWidth(QWIDGETSIZE_MAX);
        narrowColumn->insertWidget(0, m_hero);
        narrowColumn->insertWidget(1, m_options);
        m_wideHost->hide();
        m_narrowScroll->show();
    }
    // Inserting a widget into a layout of another parent reparents it, and Qt hides a widget when
    // its parent changes, so both are shown again.
    m_hero->show();
    m_options->show();
}

void OnboardingScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrange(width() >= wideWidth);
}

void OnboardingScreen::paintEvent(QPaintEvent *)
{
    // The same light backdrop as the splash, whatever the reading mode: the mode applies after finishing.
    QPainter p(this);
    p.fillRect(rect(), SplashScreen::backdrop(QRectF(rect())));
}

void OnboardingScreen::scheduleRefresh()
{
    // Several changes in a row, such as the three setters in finish(), lead to a single queued
    // refresh.
    if (m_refreshQueued)
        return;
    m_refreshQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the refresh, so that a change arriving during it queues another one
            // and is not lost. As the screen is the call's context object, Qt drops the call if
            // the screen is destroyed first.
            m_refreshQueued = false;
            refresh();
        },
        Qt::QueuedConnection);
}

void OnboardingScreen::refresh()
{
    // The texts follow the state's language, whereas the marks pushed at the end come from the
    // choices held by the screen.
    const L10n l10n(m_state.language());
    HeroTexts texts;
    texts.title = l10n.t(QStringLiteral("welcomeTitle"));
    texts.body = l10n.t(QStringLiteral("welcomeBody"));
    texts.tagline = l10n.t(QStringLiteral("appTagline"));
    // In the order of the icons in the picture panel: translate, cloud_off, headphones.
    texts.chips = {l10n.t(QStringLiteral("tenEditions")), l10n.t(QStringLiteral("offline")),
                   l10n.t(QStringLiteral("readAloud"))};
    m_hero->setTexts(texts, l10n.t(QStringLiteral("skip")));
    m_options->setTexts(l10n);
    pushSelection();
}

// The one way in which choices reach the panels. Change the members first and then call this; it
// emits nothing, so it cannot start a loop.
void OnboardingScreen::pushSelection()
{
    m_hero->setLanguage(m_language);
    // While finishing, the skip pill is locked together with the start button, as both lead to
    // finish().
    m_hero->setSkipEnabled(!m_busy);
    m_options->setSelection(m_language, m_themeMode, m_notifications, m_busy);
}

void OnboardingScreen::selectLanguage(AppLanguage language)
{
    // The mark moves at once, ahead of the texts, which follow in the refresh that the state's
    // change signal queues.
    m_language = language;
    pushSelection();
    // The whole interface follows at once; the state's notification re-labels this screen too.
    m_state.setLanguage(language);
}

void OnboardingScreen::selectThemeMode(ThemeMode mode)
{
    // Held until finishing: the onboarding keeps its own look meanwhile.
    m_themeMode = mode;
    pushSelection();
}

void OnboardingScreen::setNotificationsChoice(bool enabled)
{
    // The switch already shows the new value when this is called, so pushing the selection finds
    // it equal and changes nothing there.
    m_notifications = enabled;
    pushSelection();
}

// Reached from both Skip and Start, so skipping also stores the choices as they stand: those made
// so far, and for the rest the values read from the state at construction.
void OnboardingScreen::finish()
{
    // A second call would complete the onboarding twice. The flag is not reset, since the screen
    // is expected to be replaced.
    if (m_busy)
        return;
    m_busy = true;
    pushSelection();

    // Completing onboarding makes the gate replace this screen, possibly at once: nothing of the screen
    // is touched after it.
    AppState &state = m_state;
    const AppLanguage language = m_language;
    const ThemeMode mode = m_themeMode;
    const bool notifications = m_notifications;
    state.setLanguage(language);
    state.setThemeMode(mode);
    state.setNotifications(notifications);
    // The three choices are handed over before completion begins, so whatever follows the
    // onboarding finds them in the state. The result of completeOnboarding() goes to the state,
    // not to this screen, which may be gone before it is done.
    state.detach(state.completeOnboarding());
}

#include "onboarding_screen.moc"
