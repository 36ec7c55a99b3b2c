// SPDX-FileCopyrightText: 2026 The ZEP developers
// SPDX-License-Identifier: MIT
// The program's folder in the browser (the package the page preloaded), and
// how a start-up that failed is told.
#include "platform/Process.h"

#include <cstdio>

#include "platform/web/Folders.h"
#include "platform/web/Page.h"

std::string ProgramFolder(std::string& error) {
    error.clear();
    return kPackageFolder;
}

std::string ProgramFolder() { return kPackageFolder; }

// The line on the standard error stream (the browser's console), and on the
// page in place of the game.
void ReportStartUpError(const std::string& message) {
    std::fprintf(stderr, "zep: %s\n", message.c_str());
    PageStartFailed(message);
}
