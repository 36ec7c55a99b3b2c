// SPDX-FileCopyrightText: 2026 The ZEP developers
// SPDX-License-Identifier: MIT
// The folders of the game's own files in the browser: the program's folder
// is the package the page downloaded, made anew in memory at every visit,
// so whatever the game keeps goes to the folder the page keeps in the
// browser's IndexedDB (Folders.h).
#include <climits>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

#include "platform/Files.h"
#include "platform/web/Folders.h"

std::string PerUserDataFolder() { return kSavedFolder; }

// Any other folder (the runner's, under node with the real file system)
// takes new files as on the desktop.
bool FolderTakesNewFiles(const std::string& folder) {
    char resolved[PATH_MAX];
    if (realpath(folder.c_str(), resolved) != nullptr && std::strcmp(resolved, kPackageFolder) == 0) return false;
    return access(folder.c_str(), W_OK) == 0;
}

