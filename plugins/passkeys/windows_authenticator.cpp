/*
 * Asks the system's WebAuthn library to create a passkey or to sign with one, and turns its
 * answers into the program's own result types. The constructor loads the library and looks up its
 * functions once; registration and sign-in both check that table first, since a missing library
 * leaves its pointers null. A request is then copied into locals the C structures can point at,
 * the blocking call is made, and the answer is copied out before the system's memory is freed.
 * Failures leave as AuthenticatorError through one shared mapping.
 */
#ifdef _WIN32

#include "windows_authenticator.h"

#include <windows.h>

#include <webauthn.h>

#include <string>

namespace passkeys {

namespace {

template <class Function> Function entry(HMODULE module, const char *name)
{
    // The detour through a plain function pointer keeps compilers from warning about a cast
    // between unrelated function types. A name the library does not export gives null.
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

std::wstring wide(const std::string &utf8)
{
    if (utf8.empty())
        return {};
    // The length is passed explicitly, so the count holds no terminator and the string is sized
    // with it as it stands. Text that cannot be converted gives 0 and so an empty string.
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    std::wstring text(size_t(length > 0 ? length : 0), L'\0');
    if (length > 0)
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), text.data(), length);
    return text;
}

std::string narrow(PCWSTR text)
{
    if (!text || !*text)
        return {};
    // With -1 as length the count includes the terminator: "usb" gives 4, the string gets 3
    // characters, and the second call writes its closing zero onto the string's own terminator.
    const int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string utf8(size_t(length > 1 ? length - 1 : 0), '\0');
    if (length > 1)
        WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8.data(), length, nullptr, nullptr);
    return utf8;
}

// Copies the bytes, so the result outlives the system's structure. Null or zero length gives an
// empty value.
Bytes bytesOf(const BYTE *data, DWORD length)
{
    return data && length ? Bytes(data, data + length) : Bytes();
}

DWORD userVerification(UserVerification requirement)
{
    switch (requirement) {
    case UserVerification::Required:
        return WEBAUTHN_USER_VERIFICATION_REQUIREMENT_REQUIRED;
    case UserVerification::Discouraged:
        return WEBAUTHN_USER_VERIFICATION_REQUIREMENT_DISCOURAGED;
    case UserVerification::Preferred:
        // Preferred shares the final return, which also gives any value outside the enumeration a
        // defined answer.
        break;
    }
    return WEBAUTHN_USER_VERIFICATION_REQUIREMENT_PREFERRED;
}

// Empty or unknown text sets no restriction on the kind of authenticator.
DWORD attachment(const std::string &kind)
{
    if (kind == "platform")
        return WEBAUTHN_AUTHENTICATOR_ATTACHMENT_PLATFORM;
    if (kind == "cross-platform")
        return WEBAUTHN_AUTHENTICATOR_ATTACHMENT_CROSS_PLATFORM;
    return WEBAUTHN_AUTHENTICATOR_ATTACHMENT_ANY;
}

// The credential lists of the options; `ids` must outlive the list.
std::vector<WEBAUTHN_CREDENTIAL> credentialList(std::vector<Bytes> &ids)
{
    std::vector<WEBAUTHN_CREDENTIAL> list;
    // Taken by reference because each entry stores a pointer into the id's own buffer; a loop copy
    // would leave it dangling.
    for (Bytes &id : ids)
        list.push_back({WEBAUTHN_CREDENTIAL_CURRENT_VERSION, DWORD(id.size()), id.data(),
                        WEBAUTHN_CREDENTIAL_TYPE_PUBLIC_KEY});
    return list;
}

} // namespace

// The functions found at run time, null until looked up. The types come from the SDK header
// through decltype, which needs no link to the import library.
struct WindowsAuthenticator::Api {
    HMODULE module = nullptr;
    decltype(&WebAuthNGetApiVersionNumber) version = nullptr;
    decltype(&WebAuthNAuthenticatorMakeCredential) makeCredential = nullptr;
    decltype(&WebAuthNAuthenticatorGetAssertion) getAssertion = nullptr;
    decltype(&WebAuthNFreeCredentialAttestation) freeAttestation = nullptr;
    decltype(&WebAuthNFreeAssertion) freeAssertion = nullptr;
    decltype(&WebAuthNGetErrorName) errorName = nullptr;

    bool complete() const
    {
        // All or nothing: one missing export makes the whole authenticator unavailable, so the
        // calls below need no null checks of their own.
        return version && makeCredential && getAssertion && freeAttestation && freeAssertion && errorName;
    }

    // The system's own words for a failure ("NotAllowedError", …) as the reader's situation.
    [[noreturn]] void fail(HRESULT result) const
    {
        using Reason = AuthenticatorError::Reason;
        // Needs errorName to be set, which holds because both callers pass isAvailable() first.
        // The name also travels in the exception as its detail.
        const std::string name = narrow(errorName(result));
        // Cancelling is recognised by result code as well as by name, so it is reported as such
        // whichever name the system gives those codes.
        if (result == HRESULT_FROM_WIN32(ERROR_CANCELLED) || result == NTE_USER_CANCELLED ||
            name == "NotAllowedError" || name == "AbortError")
            throw AuthenticatorError(Reason::Cancelled, name);
        if (name == "InvalidStateError")
            throw AuthenticatorError(Reason::AlreadyRegistered, name);
        if (name == "NotSupportedError")
            throw AuthenticatorError(Reason::UnsupportedAlgorithm, name);
        if (name == "ConstraintError")
            throw AuthenticatorError(Reason::UnsupportedAttachment, name);
        throw AuthenticatorError(Reason::DeviceError, name.empty() ? "WebAuthn" : name);
    }
};

WindowsAuthenticator::WindowsAuthenticator() : m_api(std::make_unique<Api>())
{
    // Only from the system folder: a webauthn.dll planted next to the program is never loaded.
    m_api->module = LoadLibraryExW(L"webauthn.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    // The object stays usable without the library: isAvailable() then answers false and both
    // operations throw NoDevice.
    if (!m_api->module)
        return;
    m_api->version = entry<decltype(m_api->version)>(m_api->module, "WebAuthNGetApiVersionNumber");
    m_api->makeCredential =
        entry<decltype(m_api->makeCredential)>(m_api->module, "WebAuthNAuthenticatorMakeCredential");
    m_api->getAssertion = entry<decltype(m_api->getAssertion)>(m_api->module, "WebAuthNAuthenticatorGetAssertion");
    m_api->freeAttestation =
        entry<decltype(m_api->freeAttestation)>(m_api->module, "WebAuthNFreeCredentialAttestation");
    m_api->freeAssertion = entry<decltype(m_api->freeAssertion)>(m_api->module, "WebAuthNFreeAssertion");
    m_api->errorName = entry<decltype(m_api->errorName)>(m_api->module, "WebAuthNGetErrorName");
}

WindowsAuthenticator::~WindowsAuthenticator()
{
    // The looked-up pointers are invalid from here on, so the table must not be used after this.
    if (m_api->module)
        FreeLibrary(m_api->module);
}

bool WindowsAuthenticator::isAvailable()
{
    // The order matters: version() may only be called once complete() has shown that the pointer
    // is set.
    return m_api->module && m_api->complete() && m_api->version() >= 1;
}

RegistrationResult WindowsAuthenticator::makeCredential(const RegistrationRequest &request)
{
    if (!isAvailable())
        throw AuthenticatorError(AuthenticatorError::Reason::NoDevice);

    // The structures below hold bare pointers into these locals, some of them non-const, hence the
    // copies. They must stay unchanged and alive until the system call returns.
    const std::wstring rpId = wide(request.rpId);
    const std::wstring rpName = wide(request.rpName);
    const std::wstring userName = wide(request.userName);
    const std::wstring displayName = wide(request.userDisplayName);
    Bytes userId = request.userId;
    std::string clientData = request.clientDataJson;
    std::vector<Bytes> excluded = request.excludeCredentials;

    WEBAUTHN_RP_ENTITY_INFORMATION rp{WEBAUTHN_RP_ENTITY_INFORMATION_CURRENT_VERSION, rpId.c_str(), rpName.c_str(),
                                      nullptr};
    WEBAUTHN_USER_ENTITY_INFORMATION user{WEBAUTHN_USER_ENTITY_INFORMATION_CURRENT_VERSION, DWORD(userId.size()),
                                          userId.data(), userName.c_str(), nullptr, displayName.c_str()};
    std::vector<WEBAUTHN_COSE_CREDENTIAL_PARAMETER> parameters;
    // Request order is kept, as WebAuthn lists algorithms by preference. The identifiers are
    // signed: ES256, for example, is -7.
    for (int algorithm : request.algorithms)
        parameters.push_back({WEBAUTHN_COSE_CREDENTIAL_PARAMETER_CURRENT_VERSION, WEBAUTHN_CREDENTIAL_TYPE_PUBLIC_KEY,
                              LONG(algorithm)});
    WEBAUTHN_COSE_CREDENTIAL_PARAMETERS parameterList{DWORD(parameters.size()), parameters.data()};
    // The system hashes exactly these bytes with SHA-256, so the JSON later sent to the service
    // must match them byte for byte or the signature check fails.
    WEBAUTHN_CLIENT_DATA data{WEBAUTHN_CLIENT_DATA_CURRENT_VERSION, DWORD(clientData.size()),
                              reinterpret_cast<PBYTE>(clientData.data()), WEBAUTHN_HASH_ALGORITHM_SHA_256};
    std::vector<WEBAUTHN_CREDENTIAL> exclusions = credentialList(excluded);

    WEBAUTHN_AUTHENTICATOR_MAKE_CREDENTIAL_OPTIONS options{};
    // The version tells the system which fields to read. Setting a field added by a later version
    // has no effect unless this is raised too.
    options.dwVersion = WEBAUTHN_AUTHENTICATOR_MAKE_CREDENTIAL_OPTIONS_VERSION_1;
    options.dwTimeoutMilliseconds = DWORD(request.timeoutMs);
    options.CredentialList = {DWORD(exclusions.size()), exclusions.data()};
    options.dwAuthenticatorAttachment = attachment(request.attachment);
    options.bRequireResidentKey = request.residentKey;
    options.dwUserVerificationRequirement = userVerification(request.userVerification);
    // The client drops the statement itself when the relying party wants none.
    options.dwAttestationConveyancePreference = WEBAUTHN_ATTESTATION_CONVEYANCE_PREFERENCE_ANY;

    PWEBAUTHN_CREDENTIAL_ATTESTATION attestation = nullptr;
    // Blocks until the dialog is finished. The foreground window becomes the dialog's owner.
    const HRESULT result = m_api->makeCredential(GetForegroundWindow(), &rp, &user, &parameterList, &data, &options,
                                                 &attestation);
    // fail() does not return, so the attestation is known to be non-null below.
    if (FAILED(result) || !attestation)
        m_api->fail(result);

    RegistrationResult answer;
    answer.credentialId = bytesOf(attestation->pbCredentialId, attestation->cbCredentialId);
    answer.fmt = narrow(attestation->pwszFormatType);
    answer.attStmt = bytesOf(attestation->pbAttestation, attestation->cbAttestation);
    answer.authData = bytesOf(attestation->pbAuthenticatorData, attestation->cbAuthenticatorData);
    // Assumed unless the system reports the internal transport below; older systems report no
    // transport at all.
    answer.attachment = "cross-platform";
    // The transport field exists only from version 3 of the structure; reading it in an older one
    // would go past its end.
    if (attestation->dwVersion >= WEBAUTHN_CREDENTIAL_ATTESTATION_VERSION_3) {
        const DWORD used = attestation->dwUsedTransport;
        // The transports are bit flags, tested one by one. With only the internal bit set, the
        // list is "internal" and the attachment becomes "platform".
        if (used & WEBAUTHN_CTAP_TRANSPORT_USB)
            answer.transports.push_back("usb");
        if (used & WEBAUTHN_CTAP_TRANSPORT_NFC)
            answer.transports.push_back("nfc");
        if (used & WEBAUTHN_CTAP_TRANSPORT_BLE)
            answer.transports.push_back("ble");
        if (used & WEBAUTHN_CTAP_TRANSPORT_INTERNAL) {
            answer.transports.push_back("internal");
            answer.attachment = "platform";
        }
    }
    // Every field has been copied by now; the attestation's pointers are dead after this.
    m_api->freeAttestation(attestation);
    return answer;
}

AssertionResult WindowsAuthenticator::getAssertion(const AssertionRequest &request)
{
    if (!isAvailable())
        throw AuthenticatorError(AuthenticatorError::Reason::NoDevice);

    const std::wstring rpId = wide(request.rpId);
    std::string clientData = request.clientDataJson;
    std::vector<Bytes> allowed = request.allowCredentials;
    WEBAUTHN_CLIENT_DATA data{WEBAUTHN_CLIENT_DATA_CURRENT_VERSION, DWORD(clientData.size()),
                              reinterpret_cast<PBYTE>(clientData.data()), WEBAUTHN_HASH_ALGORITHM_SHA_256};
    // An empty list is passed as a count of 0, which leaves the choice to passkeys the
    // authenticator can find by relying party alone.
    std::vector<WEBAUTHN_CREDENTIAL> allowList = credentialList(allowed);

    WEBAUTHN_AUTHENTICATOR_GET_ASSERTION_OPTIONS options{};
    options.dwVersion = WEBAUTHN_AUTHENTICATOR_GET_ASSERTION_OPTIONS_VERSION_1;
    options.dwTimeoutMilliseconds = DWORD(request.timeoutMs);
    options.CredentialList = {DWORD(allowList.size()), allowList.data()};
    options.dwAuthenticatorAttachment = WEBAUTHN_AUTHENTICATOR_ATTACHMENT_ANY;
    options.dwUserVerificationRequirement = userVerification(request.userVerification);

    PWEBAUTHN_ASSERTION assertion = nullptr;
    const HRESULT result = m_api->getAssertion(GetForegroundWindow(), rpId.c_str(), &data, &options, &assertion);
    if (FAILED(result) || !assertion)
        m_api->fail(result);

    AssertionResult answer;
    answer.credentialId = bytesOf(assertion->Credential.pbId, assertion->Credential.cbId);
    answer.authData = bytesOf(assertion->pbAuthenticatorData, assertion->cbAuthenticatorData);
    answer.signature = bytesOf(assertion->pbSignature, assertion->cbSignature);
    // The user handle is optional in WebAuthn; without one the result is empty.
    answer.userHandle = bytesOf(assertion->pbUserId, assertion->cbUserId);
    m_api->freeAssertion(assertion);
    return answer;
}

} // namespace passkeys

#endif // _WIN32
