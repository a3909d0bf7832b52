#pragma once

#include <QString>

// Files that hold the reader's data (the preferences with their history, searches and article copies, the
// caches, print files) are for the reader alone: their folders 0700, the files 0600. On Windows the
// per-user folders are private already and these do nothing but create what is missing.
namespace privatefiles {

// Makes `path` a folder that only this user can enter: created with mode 0700 when missing (its parents as
// usual), narrowed to 0700 when it exists. One that is a symbolic link, not a folder or owned by another
// user is refused (a shared temporary folder lets anybody make one first). False when refused or failed.
bool ensureFolder(const QString &path);

// Makes the file `path` readable and writable by this user alone, creating it empty when it is missing. False
// when that fails.
bool ensureFile(const QString &path);

// `path`, which the caller just wrote, narrowed to the owner; false when that fails.
bool restrictToOwner(const QString &path);

} // namespace privatefiles
