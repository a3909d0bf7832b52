/*
 * Builds the smaller blocks of the home pages, from the brand mark and the dotted button to the
 * channel rows, the breaking strip and the footer. Page data comes in through setters, and several
 * of them return early when nothing has changed, so a page can call them on each refresh. For the
 * channels, highlightGroups reads the lists from the state, setGroups turns them into rows, and
 * the shelf of each row makes its own cards. A tap goes the other way, from card to shelf to the
 * callback that ChannelHighlights was given. Colours are looked up from the current theme when
 * something is measured or painted, so no widget here keeps a theme of its own.
 */
#include "home_sections.h"

#include "home_model.h"

#include "build_config.h"
#include "core/state/app_state.h"
#include "core/widgets/brand_mark.h"
#include "core/widgets/display_context.h"
#include "core/widgets/icons.h"
#include "core/widgets/painted_text.h"
#include "core/widgets/story_card.h"
#include "core/widgets/theme_controller.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Compares position by position, so the same stories in another order count as a change. Two empty
// lists are equal.
bool sameObjects(const QList<NewsArticle> &a, const QList<NewsArticle> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (!a.at(i).isSameObject(b.at(i)))
            return false;
    }
    return true;
}

constexpr QRgb kOrange = 0xFFFF6A2B;

} // namespace

// ---- HomeBrandMark ----

HomeBrandMark::HomeBrandMark(bool compact, bool showTagline, QWidget *parent)
    : QWidget(parent), m_compact(compact), m_showTagline(showTagline)
{
    // With a fixed policy the layout gives the mark exactly its sizeHint, so whatever changes that
    // hint must call updateGeometry.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(QStringLiteral("TIDRA NEWS"));
    // Mouse events go to whatever lies beneath, as if the mark were not there.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void HomeBrandMark::setTagline(const QString &tagline)
{
    if (tagline == m_tagline)
        return;
    m_tagline = tagline;
    // The measured size depends on the tagline; update() alone would repaint the new text in the
    // room of the old one.
    updateGeometry();
    update();
}

QSize HomeBrandMark::sizeHint() const
{
    // The options have to match those in paintEvent, or the mark would be painted at another size
    // than it was given room for.
    return BrandMark::measure({m_compact, display::theme().isDark(), m_showTagline}, m_tagline).toSize();
}

void HomeBrandMark::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    BrandMark::paint(&painter, QPointF(0, 0), {m_compact, display::theme().isDark(), m_showTagline}, m_tagline);
}

void HomeBrandMark::changeEvent(QEvent *event)
{
    // The dark flag is used for measuring as well as painting, so a theme change asks for a new
    // layout and not just a repaint.
    if (event->type() == QEvent::PaletteChange) {
        updateGeometry();
        update();
    }
    QWidget::changeEvent(event);
}

// ---- DotIconButton ----

DotIconButton::DotIconButton(Spec spec, std::function<void()> onTap, QWidget *parent)
    : SoftIconButton(std::move(spec), std::move(onTap), parent)
{
}

void DotIconButton::setDot(bool on)
{
    if (on == m_dot)
        return;
    m_dot = on;
    update();
}

void DotIconButton::paintEvent(QPaintEvent *event)
{
    // The button is painted first, so that the dot lies on top of it.
    SoftIconButton::paintEvent(event);
    if (!m_dot)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal size = spec().size;
    // The dot grows with the button but never falls below 8 px. On a 40 px button it is 8.8 px
    // wide, and its box starts at x 25.88 and y 4.12.
    const qreal d = std::max<qreal>(8, size * 0.22);
    // On the circle's upper end corner, ringed in the page colour so it stands off the button.
    const QRectF dot(size * 0.68 - d / 2 + d * 0.35, size * 0.18 - d / 2 + d * 0.15, d, d);
    painter.setPen(QPen(display::theme().scaffoldBackground(), 1.5));
    painter.setBrush(QColor::fromRgba(kOrange));
    painter.drawEllipse(dot);
}

// ---- StoryShelf ----

StoryShelf::StoryShelf(int cardWidth, int cardHeight, int spacing, QWidget *parent)
    : QWidget(parent), m_cardWidth(cardWidth), m_cardHeight(cardHeight), m_spacing(spacing), m_row(new QWidget(this))
{
    // Only the width follows the page. m_row is in no layout, so setOffset alone decides where it
    // lies, and the edges of this widget clip it.
    setFixedHeight(cardHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_row->setAutoFillBackground(false);
}

QList<StoryCard *> StoryShelf::cards() const
{
    // The children of m_row are the one record of the cards; a deleted card drops out of this list
    // by itself.
    return m_row->findChildren<StoryCard *>(Qt::FindDirectChildrenOnly);
}

void StoryShelf::setArticles(const QList<NewsArticle> &articles)
{
    // With the same stories in the same order the cards stay, so a refresh of the page does not
    // make them again.
    if (sameObjects(articles, m_articles) && !cards().isEmpty())
        return;
    m_articles = articles;
    // cards() returns a list of its own, so the loop is not disturbed when each deleted card
    // leaves the children of m_row.
    qDeleteAll(cards());
    const StoryCard::Spec spec{true, std::nullopt, true};
    int x = 0;
    for (const NewsArticle &article : articles) {
        auto *card = new StoryCard(article, spec, m_row);
        card->setFixedSize(m_cardWidth, m_cardHeight);
        card->move(x, 0);
        // The shelf sees the mouse events of a card before the card does, which lets eventFilter
        // tell a drag from a tap.
        card->installEventFilter(this);
        connect(card, &StoryCard::activated, this, &StoryShelf::activated);
        // A child added to a parent that is already visible stays hidden until it is shown
        // explicitly.
        card->show();
        x += m_cardWidth + m_spacing;
    }
    // Each card adds a spacing after itself, so the last one is taken off again: three cards of
    // 220 with a spacing of 10 leave x at 690 and make a row of 680. Without cards the difference
    // is negative, hence the lower bound of 0.
    m_row->resize(std::max(0, x - m_spacing), m_cardHeight);
    // The new row may be shorter than the old one, so the kept offset has to be clamped again.
    setOffset(m_offset);
}

int StoryShelf::maximumOffset() const
{
    // Zero when the row fits, which also keeps the range valid for the clamp in setOffset. A row
    // of 680 in a shelf of 400 can move by 280.
    return std::max(0, m_row->width() - width());
}

void StoryShelf::setOffset(int offset)
{
    m_offset = std::clamp(offset, 0, maximumOffset());
    m_row->move(-m_offset, 0);
}

void StoryShelf::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A wider shelf leaves less to scroll: with a row of 680 at offset 280, growing from 400 to
    // 500 lowers the limit to 180 and pulls the row back.
    setOffset(m_offset);
}

void StoryShelf::wheelEvent(QWheelEvent *event)
{
    const QPoint pixels = event->pixelDelta();
    const QPoint angle = event->angleDelta();
    const int dx = !pixels.isNull() ? pixels.x() : angle.x() / 8 * 4; // 20 px per wheel notch
    const int dy = !pixels.isNull() ? pixels.y() : angle.y();
    // This way is also taken when the row fits. An ignored wheel event goes on to the parent
    // widget, while an accepted one would end here.
    if (dx == 0 || std::abs(dy) > std::abs(dx) || maximumOffset() == 0) {
        event->ignore(); // the page scrolls
        return;
    }
    // A positive delta moves the cards right, which means a smaller offset. At either end the
    // clamp holds the row, yet the event is still accepted, so the page stays still.
    setOffset(m_offset - dx);
    event->accept();
}

// Sorts presses on a card into taps and drags. The press is noted but still passed on to the card.
// Once the pointer has moved more than 8 px sideways the shelf keeps the moves to itself, and the
// release that ends a drag does not reach the card either.
bool StoryShelf::eventFilter(QObject *watched, QEvent *event)
{
    auto *card = qobject_cast<StoryCard *>(watched);
    if (!card)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton) {
            m_pressing = true;
            m_dragging = false;
            // Global coordinates are needed because the card moves with the row during a drag; a
            // position relative to the card would shift under the pointer.
            m_pressGlobal = mouse->globalPosition();
            // The offset is always worked out from the start of the press rather than step by
            // step, so rounding does not add up.
            m_pressOffset = m_offset;
        }
        break;
    }
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (!m_pressing || !(mouse->buttons() & Qt::LeftButton))
            break;
        const qreal dx = mouse->globalPosition().x() - m_pressGlobal.x();
        // A move of exactly 8 px still belongs to a tap, and a row that fits never starts a drag.
        if (!m_dragging && std::abs(dx) > 8 && maximumOffset() > 0) {
            m_dragging = true;
            // The card will get no more moves during the drag, so it is told that the pointer has
            // left. This event passes through the filter too and falls to the default case.
            QEvent leave(QEvent::Leave);
            QCoreApplication::sendEvent(card, &leave);
        }
        if (m_dragging) {
            // Dragging left raises the offset: from a press at offset 100, a dx of -30 gives 130.
            setOffset(m_pressOffset - int(std::round(dx)));
            return true;
        }
        break;
    }
    case QEvent::MouseButtonRelease: {
        // Read before the flags are cleared, as it decides whether the card gets the release.
        const bool dragged = m_dragging;
        m_pressing = false;
        m_dragging = false;
        if (dragged)
            return true;
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// ---- ChannelHighlights ----

namespace {
constexpr int kShelfCardWidth = 220;
constexpr int kShelfHeight = 250;
constexpr int kShelfSpacing = 10;
} // namespace

ChannelHighlights::ChannelHighlights(bool wide, std::function<void(const NewsArticle &)> onOpen, QWidget *parent)
    : QWidget(parent), m_wide(wide), m_onOpen(std::move(onOpen)), m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(m_wide ? 4 : 0, 0, 0, 0);
    m_layout->setSpacing(0);
    auto *head = new QHBoxLayout;
    head->setContentsMargins(0, 0, 0, 0);
    head->setSpacing(10);
    m_heading = new PaintedText([] {
        return display::styleAt(TextRole::TitleLarge, 20, QFont::ExtraBold, 1.2,
                                display::strongText(display::theme()));
    });
    m_note = new PaintedText([] {
        return display::styleAt(TextRole::BodySmall, 11.5, QFont::Normal, 1.3, display::grey(display::theme()));
    });
    m_note->setAlignment(Qt::AlignRight);
    head->addWidget(m_heading, 0, Qt::AlignVCenter);
    head->addStretch(1);
    head->addWidget(m_note, 1, Qt::AlignVCenter);
    m_layout->addLayout(head);
    // Stays hidden until setGroups brings at least one group.
    hide();
}

void ChannelHighlights::setGroups(const QList<Group> &groups, const L10n &l10n)
{
    // The service has no text under this key; the channels label of the navigation reads the same.
    const QString heading = l10n.t(QStringLiteral("channels"));
    // Getting the key itself back is taken as the sign that there is no text for it.
    m_heading->setText(heading == u"channels" ? l10n.t(QStringLiteral("navChannels")) : heading);
    m_note->setText(l10n.t(QStringLiteral("editionNote")));

    // Rows match groups by position and category. A difference in count, category or order makes
    // all rows anew; otherwise the widgets stay, and with them the offset of each shelf.
    bool sameShape = groups.size() == m_rows.size();
    for (qsizetype i = 0; sameShape && i < groups.size(); ++i)
        sameShape = groups.at(i).first == m_rows.at(i).category;
    if (!sameShape) {
        // The label and the shelf are children of the box and go with it, so the Row entries hold
        // dead pointers until the list is cleared just below.
        for (const Row &row : std::as_const(m_rows))
            delete row.box;
        m_rows.clear();
        for (const Group &group : groups) {
            auto *box = new QWidget(this);
            auto *v = new QVBoxLayout(box);
            v->setContentsMargins(0, 16, 0, 0);
            v->setSpacing(10);
            // Made inside their box: a widget moved into a styled tree later is styled a second time.
            auto *label = new PaintedText(
                [] {
                    // A lighter blue on the dark theme, where the brand blue reads poorly.
                    const QColor blue =
                        display::theme().isDark() ? QColor::fromRgba(0xFF6E9BFF) : display::brandBlue();
                    return display::styleAt(TextRole::TitleSmall, 14, QFont::Bold, 1.2, blue);
                },
                1, box);
            auto *shelf = new StoryShelf(kShelfCardWidth, kShelfHeight, kShelfSpacing, box);
            // Calling an empty std::function would throw, so without a callback a tap does
            // nothing.
            connect(shelf, &StoryShelf::activated, this, [this](const NewsArticle &article) {
                if (m_onOpen)
                    m_onOpen(article);
            });
            v->addWidget(label);
            v->addWidget(shelf);
            m_layout->addWidget(box);
            m_rows.append(Row{group.first, box, label, shelf});
        }
    }
    // By now there is one row for each group, whether kept or new, so one index serves both lists.
    // Labels are set every time because the language can change while the categories stay the
    // same.
    for (qsizetype i = 0; i < groups.size(); ++i) {
        m_rows[i].label->setText(l10n.t(groups.at(i).first.labelKey()));
        m_rows[i].shelf->setArticles(groups.at(i).second);
    }
    setVisible(!groups.isEmpty());
}

StoryShelf *ChannelHighlights::shelf(int index) const
{
    return index >= 0 && index < m_rows.size() ? m_rows.at(index).shelf : nullptr;
}

QList<ChannelHighlights::Group> highlightGroups(const AppState &state)
{
    QList<ChannelHighlights::Group> groups;
    // The groups keep the order of highlightCategories(), which matters to setGroups as it
    // compares rows by position.
    for (NewsCategory category : home::highlightCategories()) {
        QList<NewsArticle> articles = state.channelFeed(category);
        if (!articles.isEmpty())
            groups.append({category, std::move(articles)});
    }
    return groups;
}

// ---- BreakingStrip ----

namespace {
constexpr qreal kStripHeight = 46;
constexpr qreal kStripPad = 14;
} // namespace

BreakingStrip::BreakingStrip(QWidget *parent) : TappableWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(int(kStripHeight));
}

void BreakingStrip::setStory(const NewsArticle &article, const QString &label)
{
    // The label is compared as well, since the same story can come with a label in another
    // language.
    if (m_article && m_article->isSameObject(article) && label == m_label)
        return;
    m_article = article;
    m_label = label;
    // The text is only painted, so the accessible name is what brings it to screen readers.
    setAccessibleName(label + QStringLiteral(": ") + article.textFor(display::languageOf(this)).title);
    update();
}

QSize BreakingStrip::sizeHint() const
{
    return QSize(360, int(kStripHeight));
}

QSize BreakingStrip::minimumSizeHint() const
{
    return QSize(120, int(kStripHeight));
}

void BreakingStrip::onTap()
{
    if (m_article)
        emit activated(*m_article);
}

void BreakingStrip::paintEvent(QPaintEvent *)
{
    if (!m_article)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppTheme &theme = display::theme();
    const QColor orange = QColor::fromRgba(kOrange);
    // Half a pixel in on each side, so the border of 1 px fills whole pixels and is not cut off at
    // the edge.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // Hovering deepens the tint on the light theme only; the dark theme has a single value.
    const qreal tint = theme.isDark() ? 0.16 : (isHovered() ? 0.14 : 0.09);
    theme.paintRoundedBox(&painter, box, 16, display::withAlpha(orange, tint), display::withAlpha(orange, 0.22), 1);

    TextPainter label(m_label, display::styleAt(TextRole::LabelMedium, 11, QFont::ExtraBold, 1.2, orange));
    const qreal labelWidth = std::ceil(display::lineWidth(label));
    display::paintLine(&painter, label, box.left() + kStripPad, box);

    const qreal chevron = 18;
    const QRectF chevronBox(box.right() - kStripPad - chevron, box.center().y() - chevron / 2, chevron, chevron);
    Icons::paint(&painter, chevronBox, QStringLiteral("chevron_right"), orange);

    const qreal titleLeft = box.left() + kStripPad + labelWidth + 10;
    // The title gets what the label and the chevron leave. At a width of 360 the chevron starts at
    // 327.5; a label of 60 puts the title at 84.5 and leaves it 235.
    const qreal titleWidth = chevronBox.left() - 8 - titleLeft;
    // A long label in a narrow strip can leave next to nothing or even a negative width; the title
    // is then left out.
    if (titleWidth > 10) {
        TextPainter title(m_article->textFor(display::languageOf(this)).title,
                          display::styleAt(TextRole::TitleSmall, 13.5, QFont::DemiBold, 1.25, display::strongText(theme)));
        title.setMaxLines(1);
        title.paint(&painter, QRectF(titleLeft, box.top(), titleWidth, box.height()), Qt::AlignVCenter);
    }
    if (showsFocus()) {
        painter.setPen(QPen(display::brandBlue(), 2));
        painter.setBrush(Qt::NoBrush);
        // The ring lies 1 px inside the box, so its radius is 15 against the 16 of the box and the
        // curves run parallel.
        painter.drawRoundedRect(box.adjusted(1, 1, -1, -1), 15, 15);
    }
}

// ---- HomeFooter ----

HomeFooter::HomeFooter(bool wide, QWidget *parent)
    : QWidget(parent), m_mark(new HomeBrandMark(true, true)),
      m_line(new PaintedText([] {
          return display::styleAt(TextRole::BodySmall, 12, QFont::Medium, 1.4, display::grey(display::theme()));
      }))
{
    // Both children were made without a parent; the layout hands them to this widget as they are
    // added.
    if (wide) {
        auto *h = new QHBoxLayout(this);
        h->setContentsMargins(0, 22, 0, 6);
        h->setSpacing(16);
        h->addWidget(m_mark, 0, Qt::AlignVCenter);
        h->addStretch(1);
        m_line->setAlignment(Qt::AlignRight);
        h->addWidget(m_line, 1, Qt::AlignVCenter);
    } else {
        auto *v = new QVBoxLayout(this);
        v->setContentsMargins(0, 20, 0, 4);
        v->setSpacing(10);
        v->addWidget(m_mark, 0, Qt::AlignHCenter);
        m_line->setAlignment(Qt::AlignHCenter);
        v->addWidget(m_line);
    }
}

void HomeFooter::setTexts(const L10n &l10n)
{
    m_mark->setTagline(l10n.t(QStringLiteral("appTagline")));
    // Only the host is shown, without scheme or path. If the address yields none, the line holds
    // the editions text alone.
    const QString host = QUrl(QString::fromUtf8(buildconfig::kPublicWebUrl).trimmed()).host();
    QString line = l10n.t(QStringLiteral("tenEditions"));
    if (!host.isEmpty())
        line = host + QStringLiteral(" · ") + line;
    m_line->setText(line);
}

void HomeFooter::paintEvent(QPaintEvent *)
{
    // A hairline over the foot.
    QPainter painter(this);
    const AppTheme &theme = display::theme();
    painter.setPen(QPen(theme.dividerColor(), 1));
    // At y 0.5 a pen of 1 px covers just the top row of pixels, well inside the top margin of
    // either layout.
    painter.drawLine(QPointF(0, 0.5), QPointF(width(), 0.5));
}
