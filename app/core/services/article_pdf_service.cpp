/*
 * Builds an article's PDF in memory. Both public builders pick a font family, wait for the cover
 * picture and fill a DocumentContent, which writeDocument lays out as one tall QTextDocument and
 * paints page by page through QPdfWriter. The finished bytes then get a new information dictionary
 * appended. Missing fonts or covers do not stop a build, while a writer that cannot start, add a
 * page or finish throws. Registered font families are shared by all builds in the process, behind
 * a mutex.
 */
#include "core/services/article_pdf_service.h"
#include "core/services/picture_formats.h"

#include "build_config.h"

#include <QCoro/QCoroNetworkReply>

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QUrl>
#include <QtDebug>

#include <cmath>
#include <map>
#include <memory>
#include <stdexcept>

namespace {

// ---- Page geometry, in points -----------------------------------------------------------------------------
// A4 with 42 pt margins. The header and footer rows sit inside the content area; the text flows between them.
constexpr double kPageMargin = 42.0;
// A4 is 595.2756 by 841.8898 points, so the content area measures 511.2756 by 757.8898 points
// after both margins are taken off.
constexpr double kContentWidth = 595.2756 - 2 * kPageMargin;
constexpr double kContentHeight = 841.8898 - 2 * kPageMargin;
constexpr double kHeaderRow = 14.0;
constexpr double kHeaderBand = kHeaderRow + 16.0; // the row and the space under it
constexpr double kFooterRow = 12.0;
constexpr double kFooterBand = kFooterRow + 12.0;
// 757.8898 - 30 - 24 leaves 703.8898 points of text per page. This is the page height the text
// document is broken at, so a change to either band moves the page breaks.
constexpr double kFlowHeight = kContentHeight - kHeaderBand - kFooterBand;
constexpr double kCoverHeight = 210.0;
constexpr double kCoverRadius = 5.0;
constexpr double kSummaryRadius = 4.0;
constexpr double kSummaryPadding = 10.0;
// Cover pixels per point: 144 dpi, sharp in print without making every document heavy.
constexpr double kCoverPixelsPerPoint = 2.0;
// At 1200 units per inch one point is 16.67 units, so dev(42) is 700.
constexpr int kResolution = 1200;

// Painting and page sizes are in device units of the writer.
double dev(double points) {
    return points * kResolution / 72.0;
}

// Lengths in text formats (margins, padding, line spacing, image sizes) are in 1/96 inch: the document
// layout scales them by the paint device's resolution over 96.
double fmt(double points) {
    // 12 points give 16 here, which the layout scales by 1200 / 96 to 200 device units, the same
    // as dev(12). Passing a dev() value to a text format would scale it twice.
    return points * 96.0 / 72.0;
}

QColor brandBlue() {
    return QColor(21, 101, 192);
}
QColor darkGrey() {
    return QColor(97, 97, 97);
}
QColor lightGrey() {
    return QColor(117, 117, 117);
}
QColor summaryBackground() {
    return QColor(245, 245, 245);
}

// Asset paths are relative; assetFont puts the asset root of the build options in front of them.
const QString kCjkFontAsset = QStringLiteral("assets/fonts/TidraNewsCJK.ttf");
// Tahoma cannot be shipped; DejaVu Sans covers the same scripts (Latin, Greek, Cyrillic, Arabic, Hebrew).
const QString kTranslationFontAsset = QStringLiteral("assets/fonts/DejaVuSans.ttf");

// ---- Fonts ------------------------------------------------------------------------------------------------

// Registering the same font data again would add another copy to the application's font database on every
// build, so each source is registered once per process and its family reused.
class FontRegistry {
public:
    // Lets a caller skip reading the font file when its family is already registered. The family
    // is returned as a copy, so it stays valid after the lock is released.
    static std::optional<QString> known(const QString &source) {
        QMutexLocker lock(&mutex());
        const auto found = families().constFind(source);
        if (found == families().cend())
            return std::nullopt;
        return *found;
    }

    static std::optional<QString> add(const QString &source, const QByteArray &bytes) {
        QMutexLocker lock(&mutex());
        // Looked up again because another thread may have added the source since the caller asked
        // known(). The lock is held until the family is stored, so two threads cannot both
        // register one source.
        if (const auto found = families().constFind(source); found != families().cend())
            return *found;
        const int id = QFontDatabase::addApplicationFontFromData(bytes);
        if (id < 0)
            return std::nullopt;
        const QStringList names = QFontDatabase::applicationFontFamilies(id);
        if (names.isEmpty()) {
            // Without a family name nothing could select this font, so its registration is taken
            // back.
            QFontDatabase::removeApplicationFont(id);
            return std::nullopt;
        }
        // Only successes are stored; a source that failed is tried again on the next build. The
        // first family stands for the whole file.
        families().insert(source, names.first());
        return names.first();
    }

private:
    // Function-local statics are created on first use and safely across threads. The table from
    // families() may be touched only while this mutex is held.
    static QMutex &mutex() {
        static QMutex instance;
        return instance;
    }
    static QHash<QString, QString> &families() {
        static QHash<QString, QString> instance;
        return instance;
    }
};

// Debug is for packaged fonts that are asked for directly; Quiet is for those that stand in for a
// system font, whose absence is not logged.
enum class Report { Debug, Quiet };

void reportFontFailure(Report report, const QString &text) {
    if (report == Report::Debug)
        qDebug().noquote() << QStringLiteral("PDF font load error: ") + text;
}

// A packaged font. A failure is reported as a debug line (Report::Debug) and gives none.
std::optional<QString> assetFont(const QString &assetPath, const PdfBuildOptions &options, Report report) {
    // The parts are joined without a separator, so the asset root has to end in its own. The full
    // path is also the registry key, which keeps the same asset under two roots apart.
    const QString source = options.assetRoot + assetPath;
    if (auto family = FontRegistry::known(source))
        return family;
    QFile file(source);
    if (!file.open(QIODevice::ReadOnly)) {
        reportFontFailure(report, QStringLiteral("cannot open %1: %2").arg(assetPath, file.errorString()));
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    auto family = FontRegistry::add(source, bytes);
    if (!family)
        reportFontFailure(report, QStringLiteral("%1 is not a usable TrueType font").arg(assetPath));
    return family;
}

// The packaged free font that stands in for a Windows system font where there is no system font folder.
QString standInFor(const QString &systemFileName) {
    // The lookup is case-sensitive, so the keys must match the file names the font loaders pass,
    // including the capital in "Nirmala.ttf".
    static const std::map<QString, QString> kStandIns{
        {QStringLiteral("segoeui.ttf"), QStringLiteral("DejaVuSans.ttf")},
        {QStringLiteral("tahoma.ttf"), QStringLiteral("DejaVuSans.ttf")},
        {QStringLiteral("malgun.ttf"), QStringLiteral("NanumSquareR.ttf")},
        {QStringLiteral("Nirmala.ttf"), QStringLiteral("NotoSansDevanagari-Regular.ttf")},
    };
    const auto found = kStandIns.find(systemFileName);
    return found == kStandIns.end() ? QString() : found->second;
}

// A system font by file name: a file of at least one byte in the system font folder, read as a TrueType
// font. Any failure gives none, silently.
std::optional<QString> systemFont(const QString &fileName, const PdfBuildOptions &options) {
    if (!options.systemFontDir) {
        const QString standIn = standInFor(fileName);
        if (standIn.isEmpty())
            return std::nullopt;
        return assetFont(QStringLiteral("assets/fonts/") + standIn, options, Report::Quiet);
    }
    // The folder must end in its separator, as with the asset root.
    const QString path = *options.systemFontDir + fileName;
    if (auto family = FontRegistry::known(path))
        return family;
    const QFileInfo info(path);
    if (!info.isFile() || info.size() < 1)
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return FontRegistry::add(path, file.readAll());
}

// Languages without a case of their own share the Segoe UI choice. A result of none is allowed:
// documentFont then leaves the default family in place.
std::optional<QString> loadFont(AppLanguage language, const PdfBuildOptions &options) {
    switch (language.value()) {
    case AppLanguage::chinese:
    case AppLanguage::japanese:
        return assetFont(kCjkFontAsset, options, Report::Debug);
    case AppLanguage::korean:
        return systemFont(QStringLiteral("malgun.ttf"), options);
    case AppLanguage::hindi:
        return systemFont(QStringLiteral("Nirmala.ttf"), options);
    default:
        return systemFont(QStringLiteral("segoeui.ttf"), options);
    }
}

// Works on a language code instead of an AppLanguage, since a translation's target is given as
// text. The prefix test takes "zh" together with longer codes such as "zh-CN".
std::optional<QString> loadTranslationFont(const QString &code, bool rtl, const PdfBuildOptions &options) {
    if (code.startsWith(QLatin1String("zh")) || code == QLatin1String("ja"))
        return assetFont(kCjkFontAsset, options, Report::Debug);
    if (code == QLatin1String("ko"))
        return systemFont(QStringLiteral("malgun.ttf"), options);
    if (code == QLatin1String("hi"))
        return systemFont(QStringLiteral("Nirmala.ttf"), options);
    // For the remaining languages the packaged font comes first, and the system font is tried only
    // when that one cannot be loaded. The direction matters only for that second choice.
    if (auto family = assetFont(kTranslationFontAsset, options, Report::Debug))
        return family;
    return systemFont(rtl ? QStringLiteral("tahoma.ttf") : QStringLiteral("segoeui.ttf"), options);
}

// ---- Cover ------------------------------------------------------------------------------------------------

QSize coverPixelSize() {
    // 511.2756 by 210 points at 2 pixels per point, rounded up, gives 1023 by 420 pixels.
    return QSize(int(std::ceil(kContentWidth * kCoverPixelsPerPoint)),
                 int(std::ceil(kCoverHeight * kCoverPixelsPerPoint)));
}

// Decodes the bytes no larger than the cover needs; a null image when they are not a picture.
QImage decodeCover(const QByteArray &bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Checked before size() and read(), so a picture refused here is never decoded.
    if (!holdToNetworkPictureFormat(reader))
        return {};
    reader.setAutoTransform(true);
    QSize size = reader.size();
    if (size.isValid() && !size.isEmpty()) {
        // The reader reports the size as stored, before its orientation is applied. The 90 degree
        // flag is also part of the 270 degree and the mirrored quarter turns, so one test covers
        // every case where width and height swap.
        const bool turned = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
        const QSize upright = turned ? size.transposed() : size;
        const QSize target = coverPixelSize();
        // The larger ratio makes the picture cover the box on both axes. For 4000 by 3000 the
        // ratios are about 0.256 and 0.14, so it is decoded at roughly 1023 by 768.
        const double scale =
            std::max(double(target.width()) / upright.width(), double(target.height()) / upright.height());
        // Pictures are only ever reduced here; smaller ones are enlarged later in coverPicture.
        // The scaled size uses the stored width and height, not the upright ones, because the
        // reader scales first and turns afterwards.
        if (scale < 1.0)
            reader.setScaledSize(QSize(std::max(1, int(std::ceil(size.width() * scale))),
                                       std::max(1, int(std::ceil(size.height() * scale)))));
    }
    return reader.read();
}

// The cover from the network: only http and https addresses are fetched, within the time limit and the size
// limit; a reply other than 200, an empty body or bytes that are not a picture give none.
QCoro::Task<std::optional<QImage>> loadImage(QString url, PdfBuildOptions options) {
    // This prefix test is case-sensitive and runs on the raw text; the parsed address must then
    // also have a host. The address and the options are taken by value because the coroutine still
    // needs them after it has been suspended.
    if (!url.startsWith(QLatin1String("http://")) && !url.startsWith(QLatin1String("https://")))
        co_return std::nullopt;
    const QUrl address(url);
    if (!address.isValid() || address.host().isEmpty() ||
        (address.scheme() != QLatin1String("http") && address.scheme() != QLatin1String("https")))
        co_return std::nullopt;

    // Declared before the reply so that it is destroyed after it. The manager is the reply's
    // parent and would otherwise delete it first, leaving the unique_ptr to delete it again.
    QNetworkAccessManager network;
    // Redirects are followed, but never from https to http and never to another scheme.
    network.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkRequest request(address);
    request.setMaximumRedirectsAllowed(5);
    std::unique_ptr<QNetworkReply> reply(network.get(request));
    QNetworkReply *raw = reply.get();
    const qint64 limit = options.maxCoverBytes;
    // A declared length over the limit ends the transfer before the body is fetched. A reply that
    // declares none is caught by the progress check below. In both cases abort() finishes the
    // reply with an error, which wakes the wait and leads to the error check.
    QObject::connect(raw, &QNetworkReply::metaDataChanged, raw, [raw, limit] {
        const QVariant length = raw->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > limit)
            raw->abort();
    });
    QObject::connect(raw, &QNetworkReply::downloadProgress, raw, [raw, limit](qint64 received, qint64) {
        if (received > limit)
            raw->abort();
    });

    // False means that the time limit passed first; the transfer is then stopped instead of
    // running on.
    const bool finished = co_await qCoro(raw).waitForFinished(options.coverTimeLimit);
    if (!finished) {
        raw->abort();
        co_return std::nullopt;
    }
    // A transfer aborted by one of the limits ends here, since it carries an error. With redirects
    // followed, the status is that of the last reply.
    if (raw->error() != QNetworkReply::NoError ||
        raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200)
        co_return std::nullopt;
    const QByteArray bytes = raw->readAll();
    if (bytes.isEmpty() || bytes.size() > limit)
        co_return std::nullopt;
    QImage image = decodeCover(bytes);
    if (image.isNull())
        co_return std::nullopt;
    co_return image;
}

// The picture filling the cover box (cover fit, centred), its corners rounded.
QImage coverPicture(const QImage &source) {
    // The canvas starts out transparent, so the corners cut off by the clip let the page show
    // through.
    const QSize size = coverPixelSize();
    QImage canvas(size, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    // The radius is given in points and the canvas is in pixels: 5 points are 10 pixels.
    const double radius = kCoverRadius * kCoverPixelsPerPoint;
    clip.addRoundedRect(QRectF(0, 0, size.width(), size.height()), radius, radius);
    painter.setClipPath(clip);
    // For a source of 1000 by 1000 the scale is 1.023. The drawn picture is 1023 by 1023 and
    // starts at y = -301.5, so the middle strip of 420 pixels remains visible.
    const double scale =
        std::max(double(size.width()) / source.width(), double(size.height()) / source.height());
    const QSizeF drawn(source.width() * scale, source.height() * scale);
    painter.drawImage(
        QRectF(QPointF((size.width() - drawn.width()) / 2, (size.height() - drawn.height()) / 2), drawn),
        source);
    // Ends the painting first, so that no painter is active on the image when it is handed on.
    painter.end();
    return canvas;
}

// ---- Document ---------------------------------------------------------------------------------------------

struct DocumentContent {
    // Both builders reduce their input to these values, so the writing code needs neither the
    // article nor the network.
    QString title;
    QString byline;
    QString summary;
    QStringList paragraphs;
    QString sourceLine;
    QString headerLanguage;
    // Sets the direction and the alignment of each text block, and the direction of the language
    // name in the header.
    bool rtl = false;
    std::optional<QString> family;     // none: the writer's default fonts
    std::optional<QString> boldFamily; // likewise
    std::optional<QImage> cover;
};

QFont documentFont(const std::optional<QString> &family, double pointSize, bool bold = false) {
    QFont font;
    if (family)
        font.setFamilies({*family});
    font.setPointSizeF(pointSize);
    // Bold is requested by weight because the bold family is the same family as the regular one.
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    return font;
}

QTextCharFormat charFormat(const QFont &font, const QColor &color) {
    QTextCharFormat format;
    format.setFont(font);
    format.setForeground(color);
    return format;
}

// Gaps and spacing are in points and converted here, so callers must not convert them first. A
// line spacing of 0 keeps the font's own line height; a positive one is added between lines.
QTextBlockFormat blockFormat(bool rtl, double gapBefore, double gapAfter = 0, double lineSpacing = 0) {
    QTextBlockFormat format;
    format.setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
    // Without AlignAbsolute Qt mirrors left and right in right-to-left text, and AlignRight would
    // end up on the left.
    format.setAlignment((rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute);
    format.setTopMargin(fmt(gapBefore));
    format.setBottomMargin(fmt(gapAfter));
    if (lineSpacing > 0)
        format.setLineHeight(fmt(lineSpacing), QTextBlockFormat::LineDistanceHeight);
    return format;
}

// Texts from articles and the backend are plain text; line breaks inside them stay inside their paragraph.
QString plainText(QString text) {
    // The pair goes first; replacing single characters first would turn one "\r\n" into two line
    // breaks. A paragraph separator left in the text would make insertText start a new block, with
    // its own margins.
    text.replace(QLatin1String("\r\n"), QString(QChar::LineSeparator));
    text.replace(QLatin1Char('\r'), QChar::LineSeparator);
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    text.replace(QChar::ParagraphSeparator, QChar::LineSeparator);
    return text;
}

// Appends blocks to a document; the first block (and the empty one that follows a frame) is reused.
class BlockWriter {
public:
    // A new document already holds one empty block and the cursor starts in it, which is why
    // m_fresh begins as true.
    explicit BlockWriter(QTextDocument &document) : m_cursor(&document) {}

    QTextCursor &cursor() { return m_cursor; }

    // The block is taken by value because its top margin may have to move to the frame before it.
    // A cover 14 points below the summary, for instance, puts those 14 points on the frame's
    // bottom margin and starts with 0 itself.
    void startBlock(QTextBlockFormat block, const QTextCharFormat &chars) {
        // The layout drops the top margin of the block that follows a frame; the frame carries the gap.
        if (m_frameBefore) {
            QTextFrameFormat frameFormat = m_frameBefore->frameFormat();
            frameFormat.setBottomMargin(block.topMargin());
            m_frameBefore->setFrameFormat(frameFormat);
            block.setTopMargin(0);
            m_frameBefore = nullptr;
        }
        // An existing empty block is formatted in place, since inserting another would leave a
        // blank line above the text. The block's character format sets the height of an empty
        // line, and the cursor's applies to text inserted next.
        if (m_fresh) {
            m_cursor.setBlockFormat(block);
            m_cursor.setBlockCharFormat(chars);
            m_cursor.setCharFormat(chars);
            m_fresh = false;
        } else {
            m_cursor.insertBlock(block, chars);
        }
    }

    void addBlock(QTextBlockFormat block, const QTextCharFormat &chars, const QString &text) {
        startBlock(std::move(block), chars);
        m_cursor.insertText(plainText(text), chars);
    }

    // Moves behind the frame just filled, onto the empty block that follows it.
    void leaveFrame(QTextDocument &document, QTextFrame *frame) {
        // The cursor is still inside the frame at this point. The end of the root frame is the
        // empty block behind it only while nothing has been added after the frame, so call this
        // directly after filling it.
        m_cursor = document.rootFrame()->lastCursorPosition();
        m_fresh = true;
        m_frameBefore = frame;
    }

private:
    QTextCursor m_cursor;
    bool m_fresh = true;
    // Owned by the document, not by this class. It is set only between leaving a frame and
    // starting the next block, so the gap is moved once.
    QTextFrame *m_frameBefore = nullptr;
};

// Only a key for looking up the picture stored in the document; nothing is fetched from it.
const QUrl kCoverResource(QStringLiteral("tidranews-pdf://cover"));

// The summary box, painted behind the text: per page, around the summary's lines on that page.
QList<QRectF> summaryBoxes(QTextDocument &document, QTextFrame *frame, double pageHeight) {
    QAbstractTextDocumentLayout *layout = document.documentLayout();
    const QRectF frameRect = layout->frameBoundingRect(frame);
    std::map<int, QRectF> byPage;
    for (QTextFrame::iterator it = frame->begin(); !it.atEnd(); ++it) {
        const QTextBlock block = it.currentBlock();
        if (!block.isValid() || !block.layout())
            continue;
        const QTextLayout *lines = block.layout();
        // Line rectangles are relative to the block's layout, while the page and the frame use
        // document coordinates. The difference between the two corners moves one into the other.
        const QPointF offset = layout->blockBoundingRect(block).topLeft() - lines->boundingRect().topLeft();
        for (int i = 0; i < lines->lineCount(); ++i) {
            const QRectF line = lines->lineAt(i).rect().translated(offset);
            // Pages are stacked in one coordinate space about 11731.5 units apart. The half unit
            // absorbs rounding: a line at 11731.2 belongs to page 1 but would be counted on page 0
            // without it.
            const int page = int(std::floor((line.top() + 0.5) / pageHeight));
            QRectF &box = byPage[page];
            // A null rectangle marks a page that has no line yet; uniting with it is avoided so
            // that the box starts from a real line.
            box = box.isNull() ? line : box.united(line);
        }
    }
    // Uses the same constant as the frame's padding, but in device units; the two have to agree
    // for the box to fit the space around the text.
    const double padding = dev(kSummaryPadding);
    QList<QRectF> boxes;
    for (const auto &[page, lines] : byPage) {
        const QRectF pageRect(frameRect.left(), page * pageHeight, frameRect.width(), pageHeight);
        // The box spans the whole frame width, however short the lines are. When a summary
        // continues on the next page, cutting at the page edge keeps the padding of one part from
        // reaching into the other page.
        boxes.append(
            QRectF(frameRect.left(), lines.top() - padding, frameRect.width(), lines.height() + 2 * padding)
                .intersected(pageRect));
    }
    return boxes;
}

// The start text stays on the left and the end text on the right in either direction. The
// direction given only affects how the end text is ordered and on which side it is shortened.
void drawRow(QPainter &painter, const QRectF &row, const QFont &startFont, const QColor &startColor,
             const QString &start, const QFont &endFont, const QColor &endColor, const QString &end,
             Qt::LayoutDirection endDirection) {
    painter.setFont(startFont);
    painter.setPen(startColor);
    painter.drawText(row, Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter, start);

    painter.setFont(endFont);
    painter.setPen(endColor);
    QTextOption option(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    option.setTextDirection(endDirection);
    option.setWrapMode(QTextOption::NoWrap);
    // Measured against the painter's device, since widths from screen metrics would not fit a row
    // in 1200 dpi units. The end text gets at most 60 percent of the row, which leaves room for
    // the brand.
    const QString shown =
        QFontMetricsF(endFont, painter.device())
            .elidedText(end, endDirection == Qt::RightToLeft ? Qt::ElideLeft : Qt::ElideRight,
                        row.width() * 0.6);
    painter.drawText(row, shown, option);
}

// A PDF text string: UTF-16 big-endian with its byte-order mark, written in hexadecimal, so that no byte of
// the text can end the string early.
QByteArray pdfText(const QString &text) {
    // "A" becomes <FEFF0041>. A character outside the basic plane is two QChars, and so is written
    // as the surrogate pair that UTF-16 calls for.
    QByteArray hex = "<FEFF";
    for (const QChar unit : text)
        hex += QByteArray::number(unit.unicode(), 16).rightJustified(4, '0').toUpper();
    return hex + '>';
}

// The writer has no setter for the author, so the document information is written anew in an incremental
// update appended to the file, as PDF allows: a new information dictionary with title, author, creator,
// producer and creation date, and a trailer that points at it. Only the writer's trailer, plain text at the
// end of the file, is read. When it does not look as expected the file is returned unchanged.
QByteArray withDocumentInformation(QByteArray pdf, const QString &title, const QDateTime &created) {
    static const QRegularExpression startXrefPattern(QStringLiteral("startxref\\s+(\\d+)\\s+%%EOF\\s*$"));
    // Latin-1 maps each byte to one character, so binary data near the end cannot upset the match.
    // The captured number is the offset of the writer's own cross-reference table and becomes
    // /Prev below.
    const QRegularExpressionMatch startXref = startXrefPattern.match(QString::fromLatin1(pdf.right(64)));
    const qsizetype trailerAt = pdf.lastIndexOf("trailer");
    if (!startXref.hasMatch() || trailerAt < 0)
        return pdf;
    const QString trailer = QString::fromLatin1(pdf.mid(trailerAt));
    static const QRegularExpression rootPattern(QStringLiteral("/Root\\s+(\\d+\\s+\\d+)\\s+R"));
    static const QRegularExpression sizePattern(QStringLiteral("/Size\\s+(\\d+)"));
    static const QRegularExpression idPattern(QStringLiteral("/ID\\s*\\[[^\\]]*\\]"));
    const QRegularExpressionMatch root = rootPattern.match(trailer);
    const QRegularExpressionMatch size = sizePattern.match(trailer);
    if (!root.hasMatch() || !size.hasMatch())
        return pdf;
    // /Size is one above the highest object number, hence the first free one. With /Size 20 the
    // new dictionary becomes object 20 and the new trailer says 21.
    const qint64 object = size.captured(1).toLongLong();
    const QByteArray number = QByteArray::number(object);
    const QByteArray author = ArticlePdfService::kAuthor;

    QByteArray update = "\n";
    // Offsets count from the start of the file and must point at the object number itself. After a
    // file of 5000 bytes and the newline, the object begins at 5001.
    const qsizetype objectOffset = pdf.size() + update.size();
    update += number + " 0 obj\n<<\n/Title " + pdfText(title) + "\n/Author (" + author + ")\n/Creator (" +
              author + ")\n/Producer (Qt " + QByteArray(qVersion()) +
              ")\n/CreationDate (D:" + created.toUTC().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() +
              "Z)\n>>\nendobj\n";
    // Taken after the object is complete and before the table is added, because startxref has to
    // point at the word "xref".
    const qsizetype xrefOffset = pdf.size() + update.size();
    // One section with one entry. The format fixes an entry at 20 bytes, which is why the offset
    // is padded to ten digits and the line ends in a space and a newline.
    update +=
        "xref\n" + number + " 1\n" + QByteArray::number(objectOffset).rightJustified(10, '0') + " 00000 n \n";
    // Readers start from the last trailer, so it must name the document root again. The new /Info
    // takes the place of the writer's, and other objects are found through /Prev.
    update += "trailer\n<<\n/Size " + QByteArray::number(object + 1) + "\n/Root " +
              root.captured(1).toLatin1() + " R\n/Info " + number + " 0 R\n";
    // The file identifier is carried over unchanged when the writer's trailer has one.
    const QRegularExpressionMatch id = idPattern.match(trailer);
    if (id.hasMatch())
        update += id.captured(0).toLatin1() + '\n';
    update += "/Prev " + startXref.captured(1).toLatin1() + "\n>>\nstartxref\n" +
              QByteArray::number(xrefOffset) + "\n%%EOF\n";
    return pdf + update;
}

QByteArray writeDocument(const DocumentContent &content) {
    const QDateTime created = QDateTime::currentDateTimeUtc();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);

    QPdfWriter writer(&buffer);
    writer.setResolution(kResolution);
    // With the margins set on the writer, the painter's origin is the corner of the content area,
    // so the coordinates below leave the margins out.
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(kPageMargin, kPageMargin, kPageMargin, kPageMargin),
                                     QPageLayout::Point));
    writer.setTitle(content.title);
    writer.setCreator(QString::fromLatin1(ArticlePdfService::kAuthor));

    QTextDocument document;
    document.setUndoRedoEnabled(false);
    // Makes the layout measure fonts at the writer's resolution. Without it, line breaks and
    // heights would follow the screen and not match the painted page.
    document.documentLayout()->setPaintDevice(&writer);
    // The writer's page margins already surround the text; the document's default margin would be
    // added to them.
    document.setDocumentMargin(0);
    document.setDefaultFont(documentFont(content.family, 11));
    QTextOption textOption = document.defaultTextOption();
    textOption.setTextDirection(content.rtl ? Qt::RightToLeft : Qt::LeftToRight);
    textOption.setAlignment((content.rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute);
    // A word longer than a line, such as a web address, is broken inside instead of running off
    // the page.
    textOption.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    document.setDefaultTextOption(textOption);
    const double pageWidth = dev(kContentWidth);
    const double pageHeight = dev(kFlowHeight);
    // A page size of fixed height is what makes the layout break the text into pages.
    document.setPageSize(QSizeF(pageWidth, pageHeight));

    const bool rtl = content.rtl;
    const QColor black(0, 0, 0);
    BlockWriter writerCursor(document);

    writerCursor.addBlock(blockFormat(rtl, 0, 0, 4),
                          charFormat(documentFont(content.boldFamily, 24, true), black), content.title);
    writerCursor.addBlock(blockFormat(rtl, 12), charFormat(documentFont(content.family, 9), darkGrey()),
                          content.byline);

    QTextFrame *summaryFrame = nullptr;
    // A blank summary adds no frame, and summaryFrame stays null, so no box is painted either.
    if (!content.summary.trimmed().isEmpty()) {
        QTextFrameFormat frameFormat;
        frameFormat.setTopMargin(fmt(14));
        frameFormat.setBottomMargin(0);
        frameFormat.setPadding(fmt(kSummaryPadding));
        frameFormat.setBorder(0);
        frameFormat.setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
        // Inserting the frame moves the cursor into its first, empty block. That block is
        // formatted directly below, since addBlock would add a second one and leave an empty line
        // at the top.
        summaryFrame = writerCursor.cursor().insertFrame(frameFormat);
        const QTextCharFormat summaryChars = charFormat(documentFont(content.family, 11), black);
        QTextCursor &cursor = writerCursor.cursor();
        cursor.setBlockFormat(blockFormat(rtl, 0, 0, 3));
        cursor.setBlockCharFormat(summaryChars);
        cursor.insertText(plainText(content.summary), summaryChars);
        writerCursor.leaveFrame(document, summaryFrame);
    }

    if (content.cover) {
        document.addResource(QTextDocument::ImageResource, kCoverResource, coverPicture(*content.cover));
        // The picture sits in a line of text; a font of 1 point keeps that line from adding
        // visible height around it.
        writerCursor.startBlock(blockFormat(rtl, 14), charFormat(documentFont(content.family, 1), black));
        QTextImageFormat image;
        image.setName(kCoverResource.toString());
        // The size is set explicitly because the picture holds two pixels per point and its
        // natural size would not be the box size.
        image.setWidth(fmt(kContentWidth));
        image.setHeight(fmt(kCoverHeight));
        writerCursor.cursor().insertImage(image);
    }

    // Neighbouring block margins collapse to the larger one, so a gap that follows another carries both.
    const QTextCharFormat paragraphChars = charFormat(documentFont(content.family, 11), black);
    // Only the first paragraph asks for 16 points above it; the later ones rely on the 9 points
    // below the one before.
    double gapBefore = 16;
    for (const QString &paragraph : content.paragraphs) {
        writerCursor.addBlock(blockFormat(rtl, gapBefore, 9, 4), paragraphChars, paragraph);
        gapBefore = 0;
    }
    // The source line wants 18 points on top of the gap before it. After a paragraph that is 27,
    // which wins over the paragraph's own 9 when the margins collapse; with no paragraphs it is
    // 34.
    const double sourceGap = content.paragraphs.isEmpty() ? 16 + 18 : 9 + 18;
    writerCursor.addBlock(blockFormat(rtl, sourceGap),
                          charFormat(documentFont(content.family, 8), lightGrey()), content.sourceLine);

    // Asking for the page count completes the layout. It has to come after the last block, and
    // before painting, because each footer shows the total and the summary boxes need final line
    // positions.
    const int pageCount = std::max(1, document.pageCount());
    const QList<QRectF> boxes =
        summaryFrame ? summaryBoxes(document, summaryFrame, pageHeight) : QList<QRectF>();

    QPainter painter;
    // An exception from here on reaches whoever awaits the build, as the builders do not catch it.
    if (!painter.begin(&writer))
        throw std::runtime_error("PDF writer could not start the document");
    const QFont brandFont = documentFont(content.boldFamily, 10, true);
    const QFont smallFont = documentFont(content.family, 8);
    const QRectF headerRow(0, 0, pageWidth, dev(kHeaderRow));
    const QRectF footerRow(0, dev(kContentHeight - kFooterRow), pageWidth, dev(kFooterRow));
    const QString brand = QString::fromLatin1(ArticlePdfService::kAuthor);

    for (int page = 0; page < pageCount; ++page) {
        // Starting the painter opens the first page, so only later ones are requested.
        if (page > 0 && !writer.newPage())
            throw std::runtime_error("PDF writer could not start a new page");
        const QRectF flow(0, page * pageHeight, pageWidth, pageHeight);
        painter.save();
        // Moves this page's slice of the tall document under the header. For the second page the
        // shift is 500 - 11731.5, so its first line lands 500 units, or 30 points, below the top.
        painter.translate(0, dev(kHeaderBand) - page * pageHeight);
        // Set after the shift, so the clip is in document coordinates. It keeps lines of
        // neighbouring pages out of the header and the footer.
        painter.setClipRect(flow);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(summaryBackground());
        // Painted before the text, which would otherwise be covered by the boxes.
        for (const QRectF &box : boxes) {
            if (box.intersects(flow))
                painter.drawRoundedRect(box, dev(kSummaryRadius), dev(kSummaryRadius));
        }
        QAbstractTextDocumentLayout::PaintContext context;
        // Tells the layout which part is wanted, so it can pass over blocks on other pages.
        context.clip = flow;
        context.palette.setColor(QPalette::Text, black);
        document.documentLayout()->draw(&painter, context);
        // Drops the shift and the clip; the header and footer rows are in page coordinates and lie
        // outside the text area.
        painter.restore();

        drawRow(painter, headerRow, brandFont, brandBlue(), brand, smallFont, darkGrey(),
                content.headerLanguage, rtl ? Qt::RightToLeft : Qt::LeftToRight);
        drawRow(painter, footerRow, smallFont, darkGrey(), brand, smallFont, darkGrey(),
                QStringLiteral("%1 / %2").arg(page + 1).arg(pageCount), Qt::LeftToRight);
    }
    // Ending the painter makes the writer complete the file, including the trailer that
    // withDocumentInformation searches for. The buffer may be closed and the bytes moved only
    // after that.
    if (!painter.end())
        throw std::runtime_error("PDF writer could not finish the document");
    buffer.close();
    return withDocumentInformation(std::move(bytes), content.title, created);
}

// Shown in the local time zone of the machine that builds the document, whereas the creation date
// in the file is UTC.
QString byline(const QDateTime &publishedAt) {
    return QStringLiteral("TIDRA NEWS · ") +
           publishedAt.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

QString sourceLine(const QString &articleId) {
    return ArticlePdfService::publicWebDomain() + QStringLiteral(" · ") + articleId;
}

} // namespace

QString ArticlePdfService::publicWebDomain() {
    // Only the host name is kept; scheme, port and path are dropped.
    return QUrl(QString::fromUtf8(buildconfig::kPublicWebUrl).trimmed()).host();
}

QCoro::Task<QByteArray> ArticlePdfService::build(NewsArticle article, AppLanguage language,
                                                 PdfBuildOptions options) {
    const ArticleText text = article.textFor(language);
    const std::optional<QString> font = loadFont(language, options);
    std::optional<QString> bold = loadFont(language, options);
    if (!bold)
        bold = font;
    // The one point where this build can be suspended, which is why the parameters are held by
    // value. A cover that cannot be loaded gives none, and the document is written without it.
    const std::optional<QImage> cover = co_await loadImage(article.imageUrl(), options);

    DocumentContent content;
    content.title = text.title;
    content.byline = byline(article.publishedAt());
    content.summary = text.summary;
    content.paragraphs = text.paragraphs;
    content.sourceLine = sourceLine(article.id());
    content.headerLanguage = language.nativeName();
    content.rtl = false;
    content.family = font;
    content.boldFamily = bold;
    content.cover = cover;
    // Layout and painting run in one go on the calling thread, so a long article keeps that thread
    // busy until its bytes are ready.
    co_return writeDocument(content);
}

QCoro::Task<QByteArray> ArticlePdfService::buildTranslation(TranslationPdfRequest request,
                                                            PdfBuildOptions options) {
    // Follows the same path as build, but the font and the direction come from the request, not
    // from the application's language.
    const std::optional<QString> font = loadTranslationFont(request.languageCode, request.rtl, options);
    const std::optional<QImage> cover = co_await loadImage(request.imageUrl, options);

    DocumentContent content;
    content.title = request.title;
    content.byline = byline(request.publishedAt);
    content.summary = request.summary;
    content.paragraphs = request.paragraphs;
    content.sourceLine = sourceLine(request.articleId);
    content.headerLanguage = request.languageName;
    content.rtl = request.rtl;
    content.family = font;
    // One family serves both roles here as well; headings differ only in the weight they ask for.
    content.boldFamily = font;
    content.cover = cover;
    co_return writeDocument(content);
}
