#pragma once

class AppState;
class QWidget;

// The sheet in which a signed-in reader turns two-step verification on or off. A set-up fetched here is
// shown once and kept nowhere; closing the sheet drops it. Returns at once; callers follow the state's
// change notification.
//
// Object names for tests and accessibility: "mfaCode", "mfaDisable", "mfaSetUp", "mfaConfirm", "mfaSecret",
// "mfaLink", "mfaRecoveryCodes", "mfaSheetError".
void showMfaSettingsSheet(QWidget *context, AppState &state);
