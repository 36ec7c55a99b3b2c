// SPDX-FileCopyrightText: 2026 The ZEP developers
// SPDX-License-Identifier: MIT
// The folders of the game's own files in the browser: the program's folder
// is the package the page downloaded, made anew in memory at every visit,
// so whatever the game keeps goes to the folder the page keeps in the
// browser's IndexedDB (Folders.h).
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include <sys/stat.h>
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

bool PathMayExist(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 || (errno != ENOENT && errno != ENOTDIR);
}

bool MakeFolders(const std::string& folder, std::string& error) {
    if (folder.empty() || folder == "/") return true;
    for (size_t end = folder.find('/', 1);; end = folder.find('/', end + 1)) {
        const std::string part = folder.substr(0, end);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            error = "cannot create the folder " + part + ": " + std::strerror(errno);
            return false;
        }
        if (end == std::string::npos) break;
    }
    struct stat info {};
    if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        error = folder + " is not a folder";
        return false;
    }
    return true;
}
