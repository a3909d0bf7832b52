// The preferences file as LocalStore and the offline article store read it back at start. The file is the
// reader's own, but anything may have written it (another version, a sync tool, a full disk). Every value
// must read without harm, and what was read must survive being written and read again by a fresh store.

#include "fuzz_input.h"

#include "core/data/local_store.h"
#include "core/services/offline_store.h"

#include <QFile>
#include <QSet>
#include <QSettings>
#include <QTemporaryDir>

#include <cmath>
#include <memory>

namespace {

const QDateTime kNow(QDate(2025, 1, 2), QTime(3, 4), Qt::UTC);

Clock fixedClock() {
    return [] { return kNow; };
}

struct Snapshot {
    AppLanguage language;
    ThemeMode theme;
    double textScale;
    bool onboarded;
    bool notifications;
    bool offline;
    double rate;
    QMap<QString, QString> voices;
    QMap<QString, QString> dialects;
    QStringList bookmarks;
    QList<HistoryEntry> history;
    QStringList searches;
    std::optional<QString> token;
    QList<QList<OfflineArticle>> offlineLists; // one per interface language
};

// Field by field, so that a failure names the value that did not come back.
void checkSame(const Snapshot &a, const Snapshot &b) {
    FUZZ_CHECK(a.language == b.language);
    FUZZ_CHECK(a.theme == b.theme);
    FUZZ_CHECK(a.textScale == b.textScale);
    FUZZ_CHECK(a.onboarded == b.onboarded);
    FUZZ_CHECK(a.notifications == b.notifications);
    FUZZ_CHECK(a.offline == b.offline);
    FUZZ_CHECK(a.rate == b.rate);
    FUZZ_CHECK(a.voices == b.voices);
    FUZZ_CHECK(a.dialects == b.dialects);
    FUZZ_CHECK(a.bookmarks == b.bookmarks);
    FUZZ_CHECK(a.history == b.history);
    FUZZ_CHECK(a.searches == b.searches);
    FUZZ_CHECK(a.token == b.token);
    FUZZ_CHECK(a.offlineLists == b.offlineLists);
}

Snapshot read(LocalStore &store) {
    Snapshot s{store.readLanguage(),      store.readTheme(),         store.readTextScale(),
               store.readOnboarded(),     store.readNotifications(), store.readOffline(),
               store.readRate(),          store.readVoiceSelections(), store.readDialectSelections(),
               store.readBookmarks(),     store.readHistory(),       store.readSearches(),
               store.readAuthToken(),     {}};
    for (const AppLanguage language : AppLanguage::values())
        s.offlineLists.append(OfflineCache(store, [language] { return language; }).load());
    return s;
}

void write(LocalStore &store, const Snapshot &s) {
    store.writeLanguage(s.language);
    store.writeTheme(s.theme);
    store.writeTextScale(s.textScale);
    if (s.onboarded)
        store.writeOnboarded();
    store.writeNotifications(s.notifications);
    store.writeOffline(s.offline);
    store.writeRate(s.rate);
    store.writeVoiceSelections(s.voices);
    store.writeDialectSelections(s.dialects);
    store.writeBookmarks(s.bookmarks);
    store.writeHistory(s.history);
    store.writeSearches(s.searches);
    // The store only ever removes the legacy token; put it back as it was for the comparison.
    if (s.token)
        store.prefs().setValue(QString::fromLatin1(prefkeys::kLegacyToken), *s.token);
    for (qsizetype i = 0; i < s.offlineLists.size(); ++i) {
        const AppLanguage language = AppLanguage::values().at(i);
        const OfflineCache cache(store, [language] { return language; });
        store.prefs().setValue(cache.key(), OfflineStore::encode(s.offlineLists.at(i)));
    }
    store.sync();
}

void checkSnapshot(const Snapshot &s) {
    FUZZ_CHECK(std::isfinite(s.textScale) && std::isfinite(s.rate));
    FUZZ_CHECK(QSet<QString>(s.bookmarks.cbegin(), s.bookmarks.cend()).size() == s.bookmarks.size());
    for (const HistoryEntry &entry : s.history)
        FUZZ_CHECK(entry.readAt.isValid());
    for (const QList<OfflineArticle> &list : s.offlineLists) {
        for (const OfflineArticle &article : list)
            FUZZ_CHECK(!article.id.isEmpty() && !article.language.isEmpty() && !article.title.isEmpty());
    }
}

std::unique_ptr<QTemporaryDir> g_dir;
qint64 g_count = 0;

// QSettings keeps what it read of a file by name and reads the file again only when its size or time
// changed. Each file gets a time of its own, so one input's values never stand in for the next's; the
// names stay the same, so QSettings' cache does not grow (libFuzzer takes a growing heap for a leak and
// checks for one after every such input).
void writeFile(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    FUZZ_CHECK(file.write(bytes) == bytes.size());
    // Written out first: a write at close would stamp the file with the current time again.
    FUZZ_CHECK(file.flush());
    FUZZ_CHECK(file.setFileTime(QDateTime::fromSecsSinceEpoch(++g_count, Qt::UTC), QFileDevice::FileModificationTime));
}

QByteArray readFile(const QString &path) {
    QFile file(path);
    FUZZ_CHECK(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    g_dir = std::make_unique<QTemporaryDir>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QString input = g_dir->filePath(QStringLiteral("input.ini"));
    const QString written = g_dir->filePath(QStringLiteral("written.ini"));
    const QString copy = g_dir->filePath(QStringLiteral("copy.ini"));
    writeFile(input, QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    LocalStore first = LocalStore::openFile(input, fixedClock());
    const Snapshot before = read(first);
    checkSnapshot(before);
    {
        // Whatever QSettings still holds of the last input's file under this name goes first.
        QFile::remove(written);
        LocalStore writer = LocalStore::openFile(written, fixedClock());
        writer.prefs().clear();
        write(writer, before);
    }
    // Under the writer's name QSettings would answer from what it wrote, not from the file.
    writeFile(copy, readFile(written));
    LocalStore reader = LocalStore::openFile(copy, fixedClock());
    checkSame(read(reader), before);
    return 0;
}
