/*
 * Shows one article as a scrolling column of plain-text labels. The constructor builds the fixed
 * labels once; refresh() fills in the texts for the current language and rebuilds the paragraph
 * labels, and restyle() then gives the labels their fonts and colours. Changes of AppState reach
 * refresh() through a posted call that merges bursts, while palette and font changes lead straight
 * to restyle(). The language code last shown decides whether refresh() has work to do.
 */
#include "interim_article_view.h"

#include "core/l10n/l10n.h"
#include "core/state/app_state.h"
#include "core/widgets/category_color.h"
#include "core/widgets/display_context.h"
#include "core/widgets/page_stack.h"
#include "core/widgets/soft_icon_button.h"
#include "core/widgets/theme_controller.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int kColumnWidth = 760; // a comfortable measure for reading
constexpr int kSideMargin = 28;

// A plain-text label that keeps the font and colour it is given. With the application style sheet in
// force, a label polished before it got them loses both when it is polished again (a new parent, a style
// change), so they are put back then.
class ArticleLabel : public QLabel {
public:
    explicit ArticleLabel(QWidget *parent, bool wrap = true) : QLabel(parent) {
        setTextFormat(Qt::PlainText);
        setWordWrap(wrap);
        setTextInteractionFlags(Qt::TextSelectableByMouse);
    }

    void setLook(const QFont &font, const QColor &color) {
        m_font = font;
        m_color = color;
        m_hasLook = true;
        apply();
    }

protected:
    // The base class handles the event first, since that is where the look gets lost; apply() then
    // restores it.
    bool event(QEvent *event) override {
        const bool handled = QLabel::event(event);
        if (m_hasLook && (event->type() == QEvent::Polish || event->type() == QEvent::StyleChange))
            apply();
        return handled;
    }

private:
    // Sets only what differs, so that repeated polishing causes no needless change events. The
    // attributes are tested too: a font or palette that matches merely by inheritance would later
    // follow the parent.
    void apply() {
        if (font() != m_font || !testAttribute(Qt::WA_SetFont))
            setFont(m_font);
        if (palette().color(QPalette::WindowText) != m_color || !testAttribute(Qt::WA_SetPalette)) {
            QPalette p = palette();
            p.setColor(QPalette::WindowText, m_color);
            p.setColor(QPalette::Text, m_color);
            setPalette(p);
        }
    }

    QFont m_font;
    QColor m_color;
    bool m_hasLook = false;
};

ArticleLabel *plainLabel(QWidget *parent, bool wrap = true) {
    return new ArticleLabel(parent, wrap);
}

// The cast is unchecked: `label` must come from plainLabel(), as all labels of this view do.
void setLook(QLabel *label, const QFont &font, const QColor &color) {
    static_cast<ArticleLabel *>(label)->setLook(font, color);
}

} // namespace

InterimArticleView::InterimArticleView(AppState &state, NewsArticle article, bool embedded,
                                       std::function<void()> onBack, QWidget *parent)
    : QWidget(parent), m_state(state), m_article(std::move(article)), m_embedded(embedded),
      m_onBack(std::move(onBack)) {
    setObjectName(QStringLiteral("interimArticleView"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    if (!m_embedded || m_onBack) {
        auto *bar = new QHBoxLayout;
        bar->setContentsMargins(16, 12, 16, 4);
        m_back = new SoftIconButton(
            {QStringLiteral("arrow_back"), 40, QString(), QColor(), false}, [this]() { goBack(); }, this);
        bar->addWidget(m_back);
        bar->addStretch(1);
        outer->addLayout(bar);
    }

    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("interimArticlePage"));
    auto *centre = new QHBoxLayout(page);
    centre->setContentsMargins(kSideMargin, 12, kSideMargin, 48);
    auto *column = new QWidget(page);
    column->setMaximumWidth(kColumnWidth);
    m_body = new QVBoxLayout(column);
    m_body->setContentsMargins(0, 0, 0, 0);
    m_body->setSpacing(14);
    // With stretch factors 1 : 100 : 1 the column takes nearly the whole width until it reaches
    // its maximum, and the rest is then split evenly. A page 1000 wide has 944 between the
    // margins: 760 for the column and 92 on each side.
    centre->addStretch(1);
    centre->addWidget(column, 100);
    centre->addStretch(1);

    m_category = plainLabel(column, false);
    m_title = plainLabel(column);
    m_title->setObjectName(QStringLiteral("articleTitle"));
    m_meta = plainLabel(column);
    m_summary = plainLabel(column);
    m_body->addWidget(m_category);
    m_body->addWidget(m_title);
    m_body->addWidget(m_meta);
    m_body->addSpacing(4);
    m_body->addWidget(m_summary);
    // This stretch must stay the last item of m_body: it keeps short articles at the top, and
    // refresh() inserts the paragraphs just before it.
    m_body->addStretch(1);
    m_scroll->setWidget(page);
    page->setAutoFillBackground(false); // setWidget turns it on; the view paints its background
    m_scroll->viewport()->setAutoFillBackground(false);
    outer->addWidget(m_scroll, 1);

    connect(&m_state, &AppState::changed, this, &InterimArticleView::scheduleRefresh);
    refresh();
    restyle();
}

QString InterimArticleView::titleText() const {
    return m_title->text();
}

QStringList InterimArticleView::paragraphTexts() const {
    QStringList out;
    for (const QLabel *label : m_paragraphs)
        out.append(label->text());
    return out;
}

// The callback has precedence. Without one, the walk starts at this view and goes up through its
// parents until it meets a widget that is a page of the stack; outside a stack nothing happens.
void InterimArticleView::goBack() {
    if (m_onBack) {
        m_onBack();
        return;
    }
    // A page of its own: the page that holds this view leaves the stack.
    PageStack *stack = PageStack::of(this);
    if (!stack)
        return;
    for (QWidget *w = this; w; w = w->parentWidget()) {
        if (stack->pages().contains(w)) {
            stack->remove(w);
            return;
        }
    }
}

// Several change signals in one turn of the event loop lead to a single refresh.
void InterimArticleView::scheduleRefresh() {
    if (m_refreshPosted)
        return;
    m_refreshPosted = true;
    QTimer::singleShot(0, this, [this]() {
        // Cleared before the refresh, so a change signalled during it is posted anew and not lost.
        m_refreshPosted = false;
        refresh();
    });
}

// Does nothing while the language is the same. The code suffices as the key because the article is
// fixed at construction; the age in the meta line therefore also stays as it was when the texts
// were last set.
void InterimArticleView::refresh() {
    const AppLanguage language = m_state.language();
    const QString code = language.code();
    if (code == m_shownCode)
        return;
    m_shownCode = code;
    const L10n l10n(language);
    const ArticleText &text = m_article.textFor(language);
    m_category->setText(l10n.t(m_article.category().labelKey()).toUpper());
    m_title->setText(text.title);
    // Parts without a value are left out before joining, so no stray separator appears: without
    // source and date, only the reading time remains.
    QStringList meta;
    if (!m_article.source().isEmpty())
        meta.append(m_article.source());
    if (m_article.publishedAt().isValid())
        meta.append(l10n.timeAgo(m_article.publishedAt()));
    meta.append(l10n.t(QStringLiteral("readTime"),
                       {{QStringLiteral("n"), QString::number(m_article.readMinutes(language))}}));
    m_meta->setText(meta.join(QStringLiteral(" · ")));
    m_summary->setText(text.summary);
    m_summary->setVisible(!text.summary.isEmpty());

    // Deleting a label also takes it out of the layout, so the count below must be read after
    // this.
    qDeleteAll(m_paragraphs);
    m_paragraphs.clear();
    // The fixed items are category, title, meta, spacing, summary and stretch, six in all, which
    // gives index 5. Paragraphs then go in at 5, 6, 7 and so on, pushing the stretch down.
    const int firstParagraph = m_body->count() - 1; // before the closing stretch
    for (const QString &paragraph : text.paragraphs) {
        // The category label's parent is the column widget, which owns the paragraphs as well.
        QLabel *label = plainLabel(m_category->parentWidget());
        label->setText(paragraph);
        m_body->insertWidget(firstParagraph + int(m_paragraphs.size()), label);
        m_paragraphs.append(label);
    }
    // The new paragraph labels have no look of their own until this runs.
    restyle();
}

// Reads the theme afresh at each call, so it serves both new labels and a changed theme. It sets
// fonts and palettes on the labels only, not on the view, and so does not set off changeEvent()
// again.
void InterimArticleView::restyle() {
    const AppTheme &theme = ThemeController::current();
    setLook(m_category, display::fontAt(TextRole::LabelLarge, 12, QFont::Bold),
            categoryColor(m_article.category()));
    setLook(m_title, display::fontAt(TextRole::HeadlineMedium, 30, QFont::ExtraBold),
            display::strongText(theme));
    setLook(m_meta, display::fontAt(TextRole::BodySmall, 13), display::grey(theme));
    setLook(m_summary, display::fontAt(TextRole::TitleMedium, 18, QFont::Medium), display::strongText(theme));
    for (QLabel *label : std::as_const(m_paragraphs))
        setLook(label, display::fontAt(TextRole::BodyLarge, 17), theme.colors().text);
    update();
}

void InterimArticleView::changeEvent(QEvent *event) {
    // The theme lives on the application palette and font: a change reaches every widget as these events.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange)
        restyle();
    QWidget::changeEvent(event);
}

// The scroll area's viewport and page do not fill their backgrounds, so this colour shows through
// behind the text.
void InterimArticleView::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), ThemeController::current().scaffoldBackground());
}
