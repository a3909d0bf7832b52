/*
 * Keeps the texts of each language in one constant table and answers the accessors of AppLanguage
 * from the row that its enum value selects. The locale parts and the flag path are derived from
 * those texts. fromCode searches the same table in the other direction, from code to value.
 */
#include "app_language.h"

#include <array>

namespace {

struct LanguageRow {
    const char *code;
    const char *nativeName;
    const char *englishName;
    const char *shortLabel;
    const char *flagCode;
    const char *speechLocale;
    const char *voiceLabel;
};

// The rows must stand in the order of AppLanguage::Value, because index() selects the row: chinese
// is 0 and takes "zh-CN", english is 1 and takes "en". A new language needs its enum member, its
// row at the same place and a larger array size.
constexpr std::array<LanguageRow, 9> kRows{{
    {"zh-CN", "简体中文", "Chinese", "ZH", "cn", "zh-CN", "女声 · 普通话"},
    {"en", "English", "English", "EN", "gb", "en-US", "Ava · US English"},
    {"ru", "Русский", "Russian", "RU", "ru", "ru-RU", "Milena · Русский"},
    {"fr", "Français", "French", "FR", "fr", "fr-FR", "Amélie · Français"},
    {"de", "Deutsch", "German", "DE", "de", "de-DE", "Anna · Deutsch"},
    {"es", "Español", "Spanish", "ES", "es", "es-ES", "Lucía · Español"},
    {"hi", "हिन्दी", "Hindi", "HI", "in", "hi-IN", "Swara · हिन्दी"},
    {"ja", "日本語", "Japanese", "JA", "jp", "ja-JP", "Haruka · 日本語"},
    {"ko", "한국어", "Korean", "KO", "kr", "ko-KR", "Seoyeon · 한국어"},
}};

// The index is not range-checked; it relies on the enum value being one of the listed members.
const LanguageRow &row(int index)
{
    return kRows[static_cast<std::size_t>(index)];
}

} // namespace

QString AppLanguage::code() const { return QString::fromUtf8(row(index()).code); }
QString AppLanguage::nativeName() const { return QString::fromUtf8(row(index()).nativeName); }
QString AppLanguage::englishName() const { return QString::fromUtf8(row(index()).englishName); }
QString AppLanguage::shortLabel() const { return QString::fromUtf8(row(index()).shortLabel); }
QString AppLanguage::flagCode() const { return QString::fromUtf8(row(index()).flagCode); }
QString AppLanguage::speechLocale() const { return QString::fromUtf8(row(index()).speechLocale); }
QString AppLanguage::voiceLabel() const { return QString::fromUtf8(row(index()).voiceLabel); }

QString AppLanguage::localeLanguage() const
{
    const QStringList parts = code().split(QLatin1Char('-'));
    return parts.size() == 2 ? parts.at(0) : code();
}

QString AppLanguage::localeCountry() const
{
    const QStringList parts = code().split(QLatin1Char('-'));
    return parts.size() == 2 ? parts.at(1) : QString();
}

QLocale AppLanguage::locale() const
{
    const QString country = localeCountry();
    // QLocale gets the form language_COUNTRY: "zh-CN" becomes "zh_CN", while "fr" has no country
    // and is passed alone.
    return QLocale(country.isEmpty() ? localeLanguage() : localeLanguage() + QLatin1Char('_') + country);
}

QString AppLanguage::flagAsset() const
{
    return QStringLiteral("assets/flags/") + flagCode() + QStringLiteral(".png");
}

AppLanguage AppLanguage::fromCode(const QString &code)
{
    // No code and an unknown code differ: empty text gives Chinese, the same default as the
    // constructor, while "pt" falls through to English. The comparison below is exact and
    // case-sensitive, so "zh" and "EN" also end at English.
    if (code.isEmpty())
        return AppLanguage(chinese);
    for (std::size_t i = 0; i < kRows.size(); ++i) {
        if (code == QString::fromUtf8(kRows[i].code))
            return AppLanguage(static_cast<Value>(i));
    }
    return AppLanguage(english);
}

const QList<AppLanguage> &AppLanguage::values()
{
    // Filled on the first call and returned by reference afterwards, in table order.
    static const QList<AppLanguage> all = [] {
        QList<AppLanguage> list;
        for (std::size_t i = 0; i < kRows.size(); ++i)
            list.append(AppLanguage(static_cast<Value>(i)));
        return list;
    }();
    return all;
}
