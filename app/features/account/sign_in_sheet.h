#pragma once

#include <QString>

class AppState;
class QWidget;

// The sheet in which a signed-out reader signs in, registers, uses a mailed or texted login code or a
// passkey, or asks for a password-reset mail; a sign-in that needs the second factor continues in a dialog
// over it. Returns at once; callers follow the state's change notification.
//
// The controls carry object names for tests and accessibility: "signInTab", "createAccountTab",
// "nameInput", "phoneInput", "emailInput", "passwordInput", "confirmInput", "codeInput", "sendCode",
// "phoneLink", "emailCodeLink", "forgotLink", "passkeyLink", "signInError", "submitButton", "passwordMeter";
// the dialog's: "mfaCodeInput", "mfaError", "mfaCancel", "mfaVerify".
void showSignInSheet(QWidget *context, AppState &state);

namespace signin {

// How strong a password looks, 0 (nothing typed) to 4: length from 8 and from 12, both cases, a digit and
// anything else each count one; the score times 0.8, rounded up and held to 1..4.
int passwordStrengthLevel(const QString &password);

} // namespace signin
