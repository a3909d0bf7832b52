/*
 * Lets the reader choose a translation language from a searchable list and hands the choice to a
 * callback. Building the sheet starts an asynchronous fetch at once; its answer, or the built-in
 * languages when it fails, becomes the stored list. From then on each change of the search text
 * filters that list again and replaces the rows as a whole. A tapped row emits a signal with its
 * language, and the function at the end, which puts the sheet in an overlay, turns that signal or
 * the overlay's closing into a single call of the callback.
 */
#include "features/translation/translation_language_sheet.h"

#include "features/translation/translation_text.h"

#include "core/l10n/l10n.h"
#include "core/services/api_exceptions.h"
#include "core/services/translation_api.h"
#include "core/state/app_state.h"
#include "core/widgets/display_context.h"
#include "core/widgets/feed_loading_indicator.h"
#include "core/widgets/icons.h"
#include "core/widgets/overlay_host.h"
#include "core/widgets/soft_icon_button.h"
#include "core/widgets/tappable_widget.h"
#include "core/widgets/text_painter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <memory>

namespace {

// The painted box is trimmed by 3 at top and bottom, so a row of 60 shows a box of 54 and
// neighbouring boxes lie 6 apart although the list's layout has no spacing.
constexpr int kRowHeight = 60;
// Distance from the left edge of the code to the left edge of the names. The code itself gets 6
// less, 52, which keeps a gap between the two.
constexpr int kCodeColumn = 58;
constexpr QRgb kWarning = 0xFFE08A00;

// One language of the list: the code in the accent colour, the two names, a right-to-left mark and a
// chevron; painted, since a search rebuilds the whole list on every keystroke.
class LanguageTile : public TappableWidget {
public:
    // Texts, fonts and text colours are settled once here, so painting has no styles to look up
    // for them. A later change of theme or interface language reaches the texts when rebuild()
    // makes new tiles.
    LanguageTile(const TranslationLanguage &language, bool chineseFirst, QWidget *parent)
        : TappableWidget(parent), m_language(language) {
        setObjectName(QStringLiteral("translationLanguage:") + language.code);
        setFixedHeight(kRowHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setCursor(Qt::PointingHandCursor);
        const AppTheme &theme = display::theme();
        // The accent lifted on the dark theme, where the brand blue on navy is hard to read in small type.
        const QColor accent = theme.isDark() ? QColor::fromRgb(0x7F, 0xA6, 0xFF) : display::brandBlue();
        m_code = TextPainter(language.code, display::styleAt(TextRole::LabelLarge, 13, QFont::Bold, 1.2, accent));
        m_code.setMaxLines(1);
        // With chineseFirst the larger upper line carries name and the smaller one nameEn;
        // otherwise the two trade places.
        m_upper = TextPainter(chineseFirst ? language.name : language.nameEn,
                              display::styleAt(TextRole::TitleSmall, 15, QFont::DemiBold, 1.25,
                                               display::strongText(theme)));
        m_upper.setMaxLines(1);
        m_lower = TextPainter(chineseFirst ? language.nameEn : language.name,
                              display::styleAt(TextRole::BodySmall, 12, -1, 1.25, display::grey(theme)));
        m_lower.setMaxLines(1);
        // The names are painted and not held in child labels, so a screen reader gets them from
        // here, in the order shown.
        setAccessibleName(m_upper.text() + QLatin1Char('\n') + m_lower.text());
        m_rtl = TextPainter(QStringLiteral("RTL"), display::styleAt(TextRole::LabelSmall, 10, QFont::Bold, 1.2,
                                                                    QColor::fromRgba(kWarning)));
    }

    const TranslationLanguage &language() const { return m_language; }
    QSize sizeHint() const override { return QSize(320, kRowHeight); }

protected:
    // Works inwards from both edges: code on the left, chevron on the right, then the optional
    // mark, and the names take what is left. In a tile 320 wide the names start at 14 + 58 = 72,
    // the chevron at 320 - 12 - 20 = 288 and the names end at 280, which leaves them 208.
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const AppTheme &theme = display::theme();
        const QRectF box = QRectF(rect()).adjusted(0, 3, 0, -3);
        const QColor fill = isPressed() ? display::withAlpha(display::brandBlue(), 0.10)
                            : isHovered() ? display::withAlpha(display::brandBlue(), 0.05)
                                          : theme.card().color;
        theme.paintRoundedBox(&painter, box, 14, fill, theme.colors().line, 1);

        const qreal left = box.left() + 14;
        m_code.paint(&painter, QRectF(left, box.top(), kCodeColumn - 6, box.height()), Qt::AlignVCenter);

        const qreal chevron = 20;
        const QRectF chevronRect(box.right() - 12 - chevron, box.center().y() - chevron / 2, chevron, chevron);
        Icons::paint(&painter, chevronRect, QStringLiteral("chevron_right"), display::grey(theme));

        qreal right = chevronRect.left() - 8;
        if (m_language.rtl) {
            // The 12 is the padding of 6 on each side that the text rectangle below takes off
            // again. The corner radius of 10 is half the height of 20, which gives round ends.
            const qreal w = display::lineWidth(m_rtl) + 12;
            const QRectF mark(right - w, box.center().y() - 10, w, 20);
            painter.setPen(Qt::NoPen);
            painter.setBrush(display::withAlpha(QColor::fromRgba(kWarning), 0.14));
            painter.drawRoundedRect(mark, 10, 10);
            m_rtl.paint(&painter, mark.adjusted(6, 0, -6, 0), Qt::AlignVCenter);
            right = mark.left() - 8;
        }

        const qreal textLeft = left + kCodeColumn;
        // A narrow tile with a wide mark could push the right limit past the start of the names;
        // the clamp keeps the width from going negative.
        const qreal width = std::max<qreal>(0, right - textLeft);
        const qreal upperHeight = m_upper.heightForWidth(width);
        const qreal lowerHeight = m_lower.heightForWidth(width);
        // Centres both names as one block with a gap of 2. With heights of 19 and 15 the block is
        // 36 high, so around the box centre at 30 it starts at 12 and the lower name at 33.
        const qreal top = box.center().y() - (upperHeight + 2 + lowerHeight) / 2;
        m_upper.paint(&painter, QPointF(textLeft, top), width);
        m_lower.paint(&painter, QPointF(textLeft, top + upperHeight + 2), width);

        if (showsFocus()) {
            painter.setPen(QPen(display::brandBlue(), 1.5));
            painter.setBrush(Qt::NoBrush);
            // The inset is half the pen width of 1.5, so the outer edge of the ring meets the edge
            // of the box and is not drawn beyond it.
            painter.drawRoundedRect(box.adjusted(0.75, 0.75, -0.75, -0.75), 14, 14);
        }
    }

private:
    // A copy, so the tile does not depend on the sheet's filtered list, which the next rebuild()
    // replaces.
    TranslationLanguage m_language;
    TextPainter m_code, m_upper, m_lower, m_rtl;
};

// Plain text is forced because a QLabel otherwise guesses the format and could read a text with
// tags in it as markup. The label belongs to its parent.
QLabel *plainLabel(const QString &text, const QFont &font, const QColor &color, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

// Renders the pixmap for the parent's pixel ratio, so that it stays sharp on dense screens;
// without a parent the ratio is 1.
QLabel *iconLabel(const QString &name, int size, const QColor &color, QWidget *parent) {
    auto *label = new QLabel(parent);
    label->setPixmap(Icons::pixmap(name, size, color, false, parent ? parent->devicePixelRatioF() : 1.0));
    label->setFixedSize(size, size);
    return label;
}

} // namespace

// Builds the widgets from top to bottom with the warning and the list hidden, then calls load().
// That call must stay last, since it uses the warning, the spinner and the scroll area.
TranslationLanguageSheet::TranslationLanguageSheet(AppState &state, QWidget *parent)
    : QWidget(parent), m_state(state) {
    setObjectName(QStringLiteral("translationLanguageSheet"));
    const AppTheme &theme = display::theme();
    const L10n l10n(state.language());

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setSpacing(12);
    auto *badge = new QWidget(this);
    badge->setFixedSize(42, 42);
    badge->setStyleSheet(QStringLiteral("background: rgba(26, 92, 255, 0.12); border-radius: 14px;"));
    auto *badgeRow = new QHBoxLayout(badge);
    // Margins of 9 on both sides of the 24 pixel icon fill the badge's 42 exactly.
    badgeRow->setContentsMargins(9, 9, 9, 9);
    badgeRow->addWidget(iconLabel(QStringLiteral("translate"), 24, display::brandBlue(), badge));
    header->addWidget(badge);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(plainLabel(l10n.t(QStringLiteral("translateArticle")),
                                 display::fontAt(TextRole::TitleLarge, 19, QFont::ExtraBold),
                                 display::strongText(theme), this));
    // The source language shown is the app's current interface language; it is not worked out from
    // an article.
    auto *source = plainLabel(l10n.t(QStringLiteral("sourceLanguage")) + QStringLiteral(" · ") +
                                  state.language().nativeName(),
                              display::fontAt(TextRole::BodySmall, 12), display::grey(theme), this);
    source->setObjectName(QStringLiteral("translationSource"));
    titles->addWidget(source);
    header->addLayout(titles, 1);
    auto *close = new SoftIconButton({.icon = QStringLiteral("close"), .size = 38,
                                      .tooltip = l10n.t(QStringLiteral("close"))},
                                     [this] { emit closeRequested(); }, this);
    close->setObjectName(QStringLiteral("translationSheetClose"));
    header->addWidget(close, 0, Qt::AlignTop);
    column->addLayout(header);
    column->addSpacing(14);

    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("translationSearch"));
    m_search->setPlaceholderText(l10n.t(QStringLiteral("searchLanguage")));
    // A field's hint is also its name for screen readers, which read no placeholder.
    m_search->setAccessibleName(m_search->placeholderText());
    m_search->setClearButtonEnabled(true);
    m_search->addAction(Icons::icon(QStringLiteral("search"), display::grey(theme)), QLineEdit::LeadingPosition);
    m_search->setMinimumHeight(44);
    m_search->setFont(display::fontAt(TextRole::BodyMedium, 14));
    column->addWidget(m_search);
    // Typing while the languages are still being fetched has no effect at first, because rebuild()
    // returns early. The text is not lost: the rebuild() at the end of the fetch reads the field
    // again.
    connect(m_search, &QLineEdit::textChanged, this, [this] { rebuild(); });

    m_warning = plainLabel(l10n.t(QStringLiteral("translationUnavailable")) + QStringLiteral(" · ") +
                               l10n.t(QStringLiteral("popularLanguages")),
                           display::fontAt(TextRole::BodySmall, 12, QFont::DemiBold), QColor::fromRgba(kWarning),
                           this);
    m_warning->setObjectName(QStringLiteral("translationWarning"));
    m_warning->setWordWrap(true);
    m_warning->hide();
    column->addSpacing(10);
    column->addWidget(m_warning);

    // The spinner and the list have the same stretch and take turns: load() shows one and hides
    // the other, and a hidden widget takes no room in the layout.
    m_spinner = new FeedLoadingIndicator(l10n.t(QStringLiteral("loading")), this);
    column->addWidget(m_spinner, 1, Qt::AlignCenter);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("translationLanguageList"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setAutoFillBackground(false);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->hide();
    column->addWidget(m_scroll, 1);

    load();
}

QSize TranslationLanguageSheet::sizeHint() const {
    // More than the overlay ever grants: it clamps the panel to its share of the window.
    const QWidget *top = window();
    // In a window 1200 high this asks for 2400; up to a height of 1000 the floor of 2000 holds.
    return QSize(560, std::max(2000, top ? top->height() * 2 : 0));
}

QSize TranslationLanguageSheet::minimumSizeHint() const { return QSize(240, 200); }

// Puts the sheet back into its loading state and starts the fetch without waiting for it. The rest
// runs when the answer arrives, by which time the sheet may be gone.
void TranslationLanguageSheet::load() {
    m_loading = true;
    m_error.reset();
    m_warning->hide();
    m_scroll->hide();
    m_spinner->show();
    QPointer<TranslationLanguageSheet> self(this);
    // The lambda captures nothing and takes the sheet and the call as parameters on purpose: a
    // coroutine keeps its parameters in its own frame, while captures would die with the temporary
    // lambda at the end of this statement.
    m_state.detach([](QPointer<TranslationLanguageSheet> sheet,
                      QCoro::Task<QList<TranslationLanguage>> call) -> QCoro::Task<void> {
        QList<TranslationLanguage> languages;
        std::optional<QString> failure;
        try {
            languages = co_await std::move(call);
        } catch (const std::exception &error) {
            failure = backend::failureText(error);
        } catch (...) {
            // Exceptions of other types are caught too, so that the steps below still run and the
            // spinner does not stay up. The text just has to make failure hold a value.
            failure = QStringLiteral("?");
        }
        // A sheet closed meanwhile has nobody to show the answer to.
        if (!sheet)
            co_return;
        // A failure still leaves languages to choose from, with the warning above them. A
        // successful but empty answer is kept as it is and ends in the "no results" text.
        sheet->m_languages = failure ? TranslationApiClient::builtInLanguages() : languages;
        sheet->m_error = failure;
        // Must be cleared before rebuild(), which does nothing while it is set.
        sheet->m_loading = false;
        sheet->m_spinner->hide();
        sheet->m_warning->setVisible(failure.has_value());
        sheet->m_scroll->show();
        sheet->rebuild();
    }(self, m_state.fetchTranslationLanguages()));
}

// Filters the full list by the search text and builds a fresh widget with all rows. The full list
// stays untouched, so clearing the search brings every language back without another fetch.
void TranslationLanguageSheet::rebuild() {
    if (m_loading)
        return;
    const AppLanguage language = m_state.language();
    const L10n l10n(language);
    const AppTheme &theme = display::theme();
    m_shown = translation::filterLanguages(m_languages, language, m_search->text());

    if (m_list)
        m_list->deleteLater();
    auto *list = new QWidget(m_scroll->viewport());
    list->setObjectName(QStringLiteral("translationRows"));
    auto *rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 12, 4, 12);
    rows->setSpacing(0);

    // Adds a heading and the tiles of the entries whose popular flag matches, or nothing at all
    // when none does. A search that leaves two popular languages and no others therefore shows one
    // heading and two tiles. The pointers refer to entries of m_shown, which must not change while
    // this runs.
    const auto section = [&](const QString &key, bool popular) {
        QList<const TranslationLanguage *> members;
        for (const TranslationLanguage &entry : m_shown)
            if (entry.popular == popular)
                members.append(&entry);
        if (members.isEmpty())
            return;
        auto *heading = plainLabel(l10n.t(key).toUpper(), display::fontAt(TextRole::LabelMedium, 12, QFont::Bold),
                                   display::grey(theme), list);
        heading->setObjectName(QStringLiteral("translationSection:") + key);
        rows->addSpacing(6);
        rows->addWidget(heading);
        rows->addSpacing(6);
        for (const TranslationLanguage *entry : members) {
            auto *tile = new LanguageTile(*entry, language == AppLanguage::chinese, list);
            // The tap comes long after this loop, when the pointer may no longer be valid because
            // m_shown was replaced, so the handler holds its own copy.
            const TranslationLanguage chosen = *entry;
            connect(tile, &TappableWidget::tapped, this, [this, chosen] { emit picked(chosen); });
            rows->addWidget(tile);
        }
    };
    if (m_shown.isEmpty()) {
        auto *none = plainLabel(l10n.t(QStringLiteral("noResults")), display::fontAt(TextRole::BodyMedium, 14),
                                display::grey(theme), list);
        none->setObjectName(QStringLiteral("translationNoResults"));
        none->setAlignment(Qt::AlignCenter);
        rows->addSpacing(40);
        rows->addWidget(none);
    } else {
        section(QStringLiteral("popularLanguages"), true);
        section(QStringLiteral("allLanguages"), false);
    }
    // Takes up spare height, so that a short list stays at the top.
    rows->addStretch(1);
    // Called once the layout is filled, as QScrollArea wants a widget's layout in place before it
    // is set. The scroll area takes ownership of the list.
    m_scroll->setWidget(list);
    m_list = list;
}

// Calls done with the picked language, or with nullopt when the sheet closes without a pick.
// Without an overlay host, done gets nullopt before this function returns, and the result is null.
// An empty done is accepted.
OverlayEntry *showTranslationLanguageSheet(QWidget *context, AppState &state,
                                           std::function<void(std::optional<TranslationLanguage>)> done) {
    OverlayHost *host = context ? OverlayHost::of(context) : nullptr;
    if (!host) {
        if (done)
            done(std::nullopt);
        return nullptr;
    }
    auto *sheet = new TranslationLanguageSheet(state);
    OverlayOptions options;
    options.maxHeightFraction = 0.9;
    OverlayEntry *entry = host->showSheet(sheet, options);
    // The answer is given once: either the pick or, when the sheet closes without one, nothing.
    auto answered = std::make_shared<bool>(false);
    // Two handlers below need the same flag and the same function after this call has returned, so
    // both are shared and live as long as the connections that hold them.
    auto callback = std::make_shared<std::function<void(std::optional<TranslationLanguage>)>>(std::move(done));
    QPointer<OverlayEntry> guard(entry);
    QObject::connect(sheet, &TranslationLanguageSheet::picked, entry,
                     [guard, answered, callback](const TranslationLanguage &language) {
                         if (*answered)
                             return;
                         *answered = true;
                         // The flag is set before closing: if close() emits closed before it
                         // returns, the handler below would otherwise answer nullopt ahead of the
                         // pick. The callback runs after the close request, so it can open
                         // something new.
                         if (guard && guard->isOpen())
                             guard->close();
                         if (*callback)
                             (*callback)(language);
                     });
    // The close button gives no answer itself; it closes the entry, and the closed handler reports
    // nullopt.
    QObject::connect(sheet, &TranslationLanguageSheet::closeRequested, entry, [guard] {
        if (guard && guard->isOpen())
            guard->close();
    });
    // Closing after a pick also arrives here and stops at the flag.
    QObject::connect(entry, &OverlayEntry::closed, entry, [answered, callback] {
        if (*answered)
            return;
        *answered = true;
        if (*callback)
            (*callback)(std::nullopt);
    });
    return entry;
}
