#pragma once

#include "home_model.h"

#include "core/l10n/l10n.h"
#include "core/models/news_article.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QScrollArea>
#include <QString>

#include <functional>
#include <optional>

class AppState;
class QLayout;

// A block of the page with `top` pixels of room above it; hiding the block hides the room too.
QWidget *homeBlock(QWidget *child, int top, QWidget *parent);
// The same, with `child` centred across the page.
QWidget *homeCentredBlock(QWidget *child, int top, QWidget *parent);

// What both home layouts are given on every refresh.
struct HomeInputs {
    AppState *state = nullptr;
    L10n l10n{AppLanguage::english};
    QList<NewsArticle> featured; // the hero's stories
    QList<NewsArticle> visible;  // the shown part of the list below the hero
    QList<NewsArticle> feed;     // the whole feed of the category
    bool loadingMore = false;
    QString loadingText;
    int windowWidth = 0;
    QDateTime now;
};

// One layout of the home screen: a vertically scrolling page that refreshes its pieces in place. Its
// scroll position is kept under its storage key while the other layout is shown.
class HomeLayout : public QScrollArea {
    Q_OBJECT
public:
    using OpenStory = std::function<void(const NewsArticle &)>;

    HomeLayout(AppState &state, OpenStory open, const home::HomeTiming &timing, QWidget *parent = nullptr);

    virtual QString storageKey() const = 0;
    virtual void refresh(const HomeInputs &inputs) = 0;

    // Applies `value` as soon as the page is tall enough for it (right after the layout was made the
    // page has no height yet).
    void restoreScroll(int value);

protected:
    // Layouts whose right margin makes room for the vertical scroll bar while it shows, so the page keeps
    // the same width for its content either way (the bar stands in the margin).
    void keepWidthBesideScrollBar(QLayout *layout);
    // For what stands at the foot of the page: on a page made anew and shown from its top it is filled
    // right after the page's first frame, which then costs only what shows; otherwise (and from then on)
    // at once. Only the latest action waits.
    void fillBelowTheFold(std::function<void()> fill);
    bool eventFilter(QObject *watched, QEvent *event) override;

    AppState &m_state;
    OpenStory m_open;
    home::HomeTiming m_timing;

private:
    void updateScrollBarInset();

    std::optional<int> m_pendingScroll;
    bool m_painted = false;
    std::function<void()> m_belowFold;
    QList<QPair<QLayout *, int>> m_insetLayouts; // layout, its right margin without the bar
    int m_inset = -1;
};
