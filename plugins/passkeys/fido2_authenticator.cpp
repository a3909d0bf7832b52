/*
 * Runs one WebAuthn ceremony on a plugged-in security key through libfido2's C interface. Both
 * ceremonies take the same path: fill a libfido2 request object, open the first key found, let it
 * work, then copy its answer into plain byte vectors. The request is complete before a key is
 * looked for, so one that cannot be built fails without touching a device. Library handles sit in
 * unique_ptrs and errors leave as AuthenticatorError, so the handles are released however a call
 * ends. No device stays open between calls.
 */
#include "fido2_authenticator.h"

#include <cbor.h>
#include <fido.h>

#include <memory>
#include <mutex>

namespace passkeys {

namespace {

// The same number has to be used to allocate, fill and free the device list. Keys beyond it are
// not listed, which changes nothing as long as only the first is opened.
constexpr size_t kMaxDevices = 16;

[[noreturn]] void fail(AuthenticatorError::Reason reason, std::string detail = {})
{
    throw AuthenticatorError(reason, std::move(detail));
}

// libfido2's results as the reader's situation.
[[noreturn]] void failWith(int code)
{
    using Reason = AuthenticatorError::Reason;
    // No case needs a break because fail never returns. PIN and built-in verification failures
    // share one reason, since no PIN is ever sent; libfido2's text for the code goes along as
    // detail to keep them apart.
    switch (code) {
    case FIDO_ERR_OPERATION_DENIED:
    case FIDO_ERR_KEEPALIVE_CANCEL:
        fail(Reason::Cancelled);
    case FIDO_ERR_ACTION_TIMEOUT:
    case FIDO_ERR_USER_ACTION_TIMEOUT:
    case FIDO_ERR_TIMEOUT:
        fail(Reason::TimedOut);
    case FIDO_ERR_CREDENTIAL_EXCLUDED:
        fail(Reason::AlreadyRegistered);
    case FIDO_ERR_NO_CREDENTIALS:
        fail(Reason::NoCredential);
    case FIDO_ERR_PIN_REQUIRED:
    case FIDO_ERR_PIN_INVALID:
    case FIDO_ERR_PIN_AUTH_INVALID:
    case FIDO_ERR_PIN_NOT_SET:
    case FIDO_ERR_UV_INVALID:
    case FIDO_ERR_UV_BLOCKED:
    case FIDO_ERR_PIN_BLOCKED:
    case FIDO_ERR_PIN_AUTH_BLOCKED:
        fail(Reason::PinRequired, fido_strerr(code));
    case FIDO_ERR_UNSUPPORTED_ALGORITHM:
        fail(Reason::UnsupportedAlgorithm);
    default:
        fail(Reason::DeviceError, fido_strerr(code));
    }
}

void check(int code)
{
    if (code != FIDO_OK)
        failWith(code);
}

// Only for devices that were opened: it closes before freeing, since closing needs the handle that
// freeing destroys. openFirstDevice takes a device that failed to open away from this deleter.
struct DeviceDeleter {
    void operator()(fido_dev_t *device) const
    {
        fido_dev_close(device);
        fido_dev_free(&device);
    }
};
struct CredentialDeleter {
    void operator()(fido_cred_t *credential) const { fido_cred_free(&credential); }
};
struct AssertionDeleter {
    void operator()(fido_assert_t *assertion) const { fido_assert_free(&assertion); }
};
using Device = std::unique_ptr<fido_dev_t, DeviceDeleter>;
using Credential = std::unique_ptr<fido_cred_t, CredentialDeleter>;
using Assertion = std::unique_ptr<fido_assert_t, AssertionDeleter>;

// A failed allocation or enumeration counts as no devices, so callers see an empty list and report
// NoDevice rather than a library error.
class DeviceList {
public:
    DeviceList() : m_list(fido_dev_info_new(kMaxDevices))
    {
        if (!m_list || fido_dev_info_manifest(m_list, kMaxDevices, &m_count) != FIDO_OK)
            m_count = 0;
    }
    ~DeviceList() { fido_dev_info_free(&m_list, kMaxDevices); }
    DeviceList(const DeviceList &) = delete;
    DeviceList &operator=(const DeviceList &) = delete;

    size_t count() const { return m_count; }
    std::string firstPath() const
    {
        const char *path = m_count ? fido_dev_info_path(fido_dev_info_ptr(m_list, 0)) : nullptr;
        return path ? path : "";
    }

private:
    fido_dev_info_t *m_list;
    size_t m_count = 0;
};

struct OpenDevice {
    Device device;
    std::string transport;
};

OpenDevice openFirstDevice(int timeoutMs)
{
    const DeviceList devices;
    const std::string path = devices.firstPath();
    if (path.empty())
        fail(AuthenticatorError::Reason::NoDevice);
    Device device(fido_dev_new());
    if (!device)
        fail(AuthenticatorError::Reason::DeviceError, "fido_dev_new");
    const int opened = fido_dev_open(device.get(), path.c_str());
    if (opened != FIDO_OK) {
        // Nothing to close; free only.
        fido_dev_t *raw = device.release();
        fido_dev_free(&raw);
        failWith(opened);
    }
    // A negative timeout makes libfido2 wait without limit, so a request with zero or less has no
    // time limit here.
    fido_dev_set_timeout(device.get(), timeoutMs > 0 ? timeoutMs : -1);
    // rfind at position 0 is a starts-with test: a path beginning with "nfc:" gives "nfc", while
    // "/dev/hidraw3" gives "usb".
    return {std::move(device), path.rfind("nfc:", 0) == 0 ? "nfc" : "usb"};
}

Bytes bytesOf(const unsigned char *data, size_t length)
{
    return data && length ? Bytes(data, data + length) : Bytes();
}

// libfido2 hands out an assertion's authenticator data still wrapped as one CBOR byte string.
Bytes unwrapByteString(const unsigned char *data, size_t length)
{
    if (!data || !length)
        return {};
    // With 37 bytes of authenticator data the input is 39 bytes long: the CBOR header 0x58 0x25,
    // then the data, and only the data is returned. Input that does not decode to a definite byte
    // string gives an empty result, which assertionResponse reports as a malformed answer.
    cbor_load_result loaded{};
    cbor_item_t *item = cbor_load(data, length, &loaded);
    Bytes raw;
    if (item && loaded.error.code == CBOR_ERR_NONE && cbor_isa_bytestring(item) &&
        cbor_bytestring_is_definite(item))
        raw = bytesOf(cbor_bytestring_handle(item), cbor_bytestring_length(item));
    if (item)
        cbor_decref(&item);
    return raw;
}

bool isSupportedAlgorithm(int algorithm)
{
    return algorithm == COSE_ES256 || algorithm == COSE_EDDSA || algorithm == COSE_RS256;
}

} // namespace

Fido2Authenticator::Fido2Authenticator()
{
    // The flag is static, so libfido2 is initialised once per process however many authenticators
    // are made; a constructor running at the same time waits until that is done.
    static std::once_flag initialised;
    std::call_once(initialised, [] { fido_init(0); });
}

bool Fido2Authenticator::isAvailable()
{
    return DeviceList().count() > 0;
}

RegistrationResult Fido2Authenticator::makeCredential(const RegistrationRequest &request)
{
    if (request.attachment == "platform")
        fail(AuthenticatorError::Reason::UnsupportedAttachment);
    // None of the supported COSE ids is 0, so 0 can mean that nothing matched. The caller's order
    // decides: for -36, -257, -7 the result is -257 (RS256), as -36 is not in the supported set.
    int algorithm = 0;
    for (int candidate : request.algorithms) {
        if (isSupportedAlgorithm(candidate)) {
            algorithm = candidate;
            break;
        }
    }
    if (!algorithm)
        fail(AuthenticatorError::Reason::UnsupportedAlgorithm);

    Credential credential(fido_cred_new());
    if (!credential)
        fail(AuthenticatorError::Reason::DeviceError, "fido_cred_new");
    fido_cred_t *cred = credential.get();
    check(fido_cred_set_type(cred, algorithm));
    check(fido_cred_set_clientdata(cred, reinterpret_cast<const unsigned char *>(request.clientDataJson.data()),
                                   request.clientDataJson.size()));
    // An empty name is passed as null, which leaves the member out of the request instead of
    // sending empty text. The user's names below follow the same rule.
    check(fido_cred_set_rp(cred, request.rpId.c_str(), request.rpName.empty() ? nullptr : request.rpName.c_str()));
    check(fido_cred_set_user(cred, request.userId.data(), request.userId.size(),
                             request.userName.empty() ? nullptr : request.userName.c_str(),
                             request.userDisplayName.empty() ? nullptr : request.userDisplayName.c_str(), nullptr));
    for (const Bytes &excluded : request.excludeCredentials)
        check(fido_cred_exclude(cred, excluded.data(), excluded.size()));
    check(fido_cred_set_rk(cred, request.residentKey ? FIDO_OPT_TRUE : FIDO_OPT_OMIT));
    // Preferred and Discouraged look the same to the key: the option is left out and the key's own
    // default applies.
    check(fido_cred_set_uv(cred, request.userVerification == UserVerification::Required ? FIDO_OPT_TRUE
                                                                                        : FIDO_OPT_OMIT));

    const OpenDevice open = openFirstDevice(request.timeoutMs);
    // The null argument is the PIN. A key that demands one answers with an error, which failWith
    // turns into PinRequired.
    check(fido_dev_make_cred(open.device.get(), cred, nullptr));

    RegistrationResult result;
    result.credentialId = bytesOf(fido_cred_id_ptr(cred), fido_cred_id_len(cred));
    result.authData = bytesOf(fido_cred_authdata_raw_ptr(cred), fido_cred_authdata_raw_len(cred));
    const char *fmt = fido_cred_fmt(cred);
    result.fmt = fmt ? fmt : "";
    result.attStmt = bytesOf(fido_cred_attstmt_ptr(cred), fido_cred_attstmt_len(cred));
    result.transports = {open.transport};
    result.attachment = "cross-platform";
    return result;
}

AssertionResult Fido2Authenticator::getAssertion(const AssertionRequest &request)
{
    Assertion assertion(fido_assert_new());
    if (!assertion)
        fail(AuthenticatorError::Reason::DeviceError, "fido_assert_new");
    fido_assert_t *assert = assertion.get();
    check(fido_assert_set_clientdata(assert, reinterpret_cast<const unsigned char *>(request.clientDataJson.data()),
                                     request.clientDataJson.size()));
    check(fido_assert_set_rp(assert, request.rpId.c_str()));
    for (const Bytes &allowed : request.allowCredentials)
        check(fido_assert_allow_cred(assert, allowed.data(), allowed.size()));
    check(fido_assert_set_uv(assert, request.userVerification == UserVerification::Required ? FIDO_OPT_TRUE
                                                                                             : FIDO_OPT_OMIT));

    const OpenDevice open = openFirstDevice(request.timeoutMs);
    check(fido_dev_get_assert(open.device.get(), assert, nullptr));
    if (fido_assert_count(assert) == 0)
        fail(AuthenticatorError::Reason::NoCredential);

    // Several discoverable credentials: the first one, as there is no account chooser here.
    AssertionResult result;
    // Everything is read at index 0, so that id, data and signature belong to the same credential.
    // The id may come back empty; assertionResponse deals with that.
    result.credentialId = bytesOf(fido_assert_id_ptr(assert, 0), fido_assert_id_len(assert, 0));
    result.authData = unwrapByteString(fido_assert_authdata_ptr(assert, 0), fido_assert_authdata_len(assert, 0));
    result.signature = bytesOf(fido_assert_sig_ptr(assert, 0), fido_assert_sig_len(assert, 0));
    result.userHandle = bytesOf(fido_assert_user_id_ptr(assert, 0), fido_assert_user_id_len(assert, 0));
    result.attachment = "cross-platform";
    return result;
}

} // namespace passkeys
