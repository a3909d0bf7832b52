#pragma once

#include "features/shell/width_mode.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

class AppState;
class OverlayHost;
class PageStack;
class QShortcut;
class QStackedWidget;

// The frame of the program after the splash and the onboarding. From the window's logical width it lays
// out one of three modes (see WidthMode): narrow, the five section screens kept alive in a stack (each
// made when first shown) with a floating bottom navigation bar (an active reader tab fills the window
// instead); compact and wide, a row of sidebar (collapsed or expanded), a column of top bar, reader tab
// strip (wide, with open tabs) and content, and the right rail (wide, on home or with an active tab). The
// content is the active tab's article when one is active, else the section's screen, made anew when the
// section changes (a move between compact and wide keeps it). Into the narrow mode the row is put aside
// without its screens and taken up again when the window widens; the narrow stack goes when it does.
//
// It holds no data of its own: it reads AppState, refreshes on its changed() (coalesced) and calls its
// operations. It owns the keyboard shortcuts of the compact and wide modes: Ctrl/Meta+K search, Ctrl/Meta+W
// close the active reader tab, Escape home, Ctrl+1..5 the sections (digit row only). They are quiet in the
// narrow mode, while a dialog or sheet is open and while a page is pushed over the shell.
class MainShell : public QWidget {
    Q_OBJECT

public:
    explicit MainShell(AppState &state, QWidget *parent = nullptr);
    ~MainShell() override;

    static constexpr int collapsedSidebarWidth = 84;
    static constexpr int expandedSidebarWidth = 232;
    static constexpr int tabStripHeight = 46;
    static constexpr int bottomNavigationHeight = 66;

    WidthMode mode() const { return m_mode; }

    // What shows now, for tests and benchmarks; null when the mode has none of it.
    QWidget *content() const;          // the section screen or the article in view
    QWidget *sidebar() const;          // compact and wide
    QWidget *topBar() const;           // compact and wide
    QWidget *tabStrip() const;         // wide, with open tabs
    QWidget *rightRail() const;        // wide, on home or with an active tab
    QWidget *bottomNavigation() const; // narrow, without an active tab
    // The narrow mode's five section screens (empty in the other modes); those not shown yet are made now.
    QList<QWidget *> sectionScreens() const;
    bool shortcutsEnabled() const;

    // Applies the state now instead of at the next turn of the event loop.
    void refreshNow();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    struct Framed;
    struct Narrow;

    void scheduleRefresh();
    void refresh();
    void switchMode(WidthMode mode);
    void buildNarrow();
    void buildFramed(WidthMode mode);
    void putFramedAside();
    QWidget *narrowScreen(int index);
    Framed *shownFramed() const;
    void retire(QWidget *widget);
    void adaptFramed(WidthMode mode);
    void setFramedParts(bool wide);
    void refreshFramed();
    void refreshNarrow();
    void placeNarrowChildren();
    void connectWindowServices();
    void updateShortcuts();
    void takeFocusOnce();
    QWidget *makeSectionScreen(int index, QWidget *parent);

    AppState &m_state;
    WidthMode m_mode = WidthMode::Narrow;
    bool m_built = false;
    bool m_refreshPosted = false;
    bool m_focusTaken = false;
    QWidget *m_root = nullptr; // the shown mode's subtree
    Framed *m_framed = nullptr;
    Narrow *m_narrow = nullptr;
    QList<QShortcut *> m_shortcuts;
    QList<QPointer<QWidget>> m_retired; // hidden, deleted after the next paint
    bool m_retiring = false;
    QPointer<OverlayHost> m_overlays;
    QPointer<PageStack> m_pages;
};
