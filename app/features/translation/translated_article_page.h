#pragma once

#include "core/models/app_language.h"
#include "core/models/news_article.h"
#include "core/models/translation_records.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class AppState;
class QBoxLayout;
class QLabel;
class QScrollArea;
class QStackedLayout;

// A story translated into one language, as a full page: asks the translation service as soon as it is
// made, shows a spinner, then the translation (copy and PDF export) or the failure with a retry button.
// The body follows the target's writing direction; the top bar keeps the interface's.
//
// Object names for tests: "translationLoading", "translationError", "translationRetry",
// "translationBody", "translationTitle", "translationSummary", "translationParagraph", "translationCopy",
// "translationExport".
class TranslatedArticlePage : public QWidget {
    Q_OBJECT
public:
    TranslatedArticlePage(AppState &state, NewsArticle article, AppLanguage sourceLanguage,
                          TranslationLanguage targetLanguage, QWidget *parent = nullptr);

    const NewsArticle &article() const { return m_article; }
    AppLanguage sourceLanguage() const { return m_source; }
    const TranslationLanguage &targetLanguage() const { return m_target; }
    bool isLoading() const { return m_loading; }
    const std::optional<ArticleTranslation> &translation() const { return m_translation; }
    const std::optional<QString> &error() const { return m_error; }

    // Asks for the translation again (the retry button).
    void translate();
    // Put the translation on the clipboard / save it as a PDF; nothing while there is none.
    void copyTranslation();
    void exportTranslationPdf();

signals:
    // The state changed: loading, translated or failed.
    void stateChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void restyle();
    void showState();
    void buildBody();
    void notify(const QString &text);
    void placeBody();

    AppState &m_state;
    NewsArticle m_article;
    AppLanguage m_source;
    TranslationLanguage m_target;
    std::optional<ArticleTranslation> m_translation;
    std::optional<QString> m_error;
    bool m_loading = true;
    // Bumped by every request, so that an older answer arriving late cannot replace a newer one.
    int m_generation = 0;

    QStackedLayout *m_states = nullptr;
    QWidget *m_loadingView = nullptr;
    QWidget *m_errorView = nullptr;
    QLabel *m_errorText = nullptr;
    QLabel *m_barTitle = nullptr;
    QLabel *m_barSubtitle = nullptr;
    bool m_dark = false;
    bool m_restylePosted = false;
    QScrollArea *m_scroll = nullptr;
    QPointer<QWidget> m_body;
    QPointer<QWidget> m_column;
    QPointer<QLabel> m_title;
    bool m_wide = false;
    bool m_roomy = false;
};
