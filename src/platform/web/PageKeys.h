// SPDX-FileCopyrightText: 2026 The ZEP developers
// SPDX-License-Identifier: MIT
// The keyboard in the page. SDL's own handlers would take every key from the
// page (F5, Tab, Ctrl+L...) and name letters by the key's legacy code; these
// take only the game's keys (W A S D H and Escape, without Ctrl, Alt or
// Meta), by the letter the keyboard layout produces (a French AZERTY's A
// steers as A), and hand them to SDL's event queue as its own key events.
// Every other key is left to the page. When the page is hidden (another tab)
// every key reads released, as SDL already does when the page loses the
// focus.
#pragma once

#include <SDL.h>

// The game's key for a KeyboardEvent.key value ("a", "A", "Escape"...); 0
// (SDLK_UNKNOWN) for any other key.
SDL_Keycode GameKeyOf(const char* key);

// Replaces SDL's key handlers on the page with these, for window's events.
void ListenToPageKeys(SDL_Window* window);
// Hands every key back to the page (after EXIT).
void StopListeningToPageKeys();
