// The account service's replies: sessions (profile and library), the second-factor set-up, passkey lists
// and the library sync. A library taken from the service is stored as it came and read back unchanged.

#include "fuzz_input.h"
#include "fuzz_settings.h"

#include "core/data/local_store.h"
#include "core/models/account_profile.h"
#include "core/models/mfa_setup.h"
#include "core/models/passkey_records.h"
#include "core/models/sync_library.h"
#include "core/services/api_exceptions.h"
#include "core/services/backend_rules.h"

#include <QJsonObject>
#include <QSet>

#include <optional>

namespace {

const QDateTime kNow(QDate(2025, 1, 2), QTime(3, 4), Qt::UTC);

template <class T> bool hasNoRepeats(const QList<T> &items) {
    return QSet<T>(items.cbegin(), items.cend()).size() == items.size();
}

void checkLibrary(const SyncLibrary &library) {
    FUZZ_CHECK(hasNoRepeats(library.bookmarks));
    FUZZ_CHECK(hasNoRepeats(library.deletedHistory));
    QStringList ids;
    for (const HistoryEntry &entry : library.history) {
        FUZZ_CHECK(!entry.id.isEmpty() && entry.readAt.isValid());
        ids.append(entry.id);
    }
    FUZZ_CHECK(hasNoRepeats(ids));

    // What the service sent is what the next start reads from the preferences.
    LocalStore store = fuzz::scratchStore([] { return kNow; });
    store.writeBookmarks(library.bookmarks);
    store.writeHistory(library.history);
    FUZZ_CHECK(store.readBookmarks() == library.bookmarks);
    FUZZ_CHECK(store.readHistory() == library.history);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const BackendReply reply = fuzz::replyFrom(data, size);
    std::optional<QJsonObject> object;
    try {
        object = backend::decodeAccountReply(reply);
    } catch (const AuthException &) {
    } catch (const FormatError &) {
    }
    if (!object)
        return 0;

    (void)AccountProfile::fromJson(object->value(QLatin1String("user")));
    checkLibrary(SyncLibrary::fromJson(object->value(QLatin1String("library"))));
    checkLibrary(SyncLibrary::fromJson(*object));
    (void)MfaSetup::fromJson(*object);
    for (const PasskeyInfo &passkey : PasskeyInfo::listFromJson(object->value(QLatin1String("items")), kNow)) {
        FUZZ_CHECK(passkey.createdAt.isValid() && !passkey.name.isNull());
    }
    return 0;
}
