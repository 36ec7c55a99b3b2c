// SPDX-FileCopyrightText: 2026 The ZEP developers
// SPDX-License-Identifier: MIT
// The program's folder in the browser: the package the page preloaded.
#include "platform/Process.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/web/Folders.h"

std::string ProgramFolder(std::string& error) {
    error.clear();
    return kPackageFolder;
}

std::string ProgramFolder() { return kPackageFolder; }

bool ChangeFolder(const std::string& folder, std::string& error) {
    if (chdir(folder.c_str()) == 0) return true;
    error = std::strerror(errno);
    return false;
}
