// SPDX-FileCopyrightText: 2026 The ZEP developers
// SPDX-License-Identifier: MIT
#include "platform/posix/DataFolder.h"

#include <cstdlib>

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

