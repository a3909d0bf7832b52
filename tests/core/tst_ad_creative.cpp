/*
 * Checks how AdCreative::fromJson turns a JSON object, a backend root address and a language code
 * into an optional ad. Two cases compare a full and a nearly empty ad field by field, and two take
 * their input from the _data slot of the same name, whose rows Qt Test runs one by one. The last
 * case looks at the packaged picture that an odd image path leads to. JSON literals go through one
 * small parsing helper.
 */
#include "core/models/ad_creative.h"

#include <QJsonDocument>
#include <QTest>

namespace {

const QString kRoot = QStringLiteral("https://api.example.org");

// Text that does not parse to a JSON object gives an empty object instead of an error, so a typo
// in a literal shows up later as an ad that is not built.
QJsonObject object(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}

} // namespace

class AdCreativeTest : public QObject {
    Q_OBJECT

private slots:
    void readsAllFields()
    {
        const auto ad = AdCreative::fromJson(
            object("{\"creativeId\": 42, \"headline\": \"Fly\", \"sponsor\": \"Air\", \"description\": \"Cheap\", "
                   "\"cta\": \"Book\", \"targetUrl\": \"https://air.example\", \"slot\": \"home-top\", "
                   "\"image\": \"/media/ads/plane.jpg\", \"videoUrl\": \"x\", \"impressionToken\": \"t\"}"),
            kRoot, QStringLiteral("fr"));
        QVERIFY(ad);
        // The JSON number 42 must come out as text.
        QCOMPARE(ad->creativeId(), QStringLiteral("42"));
        QCOMPARE(ad->headline(), QStringLiteral("Fly"));
        QCOMPARE(ad->sponsor(), QStringLiteral("Air"));
        QCOMPARE(ad->description(), QStringLiteral("Cheap"));
        QCOMPARE(ad->cta(), QStringLiteral("Book"));
        QCOMPARE(ad->targetUrl(), QStringLiteral("https://air.example"));
        QCOMPARE(ad->slot(), QStringLiteral("home-top"));
        // The leading slash marks a backend path, so the root goes in front of it, while the asset
        // keeps only the last part, plane.jpg.
        QCOMPARE(ad->image(), kRoot + QStringLiteral("/media/ads/plane.jpg"));
        QCOMPARE(ad->imageAsset(), QStringLiteral("plane.jpg"));
        QCOMPARE(ad->language(), QStringLiteral("fr"));
    }

    void defaultsForAbsentKeys()
    {
        const auto ad = AdCreative::fromJson(object("{\"creativeId\": \"c1\", \"headline\": \"H\"}"), kRoot, "en");
        QVERIFY(ad);
        QCOMPARE(ad->sponsor(), QStringLiteral("TIDRA NEWS"));
        QCOMPARE(ad->slot(), QStringLiteral("app-home"));
        QCOMPARE(ad->image(), QString());
        QCOMPARE(ad->imageAsset(), QStringLiteral("default-cover.png"));
        QCOMPARE(ad->description(), QString());
    }

    void dropped_data()
    {
        QTest::addColumn<QString>("json");
        QTest::newRow("empty headline") << "{\"creativeId\": \"c1\", \"headline\": \"\"}";
        QTest::newRow("no headline") << "{\"creativeId\": \"c1\"}";
        QTest::newRow("null id") << "{\"creativeId\": null, \"headline\": \"H\"}";
        QTest::newRow("no id") << "{\"headline\": \"H\"}";
    }

    void dropped()
    {
        QFETCH(QString, json);
        QVERIFY(!AdCreative::fromJson(object(json.toUtf8()), kRoot, "en"));
    }

    void imageAddresses_data()
    {
        QTest::addColumn<QString>("image");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("asset");
        QTest::newRow("http kept as is") << "http://cdn.example/a.jpg" << "http://cdn.example/a.jpg" << "a.jpg";
        QTest::newRow("https") << "https://cdn.example/x/b.png" << "https://cdn.example/x/b.png" << "b.png";
        QTest::newRow("backend path") << "/img/c.jpg" << "https://api.example.org/img/c.jpg" << "c.jpg";
        // This begins with a slash too, so it must be told apart from a backend path, or the root
        // would be put before another host's name.
        QTest::newRow("protocol-relative gives none") << "//cdn.example/d.jpg" << "" << "d.jpg";
        QTest::newRow("relative gives none") << "pics/e.jpg" << "" << "e.jpg";
        // The part after the last slash is empty, so there is no file name to use, yet the address
        // is kept.
        QTest::newRow("folder only") << "https://cdn.example/dir/" << "https://cdn.example/dir/"
                                     << "default-cover.png";
    }

    void imageAddresses()
    {
        QFETCH(QString, image);
        QFETCH(QString, address);
        QFETCH(QString, asset);
        QJsonObject json = object("{\"creativeId\": \"c\", \"headline\": \"H\"}");
        json.insert(QStringLiteral("image"), image);
        const auto ad = AdCreative::fromJson(json, kRoot, "en");
        QVERIFY(ad);
        QCOMPARE(ad->image(), address);
        QCOMPARE(ad->imageAsset(), asset);
    }

    void imagePathNeverLeavesThePackagedPictures()
    {
        const auto ad = AdCreative::fromJson(object("{\"creativeId\": \"c\", \"headline\": \"H\", \"image\": \"/x/..\"}"),
                                             kRoot, "en");
        QVERIFY(ad);
        // The last part of /x/.. is "..", which would lead from assets/images up to assets, so the
        // default picture is used.
        QCOMPARE(ad->imagePath(), QStringLiteral("assets/images/default-cover.png"));
    }
};

QTEST_GUILESS_MAIN(AdCreativeTest)
#include "tst_ad_creative.moc"
