#pragma once

#include "core/models/app_language.h"
#include "core/models/translation_records.h"

#include <QList>
#include <QString>

// The rules behind the language sheet and the translated page, kept apart from the widgets.
namespace translation {

// The languages the sheet lists for a reader of `interfaceLanguage` who typed `search`: without the
// interface language itself, those whose code, name or English name contains the trimmed search (case
// ignored), popular ones first and each group by English name.
QList<TranslationLanguage> filterLanguages(const QList<TranslationLanguage> &languages,
                                           AppLanguage interfaceLanguage, const QString &search);

// The target's name as a reader of `interfaceLanguage` reads it: the service's own name for a Chinese
// interface, the English name otherwise.
QString displayName(const TranslationLanguage &language, AppLanguage interfaceLanguage);

// What "copy" puts on the clipboard: title, trimmed summary and trimmed paragraphs, blank ones left out,
// a blank line between them.
QString clipboardText(const ArticleTranslation &translation);

// "TidraNews-<code>-<articleId>.pdf", the code reduced to letters, digits, "_" and "-" and the id without
// path separators, so that neither can steer the suggested name into another folder.
QString pdfFileName(const TranslationLanguage &target, const QString &articleId);

} // namespace translation
