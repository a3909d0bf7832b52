#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <stdexcept>

// A WebAuthn authenticator: takes the server's options as JSON text and answers with the credential as JSON
// text. Failures and cancellations throw PasskeyError.
class PasskeyError : public std::runtime_error {
public:
    enum class Kind { Cancelled, NotSupported, NotAllowed, Failed };
    PasskeyError(Kind kind, const QString &message)
        : std::runtime_error(message.toStdString()), m_kind(kind), m_message(message)
    {}
    Kind kind() const { return m_kind; }
    QString message() const { return m_message; }

private:
    Kind m_kind;
    QString m_message;
};

class Passkeys {
public:
    virtual ~Passkeys() = default;
    virtual bool isSupported() const = 0;
    virtual QCoro::Task<QString> registerCredential(QString optionsJson) = 0;
    virtual QCoro::Task<QString> authenticate(QString optionsJson) = 0;
};
