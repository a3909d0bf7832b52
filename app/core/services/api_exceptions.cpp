/*
 * Gives caught failures their display text, directly or as the result of an awaited task.
 */
#include "core/services/api_exceptions.h"

MfaChallengeException::MfaChallengeException(QString challengeToken)
    : BackendError(QStringLiteral("需要两步验证")), m_challengeToken(std::move(challengeToken)) {}

namespace backend {

QString failureText(const std::exception &failure) {
    if (const auto *own = dynamic_cast<const BackendError *>(&failure))
        return own->text();
    return QString::fromUtf8(failure.what());
}

QCoro::Task<std::optional<QString>> failureOf(QCoro::Task<void> task) {
    try {
        co_await std::move(task);
    } catch (const std::exception &failure) {
        co_return failureText(failure);
    } catch (...) {
        // An optional holding an empty text still means failure, so callers test whether it has a
        // value, not whether the text is empty.
        co_return QString();
    }
    co_return std::nullopt;
}

} // namespace backend
