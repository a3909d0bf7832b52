#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

// Synthesised speech on disk, one file per cache key, so that a chunk that was read aloud once is not
// synthesised again. The folder is "tidranews_tts" inside the application-cache folder, or inside the
// temporary folder when there is no application-cache folder. A key's file is the key with every character
// other than A-Z, a-z, 0-9, "_" and "-" replaced by "_", and ".mp3"; it holds the bytes exactly as the speech
// service sent them.
//
// No operation fails: a read failure is a miss, a write failure leaves the audio uncached. A cache file only
// comes into being by a rename of a completely written temporary file, so a reader never sees a torn one.
// The files are small (one chunk of speech each), so the operations run directly on the calling thread.
class TtsCache {
public:
    // Where the two candidate parent folders come from. An empty answer means "not available".
    struct Folders {
        std::function<QString()> applicationCache;
        std::function<QString()> temporary;
    };

    // The platform's folders: QStandardPaths' cache location, else the system temporary folder.
    TtsCache();
    // `cacheRoot` stands in for the application-cache folder (tests).
    explicit TtsCache(QString cacheRoot);
    explicit TtsCache(Folders folders);

    // The key's bytes; nothing when there is no file, it cannot be read, or it is empty (an empty file is
    // deleted on the way).
    std::optional<QByteArray> read(const QString &key);
    // Stores the bytes as the key's file, replacing an older one.
    void write(const QString &key, const QByteArray &bytes);
    // Deletes the folder with everything in it; the next use creates it again.
    void clear();

    // The cache folder, resolved and created on first use and remembered; nothing when no usable folder
    // exists. The folder is private wherever it is: it is created with mode 0700, an existing one of ours is
    // narrowed to 0700, and one that is a symbolic link, not a folder or owned by another user is refused (the
    // cache then stays off; nothing is read from or written into it). Its files are 0600.
    std::optional<QString> folder();
    // The path of the key's file inside folder().
    std::optional<QString> fileFor(const QString &key);

    // "tidranews_tts"
    static QString folderName();
    // The key made safe as a file name, with ".mp3".
    static QString fileNameFor(const QString &key);

private:
    Folders m_folders;
    std::optional<QString> m_folder;
};
