#include "core/services/keyword_analysis.h"
#include "support/keyword_reference_scan.h"

#include <QRandomGenerator>
#include <QSet>
#include <QTest>

namespace {

// "start:end:keyword" per hit, so a failing comparison shows what was found.
QStringList describe(const QList<KeywordHit> &hits) {
    QStringList out;
    for (const KeywordHit &hit : hits)
        out.append(QStringLiteral("%1:%2:%3").arg(hit.start()).arg(hit.end()).arg(hit.keyword()));
    return out;
}

} // namespace

class TestKeywordAnalysis : public QObject {
    Q_OBJECT

private slots:
    void hits_data();
    void hits();
    void searchList();
    void agreesWithPlainScan();
};

void TestKeywordAnalysis::hits_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("empty") << QString() << QStringList();
    QTest::newRow("no names") << QStringLiteral("今天天气很好, nothing to see here.") << QStringList();

    // Latin names stand only as whole words; any non-ASCII neighbour is a boundary.
    QTest::newRow("letter follows") << QStringLiteral("Parisian") << QStringList();
    QTest::newRow("comma follows") << QStringLiteral("Paris,") << QStringList{"0:5:Paris"};
    QTest::newRow("in brackets") << QStringLiteral("(Paris)") << QStringList{"1:6:Paris"};
    QTest::newRow("accented letter follows") << QStringLiteral("Parisé") << QStringList{"0:5:Paris"};
    QTest::newRow("digit precedes") << QStringLiteral("2050Tokyo") << QStringList();
    QTest::newRow("digit follows") << QStringLiteral("Tokyo2020") << QStringList();
    QTest::newRow("chinese precedes latin")
        << QStringLiteral("东京Tokyo") << QStringList{"0:2:东京", "2:7:Tokyo"};
    QTest::newRow("latin precedes chinese")
        << QStringLiteral("China中国") << QStringList{"0:5:China", "5:7:中国"};
    QTest::newRow("case-sensitive") << QStringLiteral("london LONDON") << QStringList();
    QTest::newRow("name with a space") << QStringLiteral("Hong Kong.") << QStringList{"0:9:Hong Kong"};
    QTest::newRow("name with a space, letter follows") << QStringLiteral("Hong Kongers") << QStringList();
    QTest::newRow("lines") << QStringLiteral("Beijing\nShanghai")
                           << QStringList{"0:7:Beijing", "8:16:Shanghai"};

    // Chinese names match anywhere, side by side and repeated.
    QTest::newRow("adjacent") << QStringLiteral("北京上海") << QStringList{"0:2:北京", "2:4:上海"};
    QTest::newRow("repeated") << QStringLiteral("上海上海") << QStringList{"0:2:上海", "2:4:上海"};
    QTest::newRow("inside a sentence")
        << QStringLiteral("我们在故宫看到了大象") << QStringList{"3:5:故宫", "8:10:大象"};

    // The longer name wins over the one inside it.
    QTest::newRow("animal inside animal") << QStringLiteral("大熊猫") << QStringList{"0:3:大熊猫"};
    QTest::newRow("country inside brand")
        << QStringLiteral("中国移动和中国") << QStringList{"0:4:中国移动", "5:7:中国"};
    QTest::newRow("city inside city") << QStringLiteral("乌鲁木齐") << QStringList{"0:4:乌鲁木齐"};
    // Equally long and overlapping: the city comes before the region in the table.
    QTest::newRow("equal length overlap") << QStringLiteral("海南京") << QStringList{"1:3:南京"};

    // Found longest first, given back by position.
    QTest::newRow("ordered by start") << QStringLiteral("北京与Hong Kong及Forbidden City")
                                      << QStringList{"0:2:北京", "3:12:Hong Kong", "13:27:Forbidden City"};
    // Positions are UTF-16 code units: an emoji counts two.
    QTest::newRow("surrogate pair") << QStringLiteral("😀北京") << QStringList{"2:4:北京"};
}

void TestKeywordAnalysis::hits() {
    QFETCH(QString, text);
    QFETCH(QStringList, expected);

    const QList<KeywordHit> hits = findKeywordHits(text);
    QCOMPARE(describe(hits), expected);
    for (const KeywordHit &hit : hits)
        QCOMPARE(text.mid(hit.start(), hit.end() - hit.start()), hit.keyword());
}

void TestKeywordAnalysis::searchList() {
    const QStringList &list = keywordSearchList();
    QCOMPARE(list.size(), 347);
    QCOMPARE(QSet<QString>(list.begin(), list.end()).size(), list.size());
    QCOMPARE(list.first().size(), 18);
    for (qsizetype i = 0; i < list.size(); ++i) {
        QVERIFY2(list[i].trimmed().size() >= 2, qPrintable(list[i]));
        if (i > 0)
            QVERIFY2(list[i - 1].size() >= list[i].size(), qPrintable(list[i]));
    }
    // A few from every category, the ones the matching rules are explained with among them.
    for (const char16_t *name : {u"中国移动", u"大熊猫", u"熊猫", u"Hong Kong", u"Forbidden City",
                                 u"呼和浩特", u"South Korea", u"whale", u"敦煌", u"南京", u"海南"})
        QVERIFY2(list.contains(QString::fromUtf16(name)), qPrintable(QString::fromUtf16(name)));
    // Table order among equal lengths: cities come before regions.
    QVERIFY(list.indexOf(QStringLiteral("南京")) < list.indexOf(QStringLiteral("海南")));
}

// Random paragraphs built from the names themselves, glued with letters, digits, Chinese text and
// punctuation, so that boundaries, overlaps and repeats come up far more often than in news text.
void TestKeywordAnalysis::agreesWithPlainScan() {
    const QStringList &names = keywordSearchList();
    const QStringList glue{QString(),
                           QStringLiteral(" "),
                           QStringLiteral("x"),
                           QStringLiteral("7"),
                           QStringLiteral("的"),
                           QStringLiteral("，"),
                           QStringLiteral("-"),
                           QStringLiteral("ian"),
                           QStringLiteral("国"),
                           QStringLiteral("海"),
                           QStringLiteral("\n")};
    QRandomGenerator random(20240611);
    for (int round = 0; round < 400; ++round) {
        QString text;
        const int parts = int(random.bounded(1, 25));
        for (int i = 0; i < parts; ++i) {
            QString name = names[random.bounded(names.size())];
            // Now and then only part of a name, or the name in another case.
            const quint32 twist = random.bounded(8);
            if (twist == 0)
                name = name.left(name.size() - 1);
            else if (twist == 1)
                name = name.toLower();
            text += glue[random.bounded(glue.size())] + name;
        }
        const QList<KeywordHit> expected = findKeywordHitsByScanning(text);
        const QList<KeywordHit> actual = findKeywordHits(text);
        if (actual != expected)
            QFAIL(qPrintable(QStringLiteral("%1\n  got      %2\n  expected %3")
                                 .arg(text, describe(actual).join(u' '), describe(expected).join(u' '))));
    }
}

QTEST_GUILESS_MAIN(TestKeywordAnalysis)
#include "tst_keyword_analysis.moc"
