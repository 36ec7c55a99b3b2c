// SPDX-FileCopyrightText: 2026 The ZEP developers
// SPDX-License-Identifier: MIT
// Where a POSIX desktop keeps each user's data of a program.
#pragma once

#include <string>

// The per-user data folder of the game (pure), by the XDG base directory
// rules: "$XDG_DATA_HOME/zep" when XDG_DATA_HOME is an absolute path, else
// "$HOME/.local/share/zep" when HOME is absolute; trailing '/' of either is
// dropped. Empty, unset (nullptr) and relative values do not count (a
// relative one would move with the current folder); "" when neither is usable.
std::string XdgDataFolder(const char* xdgDataHome, const char* home);
