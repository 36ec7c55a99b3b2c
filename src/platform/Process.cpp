// SPDX-FileCopyrightText: 2026 The ZEP developers
// SPDX-License-Identifier: MIT
#include "platform/Process.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

// Reads the /proc/self/exe link; any error reading it gives an empty string, otherwise the link's
// target minus its last component.
std::string ProgramFolder() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    return exe.parent_path().string();
}

bool ChangeFolder(const std::string& folder, std::string& error) {
    // On failure, chdir's errno becomes the reason text returned in error.
    if (chdir(folder.c_str()) == 0) return true;
    error = std::strerror(errno);
    return false;
}
