// The translation language sheet and the translated article page over the loopback backend: what the sheet
// lists and finds, how a pick opens the page, and the page's three states, its direction, copy and export.

#include "features/translation/article_translation.h"
#include "features/translation/translated_article_page.h"
#include "features/translation/translation_language_sheet.h"
#include "features/translation/translation_text.h"

#include "core/services/translation_api.h"
#include "core/widgets/image_loader.h"
#include "core/widgets/overlay_host.h"
#include "core/widgets/page_stack.h"
#include "support/app_state_harness.h"
#include "support/screen_fixture.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <algorithm>
#include <memory>

namespace {

// These two paths are used both to install the fake replies and to look up what was sent, so a
// changed endpoint needs changing here and nowhere else in the tests.
const QByteArray kLanguagesPath = "/api/v1/translation/languages";
const QByteArray kTranslatePath = "/api/v1/translation/article";

// The two texts differ in paragraph count, two in English and one in Chinese. A test can therefore
// tell from the size of the request's paragraph array which text was sent for translation.
NewsArticle storyArticle(const QString &id = QStringLiteral("a1")) {
    NewsArticle::Fields f;
    f.id = id;
    f.publishedAt = AppStateHarness::kNow.addSecs(-3600);
    f.texts.append({QStringLiteral("en"),
                    ArticleText{.title = QStringLiteral("Rivers rise"), .summary = QStringLiteral("Rain all week"),
                                .paragraphs = {QStringLiteral("First."), QStringLiteral("Second.")}}});
    f.texts.append({QStringLiteral("zh-CN"),
                    ArticleText{.title = QStringLiteral("河水上涨"), .summary = QStringLiteral("整周下雨"),
                                .paragraphs = {QStringLiteral("第一段。")}}});
    return NewsArticle(std::move(f));
}

// Gives the built-in entry for the code, with its real names. An unknown code gets a made-up entry
// whose names are the code itself, so a test still has something to pass on.
TranslationLanguage language(const QString &code) {
    for (const TranslationLanguage &entry : TranslationApiClient::builtInLanguages())
        if (entry.code == code)
            return entry;
    return TranslationLanguage{.code = code, .name = code, .nameEn = code};
}

// Builds a successful answer, which is envelope code 0. The strings go in untouched, blanks
// included, so trimming seen in a test was done by the code under test.
FakeReply translationReply(const QString &title, const QString &summary, const QStringList &paragraphs) {
    return FakeReply::envelope(0, QJsonObject{{"title", title},
                                              {"summary", summary},
                                              {"paragraphs", QJsonArray::fromStringList(paragraphs)}});
}

// Keeps the order of the list, so comparing the result checks the sorting as well as the
// membership.
QStringList codes(const QList<TranslationLanguage> &languages) {
    QStringList out;
    for (const TranslationLanguage &entry : languages)
        out.append(entry.code);
    return out;
}

// A window with the page stack and the overlay host, in the state's language.
struct Window {
    // Declare a Window after the harness. Locals are destroyed in reverse order, so the widgets go
    // first, while the harness behind their state is still alive.
    explicit Window(const AppState &state, QSize size = QSize(900, 800)) : shell(state) {
        host = new QWidget(&shell.frame);
        shell.row->addWidget(host);
        shell.addOverlays();
        shell.frame.resize(size);
        // The frame has to be shown because isVisible() is true for a child only when its
        // ancestors are visible too, and several tests ask that.
        shell.frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&shell.frame));
    }
    uitest::ShellWindow shell;
    QWidget *host = nullptr; // stands in for the screen that asks
};

// The horizontal span of what is painted in `widget` other than its background.
std::pair<int, int> inkSpan(QWidget *widget) {
    // The top left pixel is taken as the background, so the widget needs an empty corner and a
    // plain fill. The columns returned are pixels of the grabbed image.
    const QImage image = widget->grab().toImage();
    const QRgb background = image.pixel(0, 0);
    // The start values are out of range on purpose. A blank image 200 wide gives {200, -1}, so a
    // caller can detect missing ink by checking that right is greater than left.
    int left = image.width(), right = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != background) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    return {left, right};
}

// Gives null for a missing stack and for a top page of another type, so it can be polled until the
// translated page appears.
TranslatedArticlePage *pageOf(PageStack *stack) {
    return stack ? qobject_cast<TranslatedArticlePage *>(stack->top()) : nullptr;
}

} // namespace

// Qt Test runs the private slots in declared order, initTestCase first, and calls a slot once for
// each row of the slot with the same name plus _data. Each screen test builds its own harness, so
// routes, settings and recorded requests do not carry over. The usual order is to write the
// settings, install the routes, load the state, make the window, then open the sheet or push a
// page. Widgets are found by object name, which makes those names part of what is tested.
class TestTranslation : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void filtering_data();
    void filtering();
    void fileNames_data();
    void fileNames();
    void clipboardText();

    void sheetFallsBackToBuiltInList();
    void sheetShowsServiceListAndSearches();
    void rowNamesFollowInterface_data();
    void rowNamesFollowInterface();
    void pickOpensPageWithInterfaceAsSource();
    void closingWhileLoadingOpensNothing();

    void pageDirectionFollowsTarget_data();
    void pageDirectionFollowsTarget();
    void pageFailsAndRetries();
    void copyPutsTrimmedTextOnClipboard();
    void exportWritesPdf_data();
    void exportWritesPdf();
    void lateAnswerAfterCloseIsDropped();
    void pageFollowsThemeSwitch();

    void screenshots_data();
    void screenshots();

private:
    // Shared by the whole run and released with the test object.
    std::unique_ptr<ImageLoader> m_loader;
};

// The returned loader is kept in the member because dropping the unique_ptr here would destroy it
// before the first screen test.
void TestTranslation::initTestCase() { m_loader = uitest::prepareScreenTests(); }

void TestTranslation::filtering_data() {
    // The order and types of the columns must match the values streamed into each row and the
    // QFETCH lines of the test.
    QTest::addColumn<QString>("interface");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QStringList>("expected");

    // Popular first, then the others, each by English name; the interface language left out.
    const QStringList englishAll{"ar", "zh-CN", "zh-TW", "fr", "de", "he", "hi", "id", "it", "ja", "ko",
                                 "fa", "pt", "ru", "es", "th", "tr", "ur", "ug", "vi",
                                 "my", "nl", "km", "pl", "sv", "uk"};
    // The first 20 codes, ar to vi, are the popular ones, and the six from my to uk are the rest.
    // Sorting goes by name and not by code, so fr (French) comes before de (German).
    QTest::newRow("english interface, no search") << "en" << "" << englishAll;
    // The code "ar" does not contain "ara", so this hit has to come from the name Arabic.
    QTest::newRow("english name part") << "en" << "ara" << QStringList{"ar"};
    QTest::newRow("code part") << "en" << "zh" << QStringList{"zh-CN", "zh-TW"};
    QTest::newRow("blanks and case ignored") << "en" << "  ZH  " << QStringList{"zh-CN", "zh-TW"};
    // Just the exact interface language is left out. The other Chinese variant stays on offer.
    QTest::newRow("chinese interface drops zh-CN") << "zh-CN" << "zh" << QStringList{"zh-TW"};
    // Chinese names are searched under an English interface too.
    QTest::newRow("chinese name") << "en" << "波斯" << QStringList{"fa"};
    // Expected list for a Japanese interface, made from the English one by swapping a single
    // language. The blanks must count as no search at all.
    QTest::newRow("blank search lists all") << "ja" << "   " << [&] {
        QStringList all = englishAll;
        all.removeOne("ja");
        // English returns to its sorted place in the popular group, giving ar, zh-CN, zh-TW, en,
        // fr and so on.
        all.insert(all.indexOf("fr"), "en");
        return all;
    }();
    QTest::newRow("nothing matches") << "en" << "xyzzy" << QStringList{};
}

void TestTranslation::filtering() {
    QFETCH(QString, interface);
    QFETCH(QString, search);
    QFETCH(QStringList, expected);
    // The search text is passed on raw, so trimming and ignoring case must happen inside
    // filterLanguages.
    const auto shown = translation::filterLanguages(TranslationApiClient::builtInLanguages(),
                                                    AppLanguage::fromCode(interface), search);
    QCOMPARE(codes(shown), expected);
}

void TestTranslation::fileNames_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << "zh-TW" << "a1" << "TidraNews-zh-TW-a1.pdf";
    // Each replaced character becomes one underscore: the slash and the blank in "fa/af x" give
    // "fa_af_x".
    QTest::newRow("slash and blank") << "fa/af x" << "a1" << "TidraNews-fa_af_x-a1.pdf";
    // Dots are replaced in the code part, so the two dots and the accented letter become three
    // underscores. The hyphen in the id survives.
    QTest::newRow("dots and non-ascii") << "..é" << "n-7" << "TidraNews-___-n-7.pdf";
    // The id follows a looser rule than the code: its dots stay, while both kinds of slash turn
    // into underscores. "../x\y" becomes ".._x_y", which holds no path separator.
    QTest::newRow("separators in the id") << "ar" << "../x\\y" << "TidraNews-ar-.._x_y.pdf";
}

void TestTranslation::fileNames() {
    QFETCH(QString, code);
    QFETCH(QString, id);
    QFETCH(QString, expected);
    QCOMPARE(translation::pdfFileName(TranslationLanguage{.code = code}, id), expected);
}

void TestTranslation::clipboardText() {
    // Four paragraphs shrink to two: " p1 " is trimmed, the blank and the empty one vanish, and
    // "p2" stays. The parts left are joined by one empty line.
    ArticleTranslation full{.title = "T", .summary = "  S  ", .paragraphs = {" p1 ", "   ", "", "p2"}};
    QCOMPARE(translation::clipboardText(full), QStringLiteral("T\n\nS\n\np1\n\np2"));
    // A summary that trims to nothing must take its separator with it, otherwise there would be a
    // double gap between title and paragraph.
    ArticleTranslation blankSummary{.title = "T", .summary = " \n ", .paragraphs = {"p"}};
    QCOMPARE(translation::clipboardText(blankSummary), QStringLiteral("T\n\np"));
}

void TestTranslation::sheetFallsBackToBuiltInList() {
    AppStateHarness h;
    h.writeIni("[General]\nsettings.language=en\n");
    // The languages request gets no usable answer, which makes the sheet report an error and still
    // offer the built-in list.
    h.backend.route("GET", kLanguagesPath, FakeReply::closed());
    AppState &state = h.load();
    Window w(state);

    // The outer optional tells whether the callback has run, the inner one whether a language was
    // picked. Closing the sheet without a pick sets the outer and leaves the inner empty.
    std::optional<std::optional<TranslationLanguage>> answer;
    OverlayEntry *entry = showTranslationLanguageSheet(w.host, state, [&](auto picked) { answer = picked; });
    QVERIFY(entry);
    auto *sheet = qobject_cast<TranslationLanguageSheet *>(entry->content());
    QVERIFY(sheet);
    // Loading must already be on when the call returns, before the event loop has run.
    QVERIFY(sheet->isLoading());
    QTRY_VERIFY(!sheet->isLoading());

    QVERIFY(sheet->error().has_value());
    // isVisibleTo asks whether the label would show if the sheet did, so the result does not
    // depend on the state of the window around it.
    QVERIFY(sheet->findChild<QLabel *>("translationWarning")->isVisibleTo(sheet));
    const QStringList shown = codes(sheet->shown());
    QCOMPARE(shown.size(), 26);
    QVERIFY(!shown.contains("en"));
    QCOMPARE(shown.mid(0, 3), (QStringList{"ar", "zh-CN", "zh-TW"}));
    const auto popularCount = std::count_if(sheet->shown().cbegin(), sheet->shown().cend(),
                                            [](const TranslationLanguage &entry) { return entry.popular; });
    // With 20 popular languages out of 26, six are left for the second heading, so both headings
    // must exist.
    QCOMPARE(popularCount, 20);
    // Row names are this prefix plus the language code. Counting them checks that the widgets
    // agree with the list returned by shown().
    QCOMPARE(sheet->findChildren<QWidget *>(QRegularExpression("^translationLanguage:")).size(), 26);
    auto *popular = sheet->findChild<QLabel *>("translationSection:popularLanguages");
    auto *all = sheet->findChild<QLabel *>("translationSection:allLanguages");
    QVERIFY(popular && all);
    QCOMPARE(popular->text(), QStringLiteral("POPULAR LANGUAGES"));
    QCOMPARE(all->text(), QStringLiteral("ALL LANGUAGES"));

    // The close button answers with nothing.
    uitest::click(sheet->findChild<QWidget *>("translationSheetClose"));
    QTRY_VERIFY(answer.has_value());
    QVERIFY(!answer->has_value());
    QVERIFY(!entry->isOpen());
}

void TestTranslation::sheetShowsServiceListAndSearches() {
    AppStateHarness h;
    h.writeIni("[General]\nsettings.language=en\n");
    // The service order is deliberately wrong: a less popular language comes first and the
    // interface language is included. fa-af is missing from the built-in list, so seeing it proves
    // that the service's list is used.
    const QJsonArray languages{
        QJsonObject{{"code", "fa-af"}, {"name", "Dari"}, {"nameEn", "Dari"}, {"popular", false}},
        QJsonObject{{"code", "ar"}, {"name", "العربية"}, {"nameEn", "Arabic"}, {"popular", true}},
        QJsonObject{{"code", "en"}, {"name", "English"}, {"nameEn", "English"}, {"popular", true}}};
    h.backend.route("GET", kLanguagesPath, FakeReply::envelope(0, QJsonObject{{"languages", languages}}));
    AppState &state = h.load();
    Window w(state);

    OverlayEntry *entry = showTranslationLanguageSheet(w.host, state, [](auto) {});
    auto *sheet = qobject_cast<TranslationLanguageSheet *>(entry->content());
    QTRY_VERIFY(!sheet->isLoading());
    QVERIFY(!sheet->error());
    QVERIFY(!sheet->findChild<QLabel *>("translationWarning")->isVisibleTo(sheet));
    // ar moves ahead because it is popular, and en is dropped as the interface language.
    QCOMPARE(codes(sheet->shown()), (QStringList{"ar", "fa-af"}));

    // shown() changes as soon as the text does, so it is checked at once. Headings and rows are
    // looked up after settle(), when the old widgets must be gone.
    sheet->searchField()->setText(QStringLiteral("DAR"));
    QCOMPARE(codes(sheet->shown()), QStringList{"fa-af"});
    uitest::settle();
    // A group without matches loses its heading as well. Dari is not popular, so the second
    // heading alone remains.
    QVERIFY(!sheet->findChild<QLabel *>("translationSection:popularLanguages"));
    QVERIFY(sheet->findChild<QLabel *>("translationSection:allLanguages"));

    sheet->searchField()->setText(QStringLiteral("nothing like it"));
    uitest::settle();
    QVERIFY(sheet->shown().isEmpty());
    auto *none = sheet->findChild<QLabel *>("translationNoResults");
    QVERIFY(none);
    QCOMPARE(none->text(), QStringLiteral("No results found"));
    QVERIFY(sheet->findChildren<QWidget *>(QRegularExpression("^translationLanguage:")).isEmpty());

    // Clearing the field must bring back both rows, which shows that a search does not cut down
    // the loaded list itself.
    sheet->searchField()->clear();
    uitest::settle();
    QCOMPARE(sheet->findChildren<QWidget *>(QRegularExpression("^translationLanguage:")).size(), 2);
}

void TestTranslation::rowNamesFollowInterface_data() {
    QTest::addColumn<QString>("interface");
    QTest::addColumn<QString>("lines");
    // The accessible name holds both lines of a row. A Chinese interface puts the Chinese name
    // first, and the other two rows put the English name first. Japanese has no form of its own
    // and follows the English order.
    QTest::newRow("chinese") << "zh-CN" << QStringLiteral("阿拉伯语\nArabic");
    QTest::newRow("english") << "en" << QStringLiteral("Arabic\n阿拉伯语");
    QTest::newRow("japanese") << "ja" << QStringLiteral("Arabic\n阿拉伯语");
}

void TestTranslation::rowNamesFollowInterface() {
    QFETCH(QString, interface);
    QFETCH(QString, lines);
    AppStateHarness h;
    h.writeIni(QByteArray("[General]\nsettings.language=") + interface.toLatin1() + "\n");
    // The failed request forces the built-in list, whose entry for Arabic has the Chinese and
    // English names expected here.
    h.backend.route("GET", kLanguagesPath, FakeReply::raw(500, "down"));
    AppState &state = h.load();
    Window w(state);
    OverlayEntry *entry = showTranslationLanguageSheet(w.host, state, [](auto) {});
    auto *sheet = qobject_cast<TranslationLanguageSheet *>(entry->content());
    QTRY_VERIFY(!sheet->isLoading());
    auto *row = sheet->findChild<QWidget *>("translationLanguage:ar");
    QVERIFY(row);
    QCOMPARE(row->accessibleName(), lines);
    QVERIFY(sheet->findChild<QLabel *>("translationSource")->text().endsWith(state.language().nativeName()));
}

void TestTranslation::pickOpensPageWithInterfaceAsSource() {
    AppStateHarness h;
    h.writeIni("[General]\nsettings.language=en\n");
    h.backend.route("GET", kLanguagesPath, FakeReply::raw(500, "down"));
    h.backend.route("POST", kTranslatePath, translationReply("عنوان", "", {"فقرة"}));
    AppState &state = h.load();
    Window w(state);

    openArticleTranslation(w.host, state, storyArticle());
    // openArticleTranslation gives the test no handle to the sheet, so it is taken from the top of
    // the overlay host.
    OverlayEntry *entry = w.shell.host->top();
    QVERIFY(entry);
    auto *sheet = qobject_cast<TranslationLanguageSheet *>(entry->content());
    QTRY_VERIFY(!sheet->isLoading());
    // Gives the new rows a chance to be laid out before one of them is clicked.
    uitest::settle();
    uitest::click(sheet->findChild<QWidget *>("translationLanguage:ar"));

    QTRY_VERIFY(pageOf(w.shell.stack));
    QVERIFY(!entry->isOpen());
    TranslatedArticlePage *page = pageOf(w.shell.stack);
    QCOMPARE(page->sourceLanguage(), AppLanguage(AppLanguage::english));
    QCOMPARE(page->targetLanguage().code, QStringLiteral("ar"));
    QTRY_VERIFY(page->translation().has_value());

    const QList<FakeRequest> sent = h.backend.requests("POST", kTranslatePath);
    QCOMPARE(sent.size(), 1);
    const QJsonObject body = QJsonDocument::fromJson(sent.first().body).object();
    QCOMPARE(body.value("sourceLang").toString(), QStringLiteral("en"));
    QCOMPARE(body.value("targetLang").toString(), QStringLiteral("ar"));
    // This title and the two paragraphs belong to the English text of the story. The Chinese text
    // would have sent another title and a single paragraph.
    QCOMPARE(body.value("title").toString(), QStringLiteral("Rivers rise"));
    QCOMPARE(body.value("paragraphs").toArray().size(), 2);

    // An empty translated summary is shown nowhere; the back button closes the page.
    QVERIFY(!page->findChild<QWidget *>("translationSummary"));
    uitest::click(page->findChild<QWidget *>("translationBack"));
    QTRY_COMPARE(w.shell.stack->depth(), 0);
}

void TestTranslation::closingWhileLoadingOpensNothing() {
    AppStateHarness h;
    h.writeIni("[General]\nsettings.language=en\n");
    // The delay keeps the request open while the sheet is closed. Without it the answer could
    // arrive first and the test would miss the case.
    h.backend.route("GET", kLanguagesPath,
                    FakeReply::envelope(0, QJsonObject{{"languages", QJsonArray{QJsonObject{{"code", "ar"}}}}})
                        .withDelay(std::chrono::milliseconds(300)));
    AppState &state = h.load();
    Window w(state);

    openArticleTranslation(w.host, state, storyArticle());
    OverlayEntry *entry = w.shell.host->top();
    QVERIFY(entry);
    entry->close();
    // The request must have reached the backend before draining, so that there is a late answer to
    // wait for.
    QTRY_VERIFY(h.backend.requests("GET", kLanguagesPath).size() == 1);
    QVERIFY(h.drain());
    uitest::settle();
    // Closing counts as no pick, so neither a page nor a translation request may follow, even
    // after the list has arrived.
    QCOMPARE(w.shell.stack->depth(), 0);
    QVERIFY(h.backend.requests("POST", kTranslatePath).isEmpty());
}

void TestTranslation::pageDirectionFollowsTarget_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("rtl");
    QTest::newRow("arabic") << "ar" << true;
    QTest::newRow("hebrew") << "he" << true;
    QTest::newRow("french") << "fr" << false;
}

void TestTranslation::pageDirectionFollowsTarget() {
    QFETCH(QString, code);
    QFETCH(bool, rtl);
    AppStateHarness h;
    h.writeIni("[General]\nsettings.language=en\n");
    // The texts are Latin letters even for Arabic and Hebrew. Their side on the page then shows
    // the direction of the target language and not that of the script.
    h.backend.route("POST", kTranslatePath, translationReply("Ab", "  ", {"Cd"}));
    AppState &state = h.load();
    Window w(state);
    // The stack is the Qt parent and owns the page, so the test does not delete it.
    auto *page = new TranslatedArticlePage(state, storyArticle(), AppLanguage::english, language(code),
                                           w.shell.stack);
    w.shell.stack->push(page);
    QVERIFY(page->isLoading());
    QVERIFY(page->findChild<QWidget *>("translationLoading")->isVisible());
    QTRY_VERIFY(page->translation().has_value());
    uitest::settle();

    auto *body = page->findChild<QWidget *>("translationBody");
    QVERIFY(body && body->isVisible());
    // The translated text alone is mirrored. The top bar keeps left to right for every target.
    QCOMPARE(body->layoutDirection(), rtl ? Qt::RightToLeft : Qt::LeftToRight);
    QCOMPARE(page->findChild<QWidget *>("translationTopBar")->layoutDirection(), Qt::LeftToRight);
    // A short translation fits the window: nothing to scroll through.
    QCOMPARE(page->findChild<QScrollArea *>("translationScroll")->verticalScrollBar()->maximum(), 0);
    // A summary of blanks is shown as it came.
    QVERIFY(page->findChild<QWidget *>("translationSummary"));

    // The short title's ink sits at the end the target reads from.
    for (const char *name : {"translationTitle", "translationParagraph"}) {
        QWidget *text = page->findChild<QWidget *>(name);
        QVERIFY(text);
        const auto [left, right] = inkSpan(text);
        // This has to come before the side checks. A blank widget gives left equal to the width
        // and right equal to -1, which would pass either of them.
        QVERIFY2(right > left, name);
        if (rtl)
            QVERIFY2(left > text->width() / 2, name);
        else
            QVERIFY2(right < text->width() / 2, name);
    }
    const QString target = page->findChild<QLabel *>("translationTarget")->text();
    // For Arabic the label reads "Arabic · ar".
    QCOMPARE(target, language(code).nameEn + QStringLiteral(" · ") + code);
    QVERIFY(!page->findChild<QWidget *>("translationError")->isVisible());
}

void TestTranslation::pageFailsAndRetries() {
    AppStateHarness h;
    h.writeIni("[General]\nsettings.language=en\n");
    // The first request fails with a message and the second succeeds after a pause. The pause
    // leaves time to see the loading state after the retry click.
    h.backend.routeSequence(
        "POST", kTranslatePath,
        {FakeReply::envelope(7, QJsonValue(), "quota exceeded", 500),
         translationReply("Titre", "Résumé", {"Un."}).withDelay(std::chrono::milliseconds(200))});
    AppState &state = h.load();
    Window w(state);
    auto *page = new TranslatedArticlePage(state, storyArticle(), AppLanguage::english, language("fr"),
                                           w.shell.stack);
    w.shell.stack->push(page);
    QTRY_VERIFY(page->error().has_value());
    QVERIFY(!page->isLoading());
    // The service's own message is shown word for word.
    QCOMPARE(*page->error(), QStringLiteral("quota exceeded"));
    QVERIFY(page->findChild<QWidget *>("translationError")->isVisible());
    QCOMPARE(page->findChild<QLabel *>("translationErrorText")->text(), QStringLiteral("quota exceeded"));
    // Copy and export have no buttons and do nothing without a translation.
    QVERIFY(!page->findChild<QWidget *>("translationCopy"));
    // A known text is put on the clipboard first, so an unwanted copy would be noticed.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    page->copyTranslation();
    page->exportTranslationPdf();
    // Draining gives an export that had wrongly started time to ask for a file name before the
    // list of suggested names is checked.
    QVERIFY(h.drain());
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    QVERIFY(h.platform.fileSelector->suggestedNames.isEmpty());

    uitest::click(page->findChild<QWidget *>("translationRetry"));
    QVERIFY(page->isLoading());
    // A retry clears the old error at once, not when the new answer comes.
    QVERIFY(!page->error());
    QVERIFY(page->findChild<QWidget *>("translationLoading")->isVisible());
    QTRY_VERIFY(page->translation().has_value());
    QCOMPARE(page->translation()->title, QStringLiteral("Titre"));
    QVERIFY(page->findChild<QWidget *>("translationBody")->isVisible());
    // One request for each try: the failed one is not repeated without the click.
    QCOMPARE(h.backend.requests("POST", kTranslatePath).size(), 2);
}

void TestTranslation::copyPutsTrimmedTextOnClipboard() {
    AppStateHarness h;
    h.writeIni("[General]\nsettings.language=en\n");
    h.backend.route("POST", kTranslatePath, translationReply("T", " S ", {" one ", "  ", "two"}));
    AppState &state = h.load();
    Window w(state);
    auto *page = new TranslatedArticlePage(state, storyArticle(), AppLanguage::english, language("de"),
                                           w.shell.stack);
    w.shell.stack->push(page);
    QTRY_VERIFY(page->translation().has_value());
    uitest::settle();
    // Goes through the real button, so the trimming rules, the clipboard and the notice are
    // checked together.
    uitest::click(page->findChild<QWidget *>("translationCopy"));
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("T\n\nS\n\none\n\ntwo"));
    QVERIFY(w.shell.host->isNoticeShown());
    QCOMPARE(w.shell.host->noticeText(), QStringLiteral("Copied"));
}

void TestTranslation::exportWritesPdf_data() {
    QTest::addColumn<QString>("answer"); // "cancel", "ok" or "unwritable"
    QTest::addColumn<QString>("notice");
    // An empty notice stands for no notice at all. The failure text is compared by its start,
    // since the reason after the colon may vary.
    QTest::newRow("saved") << "ok" << "PDF exported";
    QTest::newRow("cancelled") << "cancel" << "";
    QTest::newRow("unwritable") << "unwritable" << "PDF export failed: ";
}

void TestTranslation::exportWritesPdf() {
    QFETCH(QString, answer);
    QFETCH(QString, notice);
    AppStateHarness h;
    h.writeIni("[General]\nsettings.language=en\n");
    h.backend.route("POST", kTranslatePath, translationReply("繁體標題", "摘要", {"第一段。", "第二段。"}));
    AppState &state = h.load();
    // The parent folders of the unwritable path are never created, so the file cannot be opened
    // for writing. The cancelled case gets a valid path as well, to check later that nothing was
    // written there.
    const QString path = h.dir.filePath(answer == "unwritable" ? "missing/folder/x.pdf" : "out.pdf");
    // With no answer set, the fake file selector behaves as if the user had cancelled.
    if (answer != "cancel")
        h.platform.fileSelector->answer = path;
    Window w(state);
    auto *page = new TranslatedArticlePage(state, storyArticle("n42"), AppLanguage::english, language("zh-TW"),
                                           w.shell.stack);
    w.shell.stack->push(page);
    QTRY_VERIFY(page->translation().has_value());
    uitest::settle();
    uitest::click(page->findChild<QWidget *>("translationExport"));
    QTRY_COMPARE(h.platform.fileSelector->suggestedNames.size(), 1);
    QCOMPARE(h.platform.fileSelector->suggestedNames.first(), QStringLiteral("TidraNews-zh-TW-n42.pdf"));
    // The export must be finished before the notice and the file are looked at.
    QVERIFY(h.drain(30000));
    uitest::settle();

    if (notice.isEmpty()) {
        QVERIFY(!w.shell.host->isNoticeShown());
    } else {
        QVERIFY(w.shell.host->isNoticeShown());
        QVERIFY2(w.shell.host->noticeText().startsWith(notice), qPrintable(w.shell.host->noticeText()));
    }
    QFile written(path);
    // A file may exist in the saved case alone. A cancelled or failed export leaves nothing at the
    // path.
    QCOMPARE(written.exists(), answer == "ok");
    if (answer == "ok") {
        QVERIFY(written.open(QIODevice::ReadOnly));
        // A PDF file begins with these five bytes, so this checks the format without comparing the
        // content.
        QVERIFY(written.read(5) == "%PDF-");
    }
}

void TestTranslation::lateAnswerAfterCloseIsDropped() {
    AppStateHarness h;
    h.writeIni("[General]\nsettings.language=en\n");
    h.backend.route("POST", kTranslatePath,
                    translationReply("Late", "", {"x"}).withDelay(std::chrono::milliseconds(250)));
    AppState &state = h.load();
    Window w(state);
    // QPointer turns null when the page is deleted, which lets the test see the deletion without
    // touching freed memory.
    QPointer<TranslatedArticlePage> page = new TranslatedArticlePage(state, storyArticle(), AppLanguage::english,
                                                                     language("fr"), w.shell.stack);
    w.shell.stack->push(page);
    // Waiting for the request makes sure the answer is under way when the page is popped.
    QTRY_COMPARE(h.backend.requests("POST", kTranslatePath).size(), 1);
    w.shell.stack->pop();
    // Polled because the page may be deleted some time after pop() returns.
    QTRY_VERIFY(page.isNull());
    // The late answer arrives here, when its page is gone. It must neither crash nor bring a page
    // back.
    QVERIFY(h.drain());
    uitest::settle();
    QCOMPARE(w.shell.stack->depth(), 0);
}

void TestTranslation::pageFollowsThemeSwitch() {
    AppStateHarness h;
    h.writeIni("[General]\nsettings.language=en\n");
    h.backend.route("POST", kTranslatePath, translationReply("T", "S", {"p"}));
    AppState &state = h.load();
    // Uses a themed window in place of Window because the theme has to change while the page is
    // open.
    uitest::ThemedWindow themed(state, false);
    PageStack *stack = uitest::addPageStack(&themed.frame);
    uitest::addOverlayHost(&themed.frame);
    themed.frame.resize(800, 700);
    themed.frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&themed.frame));
    auto *page = new TranslatedArticlePage(state, storyArticle(), AppLanguage::english, language("fr"), stack);
    stack->push(page);
    QTRY_VERIFY(page->translation().has_value());
    uitest::settle();
    const QColor light = page->palette().color(QPalette::Window);
    // Remembers the present body so that its replacement can be seen: the pointer turns null when
    // the old widget is deleted.
    QPointer<QWidget> before = page->findChild<QWidget *>("translationBody");

    uitest::useTheme(themed.theme, true);
    uitest::settle();
    const QColor dark = page->palette().color(QPalette::Window);
    // Makes sure the switch changed something, as the next comparison alone would pass if both
    // themes had the same background.
    QVERIFY(dark != light);
    QCOMPARE(dark, ThemeController::current().scaffoldBackground());
    // The body's texts are made again in the new colours.
    QTRY_VERIFY(before.isNull());
    QVERIFY(page->findChild<QWidget *>("translationBody"));
}

// The rows cover a wide and a narrow window, both themes, and a right to left and a left to right
// target. Row names become part of the file names, so they must be unique and fit for use in one.
void TestTranslation::screenshots_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QString>("target");
    QTest::newRow("wide-light-ar") << QSize(1440, 940) << false << "ar";
    QTest::newRow("wide-dark-fr") << QSize(1440, 940) << true << "fr";
    QTest::newRow("narrow-light-fr") << QSize(390, 844) << false << "fr";
    QTest::newRow("narrow-dark-ar") << QSize(390, 844) << true << "ar";
}

void TestTranslation::screenshots() {
    QFETCH(QSize, size);
    QFETCH(bool, dark);
    QFETCH(QString, target);
    AppStateHarness h;
    h.writeIni("[General]\nsettings.language=en\n");
    // The sheet is pictured with its warning and the built-in list, which keeps the rows the same
    // from run to run.
    h.backend.route("GET", kLanguagesPath, FakeReply::raw(500, "down"));
    const bool rtl = target == "ar";
    h.backend.route("POST", kTranslatePath,
                    rtl ? translationReply("ارتفاع منسوب الأنهار بعد أسبوع من الأمطار",
                                           "هطلت الأمطار طوال الأسبوع في المنطقة.",
                                           {"ارتفعت مياه الأنهار في عدة مدن.", "وتتوقع السلطات تحسنا قريبا."})
                        : translationReply("Les rivières montent après une semaine de pluie",
                                           "Il a plu toute la semaine dans la région.",
                                           {"Les rivières ont monté dans plusieurs villes.",
                                            "Les autorités attendent une amélioration prochaine."}));
    AppState &state = h.load();
    uitest::ThemedWindow themed(state, dark);
    QWidget &frame = themed.frame;
    auto *row = new QHBoxLayout(&frame);
    row->setContentsMargins(0, 0, 0, 0);
    auto *host = new QWidget(&frame);
    row->addWidget(host);
    PageStack *stack = uitest::addPageStack(&frame);
    OverlayHost *overlays = uitest::addOverlayHost(&frame);
    frame.resize(size);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));

    const QString tag = QString::fromLatin1(QTest::currentDataTag());
    OverlayEntry *entry = showTranslationLanguageSheet(host, state, [](auto) {});
    auto *sheet = qobject_cast<TranslationLanguageSheet *>(entry->content());
    QTRY_VERIFY(!sheet->isLoading());
    // The pictures are saved and not compared with a reference. The test fails here just when
    // saving does.
    QVERIFY(uitest::saveScreenshot(uitest::settledGrab(&frame), "translation-sheet-" + tag + ".png"));
    // The sheet must be gone before the page is pictured, or it would cover it.
    overlays->closeAll();
    uitest::settle();

    auto *page = new TranslatedArticlePage(state, storyArticle(), AppLanguage::english, language(target), stack);
    stack->push(page);
    QTRY_VERIFY(page->translation().has_value());
    QVERIFY(uitest::saveScreenshot(uitest::settledGrab(&frame), "translation-page-" + tag + ".png"));
}

QTEST_MAIN(TestTranslation)
#include "tst_translation.moc"
