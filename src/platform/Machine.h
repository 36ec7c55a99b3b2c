// SPDX-FileCopyrightText: 2026 The ZEP developers
// SPDX-License-Identifier: MIT
// What the game asks of the machine beyond its files and its own process.
// One implementation per operating system (posix/, win32/, ...), chosen by
// the build.
#pragma once

// True when the machine has a graphics processor the game could draw with.
// Without one, a hardware renderer is only emulated on the processor, which
// costs this game several times what SDL's own software renderer does.
bool HasGraphicsProcessor();
