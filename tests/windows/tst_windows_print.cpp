// Printing an article as the Windows program does, under wine: the PDF goes to a new file of the program's
// folder in the temporary folder and from there, through the shell's print verb, to the program registered
// for PDF files, which must get the whole path of a file that holds the document; where no program is
// registered the reader is told that printing failed.

#include "core/data/demo_content.h"
#include "core/data/local_store.h"
#include "core/platform/platform_registry.h"
#include "core/state/app_state.h"
#include "core/widgets/overlay_host.h"
#include "core/widgets/theme_controller.h"
#include "features/article/article_share.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

#include <windows.h>

#include <memory>
#include <optional>

namespace {

// Straight into the classes root: wine's shell reads no per-user classes.
bool SetDefault(const std::wstring &key, const std::wstring &value) {
    return ::RegSetKeyValueW(HKEY_CLASSES_ROOT, key.c_str(), nullptr, REG_SZ, value.c_str(),
                             static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

std::optional<std::wstring> ReadDefault(const std::wstring &key) {
    wchar_t value[512];
    DWORD size = sizeof(value);
    if (::RegGetValueW(HKEY_CLASSES_ROOT, key.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, value, &size) !=
        ERROR_SUCCESS)
        return std::nullopt;
    return std::wstring(value);
}

constexpr wchar_t kProgId[] = L"TidraNews.PrintTest";

// PDF files handed to the recorder beside this test for as long as it lives; whatever handled them before
// is put back afterwards.
struct PdfHandler {
    explicit PdfHandler(bool withPrintVerb) {
        saved = ReadDefault(L".pdf");
        QFile::remove(log);
        const std::wstring command = L"\"" + QDir::toNativeSeparators(recorder).toStdWString() + L"\" ";
        ok = SetDefault(L".pdf", kProgId) &&
             SetDefault(std::wstring(kProgId) + L"\\shell\\open\\command", command + L"open \"%1\"");
        if (withPrintVerb)
            ok = ok &&
                 SetDefault(std::wstring(kProgId) + L"\\shell\\print\\command", command + L"print \"%1\"");
    }
    ~PdfHandler() {
        ::RegDeleteTreeW(HKEY_CLASSES_ROOT, kProgId);
        if (saved)
            SetDefault(L".pdf", *saved);
        else
            ::RegDeleteTreeW(HKEY_CLASSES_ROOT, L".pdf");
        QFile::remove(log);
    }

    // The recorder's lines once it has written `count` of them (it runs as a process of its own).
    QStringList lines(int count) const {
        QStringList read;
        QElapsedTimer waited;
        waited.start();
        while ((read = readLog()).size() < count && waited.elapsed() < 10000)
            QTest::qWait(20);
        return read;
    }
    QStringList readLog() const {
        QFile file(log);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

    QString recorder = QCoreApplication::applicationDirPath() + QStringLiteral("/print_handler_recorder.exe");
    QString log = recorder + QStringLiteral(".log");
    std::optional<std::wstring> saved;
    bool ok = false;
};

} // namespace

class TestWindowsPrint : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void printingHandsTheWholePathToTheRegisteredProgram();
    void withoutAPrintVerbThePdfIsOpened();
    void withoutAnyHandlerPrintingFails();

private:
    void print();
    QStringList printFiles() const;
    static QString printFolder() {
        return QDir(QDir::tempPath()).filePath(QStringLiteral("tidranews_print"));
    }
    QString notice() const { return m_host->isNoticeShown() ? m_host->noticeText() : QString(); }

    QTemporaryDir m_home;
    PlatformRegistry m_registry;
    std::unique_ptr<AppState> m_state;
    std::unique_ptr<ThemeController> m_theme;
    std::unique_ptr<QWidget> m_window;
    QWidget *m_screen = nullptr;
    OverlayHost *m_host = nullptr;
};

void TestWindowsPrint::initTestCase() {
    QVERIFY(m_home.isValid());
    // What the reader's temporary folder would be, with what a command interpreter would expand or split on.
    const QString temp = m_home.filePath(QStringLiteral("Temp 100% sure! a&b ^c (x) \u4e2d\u6587"));
    QVERIFY(QDir().mkpath(temp));
    const std::wstring native = QDir::toNativeSeparators(temp).toStdWString();
    ::SetEnvironmentVariableW(L"TMP", native.c_str());
    ::SetEnvironmentVariableW(L"TEMP", native.c_str());
    QCOMPARE(QDir::cleanPath(QDir::tempPath()), QDir::cleanPath(temp));

    AppStateSetup setup;
    setup.store = LocalStore::openFile(m_home.filePath(QStringLiteral("prefs.ini")));
    // Nothing answers there: the background refreshes fail at once and the demo content stays.
    setup.baseAddress = QStringLiteral("http://127.0.0.1:9");
    m_state = QCoro::waitFor(AppState::load(m_registry, std::move(setup)));
    QVERIFY(m_state);
    m_state->setLanguage(AppLanguage(AppLanguage::english));

    m_theme = std::make_unique<ThemeController>();
    m_window = std::make_unique<QWidget>();
    m_theme->attach(m_window.get());
    auto *layout = new QVBoxLayout(m_window.get());
    m_screen = new QWidget(m_window.get());
    layout->addWidget(m_screen);
    m_host = new OverlayHost(m_window.get());
    m_window->resize(900, 700);
    m_window->show();
}

void TestWindowsPrint::cleanupTestCase() {
    m_window.reset();
    m_theme.reset();
}

QStringList TestWindowsPrint::printFiles() const {
    return QDir(printFolder()).entryList({QStringLiteral("TidraNews-print-*.pdf")}, QDir::Files);
}

// The article screen's print action on the first demo article, waited for until it has told the reader
// something or gone quiet.
void TestWindowsPrint::print() {
    m_host->hideNotice();
    const NewsArticle article = demoArticles().first();
    printArticle(m_screen, *m_state, article);
}

void TestWindowsPrint::printingHandsTheWholePathToTheRegisteredProgram() {
    PdfHandler handler(true);
    QVERIFY(handler.ok);
    const QStringList before = printFiles();
    print();
    const QStringList lines = handler.lines(3);
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines.at(0), QStringLiteral("print"));
    const QString path = lines.at(1);
    // The system's own form, in the program's folder of the temporary folder, whole.
    QCOMPARE(QFileInfo(QDir::fromNativeSeparators(path)).absolutePath(), QDir::cleanPath(printFolder()));
    QVERIFY2(!path.contains(u'/'), qPrintable(path));
    QVERIFY2(QFileInfo(path).fileName().startsWith(QStringLiteral("TidraNews-print-")), qPrintable(path));
    // The handler found the document there while it ran.
    QCOMPARE(lines.at(2), QStringLiteral("%PDF-"));
    QCOMPARE(printFiles().size(), before.size() + 1);
    // A handler that took the file is all the reader needs: no notice.
    QTest::qWait(500);
    QCOMPARE(notice(), QString());
    // The shell cannot tell when the handler is done with the file: the next start takes it away.
    QVERIFY(QFileInfo::exists(path));
    removeLeftoverPrintFiles();
    QVERIFY(!QFileInfo::exists(path));
}

void TestWindowsPrint::withoutAPrintVerbThePdfIsOpened() {
    PdfHandler handler(false);
    QVERIFY(handler.ok);
    print();
    const QStringList lines = handler.lines(3);
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines.at(0), QStringLiteral("open"));
    QCOMPARE(lines.at(2), QStringLiteral("%PDF-"));
    QTRY_COMPARE_WITH_TIMEOUT(
        notice(), QStringLiteral("No printer found. The PDF has been opened for manual printing."), 10000);
}

void TestWindowsPrint::withoutAnyHandlerPrintingFails() {
    const std::optional<std::wstring> saved = ReadDefault(L".pdf");
    ::RegDeleteTreeW(HKEY_CLASSES_ROOT, L".pdf");
    print();
    QTRY_COMPARE_WITH_TIMEOUT(notice(),
                              QStringLiteral("Printing failed: Windows print handler is unavailable"), 25000);
    if (saved)
        SetDefault(L".pdf", *saved);
}

QTEST_MAIN(TestWindowsPrint)
#include "tst_windows_print.moc"
