#pragma once
#include "core/app_state.h"

#include <QStandardPaths>

namespace app {

// Whether files can be created in a folder, found by creating one: permission bits do not tell
// the whole story (root, read-only mounts, immutable folders).
bool canCreateFilesIn(const QString& folder);

// The share folder of an installed program (<prefix>/share/raskraska beside <prefix>/bin, holding
// pak/), or empty when the program runs from a folder with its own pak/ (the build tree, a copy).
QString installedShareFolder(const QString& programFolder);

// The program's folders. When the program folder is the user's and only theirs to write into,
// everything lives beside the program; an installed copy, or one in a folder others can write
// into, keeps its writable files in the user's data folder instead.
core::Folders resolveFolders(const QString& programFolder);

// Where packs downloaded from the site go: the parent's own pack folder, or the program's pak/
// for a copy that keeps everything beside itself.
QString packDownloadFolder(const core::Folders& folders);

// Creates the folders the start needs (the data folder, own and saved pictures) as real folders
// of the user's (core::makeOwnFolder); returns 0, or the errno value of the first that could not
// be made or is not such a folder (a link, someone else's).
int createWritableFolders(const core::Folders& folders);

// Where the save dialogs open first: the desktop's own folder of that kind (XDG; "Изображения"
// for pictures, "Видео" for films on a Russian desktop) with a subfolder "Раскраски" made in it,
// a real folder of the user's. The fallback (the program's own folder for saved pictures) where
// the desktop names no such folder, it is missing or the subfolder cannot be made.
QString firstSaveFolder(QStandardPaths::StandardLocation kind, const QString& fallback);

// config.ini and stat.dat, in the data folder.
QString settingsPath(const core::Folders& folders);
QString statPath(const core::Folders& folders);

// Removes what a killed run left half-written in those folders: our own temporary names only.
void removeLeftovers(const core::Folders& folders);

} // namespace app
