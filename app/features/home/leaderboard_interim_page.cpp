/*
 * Shows a simple page with a back button, a heading and a notice that the content is still to
 * come. Its texts are set once, in the language the state has at construction.
 */
#include "leaderboard_interim_page.h"

#include "home_text.h"

#include "core/state/app_state.h"
#include "core/widgets/display_context.h"
#include "core/widgets/empty_state.h"
#include "core/widgets/page_stack.h"
#include "core/widgets/soft_icon_button.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

LeaderboardInterimPage::LeaderboardInterimPage(AppState &state, QWidget *parent) : QWidget(parent)
{
    const L10n l10n(state.language());
    setObjectName(QStringLiteral("leaderboardInterimPage"));
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(16, 14, 16, 24);
    v->setSpacing(18);
    auto *bar = new QHBoxLayout;
    bar->setSpacing(12);
    // The stack is looked up at the tap, because the page may not be in one yet while it is being
    // constructed. Outside a stack the button does nothing.
    auto *back = new SoftIconButton({QStringLiteral("arrow_back"), 40, l10n.t(QStringLiteral("back")), QColor(), false},
                                    [this] {
                                        if (PageStack *stack = PageStack::of(this))
                                            stack->remove(this);
                                    });
    auto *title = new HomeText([] {
        return display::styleAt(TextRole::TitleLarge, 20, QFont::ExtraBold, 1.2, display::strongText(display::theme()));
    });
    title->setText(l10n.t(QStringLiteral("trending")));
    bar->addWidget(back);
    bar->addWidget(title, 1);
    v->addLayout(bar);
    v->addStretch(1);
    v->addWidget(new EmptyState({QStringLiteral("leaderboard"), l10n.t(QStringLiteral("comingSoon")), QString(), QString()}));
    // One share of the spare height above and two below put the notice higher than the middle.
    v->addStretch(2);
}

void LeaderboardInterimPage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Without this fill, whatever lies behind the page would show through.
    painter.fillRect(rect(), display::theme().scaffoldBackground());
}
