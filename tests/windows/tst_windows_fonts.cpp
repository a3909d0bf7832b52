// The interface's faces on Windows, under wine: a machine without the fonts Windows ships, where the font
// Windows names for its interface is an alias that resolves to an arbitrary face. Every text the screens
// show must still find its glyphs, and a real interface face of the system must still lead.

#include "core/data/content_repository.h"
#include "core/data/demo_content.h"
#include "core/l10n/l10n_tables.h"
#include "core/models/app_language.h"
#include "core/theme/app_theme.h"
#include "core/widgets/fonts.h"

#include <QFontDatabase>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QRawFont>
#include <QTextLayout>
#include <QtTest>

class TestWindowsFonts : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void everyInterfaceTextHasItsGlyphs_data();
    void everyInterfaceTextHasItsGlyphs();
    void latinTakesTheSystemFaceOnlyWhereItIsReal_data();
    void latinTakesTheSystemFaceOnlyWhereItIsReal();

private:
    QString m_systemFamily;
    QStringList m_texts;
};

namespace {

// What the screens show besides their fixed texts: the languages' names and voices, the demo articles and
// the built-in advertisements, and the separators the home, the article and the read-aloud bar put between
// their parts.
QStringList interfaceTexts() {
    QStringList texts;
    const L10nTables &tables = L10nTables::instance();
    for (const L10nTables::Section *section : {&tables.main, &tables.extra, &tables.screen, &tables.edition})
        for (const L10nTables::Row &row : *section)
            texts.append(row.values());
    for (const L10nTables::Row &row : tables.actionLabels)
        texts.append(row.values());
    for (const AppLanguage &language : AppLanguage::values())
        texts << language.nativeName() + QStringLiteral(" · ") + language.englishName()
              << language.voiceLabel()
              << language.shortLabel() + QStringLiteral(" · ") + language.englishName().toUpper();
    for (const NewsArticle &article : demoArticles())
        for (const auto &[code, text] : article.texts()) {
            texts << text.title << text.summary << text.subtitle.value_or(QString());
            texts.append(text.paragraphs);
        }
    for (const AdCreative &ad : ContentRepository::defaultAds())
        texts << ad.sponsor() << ad.headline() << ad.description() << ad.cta();
    texts << QStringLiteral("1月3日 · 周日") << QStringLiteral("16 篇 · 当前展示该语言版本已上线的内容")
          << QStringLiteral("新华社 · Xinhua") << QStringLiteral("AI · 轻音乐 · 人声优先");
    texts.removeAll(QString());
    texts.removeDuplicates();
    return texts;
}

// The faces of `text`'s glyph runs that lay out a character of it as an empty box (glyph 0).
QStringList facesWithBoxes(const QFont &font, QString text) {
    // Controls and joiners have no glyph of their own in any face.
    text.removeIf(
        [](QChar c) { return c.category() == QChar::Other_Format || c.category() == QChar::Other_Control; });
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QStringList faces;
    for (const QGlyphRun &run : layout.glyphRuns()) {
        if (run.glyphIndexes().contains(0u))
            faces << run.rawFont().familyName();
    }
    return faces;
}

} // namespace

void TestWindowsFonts::initTestCase() {
    // Before anything changes the application font: what Windows names for its interface text.
    m_systemFamily = QGuiApplication::font().families().value(0);
    qInfo() << "the system's interface font:" << m_systemFamily
            << "real:" << isInstalledFontFamily(m_systemFamily);
    registerBundledFonts();
    QVERIFY(!bundledFontFamilies().isEmpty());
    // A face the machine really has, to stand for a system whose interface font is installed.
    QVERIFY(QFontDatabase::addApplicationFont(QStringLiteral(":/assets/fonts/DejaVuSans.ttf")) >= 0);
    m_texts = interfaceTexts();
    QVERIFY(m_texts.size() > 1000);
}

void TestWindowsFonts::everyInterfaceTextHasItsGlyphs_data() {
    QTest::addColumn<QString>("systemFamily");
    // The application font exactly as the program's start left it, then other systems' interface fonts.
    QTest::newRow("as the program starts") << QString();
    QTest::newRow("a real system face") << QStringLiteral("DejaVu Sans");
    QTest::newRow("a system face the machine lacks") << QStringLiteral("Segoe UI");
}

void TestWindowsFonts::everyInterfaceTextHasItsGlyphs() {
    QFETCH(QString, systemFamily);
    const QFont started = QGuiApplication::font();
    if (!systemFamily.isEmpty()) {
        QFont font = started;
        font.setFamilies(interfaceFontFamilies(systemFamily, bundledFontFamilies()));
        QGuiApplication::setFont(font);
    }
    const AppTheme theme = AppTheme::light(1.0);
    QGuiApplication::setFont(started);

    QStringList failures;
    for (const TextRole role : {TextRole::BodyMedium, TextRole::TitleLarge}) {
        const QFont font = theme.textStyle(role).font;
        for (const QString &text : std::as_const(m_texts)) {
            const QStringList faces = facesWithBoxes(font, text);
            if (!faces.isEmpty() && failures.size() < 12)
                failures << QStringLiteral("%1: \"%2\"").arg(faces.join(u','), text.left(60));
        }
    }
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QStringLiteral("; "))));
}

void TestWindowsFonts::latinTakesTheSystemFaceOnlyWhereItIsReal_data() {
    QTest::addColumn<QString>("systemFamily");
    QTest::addColumn<QString>("latinFace");
    QTest::newRow("wine's alias") << m_systemFamily << QStringLiteral("Noto Sans");
    QTest::newRow("a real system face") << QStringLiteral("DejaVu Sans") << QStringLiteral("DejaVu Sans");
    QTest::newRow("a system face the machine lacks")
        << QStringLiteral("Segoe UI") << QStringLiteral("Noto Sans");
}

void TestWindowsFonts::latinTakesTheSystemFaceOnlyWhereItIsReal() {
    QFETCH(QString, systemFamily);
    QFETCH(QString, latinFace);
    QFont font;
    font.setFamilies(interfaceFontFamilies(systemFamily, bundledFontFamilies()));
    font.setPixelSize(14);
    QTextLayout layout(QStringLiteral("Tradelume Ctrl K 2027"), font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    QCOMPARE(runs.size(), 1);
    QCOMPARE(runs.first().rawFont().familyName(), latinFace);
}

QTEST_MAIN(TestWindowsFonts)
#include "tst_windows_fonts.moc"
