/*
 * Shows an article's text as a column of widgets: keyword links, a highlight on the paragraph
 * being read aloud, and a video, images, an ad and tag pills around it. The body's constructor
 * places the video at once and turns the rest into a queue of steps, which run in order, the first
 * ones immediately and the others on later turns of the event loop. Each text run lays out its own
 * paragraphs and caches the result, and painting, hit testing and sizing all read that one cache.
 * Paragraph numbers count from the article's start in callbacks and read-aloud marks, but from the
 * run's start inside a run, with m_first as the offset.
 */
#include "article_body.h"

#include "core/l10n/l10n.h"
#include "core/state/app_state.h"
#include "core/state/read_aloud_controller.h"
#include "core/widgets/ad_card.h"
#include "core/widgets/display_context.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/painted_text.h"
#include "core/widgets/tag_pill.h"
#include "core/widgets/theme_controller.h"
#include "features/article/article_image_card.h"
#include "features/article/article_video.h"
#include "features/keyword/keyword_screen.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <utility>

#include <algorithm>
#include <cmath>

namespace {

// The first size is for the article's opening paragraph alone, the second for the rest, whichever
// run they fall in.
constexpr qreal kFirstPx = 17;
constexpr qreal kOtherPx = 16.2;
constexpr qreal kLineHeight = 1.95;
constexpr qreal kPadX = 9;
constexpr qreal kPadY = 4;
constexpr qreal kGap = 8;
// Width of the bar beside a marked paragraph. Text starts at kBar + kPadX = 12 px even when no bar
// is drawn, so marking a paragraph never shifts its words.
constexpr qreal kBar = 3;

QColor bodyColor() {
    return QColor::fromRgba(ThemeController::current().isDark() ? 0xFFEAF2FFu : 0xFF08192Fu);
}

} // namespace

// One laid-out paragraph. The frame is in widget coordinates, while the lines inside the text
// layout are positioned relative to the frame's top left corner, so callers add or subtract that
// corner.
struct ArticleParagraphs::Block {
    QRectF frame;
    qreal fontPx = 0;
    std::unique_ptr<QTextLayout> text;
};

// The cached layout of a whole run, with the width and fonts it was made for. Link colours are
// baked into the blocks but are not part of this key, so a colour change has to drop the cache
// explicitly.
struct ArticleParagraphs::Layout {
    int width = -1;
    QFont firstFont;
    QFont otherFont;
    qreal height = 0;
    std::vector<Block> blocks;
};

ArticleParagraphs::ArticleParagraphs(AppState &state, NewsArticle article, int first, QStringList paragraphs,
                                     std::function<void(int)> onParagraphTap,
                                     std::function<void(const QString &)> onKeyword, QWidget *parent)
    : QWidget(parent), m_state(state), m_article(std::move(article)), m_first(first),
      m_paragraphs(std::move(paragraphs)), m_onParagraphTap(std::move(onParagraphTap)),
      m_onKeyword(std::move(onKeyword)) {
    // Without tracking, move events arrive only while a button is held, and the cursor would not
    // change over a link.
    setMouseTracking(true);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // m_hits runs parallel to m_paragraphs; the hit offsets index the same unaltered string that
    // is later given to the text layout.
    for (const QString &paragraph : std::as_const(m_paragraphs))
        m_hits.append(findKeywordHits(paragraph));
    // Only the mark depends on the controller.
    m_shownMark = markedParagraph();
    m_fade = new QVariantAnimation(this);
    m_fade->setDuration(280);
    m_fade->setStartValue(0.0);
    m_fade->setEndValue(1.0);
    m_fade->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this] { update(); });
    // Changes that leave the mark within this run as it was cause no repaint. The stop before the
    // start matters: starting a running animation does nothing, so a mark that moves again in
    // mid-fade would not begin its own fade from 0.
    connect(&m_state.readAloud(), &ReadAloudController::changed, this, [this] {
        const int mark = markedParagraph();
        if (mark == m_shownMark)
            return;
        // The old mark fades out while the new one fades in.
        m_fadingMark = m_shownMark;
        m_shownMark = mark;
        m_fade->stop();
        m_fade->start();
    });
}

// Defined here because Layout is complete only in this file, and destroying the cached one needs
// the full type.
ArticleParagraphs::~ArticleParagraphs() = default;

// Returns the article-wide number of the paragraph being read, or -1 when nothing plays, another
// article plays, or the paragraph belongs to another run. With m_first 2 and three paragraphs, 2
// to 4 are accepted and 5 gives -1.
int ArticleParagraphs::markedParagraph() const {
    const ReadAloudController &voice = m_state.readAloud();
    if (!voice.isPlaying() || !voice.article() || voice.article()->id() != m_article.id())
        return -1;
    const int active = voice.activeParagraph();
    return active >= m_first && active < m_first + int(m_paragraphs.size()) ? active : -1;
}

const QList<KeywordHit> &ArticleParagraphs::hits(int localIndex) const {
    return m_hits.at(localIndex);
}

// Lays out the run for a width, or returns the cached result if width and both fonts still match.
// There is a single slot, so a call with another width destroys the previous layout: don't hold
// the returned reference across a call that may ask for a different width.
const ArticleParagraphs::Layout &ArticleParagraphs::layoutFor(int width) const {
    const TextStyle firstStyle = display::styleAt(TextRole::BodyLarge, kFirstPx, QFont::Medium);
    const TextStyle otherStyle = display::styleAt(TextRole::BodyLarge, kOtherPx, QFont::Normal);
    const QFont &firstFont = firstStyle.font;
    const QFont &otherFont = otherStyle.font;
    if (m_layout && m_layout->width == width && m_layout->firstFont == firstFont && m_layout->otherFont == otherFont)
        return *m_layout;
    auto layout = std::make_unique<Layout>();
    layout->width = width;
    layout->firstFont = firstFont;
    layout->otherFont = otherFont;
    const QColor link = display::brandBlue();
    // At 640 px this leaves 619 px for text; the floor of 1 keeps the line width positive in a
    // very narrow widget.
    const qreal textWidth = std::max<qreal>(1, width - 2 * kPadX - kBar);
    qreal y = 0;
    for (int i = 0; i < m_paragraphs.size(); ++i) {
        const bool articleFirst = m_first + i == 0;
        const QFont &font = articleFirst ? firstFont : otherFont;
        Block block;
        block.fontPx = articleFirst ? firstStyle.fontSize : otherStyle.fontSize;
        block.text = std::make_unique<QTextLayout>(m_paragraphs.at(i), font);
        QList<QTextLayout::FormatRange> formats;
        for (const KeywordHit &hit : m_hits.at(i)) {
            QTextCharFormat format;
            format.setForeground(link);
            format.setUnderlineStyle(QTextCharFormat::DotLine);
            format.setUnderlineColor(link);
            // A format range takes a start and a length, so a hit from 10 to 17 becomes 10 and 7.
            formats.append({int(hit.start()), int(hit.end() - hit.start()), format});
        }
        block.text->setFormats(formats);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        block.text->setTextOption(option);
        const qreal pitch = block.fontPx * kLineHeight;
        block.text->beginLayout();
        qreal lineY = kPadY;
        for (;;) {
            QTextLine line = block.text->createLine();
            if (!line.isValid())
                break;
            // The width must be set before the height is read, since setting it is what fills the
            // line with text.
            line.setLineWidth(textWidth);
            line.setPosition(QPointF(kBar + kPadX, lineY + (pitch - line.height()) / 2));
            lineY += pitch;
        }
        block.text->endLayout();
        // Two lines at 17 px end at 4 + 66.3 = 70.3, which makes the frame 74.3 high and starts
        // the next paragraph at 82.3.
        block.frame = QRectF(0, y, width, lineY + kPadY);
        y += block.frame.height() + kGap;
        layout->blocks.push_back(std::move(block));
    }
    // Takes off the gap after the last paragraph; with no paragraphs y - kGap is -8 and the height
    // is held at 0.
    layout->height = std::max<qreal>(0, y - kGap);
    m_layout = std::move(layout);
    return *m_layout;
}

QRectF ArticleParagraphs::paragraphRect(int localIndex) const {
    return layoutFor(width()).blocks.at(size_t(localIndex)).frame;
}

// Gives a point on the hit's middle character, in widget coordinates. Using the middle settles
// which line is meant when a keyword wraps: a hit from 10 to 17 is looked up at 13.
QPointF ArticleParagraphs::hitPoint(int localIndex, int hitIndex) const {
    const Block &block = layoutFor(width()).blocks.at(size_t(localIndex));
    const KeywordHit &hit = m_hits.at(localIndex).at(hitIndex);
    const int middle = int((hit.start() + hit.end()) / 2);
    const QTextLine line = block.text->lineForTextPosition(middle);
    const qreal x = line.cursorToX(middle);
    return block.frame.topLeft() + QPointF(x, line.y() + line.height() / 2);
}

// Maps a point to a run-local paragraph and a keyword hit. The hit is -1 over plain text, padding
// or the space between lines; both are -1 in the gap between paragraphs.
std::pair<int, int> ArticleParagraphs::locate(const QPointF &position) const {
    const Layout &layout = layoutFor(width());
    for (int i = 0; i < int(layout.blocks.size()); ++i) {
        const Block &block = layout.blocks[size_t(i)];
        if (!block.frame.contains(position))
            continue;
        const QPointF local = position - block.frame.topLeft();
        for (int l = 0; l < block.text->lineCount(); ++l) {
            const QTextLine line = block.text->lineAt(l);
            if (local.y() < line.y() || local.y() >= line.y() + line.height())
                continue;
            // Right of a short line's last word there is no character, and without this test
            // xToCursor would still answer with a position in the line.
            if (local.x() < line.x() || local.x() > line.x() + line.naturalTextWidth())
                break;
            // CursorOnCharacter yields the character under the point instead of the nearest gap
            // between characters, which suits the half-open test below: the end offset is already
            // outside the keyword.
            const int cursor = line.xToCursor(local.x(), QTextLine::CursorOnCharacter);
            const QList<KeywordHit> &found = m_hits.at(i);
            for (int h = 0; h < found.size(); ++h)
                if (cursor >= found.at(h).start() && cursor < found.at(h).end())
                    return {i, h};
            break;
        }
        return {i, -1};
    }
    return {-1, -1};
}

int ArticleParagraphs::heightForWidth(int width) const {
    // Rounded up so that a height such as 74.3 gets 75 px and the last frame is not cut.
    return int(std::ceil(layoutFor(width).height));
}

QSize ArticleParagraphs::sizeHint() const {
    // Not yet placed, the width is Qt's default for a new widget (100): measuring the paragraphs there
    // would lay them all out at a width they are never shown at, so the height is taken at the column's.
    const int w = width() > 0 ? width() : 640;
    // WA_Resized tells whether a size was ever set explicitly; until then the width is no guide to
    // the final one.
    return {w, heightForWidth(testAttribute(Qt::WA_Resized) ? w : 800)};
}

QSize ArticleParagraphs::minimumSizeHint() const {
    return {80, 0};
}

void ArticleParagraphs::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Layout &layout = layoutFor(width());
    const int marked = markedParagraph();
    const bool fading = m_fade->state() == QAbstractAnimation::Running;
    // Outside a running fade the mark is drawn at full strength, and m_fadingMark is ignored, so
    // it may keep an old value.
    const qreal in = fading ? m_fade->currentValue().toReal() : 1.0;
    const bool dark = ThemeController::current().isDark();
    const QColor text = bodyColor();
    painter.setPen(text);
    for (int i = 0; i < int(layout.blocks.size()); ++i) {
        const Block &block = layout.blocks[size_t(i)];
        qreal strength = 0;
        if (m_first + i == marked)
            strength = in;
        else if (fading && m_first + i == m_fadingMark)
            strength = 1.0 - in;
        if (strength > 0) {
            QPainterPath box;
            box.addRoundedRect(block.frame, 10, 10);
            painter.fillPath(box, display::withAlpha(display::brandBlue(), (dark ? 0.20 : 0.07) * strength));
            painter.save();
            // The clip gives the square-cornered bar the rounded left corners of the box; save and
            // restore keep it from cutting the text drawn next.
            painter.setClipPath(box);
            painter.fillRect(QRectF(block.frame.left(), block.frame.top(), kBar, block.frame.height()),
                             display::withAlpha(display::brandBlue(), strength));
            painter.restore();
        }
        // The pen colours ordinary text only; keywords carry their own foreground in the layout's
        // formats.
        painter.setPen(text);
        block.text->draw(&painter, block.frame.topLeft());
    }
}

void ArticleParagraphs::mouseMoveEvent(QMouseEvent *event) {
    const auto [paragraph, hit] = locate(event->position());
    Q_UNUSED(paragraph);
    setCursor(hit >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QWidget::mouseMoveEvent(event);
}

void ArticleParagraphs::mousePressEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        m_pressAt = event->position();
        // Accepting the press keeps it from going on to the parent.
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void ArticleParagraphs::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton || !m_pressed) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_pressed = false;
    // The keyword is chosen by the release point; the press point only has to lie in the same
    // paragraph.
    const auto [paragraph, hit] = locate(event->position());
    // A press and release on the same spot; a drag is not a tap.
    if (paragraph < 0 || locate(m_pressAt).first != paragraph)
        return;
    if (hit >= 0) {
        if (m_onKeyword)
            m_onKeyword(m_hits.at(paragraph).at(hit).keyword());
    } else if (m_onParagraphTap) {
        // Callers get the article-wide number, so local paragraph 1 in a run starting at 4 is
        // reported as 5.
        m_onParagraphTap(m_first + paragraph);
    }
}

void ArticleParagraphs::changeEvent(QEvent *event) {
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange) {
        // The link colour is stored in the cached formats, so a palette change needs a fresh
        // layout and not just a repaint.
        m_layout.reset();
        updateGeometry();
        update();
    }
    QWidget::changeEvent(event);
}

void ArticleParagraphs::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // The height follows from the width, so the parent layout has to ask again once the cached
    // width no longer fits.
    if (!m_layout || m_layout->width != width())
        updateGeometry();
}

// Sorts the images into paragraphCount + 1 slots: slot k comes before paragraph k, and the last
// one after all the text. Out-of-range positions are clamped, so with 4 paragraphs a position of 7
// goes to slot 4 and -1 to slot 0. Images without an address, and the article's main image, are
// left out.
QList<QList<ArticleImage>> placeArticleImages(const NewsArticle &article, int paragraphCount) {
    QList<QList<ArticleImage>> places(std::max(0, paragraphCount) + 1);
    for (const ArticleImage &image : article.images()) {
        if (image.url.isEmpty() || image.url == article.imageUrl())
            continue;
        places[std::clamp(image.after, 0, std::max(0, paragraphCount))].append(image);
    }
    return places;
}

// Detaches the video so that it outlives this body and can be passed to another one's constructor
// as keep. The new parent becomes its owner; a second call returns null.
ArticleVideo *ArticleBody::takeVideo(QWidget *parent) {
    ArticleVideo *video = std::exchange(m_video, nullptr);
    if (video) {
        layout()->removeWidget(video);
        video->setParent(parent);
    }
    return video;
}

ArticleBody::ArticleBody(AppState &state, const NewsArticle &article, std::function<void(int)> onParagraphTap,
                         QWidget *parent, ArticleVideo *keep)
    : QWidget(parent) {
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const QStringList paragraphs = article.textFor(state.language()).paragraphs;
    const int n = int(paragraphs.size());
    const QList<QList<ArticleImage>> places = placeArticleImages(article, n);
    auto onKeyword = [this, &state](const QString &keyword) {
        // The keyword page reports the click itself.
        openKeywordPage(this, state, keyword);
    };
    // The constructor takes over keep in every case: it is either adopted below or deleted here,
    // so the caller must not use its pointer for a video with a different address.
    if (keep && (article.videoUrl().isEmpty() || keep->url() != article.videoUrl())) {
        delete keep;
        keep = nullptr;
    }
    if (!article.videoUrl().isEmpty()) {
        ArticleVideo *video = keep;
        if (video) {
            video->setParent(this);
            // Changing a widget's parent hides it, so an adopted video has to be shown again.
            video->show();
        } else {
            video = new ArticleVideo(state, article.videoUrl(), article.imageUrl(), this);
        }
        video->setCornerRadius(14);
        column->addWidget(video);
        column->addSpacing(14);
        m_video = video;
        m_outline.append(QStringLiteral("video:") + article.videoUrl());
    }
    // Paragraph runs hold about kRunLength characters at most, so that laying one out stays well within a
    // frame; a body longer than the first few runs is completed run by run on later turns of the event loop,
    // and even the longest article opens at once.
    int runStart = 0;
    qsizetype runLength = 0;
    // Queues paragraphs runStart up to but excluding end as one run. An empty range is ignored,
    // which lets several reasons for a break meet at the same paragraph.
    auto closeRun = [&](int end) {
        if (end <= runStart)
            return;
        const int first = runStart;
        const QStringList part = paragraphs.mid(first, end - first);
        const qsizetype length = runLength;
        // The step may run after the constructor has returned, so the article, paragraphs and
        // callbacks are captured by value. The state is held by reference and must outlive this
        // body.
        m_pending.append([this, &state, article, first, part, onParagraphTap, onKeyword, length] {
            auto *run = new ArticleParagraphs(state, article, first, part, onParagraphTap, onKeyword, this);
            bodyLayout()->addWidget(run);
            m_runs.append(run);
            m_outline.append(QStringLiteral("p:%1-%2").arg(first).arg(first + part.size() - 1));
            return length;
        });
        runStart = end;
        runLength = 0;
    };
    auto addImages = [&](int place) {
        for (const ArticleImage &image : places.at(place)) {
            m_pending.append([this, image] {
                bodyLayout()->addWidget(new ArticleImageCard(image.url, image.alt, image.caption, this));
                m_outline.append(QStringLiteral("img:") + image.url);
                return qsizetype(0);
            });
        }
    };
    for (int i = 0; i < n; ++i) {
        if (!places.at(i).isEmpty()) {
            // The text before an image has to be queued first, because steps add their widgets in
            // queue order.
            closeRun(i);
            addImages(i);
        }
        // Closes before the paragraph that would pass the limit. A single paragraph longer than
        // kRunLength is not split and makes a run larger than the limit.
        if (runLength > 0 && runLength + paragraphs.at(i).size() > kRunLength)
            closeRun(i);
        runLength += paragraphs.at(i).size();
        // The ad follows the second paragraph, and only if more text comes after it. With three
        // short paragraphs and no images the order is run 0-1, ad, run 2-2; images in slot 2 come
        // after the ad.
        if (i == 1 && n > 2) {
            closeRun(i + 1);
            m_pending.append([this, &state] {
                bodyLayout()->addSpacing(14);
                auto *ad = new AdCard(state.repository().adFor(1, state.language().code()), true, this);
                connect(ad, &AdCard::activated, this,
                        [this, &state](const AdCreative &creative) { showAdDetails(this, state, creative); });
                bodyLayout()->addWidget(ad);
                bodyLayout()->addSpacing(14);
                m_outline.append(QStringLiteral("ad"));
                return qsizetype(0);
            });
        }
    }
    closeRun(n);
    addImages(n);
    addPending(kFirstLength);
}

// The cast relies on the constructor having installed a QVBoxLayout as this widget's layout.
QVBoxLayout *ArticleBody::bodyLayout() const {
    return static_cast<QVBoxLayout *>(layout());
}

// Runs queued steps until their text length reaches the budget, then leaves the rest to a later
// turn. Steps of 500, 0 and 700 with a budget of 600 all run, since only 500 is used before the
// last. Until the queue is empty, m_runs and m_outline cover just the part built so far.
void ArticleBody::addPending(qsizetype budget) {
    qsizetype used = 0;
    while (!m_pending.isEmpty() && used < budget)
        used += m_pending.takeFirst()();
    // With this as the timer's context, a body destroyed in the meantime gets no further call.
    if (!m_pending.isEmpty())
        QTimer::singleShot(0, this, [this] { addPending(kRunLength); });
}

// Builds a heading and a wrapping row of pills from the tags in the language current at
// construction; with no tags the widget hides itself and stays empty.
ArticleTags::ArticleTags(AppState &state, const NewsArticle &article, QWidget *parent) : QWidget(parent) {
    const QStringList tags = article.textFor(state.language()).tags;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    if (tags.isEmpty()) {
        hide();
        return;
    }
    auto *heading = new PaintedText(
        [] {
            TextStyle style = display::styleAt(TextRole::LabelLarge, 12, QFont::Bold, 0, display::grey(display::theme()));
            style.letterSpacing = 0.8;
            style.font.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
            return style;
        },
        1, this);
    heading->setText(L10n(state.language()).t(QStringLiteral("tags")));
    column->addWidget(heading);
    auto *pills = new QWidget(this);
    auto *flow = new FlowLayout(pills, 7, 7);
    for (const QString &tag : tags) {
        // The "# " belongs to the label alone: a tag "sport" is shown as "# sport" but searched as
        // "sport".
        flow->addWidget(new TagPill({QStringLiteral("# ") + tag, display::brandBlue(), false, QString()},
                                    [&state, tag] {
                                        state.setQuery(tag);
                                        state.commitSearch(tag);
                                        state.setSection(2);
                                    },
                                    pills));
    }
    column->addWidget(pills);
}
