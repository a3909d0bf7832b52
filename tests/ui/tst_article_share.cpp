// Sharing, saving as PDF and printing an article: the suggested file name, the action labels, where the
// bytes go, what the reader is told, the print commands and their fallback, and the share sheet.

#include "features/article/article_share.h"

#include "core/l10n/l10n.h"
#include "core/widgets/image_loader.h"
#include "core/widgets/overlay_host.h"
#include "core/widgets/theme_controller.h"
#include "support/app_state_harness.h"
#include "support/screen_fixture.h"

#include <QCoro/QCoroTimer>

#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <memory>
#include <stdexcept>

namespace {

// Only an English text is filled in, whatever language a case runs in. The Chinese export row
// therefore still expects a file name taken from the English title. The default source is a plain
// web address, so a case that doesn't care about the source gets a valid one.
NewsArticle makeArticle(const QString &title, const QString &id = QStringLiteral("a1"),
                        const QString &sourceUrl = QStringLiteral("https://example.com/story"))
{
    NewsArticle::Fields fields;
    fields.id = id;
    fields.category = NewsCategory::tech;
    fields.publishedAt = AppStateHarness::kNow;
    fields.sourceUrl = sourceUrl;
    fields.texts = {{QStringLiteral("en"), ArticleText{title, std::nullopt, QStringLiteral("Summary"),
                                                       {QStringLiteral("Body.")}, {}}}};
    return NewsArticle(std::move(fields));
}

// A missing or unreadable file reads as empty bytes, the same as an empty file. A caller that must
// tell these apart also has to look at the folder, as exportPdf() does with its listing.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A short write counts as failure, so a case can't go on with a half-written fixture. Existing
// contents are cut off first.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// The environment of the operations under test, put back as it was when the case ends.
struct EnvironmentGuard {
    // The whole environment is copied, so a case may replace any hook without listing what to
    // restore. The restore sits in the destructor because a failing QVERIFY or QCOMPARE returns
    // from the middle of a case. Create the guard before the first change, or it saves the changed
    // hooks.
    EnvironmentGuard() : saved(articleShareEnvironment()) {}
    ~EnvironmentGuard() { articleShareEnvironment() = saved; }
    ArticleShareEnvironment saved;
};

const QByteArray kPdf("%PDF-1.4 test document");

// A window with an overlay host, shown, and a screen in it that the operations get as their context.
struct Screen {
    // The inner widget is a child of the window's frame, which deletes it. The window member must
    // therefore outlive each use of the pointer.
    explicit Screen(const AppState &state) : window(state)
    {
        screen = new QWidget(&window.frame);
        window.row->addWidget(screen);
        window.addOverlays();
        window.frame.resize(900, 700);
        window.frame.show();
    }
    // Returns an empty string when no notice is on show, so comparing with "" states that the
    // reader was told nothing. Text left over from a notice that has gone is not reported.
    QString notice() const { return window.host->isNoticeShown() ? window.host->noticeText() : QString(); }

    uitest::ShellWindow window;
    QWidget *screen = nullptr;
};

} // namespace

// Qt Test calls the private slots in the order they are declared, and a slot ending in _data
// supplies the rows for the slot named before the suffix. The cases share one process, so changes
// to the share environment and the clipboard carry over unless a case resets them.
class TestArticleShare : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void fileName_data();
    void fileName();
    void actionLabels_data();
    void actionLabels();
    void everyLanguageHasEveryLabel();
    void exportPdf_data();
    void exportPdf();
    void exportWithTheRealDocument();
    void noNoticeOnceTheScreenIsGone();
    void print_data();
    void print();
    void printFilesAreNewEachTime();
    void leftoverPrintFilesGoAtTheNextStart();
    void commandRunner_data();
    void commandRunner();
    void printFileNamesCountMicroseconds();
    void openSource_data();
    void openSource();
    void shareSheetCopiesTheLink();
    void shareSheetOpensTheSource();
    void screenshots_data();
    void screenshots();

private:
    // Held by the test object so that the loader made in initTestCase() lives through all the
    // cases.
    std::unique_ptr<ImageLoader> m_loader;
};

void TestArticleShare::initTestCase()
{
    m_loader = uitest::prepareScreenTests();
}

void TestArticleShare::fileName_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("expected");
    // 79 letters and one blank make exactly 80 characters, so the blank is the last one inside the
    // limit.
    const QString eighty = QString(79, QLatin1Char('x')) + QLatin1Char(' ');
    QTest::newRow("separators and colon") << QStringLiteral("A/B: X?") << "a1" << QStringLiteral("A_B_ X_");
    QTest::newRow("runs become one") << QStringLiteral("a\\/:*b") << "a1" << QStringLiteral("a_b");
    // Nothing but blanks and refused characters leaves no usable title, so the name is built from
    // the article id instead of being a lone underscore.
    QTest::newRow("only refused and blanks") << QStringLiteral(" /:* ? ") << "a77" << QStringLiteral("TidraNews-a77");
    QTest::newRow("blank title") << QStringLiteral("   ") << "a8" << QStringLiteral("TidraNews-a8");
    // The id needs the same cleaning as a title once it goes into the name: "../../x" has to come
    // out without a slash and without a double dot.
    QTest::newRow("id with a path in it") << QStringLiteral("") << "../../x" << QStringLiteral("TidraNews-_._x");
    // The title has 79 + 1 + 20 = 100 characters. Cutting at 80 leaves the blank at the end, and
    // trimming it gives 79, so the trim has to come after the cut.
    QTest::newRow("100 characters, blank at 80") << eighty + QString(20, QLatin1Char('y')) << "a1"
                                                 << QString(79, QLatin1Char('x'));
    QTest::newRow("exactly 80") << QString(80, QLatin1Char('z')) << "a1" << QString(80, QLatin1Char('z'));
    // The emoji takes two UTF-16 units, at indexes 79 and 80. A plain cut after 80 units would
    // keep only its first half, which is not valid text, so the whole character has to go and 79
    // letters remain.
    QTest::newRow("surrogate pair at the cut")
        << QString(79, QLatin1Char('x')) + QString::fromUtf8("\xF0\x9F\x98\x80") + QStringLiteral("tail") << "a1"
        << QString(79, QLatin1Char('x'));
    QTest::newRow("dot runs and leading dots") << QStringLiteral("../..\\etc/passwd") << "a1"
                                               << QStringLiteral("_._etc_passwd");
    // With the extension added, even one dot left at the end would give "Breaking..pdf", which the
    // double-dot check in fileName() rejects.
    QTest::newRow("trailing dots") << QStringLiteral("Breaking...") << "a1" << QStringLiteral("Breaking");
    QTest::newRow("line breaks") << QStringLiteral("One\r\nTwo") << "a1" << QStringLiteral("One_Two");
    // The two control characters are treated differently: the tab counts as white space and
    // becomes a blank, while the NUL becomes an underscore.
    QTest::newRow("tab and NUL") << QStringLiteral("a\tb") + QChar(0) + QStringLiteral("c") << "a1"
                                 << QStringLiteral("a b_c");
    // U+202E makes the text after it display from right to left, so "fdp.exe" would be shown as
    // "exe.pdf" and hide the real ending. Replacing the character keeps the order visible.
    QTest::newRow("direction override") << QStringLiteral("abc") + QChar(0x202E) + QStringLiteral("fdp.exe") << "a1"
                                        << QStringLiteral("abc_fdp.exe");
    // The colon here is the full-width one, a different character from the ASCII colon that is
    // refused, so the title passes unchanged.
    QTest::newRow("Chinese kept") << QStringLiteral("今日新闻：科技") << "a1" << QStringLiteral("今日新闻：科技");
}

void TestArticleShare::fileName()
{
    QFETCH(QString, title);
    QFETCH(QString, id);
    QFETCH(QString, expected);
    const QString name = articlePdfFileName(makeArticle(title, id), AppLanguage::english);
    QCOMPARE(name, expected);
    // The limit of 80 applies to names made from a title. Fallback names, recognised by their
    // prefix, are exempt because the id decides their length.
    QVERIFY(name.size() <= 80 || name.startsWith(QStringLiteral("TidraNews-")));
    // The extension is appended before the search, because a single dot at the end of the name
    // only turns into ".." once ".pdf" follows it.
    for (const QString &bad : {QStringLiteral("/"), QStringLiteral("\\"), QStringLiteral("..")})
        QVERIFY2(!(name + QStringLiteral(".pdf")).contains(bad), qPrintable(name));
    for (QChar c : name)
        QVERIFY(c.category() != QChar::Other_Control);
}

void TestArticleShare::actionLabels_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    QTest::newRow("hi pdf") << "hi" << "exportPdf" << QStringLiteral("PDF निर्यात करें");
    QTest::newRow("fr print apostrophe") << "fr" << "print" << QStringLiteral("Imprimer l’article");
    QTest::newRow("zh error") << "zh-CN" << "printError" << QStringLiteral("打印失败");
    QTest::newRow("ja saved") << "ja" << "pdfExported" << QStringLiteral("PDF を保存しました");
    // A code without a row of its own, and an empty code in the row below, get the English label
    // and not an empty string.
    QTest::newRow("no row: English") << "ar" << "exportPdf" << QStringLiteral("Export PDF");
    QTest::newRow("no code: English") << "" << "pdfError" << QStringLiteral("PDF export failed");
}

void TestArticleShare::actionLabels()
{
    QFETCH(QString, code);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    QCOMPARE(articleActionLabel(code, key), expected);
}

void TestArticleShare::everyLanguageHasEveryLabel()
{
    const QStringList keys = {QStringLiteral("print"), QStringLiteral("exportPdf"), QStringLiteral("pdfExported"),
                              QStringLiteral("pdfError"), QStringLiteral("printError")};
    for (AppLanguage language : AppLanguage::values()) {
        for (const QString &key : keys) {
            // Because an unknown language falls back to English, a missing row gives non-empty
            // text and passes the first check. The comparison with English below catches it. It
            // also means that a translation spelled exactly like the English label fails this
            // case.
            const QString text = articleActionLabel(language, key);
            QVERIFY2(!text.isEmpty(), qPrintable(language.code() + QLatin1Char(' ') + key));
            // A row copied from English by mistake would pass the check above.
            if (language != AppLanguage::english)
                QVERIFY2(text != articleActionLabel(AppLanguage::english, key),
                         qPrintable(language.code() + QLatin1Char(' ') + key));
        }
    }
}

void TestArticleShare::exportPdf_data()
{
    // Where the reader chooses, relative to a fresh folder ("" cancels; "<abs>" an absolute path).
    QTest::addColumn<QString>("choice");
    QTest::addColumn<bool>("buildFails");
    QTest::addColumn<bool>("existing");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("notice");
    QTest::addColumn<bool>("written");
    QTest::newRow("saved") << "out.pdf" << false << false << "en" << "PDF saved" << true;
    QTest::newRow("replaces an existing file") << "out.pdf" << false << true << "en" << "PDF saved" << true;
    QTest::newRow("saved, Chinese") << "out.pdf" << false << false << "zh-CN" << QStringLiteral("PDF 已保存") << true;
    QTest::newRow("cancelled") << "" << false << false << "en" << "" << false;
    QTest::newRow("build fails") << "out.pdf" << true << false << "en" << "PDF export failed: no fonts" << false;
    QTest::newRow("folder missing") << "missing/out.pdf" << false << false << "en" << "PDF export failed: *"
                                    << false;
    // "." resolves to the temporary folder itself, which exists but can't be written as a file. A
    // star at the end of a notice means that only the text before it is compared, as the reason
    // comes from the system and its wording can differ.
    QTest::newRow("a folder chosen") << "." << false << false << "en" << "PDF export failed: *" << false;
    // The "rel:" mark is removed by exportPdf(), which leaves "out.pdf" as the selector's answer.
    // Such a path would depend on the current directory, so it is refused with a message of its
    // own.
    QTest::newRow("relative path") << "rel:out.pdf" << false << false << "en"
                                   << "PDF export failed: The chosen location is not a full path" << false;
}

void TestArticleShare::exportPdf()
{
    QFETCH(QString, choice);
    QFETCH(bool, buildFails);
    QFETCH(bool, existing);
    QFETCH(QString, language);
    QFETCH(QString, notice);
    QFETCH(bool, written);

    EnvironmentGuard guard;
    // The co_return makes this lambda a coroutine, so the throw is stored in the task and surfaces
    // where the task is awaited, not at the call. The captured flag lives in the closure held by
    // the environment, so the hook must stay in place until the export is done.
    articleShareEnvironment().buildPdf = [buildFails](NewsArticle, AppLanguage) -> QCoro::Task<QByteArray> {
        if (buildFails)
            throw std::runtime_error("no fonts");
        co_return kPdf;
    };
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString target = dir.filePath(QStringLiteral("out.pdf"));
    if (existing)
        QVERIFY(writeFile(target, "old contents"));

    AppStateHarness harness;
    harness.writeIni("[General]\nsettings.language=" + language.toLatin1() + "\n");
    // No value stands for a cancelled dialog. "rel:" is four characters long, so "rel:out.pdf"
    // becomes "out.pdf", and other choices are placed under the temporary folder, which makes them
    // absolute.
    if (choice.isEmpty())
        harness.platform.fileSelector->answer = std::nullopt;
    else if (choice.startsWith(QStringLiteral("rel:")))
        harness.platform.fileSelector->answer = choice.mid(4);
    else
        harness.platform.fileSelector->answer = dir.filePath(choice);
    AppState &state = harness.load();
    QVERIFY(harness.drain());
    Screen screen(state);

    // The call returns without giving a result, and the work may still be pending. The drain after
    // it lets the export finish before the notice and the files are looked at.
    exportArticlePdf(screen.screen, state, makeArticle(QStringLiteral("A/B: X?")));
    QVERIFY(harness.drain());

    // The shown text must be longer than the pattern including its star. "PDF export failed: *"
    // has 20 characters, so at least 21 are needed: the 19 of the fixed part and two or more of a
    // reason. A bare prefix without a reason fails.
    if (notice.endsWith(QLatin1Char('*')))
        QVERIFY2(screen.notice().startsWith(notice.chopped(1)) && screen.notice().size() > notice.size(),
                 qPrintable(screen.notice()));
    else
        QCOMPARE(screen.notice(), notice);
    // The document is built before the reader is asked for a place, so a failed build means that
    // the dialog never opened and no name was suggested. A cancelled dialog did open, so its row
    // still expects the name.
    QCOMPARE(harness.platform.fileSelector->suggestedNames,
             buildFails ? QStringList() : QStringList{QStringLiteral("A_B_ X_.pdf")});
    QCOMPARE(readFile(target), written ? kPdf : existing ? QByteArray("old contents") : QByteArray());
    // Nothing but the chosen file is ever left in the folder (no temporary copies, nothing beside it).
    const QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    QCOMPARE(left, (written || existing) ? QStringList{QStringLiteral("out.pdf")} : QStringList());
    // Guards the relative-path row: resolving "out.pdf" against the current directory would put
    // the file here, outside the folder listed above. An out.pdf already lying in that directory
    // also makes this fail.
    QVERIFY(!QFile::exists(QDir::current().filePath(QStringLiteral("out.pdf"))));
}

// No hook is replaced, so the default builder lays out the article and no guard is needed. Only
// the "%PDF" signature is checked, because the rest of the bytes belongs to the PDF writer. The
// drain gets a limit of its own for the real work.
void TestArticleShare::exportWithTheRealDocument()
{
    QTemporaryDir dir;
    AppStateHarness harness;
    harness.writeIni("[General]\nsettings.language=en\n");
    harness.platform.fileSelector->answer = dir.filePath(QStringLiteral("real.pdf"));
    AppState &state = harness.load();
    QVERIFY(harness.drain());
    Screen screen(state);

    exportArticlePdf(screen.screen, state, makeArticle(QStringLiteral("A real document")));
    QVERIFY(harness.drain(30000));
    QCOMPARE(screen.notice(), QStringLiteral("PDF saved"));
    QVERIFY(readFile(dir.filePath(QStringLiteral("real.pdf"))).startsWith("%PDF"));
}

void TestArticleShare::noNoticeOnceTheScreenIsGone()
{
    EnvironmentGuard guard;
    // The document takes a moment, as a real one does, so the screen can go meanwhile.
    articleShareEnvironment().buildPdf = [](NewsArticle, AppLanguage) -> QCoro::Task<QByteArray> {
        co_await QCoro::sleepFor(std::chrono::milliseconds(30));
        co_return kPdf;
    };
    QTemporaryDir dir;
    AppStateHarness harness;
    harness.platform.fileSelector->answer = dir.filePath(QStringLiteral("gone.pdf"));
    AppState &state = harness.load();
    QVERIFY(harness.drain());
    Screen screen(state);
    // A separate child is deleted, not the fixture's own screen, so the window and its overlay
    // host survive and can still be asked for a notice.
    auto *doomed = new QWidget(screen.screen);
    doomed->show();

    exportArticlePdf(doomed, state, makeArticle(QStringLiteral("Gone")));
    // The builder is still in its 30 ms sleep here, so the export resumes after its screen has
    // been destroyed. It must not touch the widget through a plain pointer after that wait.
    delete doomed;
    QVERIFY(harness.drain());
    QCOMPARE(screen.notice(), QString());
    // The reader chose the place: the file is still written.
    QCOMPARE(readFile(dir.filePath(QStringLiteral("gone.pdf"))), kPdf);

    // A hidden screen (another reader tab in front) is not told either.
    screen.screen->hide();
    printArticle(screen.screen, state, makeArticle(QStringLiteral("Hidden")));
    QVERIFY(harness.drain());
    QCOMPARE(screen.notice(), QString());
}

void TestArticleShare::print_data()
{
    // Exit codes scripted for the print and the open command: a number, "none" (no such command),
    // "slow" (runs past the limit).
    QTest::addColumn<QString>("printAnswer");
    QTest::addColumn<QString>("openAnswer");
    QTest::addColumn<QStringList>("ran");
    QTest::addColumn<QString>("notice");
    QTest::newRow("printed") << "0" << "0" << QStringList{"print"} << "";
    QTest::newRow("print fails, opened") << "1" << "0" << QStringList{"print", "open"}
                                         << "No printer found. The PDF has been opened for manual printing.";
    // "none" means that no command exists at all, so only "open" appears in the list of what ran.
    // The reader gets the same notice as when a print command ran and failed.
    QTest::newRow("no printer, opened") << "none" << "0" << QStringList{"open"}
                                        << "No printer found. The PDF has been opened for manual printing.";
    QTest::newRow("neither") << "1" << "2" << QStringList{"print", "open"}
                             << "Printing failed: Windows print handler is unavailable";
    QTest::newRow("nothing to run") << "none" << "none" << QStringList{}
                                    << "Printing failed: Windows print handler is unavailable";
    // A timeout is not treated like a failing exit code: after code 1 the open command is tried,
    // but after a timeout the operation ends with the error and "open" is not run, although it
    // would have answered 0.
    QTest::newRow("print too slow") << "slow" << "0" << QStringList{"print"} << "Printing failed: too slow";
    QTest::newRow("open too slow") << "1" << "slow" << QStringList{"print", "open"} << "Printing failed: too slow";
}

void TestArticleShare::print()
{
    QFETCH(QString, printAnswer);
    QFETCH(QString, openAnswer);
    QFETCH(QStringList, ran);
    QFETCH(QString, notice);

    EnvironmentGuard guard;
    QTemporaryDir dir;
    ArticleShareEnvironment &env = articleShareEnvironment();
    env.buildPdf = [](NewsArticle, AppLanguage) -> QCoro::Task<QByteArray> { co_return kPdf; };
    env.tempFolder = dir.path();
    // A fixed clock makes the file name predictable, as the reading goes into it unchanged:
    // 1735600000123456 gives TidraNews-print-1735600000123456.pdf.
    env.nowMicros = [] { return qint64(1735600000123456); };
    const QString expectedPath = dir.filePath(QStringLiteral("TidraNews-print-1735600000123456.pdf"));
    QStringList calls;
    QStringList paths;
    // Builds the hook for either command. The scripted answer travels as the first argument and
    // the path as the second, so the one fake runner below can tell what to return. Both strings
    // are captured by value because the returned lambda outlives this call.
    auto command = [](const QString &answer, const QString &name) {
        return [answer, name](const QString &path) -> std::optional<ShareCommand> {
            if (answer == QLatin1String("none"))
                return std::nullopt;
            return ShareCommand{name, {answer, path}};
        };
    };
    env.printCommand = command(printAnswer, QStringLiteral("print"));
    env.openCommand = command(openAnswer, QStringLiteral("open"));
    env.runCommand = [&calls, &paths](ShareCommand c, std::chrono::milliseconds limit) -> QCoro::Task<int> {
        calls.append(c.program);
        paths.append(c.arguments.value(1));
        // The document is complete before any command sees it.
        if (readFile(c.arguments.value(1)) != kPdf)
            co_return 99;
        if (limit != std::chrono::milliseconds(20000))
            co_return 98;
        // The exception goes into the returned task, as it does with the real runner when its
        // limit passes, so no second has to be waited for in this case.
        if (c.arguments.value(0) == QLatin1String("slow"))
            throw std::runtime_error("too slow");
        co_return c.arguments.value(0).toInt();
    };

    AppStateHarness harness;
    harness.writeIni("[General]\nsettings.language=en\n");
    AppState &state = harness.load();
    QVERIFY(harness.drain());
    Screen screen(state);

    printArticle(screen.screen, state, makeArticle(QStringLiteral("Print me")));
    QVERIFY(harness.drain());
    QCOMPARE(calls, ran);
    for (const QString &path : paths)
        QCOMPARE(path, expectedPath);
    QCOMPARE(screen.notice(), notice);
#ifdef Q_OS_WIN
    const bool handedOver = false; // the shell's print handler reads the file after the command has ended
#else
    // Both conditions are needed. In the "print too slow" row only "print" ran as well, but it
    // ended with a notice, so the job was not taken over and the file has to stay.
    const bool handedOver = ran == QStringList{QStringLiteral("print")} && notice.isEmpty();
#endif
    // Once the spooler has it, the file goes; otherwise it stays for the application that shows it (or
    // the next start), readable by the reader alone.
    QCOMPARE(QFileInfo::exists(expectedPath), !handedOver);
    if (!handedOver) {
        QCOMPARE(readFile(expectedPath), kPdf);
        // The User bits describe what the current user may do and can be reported beside the Owner
        // bits, so they are masked out. What remains must be owner read and write alone; a group
        // or other bit makes the comparison fail.
        QCOMPARE(QFile::permissions(expectedPath) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
}

void TestArticleShare::printFilesAreNewEachTime()
{
    EnvironmentGuard guard;
    QTemporaryDir dir;
    ArticleShareEnvironment &env = articleShareEnvironment();
    env.buildPdf = [](NewsArticle, AppLanguage) -> QCoro::Task<QByteArray> { co_return kPdf; };
    env.tempFolder = dir.path();
    qint64 micros = 100;
    // The clock reads a local by reference, so the case can step it by hand between two prints.
    env.nowMicros = [&micros] { return micros; };
    env.printCommand = [](const QString &path) { return std::optional<ShareCommand>(ShareCommand{"p", {path}}); };
    int runs = 0;
    QStringList handed;
    env.runCommand = [&runs, &handed](ShareCommand command, std::chrono::milliseconds) -> QCoro::Task<int> {
        ++runs;
        handed.append(QFileInfo(command.arguments.value(0)).fileName());
        co_return 0;
    };

    AppStateHarness harness;
    harness.writeIni("[General]\nsettings.language=de\n");
    AppState &state = harness.load();
    QVERIFY(harness.drain());
    Screen screen(state);
    const NewsArticle article = makeArticle(QStringLiteral("Twice"));

    printArticle(screen.screen, state, article);
    // The clock moves on before anything is drained. The first file is still expected to be number
    // 100, so printArticle() must read the clock during the call itself; a reading taken later
    // would give 101 for both.
    micros = 101;
    printArticle(screen.screen, state, article);
    QVERIFY(harness.drain());
    QCOMPARE(runs, 2);
    QCOMPARE(handed,
             (QStringList{QStringLiteral("TidraNews-print-100.pdf"), QStringLiteral("TidraNews-print-101.pdf")}));
#ifndef Q_OS_WIN
    // Both printed: the spooler took them, none is left behind.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());
#endif

    // A file or link already under the next name is never written through.
    const QString victim = dir.filePath(QStringLiteral("victim.txt"));
    QVERIFY(writeFile(victim, "keep me"));
    micros = 102;
    QVERIFY(QFile::link(victim, dir.filePath(QStringLiteral("TidraNews-print-102.pdf"))));
    // The name for reading 102 is already taken by the link. The print has to fail when it creates
    // its file, before a command is run, so the count stays at 2 and the link's target keeps its
    // text.
    printArticle(screen.screen, state, article);
    QVERIFY(harness.drain());
    QCOMPARE(runs, 2);
    QCOMPARE(readFile(victim), QByteArray("keep me"));
    QVERIFY2(screen.notice().startsWith(QStringLiteral("Drucken fehlgeschlagen: ")), qPrintable(screen.notice()));
}

void TestArticleShare::leftoverPrintFilesGoAtTheNextStart()
{
    EnvironmentGuard guard;
    QTemporaryDir dir;
    // The sweep works on this folder, so it must be redirected before the call, or the case would
    // delete print files from the default one. Only names of the print-file form go; notes.txt
    // shows that other files are left alone.
    articleShareEnvironment().tempFolder = dir.path();
    QVERIFY(writeFile(dir.filePath(QStringLiteral("TidraNews-print-1.pdf")), kPdf));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("notes.txt")), "mine"));
    removeLeftoverPrintFiles();
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("notes.txt")});
}

void TestArticleShare::commandRunner_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("limitMs");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("timesOut");
    QTest::newRow("success") << "sh" << QStringList{"-c", "exit 0"} << 5000 << 0 << false;
    QTest::newRow("failure code") << "sh" << QStringList{"-c", "exit 3"} << 5000 << 3 << false;
    // With sh -c the first word after the script becomes $0 and the next one $1, so "x" is a
    // filler and "a b&c" is tested. Code 7 comes back only if the blank and the ampersand arrived
    // in one piece; otherwise the failed test gives 1.
    QTest::newRow("arguments stay whole") << "sh" << QStringList{"-c", "[ \"$1\" = 'a b&c' ] && exit 7", "x", "a b&c"}
                                          << 5000 << 7 << false;
    // A program that can't be started is reported as code -1, not as an exception. The exception
    // is kept for the time limit, so callers can go on to a fallback.
    QTest::newRow("cannot start") << "/nonexistent/tidranews-print" << QStringList{} << 5000 << -1 << false;
    // The exit code in this row is a filler: commandRunner() skips that comparison when a timeout
    // is expected.
    QTest::newRow("killed after the limit") << "sleep" << QStringList{"10"} << 300 << 0 << true;
}

void TestArticleShare::commandRunner()
{
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(int, limitMs);
    QFETCH(int, exitCode);
    QFETCH(bool, timesOut);

    // The default runner is copied out and called directly, so this case starts real processes and
    // leaves the shared environment unchanged.
    auto run = ArticleShareEnvironment::defaults().runCommand;
    QElapsedTimer timer;
    timer.start();
    bool threw = false;
    std::optional<int> code;
    const ShareCommand command{program, arguments};
    // The coroutine reaches its captures through this closure, so the lambda is kept in a named
    // variable until awaitDone() returns. Calling a temporary lambda would leave the coroutine
    // with dangling captures once it was suspended.
    auto task = [&]() -> QCoro::Task<void> {
        try {
            code = co_await run(command, std::chrono::milliseconds(limitMs));
        } catch (const std::runtime_error &) {
            threw = true;
        }
    };
    QVERIFY(AppStateHarness::awaitDone(task(), std::chrono::seconds(8)));
    QCOMPARE(threw, timesOut);
    if (!timesOut)
        QCOMPARE(code, std::optional<int>(exitCode));
    // For the "sleep 10" row this shows that the wait was really cut short at about 300 ms. The 8
    // seconds given to awaitDone() only keep a hanging runner from blocking the whole run.
    QVERIFY(timer.elapsed() < 5000);
}

void TestArticleShare::printFileNamesCountMicroseconds()
{
    // The application's own clock, not a millisecond one scaled up: over a few readings some fall between
    // two milliseconds, and two readings in a row already differ.
    const auto now = ArticleShareEnvironment::defaults().nowMicros;
    QVERIFY(now);
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    QList<qint64> readings;
    for (int i = 0; i < 6; ++i) {
        // Each round reads once before and once after a short wait, twelve readings in all, so
        // they are spread over several milliseconds.
        readings.append(now());
        QTest::qWait(1);
        readings.append(now());
    }
    const qint64 after = QDateTime::currentMSecsSinceEpoch();
    bool betweenMilliseconds = false;
    for (const qint64 micros : readings) {
        // The millisecond clock drops fractions: a reading taken late in millisecond 5000 can be
        // 5000999, which is above 5000 * 1000 but below 5001 * 1000. The margin of one millisecond
        // below allows for a small difference between the two clocks.
        QVERIFY2(micros >= (before - 1) * 1000 && micros <= (after + 1) * 1000, qPrintable(QString::number(micros)));
        // One reading off the whole millisecond is enough, since a true microsecond value may end
        // in 000 by chance. 1735600000123456 leaves 456, while a millisecond value multiplied by
        // 1000 leaves 0 each time.
        betweenMilliseconds = betweenMilliseconds || micros % 1000 != 0;
    }
    QVERIFY2(betweenMilliseconds, "every reading is a whole millisecond");

    // Two prints back to back write two files.
    EnvironmentGuard guard;
    QTemporaryDir dir;
    ArticleShareEnvironment &env = articleShareEnvironment();
    env.buildPdf = [](NewsArticle, AppLanguage) -> QCoro::Task<QByteArray> { co_return kPdf; };
    env.tempFolder = dir.path();
    QStringList handed;
    env.printCommand = [&handed](const QString &path) {
        handed.append(path);
        return std::optional<ShareCommand>(ShareCommand{"p", {path}});
    };
    // Each file is there when its print command runs.
    env.runCommand = [](ShareCommand command, std::chrono::milliseconds) -> QCoro::Task<int> {
        // A missing file gives code 1, which leads to the fallback and so to a notice. The check
        // for an empty notice further down would then fail.
        co_return QFileInfo::exists(command.arguments.value(0)) ? 0 : 1;
    };
    AppStateHarness harness;
    harness.writeIni("[General]\nsettings.language=en\n");
    AppState &state = harness.load();
    QVERIFY(harness.drain());
    Screen screen(state);
    const NewsArticle article = makeArticle(QStringLiteral("Twice"));
    printArticle(screen.screen, state, article);
    printArticle(screen.screen, state, article);
    QVERIFY(harness.drain());
    QCOMPARE(screen.notice(), QString());
    QCOMPARE(handed.size(), 2);
    QVERIFY(handed.at(0) != handed.at(1));
    for (const QString &path : handed) {
        // Print commands get the path with the platform's own separators, which matters on
        // Windows, where Qt itself uses forward slashes.
        QCOMPARE(path, QDir::toNativeSeparators(path));
#ifdef Q_OS_WIN
        // The shell's print handler reads it later; the next start deletes it.
        QVERIFY2(QFileInfo::exists(path), qPrintable(path));
#else
        // Printed: the spooler has its copy.
        QVERIFY2(!QFileInfo::exists(path), qPrintable(path));
#endif
    }
}

void TestArticleShare::openSource_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("browserOpens");
    QTest::addColumn<bool>("launched");
    QTest::addColumn<QString>("notice");
    QTest::newRow("opened") << "https://example.com/story?id=1" << true << true << "";
    // The launcher records the address even when it reports failure, so this row expects both a
    // launch and a notice.
    QTest::newRow("browser refuses") << "https://example.com/story" << false << true << "Coming soon";
    // The browser would accept here, so the empty launch list shows that the address was turned
    // down by its scheme before the launcher was asked. An address that is empty or can't be
    // parsed gets a different notice, as the last two rows show.
    QTest::newRow("not a web address") << "file:///etc/passwd" << true << false << "Coming soon";
    QTest::newRow("script address") << "javascript:alert(1)" << true << false << "Coming soon";
    QTest::newRow("empty") << "" << true << false << "Copy link";
    QTest::newRow("unparsable") << "http://exa mple.com/%zz" << true << false << "Copy link";
}

void TestArticleShare::openSource()
{
    QFETCH(QString, source);
    QFETCH(bool, browserOpens);
    QFETCH(bool, launched);
    QFETCH(QString, notice);

    AppStateHarness harness;
    harness.writeIni("[General]\nsettings.language=en\n");
    harness.platform.urlLauncher->succeed = browserOpens;
    AppState &state = harness.load();
    QVERIFY(harness.drain());
    Screen screen(state);

    openArticleSource(screen.screen, state, makeArticle(QStringLiteral("T"), QStringLiteral("a1"), source));
    QVERIFY(harness.drain());
    QCOMPARE(harness.platform.urlLauncher->launched,
             launched ? QList<QUrl>{QUrl(source)} : QList<QUrl>{});
    QCOMPARE(screen.notice(), notice);
}

void TestArticleShare::shareSheetCopiesTheLink()
{
    AppStateHarness harness;
    harness.writeIni("[General]\nsettings.language=fr\n");
    AppState &state = harness.load();
    QVERIFY(harness.drain());
    Screen screen(state);
    const NewsArticle article = makeArticle(QStringLiteral("Partage"), QStringLiteral("s42"));
    // A known text goes in first, so the comparison after the click can't pass on something an
    // earlier case or another program left on the clipboard.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));

    shareArticle(screen.screen, state, article);
    // The sheet is looked up straight after the call, without draining, so shareArticle() has to
    // open it before it returns.
    OverlayEntry *sheet = screen.window.host->top();
    QVERIFY(sheet && sheet->kind() == OverlayEntry::Sheet);
    // Closing the sheet can delete its content. The QPointer then turns null instead of dangling.
    QPointer<QWidget> content = sheet->content();
    auto *title = content->findChild<QLabel *>(QStringLiteral("shareTitle"));
    QVERIFY(title);
    QCOMPARE(title->text(), L10n(AppLanguage::french).t(QStringLiteral("share")));
    auto *link = content->findChild<QWidget *>(QStringLiteral("shareLink"));
    QVERIFY(link);
    QCOMPARE(link->toolTip(), article.shareUrl(AppLanguage::french));
    QVERIFY(link->toolTip().contains(QStringLiteral("s42")));

    auto *copy = content->findChild<QWidget *>(QStringLiteral("copyLink"));
    QVERIFY(copy);
    // The button may not be visible as soon as the sheet is made, so the case waits for it before
    // sending the click.
    QTRY_VERIFY(copy->isVisible());
    uitest::click(copy);
    QCOMPARE(QGuiApplication::clipboard()->text(), article.shareUrl(AppLanguage::french));
    // Checked without draining: the sheet has to close within the click itself, and the notice
    // below must be up by then too.
    QVERIFY(!screen.window.host->hasModal());
    QCOMPARE(screen.notice(), L10n(AppLanguage::french).t(QStringLiteral("linkCopied")));
    QVERIFY(harness.platform.urlLauncher->launched.isEmpty());
}

void TestArticleShare::shareSheetOpensTheSource()
{
    AppStateHarness harness;
    harness.writeIni("[General]\nsettings.language=en\n");
    AppState &state = harness.load();
    QVERIFY(harness.drain());
    Screen screen(state);
    QGuiApplication::clipboard()->setText(QStringLiteral("untouched"));

    shareArticle(screen.screen, state, makeArticle(QStringLiteral("Source"), QStringLiteral("s1"),
                                                   QStringLiteral("https://example.org/original")));
    QWidget *content = screen.window.host->top()->content();
    auto *original = content->findChild<QWidget *>(QStringLiteral("viewOriginal"));
    QVERIFY(original);
    QTRY_VERIFY(original->isVisible());
    uitest::click(original);
    QVERIFY(!screen.window.host->hasModal());
    // The sheet closes at once, but the launch is drained first because opening the source is an
    // asynchronous operation. The clipboard and the notice show that this button neither copies
    // nor reports success.
    QVERIFY(harness.drain());
    QCOMPARE(harness.platform.urlLauncher->launched, QList<QUrl>{QUrl(QStringLiteral("https://example.org/original"))});
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("untouched"));
    QCOMPARE(screen.notice(), QString());
}

void TestArticleShare::screenshots_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QString>("language");
    QTest::newRow("wide-light") << QSize(1440, 940) << false << "en";
    QTest::newRow("wide-dark") << QSize(1440, 940) << true << "zh-CN";
    QTest::newRow("narrow-light") << QSize(390, 844) << false << "hi";
    QTest::newRow("narrow-dark") << QSize(390, 844) << true << "en";
}

void TestArticleShare::screenshots()
{
    QFETCH(QSize, size);
    QFETCH(bool, dark);
    QFETCH(QString, language);
    AppStateHarness harness;
    harness.writeIni("[General]\nsettings.language=" + language.toLatin1() + "\n");
    AppState &state = harness.load();
    QVERIFY(harness.drain());

    uitest::ThemedWindow themed(state, dark);
    auto *row = new QVBoxLayout(&themed.frame);
    auto *screen = new QWidget(&themed.frame);
    row->addWidget(screen);
    OverlayHost *host = uitest::addOverlayHost(&themed.frame);
    themed.frame.resize(size);
    themed.frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&themed.frame));

    // The harness may load without any articles, and first() on an empty list is not allowed, so a
    // made-up article takes its place.
    const NewsArticle article =
        state.repository().articles().isEmpty()
            ? makeArticle(QStringLiteral("A long title"))
            : state.repository().articles().first();
    shareArticle(screen, state, article);
    // Ends the case here if no sheet opened, as top() is dereferenced below to find the copy
    // button.
    QVERIFY(host->top());
    const QImage shot = uitest::settledGrab(&themed.frame);
    // The row's tag is part of the file name, so the four rows don't overwrite each other's
    // pictures. Each row saves two: the sheet, and the notice after copying.
    QVERIFY(uitest::saveScreenshot(
        shot, QStringLiteral("article-share-%1.png").arg(QString::fromLatin1(QTest::currentDataTag()))));

    // The notice after copying, at the foot of the window.
    uitest::click(host->top()->content()->findChild<QWidget *>(QStringLiteral("copyLink")));
    QVERIFY(host->isNoticeShown());
    QVERIFY(uitest::saveScreenshot(
        uitest::settledGrab(&themed.frame),
        QStringLiteral("article-share-%1-copied.png").arg(QString::fromLatin1(QTest::currentDataTag()))));
}

// Supplies main() and the application object that the widgets need. The moc output is included
// after it because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestArticleShare)
#include "tst_article_share.moc"
