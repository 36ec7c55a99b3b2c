// SPDX-FileCopyrightText: 2026 The ZEP developers
// SPDX-License-Identifier: MIT
// What the game needs of its own process: where its program file lives, and
// how a failed start-up is told to the player.
#pragma once

#include <string>

// Folder of the running program file, with symbolic links resolved (so a
// launcher link elsewhere still finds the game's own folder), in UTF-8. On
// POSIX systems from /proc/self/exe, or, where /proc is not mounted, from the
// path the program was started by (the kernel's AT_EXECFN, absolute or
// relative to the folder it was started from); on Windows from
// GetModuleFileNameW. Empty when neither says; error then names what
// failed, e.g. "cannot find the program's own folder: /proc/self/exe: No
// such file or directory (is /proc mounted?), and zep: No such file or
// directory".
std::string ProgramFolder(std::string& error);

// The same, the reason dropped.
std::string ProgramFolder();

// POSIX systems: ProgramFolder with its two sources given (pure apart from
// reading them): exeLink stands for /proc/self/exe, execFn for AT_EXECFN
// (nullptr: none).
std::string ProgramFolderFrom(const std::string& exeLink, const char* execFn, std::string& error);

// Makes folder the current directory; false and the reason on failure.
bool ChangeFolder(const std::string& folder, std::string& error);

// Tells the player why the game cannot start: the one line "zep: <message>"
// on the standard error stream (where there is one), and on Windows, where
// a game started from its icon has none, in a message box as well.
void ReportStartUpError(const std::string& message);
