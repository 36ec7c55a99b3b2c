// SPDX-FileCopyrightText: 2026 The ZEP developers
// SPDX-License-Identifier: MIT
// What the game asks of the machine beyond its files and its own process.
// One implementation per operating system (posix/, win32/, ...), chosen by
// the build.
#pragma once

#include <string>

// True when the machine has a graphics processor the game could draw with.
// Without one, a hardware renderer is only emulated on the processor, which
// costs this game several times what SDL's own software renderer does.
bool HasGraphicsProcessor();

// The video drivers SDL is to try for the game's window, in order, as a
// list for SDL_HINT_VIDEODRIVER (SDL_VIDEODRIVER still wins); "" leaves the
// choice to SDL.
std::string DesktopVideoDrivers();

// Why no window could be opened, in the player's terms, from SDL's own reason.
std::string NoWindowReason(const std::string& sdlError);
