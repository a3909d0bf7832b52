#pragma once

#include "core/models/clock.h"
#include "core/models/news_article.h"
#include "core/widgets/painted_text.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class AppState;
class ScrollMemory;
class EmptyState;
class FeedLoadingIndicator;
class InfiniteFeed;
class LibraryNote;
class QScrollArea;
class QVBoxLayout;
class SavedListView;
class SavedTabs;
class SavedTextButton;

struct SavedScreenOptions {
    // "Now" for the history's day labels; empty: the system clock.
    Clock clock;
    int tabAnimationMs = 220;
    int slideMs = 200;
};

// The saved section: the reader's library in two tabs, the saved articles and the reading history
// grouped by day, each a list that grows page by page. Rows open their article through openStory;
// saved articles go by their end button or a swipe, reads by a swipe; the history can be cleared and the
// saved list has a manage mode (application state, so it outlives the screen). The chosen tab is the
// screen's own: it lasts as long as the screen does, and a screen made anew starts on the saved articles.
// Each notification of the state refreshes the page in place (bursts coalesced into one refresh).
class SavedScreen : public QWidget {
    Q_OBJECT
public:
    explicit SavedScreen(AppState &state, QWidget *parent = nullptr, SavedScreenOptions options = {});
    ~SavedScreen() override;

    bool showsHistory() const { return m_showHistory; }
    // Same as a tap on a tab: makes it the current one and leaves the manage mode.
    void selectTab(bool history);

    bool isNarrow() const { return m_narrow; }
    InfiniteFeed *growingFeed() const { return m_feed; }
    // The length of the shown tab's whole list.
    int listLength() const { return m_total; }
    int refreshCount() const { return m_refreshes; }
    // Refreshes now instead of at the next turn of the event loop.
    void refreshNow();

    // For tests and previews.
    QScrollArea *scrollArea() const { return m_scroll; }
    PaintedText *titleText() const { return m_title; }
    PaintedText *subtitleText() const { return m_subtitle; }
    // The header's button, shown only when it has something to do.
    SavedTextButton *actionButton() const { return m_action; }
    SavedTabs *tabs() const { return m_tabs; }
    SavedListView *list() const { return m_list; }
    // The empty state when the shown tab has nothing, else nullptr.
    EmptyState *emptyState() const;
    FeedLoadingIndicator *loadingIndicator() const { return m_indicator; }
    bool showsLoadingIndicator() const;
    LibraryNote *libraryNote() const { return m_note; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void scheduleRefresh();
    void watchWindow();
    void updateNarrow();
    void actOnHeader();
    void open(const NewsArticle &article);

    AppState &m_state;
    SavedScreenOptions m_options;
    InfiniteFeed *m_feed;
    QScrollArea *m_scroll;
    QWidget *m_page;
    QVBoxLayout *m_column;
    PaintedText *m_title;
    PaintedText *m_subtitle;
    SavedTextButton *m_action;
    SavedTabs *m_tabs;
    SavedListView *m_list;
    QWidget *m_emptyBox;
    QVBoxLayout *m_emptyLayout;
    QPointer<EmptyState> m_empty;
    QString m_emptySignature;
    QWidget *m_indicatorBox;
    FeedLoadingIndicator *m_indicator;
    LibraryNote *m_note;
    QPointer<QWidget> m_window;

    bool m_showHistory = false;
    bool m_narrow = false;
    bool m_refreshPosted = false;
    int m_total = 0;
    int m_refreshes = 0;
    ScrollMemory *m_scrollMemory = nullptr;
};
