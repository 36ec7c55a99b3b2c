// SPDX-FileCopyrightText: 2026 The ZEP developers
// SPDX-License-Identifier: MIT
// What the game needs of its own process: where its program file lives.
#pragma once

#include <string>

// Folder of the running program file, with symbolic links resolved (so a
// launcher link elsewhere still finds the game's own folder): from
// /proc/self/exe, or, where /proc is not mounted, from the path the program
// was started by (the kernel's AT_EXECFN, absolute or relative to the folder
// it was started from). Empty when neither says; error then names what
// failed, e.g. "cannot find the program's own folder: /proc/self/exe: No
// such file or directory (is /proc mounted?), and zep: No such file or
// directory".
std::string ProgramFolder(std::string& error);

// The same, the reason dropped.
std::string ProgramFolder();

// ProgramFolder with its two sources given (pure apart from reading them):
// exeLink stands for /proc/self/exe, execFn for AT_EXECFN (nullptr: none).
std::string ProgramFolderFrom(const std::string& exeLink, const char* execFn, std::string& error);

// Makes folder the current directory; false and the reason on failure.
bool ChangeFolder(const std::string& folder, std::string& error);
