#pragma once

#include "core/models/account_profile.h"
#include "core/models/sync_library.h"

#include <QString>

// What every successful sign-in gives: the session token, the account and the account's library.
// The token is a credential: it is sent in the session header and kept in the secure store, never shown,
// logged or written anywhere else.
struct AuthSession {
    QString token;
    AccountProfile profile;
    SyncLibrary library;
};
