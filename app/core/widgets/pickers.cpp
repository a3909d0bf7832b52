/*
 * Builds the sheets for choosing language, theme and text size, a plain info dialog, and the pill
 * that opens the language sheet. A picker marks the current choice while it creates its tiles,
 * hands them to the overlay host, and connects the taps only afterwards, because the connection
 * needs the entry that the host returns. A tap closes the sheet and then calls the setter on
 * AppState. The pill learns of a new language from AppState's signal, not from the picker. Without
 * an overlay host nothing opens and the caller gets null.
 */
#include "pickers.h"

#include "display_context.h"
#include "icons.h"
#include "language_flag.h"
#include "overlay_host.h"
#include "text_painter.h"

#include "core/l10n/l10n.h"
#include "core/models/theme_mode.h"
#include "core/state/app_state.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <functional>
#include <iterator>

namespace {

constexpr int kLanguageTileHeight = 64;
constexpr int kGridSpacing = 10;
constexpr qreal kLanguageMaxHeight = 0.82;
constexpr int kThemeOptionHeight = 128;
constexpr int kTextSizeTileHeight = 96;
constexpr qreal kTileRadius = 16;
constexpr qreal kOptionRadius = 18;

// The label of each of kTextSizeFactors, in the same order.
constexpr const char *kTextSizeLabelKeys[] = {"small", "standard", "large"};
// Labels are looked up by the index of their factor, so a factor added without a label stops the
// build here instead of reading past the array.
static_assert(std::size(kTextSizeLabelKeys) == std::size(kTextSizeFactors));

// One choice of a picker: painted by its sheet, tapped to choose.
class PickerTile : public TappableWidget {
public:
    using Painter = std::function<void(QPainter *, const QRectF &, const PickerTile &)>;

    // The selection is fixed for the tile's life. That is enough because a choice closes the
    // sheet, and the next opening builds new tiles. The property exposes the same value to code
    // that knows the tile only as a QObject.
    PickerTile(const QString &name, bool selected, int height, qreal radius, Painter painter)
        : m_selected(selected), m_radius(radius), m_painter(std::move(painter)) {
        setObjectName(name);
        setProperty("selected", selected);
        setFixedHeight(height);
        setMinimumWidth(96);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    bool selected() const { return m_selected; }
    QSize sizeHint() const override { return QSize(200, height()); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The sheet's own painting comes first, so the translucent wash and the ring below lie on
        // top of it whatever fill it used. It may leave another pen and brush set, hence both are
        // set again before the wash is drawn.
        m_painter(&painter, QRectF(rect()), *this);
        if (isHovered() || isPressed() || showsFocus()) {
            painter.setPen(showsFocus() ? QPen(display::brandBlue(), 1.5) : Qt::NoPen);
            painter.setBrush(display::withAlpha(display::brandBlue(), isPressed() ? 0.10 : 0.05));
            // The inset is half of the 1.5 wide pen, which keeps the whole ring inside the widget
            // instead of having its outer half clipped.
            painter.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), m_radius, m_radius);
        }
    }

private:
    bool m_selected;
    qreal m_radius;
    Painter m_painter;
};

// The plain format matters because QLabel otherwise guesses, and would render a text that looks
// like markup as rich text. The label is returned without a parent; the layout it is added to
// gives it one.
QLabel *plainLabel(const QString &text, const QFont &font, const QColor &color) {
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

QLabel *sheetHeading(const QString &text) {
    const AppTheme &theme = display::theme();
    return plainLabel(text, display::fontAt(TextRole::TitleLarge, 20, QFont::ExtraBold),
                      display::strongText(theme));
}

// The content of a setting sheet: heading, optional line below it, then the choices.
QWidget *sheetContent(const QString &heading, const QString &subheading, QLayout *choices) {
    // Has no parent yet. Whoever calls this passes the result to openSheet, which either gives it
    // to the host or deletes it.
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(0);
    column->addWidget(sheetHeading(heading));
    if (!subheading.isEmpty()) {
        column->addSpacing(4);
        column->addWidget(plainLabel(subheading, display::fontAt(TextRole::BodySmall, 12),
                                     display::grey(display::theme())));
    }
    column->addSpacing(16);
    // The tiles have had no parent until now, since their layout belonged to no widget. Adding it
    // to the column makes them children of `content`, so deleting `content` deletes them as well.
    column->addLayout(choices);
    return content;
}

// Closes the sheet first, so that the setter's notification reaches screens with no chooser left open.
void chooseAndClose(PickerTile *tile, OverlayEntry *entry, std::function<void()> choose) {
    QPointer<OverlayEntry> sheet(entry);
    // The entry is the context object, so the connection ends with the entry or with the tile,
    // whichever goes first. The setter is moved into the lambda because it runs long after this
    // function has returned.
    QObject::connect(tile, &TappableWidget::tapped, entry, [sheet, choose = std::move(choose)]() {
        // A tap that arrives when the sheet is gone or no longer open is dropped, so it cannot set
        // the value a second time.
        if (!sheet || !sheet->isOpen())
            return;
        sheet->close();
        choose();
    });
}

OverlayEntry *openSheet(QWidget *from, QWidget *content, const OverlayOptions &options = {}) {
    OverlayHost *host = OverlayHost::of(from);
    if (!host) {
        // With no host nobody would take over the content, so it is deleted here together with its
        // tiles. The tile pointers the caller still holds are then dangling; the null result tells
        // it to stop before touching them.
        delete content;
        return nullptr;
    }
    return host->showSheet(content, options);
}

// ---- painting of the tiles ----

void paintLanguageTile(QPainter *painter, const QRectF &rect, AppLanguage language, bool selected) {
    const AppTheme &theme = display::theme();
    const QColor fill = selected ? display::brandBlue() : theme.card().color;
    const QColor border = selected ? display::brandBlue() : theme.colors().line;
    // Half a pixel of inset puts the middle of the 1 wide border on pixel centres and keeps it
    // inside the tile.
    theme.paintRoundedBox(painter, rect.adjusted(0.5, 0.5, -0.5, -0.5), kTileRadius, fill, border, 1);

    const qreal flagWidth = 28;
    const QRectF flag(rect.left() + 14, rect.center().y() - flagWidth * 0.68 / 2, flagWidth,
                      flagWidth * 0.68);
    LanguageFlag::paint(painter, flag, LanguageFlag::flagPath(language), language.shortLabel());

    const qreal endWidth = 34;
    const qreal x = flag.right() + 12;
    // What is left between the flag and the end column. In a tile 200 wide the text starts at 14 +
    // 28 + 12 = 54 and gets 200 - 12 - 34 - 54 = 100. At the minimum width of 96 the sum would be
    // -4, so the floor of 20 keeps the width positive.
    const qreal w = std::max<qreal>(20, rect.right() - 12 - endWidth - x);
    const QColor strong = selected ? QColor(Qt::white) : display::strongText(theme);
    const QColor soft = selected ? display::withAlpha(Qt::white, 0.8) : display::grey(theme);

    TextPainter native(language.nativeName(),
                       display::styleAt(TextRole::TitleSmall, 14, QFont::Bold, 1.3, strong));
    native.setMaxLines(1);
    TextPainter english(language.englishName(), display::styleAt(TextRole::BodySmall, 11.5, -1, 1.3, soft));
    english.setMaxLines(1);
    const qreal gap = 2;
    // The two lines are centred as one block. If they measure 18 and 15, the block is 35 high and
    // starts at 32 - 17.5 = 14.5 in a tile 64 high.
    const qreal blockH = native.heightForWidth(w) + gap + english.heightForWidth(w);
    const qreal top = rect.center().y() - blockH / 2;
    native.paint(painter, QPointF(x, top), w);
    english.paint(painter, QPointF(x, top + native.heightForWidth(w) + gap), w);

    // The same column is reserved for the check mark and for the short label, so the names have
    // equal room whether or not the tile is selected.
    const QRectF end(rect.right() - 12 - endWidth, rect.top(), endWidth, rect.height());
    if (selected) {
        Icons::paint(painter, QRectF(end.right() - 22, end.center().y() - 11, 22, 22),
                     QStringLiteral("check_circle"), Qt::white, true);
    } else {
        TextPainter label(language.shortLabel(), display::styleAt(TextRole::LabelSmall, 11, QFont::ExtraBold,
                                                                  1.2, display::grey(theme)));
        label.setMaxLines(1);
        label.setAlignment(Qt::AlignRight);
        label.paint(painter, end, Qt::AlignVCenter);
    }
}

// A tiny page: a short blue bar over two grey lines, in the colours of `brightness`.
void paintPagePreview(QPainter *painter, const QRectF &rect, Brightness brightness) {
    const AppTheme &theme = display::theme();
    // The colours come from the palette of the brightness being previewed, not from the active
    // theme. That way the dark option looks dark while the app is light, and the other way round.
    const ThemePalette colors = ThemePalette::forBrightness(brightness);
    theme.paintRoundedBox(painter, rect, 12, colors.pageBackground, colors.line, 1);
    const QRectF card = rect.adjusted(10, 10, -10, -10);
    theme.paintRoundedBox(painter, card, 8, colors.surface);
    painter->setPen(Qt::NoPen);
    painter->setBrush(colors.brandBlue);
    // The vertical offsets are fixed and rely on the preview's height. At 66 the card is 46 high:
    // the bars end at 16, 28 and 38, which leaves 8 below the last one. The widths are fractions
    // of the card and follow the tile.
    painter->drawRoundedRect(QRectF(card.left() + 10, card.top() + 9, card.width() * 0.34, 7), 3.5, 3.5);
    painter->setBrush(display::withAlpha(colors.mutedText, 0.45));
    painter->drawRoundedRect(QRectF(card.left() + 10, card.top() + 23, card.width() * 0.72, 5), 2.5, 2.5);
    painter->drawRoundedRect(QRectF(card.left() + 10, card.top() + 33, card.width() * 0.5, 5), 2.5, 2.5);
}

struct ThemeOption {
    ThemeMode mode;
    QString labelKey;
    QString icon;
    Brightness preview;
};

const QList<ThemeOption> &themeOptions() {
    // Built on the first call and shared from then on. It therefore holds label keys rather than
    // translated texts, which the picker looks up in the current language at each opening. The
    // order here is the order of the tiles, and the system option is previewed in light colours.
    static const QList<ThemeOption> options = {
        {ThemeMode::light, QStringLiteral("light"), QStringLiteral("light_mode"), Brightness::Light},
        {ThemeMode::dark, QStringLiteral("dark"), QStringLiteral("dark_mode"), Brightness::Dark},
        {ThemeMode::system, QStringLiteral("system"), QStringLiteral("brightness_auto"), Brightness::Light},
    };
    return options;
}

void paintThemeOption(QPainter *painter, const QRectF &rect, const ThemeOption &option, const QString &label,
                      bool selected) {
    const AppTheme &theme = display::theme();
    const qreal borderWidth = selected ? 2 : 1;
    // Insetting by half the border keeps its outer edge on the tile's edge for both widths: 1 for
    // the selected border of 2, 0.5 for the border of 1.
    const qreal inset = borderWidth / 2;
    theme.paintRoundedBox(painter, rect.adjusted(inset, inset, -inset, -inset), kOptionRadius,
                          theme.card().color, selected ? display::brandBlue() : theme.colors().line,
                          borderWidth);

    const QRectF preview(rect.left() + 12, rect.top() + 12, rect.width() - 24, 66);
    paintPagePreview(painter, preview, option.preview);

    const QColor color = selected ? display::brandBlue() : display::strongText(theme);
    TextPainter text(label, display::styleAt(TextRole::LabelLarge, 12.5, QFont::Bold, 1.3, color));
    text.setMaxLines(1);
    const qreal icon = 18;
    const qreal gap = 6;
    // Icon and label are centred as one group, with the label cut once it exceeds this width. In a
    // tile 120 wide, 120 - 20 - 18 - 6 = 76 is available; a label 50 wide makes a row of 74 that
    // starts at 60 - 37 = 23.
    const qreal available = rect.width() - 20 - icon - gap;
    const qreal textW = std::min(display::lineWidth(text), available);
    const qreal rowW = icon + gap + textW;
    // The strip below the preview. In a tile 128 high the preview ends at 78, so the strip runs
    // from 88 to 120 and leaves 8 at the bottom.
    const QRectF band(rect.left(), preview.bottom() + 10, rect.width(),
                      rect.bottom() - preview.bottom() - 18);
    const qreal x = rect.center().x() - rowW / 2;
    Icons::paint(painter, QRectF(x, band.center().y() - icon / 2, icon, icon), option.icon, color, selected);
    text.paint(painter, QRectF(x + icon + gap, band.top(), textW + 1, band.height()), Qt::AlignVCenter);
}

void paintTextSizeTile(QPainter *painter, const QRectF &rect, double factor, const QString &label,
                       bool selected) {
    const AppTheme &theme = display::theme();
    QColor fill;
    QColor border;
    if (selected) {
        fill = theme.isDark() ? display::withAlpha(display::brandBlue(), 0.22)
                              : QColor::fromRgba(display::kPale);
        border = display::brandBlue();
    } else {
        fill = theme.isDark() ? theme.card().color : QColor(Qt::white);
        border = theme.colors().line;
    }
    theme.paintRoundedBox(painter, rect.adjusted(0.75, 0.75, -0.75, -0.75), kOptionRadius, fill, border,
                          selected ? 1.5 : 1);

    const QColor strong = selected ? display::brandBlue() : display::strongText(theme);
    // Sample and label sizes are multiplied by the tile's own factor, so the tiles differ in size
    // as their choices do. A factor of 1.2 would ask for 20.4 and 12.
    TextPainter sample(QStringLiteral("Aa"),
                       display::styleAt(TextRole::TitleLarge, 17 * factor, QFont::Bold, 1.2, strong));
    sample.setMaxLines(1);
    sample.setAlignment(Qt::AlignHCenter);
    TextPainter name(label, display::styleAt(TextRole::LabelSmall, 10 * factor, QFont::DemiBold, 1.3,
                                             selected ? display::brandBlue() : display::grey(theme)));
    name.setMaxLines(1);
    name.setAlignment(Qt::AlignHCenter);
    // Matches the offset of 8 at the left where both texts are painted, leaving 8 at the right.
    // Changing one without the other would move the texts off centre.
    const qreal w = rect.width() - 16;
    const qreal gap = 6;
    const qreal blockH = sample.heightForWidth(w) + gap + name.heightForWidth(w);
    const qreal top = rect.center().y() - blockH / 2;
    sample.paint(painter, QPointF(rect.left() + 8, top), w);
    name.paint(painter, QPointF(rect.left() + 8, top + sample.heightForWidth(w) + gap), w);
}

} // namespace

// ---- pickers ----

OverlayEntry *showLanguagePicker(QWidget *from, AppState &state) {
    // The texts are fixed in the language at opening. They need no later translation, because the
    // sheet is closed before a new language is set.
    const L10n l10n(state.language());
    const AppLanguage current = state.language();

    auto *grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(kGridSpacing);
    grid->setVerticalSpacing(kGridSpacing);
    // Remembers which tile stands for which language until the entry exists and the taps can be
    // connected.
    QList<QPair<PickerTile *, AppLanguage>> tiles;
    int index = 0;
    for (const AppLanguage &language : AppLanguage::values()) {
        const bool selected = language == current;
        auto *tile =
            new PickerTile(QStringLiteral("languageTile:") + language.code(), selected, kLanguageTileHeight,
                           kTileRadius, [language](QPainter *p, const QRectF &r, const PickerTile &t) {
                               paintLanguageTile(p, r, language, t.selected());
                           });
        tile->setAccessibleName(language.nativeName() + QStringLiteral(" · ") + language.englishName());
        // Fills the two columns row by row: index 4 goes to row 2, column 0, and index 5 next to
        // it.
        grid->addWidget(tile, index / 2, index % 2);
        tiles.append({tile, language});
        ++index;
    }
    // Equal stretch keeps both columns the same width even if the names in one are longer.
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);

    QWidget *content =
        sheetContent(l10n.t(QStringLiteral("chooseLanguage")), l10n.t(QStringLiteral("allLanguages")), grid);
    OverlayOptions options;
    options.maxHeightFraction = kLanguageMaxHeight;
    OverlayEntry *entry = openSheet(from, content, options);
    // The content, and with it the tiles listed above, has been deleted at this point, so the loop
    // below must not run.
    if (!entry)
        return nullptr;
    // The taps come after this function has returned, so they hold the state by pointer; it has to
    // outlive the open sheet.
    AppState *target = &state;
    for (const auto &[tile, language] : tiles) {
        // `tiles` is local and gone by the time of a tap, so the lambda takes its own copy of the
        // language.
        const AppLanguage chosen = language;
        chooseAndClose(tile, entry, [target, chosen]() { target->setLanguage(chosen); });
    }
    return entry;
}

OverlayEntry *showThemePicker(QWidget *from, AppState &state) {
    const L10n l10n(state.language());
    const ThemeMode current = state.themeMode();

    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kGridSpacing);
    QList<QPair<PickerTile *, ThemeMode>> tiles;
    for (const ThemeOption &option : themeOptions()) {
        const QString label = l10n.t(option.labelKey);
        // The paint lambda keeps copies of the option and of the translated label, because it runs
        // at every repaint, long after these locals are gone.
        auto *tile = new PickerTile(QStringLiteral("themeOption:") + themeModeName(option.mode),
                                    option.mode == current, kThemeOptionHeight, kOptionRadius,
                                    [option, label](QPainter *p, const QRectF &r, const PickerTile &t) {
                                        paintThemeOption(p, r, option, label, t.selected());
                                    });
        tile->setAccessibleName(label);
        // The equal stretch shares the row evenly between the options, whatever the length of
        // their labels.
        row->addWidget(tile, 1);
        tiles.append({tile, option.mode});
    }

    OverlayEntry *entry = openSheet(from, sheetContent(l10n.t(QStringLiteral("theme")), QString(), row));
    if (!entry)
        return nullptr;
    AppState *target = &state;
    for (const auto &[tile, mode] : tiles) {
        const ThemeMode chosen = mode;
        chooseAndClose(tile, entry, [target, chosen]() { target->setThemeMode(chosen); });
    }
    return entry;
}

OverlayEntry *showTextSizePicker(QWidget *from, AppState &state) {
    const L10n l10n(state.language());
    const double current = state.textScale();

    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kGridSpacing);
    QList<QPair<PickerTile *, double>> tiles;
    for (size_t i = 0; i < std::size(kTextSizeFactors); ++i) {
        const double factor = kTextSizeFactors[i];
        const QString label = l10n.t(QString::fromLatin1(kTextSizeLabelKeys[i]));
        // Compared with a tolerance because the stored scale is a floating point number and may
        // differ slightly from the table's factor. If it is near none of the factors, no tile is
        // marked.
        const bool selected = std::abs(factor - current) < kTextSizeTolerance;
        // The name carries the number in its shortest form, so a factor of 1.0 gives
        // "textSizeTile:1".
        auto *tile = new PickerTile(QStringLiteral("textSizeTile:") + QString::number(factor), selected,
                                    kTextSizeTileHeight, kOptionRadius,
                                    [factor, label](QPainter *p, const QRectF &r, const PickerTile &t) {
                                        paintTextSizeTile(p, r, factor, label, t.selected());
                                    });
        tile->setAccessibleName(label);
        row->addWidget(tile, 1);
        tiles.append({tile, factor});
    }

    OverlayEntry *entry = openSheet(from, sheetContent(l10n.t(QStringLiteral("fontSize")), QString(), row));
    if (!entry)
        return nullptr;
    AppState *target = &state;
    for (const auto &[tile, factor] : tiles) {
        const double chosen = factor;
        chooseAndClose(tile, entry, [target, chosen]() { target->setTextScale(chosen); });
    }
    return entry;
}

OverlayEntry *showInfoDialog(QWidget *from, AppState &state, const QString &title, const QString &body) {
    // Checked before anything is built, so unlike in openSheet there is no content to delete on
    // this way out.
    OverlayHost *host = OverlayHost::of(from);
    if (!host)
        return nullptr;
    const AppTheme &theme = display::theme();
    // Only the button's label is looked up here; title and body are shown as the caller passes
    // them.
    const L10n l10n(state.language());

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QLabel *heading = plainLabel(title, display::fontAt(TextRole::HeadlineSmall, 20, QFont::ExtraBold),
                                 display::strongText(theme));
    heading->setObjectName(QStringLiteral("infoTitle"));
    heading->setWordWrap(true);
    column->addWidget(heading);
    column->addSpacing(12);
    QLabel *text = plainLabel(body, display::fontAt(TextRole::BodyMedium, 14), display::grey(theme));
    text->setObjectName(QStringLiteral("infoBody"));
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(text);
    column->addSpacing(20);

    auto *actions = new QHBoxLayout;
    // The stretch takes the free width and pushes the button to the end of the row.
    actions->addStretch(1);
    auto *close = new QPushButton(l10n.t(QStringLiteral("close")));
    close->setObjectName(QStringLiteral("infoClose"));
    close->setFlat(true);
    close->setCursor(Qt::PointingHandCursor);
    actions->addWidget(close);
    column->addLayout(actions);

    OverlayEntry *entry = host->showDialog(content);
    QPointer<OverlayEntry> dialog(entry);
    // The dialog holds no choice to pass on, so the button only closes it. The guarded pointer
    // turns a click after the entry is gone into nothing.
    QObject::connect(close, &QPushButton::clicked, entry, [dialog]() {
        if (dialog)
            dialog->close();
    });
    return entry;
}

// ---- language pill ----

namespace {
constexpr qreal kPillHeight = 38;
constexpr qreal kPillPadding = 12;
constexpr qreal kPillFlagWidth = 19;
constexpr qreal kPillGap = 7;
constexpr qreal kPillArrow = 16;

// Used both for measuring in sizeHint() and for painting. A change of font or weight here reaches
// both, so the width reserved stays the width drawn.
TextPainter pillName(AppLanguage language) {
    TextPainter name(language.nativeName(), display::styleAt(TextRole::LabelLarge, 13, QFont::Bold, 1.2,
                                                             display::strongText(display::theme())));
    name.setMaxLines(1);
    return name;
}
} // namespace

// The state is kept by reference and must outlive the pill. The language is copied as well, so
// that follow() can tell whether it has changed.
LanguagePill::LanguagePill(AppState &state, QWidget *parent)
    : TappableWidget(parent), m_state(state), m_language(state.language()) {
    setObjectName(QStringLiteral("languagePill"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(m_language.nativeName());
    connect(&state, &AppState::changed, this, &LanguagePill::follow);
}

void LanguagePill::follow() {
    // A change of the state that leaves the language as it was ends here, without a new layout or
    // repaint.
    if (m_state.language() == m_language)
        return;
    m_language = m_state.language();
    setAccessibleName(m_language.nativeName());
    // The size policy is fixed, so the width changes only if the layout asks for the hint again; a
    // longer name would otherwise be painted into the old width.
    updateGeometry();
    update();
}

QSize LanguagePill::sizeHint() const {
    // Has to agree with the steps of x in paintEvent(). The fixed parts add up to 66, so a name 50
    // wide gives 116; the arrow is then painted from 90 to 106, which leaves 10 before the edge.
    const qreal w = kPillPadding + kPillFlagWidth + kPillGap + display::lineWidth(pillName(m_language)) + 4 +
                    kPillArrow + kPillPadding - 4;
    return QSize(int(std::ceil(w)), int(kPillHeight));
}

void LanguagePill::paintEvent(QPaintEvent *) {
    const AppTheme &theme = display::theme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QColor fill = theme.isDark() ? QColor::fromRgba(0xFF14233D) : QColor(Qt::white);
    const QColor border = theme.isDark() ? QColor::fromRgba(0xFF22365A) : theme.colors().line;
    theme.paintRoundedBox(&painter, r, r.height() / 2, fill, border, 1);
    if (isHovered() || isPressed()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(display::withAlpha(display::brandBlue(), isPressed() ? 0.1 : 0.05));
        painter.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    }
    if (showsFocus()) {
        painter.setPen(QPen(display::brandBlue(), 1.5));
        painter.setBrush(Qt::NoBrush);
        // The ring lies one pixel inside the border and its radius is one smaller, so the round
        // ends stay concentric: at a height of 38 the border's radius is 18.5 and the ring's 17.5.
        painter.drawRoundedRect(r.adjusted(1, 1, -1, -1), r.height() / 2 - 1, r.height() / 2 - 1);
    }

    qreal x = kPillPadding;
    const qreal flagH = kPillFlagWidth * 0.68;
    LanguageFlag::paint(&painter, QRectF(x, r.center().y() - flagH / 2, kPillFlagWidth, flagH),
                        LanguageFlag::flagPath(m_language), m_language.shortLabel());
    x += kPillFlagWidth + kPillGap;
    const TextPainter name = pillName(m_language);
    display::paintLine(&painter, name, x, QRectF(0, 0, width(), height()));
    x += display::lineWidth(name) + 2;
    Icons::paint(&painter, QRectF(x, r.center().y() - kPillArrow / 2, kPillArrow, kPillArrow),
                 QStringLiteral("expand_more"), display::grey(theme));
}

void LanguagePill::onTap() {
    // The returned entry is not needed, since the chosen language comes back through follow().
    // Without a host the tap does nothing.
    showLanguagePicker(this, m_state);
}
