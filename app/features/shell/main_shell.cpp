#include "main_shell.h"

#include "core/state/app_state.h"
#include "core/widgets/overlay_host.h"
#include "core/widgets/empty_state.h"
#include "core/widgets/page_stack.h"
#include "features/article/article_route.h"

#include "features/account/profile_screen.h"
#include "features/channels/channels_screen.h"
#include "features/home/home_screen.h"
#include "features/saved/saved_screen.h"
#include "features/search/search_screen.h"
#include "features/shell/bottom_navigation.h"
#include "features/shell/reader_tab_strip.h"
#include "features/shell/right_rail.h"
#include "features/shell/shell_parts.h"
#include "features/shell/sidebar.h"
#include "features/shell/top_bar.h"

#include <QApplication>
#include <QBoxLayout>
#include <QKeySequence>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QSet>
#include <QShortcut>
#include <QStackedWidget>
#include <QTimer>

#include <array>
#include <functional>

using shell::heldSection;
using shell::kNavBottom;
using shell::kNavShadow;
using shell::kNavSide;
using shell::kSectionCount;
using shell::theme;

// Compact and wide: sidebar | column (top bar, tab strip, content) | right rail.
struct MainShell::Framed {
    QWidget *root = nullptr; // kept, hidden, while the window is narrow
    bool wide = false;
    QHBoxLayout *row = nullptr;
    QVBoxLayout *column = nullptr;
    shell::Sidebar *sidebar = nullptr; // the shown one of the two below
    shell::Sidebar *collapsedSidebar = nullptr;
    shell::Sidebar *expandedSidebar = nullptr;
    QWidget *topBar = nullptr;
    shell::ReaderTabStrip *tabStrip = nullptr;
    QWidget *contentHost = nullptr;
    QVBoxLayout *contentLayout = nullptr;
    QWidget *content = nullptr; // the screen shown: one of the below
    QString contentKey;
    // The held section's screen stays while a reader tab is shown, and the screens of the tabs shown last
    // stay while another is, most recent first: going back to either shows it again instead of making it.
    QPointer<QWidget> sectionScreen;
    int sectionIndex = -1;
    QList<QPair<QString, QPointer<QWidget>>> articleScreens;
    QWidget *rightRail = nullptr;
};

namespace {
// Article screens kept besides the one shown; each holds its whole column.
constexpr int kKeptArticleScreens = 12;
} // namespace

// Narrow: the five sections in a stack under a floating bar; an active tab's article over both.
struct MainShell::Narrow {
    QWidget *root = nullptr;
    QStackedWidget *sections = nullptr;
    QList<QWidget *> screens{kSectionCount, nullptr}; // by section; each made when first shown
    shell::MobileNavigation *navigation = nullptr;
    QWidget *article = nullptr;
    QString articleId;
};

MainShell::MainShell(AppState &state, QWidget *parent) : QWidget(parent), m_state(state) {
    setObjectName(QStringLiteral("mainShell"));

    const auto add = [this](const QKeySequence &keys, std::function<void()> action) {
        auto *shortcut = new QShortcut(keys, this);
        // Window-wide: a focused child that is rebuilt away would silence a widget-scoped shortcut. The
        // shell switches them on and off itself (mode, open dialog or sheet, pushed page).
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, std::move(action));
        m_shortcuts.append(shortcut);
    };
    const auto search = [this]() { m_state.setSection(2); };
    const auto closeActive = [this]() {
        if (const std::optional<QString> active = m_state.activeArticleId())
            m_state.closeTab(*active);
    };
    add(QKeySequence(Qt::CTRL | Qt::Key_K), search);
    add(QKeySequence(Qt::META | Qt::Key_K), search);
    add(QKeySequence(Qt::CTRL | Qt::Key_W), closeActive);
    add(QKeySequence(Qt::META | Qt::Key_W), closeActive);
    add(QKeySequence(Qt::Key_Escape), [this]() { m_state.goHome(); });
    static constexpr std::array<Qt::Key, kSectionCount> digits{Qt::Key_1, Qt::Key_2, Qt::Key_3, Qt::Key_4,
                                                               Qt::Key_5};
    for (int i = 0; i < kSectionCount; ++i)
        add(QKeySequence(Qt::CTRL | digits[size_t(i)]), [this, i]() { m_state.setSection(i); });
    // Qt matches Ctrl+keypad digit against Ctrl+digit when nothing claims the keypad key itself; these
    // claim it and do nothing, so only the digit row switches sections.
    for (Qt::Key digit : digits)
        add(QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, digit)), []() {});

    connect(&m_state, &AppState::changed, this, &MainShell::scheduleRefresh);
    // Built when it first shows or is asked to: the mode depends on the window it ends up in.
    for (QShortcut *shortcut : std::as_const(m_shortcuts))
        shortcut->setEnabled(false);
}

MainShell::~MainShell() {
    delete m_framed;
    delete m_narrow;
}

MainShell::Framed *MainShell::shownFramed() const {
    return m_built && m_mode != WidthMode::Narrow ? m_framed : nullptr;
}

QWidget *MainShell::content() const {
    if (const Framed *f = shownFramed())
        return f->content;
    if (m_narrow)
        return m_narrow->article ? m_narrow->article : m_narrow->sections->currentWidget();
    return nullptr;
}

QWidget *MainShell::sidebar() const {
    const Framed *f = shownFramed();
    return f ? f->sidebar : nullptr;
}

QWidget *MainShell::topBar() const {
    const Framed *f = shownFramed();
    return f ? f->topBar : nullptr;
}

QWidget *MainShell::tabStrip() const {
    const Framed *f = shownFramed();
    return f && f->tabStrip && !f->tabStrip->isHidden() ? f->tabStrip : nullptr;
}

QWidget *MainShell::rightRail() const {
    const Framed *f = shownFramed();
    return f && f->rightRail && !f->rightRail->isHidden() ? f->rightRail : nullptr;
}

QWidget *MainShell::bottomNavigation() const {
    return m_narrow && !m_narrow->navigation->isHidden() ? m_narrow->navigation : nullptr;
}

QList<QWidget *> MainShell::sectionScreens() const {
    if (!m_narrow)
        return {};
    for (int i = 0; i < kSectionCount; ++i)
        const_cast<MainShell *>(this)->narrowScreen(i);
    return m_narrow->screens;
}

bool MainShell::shortcutsEnabled() const {
    return !m_shortcuts.isEmpty() && m_shortcuts.first()->isEnabled();
}

void MainShell::refreshNow() {
    refresh();
}

void MainShell::scheduleRefresh() {
    if (m_refreshPosted)
        return;
    m_refreshPosted = true;
    QMetaObject::invokeMethod(
        this,
        [this]() {
            m_refreshPosted = false;
            refresh();
        },
        Qt::QueuedConnection);
}

void MainShell::refresh() {
    const WidthMode mode = widthModeFor(windowLogicalWidth(this));
    if (m_built && mode != m_mode && m_mode != WidthMode::Narrow && mode != WidthMode::Narrow)
        adaptFramed(mode);
    else if (!m_built || mode != m_mode)
        switchMode(mode);
    if (m_mode == WidthMode::Narrow)
        refreshNarrow();
    else
        refreshFramed();
    connectWindowServices();
    updateShortcuts();
}

QWidget *MainShell::makeSectionScreen(int index, QWidget *parent) {
    switch (index) {
    case 1:
        return new ChannelsScreen(m_state, parent);
    case 2:
        return new SearchScreen(m_state, parent);
    case 3:
        return new SavedScreen(m_state, parent);
    case 4:
        return new ProfileScreen(m_state, parent);
    default:
        return new HomeScreen(m_state, parent);
    }
}

void MainShell::switchMode(WidthMode mode) {
    // The tabs, the section and the active tab live in the state and so survive the switch. The frame of
    // the compact and wide modes is put aside while the window is narrow and taken up again after, so a
    // window dragged across the limit rearranges itself instead of being made anew; the screens in it are
    // not kept, as only the shown screen exists in those modes.
    m_mode = mode;
    m_built = true;
    m_focusTaken = false;
    if (mode == WidthMode::Narrow) {
        if (m_framed)
            putFramedAside();
        buildNarrow();
        m_root = m_narrow->root;
    } else {
        if (m_narrow) {
            retire(m_narrow->root);
            delete m_narrow;
            m_narrow = nullptr;
        }
        if (m_framed)
            setFramedParts(mode == WidthMode::Wide);
        else
            buildFramed(mode);
        m_root = m_framed->root;
    }
    m_root->setGeometry(rect());
    if (auto *host = OverlayHost::of(this))
        host->setNoticeBottomInset(mode == WidthMode::Narrow ? kNavBottom + bottomNavigationHeight : 0);
    m_root->show();
    takeFocusOnce();
}

void MainShell::buildNarrow() {
    m_narrow = new Narrow;
    m_narrow->root = new QWidget(this);
    m_narrow->root->setObjectName(QStringLiteral("narrowShell"));
    m_narrow->root->setGeometry(rect());
    m_narrow->sections = new QStackedWidget(m_narrow->root);
    m_narrow->navigation = new shell::MobileNavigation(m_state, m_narrow->root);
    m_root = m_narrow->root;
    placeNarrowChildren();
}

QWidget *MainShell::narrowScreen(int index) {
    QWidget *&screen = m_narrow->screens[index];
    if (!screen) {
        // Made when first shown rather than all five with the narrow shell: a window narrowed below the
        // limit then makes one screen in that frame. Once made, each stays with its scroll position.
        screen = makeSectionScreen(index, m_narrow->sections);
        m_narrow->sections->addWidget(screen);
    }
    return screen;
}

void MainShell::buildFramed(WidthMode mode) {
    m_framed = new Framed;
    Framed &f = *m_framed;
    f.root = new QWidget(this);
    f.root->setObjectName(QStringLiteral("framedShell"));
    f.root->setGeometry(rect());
    m_root = f.root;
    f.row = new QHBoxLayout(f.root);
    f.row->setContentsMargins(0, 0, 0, 0);
    f.row->setSpacing(0);
    f.column = new QVBoxLayout;
    f.column->setContentsMargins(0, 0, 0, 0);
    f.column->setSpacing(0);
    auto *bar = new TopBar(m_state, f.root);
    bar->setObjectName(QStringLiteral("topBar"));
    f.topBar = bar;
    f.column->addWidget(bar);
    f.contentHost = new QWidget(f.root);
    f.contentHost->setObjectName(QStringLiteral("contentArea"));
    f.contentLayout = new QVBoxLayout(f.contentHost);
    f.contentLayout->setContentsMargins(0, 0, 0, 0);
    f.column->addWidget(f.contentHost, 1);
    f.row->addLayout(f.column, 1);
    setFramedParts(mode == WidthMode::Wide);
    // The row is the shortcut scope; it takes the focus when first shown (takeFocusOnce).
    f.root->setFocusPolicy(Qt::ClickFocus);
}

void MainShell::putFramedAside() {
    Framed &f = *m_framed;
    for (const auto &kept : std::as_const(f.articleScreens))
        retire(kept.second);
    f.articleScreens.clear();
    // The home screen, the dearest to make (the whole feed), waits hidden with the row for the window to
    // widen again; out of sight it does not follow the state until then. Any other section's screen goes.
    if (f.sectionIndex != 0) {
        retire(f.sectionScreen);
        f.sectionScreen = nullptr;
        f.sectionIndex = -1;
    } else if (f.sectionScreen) {
        f.sectionScreen->hide();
    }
    f.content = nullptr;
    f.contentKey.clear();
    f.root->hide();
}

void MainShell::setFramedParts(bool wide) {
    // Between compact and wide the parts of the other mode are hidden rather than deleted: a window
    // resized back and forth across the limit shows them again as they were.
    Framed &f = *m_framed;
    shell::Sidebar *&sidebar = wide ? f.expandedSidebar : f.collapsedSidebar;
    if (!sidebar) {
        sidebar = new shell::Sidebar(m_state, wide, f.root);
        f.row->insertWidget(0, sidebar);
    }
    if (shell::Sidebar *other = wide ? f.collapsedSidebar : f.expandedSidebar)
        other->hide();
    sidebar->show();
    f.sidebar = sidebar;
    static_cast<TopBar *>(f.topBar)->setWide(wide);
    if (wide && !f.tabStrip) {
        f.tabStrip = new shell::ReaderTabStrip(m_state, f.root);
        f.column->insertWidget(1, f.tabStrip);
    } else if (!wide && f.tabStrip) {
        f.tabStrip->hide();
    }
    if (wide && !f.rightRail) {
        auto *rail = new RightRail(m_state, f.root);
        rail->setObjectName(QStringLiteral("rightRail"));
        rail->setOnOpen([rail, this](const NewsArticle &article) { openStory(rail, m_state, article); });
        f.rightRail = rail;
        f.row->addWidget(rail);
    } else if (!wide && f.rightRail) {
        f.rightRail->hide();
    }
    f.wide = wide;
}

void MainShell::adaptFramed(WidthMode mode) {
    // Compact and wide share the row: the sidebar is made again, the strip and the rail come or go, and
    // the section's screen stays as it is (the section did not change). An article's back action differs
    // between the two, so its screen is made again.
    const bool hadFocus = QApplication::focusWidget() && isAncestorOf(QApplication::focusWidget());
    m_mode = mode;
    setFramedParts(mode == WidthMode::Wide);
    Framed &f = *m_framed;
    // Retired rather than deleted: the story's new page exists by the time the old one goes, so a voice
    // reading it goes on.
    for (const auto &kept : std::as_const(f.articleScreens)) {
        if (kept.second == f.content)
            f.content = nullptr;
        retire(kept.second);
    }
    f.articleScreens.clear();
    if (f.contentKey.startsWith(QLatin1String("article:")))
        f.contentKey.clear();
    if (hadFocus && !(QApplication::focusWidget() && isAncestorOf(QApplication::focusWidget())))
        m_root->setFocus(Qt::OtherFocusReason);
}

void MainShell::refreshFramed() {
    Framed &f = *m_framed;
    const bool wide = m_mode == WidthMode::Wide;
    f.sidebar->refresh();

    if (f.tabStrip && wide) {
        f.tabStrip->refresh();
        f.tabStrip->setVisible(!f.tabStrip->chips().isEmpty());
    }
    if (f.rightRail && wide)
        f.rightRail->setVisible(m_state.section() == 0 || m_state.activeArticleId().has_value());

    // The content: the active tab's article when it is in the repository, else the section's screen.
    const std::optional<NewsArticle> article = m_state.activeArticle();
    const QString key = article ? QStringLiteral("article:") + article->id()
                                : QStringLiteral("section:%1").arg(heldSection(m_state.section()));
    if (key != f.contentKey || !f.content) {
        f.contentKey = key;
        QWidget *previous = f.content;
        const bool hadFocus = previous && previous->isAncestorOf(QApplication::focusWidget());
        QWidget *next = nullptr;
        bool kept = false;
        if (article) {
            for (qsizetype i = 0; i < f.articleScreens.size(); ++i) {
                if (f.articleScreens.at(i).first != article->id() || !f.articleScreens.at(i).second)
                    continue;
                QWidget *screen = f.articleScreens.at(i).second;
                if (!articleScreenShows(screen, *article)) {
                    // The content has been loaded again since: the article is made afresh from it.
                    f.articleScreens.removeAt(i);
                    if (previous == screen)
                        previous = nullptr;
                    delete screen;
                    break;
                }
                next = screen;
                f.articleScreens.move(i, 0);
                kept = true;
                break;
            }
            if (!next) {
                std::function<void()> onBack;
                if (!wide)
                    onBack = [this]() { m_state.goHome(); };
                next = createArticleScreen(m_state, *article, true, std::move(onBack), f.contentHost);
                f.articleScreens.prepend({article->id(), next});
            }
        } else {
            const int index = heldSection(m_state.section());
            if (f.sectionScreen && f.sectionIndex == index) {
                next = f.sectionScreen;
                kept = true;
            } else {
                if (previous == f.sectionScreen)
                    previous = nullptr;
                delete f.sectionScreen;
                next = makeSectionScreen(index, f.contentHost);
                f.sectionScreen = next;
                f.sectionIndex = index;
            }
        }
        if (previous && previous != next)
            parkArticleScreen(previous);
        f.content = next;
        if (kept) {
            resumeArticleScreen(next);
        } else {
            f.contentLayout->addWidget(next);
            next->show();
        }
        if (hadFocus)
            m_root->setFocus(Qt::OtherFocusReason); // the focus stays inside the shortcut scope
    }

    // Screens of closed tabs go, and the oldest beyond the few kept.
    QSet<QString> open;
    for (const NewsArticle &tab : m_state.openTabs())
        open.insert(tab.id());
    for (qsizetype i = f.articleScreens.size() - 1; i >= 0; --i) {
        const auto &entry = f.articleScreens.at(i);
        if (entry.second == f.content)
            continue;
        if (!entry.second || !open.contains(entry.first) || i > kKeptArticleScreens) {
            delete entry.second;
            f.articleScreens.removeAt(i);
        }
    }
}

void MainShell::refreshNarrow() {
    Narrow &n = *m_narrow;
    n.sections->setCurrentWidget(narrowScreen(heldSection(m_state.section())));
    n.navigation->refresh();

    // A tab opened while the window was wider fills the window; its back action goes home.
    const std::optional<NewsArticle> article = m_state.activeArticle();
    const QString id = article ? article->id() : QString();
    if (id != n.articleId || (article && !n.article)) {
        delete n.article;
        n.article = nullptr;
        n.articleId = id;
        if (article) {
            n.article = createArticleScreen(
                m_state, *article, false, [this]() { m_state.goHome(); }, m_root);
            n.article->show();
        }
    }
    n.sections->setVisible(!n.article);
    n.navigation->setVisible(!n.article);
    placeNarrowChildren();
}

void MainShell::placeNarrowChildren() {
    if (!m_narrow || !m_root)
        return;
    const QRect area = m_root->rect();
    m_narrow->sections->setGeometry(area);
    if (m_narrow->article)
        m_narrow->article->setGeometry(area);
    const QRect bar(kNavSide, area.height() - kNavBottom - bottomNavigationHeight,
                    area.width() - 2 * kNavSide, bottomNavigationHeight);
    m_narrow->navigation->setGeometry(bar.adjusted(-kNavShadow, -kNavShadow, kNavShadow, kNavShadow));
    m_narrow->navigation->raise();
}

void MainShell::connectWindowServices() {
    if (!m_overlays) {
        if (OverlayHost *host = OverlayHost::of(this)) {
            m_overlays = host;
            connect(host, &OverlayHost::modalChanged, this, &MainShell::updateShortcuts);
            host->setNoticeBottomInset(m_mode == WidthMode::Narrow ? kNavBottom + bottomNavigationHeight : 0);
        }
    }
    if (!m_pages) {
        if (PageStack *stack = PageStack::of(this)) {
            m_pages = stack;
            connect(stack, &PageStack::depthChanged, this, &MainShell::updateShortcuts);
        }
    }
}

void MainShell::updateShortcuts() {
    const bool modal = m_overlays && m_overlays->hasModal();
    const bool covered = m_pages && m_pages->depth() > 0;
    const bool enabled = m_mode != WidthMode::Narrow && !modal && !covered && isVisible();
    for (QShortcut *shortcut : std::as_const(m_shortcuts))
        shortcut->setEnabled(enabled);
}

void MainShell::takeFocusOnce() {
    if (m_focusTaken || m_mode == WidthMode::Narrow || !m_root || !isVisible())
        return;
    m_focusTaken = true;
    QWidget *focus = QApplication::focusWidget();
    if (!focus || !isAncestorOf(focus))
        m_root->setFocus(Qt::OtherFocusReason);
}

void MainShell::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // The mode follows the window at once, in the same frame.
    if (widthModeFor(windowLogicalWidth(this)) != m_mode) {
        refresh();
    }
    if (m_root)
        m_root->setGeometry(rect());
    placeNarrowChildren();
}

void MainShell::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    refresh();
    takeFocusOnce();
}

void MainShell::hideEvent(QHideEvent *event) {
    QWidget::hideEvent(event);
    updateShortcuts();
}

void MainShell::retire(QWidget *widget) {
    // Taking a whole screen apart costs about as much as making one: what a mode change leaves behind is
    // hidden at once and deleted once the new arrangement has been painted.
    if (!widget)
        return;
    widget->hide();
    m_retired.append(widget);
    update();
}

void MainShell::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), theme().scaffoldBackground());
    if (!m_retired.isEmpty() && !m_retiring) {
        m_retiring = true;
        QTimer::singleShot(0, this, [this] {
            m_retiring = false;
            const QList<QPointer<QWidget>> retired = std::exchange(m_retired, {});
            for (const QPointer<QWidget> &widget : retired)
                delete widget.data();
        });
    }
}
