#include "tts_cache.h"

#include "core/services/private_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>


namespace {

TtsCache::Folders platformFolders()
{
    return {[] { return QStandardPaths::writableLocation(QStandardPaths::CacheLocation); },
            [] { return QDir::tempPath(); }};
}

bool isSafeKeyChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || u == u'_' ||
           u == u'-';
}

} // namespace

TtsCache::TtsCache() : m_folders(platformFolders()) {}

TtsCache::TtsCache(QString cacheRoot)
    : m_folders{[root = std::move(cacheRoot)] { return root; }, platformFolders().temporary}
{
}

TtsCache::TtsCache(Folders folders) : m_folders(std::move(folders)) {}

QString TtsCache::folderName() { return QStringLiteral("tidranews_tts"); }

QString TtsCache::fileNameFor(const QString &key)
{
    QString name = key;
    for (QChar &c : name) {
        if (!isSafeKeyChar(c))
            c = QLatin1Char('_');
    }
    return name + QStringLiteral(".mp3");
}

std::optional<QString> TtsCache::folder()
{
    if (m_folder)
        return m_folder;

    QString parent = m_folders.applicationCache ? m_folders.applicationCache() : QString();
    const bool shared = parent.isEmpty();
    if (shared)
        parent = m_folders.temporary ? m_folders.temporary() : QString();
    if (parent.isEmpty())
        return std::nullopt;

    const QString path = QDir(parent).filePath(folderName());
    // The folder is the reader's alone, below the application's cache folder as in the shared temporary
    // one, where anybody could have made it first or planted a link there that would lead our writes and
    // our recursive clear elsewhere.
    if (!privatefiles::ensureFolder(path))
        return std::nullopt;
    m_folder = path;
    return m_folder;
}

std::optional<QString> TtsCache::fileFor(const QString &key)
{
    const std::optional<QString> dir = folder();
    if (!dir)
        return std::nullopt;
    return QDir(*dir).filePath(fileNameFor(key));
}

std::optional<QByteArray> TtsCache::read(const QString &key)
{
    const std::optional<QString> path = fileFor(key);
    if (!path)
        return std::nullopt;
    QFile file(*path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    if (bytes.isEmpty()) {
        file.close();
        file.remove();
        return std::nullopt;
    }
    return bytes;
}

void TtsCache::write(const QString &key, const QByteArray &bytes)
{
    const std::optional<QString> path = fileFor(key);
    if (!path)
        return;
    // QSaveFile writes a temporary file beside the target, flushes it to disk and renames it over the
    // target; when anything fails the target keeps its old content.
    QSaveFile file(*path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return;
    }
    if (file.commit())
        privatefiles::restrictToOwner(*path);
}

void TtsCache::clear()
{
    const std::optional<QString> dir = folder();
    if (!dir)
        return;
    QDir folder(*dir);
    if (folder.exists() && !folder.removeRecursively())
        return;
    m_folder.reset();
}
