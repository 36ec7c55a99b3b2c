// SPDX-FileCopyrightText: 2026 The ZEP developers
// SPDX-License-Identifier: MIT
#include "platform/Process.h"

#include <sys/auxv.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

std::string ProgramFolderFrom(const std::string& exeLink, const char* execFn, std::string& error) {
    error.clear();
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink(exeLink, ec);
    if (!ec && exe.is_absolute()) return exe.parent_path().string();
    std::string reason = exeLink + ": " + (ec ? std::strerror(ec.value()) : "not an absolute path");
    if (ec && ec.value() == ENOENT) reason += " (is /proc mounted?)";

    // AT_EXECFN is the path execve was given: absolute after a PATH search,
    // else relative to the folder the program was started from, which is
    // still the current one here.
    if (execFn == nullptr || execFn[0] == '\0') {
        reason += ", and the name the program was started by is not known";
    } else {
        char resolved[PATH_MAX];
        if (realpath(execFn, resolved) != nullptr) return std::filesystem::path(resolved).parent_path().string();
        reason += std::string(", and ") + execFn + ": " + std::strerror(errno);
    }
    error = "cannot find the program's own folder: " + reason;
    return {};
}

std::string ProgramFolder(std::string& error) {
    const auto execFn = reinterpret_cast<const char*>(getauxval(AT_EXECFN));
    return ProgramFolderFrom("/proc/self/exe", execFn, error);
}

std::string ProgramFolder() {
    std::string ignored;
    return ProgramFolder(ignored);
}

void ReportStartUpError(const std::string& message) {
    std::fprintf(stderr, "zep: %s\n", message.c_str());
}
