/*
 * Fills a fixed-width column with painted blocks inside a scroll area and keeps them in step with
 * the application state. The constructor builds every block once and then calls refresh(), which
 * pushes the current language's texts, articles, advertisement and story count into them. Later
 * state changes go through scheduleRefresh(), which gathers them into one posted refresh, or
 * leaves a flag for showEvent() while the rail is out of sight. The setters return early on
 * unchanged values, and the trending rows are remade only when their key differs, so a refresh
 * that brings nothing new costs little.
 */
#include "right_rail.h"

#include "core/l10n/l10n.h"
#include "core/state/app_state.h"
#include "core/widgets/ad_card.h"
#include "core/widgets/display_context.h"
#include "core/widgets/icons.h"
#include "core/widgets/painted_element.h"
#include "core/widgets/section_card.h"
#include "core/widgets/tappable_widget.h"
#include "core/widgets/text_painter.h"
#include "core/widgets/trending_row.h"
#include "features/article/article_route.h"

#include <QEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The side paddings leave 316 - 2 * 20 = 276, the width the blocks' size hints use; the hairline's
// margin takes one more pixel in the real layout.
constexpr int kSidePadding = 20;
constexpr int kSectionGap = 18;

// Written as 0xAARRGGBB, so the leading FF makes the colour opaque. This is the gradient's top
// left end, flameEnd() the bottom right one.
QColor flameStart() {
    return QColor::fromRgba(0xFFFF8A3D);
}
QColor flameEnd() {
    return QColor::fromRgba(0xFFFF4D2E);
}

// "Trending now" after the flame, "Latest" at the end.
class RailHeading : public PaintedElement {
public:
    explicit RailHeading(QWidget *parent) : PaintedElement(parent) {
        setObjectName(QStringLiteral("railHeading"));
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

    // The height follows the text style, not the texts, so setTexts() needs only a repaint. The
    // minimum of 30 holds until the line height passes 26; a line of 32 gives 36.
    QSize sizeHint() const override {
        const qreal line = display::styleAt(TextRole::TitleMedium, 17, QFont::ExtraBold, 1.2).lineHeightPx();
        return QSize(276, int(std::ceil(std::max<qreal>(30, line + 4))));
    }

    void setTexts(const QString &title, const QString &latest) {
        if (title == m_title && latest == m_latest)
            return;
        m_title = title;
        m_latest = latest;
        update();
    }

protected:
    void paint(QPainter &painter) override {
        const AppTheme &theme = display::theme();
        const QRectF icon(0, (height() - 22) / 2.0, 22, 22);
        QLinearGradient fire(icon.topLeft(), icon.bottomRight());
        fire.setColorAt(0, flameStart());
        fire.setColorAt(1, flameEnd());
        Icons::paint(&painter, icon, QStringLiteral("local_fire_department"), QBrush(fire), true);

        TextPainter latest(
            m_latest, display::styleAt(TextRole::LabelMedium, 12, QFont::Bold, 1.2, display::brandBlue()));
        latest.setMaxLines(1);
        // The right-hand text is measured first because the title gets what remains. It may take a
        // third of the width at most, 92 of 276, so a long translation can't push the title out.
        const qreal latestW = std::min<qreal>(display::lineWidth(latest), width() / 3.0);
        latest.setAlignment(Qt::AlignRight);
        // The box is one pixel wider than the measured line, so rounding doesn't leave the text
        // short of room.
        latest.paint(&painter, QRectF(width() - latestW - 1, 0, latestW + 1, height()), Qt::AlignVCenter);

        TextPainter title(m_title, display::styleAt(TextRole::TitleMedium, 17, QFont::ExtraBold, 1.2,
                                                    display::strongText(theme)));
        title.setMaxLines(1);
        const qreal x = icon.right() + 8;
        // The title starts at 22 + 8 = 30. With a width of 276 and 40 for the right-hand text it
        // gets 276 - 40 - 12 - 30 = 194; the lower bound of 0 keeps a very narrow heading from
        // producing a negative width.
        title.paint(&painter, QRectF(x, 0, std::max<qreal>(0, width() - latestW - 12 - x), height()),
                    Qt::AlignVCenter);
    }

private:
    QString m_title;
    QString m_latest;
};

// A hairline between two trending rows.
class Divider : public PaintedElement {
public:
    // Made without a parent: the layout it is added to gives it one, and with it an owner.
    Divider() {
        setObjectName(QStringLiteral("trendingDivider"));
        setFixedHeight(1);
    }

protected:
    void paint(QPainter &painter) override {
        painter.fillRect(rect(), display::theme().dividerColor());
    }
};

// The newsletter card. It only shows what a subscription would look like: neither box takes input.
class NewsletterCard : public PaintedElement {
public:
    explicit NewsletterCard(QWidget *parent) : PaintedElement(parent) {
        setObjectName(QStringLiteral("newsletterCard"));
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        // The wrapped title and body make the height depend on the width, so the layout has to ask
        // heightForWidth() instead of relying on the size hint alone.
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    void setLanguage(AppLanguage language) {
        // The flag lets the first call through even when the language equals the member's default.
        if (m_hasLanguage && language == m_language)
            return;
        m_hasLanguage = true;
        m_language = language;
        // Another language can wrap to a different number of lines, so the layout must measure
        // again; a repaint alone would keep the old height.
        updateGeometry();
        update();
    }

    bool hasHeightForWidth() const override { return true; }
    // Adds up the same steps paint() takes from top to bottom, so a gap changed in one must be
    // changed in the other or the card's bottom is cut off or left loose. The fixed parts come to
    // 18 + 38 + 12 + 4 + 14 + 40 + 18 = 144, and the two wrapped texts are added to that.
    int heightForWidth(int width) const override {
        const Texts t = texts();
        const qreal w = width - 2 * kPad;
        return int(std::ceil(kPad + kIcon + 12 + t.title.heightForWidth(w) + 4 + t.body.heightForWidth(w) +
                             14 + kBoxHeight + kPad));
    }
    QSize sizeHint() const override { return QSize(276, heightForWidth(276)); }

protected:
    void paint(QPainter &painter) override {
        const AppTheme &theme = display::theme();
        // Half a pixel inwards puts the one-pixel outline on pixel centres, inside the widget.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        theme.paintRoundedBox(&painter, r, SectionCard::radius, theme.card().color, theme.colors().line, 1);

        const QRectF iconBox(kPad, kPad, kIcon, kIcon);
        theme.paintRoundedBox(&painter, iconBox, 12,
                              display::withAlpha(display::brandBlue(), theme.isDark() ? 0.2 : 0.1));
        Icons::paint(&painter, iconBox.adjusted(9, 9, -9, -9), QStringLiteral("mail"), display::brandBlue(),
                     true);

        const Texts t = texts();
        const qreal w = width() - 2 * kPad;
        qreal y = iconBox.bottom() + 12;
        t.title.paint(&painter, QPointF(kPad, y), w);
        y += t.title.heightForWidth(w) + 4;
        t.body.paint(&painter, QPointF(kPad, y), w);
        y += t.body.heightForWidth(w) + 14;

        // The button fits its label plus 24, is at least 84 wide, and is capped at 42% of the row,
        // the cap winning over the minimum. For a card 276 wide, w is 240: a label of 50 gives 84
        // and a field of 240 - 84 - 8 = 148, while a label of 90 would need 114 and is held to
        // 100.8.
        const qreal buttonW =
            std::min<qreal>(w * 0.42, std::max<qreal>(display::lineWidth(t.subscribe) + 24, 84));
        const QRectF field(kPad, y, w - buttonW - 8, kBoxHeight);
        const QRectF button(field.right() + 8, y, buttonW, kBoxHeight);
        theme.paintRoundedBox(&painter, field, 12,
                              theme.isDark() ? theme.colors().inputFill : theme.colors().pageBackground,
                              theme.colors().line, 1);
        t.hint.paint(&painter, field.adjusted(12, 0, -8, 0), Qt::AlignVCenter);
        theme.paintRoundedBox(&painter, button, 12, display::brandBlue());
        t.subscribe.paint(&painter, button.adjusted(6, 0, -6, 0), Qt::AlignVCenter);
    }

private:
    static constexpr qreal kPad = 18;
    static constexpr qreal kIcon = 38;
    static constexpr qreal kBoxHeight = 40;

    // The card's texts, styled alike for measuring and painting so that both see the same line
    // breaks.
    struct Texts {
        TextPainter title;
        TextPainter body;
        TextPainter hint;
        TextPainter subscribe;
    };
    // Built anew on each call, so the current theme and language are used without any cache to
    // invalidate. Title and body may wrap; the other two are held to one line because their boxes
    // have a fixed height.
    Texts texts() const {
        const AppTheme &theme = display::theme();
        const L10n l10n(m_language);
        TextPainter title(
            l10n.t(QStringLiteral("newsletterTitle")),
            display::styleAt(TextRole::TitleMedium, 16, QFont::ExtraBold, 1.3, display::strongText(theme)));
        TextPainter body(l10n.t(QStringLiteral("newsletterBody")),
                         display::styleAt(TextRole::BodySmall, 12.5, -1, 1.45, display::grey(theme)));
        TextPainter hint(l10n.t(QStringLiteral("emailHint")),
                         display::styleAt(TextRole::BodySmall, 12, -1, 1.2, display::grey(theme)));
        hint.setMaxLines(1);
        TextPainter subscribe(l10n.t(QStringLiteral("subscribe")),
                              display::styleAt(TextRole::LabelLarge, 12.5, QFont::Bold, 1.2, Qt::white));
        subscribe.setMaxLines(1);
        subscribe.setAlignment(Qt::AlignHCenter);
        return Texts{title, body, hint, subscribe};
    }

    AppLanguage m_language = AppLanguage::english;
    bool m_hasLanguage = false;
};

} // namespace

namespace rightrail {

// The rail's advertisement: the tall picture card, named for tests.
class Advert : public SidebarAd {
public:
    explicit Advert(const AdCreative &ad, QWidget *parent) : SidebarAd(ad, parent) {
        setObjectName(QStringLiteral("railAd"));
    }
};

// The edition's size: a sparkle, "<n> stories · <native name>".
class Foot : public PaintedElement {
public:
    explicit Foot(QWidget *parent) : PaintedElement(parent) {
        setObjectName(QStringLiteral("railFoot"));
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

    // The minimum of 24 holds until the line height passes 20. The text has no part in it, which
    // is why setText() asks for no new layout.
    QSize sizeHint() const override {
        const qreal line = display::styleAt(TextRole::BodySmall, 11.5, QFont::DemiBold, 1.3).lineHeightPx();
        return QSize(276, int(std::ceil(std::max<qreal>(24, line + 4))));
    }

    const QString &text() const { return m_text; }
    void setText(const QString &text) {
        if (text == m_text)
            return;
        m_text = text;
        // The line is painted, not held by a label, so assistive tools get it through the
        // accessible name.
        setAccessibleName(text);
        update();
    }

protected:
    void paint(QPainter &painter) override {
        const AppTheme &theme = display::theme();
        const QColor grey = display::grey(theme);
        Icons::paint(&painter, QRectF(2, (height() - 14) / 2.0, 14, 14), QStringLiteral("auto_awesome"), grey,
                     true);
        TextPainter text(m_text, display::styleAt(TextRole::BodySmall, 11.5, QFont::DemiBold, 1.3, grey));
        text.setMaxLines(1);
        // The icon ends at 2 + 14 = 16, and the text starts after a gap of 6.
        text.paint(&painter, QRectF(22, 0, std::max(0, width() - 22), height()), Qt::AlignVCenter);
    }

private:
    QString m_text;
};

} // namespace rightrail

// The state is kept by reference and must outlive the rail. Every block has to exist before
// refresh() at the end, which uses them without null checks.
RightRail::RightRail(AppState &state, QWidget *parent) : QWidget(parent), m_state(state) {
    setObjectName(QStringLiteral("rightRail"));
    setFixedWidth(railWidth);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);

    auto *outer = new QVBoxLayout(this);
    // The hairline on the left edge stays clear of the scrolling content.
    outer->setContentsMargins(1, 0, 0, 0);
    outer->setSpacing(0);
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The content takes the viewport's width, so the blocks wrap to the rail and no sideways
    // scrolling is needed.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Neither the scroll area, its viewport nor the content fills its background, so the colour
    // painted in paintEvent() shows through.
    m_scroll->setAutoFillBackground(false);
    m_scroll->viewport()->setAutoFillBackground(false);
    outer->addWidget(m_scroll);

    // Made inside the viewport, so nothing below is styled once and then again when it moves in.
    auto *content = new QWidget(m_scroll->viewport());
    content->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(kSidePadding, 22, kSidePadding, 24);
    column->setSpacing(kSectionGap);

    auto *trending = new QVBoxLayout;
    trending->setSpacing(12);
    m_heading = new RailHeading(content);
    trending->addWidget(m_heading);
    m_trendingCard = new SectionCard(12, content);
    m_trendingCard->setObjectName(QStringLiteral("trendingCard"));
    m_trendingCard->contentLayout()->setSpacing(0);
    m_trendingCard->contentLayout()->setContentsMargins(16, 6, 14, 6);
    trending->addWidget(m_trendingCard);
    column->addLayout(trending);

    const AppLanguage language = state.language();
    m_ad = new rightrail::Advert(state.repository().adFor(0, language.code()), content);
    // The handler is looked up at the tap, not here, so one set after construction still takes
    // effect.
    connect(m_ad, &SidebarAd::activated, this, [this](const AdCreative &ad) {
        if (m_onAdTap)
            m_onAdTap(ad);
        else
            showAdDetails(this, m_state, ad);
    });
    column->addWidget(m_ad);

    m_newsletter = new NewsletterCard(content);
    column->addWidget(m_newsletter);

    m_foot = new rightrail::Foot(content);
    column->addWidget(m_foot);
    // Takes up spare height in a tall window, keeping the blocks together at the top.
    column->addStretch(1);
    m_scroll->setWidget(content);

    connect(&state, &AppState::changed, this, &RightRail::scheduleRefresh);
    // Called directly rather than posted, so the rail has its content before it is first shown.
    refresh();
}

QString RightRail::footText() const {
    return m_foot->text();
}

QSize RightRail::sizeHint() const {
    return QSize(railWidth, 800);
}

void RightRail::paintEvent(QPaintEvent *) {
    const AppTheme &theme = display::theme();
    QPainter painter(this);
    painter.fillRect(rect(), theme.scaffoldBackground());
    // Lands in the one-pixel left margin that the outer layout keeps free.
    painter.fillRect(QRectF(0, 0, 1, height()), theme.dividerColor());
}

// Several changes in one turn of the event loop end in a single refresh: the first posts the
// timer, the others return at the flag. Rows are therefore not deleted inside the call that emits
// the change. With the rail as its context, the timer is dropped if the rail is destroyed first.
void RightRail::scheduleRefresh() {
    if (m_refreshPosted)
        return;
    m_refreshPosted = true;
    QTimer::singleShot(0, this, [this]() {
        // Cleared before the work, so a change arriving during the refresh posts another one
        // instead of being lost.
        m_refreshPosted = false;
        // Out of sight (on a section without the rail, or the whole frame put aside in a narrow window) it
        // catches up when shown: the trending list is worked out anew at each refresh.
        if (!isVisible()) {
            m_refreshWhenShown = true;
            return;
        }
        refresh();
    });
}

void RightRail::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // Show events also come without a missed change, and then there is nothing to redo.
    if (m_refreshWhenShown) {
        m_refreshWhenShown = false;
        refresh();
    }
}

void RightRail::refresh() {
    const AppLanguage language = m_state.language();
    const L10n l10n(language);
    // The casts hold because the constructor made these objects; the members are plain QWidget
    // pointers since the classes are local to this file.
    static_cast<RailHeading *>(m_heading)->setTexts(l10n.t(QStringLiteral("trending")),
                                                    l10n.t(QStringLiteral("latest")));
    rebuildTrending(m_state.repository().trending(language));
    m_ad->setAd(m_state.repository().adFor(0, language.code()));
    static_cast<NewsletterCard *>(m_newsletter)->setLanguage(language);
    m_foot->setText(QString::number(m_state.totalStories()) + QStringLiteral(" ") +
                    l10n.t(QStringLiteral("storyCount")) + QStringLiteral(" · ") + language.nativeName());
}

void RightRail::rebuildTrending(const QList<NewsArticle> &articles) {
    // The rows are made again only when other articles (or the same ones in another language) are shown.
    QStringList ids;
    for (const NewsArticle &article : articles)
        ids.append(article.id());
    // Order counts as well as content: code "en" with ids 3 and 7 gives "en|3,7", and the swapped
    // order gives another key. An empty list gives "en|", which still differs from the initial
    // empty key.
    const QString key = m_state.language().code() + QLatin1Char('|') + ids.join(QLatin1Char(','));
    // Stored before the early return, so trending() hands out the newest list even when the rows
    // stay.
    m_trending = articles;
    if (key == m_trendingKey)
        return;
    m_trendingKey = key;

    QVBoxLayout *rows = m_trendingCard->contentLayout();
    // takeAt() hands over the layout item, but deleting that does not delete its widget, so both
    // are deleted here, widget first.
    while (QLayoutItem *item = rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // Dividers go only between rows: three articles make five widgets, one article makes no
    // divider, and an empty list leaves the card empty.
    for (int i = 0; i < articles.size(); ++i) {
        if (i > 0)
            rows->addWidget(new Divider);
        auto *row = new TrendingRow(i, articles.at(i), m_trendingCard);
        row->setObjectName(QStringLiteral("trendingRow"));
        connect(row, &ArticleCard::activated, this, [this](const NewsArticle &article) {
            if (m_onOpen)
                m_onOpen(article);
            else
                openStory(this, m_state, article);
        });
        rows->addWidget(row);
    }
}
