#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <exception>
#include <optional>

// Failures of the backend clients. Every type carries the text a screen shows; `what()` is that text in
// UTF-8. `BackendError` only exists so that callers can catch any of them at once and so that the clients
// can turn a foreign failure into their own type with its text (see failureText, rethrowWrapped).

class BackendError : public std::exception {
public:
    // The text form: what a caller gets when it turns the failure into text.
    const QString &text() const { return m_text; }
    const char *what() const noexcept override { return m_utf8.constData(); }

protected:
    explicit BackendError(QString text) : m_text(std::move(text)), m_utf8(m_text.toUtf8()) {}

private:
    QString m_text;
    QByteArray m_utf8;
};

// No connection, a refused or broken connection, or the client's time limit ran out. Raised by the shared
// HTTP layer with a description of its own.
class TransportError final : public BackendError {
public:
    enum class Kind { Connection, Timeout };
    TransportError(Kind kind, QString description) : BackendError(std::move(description)), m_kind(kind) {}
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

// A body that is not valid UTF-8 or JSON, or a JSON value of another type where a call needs a certain one.
class FormatError final : public BackendError {
public:
    explicit FormatError(QString description) : BackendError(std::move(description)) {}
};

// A request refused before anything was sent: an address that does not parse, a scheme other than
// http/https, an id that cannot stand as one path segment.
class RequestError final : public BackendError {
public:
    explicit RequestError(QString description) : BackendError(std::move(description)) {}
};

class ContentApiException final : public BackendError {
public:
    explicit ContentApiException(QString message) : BackendError(std::move(message)) {}
    const QString &message() const { return text(); }
};

class AuthException final : public BackendError {
public:
    // `status` 0: the failure was found in the reply itself or raised locally.
    explicit AuthException(QString message, int status = 0)
        : BackendError(std::move(message)), m_status(status) {}
    const QString &message() const { return text(); }
    int status() const { return m_status; }

private:
    int m_status;
};

// A sign-in that needs the second factor; the sign-in continues with the challenge token.
class MfaChallengeException final : public BackendError {
public:
    explicit MfaChallengeException(QString challengeToken);
    const QString &challengeToken() const { return m_challengeToken; }

private:
    QString m_challengeToken;
};

class InterestsApiException final : public BackendError {
public:
    explicit InterestsApiException(QString message, std::optional<int> status = std::nullopt)
        : BackendError(std::move(message)), m_status(status) {}
    const QString &message() const { return text(); }
    std::optional<int> status() const { return m_status; }

private:
    std::optional<int> m_status;
};

class NotificationsApiException final : public BackendError {
public:
    explicit NotificationsApiException(QString message) : BackendError(std::move(message)) {}
    const QString &message() const { return text(); }
};

class TranslationApiException final : public BackendError {
public:
    // `code`: the envelope's code; `status`: the HTTP status; either may be absent.
    explicit TranslationApiException(QString message, std::optional<int> code = std::nullopt,
                                     std::optional<int> status = std::nullopt)
        : BackendError(std::move(message)), m_code(code), m_status(status) {}
    const QString &message() const { return text(); }
    std::optional<int> code() const { return m_code; }
    std::optional<int> status() const { return m_status; }

private:
    std::optional<int> m_code;
    std::optional<int> m_status;
};

class TtsApiException final : public BackendError {
public:
    explicit TtsApiException(QString message, std::optional<int> code = std::nullopt,
                             std::optional<int> status = std::nullopt)
        : BackendError(std::move(message)), m_code(code), m_status(status) {}
    const QString &message() const { return text(); }
    std::optional<int> code() const { return m_code; }
    std::optional<int> status() const { return m_status; }

private:
    std::optional<int> m_code;
    std::optional<int> m_status;
};

namespace backend {

// The text form of any caught failure: a BackendError's text, otherwise what() read as UTF-8.
QString failureText(const std::exception &failure);

// Waits for `task`; nothing when it succeeded, else its failure's text form (empty for a failure that is
// no std::exception). For sheets that show a failure rather than handle it.
QCoro::Task<std::optional<QString>> failureOf(QCoro::Task<void> task);

// Call inside a catch block. Rethrows the failure being handled: an `Ex` unchanged, anything else as
// `Ex(prefix + its text form)` (for example a time-out as "语音合成请求失败：" followed by its description).
template <class Ex> [[noreturn]] void rethrowWrapped(const QString &prefix) {
    try {
        throw;
    } catch (const Ex &) {
        throw;
    } catch (const std::exception &failure) {
        throw Ex(prefix + failureText(failure));
    } catch (...) {
        throw Ex(prefix + QStringLiteral("未知错误"));
    }
}

} // namespace backend
