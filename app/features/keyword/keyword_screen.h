#pragma once

#include "core/data/content_repository.h"
#include "core/models/app_language.h"
#include "core/models/news_article.h"
#include "core/widgets/text_painter.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class AppState;
class InfiniteFeed;
class KeywordList;
class PageBar;
class QScrollArea;

// The page of one keyword, pushed over the shell: the articles of the current language that mention
// it, best match first, in a list that grows page by page; the keyword alone in the middle when none
// does. It follows the application state (another language, new content) with one coalesced refresh
// per burst of notifications. A tap opens the article: from a window width of 760 as the shell's reader
// tab (a new one from 1180) and the page closes; narrower, as a page of its own above this one.
class KeywordScreen : public QWidget {
    Q_OBJECT
public:
    KeywordScreen(AppState &state, QString keyword, QWidget *parent = nullptr);

    const QString &keyword() const { return m_keyword; }
    PageBar *bar() const { return m_bar; }
    KeywordList *list() const { return m_list; }
    QScrollArea *scrollArea() const { return m_area; }
    InfiniteFeed *growingFeed() const { return m_feed; }
    // The length of the whole list, which the growing count is measured against.
    int listLength() const { return int(m_articles.size()); }
    // Nothing mentions the keyword: only the keyword shows, in the middle.
    bool showsEmpty() const { return m_articles.isEmpty(); }
    int refreshCount() const { return m_refreshes; }

    // Refreshes now instead of at the next turn of the event loop.
    void refreshNow();

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void scheduleRefresh();
    void showPage();
    void open(const NewsArticle &article);
    void close();
    void restyleEmpty();

    AppState &m_state;
    QString m_keyword;
    InfiniteFeed *m_feed;
    PageBar *m_bar;
    QScrollArea *m_area;
    KeywordList *m_list;
    QList<NewsArticle> m_articles;
    // What m_articles was scored from: the repository is replaced whole on every content change, and a held
    // copy keeps its articles alive, so the same address means the same articles.
    std::optional<ContentRepository> m_scoredFrom;
    std::optional<AppLanguage> m_scoredLanguage;
    TextPainter m_emptyText;
    bool m_refreshPosted = false;
    int m_refreshes = 0;
};

// What a tap on a keyword in an article does: reports the click (for a signed-in reader) and pushes the
// keyword's page onto the page stack of `context`'s window, not waiting for it.
void openKeywordPage(QWidget *context, AppState &state, const QString &keyword);
