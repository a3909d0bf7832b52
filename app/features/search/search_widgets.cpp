/*
 * Draws and lays out the parts of the search page by hand: the input box with its clear button,
 * the head with title, count and tagline, section headings, wrapping term chips, a divider and the
 * centred content column. Each widget keeps its geometry in one function that sizing, painting and
 * hit testing share, so these cannot drift apart. Setters compare with the stored values first and
 * then ask for a new layout or a repaint. User actions leave as signals (clear, activate a term,
 * remove a term); the widgets do not change the query or the term lists themselves.
 */
#include "search_widgets.h"

#include "core/widgets/article_card.h"
#include "core/widgets/display_context.h"
#include "core/widgets/icons.h"
#include "core/widgets/tag_pill.h"
#include "core/widgets/text_painter.h"
#include "core/widgets/theme_controller.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Colours are 0xAARRGGBB with a full FF alpha. They are read with QColor::fromRgba, which keeps
// the alpha byte, so a value written here without it would come out fully transparent.
constexpr QRgb kRankOrange = 0xFFFF5A1F;
constexpr QRgb kFlameStart = 0xFFFF8A3D;
constexpr QRgb kFlameEnd = 0xFFFF4D2E;
constexpr QRgb kShadeTop = 0xFFEAF3FF;
constexpr QRgb kShadeBottom = 0xFFF3F7FD;

// Rounds up so that a fractional text height or width still fits once it becomes an integer widget
// size: 18.2 becomes 19, where plain truncation would cut the text.
int ceilPx(qreal value) {
    return int(std::ceil(value));
}

// Ctrl+K and Meta+K belong to the shell (search); on some platforms a line edit would take Ctrl+K for
// "delete to the end of the line".
bool isSearchShortcut(const QKeyEvent *key) {
    // The keypad flag is masked out because the test below compares the modifiers for equality.
    // That equality also keeps Ctrl+Shift+K or Ctrl+Alt+K from counting as the shortcut.
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    return key->key() == Qt::Key_K && (mods == Qt::ControlModifier || mods == Qt::MetaModifier);
}

// The round clear button at the field's end.
class ClearButton : public TappableWidget {
public:
    explicit ClearButton(QWidget *parent) : TappableWidget(parent) {
        setObjectName(QStringLiteral("searchClearButton"));
        setFixedSize(30, 30);
        // Reachable by Tab, but a mouse press does not move the focus onto the button.
        setFocusPolicy(Qt::TabFocus);
    }

protected:
    // The full 30 by 30 square takes the tap, although the disc painted below is inset by 3 on
    // each side and so only 24 across.
    bool hitTest(const QPointF &position) const override { return QRectF(rect()).contains(position); }
    void paintEvent(QPaintEvent *) override {
        const AppTheme &theme = display::theme();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF disc = QRectF(rect()).adjusted(3, 3, -3, -3);
        // Pressed is tested first, so a button that is both hovered and pressed gets the stronger
        // 0.26 tint. Keyboard focus shares the hover tint.
        QColor fill = display::withAlpha(display::grey(theme), isPressed()                   ? 0.26
                                                               : isHovered() || showsFocus() ? 0.2
                                                                                             : 0.12);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawEllipse(disc);
        Icons::paint(&painter, disc.adjusted(4, 4, -4, -4), QStringLiteral("close"), display::grey(theme));
    }
};

// Built anew on each call, so it follows the current theme. Both the edit's font and the edit
// height computed in place() come from here, which keeps the two in step.
TextStyle fieldTextStyle() {
    return display::styleAt(TextRole::BodyLarge, 14, QFont::DemiBold, 1.3,
                            display::strongText(display::theme()));
}

} // namespace

// ---- geometry ----

namespace search {

int sideMargin(bool narrow) {
    return narrow ? 16 : 24;
}

// Returns the left edge and width of the centred column. A narrow page 400 wide, if maxColumnWidth
// is no smaller, gives x = 0 + 16 and width 400 - 32 = 368. On wider pages the surplus is split
// evenly on both sides. A page narrower than its two margins yields width 0 instead of a negative
// one.
QPair<int, int> column(int pageWidth, bool narrow) {
    const int outer = std::min(pageWidth, maxColumnWidth);
    const int side = sideMargin(narrow);
    return {(pageWidth - outer) / 2 + side, std::max(0, outer - 2 * side)};
}

} // namespace search

// ---- SearchFieldBox ----

SearchFieldBox::SearchFieldBox(QWidget *parent)
    : QWidget(parent), m_edit(new QLineEdit(this)), m_clear(new ClearButton(this)) {
    setObjectName(QStringLiteral("searchFieldBox"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_edit->setObjectName(QStringLiteral("searchField"));
    m_edit->setFrame(false);
    // Turns off the native macOS focus ring, since paintEvent shows the focus through the box's
    // own border and icon colour.
    m_edit->setAttribute(Qt::WA_MacShowFocusRect, false);
    // The box draws the frame; the edit only holds the text.
    m_edit->setStyleSheet(QStringLiteral("QLineEdit#searchField { background: transparent; border: none; "
                                         "padding: 0px; margin: 0px; }"));
    // The filter lets the box react to the edit's focus changes, which are delivered to the edit
    // and not to the box, and lets it see shortcut keys before the edit does.
    m_edit->installEventFilter(this);
    // Hidden by hand because textChanged fires only on a change, so nothing would hide the button
    // for the initial empty text.
    m_clear->hide();
    // Listens to textChanged, not textEdited, because the text can also be set from code; the
    // button has to appear then too. Showing or hiding it changes the room for the text, hence
    // place().
    connect(m_edit, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_clear->setVisible(!text.isEmpty());
        place();
    });
    connect(m_clear, &TappableWidget::tapped, this, &SearchFieldBox::clearRequested);
    // A tap on the box beside the text still puts the caret into it.
    setFocusProxy(m_edit);
    setCursor(Qt::IBeamCursor);
    restyle();
    if (ThemeController *theme = ThemeController::instance())
        connect(theme, &ThemeController::themeChanged, this, [this] {
            restyle();
            update();
        });
}

// Sets the font on the child edit and not on the box itself, so calling this from the box's own
// FontChange handler does not trigger that handler again.
void SearchFieldBox::restyle() {
    const TextStyle style = fieldTextStyle();
    m_edit->setFont(style.font);
    place();
}

QSize SearchFieldBox::sizeHint() const {
    return QSize(320, boxHeight);
}

QSize SearchFieldBox::minimumSizeHint() const {
    return QSize(120, boxHeight);
}

// The text starts at 46, which is the icon's 16 + 20 plus a gap of 10. On the right, 46 covers the
// 30 wide button, its 10 margin and a gap of 6. A box 320 wide therefore leaves the edit 228 with
// the button and 258 without it.
void SearchFieldBox::place() {
    const int left = 46;
    // isVisibleTo(this) tells whether the button would show if the box did. isVisible() is false
    // while the page is hidden, so a layout done then would let the text run under the button.
    const int right = m_clear->isVisibleTo(this) ? 46 : 16;
    const int editHeight = std::min(height(), ceilPx(fieldTextStyle().lineHeightPx()) + 8);
    m_edit->setGeometry(left, (height() - editHeight) / 2, std::max(10, width() - left - right), editHeight);
    m_clear->move(width() - m_clear->width() - 10, (height() - m_clear->height()) / 2);
}

void SearchFieldBox::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    place();
}

void SearchFieldBox::changeEvent(QEvent *event) {
    if (event->type() == QEvent::FontChange)
        restyle();
    QWidget::changeEvent(event);
}

bool SearchFieldBox::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_edit) {
        switch (event->type()) {
        case QEvent::FocusIn:
        case QEvent::FocusOut:
            // Border and icon colours depend on the edit's focus, but a focus change in the child
            // does not repaint its parent.
            update();
            break;
        // Returning true keeps the event from the edit, which could otherwise accept it and so
        // claim the key press as ordinary input.
        case QEvent::ShortcutOverride:
            // Left unaccepted, so the shortcut still reaches the shell.
            if (isSearchShortcut(static_cast<QKeyEvent *>(event)))
                return true;
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SearchFieldBox::paintEvent(QPaintEvent *) {
    const AppTheme &theme = display::theme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool focused = m_edit->hasFocus();
    const QRectF box = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    theme.paintRoundedBox(&painter, box, 16, theme.card().color,
                          focused ? display::brandBlue() : theme.colors().line, focused ? 1.6 : 1);
    Icons::paint(&painter, QRectF(16, (height() - 20) / 2.0, 20, 20), QStringLiteral("search"),
                 focused ? display::brandBlue() : display::grey(theme));
}

// ---- SearchHead ----

SearchHead::SearchHead(QWidget *parent) : QWidget(parent), m_field(new SearchFieldBox(this)) {
    setObjectName(QStringLiteral("searchHead"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Layouts consult heightForWidth() only when the size policy carries this flag; without it
    // they would go by the plain size hint.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    if (ThemeController *theme = ThemeController::instance())
        connect(theme, &ThemeController::themeChanged, this, [this] {
            updateGeometry();
            update();
        });
}

qreal SearchHead::titlePixelSize() const {
    return m_narrow ? 29 : 30;
}

namespace {

TextStyle headTitleStyle(qreal px) {
    return display::styleAt(TextRole::HeadlineMedium, px, QFont::ExtraBold, 1.15,
                            display::strongText(display::theme()));
}

TextStyle headTaglineStyle() {
    return display::styleAt(TextRole::BodySmall, 11, QFont::Medium, 1.35, display::grey(display::theme()));
}

// One spec for measuring and painting, so the room reserved for the pill matches the pill that is
// drawn.
TagPill::Spec countPill(const QString &label) {
    return TagPill::Spec{label, display::brandBlue(), false, QStringLiteral("public")};
}

} // namespace

void SearchHead::setNarrow(bool narrow) {
    if (narrow == m_narrow)
        return;
    m_narrow = narrow;
    updateGeometry();
    update();
    // The margins and offsets change even if the widget's size does not, and Qt sends no resize
    // event in that case. The handler is called directly, with null standing for "no real event",
    // to move the field.
    resizeEvent(nullptr);
}

void SearchHead::setTexts(const QString &title, const QString &countLabel, const QString &tagline) {
    if (title == m_title && countLabel == m_count && tagline == m_tagline)
        return;
    m_title = title;
    m_count = countLabel;
    m_tagline = tagline;
    setAccessibleName(title);
    updateGeometry();
    update();
}

// The single source of the head's geometry: heightForWidth takes the height, resizeEvent the field
// and paintEvent the text rows. Narrow, with a title line of 33.35, a lower pill and a tagline of
// 14.85, the field starts at 20 + 33.35 + 5 + 14.85 + 14 = 87.2. The title rect spans the whole
// column; paintEvent takes the pill's share out of it.
SearchHead::Geometry SearchHead::layout(qreal width) const {
    const auto [x, w] = search::column(int(width), m_narrow);
    Geometry g;
    qreal y = m_narrow ? 20 : 30;
    const qreal titleH = headTitleStyle(titlePixelSize()).lineHeightPx();
    const qreal pillH = TagPill::measure(countPill(m_count)).height();
    const qreal rowH = std::max(titleH, pillH);
    g.title = QRectF(x, y, w, rowH);
    y += rowH + 5;
    const qreal taglineH = headTaglineStyle().lineHeightPx();
    g.tagline = QRectF(x, y, w, taglineH);
    y += taglineH + 14;
    g.field = QRectF(x, y, w, SearchFieldBox::boxHeight);
    y += SearchFieldBox::boxHeight + (m_narrow ? 12 : 16);
    g.height = y;
    return g;
}

int SearchHead::heightForWidth(int width) const {
    return ceilPx(layout(width).height);
}

QSize SearchHead::sizeHint() const {
    return QSize(640, heightForWidth(640));
}

QSize SearchHead::minimumSizeHint() const {
    return QSize(200, heightForWidth(200));
}

void SearchHead::resizeEvent(QResizeEvent *event) {
    // setNarrow and changeEvent pass null to get only the repositioning, and the base class must
    // not receive that null.
    if (event)
        QWidget::resizeEvent(event);
    // toAlignedRect gives the smallest integer rect that contains the fractional one, so the field
    // can come out a pixel taller than boxHeight. SearchFieldBox::place() centres its children in
    // whatever height it gets.
    m_field->setGeometry(layout(width()).field.toAlignedRect());
}

void SearchHead::changeEvent(QEvent *event) {
    if (event->type() == QEvent::FontChange) {
        updateGeometry();
        // Other line heights move the field down or up, possibly without any change in the head's
        // own size.
        resizeEvent(nullptr);
    }
    QWidget::changeEvent(event);
}

void SearchHead::paintEvent(QPaintEvent *) {
    const AppTheme &theme = display::theme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The gradient is for the light theme; in the dark one nothing is filled and the background
    // behind the head stays visible.
    if (!theme.isDark()) {
        QLinearGradient shade(0, 0, 0, height());
        shade.setColorAt(0, QColor::fromRgba(kShadeTop));
        shade.setColorAt(1, QColor::fromRgba(kShadeBottom));
        painter.fillRect(rect(), shade);
    }
    const Geometry g = layout(width());

    const TagPill::Spec pill = countPill(m_count);
    const QSizeF pillSize = TagPill::measure(pill);
    TextPainter title(m_title, headTitleStyle(titlePixelSize()));
    title.setMaxLines(1);
    // The pill is placed first in the reckoning and the title gets the rest: in a column of 368
    // with a pill of 90, the title has 368 - 90 - 12 = 266. A pill wider than the column leaves
    // the title 0, not a negative width.
    const qreal titleRoom = std::max<qreal>(0, g.title.width() - pillSize.width() - 12);
    title.paint(&painter, QRectF(g.title.left(), g.title.top(), titleRoom, g.title.height()),
                Qt::AlignVCenter);
    TagPill::paint(&painter,
                   QPointF(g.title.right() - pillSize.width(), g.title.center().y() - pillSize.height() / 2),
                   pill);

    TextPainter tagline(m_tagline, headTaglineStyle());
    tagline.setMaxLines(1);
    tagline.paint(&painter, g.tagline, Qt::AlignVCenter);
}

// ---- SearchHeading ----

namespace {

TextStyle headingTitleStyle() {
    return display::styleAt(TextRole::TitleMedium, 17, QFont::ExtraBold, 1.25,
                            display::strongText(display::theme()));
}

TextStyle headingNoteStyle(SearchHeading::Kind kind) {
    return display::styleAt(TextRole::LabelSmall, kind == SearchHeading::Kind::Results ? 11 : 10,
                            QFont::Medium, 1.3, display::grey(display::theme()));
}

constexpr qreal kFlameSize = 20;

} // namespace

SearchHeading::SearchHeading(Kind kind, bool flame, QWidget *parent)
    : QWidget(parent), m_kind(kind), m_flame(flame) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    if (ThemeController *theme = ThemeController::instance())
        connect(theme, &ThemeController::themeChanged, this, [this] {
            updateGeometry();
            update();
        });
}

// Needs only a repaint, no updateGeometry(): the size hint depends on the line height, the flame
// and the action, not on the wording.
void SearchHeading::setTexts(const QString &title, const QString &note) {
    if (title == m_title && note == m_note)
        return;
    m_title = title;
    m_note = note;
    setAccessibleName(title);
    update();
}

// Puts a widget at the right end in place of the note. While an action is set, noteWidth() reports
// its width and the note is not painted; passing null brings the note back.
void SearchHeading::setAction(QWidget *action) {
    m_action = action;
    if (action) {
        if (action->parentWidget() != this)
            action->setParent(this);
        // setParent() hides a widget, so it has to be shown again explicitly.
        action->show();
    }
    updateGeometry();
    resizeEvent(nullptr);
}

// The tallest of title line, flame and action decides, plus 2. A title line of 21.25 alone gives
// 24; with an action 30 high the heading becomes 32.
QSize SearchHeading::sizeHint() const {
    qreal h = std::max<qreal>(headingTitleStyle().lineHeightPx(), m_flame ? kFlameSize : 0);
    if (m_action)
        h = std::max<qreal>(h, m_action->sizeHint().height());
    return QSize(320, ceilPx(h + 2));
}

QSize SearchHeading::minimumSizeHint() const {
    return QSize(80, sizeHint().height());
}

qreal SearchHeading::noteWidth() const {
    if (m_action)
        return m_action->width();
    if (m_note.isEmpty())
        return 0;
    TextPainter note(m_note, headingNoteStyle(m_kind));
    note.setMaxLines(1);
    // One extra pixel guards against rounding cutting the last letter, and the cap at half the
    // heading keeps a long note from pushing the title out. In a heading 300 wide, a note of 80
    // gets 81 and one of 200 gets 150.
    return std::min<qreal>(display::lineWidth(note) + 1, width() / 2.0);
}

// What remains between the flame and the note or action. With a flame, a width of 300 and a note
// width of 81, the title starts at 26 and ends at 300 - 81 - 10 = 209, so it has 183. The gap of
// 10 is dropped when there is nothing on the right.
QRectF SearchHeading::titleRect() const {
    const qreal x = m_flame ? kFlameSize + 6 : 0;
    const qreal end = width() - noteWidth() - (noteWidth() > 0 ? 10 : 0);
    return QRectF(x, 0, std::max<qreal>(0, end - x), height());
}

// Uses the same style, line limit and width as paintEvent, so it reports the title as it appears
// after any shortening.
QString SearchHeading::shownTitle() const {
    TextPainter title(m_title, headingTitleStyle());
    title.setMaxLines(1);
    return title.shownText(titleRect().width());
}

void SearchHeading::resizeEvent(QResizeEvent *event) {
    if (event)
        QWidget::resizeEvent(event);
    if (m_action) {
        const QSize size = m_action->sizeHint();
        m_action->setGeometry(width() - size.width(), (height() - size.height()) / 2, size.width(),
                              size.height());
    }
}

bool SearchHeading::event(QEvent *event) {
    // The action's size changed (another label).
    if (event->type() == QEvent::LayoutRequest) {
        // The heading has no QLayout, so a child's updateGeometry() arrives here as a
        // LayoutRequest and the action must be placed by hand. The repaint is needed because the
        // title's room depends on the action's width.
        updateGeometry();
        resizeEvent(nullptr);
        update();
    }
    return QWidget::event(event);
}

void SearchHeading::changeEvent(QEvent *event) {
    if (event->type() == QEvent::FontChange)
        updateGeometry();
    QWidget::changeEvent(event);
}

void SearchHeading::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_flame) {
        const QRectF icon(0, (height() - kFlameSize) / 2.0, kFlameSize, kFlameSize);
        QLinearGradient fire(icon.topLeft(), icon.bottomRight());
        fire.setColorAt(0, QColor::fromRgba(kFlameStart));
        fire.setColorAt(1, QColor::fromRgba(kFlameEnd));
        Icons::paint(&painter, icon, QStringLiteral("local_fire_department"), QBrush(fire), true);
    }
    TextPainter title(m_title, headingTitleStyle());
    title.setMaxLines(1);
    title.paint(&painter, titleRect(), Qt::AlignVCenter);
    if (!m_action && !m_note.isEmpty()) {
        TextPainter note(m_note, headingNoteStyle(m_kind));
        note.setMaxLines(1);
        note.setAlignment(Qt::AlignRight);
        const qreal w = noteWidth();
        note.paint(&painter, QRectF(width() - w, 0, w, height()), Qt::AlignVCenter);
    }
}

// ---- SearchTextButton ----

namespace {

TextStyle textButtonStyle() {
    return display::styleAt(TextRole::LabelLarge, 12.5, QFont::Bold, 1.2, display::brandBlue());
}

} // namespace

SearchTextButton::SearchTextButton(QWidget *parent) : TappableWidget(parent) {
    setFocusPolicy(Qt::TabFocus);
}

void SearchTextButton::setText(const QString &text) {
    if (text == m_text)
        return;
    m_text = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

QSize SearchTextButton::sizeHint() const {
    TextPainter label(m_text, textButtonStyle());
    label.setMaxLines(1);
    // The padding is 10 on each side of the centred label: a label 57.3 wide gives 58 + 20 = 78.
    // The height stays 30 whatever the font.
    return QSize(ceilPx(display::lineWidth(label)) + 20, 30);
}

void SearchTextButton::changeEvent(QEvent *event) {
    if (event->type() == QEvent::FontChange)
        updateGeometry();
    TappableWidget::changeEvent(event);
}

void SearchTextButton::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isHovered() || isPressed() || showsFocus()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(display::withAlpha(display::brandBlue(), isPressed() ? 0.16 : 0.09));
        // A radius of half the height turns the highlight into a pill shape.
        painter.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    }
    TextPainter label(m_text, textButtonStyle());
    label.setMaxLines(1);
    label.setAlignment(Qt::AlignHCenter);
    label.paint(&painter, QRectF(rect()), Qt::AlignVCenter);
}

// ---- SearchChips ----

namespace {

// These measures add up to a chip's width in naturalChipWidth, are subtracted again in termRoom,
// and position the parts in crossRect and paintList. A change to one has to hold in all four.
constexpr qreal kChipPad = 12;
constexpr qreal kIcon = 15;
constexpr qreal kIconGap = 6;
constexpr qreal kCross = 14;
constexpr qreal kCrossGap = 6;
constexpr qreal kCrossPad = 10; // from the cross to the chip's end

TextStyle chipTermStyle(SearchChips::Kind kind) {
    return kind == SearchChips::Kind::Hot ? display::styleAt(TextRole::LabelLarge, 11.5, QFont::DemiBold,
                                                             1.25, display::strongText(display::theme()))
                                          : display::styleAt(TextRole::LabelLarge, 12.5, QFont::Medium, 1.25,
                                                             display::strongText(display::theme()));
}

TextStyle chipRankStyle() {
    return display::styleAt(TextRole::LabelSmall, 10, QFont::Black, 1.2, QColor::fromRgba(kRankOrange));
}

// Measuring, shortening and painting all go through this, so a width computed for a term is valid
// for the text that is drawn.
TextPainter oneLine(const QString &text, const TextStyle &style) {
    TextPainter painter(text, style);
    painter.setMaxLines(1);
    return painter;
}

} // namespace

SearchChips::SearchChips(Kind kind, QWidget *parent) : PaintedList(parent), m_kind(kind) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    if (ThemeController *theme = ThemeController::instance())
        connect(theme, &ThemeController::themeChanged, this, [this] {
            // The cached rects are keyed by width alone, so new text metrics at an unchanged width
            // would go unnoticed. A widget's width is not negative, so -1 forces a new layout at
            // the next rects().
            m_rectsWidth = -1;
            updateGeometry();
            update();
        });
}

void SearchChips::setTerms(const QStringList &terms) {
    if (terms == m_terms)
        return;
    m_terms = terms;
    // Dropped before itemsChanged(), so that whoever asks for rects from then on gets those of the
    // new terms and not a list of the old length.
    m_rectsWidth = -1;
    itemsChanged();
    updateGeometry();
    update();
}

// Only the first rankedChips hot terms have a rank, counted from 1: index 0 gives "1". An empty
// result means that no rank is measured or drawn.
QString SearchChips::rankText(int index) const {
    return m_kind == Kind::Hot && index >= 0 && index < rankedChips ? QString::number(index + 1) : QString();
}

// The width a chip would like before it is limited to the row. A recent chip needs 12 + 15 + 6 + 6
// + 14 + 10 = 63 around its term, so a term of 80 gives 143. A hot term is capped at maxTermWidth;
// a recent one is limited only by the row, in layoutFor.
qreal SearchChips::naturalChipWidth(int index) const {
    const QString &term = m_terms.at(index);
    qreal termW = display::lineWidth(oneLine(term, chipTermStyle(m_kind)));
    if (m_kind == Kind::Hot) {
        termW = std::min(termW, maxTermWidth);
        const QString rank = rankText(index);
        const qreal rankW = rank.isEmpty() ? 0 : display::lineWidth(oneLine(rank, chipRankStyle())) + 6;
        return kChipPad + rankW + termW + kChipPad;
    }
    return kChipPad + kIcon + kIconGap + termW + kCrossGap + kCross + kCrossPad;
}

// The width left for the term in a chip `chipWidth` wide.
qreal SearchChips::termRoom(int index, qreal chipWidth) const {
    // The inverse of naturalChipWidth. A recent chip 143 wide gives its term 80 again, while one
    // squeezed to 100 leaves 37 and the term is shortened to that.
    if (m_kind == Kind::Hot) {
        const QString rank = rankText(index);
        const qreal rankW = rank.isEmpty() ? 0 : display::lineWidth(oneLine(rank, chipRankStyle())) + 6;
        return std::max<qreal>(0, std::min(maxTermWidth, chipWidth - 2 * kChipPad - rankW));
    }
    return std::max<qreal>(0, chipWidth - kChipPad - kIcon - kIconGap - kCrossGap - kCross - kCrossPad);
}

// Fills rows from left to right and starts a new one when the next chip does not fit. With room
// 300, a spacing of 8 and chips of 143, 120 and 100, the third would reach 279 + 100 = 379 and so
// opens the second row. Widths are rounded up so a term is not shortened for a fraction of a
// pixel, and limited to the row so a long term cannot run past the edge.
QList<QRectF> SearchChips::layoutFor(int width) const {
    QList<QRectF> out;
    const qreal room = std::max(1, width);
    qreal x = 0;
    qreal y = 0;
    for (int i = 0; i < m_terms.size(); ++i) {
        const qreal w = std::min(std::ceil(naturalChipWidth(i)), room);
        if (x > 0 && x + w > room) {
            x = 0;
            y += chipHeight + spacing;
        }
        out.append(QRectF(x, y, w, chipHeight));
        x += w + spacing;
    }
    return out;
}

// Lays out on demand and keeps the result for the current width. The returned reference is to the
// cached list, so its contents change with the next layout; do not hold it across a change of
// terms, font or width.
const QList<QRectF> &SearchChips::rects() const {
    if (m_rectsWidth != width()) {
        m_rects = layoutFor(width());
        m_rectsWidth = width();
    }
    return m_rects;
}

// An index out of range gives a null rect, which crossRect and shownTerm check before going on.
QRectF SearchChips::chipRect(int index) const {
    const QList<QRectF> &all = rects();
    return index >= 0 && index < all.size() ? all.at(index) : QRectF();
}

QRectF SearchChips::crossRect(int index) const {
    if (m_kind != Kind::Recent)
        return QRectF();
    const QRectF chip = chipRect(index);
    if (chip.isNull())
        return QRectF();
    // A target somewhat larger than the drawn cross.
    const qreal cx = chip.right() - kCrossPad - kCross / 2;
    // Centred on the drawn cross: for a chip ending at 143 the centre is 143 - 10 - 7 = 126, so
    // the target runs from 115 to 137 while the cross covers 119 to 133.
    return QRectF(cx - 11, chip.center().y() - 11, 22, 22);
}

QString SearchChips::shownTerm(int index) const {
    const QRectF chip = chipRect(index);
    if (chip.isNull())
        return QString();
    return oneLine(m_terms.at(index), chipTermStyle(m_kind)).shownText(termRoom(index, chip.width()));
}

int SearchChips::rowCount() const {
    const QList<QRectF> &all = rects();
    if (all.isEmpty())
        return 0;
    // Row n has its top at n times (chipHeight + spacing), so the last chip's top gives the number
    // of rows. Rounding absorbs floating point error that truncation could turn into one row too
    // few.
    return int(std::lround(all.last().top() / (chipHeight + spacing))) + 1;
}

int SearchChips::heightForWidth(int width) const {
    // Layouts ask about widths the widget does not have yet. Such answers are computed apart and
    // not stored, because the cache has to describe the actual width for painting and hits.
    const QList<QRectF> all = width == m_rectsWidth ? m_rects : layoutFor(width);
    return all.isEmpty() ? 0 : ceilPx(all.last().bottom());
}

QSize SearchChips::sizeHint() const {
    return QSize(480, heightForWidth(480));
}

QSize SearchChips::minimumSizeHint() const {
    return QSize(60, 0);
}

PaintedList::Hit SearchChips::hitAt(const QPointF &position) const {
    const QList<QRectF> &all = rects();
    for (int i = 0; i < all.size(); ++i) {
        if (!all.at(i).contains(position))
            continue;
        // Part 0 is the term and part 1 the cross. The cross counts only inside its chip, as the
        // chip is tested first; a point in the gaps between chips falls through to the default
        // Hit.
        return Hit{i, m_kind == Kind::Recent && crossRect(i).contains(position) ? 1 : 0};
    }
    return {};
}

int SearchChips::partCount(int) const {
    return m_kind == Kind::Recent ? 2 : 1;
}

QRectF SearchChips::partRect(int index, int part) const {
    // The cross's part is 3 larger on each side than its 22 wide target, so 28 square. focusRadius
    // returns half the height, 14, which makes its focus outline a circle.
    return part == 1 ? crossRect(index).adjusted(-3, -3, 3, 3) : chipRect(index);
}

QString SearchChips::stopName(const Hit &stop) const {
    const QString &term = m_terms.at(stop.index);
    return stop.part == 1 ? L10n(display::languageOf(this)).t(QStringLiteral("remove")) + QStringLiteral(": ") + term
                          : term;
}

QRectF SearchChips::focusRect(const Hit &stop) const {
    return partRect(stop.index, stop.part);
}

qreal SearchChips::focusRadius(const Hit &stop) const {
    return focusRect(stop).height() / 2;
}

void SearchChips::activate(const Hit &hit) {
    // The term is taken before emitting: the receiver may change the list.
    const QString term = m_terms.at(hit.index);
    if (hit.part == 1)
        emit removeRequested(term);
    else
        emit termActivated(term);
}

void SearchChips::keyPressEvent(QKeyEvent *event) {
    // Auto-repeat is left to the base class so that holding Delete removes one term and not the
    // whole row of them. The check for an empty list protects the index computations below.
    if (m_terms.isEmpty() || event->isAutoRepeat())
        return PaintedList::keyPressEvent(event);
    switch (event->key()) {
    case Qt::Key_Home:
        setFocusStop(Hit{0, 0});
        event->accept();
        return;
    case Qt::Key_End:
        setFocusStop(Hit{int(m_terms.size()) - 1, 0});
        event->accept();
        return;
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        // Hot terms cannot be removed, so for them the key goes on to the base class like any
        // other.
        if (m_kind == Kind::Recent) {
            event->accept();
            emit removeRequested(m_terms.at(currentIndex()));
            return;
        }
        break;
    default:
        break;
    }
    PaintedList::keyPressEvent(event);
}

void SearchChips::resizeEvent(QResizeEvent *event) {
    PaintedList::resizeEvent(event);
    m_rectsWidth = -1;
}

void SearchChips::changeEvent(QEvent *event) {
    if (event->type() == QEvent::FontChange) {
        m_rectsWidth = -1;
        updateGeometry();
    }
    PaintedList::changeEvent(event);
}

void SearchChips::paintList(QPainter *painterPointer, const QRect &) {
    const AppTheme &theme = display::theme();
    QPainter &painter = *painterPointer;
    const QList<QRectF> &all = rects();
    const TextStyle termStyle = chipTermStyle(m_kind);
    const QColor grey = display::grey(theme);
    for (int i = 0; i < all.size(); ++i) {
        const QRectF chip = all.at(i);
        // These locals hide the inherited hovered() and pressed(), which is why the calls are
        // written with this->.
        const bool hovered = this->hovered().index == i;
        const bool pressed = this->pressed().index == i;
        QColor border = theme.colors().line;
        if (hovered || pressed)
            border = display::withAlpha(display::brandBlue(), 0.45);
        QColor fill = theme.card().color;
        // Only a press on the term tints the chip; a press on the cross changes just the border.
        // The tint is an opaque mix of 94% card colour and 6% blue: a channel of 1.0 mixed with
        // 0.2 becomes 0.94 + 0.012 = 0.952.
        if (pressed && this->pressed().part == 0)
            fill = QColor::fromRgbF(fill.redF() * 0.94 + display::brandBlue().redF() * 0.06,
                                    fill.greenF() * 0.94 + display::brandBlue().greenF() * 0.06,
                                    fill.blueF() * 0.94 + display::brandBlue().blueF() * 0.06);
        theme.paintRoundedBox(&painter, chip.adjusted(0.5, 0.5, -0.5, -0.5), chipHeight / 2, fill, border, 1);

        qreal x = chip.left() + kChipPad;
        if (m_kind == Kind::Recent) {
            Icons::paint(&painter, QRectF(x, chip.center().y() - kIcon / 2, kIcon, kIcon),
                         QStringLiteral("history"), grey);
            x += kIcon + kIconGap;
        } else {
            const QString rank = rankText(i);
            if (!rank.isEmpty()) {
                const TextPainter rankText = oneLine(rank, chipRankStyle());
                display::paintLine(&painter, rankText, x, chip);
                // The 6 is the same gap that naturalChipWidth and termRoom add to the rank's
                // width; a different value here would shift the term out of its reserved room.
                x += display::lineWidth(rankText) + 6;
            }
        }
        const TextPainter term = oneLine(m_terms.at(i), termStyle);
        const qreal room = termRoom(i, chip.width());
        term.paint(&painter, QRectF(x, chip.top(), room, chip.height()), Qt::AlignVCenter);

        if (m_kind == Kind::Recent) {
            const QRectF cross(chip.right() - kCrossPad - kCross, chip.center().y() - kCross / 2, kCross,
                               kCross);
            if (isHovered(i, 1)) {
                painter.setPen(Qt::NoPen);
                painter.setBrush(display::withAlpha(grey, 0.18));
                painter.drawEllipse(cross.adjusted(-3, -3, 3, 3));
            }
            Icons::paint(&painter, cross, QStringLiteral("close"), grey);
        }
    }
}

// ---- SearchDivider ----

SearchDivider::SearchDivider(QWidget *parent) : QWidget(parent) {
    setFixedHeight(1);
    // Mouse events pass through the line to the widget it lies on, so it leaves no dead strip
    // there.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void SearchDivider::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), display::theme().dividerColor());
}

// ---- SearchColumn ----

SearchColumn::SearchColumn(QWidget *parent) : QWidget(parent), m_content(new QWidget(this)) {
    // The content is a plain child without a layout around it, so this class passes on its size
    // wishes and sets its geometry itself.
    m_content->setObjectName(QStringLiteral("searchColumnContent"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void SearchColumn::setNarrow(bool narrow) {
    if (narrow == m_narrow)
        return;
    m_narrow = narrow;
    updateGeometry();
    // The side margins differ between the two modes, so the content has to move even when the
    // column's own width stays the same.
    place();
}

int SearchColumn::heightForWidth(int width) const {
    // The content is asked about its own width, not the page's: a narrow page of 400 asks it for
    // 368, given a maxColumnWidth of at least 400. Asking with 400 could give too small a height
    // for wrapped content.
    const int inner = search::column(width, m_narrow).second;
    if (m_content->hasHeightForWidth())
        return m_content->heightForWidth(inner);
    return m_content->sizeHint().height();
}

QSize SearchColumn::sizeHint() const {
    // Uses the present width so the hinted height suits it; the floor of 320 avoids the very tall
    // hint that wrapped content would give before the first real layout.
    const int w = std::max(width(), 320);
    return QSize(w, heightForWidth(w));
}

QSize SearchColumn::minimumSizeHint() const {
    return QSize(100, 0);
}

void SearchColumn::place() {
    const auto [x, w] = search::column(width(), m_narrow);
    const int h =
        m_content->hasHeightForWidth() ? m_content->heightForWidth(w) : m_content->sizeHint().height();
    // The content gets at least the height it needs and stretches to the column's when that is
    // taller, so it fills the page below short content.
    m_content->setGeometry(x, 0, w, std::max(h, height()));
}

bool SearchColumn::event(QEvent *event) {
    // The content's layout asks for another size: pass the request up to the page, and lay out again.
    if (event->type() == QEvent::LayoutRequest) {
        updateGeometry();
        // Needed besides updateGeometry(): if the column ends up with the same size, no resize
        // event follows and the content would keep its old geometry.
        place();
    }
    return QWidget::event(event);
}

void SearchColumn::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    place();
}
