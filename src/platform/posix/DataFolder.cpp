// SPDX-FileCopyrightText: 2026 The ZEP developers
// SPDX-License-Identifier: MIT
#include "platform/posix/DataFolder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/Files.h"

namespace {

// An environment value that names a folder: set and absolute. Copied into
// folder without trailing '/' so joined paths read cleanly ("/" gives "").
bool UsableFolder(const char* value, std::string& folder) {
    if (value == nullptr || value[0] != '/') return false;
    folder = value;
    while (!folder.empty() && folder.back() == '/') folder.pop_back();
    return true;
}

} // namespace

std::string XdgDataFolder(const char* xdgDataHome, const char* home) {
    std::string folder;
    if (UsableFolder(xdgDataHome, folder)) return folder + "/zep";
    if (UsableFolder(home, folder)) return folder + "/.local/share/zep";
    return {};
}

std::string PerUserDataFolder() {
    return XdgDataFolder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
}

bool FolderTakesNewFiles(const std::string& folder) {
    return access(folder.c_str(), W_OK) == 0;
}

bool PathMayExist(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 || (errno != ENOENT && errno != ENOTDIR);
}

bool MakeFolders(const std::string& folder, std::string& error) {
    if (folder.empty() || folder == "/") return true;
    // Every prefix ending before a '/', then the folder itself.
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
