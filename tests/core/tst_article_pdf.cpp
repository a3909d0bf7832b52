/*
 * Builds article and translation PDFs with ArticlePdfService and checks page flow, fonts, cover
 * pictures, the summary box and text direction in the finished documents. article() and
 * translation() make the input, buildOrFail() waits for the build, and PdfFile stores the bytes in
 * a temporary folder, where its queries run a command-line tool and parse the output. A failed
 * build yields empty bytes, so it shows up in the checks on the document and not at the build
 * call. PdfBuildOptions replaces the asset folder, the system font folder and the cover limits.
 * The application font set in initTestCase() marks text that did not get its language's font.
 */
#include "core/services/article_pdf_service.h"

#include "support/await_task.h"
#include "support/fake_backend.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFontInfo>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace std::chrono_literals;

// The documents are read back with poppler-utils (pdfinfo, pdftotext, pdffonts, pdfimages, pdftoppm), as a
// reader's viewer would read them.

namespace {

// The default font the documents fall back to. Nothing the service packages is called that, so a document
// that shows it was written without the font its language asks for.
const QString kDefaultFamily = QStringLiteral("Noto Serif");
// The same family as it appears among the embedded fonts, where names have no blanks.
const QString kDefaultFontName = QStringLiteral("NotoSerif");

// The 42 seconds matter: the byline is expected to read 09:05, so they have to be dropped and not
// rounded up to 09:06.
const QDateTime kPublished(QDate(2025, 3, 8), QTime(9, 5, 42), Qt::UTC);

// exitCode stays -1 when the program could not start, ran too long or crashed, so a comparison
// with 0 covers these cases too.
struct ToolResult {
    int exitCode = -1;
    QByteArray out;
    QByteArray errors;
};

// Runs a program to its end and collects both output streams. The arguments go over as a list
// without a shell, so paths with blanks need no quoting.
ToolResult runTool(const QString &program, const QStringList &arguments) {
    QProcess process;
    process.start(program, arguments);
    ToolResult result;
    // False after 60 seconds, but also when the program never started. The second wait lets a
    // killed process end before its QProcess is destroyed.
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return result;
    }
    // exitCode() means nothing after a crash, so a crash is mapped to -1.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = process.readAllStandardOutput();
    result.errors = process.readAllStandardError();
    return result;
}

// One built document on disk.
class PdfFile {
public:
    // Writes the document once; the queries below read it from the path. Empty bytes give an empty
    // file, which pdfinfo reports as an error.
    explicit PdfFile(const QByteArray &bytes) : m_path(m_dir.filePath(QStringLiteral("doc.pdf"))) {
        QFile file(m_path);
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
        // Closing flushes the data, so the copy below and the tools see the complete file.
        file.close();
        // For people to look at: TIDRANEWS_PDF_DUMP=<folder> keeps a copy of every document, named after the
        // test and its row.
        const QString dump = qEnvironmentVariable("TIDRANEWS_PDF_DUMP");
        if (!dump.isEmpty()) {
            QString name = QString::fromLatin1(QTest::currentTestFunction());
            // The tag is null in a test without a data table.
            if (QTest::currentDataTag())
                name += QLatin1Char('-') + QString::fromUtf8(QTest::currentDataTag());
            // Row names contain blanks and commas. Each run of such characters becomes one
            // underscore: "Arabic, right to left" ends up as "Arabic_right_to_left".
            name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_-]+")), QStringLiteral("_"));
            // QFile::copy() does not overwrite, so an older copy has to go first. When one row
            // builds several documents, the last one remains.
            QFile::remove(dump + QLatin1Char('/') + name + QStringLiteral(".pdf"));
            QFile::copy(m_path, dump + QLatin1Char('/') + name + QStringLiteral(".pdf"));
        }
    }

    const QString &path() const { return m_path; }

    // pdfinfo's "Key: value" lines; "!errors" holds what it complained about.
    QHash<QString, QString> info() const {
        const ToolResult result =
            runTool(QStringLiteral("pdfinfo"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), m_path});
        QHash<QString, QString> fields;
        for (const QString &line : QString::fromUtf8(result.out).split(QLatin1Char('\n'))) {
            // Splitting at the first colon keeps values such as times whole. Lines without a
            // colon, or with nothing before it, are skipped.
            const qsizetype colon = line.indexOf(QLatin1Char(':'));
            if (colon > 0)
                fields.insert(line.left(colon), line.mid(colon + 1).trimmed());
        }
        // An empty "!errors" means that pdfinfo ended with 0 and printed no complaint; tests
        // compare it with an empty string.
        fields.insert(QStringLiteral("!errors"), QString::fromUtf8(result.errors).trimmed());
        // insert() replaces the entry made just above. The added words keep it from being empty
        // even when a failed run printed nothing.
        if (result.exitCode != 0)
            fields.insert(QStringLiteral("!errors"),
                          QStringLiteral("pdfinfo failed: ") + QString::fromUtf8(result.errors));
        return fields;
    }

    // Gives 0 when the "Pages" line is missing, as after a failed run. Each call starts pdfinfo
    // again, so loops are better off with a stored count.
    int pageCount() const { return info().value(QStringLiteral("Pages")).toInt(); }

    // Pages count from 1. Equal -f and -l values limit the output to one page, and the final "-"
    // sends it to standard output.
    QString pageText(int page) const {
        const QString number = QString::number(page);
        return QString::fromUtf8(
            runTool(QStringLiteral("pdftotext"),
                    {QStringLiteral("-enc"), QStringLiteral("UTF-8"), QStringLiteral("-f"), number,
                     QStringLiteral("-l"), number, m_path, QStringLiteral("-")})
                .out);
    }

    // The text of the whole document in one run. Page headers and footers stand between the body
    // texts of neighbouring pages.
    QString allText() const {
        return QString::fromUtf8(
            runTool(QStringLiteral("pdftotext"),
                    {QStringLiteral("-enc"), QStringLiteral("UTF-8"), m_path, QStringLiteral("-")})
                .out);
    }

    // The embedded fonts' names without a subset prefix ("DejaVuSans", "DroidSansFallback", ...).
    QStringList fonts() const {
        const QStringList lines = QString::fromUtf8(runTool(QStringLiteral("pdffonts"), {m_path}).out)
                                      .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QStringList names;
        // The first two lines are the table's heading and its rule.
        for (const QString &line : lines.mid(2)) {
            QString name = line.section(QLatin1Char(' '), 0, 0);
            // A subset prefix is six letters and a plus sign: "ABCDEF+DejaVuSans" has the plus at
            // index 6, and mid(7) leaves "DejaVuSans".
            if (name.size() > 7 && name.at(6) == QLatin1Char('+'))
                name = name.mid(7);
            names.append(name);
        }
        return names;
    }

    // Counts the pictures embedded in the document, on all pages together.
    int imageCount() const {
        const QStringList lines =
            QString::fromUtf8(runTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), m_path}).out)
                .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        int count = 0;
        for (const QString &line : lines.mid(2)) {
            // The third column is the type; simplified() first reduces the padding to single
            // blanks so that it has index 2. Masks have types of their own, so a picture with
            // transparency counts once.
            if (line.simplified().section(QLatin1Char(' '), 2, 2) == QLatin1String("image"))
                ++count;
        }
        return count;
    }

    // With -singlefile the tool adds no page number to the name, so the result is "page.png", and
    // a later call writes over it. Without a readable file the returned image is null, which
    // callers have to check.
    QImage renderPage(int page, int dpi) const {
        const QString prefix = m_dir.filePath(QStringLiteral("page"));
        const QString number = QString::number(page);
        runTool(QStringLiteral("pdftoppm"), {QStringLiteral("-singlefile"), QStringLiteral("-png"),
                                             QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"),
                                             number, QStringLiteral("-l"), number, m_path, prefix});
        return QImage(prefix + QStringLiteral(".png"));
    }

    // The words of a page with their boxes, in points from the page's top-left corner.
    struct Word {
        QString text;
        QRectF box;
    };
    // Returns the words in the order in which the tool lists them. The text is taken from the
    // markup as it stands, without decoding entities such as "&amp;", so compare it with plain
    // words.
    QList<Word> words(int page) const {
        const QString number = QString::number(page);
        const QString html = QString::fromUtf8(
            runTool(QStringLiteral("pdftotext"),
                    {QStringLiteral("-bbox"), QStringLiteral("-enc"), QStringLiteral("UTF-8"),
                     QStringLiteral("-f"), number, QStringLiteral("-l"), number, m_path, QStringLiteral("-")})
                .out);
        // Static, so the expression is compiled once. The groups are the left, top, right and
        // bottom edges and then the word.
        static const QRegularExpression pattern(QStringLiteral(
            R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
        QList<Word> found;
        for (const QRegularExpressionMatch &match : pattern.globalMatch(html)) {
            // The numbers are two corners, not a corner and a size, hence the constructor that
            // takes two points.
            found.append({match.captured(5),
                          QRectF(QPointF(match.captured(1).toDouble(), match.captured(2).toDouble()),
                                 QPointF(match.captured(3).toDouble(), match.captured(4).toDouble()))});
        }
        return found;
    }

private:
    // Has to stay declared before m_path, whose initialiser asks this folder for a file name:
    // members are initialised in the order of declaration. The folder and its files are removed
    // together with the object.
    QTemporaryDir m_dir;
    QString m_path;
};

ArticleText textOf(const QString &title, const QString &summary, const QString &paragraphTemplate,
                   int paragraphs) {
    ArticleText text;
    text.title = title;
    text.summary = summary;
    // The number is padded to three digits: i = 7 turns "P%1 The" into "P007 The". With equal
    // widths no marker is the beginning of another, as "P1" would be of "P10".
    for (int i = 0; i < paragraphs; ++i)
        text.paragraphs.append(paragraphTemplate.arg(i, 3, 10, QLatin1Char('0')));
    return text;
}

// An article whose texts each carry a numbered marker at the start of every paragraph.
NewsArticle article(int paragraphs, const QString &imageUrl = {},
                    const QString &summary = QStringLiteral("default")) {
    NewsArticle::Fields fields;
    fields.id = QStringLiteral("pdf-article-7");
    fields.imageUrl = imageUrl;
    // The packaged name alone puts no picture into the document: the "empty address" row of
    // coverPicture expects 0 images although this field is set.
    fields.coverAsset = QStringLiteral("city.jpg");
    fields.publishedAt = kPublished;
    const auto pick = [&](const QString &fallback) {
        return summary == QLatin1String("default") ? fallback : summary;
    };
    fields.texts = {
        {QStringLiteral("zh-CN"),
         textOf(QStringLiteral("城市天气观察：大人气食堂迎来周末客流"),
                pick(QStringLiteral("今天天气晴朗，市民纷纷外出。")),
                QStringLiteral(
                    "第%1段：今天的天气很好，我们去公园散步，看到很多人在跑步和打太极拳。食堂门口排起了长队，"
                    "大家都在等待新鲜出炉的包子。"),
                paragraphs)},
        {QStringLiteral("en"),
         textOf(
             QStringLiteral("City weather watch: a busy weekend for the canteen"),
             pick(QStringLiteral("Clear skies brought people outdoors.")),
             QStringLiteral("P%1 The quick brown fox jumps over the lazy dog while the city wakes up and the "
                            "canteen opens its doors to a long queue of hungry readers waiting for buns."),
             paragraphs)},
        {QStringLiteral("ja"),
         textOf(QStringLiteral("日本語の記事"), pick(QStringLiteral("要約です。")),
                QStringLiteral("段落%1：今日は天気がいいので公園を散歩しました。"), paragraphs)},
        {QStringLiteral("ko"),
         textOf(QStringLiteral("한국어 기사 제목"), pick(QStringLiteral("요약입니다.")),
                QStringLiteral("문단 %1: 오늘은 날씨가 좋아서 공원을 산책했습니다."), paragraphs)},
        {QStringLiteral("hi"), textOf(QStringLiteral("हिन्दी लेख"), pick(QStringLiteral("सारांश")),
                                      QStringLiteral("अनुच्छेद %1: आज मौसम अच्छा है।"), paragraphs)},
        {QStringLiteral("ru"),
         textOf(QStringLiteral("Русская статья"), pick(QStringLiteral("Краткое содержание.")),
                QStringLiteral("Абзац %1: сегодня хорошая погода."), paragraphs)},
    };
    return NewsArticle(fields);
}

// Makes a translation request with text in a fitting script. rtl is checked first and gives Arabic
// whatever the code is; then Chinese codes and "ja" share one text, and a code without a branch
// gets French. A new language therefore needs its own branch, or its languageName will say French.
TranslationPdfRequest translation(const QString &code, bool rtl, int paragraphs = 2) {
    TranslationPdfRequest request;
    request.articleId = QStringLiteral("pdf-article-7");
    request.languageCode = code;
    request.rtl = rtl;
    request.publishedAt = kPublished;
    if (rtl) {
        request.languageName = QStringLiteral("Arabic");
        request.title = QStringLiteral("عنوان المقال المترجم");
        request.summary = QStringLiteral("ملخص المقال.");
        for (int i = 0; i < paragraphs; ++i)
            request.paragraphs.append(
                QStringLiteral("هذه فقرة مترجمة لاختبار الكتابة من اليمين إلى اليسار."));
    } else if (code.startsWith(QLatin1String("zh")) || code == QLatin1String("ja")) {
        request.languageName = QStringLiteral("Chinese (Traditional)");
        request.title = QStringLiteral("城市天氣觀察");
        request.summary = QStringLiteral("今天天氣晴朗。");
        for (int i = 0; i < paragraphs; ++i)
            request.paragraphs.append(QStringLiteral("第%1段：今天的天氣很好。").arg(i));
    } else if (code == QLatin1String("ko")) {
        request.languageName = QStringLiteral("Korean");
        request.title = QStringLiteral("번역된 기사");
        request.summary = QStringLiteral("요약");
        for (int i = 0; i < paragraphs; ++i)
            request.paragraphs.append(QStringLiteral("번역된 문단입니다."));
    } else if (code == QLatin1String("hi")) {
        request.languageName = QStringLiteral("Hindi");
        request.title = QStringLiteral("अनुवादित लेख");
        request.summary = QStringLiteral("सारांश");
        for (int i = 0; i < paragraphs; ++i)
            request.paragraphs.append(QStringLiteral("आज मौसम अच्छा है।"));
    } else {
        request.languageName = QStringLiteral("French");
        // Parentheses, a backslash and a character outside the BMP: the document information must keep them.
        request.title = QStringLiteral("Article traduit (édition \\ spéciale) 😀");
        request.summary = QStringLiteral("Résumé de l’article.");
        for (int i = 0; i < paragraphs; ++i)
            request.paragraphs.append(QStringLiteral("Un paragraphe traduit, écrit de gauche à droite."));
    }
    return request;
}

// Waits up to 30 seconds for the build. A failure or a timeout gives empty bytes and does not fail
// the test itself, so callers have to check the document. The task has a single owner and is moved
// on to awaitTask().
QByteArray buildOrFail(QCoro::Task<QByteArray> task) {
    TaskOutcome<QByteArray> outcome = awaitTask(std::move(task), 30s);
    if (!outcome.succeeded())
        return {};
    return *outcome.value;
}

// Debug lines printed while a build runs.
QStringList s_messages;
// The handler to pass messages on to. A Qt message handler is a plain function without user data,
// so it can reach this and the list above only as variables outside it.
QtMessageHandler s_previousHandler = nullptr;

// Keeps the debug lines and passes every message on, so QTest's own logging goes on while this
// handler is installed.
void collectMessages(QtMsgType type, const QMessageLogContext &context, const QString &message) {
    if (type == QtDebugMsg)
        s_messages.append(message);
    if (s_previousHandler)
        s_previousHandler(type, context, message);
}

// Embedded font names carry their face ("NotoSerif-Regular", "NanumSquareR"); compare by family prefix.
bool hasFont(const QStringList &fonts, const QString &family) {
    // A prefix also fits longer family names: "NotoSans" would accept
    // "NotoSansDevanagari-Regular". Pass a name long enough to tell the expected fonts apart.
    return std::any_of(fonts.cbegin(), fonts.cend(),
                       [&](const QString &name) { return name.startsWith(family); });
}

int countStartingWith(const QStringList &lines, const QString &prefix) {
    return int(std::count_if(lines.cbegin(), lines.cend(),
                             [&](const QString &line) { return line.startsWith(prefix); }));
}

// Reads a resource compiled into the program, under a path that starts with ":/". A missing one
// gives empty bytes without any message.
QByteArray packaged(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

using BuildCall = std::function<QCoro::Task<QByteArray>()>;
using BuildWithOptions = std::function<QCoro::Task<QByteArray>(PdfBuildOptions)>;

} // namespace

// These types travel through QTest's data tables. The two function types let a row carry a whole
// build call, so one test body serves articles and translations.
Q_DECLARE_METATYPE(FakeReply)
Q_DECLARE_METATYPE(AppLanguage)
Q_DECLARE_METATYPE(BuildCall)
Q_DECLARE_METATYPE(BuildWithOptions)

class TestArticlePdf : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void documentFlowsOverNumberedPages_data();
    void documentFlowsOverNumberedPages();
    void fontFollowsTheLanguage_data();
    void fontFollowsTheLanguage();
    void missingPackagedFontsFallBackToDefaults_data();
    void missingPackagedFontsFallBackToDefaults();
    void systemFontFolderIsRead();
    void coverPicture_data();
    void coverPicture();
    void summaryBoxOnlyForText_data();
    void summaryBoxOnlyForText();
    void directionAlignsTheText_data();
    void directionAlignsTheText();
};

// When a check fails here QTest skips the test functions, so a missing font or tool is reported
// once, with the package that brings it.
void TestArticlePdf::initTestCase() {
    const QFont fallback(kDefaultFamily);
    // QFont keeps the requested name even when no such font is installed; QFontInfo tells which
    // family was really matched.
    QVERIFY2(QFontInfo(fallback).family() == kDefaultFamily,
             "Noto Serif is missing: fonts-noto-core (scripts/setup)");
    // From here on, text without a font of its own is set in this family. It has to happen before
    // the first build.
    QGuiApplication::setFont(fallback);
    // A tool that cannot be started gives -1, so asking for its version is enough to prove that it
    // is there.
    for (const char *tool : {"pdfinfo", "pdftotext", "pdffonts", "pdfimages", "pdftoppm"})
        QVERIFY2(
            runTool(QString::fromLatin1(tool), {QStringLiteral("-v")}).exitCode == 0,
            qPrintable(
                QStringLiteral("%1 is missing: poppler-utils (scripts/setup)").arg(QLatin1String(tool))));
}

void TestArticlePdf::documentFlowsOverNumberedPages_data() {
    QTest::addColumn<AppLanguage>("language");
    QTest::addColumn<QString>("marker"); // paragraph marker with %1 for its number
    QTest::addColumn<QString>("headerName");

    // The header is expected to give the language's name in its own script, not its code.
    QTest::newRow("Chinese") << AppLanguage(AppLanguage::chinese) << QStringLiteral("第%1段")
                             << QStringLiteral("简体中文");
    QTest::newRow("English") << AppLanguage(AppLanguage::english) << QStringLiteral("P%1 ")
                             << QStringLiteral("English");
}

void TestArticlePdf::documentFlowsOverNumberedPages() {
    QFETCH(AppLanguage, language);
    QFETCH(QString, marker);
    QFETCH(QString, headerName);

    // Enough text for the four pages demanded below in either language, and few enough for the
    // three-digit markers.
    constexpr int kParagraphs = 70;
    const NewsArticle story = article(kParagraphs);
    const ArticleText &text = story.textFor(language);
    const PdfFile pdf(buildOrFail(ArticlePdfService::build(story, language)));

    const QHash<QString, QString> info = pdf.info();
    QCOMPARE(info.value(QStringLiteral("!errors")), QString());
    QCOMPARE(info.value(QStringLiteral("Title")), text.title);
    QCOMPARE(info.value(QStringLiteral("Author")), QStringLiteral("TIDRA NEWS"));
    // A4 in points: 210 mm / 25.4 * 72 is about 595.3, and 297 mm gives about 841.9.
    QVERIFY(info.value(QStringLiteral("Page size")).startsWith(QLatin1String("595 x 842")));
    QVERIFY(!info.value(QStringLiteral("CreationDate")).isEmpty());
    const int pages = info.value(QStringLiteral("Pages")).toInt();
    QVERIFY2(pages >= 4, qPrintable(QString::number(pages)));

    for (int page = 1; page <= pages; ++page) {
        const QString pageText = pdf.pageText(page);
        QVERIFY2(pageText.contains(QLatin1String("TIDRA NEWS")), qPrintable(QString::number(page)));
        QVERIFY2(pageText.contains(headerName), qPrintable(QString::number(page)));
        // For page 2 of 5 both "2/5" and "2 / 5" fit. The blank or text end required on either
        // side keeps "12 / 50" from passing as that footer.
        const QRegularExpression footer(QStringLiteral("(^|\\s)%1\\s*/\\s*%2(\\s|$)").arg(page).arg(pages));
        QVERIFY2(footer.match(pageText).hasMatch(),
                 qPrintable(QStringLiteral("page %1: %2").arg(page).arg(pageText.right(80))));
    }

    // Lines may wrap anywhere in a long text: compare with runs of white space made one.
    const QString first = pdf.pageText(1).simplified();
    QVERIFY2(first.contains(text.title), qPrintable(first.left(200)));
    QVERIFY(first.contains(QStringLiteral("TIDRA NEWS · 2025-03-08 09:05")));
    QVERIFY(first.contains(text.summary));
    // The source line with the article's id closes the text, so it is looked for on the last page.
    QVERIFY(pdf.pageText(pages).contains(ArticlePdfService::publicWebDomain() +
                                         QStringLiteral(" · pdf-article-7")));

    // Every paragraph arrives, in order, whole across page breaks.
    const QString all = pdf.allText();
    // Each search begins behind the previous marker: once 007 is found, 008 has to come later. A
    // paragraph that is missing or out of order makes indexOf() return -1.
    qsizetype at = 0;
    for (int i = 0; i < kParagraphs; ++i) {
        const QString expected = marker.arg(i, 3, 10, QLatin1Char('0'));
        const qsizetype found = all.indexOf(expected, at);
        QVERIFY2(found >= 0, qPrintable(expected));
        at = found + expected.size();
    }
}

void TestArticlePdf::fontFollowsTheLanguage_data() {
    QTest::addColumn<BuildCall>("build");
    QTest::addColumn<QString>("font");

    // This lambda hides the file's article() function, so its body writes ::article. Qualified
    // lookup from the global scope also finds names in the anonymous namespace.
    const auto article = [](AppLanguage language) {
        return BuildCall([language] { return ArticlePdfService::build(::article(3), language); });
    };
    // The captures are copies, since the stored call runs after this function has returned.
    const auto translated = [](const QString &code, bool rtl) {
        return BuildCall([code, rtl] { return ArticlePdfService::buildTranslation(translation(code, rtl)); });
    };
    // Several languages share a font: zh-CN, ja and zh-TW are expected in DroidSansFallback, and
    // en, ru, ar and fr in DejaVuSans.
    QTest::newRow("article zh-CN") << article(AppLanguage::chinese) << QStringLiteral("DroidSansFallback");
    QTest::newRow("article ja") << article(AppLanguage::japanese) << QStringLiteral("DroidSansFallback");
    QTest::newRow("article ko") << article(AppLanguage::korean) << QStringLiteral("NanumSquare");
    QTest::newRow("article hi") << article(AppLanguage::hindi) << QStringLiteral("NotoSansDevanagari");
    QTest::newRow("article en") << article(AppLanguage::english) << QStringLiteral("DejaVuSans");
    QTest::newRow("article ru") << article(AppLanguage::russian) << QStringLiteral("DejaVuSans");
    QTest::newRow("translation zh-TW")
        << translated(QStringLiteral("zh-TW"), false) << QStringLiteral("DroidSansFallback");
    QTest::newRow("translation ko") << translated(QStringLiteral("ko"), false)
                                    << QStringLiteral("NanumSquare");
    QTest::newRow("translation hi") << translated(QStringLiteral("hi"), false)
                                    << QStringLiteral("NotoSansDevanagari");
    QTest::newRow("translation ar") << translated(QStringLiteral("ar"), true) << QStringLiteral("DejaVuSans");
    QTest::newRow("translation fr") << translated(QStringLiteral("fr"), false)
                                    << QStringLiteral("DejaVuSans");
}

void TestArticlePdf::fontFollowsTheLanguage() {
    QFETCH(BuildCall, build);
    QFETCH(QString, font);

    const PdfFile pdf(buildOrFail(build()));
    QVERIFY(pdf.pageCount() >= 1);
    const QStringList fonts = pdf.fonts();
    QVERIFY2(hasFont(fonts, font), qPrintable(fonts.join(QLatin1Char(','))));
    // The check above proves that the right font is used somewhere; this one proves that no text
    // fell back to the default font beside it.
    QVERIFY2(!hasFont(fonts, kDefaultFontName), qPrintable(fonts.join(QLatin1Char(','))));
}

void TestArticlePdf::missingPackagedFontsFallBackToDefaults_data() {
    QTest::addColumn<BuildWithOptions>("build");
    QTest::addColumn<int>("errorLines");

    using Build = BuildWithOptions;
    // The bold face asks for the font a second time.
    QTest::newRow("article ja") << Build([](PdfBuildOptions options) {
        return ArticlePdfService::build(article(3), AppLanguage::japanese, options);
    }) << 2;
    QTest::newRow("article zh-CN") << Build([](PdfBuildOptions options) {
        return ArticlePdfService::build(article(3), AppLanguage::chinese, options);
    }) << 2;
    // The Latin fonts stand in for system fonts, whose absence is not reported.
    QTest::newRow("article en") << Build([](PdfBuildOptions options) {
        return ArticlePdfService::build(article(3), AppLanguage::english, options);
    }) << 0;
    // A translation is expected to report one line where the articles above report two. The Arabic
    // one reports its missing font as well, although the English article reports none.
    QTest::newRow("translation zh-TW") << Build([](PdfBuildOptions options) {
        return ArticlePdfService::buildTranslation(translation(QStringLiteral("zh-TW"), false), options);
    }) << 1;
    QTest::newRow("translation ar") << Build([](PdfBuildOptions options) {
        return ArticlePdfService::buildTranslation(translation(QStringLiteral("ar"), true), options);
    }) << 1;
}

void TestArticlePdf::missingPackagedFontsFallBackToDefaults() {
    QFETCH(BuildWithOptions, build);
    QFETCH(int, errorLines);

    // An empty folder takes the place of the packaged assets and the system font folder is unset,
    // so neither source can supply a font.
    QTemporaryDir emptyAssets;
    PdfBuildOptions options;
    options.assetRoot = emptyAssets.path() + QLatin1Char('/');
    options.systemFontDir.reset();

    // The list is shared by all rows. Without clearing it, the second row would count 2 + 2 lines
    // where 2 are expected.
    s_messages.clear();
    s_previousHandler = qInstallMessageHandler(collectMessages);
    const QByteArray bytes = buildOrFail(build(options));
    // The old handler goes back before the first check, because a failing check returns from the
    // function at once and would leave the collecting handler installed.
    qInstallMessageHandler(s_previousHandler);

    QCOMPARE(countStartingWith(s_messages, QStringLiteral("PDF font load error: ")), errorLines);
    const PdfFile pdf(bytes);
    QCOMPARE(pdf.info().value(QStringLiteral("!errors")), QString());
    QVERIFY(pdf.pageCount() >= 1);
    const QStringList fonts = pdf.fonts();
    // Qt still fills glyphs the default font lacks from the system's fonts; the text around them is in the
    // default font, which a document with its language's font never shows.
    QVERIFY2(hasFont(fonts, kDefaultFontName), qPrintable(fonts.join(QLatin1Char(','))));
}

void TestArticlePdf::systemFontFolderIsRead() {
    // A system font folder as Windows has one: "segoeui.ttf" present (here another font under that name),
    // "malgun.ttf" present but empty, "Nirmala.ttf" absent.
    QTemporaryDir folder;
    QFile segoe(folder.filePath(QStringLiteral("segoeui.ttf")));
    QVERIFY(segoe.open(QIODevice::WriteOnly));
    // Also fails when the resource is missing, because packaged() then returns no bytes to write.
    QVERIFY(segoe.write(packaged(QStringLiteral(":/assets/fonts/NanumSquareR.ttf"))) > 0);
    segoe.close();
    QFile malgun(folder.filePath(QStringLiteral("malgun.ttf")));
    QVERIFY(malgun.open(QIODevice::WriteOnly));
    // Opening for writing has already created the file; closing it unwritten leaves it with a size
    // of 0.
    malgun.close();

    PdfBuildOptions options;
    options.systemFontDir = folder.path() + QLatin1Char('/');

    const QStringList english =
        PdfFile(buildOrFail(ArticlePdfService::build(article(2), AppLanguage::english, options))).fonts();
    // The embedded name comes from inside the font file and not from the file's name. NanumSquare
    // in an English document therefore proves that segoeui.ttf was read from this folder; with
    // default options English is set in DejaVuSans.
    QVERIFY2(hasFont(english, QStringLiteral("NanumSquare")), qPrintable(english.join(QLatin1Char(','))));
    QVERIFY2(!hasFont(english, kDefaultFontName), qPrintable(english.join(QLatin1Char(','))));

    // Korean meets the empty file and Hindi the absent one, and both have to end in the default
    // font. With default options the same languages show no trace of it, as
    // fontFollowsTheLanguage() checks.
    for (const AppLanguage language : {AppLanguage(AppLanguage::korean), AppLanguage(AppLanguage::hindi)}) {
        const QStringList fonts =
            PdfFile(buildOrFail(ArticlePdfService::build(article(2), language, options))).fonts();
        QVERIFY2(hasFont(fonts, kDefaultFontName),
                 qPrintable(language.code() + QLatin1Char(':') + fonts.join(QLatin1Char(','))));
    }
}

void TestArticlePdf::coverPicture_data() {
    QTest::addColumn<QString>("url"); // %1: the fake backend's address
    QTest::addColumn<FakeReply>("reply");
    QTest::addColumn<qint64>("maxBytes");
    QTest::addColumn<int>("images");
    QTest::addColumn<int>("requests");

    const QByteArray jpeg = packaged(QStringLiteral(":/assets/images/city.jpg"));
    const QByteArray png = packaged(QStringLiteral(":/assets/images/default-cover.png"));
    // Not without limit, despite the name: it is the default of PdfBuildOptions, so rows that are
    // not about size run with the normal limit.
    const qint64 unlimited = PdfBuildOptions().maxCoverBytes;
    const QString cover = QStringLiteral("%1/media/cover.jpg");

    // The last two numbers are the pictures in the document and the requests at the backend. 0 and
    // 1 means fetched but not used; 0 and 0 means not even asked for.
    QTest::newRow("jpeg over http") << cover << FakeReply::raw(200, jpeg, "image/jpeg") << unlimited << 1
                                    << 1;
    QTest::newRow("png over http") << cover << FakeReply::raw(200, png, "image/png") << unlimited << 1 << 1;
    // The body is a valid JPEG, so the status code alone has to rule it out.
    QTest::newRow("not found") << cover << FakeReply::raw(404, jpeg, "image/jpeg") << unlimited << 0 << 1;
    QTest::newRow("200 with a web page")
        << cover << FakeReply::raw(200, "<html><body>Oops</body></html>", "text/html") << unlimited << 0 << 1;
    // A cover that is a vector document is no picture: only raster formats are decoded from the network.
    QTest::newRow("svg document")
        << cover
        << FakeReply::raw(200,
                          R"(<svg xmlns="http://www.w3.org/2000/svg" width="400" height="300">)"
                          R"(<rect width="400" height="300" fill="red"/></svg>)",
                          "image/svg+xml")
        << unlimited << 0 << 1;
    QTest::newRow("200 with an empty body")
        << cover << FakeReply::raw(200, {}, "image/jpeg") << unlimited << 0 << 1;
    // Half of the file's own size, so the limit is exceeded whatever picture is packaged.
    QTest::newRow("larger than allowed")
        << cover << FakeReply::raw(200, jpeg, "image/jpeg") << qint64(jpeg.size() / 2) << 0 << 1;
    // The delay of 1500 ms is well beyond the time limit of 400 ms that the test sets.
    QTest::newRow("slower than the time limit")
        << cover << FakeReply::raw(200, jpeg, "image/jpeg").withDelay(1500ms) << unlimited << 0 << 1;
    // From this row on the address is not an http one, and the backend must not be asked at all.
    QTest::newRow("packaged picture name")
        << QStringLiteral("city.jpg") << FakeReply::raw(200, jpeg, "image/jpeg") << unlimited << 0 << 0;
    QTest::newRow("empty address") << QString() << FakeReply::raw(200, jpeg, "image/jpeg") << unlimited << 0
                                   << 0;
    QTest::newRow("file address") << QStringLiteral("file:///etc/hostname")
                                  << FakeReply::raw(200, jpeg, "image/jpeg") << unlimited << 0 << 0;
    // The address carries a complete PNG, so 0 images shows that this kind of address is turned
    // down, not that its content was unreadable.
    QTest::newRow("data address") << QStringLiteral("data:image/png;base64,") +
                                         QString::fromLatin1(png.toBase64())
                                  << FakeReply::raw(200, jpeg, "image/jpeg") << unlimited << 0 << 0;
}

void TestArticlePdf::coverPicture() {
    QFETCH(QString, url);
    QFETCH(FakeReply, reply);
    QFETCH(qint64, maxBytes);
    QFETCH(int, images);
    QFETCH(int, requests);

    FakeBackend backend;
    // The route exists in every row, so a request that should not be made would be answered and
    // counted.
    backend.route("GET", "/media/cover.jpg", reply);
    PdfBuildOptions options;
    options.coverTimeLimit = 400ms;
    options.maxCoverBytes = maxBytes;
    // Only addresses with a place marker are filled in. QString::arg() prints a warning when there
    // is none, and the other addresses have to reach the service unchanged.
    const QString address = url.contains(QLatin1String("%1")) ? url.arg(backend.baseUrl()) : url;

    QElapsedTimer clock;
    clock.start();
    const PdfFile pdf(
        buildOrFail(ArticlePdfService::build(article(3, address), AppLanguage::english, options)));
    // Below the slow reply's 1500 ms, so that row passes only if the build gave up on the cover
    // and went on without it. The time includes writing the file.
    QVERIFY2(clock.elapsed() < 1400, qPrintable(QString::number(clock.elapsed())));

    QCOMPARE(pdf.info().value(QStringLiteral("!errors")), QString());
    QCOMPARE(pdf.imageCount(), images);
    QCOMPARE(backend.requests().size(), requests);
    // The cover takes space on the first page, but no text is lost either way.
    QVERIFY(pdf.allText().contains(QStringLiteral("P002 ")));
}

void TestArticlePdf::summaryBoxOnlyForText_data() {
    QTest::addColumn<QString>("summary");
    QTest::addColumn<bool>("box");

    QTest::newRow("text") << QStringLiteral("Clear skies brought people outdoors.") << true;
    QTest::newRow("blanks only") << QStringLiteral("  \t \n ") << false;
    QTest::newRow("empty") << QString() << false;
}

void TestArticlePdf::summaryBoxOnlyForText() {
    QFETCH(QString, summary);
    QFETCH(bool, box);

    const PdfFile pdf(buildOrFail(ArticlePdfService::build(article(2, {}, summary), AppLanguage::english)));
    // At 72 dpi one pixel is one point, which makes the page about 595 by 842 pixels.
    const QImage page = pdf.renderPage(1, 72);
    QVERIFY(!page.isNull());
    // With margins of 42 points the text area is about 511 pixels wide, so ten full rows of
    // shading (5110 pixels) already pass the threshold of 5000 used below.
    int shaded = 0;
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x) {
            // The box is recognised by its exact fill colour. Letters and smoothed edges inside it
            // do not count, which the threshold leaves room for.
            if (page.pixel(x, y) == qRgb(245, 245, 245))
                ++shaded;
        }
    }
    // The box is at least a full-width band around one line of text.
    QCOMPARE(shaded > 5000, box);
}

void TestArticlePdf::directionAlignsTheText_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("rtl");

    QTest::newRow("Arabic, right to left") << QStringLiteral("ar") << true;
    QTest::newRow("French, left to right") << QStringLiteral("fr") << false;
}

void TestArticlePdf::directionAlignsTheText() {
    QFETCH(QString, code);
    QFETCH(bool, rtl);

    const TranslationPdfRequest request = translation(code, rtl);
    const PdfFile pdf(buildOrFail(ArticlePdfService::buildTranslation(request)));
    const QHash<QString, QString> info = pdf.info();
    QCOMPARE(info.value(QStringLiteral("!errors")), QString());
    QCOMPARE(info.value(QStringLiteral("Title")), request.title);
    QCOMPARE(info.value(QStringLiteral("Author")), QStringLiteral("TIDRA NEWS"));
    // With a single page, words(1) below covers the whole document.
    QCOMPARE(info.value(QStringLiteral("Pages")), QStringLiteral("1"));

    // The Latin lines of the body (byline, source line) sit against the start edge: the right one for a
    // right-to-left target, the left one otherwise. The header keeps its brand on the left.
    constexpr double kLeftEdge = 42.0;
    // 595.2756 is the A4 width, 210 / 25.4 * 72. Less the margin of 42, the right edge lies at
    // 553.2756.
    constexpr double kRightEdge = 595.2756 - 42.0;
    const QList<PdfFile::Word> words = pdf.words(1);
    // Gives the box around the whole line that contains needle. The first pass takes the bottom
    // edge of the last word containing it, and the second unites all words whose bottom edge is
    // less than 1 point away. If no word contains it, the rectangle stays null, which the checks
    // below catch.
    const auto lineOf = [&](const QString &needle) {
        QRectF line;
        std::optional<double> baseline;
        for (const PdfFile::Word &word : words) {
            if (word.text.contains(needle))
                baseline = word.box.bottom();
        }
        for (const PdfFile::Word &word : words) {
            if (baseline && std::abs(word.box.bottom() - *baseline) < 1.0)
                line = line.isNull() ? word.box : line.united(word.box);
        }
        return line;
    };
    const QRectF source = lineOf(ArticlePdfService::publicWebDomain());
    const QRectF byline = lineOf(QStringLiteral("2025-03-08"));
    QVERIFY(!source.isNull());
    QVERIFY(!byline.isNull());
    // Two conditions for each line: it touches the start margin within 2 points, and its other end
    // stays on the same side of 300, close to the page's middle at 298. A line stretched over the
    // full width would meet the first but not the second.
    for (const QRectF &line : {source, byline}) {
        if (rtl) {
            QVERIFY2(std::abs(line.right() - kRightEdge) < 2.0, qPrintable(QString::number(line.right())));
            QVERIFY2(line.left() > 300, qPrintable(QString::number(line.left())));
        } else {
            QVERIFY2(std::abs(line.left() - kLeftEdge) < 2.0, qPrintable(QString::number(line.left())));
            QVERIFY2(line.right() < 300, qPrintable(QString::number(line.right())));
        }
    }
    // The header row: the brand on the left, the language's name on the right, in either direction.
    std::optional<QRectF> brand, name;
    for (const PdfFile::Word &word : words) {
        // Leaves the header row: words whose top is more than 62 points (42 + 20) down the page
        // belong to the body. The horizontal margin serves as a vertical measure here.
        if (word.box.top() > kLeftEdge + 20)
            continue;
        // The tool lists words one by one, so the brand comes as two boxes. The first one has the
        // left edge that is checked.
        if (word.text == QLatin1String("TIDRA"))
            brand = word.box;
        // Works because Arabic and French are single words; a name such as "Chinese (Traditional)"
        // would arrive in two boxes and match neither.
        if (word.text == request.languageName)
            name = word.box;
    }
    // Both must have been found before the pointer-like access below, which is undefined on an
    // empty optional.
    QVERIFY(brand && name);
    QVERIFY2(std::abs(brand->left() - kLeftEdge) < 2.0, qPrintable(QString::number(brand->left())));
    QVERIFY2(std::abs(name->right() - kRightEdge) < 2.0, qPrintable(QString::number(name->right())));
}

// The QGuiApplication has to exist before initTestCase() uses fonts and until qExec() returns.
// Locals are destroyed in reverse order, so the test object goes first. The result of qExec()
// becomes the exit code, which is not 0 after a failed test.
int main(int argc, char **argv) {
    QGuiApplication app(argc, argv);
    TestArticlePdf test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_article_pdf.moc"
