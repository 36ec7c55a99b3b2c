// SPDX-FileCopyrightText: 2026 The ZEP developers
// SPDX-License-Identifier: MIT
// The folder calls that are the same on every POSIX system, the browser's
// in-memory and IndexedDB file system included.
#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/Files.h"
#include "platform/Process.h"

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

bool ChangeFolder(const std::string& folder, std::string& error) {
    if (chdir(folder.c_str()) == 0) return true;
    error = std::strerror(errno);
    return false;
}
