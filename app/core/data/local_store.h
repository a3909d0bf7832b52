#pragma once

#include "models/app_language.h"
#include "models/clock.h"
#include "models/history_entry.h"
#include "models/theme_mode.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QSettings;

namespace prefkeys {
inline constexpr char kLanguage[] = "settings.language";
inline constexpr char kTheme[] = "settings.theme";
inline constexpr char kTextScale[] = "settings.textScale";
inline constexpr char kOnboarded[] = "settings.onboarded";
inline constexpr char kNotifications[] = "settings.notifications";
inline constexpr char kOffline[] = "settings.offline";
inline constexpr char kRate[] = "settings.rate";
inline constexpr char kVoiceSelections[] = "settings.ttsVoiceSelections";
inline constexpr char kDialectSelections[] = "settings.ttsDialectSelections";
inline constexpr char kBookmarks[] = "library.bookmarks";
inline constexpr char kHistory[] = "library.history";
inline constexpr char kSearches[] = "library.searches";
inline constexpr char kLegacyToken[] = "account.token";
// Followed by an interface language code; owned by the offline article store.
inline constexpr char kOfflineArticlesPrefix[] = "offline.articles.";
} // namespace prefkeys

// The reader's settings and library in the platform's preferences store. It keeps no copy of the values:
// AppState reads each one at start and writes it back when it changes. Never throws: an unreadable value
// reads as its default, a failed write is dropped.
class LocalStore {
public:
    // Over the platform's own preferences (registry on Windows, an INI file elsewhere).
    static QCoro::Task<LocalStore> open(Clock clock = systemClock());
    // Over a given INI file; tests and tools use this.
    static LocalStore openFile(const QString &path, Clock clock = systemClock());
    explicit LocalStore(std::shared_ptr<QSettings> prefs, Clock clock = systemClock());

    AppLanguage readLanguage() const;
    void writeLanguage(AppLanguage language);
    ThemeMode readTheme() const;
    void writeTheme(ThemeMode mode);
    double readTextScale() const;
    void writeTextScale(double scale);
    bool readOnboarded() const;
    void writeOnboarded();
    void resetOnboarding();
    bool readNotifications() const;
    void writeNotifications(bool enabled);
    bool readOffline() const;
    void writeOffline(bool enabled);
    double readRate() const;
    void writeRate(double rate);
    QMap<QString, QString> readVoiceSelections() const;
    void writeVoiceSelections(const QMap<QString, QString> &selections);
    QMap<QString, QString> readDialectSelections() const;
    void writeDialectSelections(const QMap<QString, QString> &selections);
    // Insertion-ordered and free of repeats: a repeated id keeps its first place.
    QStringList readBookmarks() const;
    void writeBookmarks(const QStringList &ids);
    QList<HistoryEntry> readHistory() const;
    void writeHistory(const QList<HistoryEntry> &history);
    QStringList readSearches() const;
    void writeSearches(const QStringList &searches);

    // The legacy plain session token; only read (to move it to the secure store) and removed, never written.
    std::optional<QString> readAuthToken() const;
    void clearAuthToken();

    QCoro::Task<void> clearLibrary();

    // Pushes pending writes to storage now; every change is also pushed on the next turn of the event loop
    // after it was made. A push that fails (a full disk, a folder that cannot be written) is reported once per
    // run, as one warning line without any value, and the values stay readable from this store for the rest
    // of the run: what the reader changed is the truth until the program ends.
    void sync();
    QSettings &prefs() const { return *m_prefs; }
    // For writers that change prefs() directly (the offline articles): pushed as the store's own changes.
    void changed();

private:
    struct Shared;
    void set(const QString &key, const QVariant &value);
    void erase(const QString &key);

    QMap<QString, QString> readStringMap(const QString &key) const;
    void writeStringMap(const QString &key, const QMap<QString, QString> &map);
    bool readBool(const QString &key, bool fallback) const;
    double readDouble(const QString &key, double fallback) const;

    std::shared_ptr<QSettings> m_prefs;
    // Shared by the copies of one store, as the settings are.
    std::shared_ptr<Shared> m_shared;
    Clock m_clock;
};
