/*
 * Answers the app's questions about articles and advertisements from lists held in memory, which
 * are fixed at construction: the caller's own lists, or built-in ones where none are given. The
 * article queries other than the lookup by id and the library start from forLanguage, which
 * filters by available text, sorts newest first and keeps the result per language code. They then
 * narrow, rank or cut that list and rely on its order to settle ties, so a change to the sorting
 * there shifts their results too. The kept lists are the one piece of state that changes later,
 * and a mutex guards them.
 */
#include "content_repository.h"

#include "build_config.h"
#include "demo_content.h"
#include "services/api_config.h"

#include <QSet>

#include <algorithm>
#include <vector>

namespace {

// The advertiser behind the built-in trade advertisements.
const QString kTradelumeHost = QStringLiteral("tradelume.com");

// Matches the language code exactly, with no fallback to another language, so an article without
// an entry for `code` stays out of every list built on this test.
bool hasText(const NewsArticle &article, const QString &code)
{
    const ArticleTexts &texts = article.texts();
    return std::any_of(texts.cbegin(), texts.cend(), [&](const auto &entry) { return entry.first == code; });
}

// `articles` reordered by a key computed once per article (highest first); ties keep their order.
template <typename Key, typename KeyOf>
QList<NewsArticle> highestFirst(const QList<NewsArticle> &articles, KeyOf keyOf)
{
    // Pairs of key and position are sorted instead of the articles, so an article is copied once,
    // at the end, and its key is not computed again in each comparison.
    std::vector<std::pair<Key, qsizetype>> keyed;
    keyed.reserve(articles.size());
    for (qsizetype i = 0; i < articles.size(); ++i)
        keyed.emplace_back(keyOf(articles.at(i)), i);
    // Only the key is compared; the position is left to the stable sort. Keys 5, 9, 5 come out as
    // positions 1, 0, 2.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    QList<NewsArticle> sorted;
    sorted.reserve(articles.size());
    for (const auto &entry : keyed)
        sorted.append(articles.at(entry.second));
    return sorted;
}

QList<NewsArticle> newestFirst(const QList<NewsArticle> &articles)
{
    // The key type must be 64 bits wide: milliseconds since the epoch do not fit in an int.
    return highestFirst<qint64>(articles, [](const NewsArticle &a) { return a.publishedMsecs(); });
}

QList<NewsArticle> mostViewedFirst(const QList<NewsArticle> &articles)
{
    // Equal view counts keep the order of the input, so the caller decides the tie-break by what
    // it passes in; feed passes a list that is newest first.
    return highestFirst<int>(articles, [](const NewsArticle &a) { return a.views(); });
}

// Non-overlapping occurrences: after a hit the search goes on behind it.
int occurrences(const QString &haystack, const QString &needle)
{
    // The needle must not be empty: it would be found at the same position again and again, and
    // the loop would not end. keywordArticles returns before it gets here with one. For "aa" in
    // "aaaa" the hits are at 0 and 2, so the count is 2.
    int count = 0;
    for (qsizetype at = haystack.indexOf(needle); at >= 0; at = haystack.indexOf(needle, at + needle.size()))
        ++count;
    return count;
}

// Serves English readers directly, and is also what hotSearches falls back to when a language's
// articles carry no tags.
QStringList fixedHotSearchesEnglish()
{
    return {QStringLiteral("global governance"), QStringLiteral("climate summit"),
            QStringLiteral("artificial intelligence"), QStringLiteral("city renewal"),
            QStringLiteral("ocean protection"), QStringLiteral("slow reading"), QStringLiteral("high-speed rail"),
            QStringLiteral("space exploration")};
}

QList<AdCreative> buildDefaultAds()
{
    const QString tradelumeUrl = QStringLiteral("https://") + kTradelumeHost;
    // The paths appended to this base further down bring their own leading slash.
    const QString web = ApiConfig::trimSlash(QString::fromUtf8(buildconfig::kPublicWebUrl));
    // The language code goes in twice: as the end of the id, which keeps the ids of these
    // translations apart, and as the advertisement's language, which adFor compares with the code
    // it is asked for.
    const auto tradelume = [&](const char *language, const char *headline, const char *description,
                               const QString &cta) {
        const QString code = QLatin1String(language);
        return AdCreative({QStringLiteral("ad-tradelume-") + code, QStringLiteral("Tradelume"),
                           QString::fromUtf8(headline), QString::fromUtf8(description),
                           QStringLiteral("meeting.jpg"), cta, tradelumeUrl, code, QString(), QString()});
    };
    // Two helpers because the host's place in the sentence depends on the language: most of the
    // translations end with it, while the Japanese, Korean and Hindi ones begin with it. The
    // spacing belongs to the text passed in.
    const auto visit = [&](const char *before) { return QString::fromUtf8(before) + kTradelumeHost; };
    const auto visitAfter = [&](const char *after) { return kTradelumeHost + QString::fromUtf8(after); };

    // The order counts within one language, since adFor picks by position among the matching
    // entries. English has four entries here, so its slots rotate through four advertisements;
    // each other language has one, which fills every slot.
    return {
        tradelume("zh-CN", "连接中国工厂与全球买家",
                  "Tradelume 是跨境 B2B 平台：认证供应商、多语种目录与托管支付，让采购决策更简单。", visit("访问 ")),
        tradelume("en", "Connecting Chinese factories with global buyers",
                  "Tradelume is a cross-border B2B marketplace: verified suppliers, a translated catalogue and escrow "
                  "payments that make sourcing decisions simpler.",
                  visit("Visit ")),
        tradelume("ar", "ربط المصانع الصينية بالمشترين العالميين",
                  "Tradelume عبارة عن سوق B2B عبر الحدود: موردون معتمدون وكتالوج مترجم ومدفوعات ضمان تجعل قرارات "
                  "التوريد أكثر بساطة.",
                  visit("قم بزيارة ")),
        tradelume("de", "Chinesische Fabriken mit globalen Käufern verbinden",
                  "Tradelume ist ein grenzüberschreitender B2B-Marktplatz: verifizierte Lieferanten, ein übersetzter "
                  "Katalog und Treuhandzahlungen, die Beschaffungsentscheidungen einfacher machen.",
                  visit("Besuchen Sie ")),
        tradelume("fr", "Connecter les usines chinoises aux acheteurs mondiaux",
                  "Tradelume est une place de marché B2B transfrontalière : fournisseurs vérifiés, catalogue traduit "
                  "et paiements séquestres qui simplifient les décisions d'approvisionnement.",
                  visit("Visitez ")),
        tradelume("es", "Conectando fábricas chinas con compradores globales",
                  "Tradelume es un mercado B2B transfronterizo: proveedores verificados, un catálogo traducido y "
                  "pagos en garantía que simplifican las decisiones de abastecimiento.",
                  visit("Visita ")),
        tradelume("ru", "Соединение китайских фабрик с покупателями по всему миру",
                  "Tradelume — трансграничная торговая площадка B2B: проверенные поставщики, переведённый каталог и "
                  "условное депонирование, которые упрощают выбор поставщиков.",
                  visit("Посетите ")),
        tradelume("ja", "中国の工場と世界のバイヤーを結びつける",
                  "Tradelume は国境を越えた B2B マーケットプレイスです。検証されたサプライヤー、翻訳されたカタログ、"
                  "調達の決定を容易にするエスクロー支払いを提供します。",
                  visitAfter(" にアクセスしてください")),
        tradelume("ko", "중국 공장과 글로벌 바이어 연결",
                  "Tradelume는 국경을 초월한 B2B 마켓플레이스입니다. 검증된 공급업체, 번역된 카탈로그 및 에스크로 "
                  "결제를 통해 소싱 결정을 더욱 단순화할 수 있습니다.",
                  visitAfter("를 방문하세요")),
        tradelume("hi", "चीनी कारखानों को वैश्विक खरीदारों से जोड़ना",
                  "ट्रेडल्यूम एक सीमा-पार B2B बाज़ार है: सत्यापित आपूर्तिकर्ता, एक अनुवादित कैटलॉग और एस्क्रो भुगतान जो "
                  "सोर्सिंग निर्णयों को सरल बनाते हैं।",
                  visitAfter(" पर जाएँ")),
        AdCreative({QStringLiteral("ad-travel"), QStringLiteral("Tidra News Travel"), QStringLiteral("See a bigger world"),
                    QStringLiteral("Curated journeys for curious readers. Every departure is a new beginning."),
                    QStringLiteral("ocean.jpg"), QStringLiteral("Explore journeys"), web + QStringLiteral("/travel"),
                    QStringLiteral("en"), QString(), QString()}),
        AdCreative({QStringLiteral("ad-home"), QStringLiteral("Linden Living"),
                    QStringLiteral("A calmer home starts here"),
                    QStringLiteral("Warm light, natural textures and space to breathe."),
                    QStringLiteral("interior.jpg"), QStringLiteral("Discover more"), web + QStringLiteral("/living"),
                    QStringLiteral("en"), QString(), QString()}),
        AdCreative({QStringLiteral("ad-audio"), QStringLiteral("SoundLab"), QStringLiteral("Hear every detail"),
                    QStringLiteral("Studio-grade headphones, tuned for long reads and quiet mornings."),
                    QStringLiteral("headphones.jpg"), QStringLiteral("Listen now"), web + QStringLiteral("/audio"),
                    QStringLiteral("en"), QString(), QString()}),
    };
}

} // namespace

ContentRepository::ContentRepository() : ContentRepository(Contents{}) {}

// Defaults replace a list only when it was not given at all. A list that is given but empty stays
// empty, which gives a repository without articles; for advertisements adFor then turns to the
// built-in ones.
ContentRepository::ContentRepository(Contents contents)
    : d(std::make_shared<const Data>(Data{contents.articles ? std::move(*contents.articles) : demoArticles(),
                                          contents.ads ? std::move(*contents.ads) : defaultAds()}))
{
}

const QList<AdCreative> &ContentRepository::defaultAds()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid and later calls cost nothing. Initialising a local static is thread-safe.
    static const QList<AdCreative> ads = buildDefaultAds();
    return ads;
}

QList<NewsArticle> ContentRepository::forLanguage(AppLanguage language) const
{
    const QString code = language.code();
    // The data itself is const, but the lists are reached through a pointer, so this const method
    // can still fill them in.
    LanguageLists &lists = *d->lists;
    {
        // The lock covers the lookup alone and is released before the filtering and sorting. Two
        // threads that miss together may both build the list; as the articles do not change, both
        // results are the same.
        std::lock_guard guard(lists.lock);
        const auto kept = lists.newestFirst.constFind(code);
        if (kept != lists.newestFirst.constEnd())
            return *kept;
    }
    QList<NewsArticle> available;
    available.reserve(d->articles.size());
    for (const NewsArticle &article : d->articles) {
        if (hasText(article, code))
            available.append(article);
    }
    available = newestFirst(available);
    std::lock_guard guard(lists.lock);
    // A second insert for the same code replaces the list with an equal one. A language without
    // any article gets an empty list kept too, so it is not searched for again.
    lists.newestFirst.insert(code, available);
    return available;
}

QList<NewsArticle> ContentRepository::feed(AppLanguage language, const FeedOptions &options) const
{
    // The top category stands for no restriction by category, so articles are not compared with
    // it. A subcategory can still narrow the list on its own.
    const bool allCategories = options.category == NewsCategory::top;
    // An empty subcategory means the same as an absent one.
    const bool anySubcategory = !options.subcategory || options.subcategory->isEmpty();
    // Newest first in any case, so that equal view counts fall back to the newer article; narrowing the
    // language's sorted list keeps that order.
    const QList<NewsArticle> available = forLanguage(language);
    QList<NewsArticle> chosen;
    if (allCategories && anySubcategory) {
        // With nothing to narrow, the list is taken over whole; QList shares its data, so no
        // article is copied.
        chosen = available;
    } else {
        for (const NewsArticle &article : available) {
            if ((allCategories || article.category() == options.category) &&
                (anySubcategory || article.subcategory() == *options.subcategory))
                chosen.append(article);
        }
    }
    return options.mostRead ? mostViewedFirst(chosen) : chosen;
}

QList<NewsArticle> ContentRepository::featured(AppLanguage language) const
{
    const QList<NewsArticle> available = forLanguage(language);
    QList<NewsArticle> marked;
    for (const NewsArticle &article : available) {
        if (article.featured())
            marked.append(article);
    }
    // The newest articles step in only when none is marked. A single marked article gives a list
    // of one, not filled up to three.
    return (marked.isEmpty() ? available : marked).mid(0, 3);
}

QList<NewsArticle> ContentRepository::trending(AppLanguage language) const
{
    // Five are kept: a partial selection over (views, position) keys, with position breaking ties so the
    // order is the stable one, instead of sorting and copying the whole list.
    constexpr qsizetype kKept = 5;
    const QList<NewsArticle> available = forLanguage(language);
    std::vector<std::pair<int, qsizetype>> keyed;
    keyed.reserve(available.size());
    for (qsizetype i = 0; i < available.size(); ++i)
        keyed.emplace_back(available.at(i).views(), i);
    // Capped at the list's size, because an iterator beyond the end would be invalid. With three
    // articles all three are sorted and returned.
    const auto kept = keyed.begin() + std::min<qsizetype>(kKept, qsizetype(keyed.size()));
    std::partial_sort(keyed.begin(), kept, keyed.end(), [](const auto &a, const auto &b) {
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    });
    QList<NewsArticle> top;
    top.reserve(kept - keyed.begin());
    for (auto it = keyed.begin(); it != kept; ++it)
        top.append(available.at(it->second));
    return top;
}

// Looks through the articles of all languages in their stored order, so the article found may have
// no text in the reader's language. An unknown id gives an empty optional.
std::optional<NewsArticle> ContentRepository::byId(const QString &id) const
{
    for (const NewsArticle &article : d->articles) {
        if (article.id() == id)
            return article;
    }
    return std::nullopt;
}

// Matches the query as one piece, ignoring case, in title, summary, tags and source but not in the
// paragraphs. Hits are not ranked: they keep the newest-first order.
QList<NewsArticle> ContentRepository::search(AppLanguage language, const QString &text) const
{
    const QString query = text.trimmed().toLower();
    // Every string contains the empty one, so without this return a blank query would match every
    // article.
    if (query.isEmpty())
        return {};
    const QString code = language.code();
    QList<NewsArticle> found;
    for (const NewsArticle &article : forLanguage(language)) {
        const ArticleText &articleText = article.textFor(code);
        const bool hit = articleText.title.toLower().contains(query) ||
                         articleText.summary.toLower().contains(query) ||
                         std::any_of(articleText.tags.cbegin(), articleText.tags.cend(),
                                     [&](const QString &tag) { return tag.toLower().contains(query); }) ||
                         article.source().toLower().contains(query);
        if (hit)
            found.append(article);
    }
    return found;
}

QList<NewsArticle> ContentRepository::keywordArticles(AppLanguage language, const QString &keyword) const
{
    const QString needle = keyword.trimmed().toLower();
    // Also keeps an empty needle away from occurrences, which would not return.
    if (needle.isEmpty())
        return {};
    std::vector<std::pair<int, NewsArticle>> hits;
    for (const NewsArticle &article : forLanguage(language)) {
        const ArticleText &text = article.textFor(language);
        // A hit in the title weighs 5, in the summary 2, a matching tag 3 and a hit in a paragraph
        // 1. One hit in the title, two in the summary, one tag and four in the paragraphs give 5 +
        // 4 + 3 + 4 = 16.
        int score = 5 * occurrences(text.title.toLower(), needle) + 2 * occurrences(text.summary.toLower(), needle);
        for (const QString &tag : text.tags) {
            // A tag adds its points once, however often the needle occurs in it.
            if (tag.toLower().contains(needle))
                score += 3;
        }
        for (const QString &paragraph : text.paragraphs)
            score += occurrences(paragraph.toLower(), needle);
        if (score > 0)
            hits.emplace_back(score, article);
    }
    // The candidates come newest first, so a stable sort leaves equal scores newer first.
    std::stable_sort(hits.begin(), hits.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    QList<NewsArticle> scored;
    scored.reserve(qsizetype(hits.size()));
    for (const auto &hit : hits)
        scored.append(hit.second);
    return scored;
}

// The order of `ids` has no influence: the result is sorted by publication, not by when something
// was saved. Repeated ids count once, and unknown ids or articles without text in this language
// are left out silently.
QList<NewsArticle> ContentRepository::library(const QStringList &ids, AppLanguage language) const
{
    const QSet<QString> wanted(ids.cbegin(), ids.cend());
    const QString code = language.code();
    QList<NewsArticle> saved;
    for (const NewsArticle &article : d->articles) {
        if (wanted.contains(article.id()) && hasText(article, code))
            saved.append(article);
    }
    return newestFirst(saved);
}

QList<NewsArticle> ContentRepository::related(const NewsArticle &article, AppLanguage language) const
{
    // Four are kept: once four of the same category are found, nothing later can make the list. An
    // article screen asks on every change of the state, so the walk stops there.
    constexpr qsizetype kKept = 4;
    QList<NewsArticle> sameCategory;
    QList<NewsArticle> others;
    for (const NewsArticle &candidate : forLanguage(language)) {
        // Compared by id, so that an article is not offered as related to itself.
        if (candidate.id() == article.id())
            continue;
        if (candidate.category() == article.category()) {
            sameCategory.append(candidate);
            if (sameCategory.size() == kKept)
                break;
        } else if (others.size() < kKept) {
            // Other categories are collected only as filler, and four suffice even if no article
            // of the same category turns up.
            others.append(candidate);
        }
    }
    // The same category comes first whatever the dates; others fill the rest. Two of the same
    // category and four others give two of each, newest first within each group.
    return (sameCategory + others).mid(0, kKept);
}

QStringList ContentRepository::hotSearches(AppLanguage language) const
{
    if (language == AppLanguage::chinese) {
        return {QStringLiteral("全球治理"), QStringLiteral("气候峰会"), QStringLiteral("人工智能"),
                QStringLiteral("城市更新"), QStringLiteral("海洋保护"), QStringLiteral("深度阅读"),
                QStringLiteral("高铁网络"), QStringLiteral("太空探索")};
    }
    if (language == AppLanguage::english)
        return fixedHotSearchesEnglish();

    QStringList tags;
    // The tags come from the newest articles first, in the order each article lists them, until
    // eight different ones are found.
    for (const NewsArticle &article : forLanguage(language)) {
        for (const QString &tag : article.textFor(language).tags) {
            // The comparison is exact, so tags that differ only in case both stay.
            if (!tags.contains(tag))
                tags.append(tag);
            // Checked after every tag, so the list grows by at most one between checks and cannot
            // jump past eight.
            if (tags.size() == 8)
                return tags;
        }
    }
    return tags.isEmpty() ? fixedHotSearchesEnglish() : tags;
}

AdCreative ContentRepository::adFor(int slot, const QString &languageCode) const
{
    const auto inLanguage = [this](const QString &code) {
        QList<AdCreative> chosen;
        for (const AdCreative &ad : d->ads) {
            if (ad.language() == code)
                chosen.append(ad);
        }
        return chosen;
    };
    // Three steps: advertisements in the requested language, then the English ones, then the whole
    // built-in list, which is not filtered by language.
    QList<AdCreative> candidates = inLanguage(languageCode);
    if (candidates.isEmpty())
        candidates = inLanguage(QStringLiteral("en"));
    const QList<AdCreative> &from = candidates.isEmpty() ? defaultAds() : candidates;
    // Never zero, because the built-in list has entries; the remainders below depend on that.
    const qsizetype count = from.size();
    // The remainder of a negative number is negative or zero in C++, hence the added count and the
    // second remainder. With four advertisements slot 5 gives 1, and slot -1 gives -1, then 3.
    return from.at(((slot % count) + count) % count);
}

QList<NewsArticle> ContentRepository::todayNews(AppLanguage language, const QDateTime &now,
                                                const QList<NewsCategory> &recentCategories) const
{
    const QList<NewsArticle> available = forLanguage(language);
    const qint64 nowMs = now.toMSecsSinceEpoch();
    const qint64 dayAgoMs = nowMs - qint64(24) * 3600 * 1000;

    std::vector<std::pair<NewsArticle, qint64>> candidates; // article, publication instant
    candidates.reserve(available.size());
    for (const NewsArticle &article : available) {
        const qint64 publishedMs = article.publishedMsecs();
        // An article exactly 24 hours old is already out. One dated after `now` passes.
        if (publishedMs > dayAgoMs)
            candidates.emplace_back(article, publishedMs);
    }
    // With nothing from the last day, all of the language's articles compete instead, so the
    // result is empty only when the language has none.
    if (candidates.empty()) {
        for (const NewsArticle &article : available)
            candidates.emplace_back(article, article.publishedMsecs());
    }

    // One counter per category index. The size relies on `breaking` having the highest index; a
    // category placed after it would be counted outside the array.
    int affinity[NewsCategory::breaking + 1] = {};
    for (NewsCategory category : recentCategories)
        ++affinity[category.index()];

    std::vector<std::pair<double, qsizetype>> scores;
    scores.reserve(candidates.size());
    for (qsizetype i = 0; i < qsizetype(candidates.size()); ++i) {
        const NewsArticle &article = candidates[i].first;
        // Integer division drops the started hour: 90 minutes count as 1.
        const qint64 wholeHours = (nowMs - candidates[i].second) / (qint64(3600) * 1000);
        // Runs from 0 for new to 1 at 48 hours or more; the clamp also holds articles dated in the
        // future at 0. Within the last day it stays below one half, so larger values arise only
        // when all articles compete.
        const double age = std::clamp(double(wholeHours) / 48.0, 0.0, 1.0);
        // For 1000 views, an age of 12 hours and a category that occurs twice, this is 350 + 0.75
        // * 800 + 240 = 1190. Being breaking then adds 900, more than the 800 that freshness can
        // give at most.
        double score = article.views() * 0.35 + (1.0 - age) * 800.0 + 120.0 * affinity[article.category().index()];
        if (article.breaking())
            score += 900;
        if (article.featured())
            score += 250;
        // The position leads back to the candidate after the sort, so the articles themselves need
        // not be moved.
        scores.emplace_back(score, i);
    }
    // Candidates are newest first, so equal scores stay newer first.
    std::stable_sort(scores.begin(), scores.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    QList<NewsArticle> today;
    for (std::size_t i = 0; i < scores.size() && today.size() < 12; ++i)
        today.append(candidates[scores[i].second].first);
    return today;
}
