#pragma once

#include "core/models/news_article.h"

#include <QList>
#include <QWidget>

#include <functional>

class AppState;
class QLabel;
class QScrollArea;
class QVBoxLayout;
class SoftIconButton;

// A plain reading view of one article until the full article screen exists: the category, the title, a
// line of source, age and reading time, the summary and the paragraphs, all as plain text in a scroll
// area in the theme's colours. It follows the reader's language and theme. The back button shows when
// the view is not embedded or has `onBack`; without `onBack` it closes the page that holds the view.
class InterimArticleView : public QWidget {
    Q_OBJECT

public:
    InterimArticleView(AppState &state, NewsArticle article, bool embedded, std::function<void()> onBack = {},
                       QWidget *parent = nullptr);

    const NewsArticle &article() const { return m_article; }
    bool isEmbedded() const { return m_embedded; }
    // Null when the view has no back button.
    SoftIconButton *backButton() const { return m_back; }
    // Shown texts, for tests.
    QString titleText() const;
    QStringList paragraphTexts() const;

protected:
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void goBack();
    void scheduleRefresh();
    void refresh();
    void restyle();

    AppState &m_state;
    NewsArticle m_article;
    bool m_embedded;
    std::function<void()> m_onBack;
    SoftIconButton *m_back = nullptr;
    QScrollArea *m_scroll = nullptr;
    QLabel *m_category = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_meta = nullptr;
    QLabel *m_summary = nullptr;
    QVBoxLayout *m_body = nullptr;
    QList<QLabel *> m_paragraphs;
    QString m_shownCode;
    bool m_refreshPosted = false;
};
