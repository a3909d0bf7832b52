#pragma once

// The translation service: an article's title, summary and paragraphs translated into another language,
// and the list of languages it translates into.
//
// A reply counts with status 200, a JSON object body whose `code`, when present, is 0, and an object `data`.
// Every failure is a TranslationApiException:
// - "翻译后台返回了非 JSON 响应（HTTP <status>）" with the status: the body is not JSON;
// - the service's `message`, or "翻译请求失败", with the envelope's code and the status: a status other
//   than 200; the same without status: a `code` other than 0;
// - "翻译返回格式错误": `data` is not an object; "翻译语言列表格式错误": `data.languages` is not an array;
// - "翻译请求失败：" (translateArticle) or "无法连接翻译后台：" (fetchLanguages) + a description: no answer
//   in time, a refused or broken connection, or a payload that cannot be read.
//
// The client keeps no state between calls and retries nothing; calls may overlap.

#include "core/models/translation_records.h"
#include "core/services/api_config.h"
#include "core/services/backend_http.h"

#include <QCoro/QCoroTask>

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <chrono>

class TranslationApiClient {
public:
    static constexpr std::chrono::milliseconds kTimeLimit{180000};

    // The build's client key.
    static QString buildClientKey();

    // `baseAddress` as ApiConfig::resolve gives it; `clientKey` is sent as "X-Client-Key" when not blank.
    explicit TranslationApiClient(QString baseAddress = ApiConfig::resolve(),
                                  std::chrono::milliseconds timeLimit = kTimeLimit,
                                  QString clientKey = buildClientKey());

    QString root() const { return m_http.root(); }
    std::chrono::milliseconds timeLimit() const { return m_http.timeLimit(); }

    // POST /api/v1/translation/article {title, summary, paragraphs, sourceLang, targetLang}
    QCoro::Task<ArticleTranslation> translateArticle(QString title, QString summary, QStringList paragraphs,
                                                     QString sourceLang, QString targetLang);
    // GET /api/v1/translation/languages; the languages with a code, in reply order.
    QCoro::Task<QList<TranslationLanguage>> fetchLanguages();

    // What a caller offers when fetchLanguages fails: the 27 languages the service is known to translate
    // into, popular ones first, names in Chinese.
    static const QList<TranslationLanguage> &builtInLanguages();

private:
    BackendHttp m_http;
};
