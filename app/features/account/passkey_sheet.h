#pragma once

#include <QString>

class AppState;
class QDateTime;
class QWidget;

// The sheet in which a signed-in reader sees the account's passkeys, registers this device and removes
// passkeys. It never closes itself. Returns at once; callers follow the state's change notification.
//
// Object names for tests and accessibility: "passkeySpinner", "passkeyEmpty", "passkeyRow:<id>" (with the
// properties "name" and "created") and within it "passkeyDelete", "passkeyError", "passkeyAdd".
void showPasskeySettingsSheet(QWidget *context, AppState &state);

namespace passkeys {

// The day a passkey was made as the sheet shows it: year, month and day of `createdAt` as it was read
// (no conversion to local time), joined by "-" without leading zeros.
QString createdDateText(const QDateTime &createdAt);

} // namespace passkeys
