#pragma once

#include "home_layout.h"
#include "home_model.h"

#include "core/models/clock.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

class AppState;
class InfiniteFeed;

struct HomeScreenOptions {
    home::HomeTiming timing;
    // "Now" for the date chips and the picks' ages; empty: the system clock.
    Clock clock;
};

// The home section: the front page of the current edition. The feed of the selected category with the
// featured stories set apart, a list below that grows page by page, the channel highlights and the
// footer, in the wide layout from a window width of 760 and the narrow one below. It follows the
// application state: each notification refreshes the page in place (bursts coalesced into one refresh),
// and only a change of layout makes its widgets anew. Each layout's scroll position is kept while the
// other is shown. Every story opens through openStory.
class HomeScreen : public QWidget {
    Q_OBJECT
public:
    explicit HomeScreen(AppState &state, QWidget *parent = nullptr, HomeScreenOptions options = {});
    ~HomeScreen() override;

    bool isNarrow() const { return m_narrow; }
    // None until the screen is first shown.
    HomeLayout *currentLayout() const;
    InfiniteFeed *growingFeed() const { return m_feed; }
    // The length of the list below the hero, which the growing count is measured against.
    int listLength() const { return m_listLength; }
    // Number of refreshes so far, for tests of the coalescing.
    int refreshCount() const { return m_refreshes; }

    // Refreshes now instead of at the next turn of the event loop.
    void refreshNow();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void scheduleRefresh();
    void watchWindow();
    void updateLayoutChoice();
    void open(const NewsArticle &article);
    void rememberScroll();
    int rememberedScroll(const QString &key) const;

    AppState &m_state;
    HomeScreenOptions m_options;
    InfiniteFeed *m_feed;
    QPointer<HomeLayout> m_layout;
    QPointer<QWidget> m_window;
    QHash<QString, int> m_scroll;
    bool m_narrow = false;
    bool m_refreshPosted = false;
    bool m_refreshWhenShown = false;
    int m_listLength = 0;
    int m_refreshes = 0;
};
