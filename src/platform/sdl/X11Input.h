// SPDX-FileCopyrightText: 2026 The ZEP developers
// SPDX-License-Identifier: MIT
// The raw X11 messages SDL passes on (SDL_SYSWMEVENT) that the keyboard rules
// need: SDL reports a focus change only after a delay, misses those that
// follow the pointer, and cannot tell which keys are physically down when
// the focus comes back. The X server says so itself: a FocusIn is followed by
// a KeymapNotify with every key's state. Kept apart so X's headers (and their
// macros) stay out of the rest of the platform.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>

struct TX11Input {
    enum class TKind { Other, Gained, Lost, Keymap, Key }; // Gained: FocusIn, Lost: FocusOut
    TKind kind = TKind::Other;
    unsigned keycode = 0;           // Key: its X keycode
    std::array<uint8_t, 32> down{}; // Keymap: bit k % 8 of byte k / 8 set while keycode k is down

    bool KeyDown(unsigned code) const { return code < 256 && (down[code / 8] >> (code % 8) & 1); }
};

// Reads a window-system message. False when it is not an X11 one.
bool ReadX11Input(const SDL_SysWMmsg* msg, TX11Input& input);

// The X keycode of the key that types `sym` on the window's display under
// its current layout; 0 when the window is not on X11 or none does.
unsigned X11Keycode(SDL_Window* window, SDL_Keycode sym);

// Pushes onto SDL's queue the message SDL would pass on for an X event of
// that kind; for tests, which drive the platform with injected events.
// False when SDL has no X11 or refuses the event.
bool PushX11Message(const TX11Input& input);
