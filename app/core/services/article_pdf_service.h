#pragma once

// Articles and their translations as A4 PDF documents: a branded header and a footer with "n / N" on every
// page, then the title, a byline, the summary in a shaded box, the cover picture, the paragraphs and a
// source line, flowing over as many pages as they need.
//
// The text is written in a TrueType font that can show its script: the packaged CJK font for Chinese and
// Japanese; for the other languages the Windows system fonts on Windows and packaged free fonts of the same
// coverage elsewhere. Without a usable font the writer's default fonts are used. The cover is fetched from
// the network (http and https addresses only, time and size limited); without one the document simply has
// no cover. Only a failure of the PDF writer itself reaches the caller (std::runtime_error).
//
// Needs a QGuiApplication (fonts and painting) and runs on its thread. Fonts are registered with the
// application once per process and reused by later builds.

#include "core/models/app_language.h"
#include "core/models/news_article.h"

#include <QCoro/QCoroTask>

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

// The texts of a translated article and where it came from (the arguments of buildTranslation, by name).
struct TranslationPdfRequest {
    QString articleId;
    QString imageUrl;     // the article's cover address
    QString languageCode; // the translation target, for example "ar" or "zh-TW"
    QString languageName; // shown in the header
    QStringList paragraphs;
    QDateTime publishedAt;
    bool rtl = false; // the target is written right to left
    QString summary;
    QString title;
};

// Where fonts and covers come from. The defaults are the application's; tests point them elsewhere.
struct PdfBuildOptions {
    // Packaged assets are read from assetRoot + "assets/fonts/...".
    QString assetRoot = QStringLiteral(":/");
    // The folder of the system fonts that the documents name ("segoeui.ttf", "malgun.ttf", "Nirmala.ttf",
    // "tahoma.ttf"). Where there is none, packaged free fonts of the same coverage stand in for them.
#ifdef _WIN32
    std::optional<QString> systemFontDir = QStringLiteral("C:\\Windows\\Fonts\\");
#else
    std::optional<QString> systemFontDir;
#endif
    std::chrono::milliseconds coverTimeLimit{10000};
    // A cover announcing or sending more is dropped rather than held in memory.
    qint64 maxCoverBytes = 15 * 1024 * 1024;
};

class ArticlePdfService {
public:
    // The PDF of `article` in `language` (its textFor), written left to right.
    static QCoro::Task<QByteArray> build(NewsArticle article, AppLanguage language,
                                         PdfBuildOptions options = {});

    // The PDF of a translation, right to left and right-aligned when `request.rtl` is set.
    //     ArticlePdfService::buildTranslation({.articleId = id, .imageUrl = url, .languageCode = "ar", ...})
    static QCoro::Task<QByteArray> buildTranslation(TranslationPdfRequest request,
                                                    PdfBuildOptions options = {});

    // What the documents say about themselves.
    static constexpr char kAuthor[] = "TIDRA NEWS";
    // The host of the service's public web address, shown in the source line.
    static QString publicWebDomain();
};
