/*
 * Requests a machine translation of one article and shows it as a page with copy and PDF export.
 * The constructor builds the top bar and three stacked views (loading, error, text) and starts the
 * first request; each answer lands in the loading flag, the error or the translation, and one
 * method turns those into the visible view. The text view's body is thrown away and built anew
 * whenever its content, theme or width step changes, so its widgets hold no state worth keeping.
 * Both the request and the export run as detached coroutines that may outlive the page and reach
 * it only through a guarded pointer.
 */
#include "features/translation/translated_article_page.h"

#include "features/translation/translation_text.h"

#include "core/l10n/l10n.h"
#include "core/services/api_exceptions.h"
#include "core/services/article_pdf_service.h"
#include "core/services/translation_api.h"
#include "core/state/app_state.h"
#include "core/widgets/display_context.h"
#include "core/widgets/feed_loading_indicator.h"
#include "core/widgets/icons.h"
#include "core/widgets/overlay_host.h"
#include "core/widgets/page_stack.h"
#include "core/widgets/painted_text.h"
#include "core/widgets/soft_icon_button.h"
#include "core/widgets/tag_pill.h"

#include <QClipboard>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <QSaveFile>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <cmath>
#include <stdexcept>

namespace {

// Cap on the text column; extra width becomes empty space on both sides.
constexpr int kColumnMaxWidth = 760;
constexpr int kWideFrom = 760;    // window width from which the side margins grow
// Page width from which the title is set at 36 instead of 28.
constexpr int kLargeTitleFrom = 500;
constexpr QRgb kWarning = 0xFFE08A00;
constexpr QRgb kGreen = 0xFF12A150;
const QString kBrandLabel = QStringLiteral("Tradelume");

// A thin line across the page.
QFrame *divider(QWidget *parent) {
    auto *line = new QFrame(parent);
    // restyle() finds the lines by this name to recolour them, so the two strings must stay equal.
    line->setObjectName(QStringLiteral("translationDivider"));
    line->setFixedHeight(1);
    // The line is nothing but its background: without the fill, the Window colour set below would
    // not be painted.
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, display::theme().colors().line);
    line->setPalette(palette);
    return line;
}

// A wrapped text whose height follows the width it is given. Its smallest size is one line: measured at
// its narrowest width a paragraph would claim a column of single words, which made the page scroll
// through empty space.
class BodyText : public PaintedText {
public:
    // The style is captured by value and handed back unchanged each time, so a theme change does
    // not reach an existing text. The line height is rounded up, 29.6 becoming 30, so that the
    // minimum never cuts a line.
    BodyText(TextStyle style, QWidget *parent)
        : PaintedText([style] { return style; }, 0, parent), m_line(int(std::ceil(style.lineHeightPx()))) {}
    QSize minimumSizeHint() const override { return QSize(24, m_line); }

private:
    int m_line;
};

// A wrapped text in a style fixed now; the page makes its body again when the theme would change it.
PaintedText *text(const QString &value, TextStyle style, Qt::Alignment alignment, const QString &name,
                  QWidget *parent) {
    auto *painted = new BodyText(style, parent);
    painted->setObjectName(name);
    painted->setText(value);
    painted->setAlignment(alignment);
    return painted;
}

// The note at the foot: a soft rounded box with an info icon.
class NoteBox : public QWidget {
public:
    // Icon and text take their colours here, once, while the box behind them reads the theme at
    // every paint. A theme change therefore needs a new NoteBox, which buildBody() makes.
    NoteBox(const QString &note, Qt::Alignment alignment, QWidget *parent) : QWidget(parent) {
        setObjectName(QStringLiteral("translationNote"));
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(14, 12, 14, 12);
        row->setSpacing(10);
        auto *icon = new QLabel(this);
        // Rendered for the current pixel ratio, then held at 18 logical pixels by the fixed size
        // below.
        icon->setPixmap(Icons::pixmap(QStringLiteral("info"), 18, display::grey(display::theme()), false,
                                      devicePixelRatioF()));
        icon->setFixedSize(18, 18);
        row->addWidget(icon, 0, Qt::AlignTop);
        row->addWidget(text(note,
                            display::styleAt(TextRole::BodySmall, 13, -1, 1.5, display::grey(display::theme())),
                            alignment, QStringLiteral("translationNoteText"), this),
                       1);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const AppTheme &theme = display::theme();
        // Half a pixel in on every side, so that the one-pixel outline lies wholly inside the
        // widget instead of being clipped at its edges.
        theme.paintRoundedBox(&painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14,
                              display::withAlpha(display::brandBlue(), 0.06), theme.colors().line, 1);
    }
};

} // namespace

// Keeps a reference to the state, which must outlive the page, and its own copies of the article
// and both languages. The order inside matters: all three views must exist before restyle() and
// translate(), which use them.
TranslatedArticlePage::TranslatedArticlePage(AppState &state, NewsArticle article, AppLanguage sourceLanguage,
                                             TranslationLanguage targetLanguage, QWidget *parent)
    : QWidget(parent), m_state(state), m_article(std::move(article)), m_source(sourceLanguage),
      m_target(std::move(targetLanguage)) {
    setObjectName(QStringLiteral("translatedArticlePage"));
    setAutoFillBackground(true);

    // The bar's and buttons' labels are read once in this language; buildBody() asks the state
    // again each time it runs.
    const AppLanguage language = state.language();
    const L10n l10n(language);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The top bar keeps the interface's direction whatever the target's.
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("translationTopBar"));
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(12, 8, 16, 8);
    barRow->setSpacing(12);
    auto *back = new SoftIconButton({.icon = QStringLiteral("arrow_back"), .size = 42,
                                     .tooltip = l10n.t(QStringLiteral("back"))},
                                    [this] {
                                        // The stack is looked up at the click, not at
                                        // construction; outside a stack the button does nothing.
                                        if (PageStack *stack = PageStack::of(this))
                                            stack->remove(this);
                                    },
                                    bar);
    back->setObjectName(QStringLiteral("translationBack"));
    barRow->addWidget(back);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(1);
    auto *title = new QLabel(l10n.t(QStringLiteral("translation")), bar);
    // Plain text stops QLabel from guessing that a string is rich text and interpreting characters
    // such as "<".
    title->setTextFormat(Qt::PlainText);
    title->setFont(display::fontAt(TextRole::TitleMedium, 17, QFont::ExtraBold));
    titles->addWidget(title);
    m_barTitle = title;
    auto *subtitle = new QLabel(translation::displayName(m_target, language) + QStringLiteral(" · ") + m_target.code,
                                bar);
    subtitle->setObjectName(QStringLiteral("translationTarget"));
    subtitle->setTextFormat(Qt::PlainText);
    subtitle->setFont(display::fontAt(TextRole::BodySmall, 12));
    titles->addWidget(subtitle);
    m_barSubtitle = subtitle;
    barRow->addLayout(titles, 1);
    column->addWidget(bar);
    column->addWidget(divider(this));

    auto *stateHolder = new QWidget(this);
    // One view is visible at a time; the loading view is added first and showState() switches
    // between them.
    m_states = new QStackedLayout(stateHolder);
    column->addWidget(stateHolder, 1);

    m_loadingView = new QWidget(stateHolder);
    m_loadingView->setObjectName(QStringLiteral("translationLoading"));
    auto *loadingColumn = new QVBoxLayout(m_loadingView);
    loadingColumn->addStretch(1);
    loadingColumn->addWidget(new FeedLoadingIndicator(l10n.t(QStringLiteral("translating")), m_loadingView), 0,
                             Qt::AlignCenter);
    loadingColumn->addStretch(1);
    m_states->addWidget(m_loadingView);

    m_errorView = new QWidget(stateHolder);
    m_errorView->setObjectName(QStringLiteral("translationError"));
    auto *errorColumn = new QVBoxLayout(m_errorView);
    errorColumn->setContentsMargins(32, 24, 32, 24);
    errorColumn->setSpacing(14);
    errorColumn->addStretch(1);
    auto *errorIcon = new QLabel(m_errorView);
    errorIcon->setPixmap(Icons::pixmap(QStringLiteral("translate"), 48, QColor::fromRgba(kWarning), false,
                                       devicePixelRatioF()));
    errorIcon->setFixedSize(48, 48);
    errorColumn->addWidget(errorIcon, 0, Qt::AlignHCenter);
    m_errorText = new QLabel(m_errorView);
    m_errorText->setObjectName(QStringLiteral("translationErrorText"));
    // The failure text comes from outside the page, so any markup in it is shown literally.
    m_errorText->setTextFormat(Qt::PlainText);
    m_errorText->setWordWrap(true);
    m_errorText->setAlignment(Qt::AlignCenter);
    m_errorText->setMaximumWidth(520);
    m_errorText->setFont(display::fontAt(TextRole::BodyMedium, 14));
    errorColumn->addWidget(m_errorText, 0, Qt::AlignHCenter);
    auto *retry = new TagPill({.label = l10n.t(QStringLiteral("retry")), .color = display::brandBlue(),
                               .filled = true, .icon = QStringLiteral("refresh")},
                              [this] { translate(); }, m_errorView);
    retry->setObjectName(QStringLiteral("translationRetry"));
    retry->setCursor(Qt::PointingHandCursor);
    errorColumn->addWidget(retry, 0, Qt::AlignHCenter);
    errorColumn->addStretch(1);
    m_states->addWidget(m_errorView);

    m_scroll = new QScrollArea(stateHolder);
    m_scroll->setObjectName(QStringLiteral("translationScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The body takes the viewport's width, so paragraphs wrap to it and only vertical scrolling is
    // needed; the horizontal bar can stay off.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_states->addWidget(m_scroll);

    // Colours first, then the request. translate() also emits stateChanged() while the page is
    // still being constructed, before a caller can connect to it; whoever needs the first state
    // must query it.
    restyle();
    translate();
}

// Recolours the parts that live as long as the page. The body's texts have fixed styles and are
// not touched here; the caller follows with buildBody() when a translation is on show.
void TranslatedArticlePage::restyle() {
    const AppTheme &theme = display::theme();
    // Remembers which theme the colours belong to. Setting palettes below raises PaletteChange on
    // this page again, and the queued handler compares against this value to stop instead of
    // looping.
    m_dark = theme.isDark();
    // Changes one role in a copy of the widget's palette, leaving its other roles as they were.
    const auto paint = [](QWidget *widget, QPalette::ColorRole role, const QColor &color) {
        QPalette palette = widget->palette();
        palette.setColor(role, color);
        widget->setPalette(palette);
    };
    paint(this, QPalette::Window, theme.scaffoldBackground());
    paint(m_barTitle, QPalette::WindowText, display::strongText(theme));
    paint(m_barSubtitle, QPalette::WindowText, display::grey(theme));
    paint(m_errorText, QPalette::WindowText, display::strongText(theme));
    // The search is recursive, so it covers the line under the top bar and the one inside the
    // body.
    for (QFrame *line : findChildren<QFrame *>(QStringLiteral("translationDivider")))
        paint(line, QPalette::Window, theme.colors().line);
}

void TranslatedArticlePage::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    // The theme switched while the page was open: the colours here and the body's texts follow it. Queued
    // and coalesced: the change arrives while the application walks its widgets, which must not change
    // under it.
    if (event->type() == QEvent::PaletteChange && !m_restylePosted) {
        // Further palette changes before the queued call runs are absorbed by this flag, so a
        // burst of them costs one restyle.
        m_restylePosted = true;
        // With the page as context object, Qt drops the queued call if the page is destroyed
        // first.
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Cleared before the early return, or a change that kept the same brightness would
                // block every later one.
                m_restylePosted = false;
                if (display::theme().isDark() == m_dark)
                    return;
                restyle();
                // While loading there is no body to refresh: showState() will build it in the new
                // colours when the answer comes. In the error view restyle() alone is enough.
                if (m_translation && !m_loading && !m_error)
                    buildBody();
            },
            Qt::QueuedConnection);
    }
}

// Starts a request and shows the loading view at once. Every call raises the generation; if
// request 1 is still out when a retry starts request 2, the answer to 1 finds the number 2 and is
// dropped.
void TranslatedArticlePage::translate() {
    m_loading = true;
    m_error.reset();
    const int generation = ++m_generation;
    showState();

    // Only a reference into m_article; it is used for the call's arguments below and does not
    // enter the coroutine.
    const ArticleText &source = m_article.textFor(m_source);
    QPointer<TranslatedArticlePage> self(this);
    // The lambda captures nothing on purpose: the closure is a temporary that dies at the end of
    // this statement, while parameters are copied into the coroutine's frame and survive its
    // suspensions.
    m_state.detach([](QPointer<TranslatedArticlePage> page, int generation, QCoro::Task<ArticleTranslation> call)
                       -> QCoro::Task<void> {
        // Stays empty on failure; that emptiness, not the failure text, decides which branch is
        // taken below.
        std::optional<ArticleTranslation> result;
        QString failure;
        try {
            result = co_await std::move(call);
        } catch (const std::exception &error) {
            failure = backend::failureText(error);
        } catch (...) {
            // An exception of an unknown type has no message to read, but must still end the
            // loading view.
            failure = QStringLiteral("?");
        }
        // Answers for a page that was closed, or for a request a retry replaced, are dropped.
        if (!page || page->m_generation != generation)
            co_return;
        // Must precede showState(), which tests the loading flag first and would otherwise keep
        // the indicator up. m_error is set even when the failure text is empty, so a failed
        // request still reaches the error view.
        page->m_loading = false;
        if (result)
            page->m_translation = std::move(result);
        else
            page->m_error = failure;
        page->showState();
    }(self, generation,
                                  m_state.translateArticle(source.title, source.summary, source.paragraphs,
                                                           m_source.code(), m_target.code)));
}

// Picks the view by priority: loading, then error, then translation. With none of them set the
// current view stays. The signal goes out in every case, after the switch.
void TranslatedArticlePage::showState() {
    if (m_loading) {
        m_states->setCurrentWidget(m_loadingView);
    } else if (m_error) {
        m_errorText->setText(*m_error);
        m_states->setCurrentWidget(m_errorView);
    } else if (m_translation) {
        // Built before the switch, so the scroll view never comes forward with an outdated body.
        buildBody();
        m_states->setCurrentWidget(m_scroll);
    }
    emit stateChanged();
}

// Makes the whole text view from the translation, the current theme, the interface language and
// the page's width. It may run any number of times; each run replaces the previous body and
// records the width steps it was made for.
void TranslatedArticlePage::buildBody() {
    if (!m_translation)
        return;
    const AppTheme &theme = display::theme();
    const AppLanguage language = m_state.language();
    const L10n l10n(language);
    // The target language sets the direction of the body, independent of the interface's direction
    // used by the top bar.
    const bool rtl = m_target.rtl;
    const Qt::Alignment align = rtl ? Qt::AlignRight : Qt::AlignLeft;
    // resizeEvent() compares against these two. At 800 wide both hold: side margins 30, title 36.
    // At 600 the margins are 20 and the title still 36; at 480 they are 20 and 28.
    m_wide = width() >= kWideFrom;
    m_roomy = width() >= kLargeTitleFrom;

    if (m_body)
        m_body->deleteLater();
    auto *body = new QWidget(m_scroll->viewport());
    body->setObjectName(QStringLiteral("translationBody"));
    // Child widgets inherit the direction, so the rows of pills and buttons run from the right for
    // a right-to-left target.
    body->setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
    auto *centre = new QHBoxLayout(body);
    const int side = m_wide ? 30 : 20;
    centre->setContentsMargins(side, 18, side, 30);
    centre->setSpacing(0);
    auto *columnWidget = new QWidget(body);
    columnWidget->setMaximumWidth(kColumnMaxWidth);
    // Stretches of 1, 100 and 1 give the column nearly all the room until it meets its cap; the
    // rest is then split evenly. A body 1000 wide with margins of 30 leaves 940: the column takes
    // 760 and each side 90.
    centre->addStretch(1);
    centre->addWidget(columnWidget, 100);
    centre->addStretch(1);
    auto *column = new QVBoxLayout(columnWidget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *pills = new QHBoxLayout;
    pills->setSpacing(8);
    pills->addWidget(new TagPill({.label = kBrandLabel, .color = display::brandBlue(),
                                  .icon = QStringLiteral("translate")},
                                 {}, columnWidget));
    pills->addWidget(new TagPill({.label = m_target.code, .color = QColor::fromRgba(kGreen)}, {}, columnWidget));
    pills->addStretch(1);
    column->addLayout(pills);
    column->addSpacing(18);

    // Right-to-left titles get more line height, 1.45 against 1.2.
    TextStyle titleStyle = display::styleAt(TextRole::HeadlineLarge, m_roomy ? 36 : 28, QFont::ExtraBold,
                                            rtl ? 1.45 : 1.2, display::strongText(theme));
    // Tightened spacing is kept to left-to-right titles: in joined scripts such as Arabic it would
    // disturb the connections between letters.
    if (!rtl) {
        titleStyle.letterSpacing = -0.5;
        titleStyle.font.setLetterSpacing(QFont::AbsoluteSpacing, -0.5);
    }
    m_title = nullptr;
    auto *title = text(m_translation->title, titleStyle, align, QStringLiteral("translationTitle"), columnWidget);
    column->addWidget(title);

    // The gap belongs to the summary, so an empty one leaves no double space above the credit
    // line.
    if (!m_translation->summary.isEmpty()) {
        column->addSpacing(14);
        column->addWidget(text(m_translation->summary,
                               display::styleAt(TextRole::BodyLarge, 17, QFont::Medium, 1.6, display::grey(theme)),
                               align, QStringLiteral("translationSummary"), columnWidget));
    }

    column->addSpacing(14);
    // Reads as source → target: the source by its own native name, the target by its name in the
    // interface language.
    column->addWidget(text(l10n.t(QStringLiteral("translatedBy")) + QStringLiteral(" · ") + m_source.nativeName() +
                               QStringLiteral(" → ") + translation::displayName(m_target, language),
                           display::styleAt(TextRole::LabelMedium, 12.5, QFont::DemiBold, 1.4,
                                            theme.isDark() ? QColor::fromRgb(0x7F, 0xA6, 0xFF) : display::brandBlue()),
                           align, QStringLiteral("translationCredit"), columnWidget));
    column->addSpacing(16);

    auto *actions = new QHBoxLayout;
    actions->setSpacing(10);
    // The buttons belong to the body and go with it, but their handlers act on the page and read
    // m_translation at the click.
    auto *copy = new TagPill({.label = l10n.translationActionLabel(QStringLiteral("copyTranslation")),
                              .color = display::brandBlue(), .filled = true, .icon = QStringLiteral("content_copy")},
                             [this] { copyTranslation(); }, columnWidget);
    copy->setObjectName(QStringLiteral("translationCopy"));
    copy->setCursor(Qt::PointingHandCursor);
    auto *exportButton =
        new TagPill({.label = l10n.translationActionLabel(QStringLiteral("exportTranslationPdf")),
                     .color = display::brandBlue(), .icon = QStringLiteral("picture_as_pdf")},
                    [this] { exportTranslationPdf(); }, columnWidget);
    exportButton->setObjectName(QStringLiteral("translationExport"));
    exportButton->setCursor(Qt::PointingHandCursor);
    actions->addWidget(copy);
    actions->addWidget(exportButton);
    actions->addStretch(1);
    column->addLayout(actions);
    column->addSpacing(22);
    column->addWidget(divider(columnWidget));
    column->addSpacing(22);

    // The gap goes before each paragraph but the first, which is also set slightly larger, 16.5
    // against 16. With no paragraphs the note simply follows the divider.
    for (int i = 0; i < m_translation->paragraphs.size(); ++i) {
        if (i > 0)
            column->addSpacing(16);
        column->addWidget(text(m_translation->paragraphs.at(i),
                               display::styleAt(TextRole::BodyLarge, i == 0 ? 16.5 : 16, -1, 1.85,
                                                display::strongText(theme)),
                               align, QStringLiteral("translationParagraph"), columnWidget));
    }
    column->addSpacing(26);
    column->addWidget(new NoteBox(l10n.t(QStringLiteral("machineTranslationNote")), align, columnWidget));
    // The body is stretched to at least the viewport's height; this takes up the surplus, so a
    // short article stays at the top instead of spreading out.
    column->addStretch(1);

    // Called once the layout is complete, as QScrollArea requires for the widget to show. It also
    // deletes the body set before, so pointers into the old one are invalid from here on and the
    // members below are moved to the new.
    m_scroll->setWidget(body);
    m_body = body;
    m_column = columnWidget;
}

// Between the steps the layout rewraps the text by itself. Dragging from 740 to 770 rebuilds once,
// at 760, because buildBody() updates the recorded steps.
void TranslatedArticlePage::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // The margins and the title's size step at two widths; only crossing one makes the body again.
    if (m_translation && m_body &&
        ((width() >= kWideFrom) != m_wide || (width() >= kLargeTitleFrom) != m_roomy))
        buildBody();
}

// Without an overlay host around the page the message is dropped.
void TranslatedArticlePage::notify(const QString &message) {
    if (OverlayHost *host = OverlayHost::of(this))
        host->showNotice(message, OverlayHost::longNotice);
}

void TranslatedArticlePage::copyTranslation() {
    if (!m_translation)
        return;
    QGuiApplication::clipboard()->setText(translation::clipboardText(*m_translation));
    // The language is read at the click, so the notice matches the interface even if it changed
    // since the page opened.
    notify(L10n(m_state.language()).translationActionLabel(QStringLiteral("copied")));
}

// Builds the PDF, asks where to put it, then writes it, all in a detached coroutine. Closing the
// page does not cancel this: the file is still written and only the notice is left out.
void TranslatedArticlePage::exportTranslationPdf() {
    if (!m_translation)
        return;
    // Holds copies of everything the document needs, so the coroutine does not read the page's
    // members. The English language name is preferred, with the plain name as fallback when it is
    // empty.
    TranslationPdfRequest request{
        .articleId = m_article.id(),
        .imageUrl = m_article.imageUrl(),
        .languageCode = m_target.code,
        .languageName = m_target.nameEn.isEmpty() ? m_target.name : m_target.nameEn,
        .paragraphs = m_translation->paragraphs,
        .publishedAt = m_article.publishedAt().toLocalTime(),
        .rtl = m_target.rtl,
        .summary = m_translation->summary,
        .title = m_translation->title,
    };
    const QString suggested = translation::pdfFileName(m_target, m_article.id());
    QPointer<TranslatedArticlePage> self(this);
    // Passed as parameters, not captures, for the same lifetime reason as in translate(). The
    // language is fixed at the click, so the closing notice uses it even if the interface has
    // changed meanwhile.
    m_state.detach([](QPointer<TranslatedArticlePage> page, TranslationPdfRequest request, QString suggested,
                      AppState &state, AppLanguage language) -> QCoro::Task<void> {
        const L10n l10n(language);
        try {
            // The document is made before the save dialog, so a failure here is reported without
            // first asking for a location.
            const QByteArray bytes = co_await ArticlePdfService::buildTranslation(std::move(request));
            QStringList extensions;
            extensions.append(QStringLiteral("pdf"));
            const std::optional<QString> path = co_await state.chooseSaveLocation(suggested, extensions);
            // No path means that no location was chosen; the export ends silently, as this is not
            // an error.
            if (!path || path->isEmpty())
                co_return;
            // QSaveFile writes to a temporary file and replaces the target only on commit, so a
            // failed export leaves an existing file of that name intact.
            QSaveFile file(*path);
            if (!file.open(QIODevice::WriteOnly))
                throw std::runtime_error(file.errorString().toStdString());
            // Checked in order and stopped at the first failure: a short write, a failed flush or
            // a failed commit. Throwing before the commit discards the temporary file.
            if (file.write(bytes) != bytes.size() || !file.flush() || !file.commit())
                throw std::runtime_error(file.errorString().toStdString());
            // Checked again after the waits above, during which the page may have been closed.
            if (page)
                page->notify(l10n.translationActionLabel(QStringLiteral("translationPdfExported")));
        } catch (const std::exception &failure) {
            if (page)
                page->notify(l10n.translationActionLabel(QStringLiteral("translationPdfError")) +
                             QStringLiteral(": ") + backend::failureText(failure));
        }
    }(self, std::move(request), suggested, m_state, m_state.language()));
}
