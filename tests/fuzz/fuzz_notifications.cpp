// The notifications page and the interests snapshot: what the signed-in reader is told and follows.

#include "fuzz_input.h"

#include "core/models/app_notification.h"
#include "core/models/interests_snapshot.h"
#include "core/services/api_exceptions.h"
#include "core/services/backend_rules.h"

#include <cmath>

namespace {

void readNotifications(const BackendReply &reply) {
    QJsonObject data;
    try {
        data = backend::decodeNotificationsReply(reply);
    } catch (const NotificationsApiException &) {
        return;
    }
    const NotificationsPage page = NotificationsPage::fromJson(data);
    for (const AppNotification &notification : page.items) {
        // Ids go back to the service in "mark read": they must be whole numbers a double holds exactly.
        FUZZ_CHECK(std::abs(double(notification.id)) <= 9007199254740992.0);
        FUZZ_CHECK(!notification.kind.isNull());
        FUZZ_CHECK(!notification.createdAt || notification.createdAt->isValid());
        FUZZ_CHECK(notification.markedRead().read);
    }
}

void readInterests(const BackendReply &reply) {
    try {
        const InterestsSnapshot snapshot = InterestsSnapshot::fromJson(backend::decodeInterestsReply(reply));
        for (const InterestChannel &channel : snapshot.channels)
            FUZZ_CHECK(snapshot.followsChannel(channel.slug));
        for (const InterestTag &tag : snapshot.tags)
            FUZZ_CHECK(snapshot.followsTag(tag.slug));
        FUZZ_CHECK(snapshot.isEmpty() ==
                   (snapshot.channels.isEmpty() && snapshot.tags.isEmpty() && snapshot.customTags.isEmpty()));
    } catch (const InterestsApiException &) {
    } catch (const FormatError &) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const BackendReply reply = fuzz::replyFrom(data, size);
    readNotifications(reply);
    readInterests(reply);
    return 0;
}
