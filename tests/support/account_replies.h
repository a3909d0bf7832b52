#pragma once

// Account-service replies and a signed-in start for the application-state tests.
//
//     AppStateHarness h;
//     AppState &state = account::loadSignedIn(h, "tok-1", account::session("tok-1", "ann@example.com"));

#include "core/services/secure_token_store.h"
#include "support/app_state_harness.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPair>
#include <QStringList>

namespace account {

inline const QString kTokenKey = QString::fromLatin1(SecureTokenStore::kKey);

inline QJsonObject user(const QString &email, bool mfaEnabled = false) {
    return QJsonObject{{"id", 7},
                       {"email", email},
                       {"name", QStringLiteral("Reader")},
                       {"emailVerified", true},
                       {"mfaEnabled", mfaEnabled}};
}

// History entries as (id, read time).
using Reads = QList<QPair<QString, QDateTime>>;

inline QJsonObject library(const QStringList &bookmarks = {}, const Reads &history = {},
                           const QStringList &deletedHistory = {}) {
    QJsonArray reads;
    for (const auto &[id, at] : history)
        reads.append(QJsonObject{{"id", id}, {"readAt", at.toUTC().toString(Qt::ISODateWithMs)}});
    return QJsonObject{{"bookmarks", QJsonArray::fromStringList(bookmarks)},
                       {"history", reads},
                       {"deletedHistory", QJsonArray::fromStringList(deletedHistory)}};
}

// A session answer (sign-in, second factor, passkey, or the account itself).
inline FakeReply session(const QString &token, const QString &email = QStringLiteral("ann@example.com"),
                         const QJsonObject &lib = library(), bool mfaEnabled = false) {
    return FakeReply::envelope(
        0, QJsonObject{{"token", token}, {"user", user(email, mfaEnabled)}, {"library", lib}});
}

inline FakeReply mfaRequired(const QString &challengeToken) {
    return FakeReply::envelope(0, QJsonObject{{"mfaRequired", true}, {"challengeToken", challengeToken}});
}

inline FakeReply ok() {
    return FakeReply::envelope(0, QJsonObject{});
}

inline FakeReply refused(int status, const QString &message) {
    return FakeReply::envelope(status, QJsonValue::Null, message, status);
}

inline QJsonObject bodyOf(const FakeRequest &request) {
    return QJsonDocument::fromJson(request.body).object();
}

// The interests snapshot: followed channels, followed tags and the reader's own tags, each named by its
// slug in capitals.
inline FakeReply interestsReply(const QStringList &channels, const QStringList &tags,
                         const QStringList &customTags = {}) {
    const auto list = [](const QStringList &slugs) {
        QJsonArray array;
        for (const QString &slug : slugs)
            array.append(QJsonObject{{"slug", slug}, {"name", slug.toUpper()}});
        return array;
    };
    return FakeReply::envelope(
        0, QJsonObject{{"channels", list(channels)}, {"tags", list(tags)}, {"customTags", list(customTags)}});
}

// The library pushes and the upload, all accepted.
inline void acceptLibraryCalls(FakeBackend &backend) {
    backend.route("POST", "/api/v1/sync", FakeReply::envelope(0, library()));
    backend.route("POST", "/api/v1/sync/bookmarks", ok());
    backend.route("POST", "/api/v1/sync/history", ok());
}

// Loads a state and lets its start-up work end, then forgets the requests start-up made. With a token the
// secure store holds it and the account service answers `me` to GET /api/v1/auth/me.
inline AppState &load(AppStateHarness &h, const std::optional<QString> &token, const FakeReply &me = ok(),
                      std::optional<CloudOptions> push = std::nullopt) {
    if (token) {
        h.platform.secureStorage->values.insert(kTokenKey, *token);
        h.backend.route("GET", "/api/v1/auth/me", me);
    }
    AppStateSetup setup = h.setup();
    setup.pushOptions = std::move(push);
    std::optional<std::unique_ptr<AppState>> loaded =
        AppStateHarness::awaitValue(AppState::load(h.platform.registry, setup));
    if (!loaded)
        qFatal("AppState::load did not finish");
    h.state = std::move(*loaded);
    if (!h.drain())
        qFatal("start-up work did not end");
    h.backend.clearRequests();
    return *h.state;
}

inline AppState &loadSignedIn(AppStateHarness &h, const QString &token = QStringLiteral("tok-1"),
                              const FakeReply &me = session(QStringLiteral("tok-1"))) {
    return load(h, token, me);
}

inline AppState &loadSignedOut(AppStateHarness &h) {
    return load(h, std::nullopt);
}

} // namespace account
