/*
 * Lays out styled text with a line limit, an ellipsis and highlighted ranges, then measures or
 * paints it. Every question about a width goes through layoutFor(), which reuses the painter's
 * last layout, then a process-wide cache, and only then builds a new one. Setters that affect the
 * layout drop the painter's own reference through invalidate(). A cached layout is shared between
 * painters and stays fixed after it is built, except for the shortened last line, which
 * ensureElided() fills in once under a lock.
 */
#include "text_painter.h"

#include <QCache>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHashFunctions>
#include <QMutex>
#include <QPainter>
#include <QScreen>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

namespace {

// Everything a layout depends on; colours outside the highlights are applied when painting. Compared and
// hashed field by field: spelling the font out as text for every lookup cost more than most lookups save.
struct LayoutKey {
    QString text;
    QFont font;
    qreal lineHeight;
    int maxLines;
    int alignment;
    qreal width;
    QList<TextHighlight> highlights;

    friend bool operator==(const LayoutKey &a, const LayoutKey &b)
    {
        // The cheap number comparisons come first, so most unequal keys are told apart before the
        // text, font and highlights are compared.
        return a.width == b.width && a.maxLines == b.maxLines && a.alignment == b.alignment &&
               a.lineHeight == b.lineHeight && a.text == b.text && a.font == b.font && a.highlights == b.highlights;
    }
    friend size_t qHash(const LayoutKey &key, size_t seed = 0)
    {
        // Only the number of highlights is hashed. Keys that differ just in their ranges or
        // colours share a hash, and operator== tells them apart; equal keys still hash alike, as
        // the cache requires.
        return qHashMulti(seed, key.text, key.font, key.lineHeight, key.maxLines, key.alignment, key.width,
                          key.highlights.size());
    }
};

const QChar kEllipsis(0x2026);
// Wide enough that a line laid out at this width is not expected to wrap.
constexpr qreal kUnbounded = 1.0e6;

// A font sized in points reports a pixel size of -1, so its size is worked out from the screen: 12
// pt at 96 dpi is 12 * 96 / 72 = 16 pixels. Without an application or a screen, 96 dpi is assumed.
qreal fontPixelSize(const QFont &font)
{
    if (font.pixelSize() > 0)
        return font.pixelSize();
    qreal dpi = 96;
    if (qGuiApp) {
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            dpi = screen->logicalDotsPerInchY();
    }
    return font.pointSizeF() * dpi / 72.0;
}

// Line breaks become the layout's own separator, one for one, so ranges keep their positions.
QString layoutText(const QString &text)
{
    QString out = text;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const QChar c = out.at(i);
        if (c == QLatin1Char('\n'))
            out[i] = QChar::LineSeparator;
        else if (c == QLatin1Char('\r'))
            out[i] = (i + 1 < out.size() && out.at(i + 1) == QLatin1Char('\n')) ? QChar(0x200B) : QChar::LineSeparator;
        else if (c == QChar::ParagraphSeparator)
            out[i] = QChar::LineSeparator;
    }
    return out;
}

// Half-open: `end` is the first position after the range. The pointer is borrowed, so the
// highlight list has to outlive the range.
struct Range {
    int start;
    int end;
    const TextHighlight *highlight;
};

// Highlights clipped to [from, to) and moved by -from.
std::vector<Range> clippedRanges(const QList<TextHighlight> &highlights, int from, int to)
{
    std::vector<Range> out;
    for (const TextHighlight &h : highlights) {
        // A highlight at 5 of length 10, clipped to [8, 12), becomes [0, 4). Ranges with nothing
        // left inside are dropped.
        const int s = std::max(h.start, from);
        const int e = std::min(h.start + h.length, to);
        if (h.length > 0 && s < e)
            out.push_back(Range{s - from, e - from, &h});
    }
    return out;
}

QList<QTextLayout::FormatRange> formatsFor(const std::vector<Range> &ranges, const QFont &font)
{
    QList<QTextLayout::FormatRange> formats;
    for (const Range &r : ranges) {
        QTextCharFormat format;
        if (r.highlight->foreground.isValid())
            format.setForeground(r.highlight->foreground);
        if (r.highlight->weight > 0 && r.highlight->weight != font.weight())
            format.setFontWeight(r.highlight->weight);
        // A highlight with only a background has nothing for the text layout to apply; paint()
        // draws that box itself.
        if (format.propertyCount() == 0)
            continue;
        formats.append(QTextLayout::FormatRange{r.start, r.end - r.start, format});
    }
    return formats;
}

} // namespace

// The result for one text, style and width. Painters and the cache hold it through shared pointers
// to const, so only the mutable ellipsis fields may change after it is built.
struct TextPainter::Layout {
    qreal width = -1;
    QList<TextHighlight> highlights; // the ranges below point into this copy
    QString text; // the laid-out text (line separators in place of line breaks)
    QFont font;
    QTextOption option;
    QTextLayout main;
    int mainLines = 0; // lines of `main` that are shown
    std::vector<Range> mainRanges;
    qreal height = 0;
    qreal widestMain = 0; // of the lines shown whole
    int lines = 0;
    qreal box = 0;        // line box height when fixed
    bool fixedBox = false;
    // The last line when it is cut: where it starts in `text` and the top of its box. Its shortened text with
    // the ellipsis is made only when it is painted or its width is asked for: measuring a height (which
    // layouts do at several passing widths) never needs it, and finding the longest prefix that fits
    // takes a dozen layouts of the line.
    bool cut = false;
    int elidedStart = 0;
    qreal elidedY = 0;
    mutable std::mutex elideLock;
    mutable bool elideDone = false;
    mutable std::unique_ptr<QTextLayout> elided;
    mutable std::vector<Range> elidedRanges;
    mutable qreal elidedWidth = 0;

    void ensureElided() const;
    // Needs the width of the shortened line and so may trigger the ellipsis search; code that
    // wants just the height should read `height` directly.
    QSizeF size() const
    {
        ensureElided();
        return QSizeF(std::ceil(cut ? std::max(widestMain, elidedWidth) : widestMain), std::ceil(height));
    }
};

// Finds the longest beginning of the cut line that fits with an ellipsis, by binary search over
// trial layouts. Must be called before `elided`, `elidedRanges` or `elidedWidth` is read. It does
// nothing when the text is not cut or the work is already done.
void TextPainter::Layout::ensureElided() const
{
    if (!cut)
        return;
    // The layout can be shared by painters on several threads; the lock makes one of them do the
    // work while the others wait for the finished line.
    std::lock_guard guard(elideLock);
    if (elideDone)
        return;
    elideDone = true;
    // The cut line shows its own text up to its next break, shortened until the ellipsis fits.
    const int length = int(text.size());
    const int start = elidedStart;
    int stop = int(text.indexOf(QChar::LineSeparator, start));
    if (stop < 0)
        stop = length;
    const QString candidate = text.mid(start, stop - start);

    std::vector<int> bounds; // grapheme boundaries of `candidate`, 0 excluded
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, candidate);
    // Cutting only at grapheme boundaries keeps an emoji sequence or a letter with its combining
    // accent whole. The finder returns -1 at the end, which stops the loop.
    for (qsizetype b = finder.toNextBoundary(); b > 0; b = finder.toNextBoundary())
        bounds.push_back(int(b));

    QTextOption single(option);
    // Trial lines must not wrap, or the measured width would be that of a first piece instead of
    // the whole line.
    single.setWrapMode(QTextOption::NoWrap);
    auto build = [&](int n) {
        QString shown = candidate.left(n);
        // Trailing spaces go, so the ellipsis sits right against the last word.
        while (!shown.isEmpty() && shown.back().isSpace())
            shown.chop(1);
        const int kept = int(shown.size());
        shown.append(kEllipsis);
        auto l = std::make_unique<QTextLayout>(shown, font);
        l->setTextOption(single);
        // Clipped to the kept characters, in positions counted from the start of this line, so a
        // highlight that runs past the cut does not cover the ellipsis.
        auto ranges = clippedRanges(highlights, start, start + kept);
        l->setFormats(formatsFor(ranges, font));
        l->beginLayout();
        QTextLine line = l->createLine();
        line.setLineWidth(kUnbounded);
        l->endLayout();
        return std::make_pair(std::move(l), std::move(ranges));
    };
    // The longest prefix that fits; at least one grapheme so the line is never only "…".
    int lo = 0;
    // With 40 boundaries at most six trials are needed. `best` starts at the first boundary, so
    // one grapheme is kept even when it does not fit.
    int hi = int(bounds.size()) - 1;
    int best = 0;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        auto trial = build(bounds[size_t(mid)]);
        if (trial.first->lineAt(0).naturalTextWidth() <= width) {
            best = mid;
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    // The trials are thrown away, so the winner is built once more. A last line that is blank has
    // no boundaries and shows the ellipsis alone.
    auto chosen = build(bounds.empty() ? 0 : bounds[size_t(best)]);
    elided = std::move(chosen.first);
    elidedRanges = std::move(chosen.second);
    // Lay the line out again at the real width so alignment applies.
    elided->beginLayout();
    QTextLine line = elided->createLine();
    line.setLineWidth(width);
    const qreal glyphs = line.ascent() + line.descent();
    // Centres the glyphs in a fixed line box, as layoutFor() does for the other lines: a 24 high
    // box with 18 of glyphs moves them down by 3.
    line.setPosition(QPointF(0, elidedY + (fixedBox ? (box - glyphs) / 2 : 0)));
    elided->endLayout();
    // The single grapheme kept at the least may be wider than the line, so the reported width is
    // held to the limit.
    elidedWidth = std::min(width, line.naturalTextWidth());
}

TextPainter::TextPainter() : m_color(Qt::black) {}

TextPainter::TextPainter(const QString &text, const TextStyle &style) : m_text(text)
{
    setStyle(style);
}

// The copy shares the finished layout instead of building its own. A later setter on either
// painter drops only that painter's reference.
TextPainter::TextPainter(const TextPainter &other)
    : m_text(other.m_text), m_font(other.m_font), m_color(other.m_color), m_lineHeight(other.m_lineHeight),
      m_maxLines(other.m_maxLines), m_alignment(other.m_alignment), m_highlights(other.m_highlights),
      m_layout(other.m_layout), m_naturalWidth(other.m_naturalWidth)
{
}

TextPainter &TextPainter::operator=(const TextPainter &other)
{
    if (this != &other) {
        m_text = other.m_text;
        m_font = other.m_font;
        m_color = other.m_color;
        m_lineHeight = other.m_lineHeight;
        m_maxLines = other.m_maxLines;
        m_alignment = other.m_alignment;
        m_highlights = other.m_highlights;
        invalidate();
        m_layout = other.m_layout;
        m_naturalWidth = other.m_naturalWidth;
    }
    return *this;
}

TextPainter::~TextPainter() = default;

// Has to follow any change to a field of LayoutKey, because layoutFor() compares nothing but the
// width before it reuses m_layout. The shared cache needs no clearing: changed values make a
// different key. A natural width of -1 means not measured yet.
void TextPainter::invalidate()
{
    m_layout.reset();
    m_naturalWidth = -1;
}

void TextPainter::setText(const QString &text)
{
    // Setting the same text again keeps the layout, so callers may do it on each refresh at little
    // cost.
    if (text == m_text)
        return;
    m_text = text;
    invalidate();
}

void TextPainter::setStyle(const TextStyle &style)
{
    m_font = style.font;
    m_color = style.color.isValid() ? style.color : QColor(Qt::black);
    m_lineHeight = style.lineHeight;
    invalidate();
}

void TextPainter::setFont(const QFont &font)
{
    m_font = font;
    invalidate();
}

void TextPainter::setLineHeight(qreal factor)
{
    m_lineHeight = factor;
    invalidate();
}

void TextPainter::setMaxLines(int lines)
{
    // Zero means no limit, and negative values are turned into zero.
    m_maxLines = std::max(0, lines);
    invalidate();
}

void TextPainter::setAlignment(Qt::Alignment alignment)
{
    // Only the horizontal part belongs to the layout; vertical placement is chosen on each paint()
    // call.
    m_alignment = alignment & Qt::AlignHorizontal_Mask;
    invalidate();
}

void TextPainter::setHighlights(const QList<TextHighlight> &highlights)
{
    if (highlights == m_highlights)
        return;
    m_highlights = highlights;
    invalidate();
}

qreal TextPainter::lineHeightPx() const
{
    // The factor applies to the font's pixel size, not to its natural spacing: 16 pixels at 1.5
    // gives a 24 high line.
    if (m_lineHeight > 0)
        return fontPixelSize(m_font) * m_lineHeight;
    return QFontMetricsF(m_font).lineSpacing();
}

// Returns a reference into m_layout, valid until the next setter or a call with another width. It
// writes members although const and without a lock, so a single painter should be used by one
// thread at a time; only the cache behind it is shared.
const TextPainter::Layout &TextPainter::layoutFor(qreal width) const
{
    // A zero or negative width, as an element may have before it is placed, is laid out as 1.
    width = std::max<qreal>(1, width);
    if (m_layout && qFuzzyCompare(m_layout->width, width))
        return *m_layout;

    const LayoutKey key{m_text, m_font, m_lineHeight, m_maxLines, int(m_alignment), width, m_highlights};
    static QMutex cacheLock;
    // Bounded by text length: a few thousand card titles and summaries, or a few long articles.
    static QCache<LayoutKey, std::shared_ptr<const Layout>> cache(1 << 20);
    const auto cost = [](const QString &text) { return 64 + qsizetype(text.size()); };
    {
        // Held for the lookup and again for the insert, not while building. Two threads may then
        // build the same layout; the later insert replaces the earlier one and both painters keep
        // a valid result.
        QMutexLocker locker(&cacheLock);
        if (const std::shared_ptr<const Layout> *known = cache.object(key)) {
            m_layout = *known;
            return *m_layout;
        }
    }

    auto layout = std::make_shared<Layout>();
    layout->width = width;
    layout->text = layoutText(m_text);
    layout->highlights = m_highlights;
    const int length = int(layout->text.size());

    QTextOption option(m_alignment | Qt::AlignTop);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(Qt::LeftToRight);
    layout->mainRanges = clippedRanges(layout->highlights, 0, length);
    layout->font = m_font;
    layout->option = option;
    layout->main.setText(layout->text);
    layout->main.setFont(m_font);
    layout->main.setTextOption(option);
    layout->main.setFormats(formatsFor(layout->mainRanges, m_font));
    // Keeps the shaped text after endLayout(), so drawing the lines later does not shape them
    // again.
    layout->main.setCacheEnabled(true);

    const qreal box = lineHeightPx();
    const bool fixedBox = m_lineHeight > 0;
    qreal y = 0;
    qreal widest = 0;
    int count = 0;
    bool cut = false;
    layout->main.beginLayout();
    for (;;) {
        QTextLine line = layout->main.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        ++count;
        const qreal glyphs = line.ascent() + line.descent();
        // With a fixed box each line advances by the same amount whatever its glyphs, so a
        // fallback font with taller glyphs does not change the spacing.
        const qreal step = fixedBox ? box : line.height();
        line.setPosition(QPointF(0, y + (fixedBox ? (box - glyphs) / 2 : 0)));
        // The last permitted line ends the loop. Whether it is cut depends on what follows it in
        // the text, not on its own width.
        if (m_maxLines > 0 && count == m_maxLines) {
            const int end = line.textStart() + line.textLength();
            // Only what can be seen counts as more text: trailing spaces and breaks do not.
            for (int i = end; i < length; ++i) {
                const QChar c = layout->text.at(i);
                // The zero-width space does not count as a space for isSpace(), and layoutText()
                // puts one in for each "\r\n", so it is tested separately.
                if (!c.isSpace() && c != QChar(0x200B)) {
                    cut = true;
                    break;
                }
            }
            if (cut) {
                // Only the place is noted here. The line's full width is left out of `widest`,
                // because size() uses the shortened line's width instead.
                layout->elidedStart = line.textStart();
                layout->elidedY = y; // top of the line's box
            } else {
                widest = std::max(widest, line.naturalTextWidth());
            }
            y += step;
            break;
        }
        widest = std::max(widest, line.naturalTextWidth());
        y += step;
    }
    layout->main.endLayout();
    layout->lines = count;
    // The cut line stays in `main` but is not drawn from there. With a limit of 2 and more text to
    // come, `lines` is 2 and `mainLines` is 1, and the elided line takes the second place.
    layout->mainLines = cut ? count - 1 : count;

    layout->cut = cut;
    layout->box = box;
    layout->fixedBox = fixedBox;
    layout->widestMain = widest;

    if (count == 0)
        y = box; // an empty text still takes one line
    layout->height = y;
    {
        QMutexLocker locker(&cacheLock);
        cache.insert(key, new std::shared_ptr<const Layout>(layout), cost(m_text));
    }
    m_layout = std::move(layout);
    return *m_layout;
}

QSizeF TextPainter::sizeForWidth(qreal width) const
{
    return layoutFor(width).size();
}

qreal TextPainter::heightForWidth(qreal width) const
{
    // Reads the height alone, so asking for it at several widths during layout costs no ellipsis
    // search.
    return std::ceil(layoutFor(width).height);
}

int TextPainter::lineCount(qreal width) const
{
    return layoutFor(width).lines;
}

bool TextPainter::isElided(qreal width) const
{
    return layoutFor(width).cut;
}

qreal TextPainter::naturalWidth() const
{
    // Measured once per text and style: a painter usually asks for it when measuring and again when
    // painting, and the probe's layout is not the one kept for painting.
    if (m_naturalWidth < 0) {
        // The probe is a copy, so lifting its line limit leaves this painter's own layout in
        // place. Text with line breaks gives the width of its widest line.
        TextPainter probe(*this);
        probe.setMaxLines(0);
        m_naturalWidth = probe.sizeForWidth(kUnbounded).width();
    }
    return m_naturalWidth;
}

QString TextPainter::shownText(qreal width) const
{
    const Layout &l = layoutFor(width);
    l.ensureElided();
    QString out;
    for (int i = 0; i < l.mainLines; ++i) {
        // Each visual line ends in a line break here, including those made by wrapping, so the
        // result shows the text as it appears at this width and is not the original string.
        const QTextLine line = l.main.lineAt(i);
        if (!out.isEmpty() && !out.endsWith(QLatin1Char('\n')))
            out.append(QLatin1Char('\n'));
        QString part = l.text.mid(line.textStart(), line.textLength());
        // The break characters belong to the line they end; they are removed because the loop adds
        // its own.
        while (!part.isEmpty() && (part.back() == QChar::LineSeparator || part.back() == QChar(0x200B)))
            part.chop(1);
        out.append(part);
    }
    if (l.elided) {
        if (!out.isEmpty())
            out.append(QLatin1Char('\n'));
        out.append(l.elided->text());
    }
    return out;
}

void TextPainter::paint(QPainter *painter, const QRectF &rect, Qt::Alignment verticalAlignment) const
{
    const QSizeF size = sizeForWidth(rect.width());
    qreal top = rect.top();
    // Text taller than the rectangle is not clipped: centring 24 of text in a height of 20 starts
    // it 2 above the top.
    if (verticalAlignment & Qt::AlignVCenter)
        top += (rect.height() - size.height()) / 2;
    else if (verticalAlignment & Qt::AlignBottom)
        top += rect.height() - size.height();
    paint(painter, QPointF(rect.left(), top), rect.width());
}

void TextPainter::paint(QPainter *painter, const QPointF &topLeft, qreal width) const
{
    if (!painter || m_text.isEmpty())
        return;
    const Layout &l = layoutFor(width);
    // Has to come before `elided` is looked at below, or a cut text would lose its last line.
    l.ensureElided();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::TextAntialiasing);

    // Highlight backgrounds first, as rounded boxes around the glyphs of each line they touch.
    auto paintBackgrounds = [&](const QTextLine &line, const std::vector<Range> &ranges, int offset) {
        const int lineStart = line.textStart() - offset;
        const int lineEnd = lineStart + line.textLength();
        for (const Range &r : ranges) {
            if (!r.highlight->background.isValid())
                continue;
            const int s = std::max(r.start, lineStart);
            const int e = std::min(r.end, lineEnd);
            if (s >= e)
                continue;
            qreal x1 = line.cursorToX(s + offset);
            // In right-to-left text the later position lies further left, so the ends are swapped
            // to keep the box width positive.
            qreal x2 = line.cursorToX(e + offset);
            if (x2 < x1)
                std::swap(x1, x2);
            const qreal pad = 1.5;
            // The box reaches 1.5 past the glyphs on either side: a match from 10 to 50 gets a box
            // from 8.5 to 51.5.
            const QRectF box(topLeft.x() + x1 - pad, topLeft.y() + line.y(), x2 - x1 + 2 * pad,
                             line.ascent() + line.descent());
            painter->setPen(Qt::NoPen);
            painter->setBrush(r.highlight->background);
            painter->drawRoundedRect(box, r.highlight->backgroundRadius, r.highlight->backgroundRadius);
        }
    };
    for (int i = 0; i < l.mainLines; ++i)
        paintBackgrounds(l.main.lineAt(i), l.mainRanges, 0);
    if (l.elided)
        paintBackgrounds(l.elided->lineAt(0), l.elidedRanges, 0);

    // The base colour enters only here, so painters that differ just in colour share one cached
    // layout. Highlights with a foreground of their own override the pen.
    painter->setPen(m_color);
    painter->setBrush(Qt::NoBrush);
    for (int i = 0; i < l.mainLines; ++i)
        l.main.lineAt(i).draw(painter, topLeft);
    if (l.elided)
        l.elided->lineAt(0).draw(painter, topLeft);
    painter->restore();
}
