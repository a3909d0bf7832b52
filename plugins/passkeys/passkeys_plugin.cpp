/*
 * Connects the application's Passkeys interface to the platform's authenticator. Each ceremony
 * checks and converts the JSON options, runs the blocking device call on a QtConcurrent pool
 * thread, and turns the answer back into JSON once the awaiting coroutine resumes. A failure
 * travels from the pool thread as a stored exception_ptr and is thrown again as a PasskeyError
 * inside the coroutine. The authenticator is chosen at build time, and the registration functions
 * at the end hand the finished object to the registry.
 */
#include "passkeys_plugin.h"

#ifdef _WIN32
#include "engine_registrar.h"
#endif

#include "build_config.h"
#include "core/platform/platform_registry.h"

#include <QCoro/QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <optional>

#ifdef _WIN32
#include "windows_authenticator.h"
#else
#include "fido2_authenticator.h"
#endif

namespace {

// What a device call gave; exceptions do not cross QtConcurrent unless they are QExceptions.
template <class T> struct Outcome {
    // The worker sets exactly one of the two members, and resultOf relies on it: without an error,
    // value can be dereferenced.
    std::optional<T> value;
    std::exception_ptr error;
};

// Plain functions on purpose: the callables stay out of the coroutine frames.
QFuture<Outcome<passkeys::RegistrationResult>> startRegistration(std::shared_ptr<passkeys::Authenticator> device,
                                                                 passkeys::RegistrationRequest request)
{
    // The lambda owns its request and a share of the authenticator, so neither can vanish while
    // the key waits for a touch, even if PlatformPasskeys is destroyed meanwhile.
    return QtConcurrent::run([device = std::move(device), request = std::move(request)]() {
        Outcome<passkeys::RegistrationResult> outcome;
        try {
            outcome.value.emplace(device->makeCredential(request));
        } catch (...) {
            outcome.error = std::current_exception();
        }
        return outcome;
    });
}

QFuture<Outcome<passkeys::AssertionResult>> startAssertion(std::shared_ptr<passkeys::Authenticator> device,
                                                           passkeys::AssertionRequest request)
{
    return QtConcurrent::run([device = std::move(device), request = std::move(request)]() {
        Outcome<passkeys::AssertionResult> outcome;
        try {
            outcome.value.emplace(device->getAssertion(request));
        } catch (...) {
            outcome.error = std::current_exception();
        }
        return outcome;
    });
}

// The device's answer, or its failure as the reader sees it.
template <class T> T resultOf(const Outcome<T> &outcome)
{
    if (outcome.error) {
        // A stored exception can only be examined by rethrowing it. AuthenticatorError is caught
        // first because it is itself a std::exception; another std::exception becomes a
        // DeviceError without detail, so its what() text does not reach the reader.
        try {
            std::rethrow_exception(outcome.error);
        } catch (const passkeys::AuthenticatorError &error) {
            throw webauthn::toPasskeyError(error);
        } catch (const std::exception &) {
            throw webauthn::toPasskeyError(passkeys::AuthenticatorError(passkeys::AuthenticatorError::Reason::DeviceError));
        }
    }
    return *outcome.value;
}

QString trimSlash(QString text)
{
    while (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    return text;
}

} // namespace

PlatformPasskeys::PlatformPasskeys(std::shared_ptr<passkeys::Authenticator> authenticator,
                                   webauthn::RelyingPartyPolicy policy)
    : m_authenticator(std::move(authenticator)), m_policy(std::move(policy))
{}

bool PlatformPasskeys::isSupported() const
{
    return m_authenticator && m_authenticator->isAvailable();
}

QCoro::Task<QString> PlatformPasskeys::registerCredential(QString optionsJson)
{
    // The prepared object stays in the coroutine frame across the wait, because the response must
    // carry the same client data bytes that the device worked on. Options that fail the checks
    // throw here, before a thread is started.
    const webauthn::PreparedRegistration prepared = webauthn::prepareRegistration(optionsJson, m_policy);
    const auto pending = startRegistration(m_authenticator, prepared.request);
    const auto outcome = co_await qCoro(pending).waitForFinished();
    co_return webauthn::registrationResponse(prepared, resultOf(outcome));
}

QCoro::Task<QString> PlatformPasskeys::authenticate(QString optionsJson)
{
    const webauthn::PreparedAssertion prepared = webauthn::prepareAssertion(optionsJson, m_policy);
    const auto pending = startAssertion(m_authenticator, prepared.request);
    const auto outcome = co_await qCoro(pending).waitForFinished();
    co_return webauthn::assertionResponse(prepared, resultOf(outcome));
}

webauthn::RelyingPartyPolicy PlatformPasskeys::buildPolicy()
{
    // Order matters: the policy takes its default relying-party id from the first usable address,
    // so the backend's host becomes the default only if the public address is empty or unusable.
    QStringList addresses{trimSlash(QString::fromUtf8(buildconfig::kPublicWebUrl).trimmed())};
    const QString backend = trimSlash(QString::fromUtf8(buildconfig::kApiBaseUrl).trimmed());
    if (!backend.isEmpty())
        addresses.append(backend);
    return webauthn::RelyingPartyPolicy(addresses);
}

std::shared_ptr<passkeys::Authenticator> PlatformPasskeys::systemAuthenticator()
{
#ifdef _WIN32
    return std::make_shared<passkeys::WindowsAuthenticator>();
#else
    return std::make_shared<passkeys::Fido2Authenticator>();
#endif
}

void registerPasskeysPlugin(const PluginRegistrar &registrar)
{
    registrar.registry().setPasskeys(std::make_shared<PlatformPasskeys>(PlatformPasskeys::systemAuthenticator(),
                                                                       PlatformPasskeys::buildPolicy()));
}

#ifndef _WIN32
// The Linux runner loads this library only when the plugin is first used, and registers it through here.
extern "C" void tidranews_register_passkeys(const PluginRegistrar *registrar)
{
    registerPasskeysPlugin(*registrar);
}
#endif

#ifdef _WIN32
extern "C" void RegisterPasskeysPlugin(EnginePluginRegistrarRef registrar)
{
    registerThroughEngine(registrar, registerPasskeysPlugin);
}
#endif
