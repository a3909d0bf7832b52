#include "core/state/app_start.h"

#include "core/platform/platform_registry.h"

namespace {

constexpr char kShotPrefix[] = "--shot=";
constexpr char kShotArticleId[] = "global-governance";

} // namespace

std::optional<QString> shotOption(const QStringList &arguments) {
    for (const QString &argument : arguments) {
        if (argument.startsWith(QLatin1String(kShotPrefix)))
            return argument.mid(int(sizeof(kShotPrefix)) - 1);
    }
    return std::nullopt;
}

QCoro::Task<StartedApplication> startApplication(QStringList arguments, PlatformRegistry &registry,
                                                 AppStateSetup setup) {
    StartedApplication started;
    started.state = co_await AppState::open(registry, std::move(setup));
    started.appliedShot = co_await completeStart(*started.state, std::move(arguments));
    co_return started;
}

QCoro::Task<std::optional<QString>> completeStart(AppState &state, QStringList arguments) {
    co_await state.start();

    std::optional<QString> applied;
    const std::optional<QString> shot = shotOption(arguments);
    if (shot && !shot->isEmpty()) {
        co_await state.completeOnboarding();
        if (*shot == QLatin1String("channels")) {
            state.setSection(1);
        } else if (*shot == QLatin1String("article")) {
            // Still the demo repository: the first content refresh cannot have ended yet.
            if (const std::optional<NewsArticle> article =
                    state.repository().byId(QLatin1String(kShotArticleId)))
                state.openArticle(*article);
        } else if (*shot == QLatin1String("settings")) {
            state.setSection(4);
        } else {
            state.setSection(0);
        }
        applied = shot;
    }

    // Not awaited: nothing waits for the voices.
    state.detach(state.refreshTtsCatalog());
    co_return applied;
}
