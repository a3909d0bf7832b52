#include "core/services/translation_api.h"

#include "build_config.h"
#include "core/services/backend_rules.h"
#include "core/services/json_body.h"

#include <QJsonArray>

namespace {

const QString kArticlePath = QStringLiteral("/api/v1/translation/article");
const QString kLanguagesPath = QStringLiteral("/api/v1/translation/languages");

RequestHeaders translationHeaders() {
    return RequestHeaders().sendJson().acceptJson();
}

} // namespace

QString TranslationApiClient::buildClientKey() {
    return QString::fromUtf8(buildconfig::kClientKey);
}

TranslationApiClient::TranslationApiClient(QString baseAddress, std::chrono::milliseconds timeLimit,
                                           QString clientKey)
    : m_http(std::move(baseAddress), timeLimit, std::move(clientKey)) {}

QCoro::Task<ArticleTranslation> TranslationApiClient::translateArticle(QString title, QString summary,
                                                                       QStringList paragraphs,
                                                                       QString sourceLang,
                                                                       QString targetLang) {
    try {
        JsonBody body;
        body.add(u"title", title)
            .add(u"summary", summary)
            .add(u"paragraphs", QJsonArray::fromStringList(paragraphs))
            .add(u"sourceLang", sourceLang)
            .add(u"targetLang", targetLang);
        const BackendReply reply = co_await m_http.post(kArticlePath, body.toJson(), translationHeaders());
        co_return ArticleTranslation::fromJson(backend::decodeTranslationReply(reply));
    } catch (...) {
        backend::rethrowWrapped<TranslationApiException>(backend::kTranslationRequestPrefix);
    }
}

QCoro::Task<QList<TranslationLanguage>> TranslationApiClient::fetchLanguages() {
    try {
        const BackendReply reply = co_await m_http.get(kLanguagesPath, {}, translationHeaders());
        const QJsonObject data = backend::decodeTranslationReply(reply);
        const QJsonValue languages = data.value(QLatin1String("languages"));
        if (!languages.isArray())
            throw TranslationApiException(QStringLiteral("翻译语言列表格式错误"));
        QList<TranslationLanguage> result;
        for (const QJsonValue &element : languages.toArray()) {
            if (!element.isObject())
                continue;
            TranslationLanguage language = TranslationLanguage::fromJson(element.toObject());
            if (!language.code.isEmpty())
                result.append(std::move(language));
        }
        co_return result;
    } catch (...) {
        backend::rethrowWrapped<TranslationApiException>(backend::kTranslationConnectPrefix);
    }
}

const QList<TranslationLanguage> &TranslationApiClient::builtInLanguages() {
    struct Row {
        const char *code;
        const char *name;
        const char *nameEn;
        bool popular;
        bool rtl;
    };
    static constexpr Row kRows[] = {
        {"zh-CN", "中文（简体）", "Chinese (Simplified)", true, false},
        {"zh-TW", "中文（繁体）", "Chinese (Traditional)", true, false},
        {"en", "英语", "English", true, false},
        {"ja", "日语", "Japanese", true, false},
        {"ko", "韩语", "Korean", true, false},
        {"fr", "法语", "French", true, false},
        {"de", "德语", "German", true, false},
        {"es", "西班牙语", "Spanish", true, false},
        {"ru", "俄语", "Russian", true, false},
        {"ar", "阿拉伯语", "Arabic", true, true},
        {"ug", "维吾尔语", "Uyghur", true, true},
        {"pt", "葡萄牙语", "Portuguese", true, false},
        {"it", "意大利语", "Italian", true, false},
        {"tr", "土耳其语", "Turkish", true, false},
        {"vi", "越南语", "Vietnamese", true, false},
        {"th", "泰语", "Thai", true, false},
        {"id", "印尼语", "Indonesian", true, false},
        {"hi", "印地语", "Hindi", true, false},
        {"ur", "乌尔都语", "Urdu", true, true},
        {"fa", "波斯语", "Persian", true, true},
        {"he", "希伯来语", "Hebrew", true, true},
        {"nl", "荷兰语", "Dutch", false, false},
        {"pl", "波兰语", "Polish", false, false},
        {"uk", "乌克兰语", "Ukrainian", false, false},
        {"km", "高棉语", "Khmer", false, false},
        {"my", "缅甸语", "Burmese", false, false},
        {"sv", "瑞典语", "Swedish", false, false},
    };
    static const QList<TranslationLanguage> languages = [] {
        QList<TranslationLanguage> list;
        for (const Row &row : kRows) {
            list.append(TranslationLanguage{QString::fromUtf8(row.code), QString::fromUtf8(row.name),
                                            QString::fromUtf8(row.nameEn), row.popular, row.rtl});
        }
        return list;
    }();
    return languages;
}
