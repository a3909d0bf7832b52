#include "keyword_analysis.h"

#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <iterator>
#include <utility>
#include <vector>

namespace {

// The built-in names, by category. The categories only organise the table; the search treats all
// names alike. Persons and companies appear under the form the newsroom writes them in each script.
namespace table {

// clang-format off
constexpr const char16_t *brands[] = {
    u"中国移动", u"中国联通", u"中国电信", u"华为", u"小米", u"腾讯", u"阿里巴巴", u"百度", u"京东",
    u"字节跳动", u"抖音", u"微信", u"支付宝", u"淘宝", u"比亚迪", u"蔚来", u"小鹏汽车", u"理想汽车",
    u"吉利汽车", u"联想", u"大疆", u"美团", u"拼多多", u"网易", u"苹果公司", u"特斯拉", u"Huawei",
    u"Xiaomi", u"Tencent", u"Alibaba", u"Baidu", u"Apple", u"Google", u"Microsoft", u"Tesla", u"Samsung",
    u"Amazon", u"Meta", u"OpenAI", u"Nvidia", u"TikTok", u"BYD",
};

constexpr const char16_t *leaders[] = {
    u"习近平", u"李强", u"拜登", u"特朗普", u"普京", u"泽连斯基", u"马克龙", u"朔尔茨", u"默茨", u"斯塔默",
    u"苏纳克", u"石破茂", u"岸田文雄", u"尹锡悦", u"李在明", u"莫迪", u"卢拉", u"特鲁多", u"阿尔巴尼斯",
    u"埃尔多安", u"内塔尼亚胡", u"梅洛尼", u"桑切斯", u"佐科", u"普拉博沃", u"金正恩", u"联合国", u"欧盟",
    u"Xi Jinping", u"Joe Biden", u"Donald Trump", u"Vladimir Putin", u"Volodymyr Zelensky",
    u"Emmanuel Macron", u"Olaf Scholz", u"Keir Starmer", u"Narendra Modi", u"Justin Trudeau",
    u"Giorgia Meloni", u"United Nations",
};

constexpr const char16_t *actors[] = {
    u"成龙", u"李连杰", u"周润发", u"刘德华", u"梁朝伟", u"周星驰", u"张曼玉", u"巩俐", u"章子怡", u"赵薇",
    u"范冰冰", u"黄渤", u"徐峥", u"沈腾", u"吴京", u"王宝强", u"胡歌", u"刘亦菲", u"杨幂", u"赵丽颖",
    u"易烊千玺", u"周冬雨", u"张译", u"雷佳音", u"邓超", u"孙俪", u"姜文", u"葛优", u"张艺谋", u"陈凯歌",
    u"冯小刚", u"王家卫", u"李安", u"贾樟柯", u"郭帆", u"宁浩", u"吴宇森", u"徐克", u"Jackie Chan",
    u"Tom Hanks", u"Christopher Nolan",
};

constexpr const char16_t *places[] = {
    u"故宫", u"长城", u"天安门", u"颐和园", u"天坛", u"兵马俑", u"黄山", u"泰山", u"西湖", u"九寨沟",
    u"张家界", u"丽江", u"三亚", u"桂林", u"布达拉宫", u"峨眉山", u"武夷山", u"莫高窟", u"外滩", u"鼓浪屿",
    u"香格里拉", u"呼伦贝尔", u"长白山", u"青海湖", u"敦煌", u"Great Wall", u"Forbidden City",
};

constexpr const char16_t *cities[] = {
    u"北京", u"上海", u"广州", u"深圳", u"香港", u"澳门", u"台北", u"天津", u"重庆", u"成都", u"杭州",
    u"南京", u"武汉", u"西安", u"苏州", u"郑州", u"长沙", u"青岛", u"厦门", u"哈尔滨", u"沈阳", u"大连",
    u"济南", u"合肥", u"福州", u"昆明", u"贵阳", u"南宁", u"海口", u"兰州", u"西宁", u"银川", u"乌鲁木齐",
    u"拉萨", u"呼和浩特", u"石家庄", u"太原", u"长春", u"南昌", u"东京", u"纽约", u"伦敦", u"巴黎", u"柏林",
    u"莫斯科", u"华盛顿", u"首尔", u"新加坡", u"迪拜", u"悉尼", u"洛杉矶", u"芝加哥", u"Beijing",
    u"Shanghai", u"Shenzhen", u"Guangzhou", u"Hong Kong", u"Tokyo", u"New York", u"London", u"Paris",
    u"Berlin", u"Moscow", u"Washington", u"Seoul", u"Singapore", u"Dubai",
};

constexpr const char16_t *regions[] = {
    u"中国", u"美国", u"日本", u"韩国", u"俄罗斯", u"乌克兰", u"德国", u"法国", u"英国", u"意大利",
    u"西班牙", u"印度", u"巴基斯坦", u"巴西", u"阿根廷", u"墨西哥", u"加拿大", u"澳大利亚", u"伊朗",
    u"沙特", u"以色列", u"土耳其", u"印尼", u"越南", u"泰国", u"马来西亚", u"菲律宾", u"蒙古", u"广东",
    u"山东", u"江苏", u"浙江", u"四川", u"湖南", u"湖北", u"河南", u"河北", u"陕西", u"山西", u"云南",
    u"贵州", u"福建", u"安徽", u"江西", u"辽宁", u"吉林", u"黑龙江", u"内蒙古", u"广西", u"海南", u"甘肃",
    u"青海", u"宁夏", u"新疆", u"西藏", u"台湾", u"China", u"United States", u"Japan", u"South Korea",
    u"Russia", u"Germany", u"France", u"India", u"Brazil", u"Canada", u"Australia", u"Europe", u"Africa",
};

constexpr const char16_t *animals[] = {
    u"熊猫", u"大熊猫", u"老虎", u"狮子", u"大象", u"长颈鹿", u"海豚", u"鲸鱼", u"企鹅", u"猴子", u"孔雀",
    u"丹顶鹤", u"华南虎", u"北极熊", u"雪豹", u"藏羚羊", u"东北虎", u"朱鹮", u"扬子鳄", u"金丝猴", u"犀牛",
    u"斑马", u"河马", u"鲨鱼", u"海龟", u"panda", u"tiger", u"elephant", u"dolphin", u"penguin", u"whale",
};

constexpr const char16_t *people[] = {
    u"袁隆平", u"屠呦呦", u"钱学森", u"杨振宁", u"钟南山", u"施一公", u"潘建伟", u"姚明", u"刘翔", u"李娜",
    u"郎平", u"孙杨", u"谷爱凌", u"苏炳添", u"全红婵", u"马龙", u"樊振东", u"郑钦文", u"马云", u"马化腾",
    u"任正非", u"雷军", u"李彦宏", u"刘强东", u"张一鸣", u"王传福", u"Elon Musk", u"Lionel Messi",
    u"Cristiano Ronaldo", u"Yao Ming",
};
// clang-format on

} // namespace table

struct Category {
    const char16_t *const *begin;
    const char16_t *const *end;
};

// In table order: the order decides which of two equally long, overlapping names wins.
constexpr Category keywordTable[] = {
    {std::begin(table::brands), std::end(table::brands)},
    {std::begin(table::leaders), std::end(table::leaders)},
    {std::begin(table::actors), std::end(table::actors)},
    {std::begin(table::places), std::end(table::places)},
    {std::begin(table::cities), std::end(table::cities)},
    {std::begin(table::regions), std::end(table::regions)},
    {std::begin(table::animals), std::end(table::animals)},
    {std::begin(table::people), std::end(table::people)},
};

bool isAsciiLetter(char16_t c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

bool isAsciiLetterOrDigit(char16_t c) {
    return isAsciiLetter(c) || (c >= u'0' && c <= u'9');
}

struct Keyword {
    QString text;
    // Begins and ends with an ASCII letter ("Hong Kong"): such a name must stand as a whole word.
    bool latinWord;
};

// The search list, prepared once. Besides the names in search order it indexes them by their first
// code unit, so one pass over a paragraph finds every occurrence of every name; a scan per name
// costs a few hundred passes and is too slow for a body that is rebuilt as read-aloud progresses.
struct KeywordIndex {
    // A name as the scan compares it.
    struct Candidate {
        const char16_t *units;
        qsizetype size;
        int rank; // into `keywords`
    };

    std::vector<Keyword> keywords;
    QStringList texts;
    // One bit per UTF-16 code unit that begins a name, and the number of such units before each
    // 64-unit word: together they number the units, so a unit's bucket is found without a hash.
    std::array<quint64, 65536 / 64> firstUnits{};
    std::array<int, 65536 / 64> unitsBefore{};
    // The names beginning with the n-th unit are candidates[bucketStart[n] .. bucketStart[n + 1]),
    // in search order.
    std::vector<int> bucketStart;
    std::vector<Candidate> candidates;

    KeywordIndex() {
        QStringList collected;
        for (const Category &category : keywordTable) {
            for (auto entry = category.begin; entry != category.end; ++entry) {
                const QString name = QString::fromUtf16(*entry);
                if (!collected.contains(name) && name.trimmed().size() >= 2)
                    collected.append(name);
            }
        }
        std::stable_sort(collected.begin(), collected.end(),
                         [](const QString &a, const QString &b) { return a.size() > b.size(); });
        texts = collected;

        keywords.reserve(size_t(collected.size()));
        for (const QString &name : std::as_const(collected)) {
            const bool latin = isAsciiLetter(name.front().unicode()) && isAsciiLetter(name.back().unicode());
            keywords.push_back({name, latin});
            const char16_t first = name.front().unicode();
            firstUnits[first >> 6] |= quint64(1) << (first & 63);
        }
        int count = 0;
        for (size_t word = 0; word < firstUnits.size(); ++word) {
            unitsBefore[word] = count;
            count += std::popcount(firstUnits[word]);
        }

        std::vector<Candidate> byUnit;
        for (size_t rank = 0; rank < keywords.size(); ++rank) {
            const QString &text = keywords[rank].text;
            byUnit.push_back({QStringView(text).utf16(), text.size(), int(rank)});
        }
        std::stable_sort(byUnit.begin(), byUnit.end(),
                         [](const Candidate &a, const Candidate &b) { return a.units[0] < b.units[0]; });
        candidates = std::move(byUnit);
        bucketStart.assign(size_t(count) + 1, int(candidates.size()));
        for (size_t i = candidates.size(); i-- > 0;)
            bucketStart[size_t(bucketOf(candidates[i].units[0]))] = int(i);
    }

    // Only for a unit that begins a name.
    int bucketOf(char16_t unit) const {
        const quint64 below = firstUnits[unit >> 6] & ((quint64(1) << (unit & 63)) - 1);
        return unitsBefore[unit >> 6] + std::popcount(below);
    }

    bool beginsName(char16_t unit) const { return (firstUnits[unit >> 6] >> (unit & 63)) & 1; }

    static const KeywordIndex &instance() {
        static const KeywordIndex index;
        return index;
    }
};

bool overlaps(const QVarLengthArray<bool, 1024> &taken, qsizetype start, qsizetype end) {
    return std::any_of(taken.begin() + start, taken.begin() + end, [](bool t) { return t; });
}

bool touchesWord(QStringView text, qsizetype start, qsizetype end) {
    return (start > 0 && isAsciiLetterOrDigit(text[start - 1].unicode())) ||
           (end < text.size() && isAsciiLetterOrDigit(text[end].unicode()));
}

} // namespace

QList<KeywordHit> findKeywordHits(QStringView text) {
    if (text.isEmpty())
        return {};
    const KeywordIndex &index = KeywordIndex::instance();
    const qsizetype length = text.size();

    // Every occurrence of every name, as (rank, position).
    std::vector<std::pair<int, qsizetype>> occurrences;
    const char16_t *units = text.utf16();
    for (qsizetype i = 0; i < length; ++i) {
        const char16_t unit = units[i];
        if (!index.beginsName(unit))
            continue;
        const int bucket = index.bucketOf(unit);
        const KeywordIndex::Candidate *candidate =
            index.candidates.data() + index.bucketStart[size_t(bucket)];
        const KeywordIndex::Candidate *last = index.candidates.data() + index.bucketStart[size_t(bucket) + 1];
        for (; candidate != last; ++candidate) {
            if (candidate->size <= length - i &&
                std::memcmp(units + i, candidate->units, size_t(candidate->size) * sizeof(char16_t)) == 0)
                occurrences.emplace_back(candidate->rank, i);
        }
    }
    std::sort(occurrences.begin(), occurrences.end());

    // Names in search order, each one's occurrences left to right. As with a plain find-next loop,
    // the search for the next occurrence resumes after this one whether or not it was accepted,
    // so an occurrence that overlaps the previous one of the same name is never considered.
    QVarLengthArray<bool, 1024> taken(length, false);
    QList<KeywordHit> hits;
    int currentRank = -1;
    qsizetype resumeAt = 0;
    for (const auto &[rank, start] : occurrences) {
        if (rank != currentRank) {
            currentRank = rank;
            resumeAt = 0;
        }
        if (start < resumeAt)
            continue;
        const Keyword &keyword = index.keywords[size_t(rank)];
        const qsizetype end = start + keyword.text.size();
        resumeAt = end;
        if (overlaps(taken, start, end) || (keyword.latinWord && touchesWord(text, start, end)))
            continue;
        std::fill(taken.begin() + start, taken.begin() + end, true);
        hits.append(KeywordHit(start, end, keyword.text));
    }
    std::sort(hits.begin(), hits.end(),
              [](const KeywordHit &a, const KeywordHit &b) { return a.start() < b.start(); });
    return hits;
}

const QStringList &keywordSearchList() {
    return KeywordIndex::instance().texts;
}
