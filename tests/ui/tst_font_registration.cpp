// The packaged fonts registered in the background at start-up, in a process of their own: the application
// font names the packaged families at once, and once waited for, the faces are in the font database as a
// registration in the foreground leaves them.

#include "core/widgets/fonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QTest>

class TestFontRegistration : public QObject {
    Q_OBJECT

private slots:
    void backgroundRegistrationEndsAsForegroundOne()
    {
        const QStringList expected{"Noto Sans", "Noto Sans Devanagari", "Noto Sans Arabic", "TidraNews Hangul",
                                   "Droid Sans Fallback"};
        startBundledFontRegistration();
#if !defined(Q_OS_WIN) && !defined(Q_OS_MACOS)
        // Named before the faces are in: the theme is built from these names while they register.
        QCOMPARE(QGuiApplication::font().families(), expected);
        QVERIFY(bundledFontsPending());
#endif
        waitForBundledFonts();
        QVERIFY(!bundledFontsPending());
        QCOMPARE(bundledFontFamilies(), expected);
        for (const QString &family : expected)
            QVERIFY2(isInstalledFontFamily(family), qPrintable(family));

        // Text takes the packaged faces, script by script.
        QFont font;
        font.setFamilies(QGuiApplication::font().families());
        font.setStyleStrategy(QFont::NoFontMerging);
        QCOMPARE(QFontInfo(font).family(), QStringLiteral("Noto Sans"));

        // Registering again waits for nothing and adds nothing.
        const int before = int(QFontDatabase::families().size());
        QCOMPARE(registerBundledFonts(), expected);
        QCOMPARE(int(QFontDatabase::families().size()), before);
    }
};

QTEST_MAIN(TestFontRegistration)
#include "tst_font_registration.moc"
