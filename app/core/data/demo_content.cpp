/*
 * Joins a compiled table of article facts with per-language texts read from Qt resources, using
 * the article id as the link. buildDemoArticles first loads one text table per language code, then
 * walks the entries once and collects for each the texts that mention its id, so a language file
 * is parsed once per build. demoArticles runs that build a single time and keeps the result, while
 * a direct call to buildDemoArticles reads the files again. A file that cannot be read only logs a
 * warning and leaves its language out.
 */
#include "demo_content.h"

#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtDebug>

namespace {

// Outside news sites whose home pages the demo stories point to as their originals.
constexpr char kXinhuaHome[] = "https://www.xinhuanet.com/";
constexpr char kUnNewsHome[] = "https://news.un.org/";
constexpr char kNatureHome[] = "https://www.nature.com/";
constexpr char kReutersHome[] = "https://www.reuters.com/";
constexpr char kChinaDailyHome[] = "https://www.chinadaily.com.cn/";

// The facts of a demo article that do not depend on the language; titles, summaries, paragraphs
// and tags come from the text files.
struct DemoEntry {
    const char *id;
    NewsCategory::Value category;
    // Subtracted from the build's `now`, so a larger number means an older story: 93600 is 26
    // hours.
    qint64 ageSeconds;
    int views;
    const char *cover;
    const char *source; // UTF-8
    const char *sourceUrl;
    bool featured;
    bool breaking;
    bool audio;
};

// Each id must equal a key in the language files, or the article finds no text and is dropped.
// Rows follow the member order of DemoEntry, the last three flags being featured, breaking and
// audio. The result keeps this order, which is not by age: economy-outlook (15000) stands before
// city-renewal (13200).
const DemoEntry kEntries[] = {
    {"global-governance", NewsCategory::world, 2100, 12800, "city.jpg", "新华社 / Xinhua", kXinhuaHome, true, true, true},
    {"climate-summit", NewsCategory::world, 7200, 9600, "lake.jpg", "联合国新闻 / UN News", kUnNewsHome, true, false, true},
    {"ai-future", NewsCategory::tech, 12000, 15400, "ai.jpg", "自然 / Nature", kNatureHome, true, true, true},
    {"economy-outlook", NewsCategory::business, 15000, 8700, "business.jpg", "财经日报 / Financial Daily", kReutersHome, false, false, true},
    {"culture-heritage", NewsCategory::culture, 21600, 7300, "culture.jpg", "文化周刊 / Culture Weekly", kChinaDailyHome, false, false, true},
    {"sports-unity", NewsCategory::sports, 28800, 6200, "sports.jpg", "体坛周报 / Sports Weekly", kChinaDailyHome, false, false, true},
    {"city-renewal", NewsCategory::china, 13200, 11200, "skyline.jpg", "中国新闻网 / China News", kChinaDailyHome, false, false, false},
    {"ocean-protection", NewsCategory::life, 19200, 5400, "ocean.jpg", "海洋地理 / Ocean Geographic", kNatureHome, false, false, false},
    {"slow-reading", NewsCategory::culture, 25200, 4300, "books.jpg", "阅读周刊 / Reading Weekly", kChinaDailyHome, false, false, false},
    {"guilin", NewsCategory::travel, 32400, 9900, "travel.jpg", "旅行家 / Traveller", kChinaDailyHome, false, false, false},
    {"space-mission", NewsCategory::tech, 36000, 8800, "space.jpg", "科技日报 / Science Daily", kNatureHome, false, false, false},
    {"health-hiking", NewsCategory::health, 43200, 3900, "hiking.jpg", "健康时报 / Health Times", kChinaDailyHome, false, false, false},
    {"home-design", NewsCategory::life, 93600, 4600, "interior.jpg", "家居美学 / Home & Design", kChinaDailyHome, false, false, false},
    {"education", NewsCategory::education, 104400, 3500, "meeting.jpg", "教育观察 / Education Observer", kChinaDailyHome, false, false, false},
    {"global-trade", NewsCategory::world, 115200, 7100, "globe.jpg", "环球时报 / Global Times", kReutersHome, false, false, false},
    {"rail-network", NewsCategory::china, 172800, 8300, "train.jpg", "中国铁路 / China Railway", kChinaDailyHome, false, false, false},
};

// The order in which an article's texts are listed; the first one present is its last fallback.
const char *const kTextCodes[] = {"zh-CN", "en", "ru", "fr", "de", "es", "ar", "hi", "ja", "ko"};

QStringList stringList(const QJsonValue &value)
{
    // A value that is missing or not an array gives an empty list. An item that is not a string
    // becomes an empty string instead of being left out.
    QStringList list;
    const QJsonArray array = value.toArray();
    for (const QJsonValue &item : array)
        list.append(item.toString());
    return list;
}

// id -> text for one language; an empty table when the file is missing or damaged (then the articles simply
// lack that language).
QHash<QString, ArticleText> readTexts(const QString &code)
{
    QHash<QString, ArticleText> texts;
    QFile file(QStringLiteral(":/demo/texts/") + code + QStringLiteral(".json"));
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning() << "demo texts missing for" << code;
        return texts;
    }
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    // Both checks are needed: a file holding a JSON array parses without error, yet has no ids to
    // look up.
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        qWarning() << "demo texts unreadable for" << code << error.errorString();
        return texts;
    }
    const QJsonObject root = document.object();
    for (auto it = root.begin(); it != root.end(); ++it) {
        const QJsonObject entry = it.value().toObject();
        // The members are filled by position, so a change in the member order of ArticleText must
        // be followed here. A missing title or summary reads as empty text and the entry is still
        // kept.
        texts.insert(it.key(), ArticleText{entry.value(QLatin1String("title")).toString(), std::nullopt,
                                           entry.value(QLatin1String("summary")).toString(),
                                           stringList(entry.value(QLatin1String("paragraphs"))),
                                           stringList(entry.value(QLatin1String("tags")))});
    }
    return texts;
}

} // namespace

QList<NewsArticle> buildDemoArticles(const QDateTime &now)
{
    // A list of pairs and not a hash, because its order becomes the order of each article's texts
    // and so decides the last fallback.
    QList<QPair<QString, QHash<QString, ArticleText>>> tables;
    for (const char *code : kTextCodes) {
        const QString language = QLatin1String(code);
        tables.append({language, readTexts(language)});
    }

    QList<NewsArticle> articles;
    articles.reserve(std::size(kEntries));
    for (const DemoEntry &entry : kEntries) {
        NewsArticle::Fields fields;
        fields.id = QLatin1String(entry.id);
        fields.category = entry.category;
        fields.coverAsset = QLatin1String(entry.cover);
        // With `now` at 12:00, an age of 2100 seconds gives 11:25.
        fields.publishedAt = now.addSecs(-entry.ageSeconds);
        // The source names contain Chinese characters, so they need UTF-8 decoding; the other
        // strings of the table are plain ASCII.
        fields.source = QString::fromUtf8(entry.source);
        fields.sourceUrl = QLatin1String(entry.sourceUrl);
        fields.views = entry.views;
        fields.featured = entry.featured;
        fields.breaking = entry.breaking;
        fields.audioAvailable = entry.audio;
        for (const auto &[code, table] : std::as_const(tables)) {
            // A language without this id is passed over, so if only the Korean table were empty,
            // an article could still have its other nine texts.
            const auto text = table.constFind(fields.id);
            if (text != table.cend())
                fields.texts.append({code, *text});
        }
        // An article without any text cannot be shown; that only happens with a broken package.
        if (fields.texts.isEmpty()) {
            qWarning() << "demo article without texts:" << fields.id;
            continue;
        }
        // The fields are moved from here on, which is why the warning above reads the id before
        // this point.
        articles.append(NewsArticle(std::move(fields)));
    }
    return articles;
}

const QList<NewsArticle> &demoArticles()
{
    // The language makes this initialisation run once even when several threads call first, and
    // the clock is read only in that run.
    static const QList<NewsArticle> articles = buildDemoArticles(QDateTime::currentDateTime());
    return articles;
}
