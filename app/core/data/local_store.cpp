/*
 * Keeps the reader's settings, bookmarks, history and searches in a QSettings object. Reads go
 * straight to that object and fall back to a default when a value is absent or unusable. Writes
 * pass through set or erase, which change the settings in memory and then call changed; this
 * queues a single push for the next turn of the event loop, however many writes come before it.
 * The push state sits in a Shared block beside the settings, and sync runs the same push at once.
 */
#include "local_store.h"

#include "core/services/private_files.h"
#include "core/models/tts_catalog.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QSettings>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

QString key(const char *name)
{
    return QString::fromLatin1(name);
}

// The text form of a JSON value as the selection maps keep it: strings as they are, numbers in their
// shortest form, null as "null", objects and arrays as compact JSON.
QString jsonText(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        const double number = value.toDouble();
        const qint64 whole = static_cast<qint64>(number);
        if (static_cast<double>(whole) == number && std::abs(number) < 9.0e15)
            return QString::number(whole);
        // The shortest form has the fewest digits that still read back as the same number, so 1.5
        // stays "1.5".
        return QString::number(number, 'g', QLocale::FloatingPointShortest);
    }
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Undefined:
        break;
    }
    return QString();
}

// The preferences hold the reader's history, searches and article copies (and perhaps a legacy token): the
// file is the reader's alone, and so is the application's own folder that holds it. A folder given from
// outside is only created when missing, never narrowed (it may be anybody's). Whatever fails here, the store
// still works; its writes then report themselves.
void keepPrivate(const QSettings &prefs, bool ownFolder)
{
#ifdef Q_OS_WIN
    // The registry, or a file in a folder of the user's own profile.
    Q_UNUSED(prefs);
    Q_UNUSED(ownFolder);
#else
    const QString file = prefs.fileName();
    if (file.isEmpty())
        return;
    const QString folder = QFileInfo(file).absolutePath();
    // The two cases differ in more than name: the application's own folder goes through
    // privatefiles, a given one only through mkpath. If either fails, the file is left alone.
    if (ownFolder ? !privatefiles::ensureFolder(folder) : !QDir().mkpath(folder))
        return;
    privatefiles::ensureFile(file);
#endif
}

} // namespace

QCoro::Task<LocalStore> LocalStore::open(Clock clock)
{
    // The default constructor takes its location from the organisation and application names, so
    // these must be set before open is called. Nothing is awaited here.
    auto prefs = std::make_shared<QSettings>();
    keepPrivate(*prefs, true);
    co_return LocalStore(std::move(prefs), std::move(clock));
}

LocalStore LocalStore::openFile(const QString &path, Clock clock)
{
    auto prefs = std::make_shared<QSettings>(path, QSettings::IniFormat);
    keepPrivate(*prefs, false);
    return LocalStore(std::move(prefs), std::move(clock));
}

// Held apart from the store so that a queued timer can refer to it weakly and notice when it is
// gone.
struct LocalStore::Shared {
    // True from the first change until the next push, so that a burst of writes queues one timer.
    bool pushQueued = false;
    // Never reset, so a lasting failure is reported once and not after every write.
    bool warned = false;

    void push(QSettings &prefs)
    {
        // Cleared first, so that a timer still waiting after a direct sync finds nothing to do and
        // a later change can queue a new one.
        pushQueued = false;
        // setValue and remove only change memory; the status tells about the writing after this
        // call.
        prefs.sync();
        if (prefs.status() == QSettings::NoError || warned)
            return;
        warned = true;
        // Neither keys nor values: they are the reader's history, searches and article copies.
        qWarning("LocalStore: the preferences could not be written (%s); this run's changes are kept in memory "
                 "only",
                 prefs.status() == QSettings::AccessError ? "no access" : "format error");
    }
};

LocalStore::LocalStore(std::shared_ptr<QSettings> prefs, Clock clock)
    : m_prefs(std::move(prefs)), m_shared(std::make_shared<Shared>()), m_clock(std::move(clock))
{
}

bool LocalStore::readBool(const QString &name, bool fallback) const
{
    const QVariant value = m_prefs->value(name);
    if (!value.isValid())
        return fallback;
    // A value set during this run is still a real bool and needs no parsing.
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    // INI files keep no types: a fresh process reads "true"/"false" back as text.
    const QString text = value.toString();
    if (text == QLatin1String("true"))
        return true;
    if (text == QLatin1String("false"))
        return false;
    // Other text, such as "1" or "yes", counts as unusable and not as false.
    return fallback;
}

double LocalStore::readDouble(const QString &name, double fallback) const
{
    const QVariant value = m_prefs->value(name);
    if (!value.isValid())
        return fallback;
    bool ok = false;
    const double number = value.toDouble(&ok);
    // Text such as "nan" converts successfully, so the finite check is what keeps it from the
    // callers; "abc" already fails the conversion.
    return ok && std::isfinite(number) ? number : fallback;
}

AppLanguage LocalStore::readLanguage() const
{
    // An absent key arrives as an empty string, so the default language is chosen by fromCode and
    // not here.
    return AppLanguage::fromCode(m_prefs->value(key(prefkeys::kLanguage)).toString());
}

void LocalStore::writeLanguage(AppLanguage language)
{
    set(key(prefkeys::kLanguage), language.code());
}

ThemeMode LocalStore::readTheme() const
{
    return themeModeFromName(m_prefs->value(key(prefkeys::kTheme)).toString());
}

void LocalStore::writeTheme(ThemeMode mode)
{
    set(key(prefkeys::kTheme), themeModeName(mode));
}

double LocalStore::readTextScale() const { return readDouble(key(prefkeys::kTextScale), 1.0); }
void LocalStore::writeTextScale(double scale) { set(key(prefkeys::kTextScale), scale); }
bool LocalStore::readOnboarded() const { return readBool(key(prefkeys::kOnboarded), false); }
void LocalStore::writeOnboarded() { set(key(prefkeys::kOnboarded), true); }
// Removing the key is enough, because readOnboarded falls back to false.
void LocalStore::resetOnboarding() { erase(key(prefkeys::kOnboarded)); }
// On by default, unlike the offline and onboarding flags.
bool LocalStore::readNotifications() const { return readBool(key(prefkeys::kNotifications), true); }
void LocalStore::writeNotifications(bool enabled) { set(key(prefkeys::kNotifications), enabled); }
bool LocalStore::readOffline() const { return readBool(key(prefkeys::kOffline), false); }
void LocalStore::writeOffline(bool enabled) { set(key(prefkeys::kOffline), enabled); }
// A rate edited in the file, or left by another build, stays within what any catalogue could offer; a
// narrower catalogue range is applied where the rate is shown and spoken.
double LocalStore::readRate() const {
    // readDouble has already replaced a value that is not a number by 1.0; clamp alone would let
    // it through.
    return std::clamp(readDouble(key(prefkeys::kRate), 1.0), TtsCatalog::kSlowest, TtsCatalog::kFastest);
}
void LocalStore::writeRate(double rate) { set(key(prefkeys::kRate), rate); }

QMap<QString, QString> LocalStore::readStringMap(const QString &name) const
{
    // The whole map is one preference holding a JSON object as text. Damaged text gives an empty
    // map, the same as no stored value.
    const QString text = m_prefs->value(name).toString();
    if (text.isEmpty())
        return {};
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return {};
    QMap<QString, QString> map;
    const QJsonObject object = document.object();
    for (auto it = object.constBegin(); it != object.constEnd(); ++it)
        map.insert(it.key(), jsonText(it.value()));
    return map;
}

void LocalStore::writeStringMap(const QString &name, const QMap<QString, QString> &map)
{
    // Values are written as JSON strings, so a number 3 found in the stored text comes back as "3"
    // and is saved as a string from then on. An empty map is stored as {} and the key stays.
    QJsonObject object;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it)
        object.insert(it.key(), it.value());
    set(name, QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)));
}

QMap<QString, QString> LocalStore::readVoiceSelections() const
{
    return readStringMap(key(prefkeys::kVoiceSelections));
}

void LocalStore::writeVoiceSelections(const QMap<QString, QString> &selections)
{
    writeStringMap(key(prefkeys::kVoiceSelections), selections);
}

QMap<QString, QString> LocalStore::readDialectSelections() const
{
    return readStringMap(key(prefkeys::kDialectSelections));
}

void LocalStore::writeDialectSelections(const QMap<QString, QString> &selections)
{
    writeStringMap(key(prefkeys::kDialectSelections), selections);
}

QStringList LocalStore::readBookmarks() const
{
    const QStringList stored = m_prefs->value(key(prefkeys::kBookmarks)).toStringList();
    QStringList ids;
    QSet<QString> seen;
    for (const QString &id : stored) {
        // The first occurrence wins and the order is kept: a, b, a becomes a, b. The stored list
        // itself is not changed by reading.
        if (!seen.contains(id)) {
            seen.insert(id);
            ids.append(id);
        }
    }
    return ids;
}

void LocalStore::writeBookmarks(const QStringList &ids)
{
    set(key(prefkeys::kBookmarks), ids);
}

QList<HistoryEntry> LocalStore::readHistory() const
{
    const QStringList stored = m_prefs->value(key(prefkeys::kHistory)).toStringList();
    QList<HistoryEntry> history;
    for (const QString &text : stored) {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
        // One damaged entry is skipped and the rest of the history survives.
        if (error.error != QJsonParseError::NoError || !document.isObject())
            continue;
        const QJsonObject object = document.object();
        const QJsonValue id = object.value(QStringLiteral("id"));
        const QJsonValue readAt = object.value(QStringLiteral("readAt"));
        // A missing readAt is accepted, but one of another type, even null, drops the entry:
        // {"id":"a"} is kept, {"id":"a","readAt":5} is not.
        if (!id.isString() || !(readAt.isString() || readAt.isUndefined()))
            continue;
        QDateTime time;
        if (readAt.isString())
            time = QDateTime::fromString(readAt.toString(), Qt::ISODateWithMs);
        // Covers both a missing time and text that is not an ISO date. The substitute is not
        // written back, so a later read may give a later time until the history is saved.
        if (!time.isValid())
            time = m_clock();
        history.append(HistoryEntry{id.toString(), time});
    }
    return history;
}

void LocalStore::writeHistory(const QList<HistoryEntry> &history)
{
    QStringList texts;
    texts.reserve(history.size());
    // Each entry becomes its own JSON string, which lets readHistory judge them one by one.
    for (const HistoryEntry &entry : history)
        texts.append(entry.toJson());
    set(key(prefkeys::kHistory), texts);
}

QStringList LocalStore::readSearches() const
{
    return m_prefs->value(key(prefkeys::kSearches)).toStringList();
}

void LocalStore::writeSearches(const QStringList &searches)
{
    set(key(prefkeys::kSearches), searches);
}

std::optional<QString> LocalStore::readAuthToken() const
{
    const QVariant value = m_prefs->value(key(prefkeys::kLegacyToken));
    // Tells an absent token from one stored as empty text, which is still returned.
    if (!value.isValid())
        return std::nullopt;
    return value.toString();
}

void LocalStore::clearAuthToken()
{
    erase(key(prefkeys::kLegacyToken));
}

QCoro::Task<void> LocalStore::clearLibrary()
{
    erase(key(prefkeys::kBookmarks));
    erase(key(prefkeys::kHistory));
    erase(key(prefkeys::kSearches));
    // The removals have queued a push for later; this one runs it now, so the task does not finish
    // with the clearing still waiting in the event loop.
    sync();
    co_return;
}

void LocalStore::sync()
{
    m_shared->push(*m_prefs);
}

void LocalStore::changed()
{
    if (m_shared->pushQueued)
        return;
    // Set before the timer starts and cleared only by a push. The timer needs a running event loop
    // in this thread; without one, sync is the way to push and check the result.
    m_shared->pushQueued = true;
    // QSettings would push lazily on its own, but then nobody would look at how it went.
    QTimer::singleShot(0, [prefs = std::weak_ptr<QSettings>(m_prefs), shared = std::weak_ptr<Shared>(m_shared)] {
        // The timer holds only weak references, so it does not keep a discarded store's settings
        // alive. QSettings writes its pending changes itself when destroyed.
        const std::shared_ptr<QSettings> settings = prefs.lock();
        const std::shared_ptr<Shared> state = shared.lock();
        if (settings && state && state->pushQueued)
            state->push(*settings);
    });
}

void LocalStore::set(const QString &name, const QVariant &value)
{
    // The new value is in memory from here on, so a read straight after a write sees it before the
    // push.
    m_prefs->setValue(name, value);
    changed();
}

void LocalStore::erase(const QString &name)
{
    // QSettings also removes keys nested below this name, and an empty name would clear the whole
    // group, so pass only a full preference name.
    m_prefs->remove(name);
    changed();
}
