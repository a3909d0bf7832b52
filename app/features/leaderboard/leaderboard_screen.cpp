/*
 * Shows a ranking page with a switch in its bar and either a spinner or a scrolling list below.
 * The optional m_items carries the state: while it is empty the page is loading, and once set,
 * even to an empty list, the list area is visible. Choosing a kind empties it and starts a
 * numbered request, whose answer returns through receive() and is then put on screen by
 * refreshNow(). State changes reach refreshNow() as well, but through a queued call that gathers
 * several into one.
 */
#include "leaderboard_screen.h"

#include "kind_switch.h"
#include "leaderboard_list.h"

#include "core/services/content_api.h"
#include "core/state/app_state.h"
#include "core/widgets/display_context.h"
#include "core/widgets/page_bar.h"
#include "core/widgets/page_stack.h"
#include "features/article/article_route.h"

#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

constexpr qreal kSpinnerSize = 36;
constexpr qreal kSpinnerStroke = 4;

} // namespace

LeaderboardScreen::LeaderboardScreen(AppState &state, QWidget *parent)
    : QWidget(parent), m_state(state), m_spin(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("leaderboardScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_bar = new PageBar([this] { close(); }, this);
    // The labels start empty; refreshNow(), called at the end of this constructor, fills them in
    // the current language.
    m_switch = new KindSwitch(
        {{mostRead, QString()}, {mostSaved, QString()}}, m_kind,
        [this](const QString &kind) { chooseKind(kind); }, m_bar);
    m_bar->setTrailing(m_switch);
    // Alone at the top also while the list below is hidden.
    layout->addWidget(m_bar, 0, Qt::AlignTop);

    m_area = new QScrollArea(this);
    m_area->setFrameShape(QFrame::NoFrame);
    m_area->setWidgetResizable(true);
    m_area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list = new LeaderboardList(m_area->viewport());
    m_area->setWidget(m_list);
    m_area->hide();
    layout->addWidget(m_area, 1);
    connect(m_list, &LeaderboardList::activated, this,
            [this](const NewsArticle &article) { openStory(this, m_state, article); });

    m_spin->setStartValue(0.0);
    m_spin->setEndValue(360.0);
    m_spin->setDuration(1100);
    // Runs without end, so updateSpinner() has to stop it when nothing is loading or the page is
    // hidden.
    m_spin->setLoopCount(-1);
    connect(m_spin, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_angle = value.toReal();
        update();
    });

    connect(&m_state, &AppState::changed, this, &LeaderboardScreen::scheduleRefresh);
    refreshNow();
    load();
}

// Ignores the current kind and any value other than the two known ones. Emptying m_items before
// refreshNow() is what hides the old list and starts the spinner.
void LeaderboardScreen::chooseKind(const QString &kind) {
    if (kind == m_kind || (kind != mostRead && kind != mostSaved))
        return;
    m_kind = kind;
    m_items.reset();
    refreshNow();
    load();
}

void LeaderboardScreen::load() {
    // Raising the number makes the answers of all earlier requests stale, without having to cancel
    // them.
    const int serial = ++m_serial;
    // The state waits for started work before it goes, so the client outlives the request; the page may not.
    m_state.detach(fetch(QPointer<LeaderboardScreen>(this), m_state, m_state.language(), m_kind, serial));
}

// Static, with its arguments taken by value apart from the state, because the page can be
// destroyed while the request is suspended. After the wait the page may be reached only through
// the QPointer, and only once it has been tested.
QCoro::Task<void> LeaderboardScreen::fetch(QPointer<LeaderboardScreen> page, AppState &state,
                                           AppLanguage language, QString kind, int serial) {
    QList<NewsArticle> answer;
    try {
        answer = co_await state.fetchLeaderboard(language, kind);
    } catch (...) {
        // No answer at all (no connection, the time limit) is treated as an empty one: the local ranking
        // shows instead of a spinner that never ends.
    }
    if (!page)
        co_return;
    page->receive(serial, answer);
}

// If "read" was request 1 and the reader switches to "saved", request 2, a late answer 1 finds
// m_serial at 2 and is dropped. The fallback below can therefore rely on m_kind being the kind
// that was asked for.
void LeaderboardScreen::receive(int serial, const QList<NewsArticle> &answer) {
    // The answer of a kind the reader has since left belongs to no list that is shown.
    if (serial != m_serial)
        return;
    // The local ranking stands in the language shown now, which may have changed during the request.
    const AppLanguage shown = m_state.language();
    if (!answer.isEmpty())
        m_items = answer;
    else if (m_kind == mostSaved)
        m_items = m_state.repository().library(m_state.bookmarks(), shown);
    else
        m_items = m_state.repository().trending(shown);
    refreshNow();
    emit itemsChanged();
}

// A burst of notifications posts one refresh. The flag stays set until refreshNow() clears it, and
// the queued call is discarded if the page is destroyed first.
void LeaderboardScreen::scheduleRefresh() {
    if (m_refreshPosted)
        return;
    m_refreshPosted = true;
    QMetaObject::invokeMethod(this, &LeaderboardScreen::refreshNow, Qt::QueuedConnection);
}

void LeaderboardScreen::refreshNow() {
    m_refreshPosted = false;
    ++m_refreshes;
    const AppLanguage language = m_state.language();
    const L10n l10n(language);
    m_bar->setTitle(l10n.t(QStringLiteral("trending")));
    m_bar->setBackTooltip(l10n.t(QStringLiteral("back")));
    m_switch->setLabels({l10n.t(QStringLiteral("sortPopular")), l10n.t(QStringLiteral("savedLabel"))});
    m_switch->setChosen(m_kind);
    m_list->setLanguage(language);
    // While loading, the list keeps its former articles out of sight; rows at its beginning that
    // match the next answer can then be reused.
    if (m_items)
        m_list->setArticles(*m_items);
    m_area->setVisible(m_items.has_value());
    updateSpinner();
    update();
}

// Can be called at each refresh: starting an animation that already runs has no effect, so the
// ring does not jump back to its first angle.
void LeaderboardScreen::updateSpinner() {
    if (isLoading() && isVisible())
        m_spin->start();
    else
        m_spin->stop();
}

void LeaderboardScreen::close() {
    if (PageStack *stack = PageStack::of(this))
        stack->remove(this);
}

void LeaderboardScreen::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), display::theme().scaffoldBackground());
    if (!isLoading())
        return;
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(width() / 2.0, m_bar->height() + (height() - m_bar->height()) / 2.0);
    const QRectF ring(centre - QPointF(kSpinnerSize / 2, kSpinnerSize / 2),
                      QSizeF(kSpinnerSize, kSpinnerSize));
    QPen arc(display::brandBlue(), kSpinnerStroke);
    arc.setCapStyle(Qt::RoundCap);
    painter.setPen(arc);
    // The pen is centred on its path. Moving the path in by half the stroke, 2, keeps the whole
    // line inside the 36 wide ring.
    const qreal inset = kSpinnerStroke / 2;
    // Qt counts sixteenths of a degree, counterclockwise from three o'clock. Starting at 90 puts
    // the arc's start at twelve o'clock, subtracting m_angle turns it clockwise (an angle of 90
    // starts it at three o'clock), and the negative span draws three quarters of a circle
    // clockwise.
    painter.drawArc(ring.adjusted(inset, inset, -inset, -inset), int((90 - m_angle) * 16), int(-270 * 16));
}

void LeaderboardScreen::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    updateSpinner();
}

void LeaderboardScreen::hideEvent(QHideEvent *event) {
    QWidget::hideEvent(event);
    updateSpinner();
}
