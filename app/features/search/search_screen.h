#pragma once

#include "core/data/content_repository.h"
#include "core/models/app_language.h"
#include "core/models/news_article.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

class AppState;
class ScrollMemory;
class EmptyState;
class FeedLoadingIndicator;
class GrowingStoryFeed;
class InfiniteFeed;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;
class SearchChips;
class SearchColumn;
class SearchHead;
class SearchHeading;
class SearchTextButton;
class SectionCard;
class StoryFeedView;
class TappableWidget;
class TrendingRow;

// The search section. The reader types into the field and the articles of the current language that match
// show live below it, the query's words marked, 15 at a time and growing as the reader scrolls; Enter or a
// suggestion commits the query, which a signed-in reader keeps among the recent searches. With nothing
// typed the page offers the recent searches, the trending searches and the most viewed stories.
//
// The field always shows AppState's query: a query set elsewhere (a tag in an article) reaches a screen that
// is kept alive. Every keystroke sets the query at once; the page, and with it the search over the
// articles, is refreshed once per turn of the event loop however many notifications came, the search only
// when the query, language or articles changed, and not at all while the screen is hidden. The field takes
// the keyboard focus whenever the section is shown, and when the shell's search shortcut is pressed while it
// already is.
class SearchScreen : public QWidget {
    Q_OBJECT
public:
    explicit SearchScreen(AppState &state, QWidget *parent = nullptr);
    ~SearchScreen() override;

    static constexpr int bottomRoom = 100;

    QLineEdit *field() const;
    TappableWidget *clearButton() const;
    SearchHead *head() const { return m_head; }
    QScrollArea *scrollArea() const { return m_scroll; }
    bool isNarrow() const { return m_narrow; }

    // Results mode: the trimmed query is not empty.
    bool showsResults() const;
    SearchHeading *resultsHeader() const { return m_resultsHeader; }
    StoryFeedView *resultsView() const { return m_resultsView; }
    FeedLoadingIndicator *loadingIndicator() const { return m_indicator; }
    InfiniteFeed *growingFeed() const;
    // The block shown when nothing matches (null while none is shown), and the trending chips under it.
    EmptyState *emptyState() const;
    SearchChips *noResultsChips() const { return m_noResultsChips; }

    // Suggestions mode.
    bool showsSuggestions() const;
    bool showsRecentSearches() const;
    SearchHeading *recentHeading() const { return m_recentHeading; }
    SearchTextButton *clearHistoryButton() const { return m_clearHistory; }
    SearchChips *recentChips() const { return m_recentChips; }
    SearchHeading *hotHeading() const { return m_hotHeading; }
    SearchChips *hotChips() const { return m_hotChips; }
    SearchHeading *trendingHeading() const { return m_trendingHeading; }
    QList<TrendingRow *> trendingRows() const;

    // For tests of the coalescing: refreshes done, and searches run over the articles.
    int refreshCount() const { return m_refreshes; }
    int searchCount() const { return m_searches; }

    // Refreshes now instead of at the next turn of the event loop.
    void refreshNow();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // What depends only on the articles and the language, kept until either changes.
    struct Derived {
        std::optional<ContentRepository> repository; // held, so its identity cannot be reused
        AppLanguage language = AppLanguage::english;
        int stories = 0;
        QStringList hot;
        QList<NewsArticle> trending;
        bool hasResults = false;
        QString resultsFor; // the trimmed query the results belong to
        QList<NewsArticle> results;
    };

    void build();
    void scheduleRefresh();
    void refreshDerived();
    const QList<NewsArticle> &resultsFor(const QString &trimmed);
    void refreshResults(const QString &query, const QString &trimmed);
    void refreshSuggestions();
    void rebuildTrending();
    void updateNarrow();
    void applyRows(const QString &query);

    void onEdited(const QString &text);
    void submit();
    void useSuggestion(const QString &term);
    void clearField();
    void open(const NewsArticle &article);

    void watchWindow();
    void focusFieldSoon();
    bool mayTakeFocus() const;
    bool searchShortcutEnabled(const QKeyEvent *key) const;

    AppState &m_state;
    Derived m_derived;

    QScrollArea *m_scroll = nullptr;
    SearchHead *m_head = nullptr;
    SearchColumn *m_column = nullptr;
    QVBoxLayout *m_body = nullptr;

    QWidget *m_results = nullptr;
    SearchHeading *m_resultsHeader = nullptr;
    StoryFeedView *m_resultsView = nullptr;
    FeedLoadingIndicator *m_indicator = nullptr;
    GrowingStoryFeed *m_growing = nullptr;
    QWidget *m_noResults = nullptr;
    QVBoxLayout *m_noResultsLayout = nullptr;
    QPointer<EmptyState> m_empty;
    SearchChips *m_noResultsChips = nullptr;

    QWidget *m_suggestions = nullptr;
    QWidget *m_recentBox = nullptr;
    SearchHeading *m_recentHeading = nullptr;
    SearchTextButton *m_clearHistory = nullptr;
    SearchChips *m_recentChips = nullptr;
    SearchHeading *m_hotHeading = nullptr;
    SearchChips *m_hotChips = nullptr;
    SearchHeading *m_trendingHeading = nullptr;
    SectionCard *m_trendingCard = nullptr;
    QString m_trendingKey;

    QPointer<QWidget> m_window;
    ScrollMemory *m_scrollMemory = nullptr;
    QString m_rowsKey;
    bool m_narrow = false;
    bool m_refreshPosted = false;
    bool m_stale = false;
    bool m_focusPosted = false;
    int m_refreshes = 0;
    int m_searches = 0;
};
