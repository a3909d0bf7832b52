/*
 * Stateless helpers turn translation records into listed languages, labels, clipboard text and
 * file names, working on copies so the caller's records stay unchanged.
 */
#include "features/translation/translation_text.h"

#include <algorithm>

namespace translation {

QList<TranslationLanguage> filterLanguages(const QList<TranslationLanguage> &languages,
                                           AppLanguage interfaceLanguage, const QString &search)
{
    const QString own = interfaceLanguage.code();
    const QString needle = search.trimmed().toLower();
    QList<TranslationLanguage> kept;
    for (const TranslationLanguage &language : languages) {
        if (language.code == own)
            continue;
        // A blank search trims to an empty needle and skips these tests; otherwise one matching
        // field is enough, so " FR " becomes "fr" and keeps a language coded "fr".
        if (!needle.isEmpty() && !language.code.toLower().contains(needle) &&
            !language.name.toLower().contains(needle) && !language.nameEn.toLower().contains(needle))
            continue;
        kept.append(language);
    }
    // Being stable, the sort leaves languages with equal popularity and English name in their
    // incoming order.
    std::stable_sort(kept.begin(), kept.end(), [](const TranslationLanguage &a, const TranslationLanguage &b) {
        if (a.popular != b.popular)
            return a.popular;
        // QString's operator compares code units, not locale order, so capitals sort before
        // lowercase letters.
        return a.nameEn < b.nameEn;
    });
    return kept;
}

QString displayName(const TranslationLanguage &language, AppLanguage interfaceLanguage)
{
    return interfaceLanguage == AppLanguage::chinese ? language.name : language.nameEn;
}

QString clipboardText(const ArticleTranslation &translation)
{
    QStringList parts{translation.title};
    const QString summary = translation.summary.trimmed();
    if (!summary.isEmpty())
        parts.append(summary);
    // Skipping blank paragraphs keeps the join from putting two separators, four line breaks, in a
    // row.
    for (const QString &paragraph : translation.paragraphs) {
        const QString text = paragraph.trimmed();
        if (!text.isEmpty())
            parts.append(text);
    }
    return parts.join(QStringLiteral("\n\n"));
}

QString pdfFileName(const TranslationLanguage &target, const QString &articleId)
{
    QString code = target.code;
    for (QChar &c : code) {
        const char16_t u = c.unicode();
        // The ranges are spelled out because QChar's own letter test also accepts non-ASCII
        // letters; "pt/BR" becomes "pt_BR".
        const bool allowed = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') ||
                             u == '_' || u == '-';
        if (!allowed)
            c = QLatin1Char('_');
    }
    // The id comes from the content service: a separator in it would turn the suggestion into a path.
    QString id = articleId;
    id.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
    return QStringLiteral("TidraNews-") + code + QLatin1Char('-') + id + QStringLiteral(".pdf");
}

} // namespace translation
