// SPDX-FileCopyrightText: 2026 The ZEP developers
// SPDX-License-Identifier: MIT
#include "platform/web/PageKeys.h"

#include <emscripten/html5.h>

#include <array>
#include <cstring>
#include <string>

namespace {

Uint32 gWindowId = 0;

// The physical keys (KeyboardEvent.code) pressed as one of the game's keys,
// so a release is matched to its press even if the letter changed meanwhile
// (Shift, a layout switch).
struct THeldKey {
    std::string code;
    SDL_Keycode key = SDLK_UNKNOWN;
};
std::array<THeldKey, 8> gHeld;

void Push(Uint32 type, SDL_Keycode key, bool repeat) {
    SDL_Event e{};
    e.type = type;
    e.key.windowID = gWindowId;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.sym = key;
    SDL_PushEvent(&e);
}

void PushFocus(Uint8 change) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = gWindowId;
    e.window.event = change;
    SDL_PushEvent(&e);
}

THeldKey* Find(const char* code) {
    for (THeldKey& held : gHeld)
        if (held.key != SDLK_UNKNOWN && held.code == code) return &held;
    return nullptr;
}

EM_BOOL OnKeyDown(int, const EmscriptenKeyboardEvent* e, void*) {
    if (e->ctrlKey || e->altKey || e->metaKey) return EM_FALSE; // the browser's and the system's shortcuts
    const SDL_Keycode key = GameKeyOf(e->key);
    if (key == SDLK_UNKNOWN) return EM_FALSE;
    if (!Find(e->code)) {
        for (THeldKey& held : gHeld) {
            if (held.key != SDLK_UNKNOWN) continue;
            held.code = e->code;
            held.key = key;
            break;
        }
    }
    Push(SDL_KEYDOWN, key, e->repeat != 0);
    return EM_TRUE; // the page does nothing else with it (no find-as-you-type, no scrolling)
}

EM_BOOL OnKeyUp(int, const EmscriptenKeyboardEvent* e, void*) {
    if (THeldKey* held = Find(e->code)) {
        Push(SDL_KEYUP, held->key, false);
        held->key = SDLK_UNKNOWN;
        return EM_TRUE;
    }
    const SDL_Keycode key = GameKeyOf(e->key);
    if (key != SDLK_UNKNOWN) Push(SDL_KEYUP, key, false); // pressed before the game listened
    return EM_FALSE;
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    // Hidden: keys let go meanwhile never reach the page. Everything reads
    // released from here, and again when it comes back, as on a focus change.
    for (THeldKey& held : gHeld) held.key = SDLK_UNKNOWN;
    PushFocus(e->hidden ? SDL_WINDOWEVENT_FOCUS_LOST : SDL_WINDOWEVENT_FOCUS_GAINED);
    return EM_FALSE;
}

EM_BOOL OnBlur(int, const EmscriptenFocusEvent*, void*) {
    // SDL reports the focus change itself; the presses it forgets are forgotten here too.
    for (THeldKey& held : gHeld) held.key = SDLK_UNKNOWN;
    return EM_FALSE;
}

} // namespace

SDL_Keycode GameKeyOf(const char* key) {
    if (std::strcmp(key, "Escape") == 0 || std::strcmp(key, "Esc") == 0) return SDLK_ESCAPE;
    if (key[0] == '\0' || key[1] != '\0') return SDLK_UNKNOWN; // one character, or a named key
    switch (key[0]) {
    case 'w': case 'W': return SDLK_w;
    case 'a': case 'A': return SDLK_a;
    case 's': case 'S': return SDLK_s;
    case 'd': case 'D': return SDLK_d;
    case 'h': case 'H': return SDLK_h;
    default: return SDLK_UNKNOWN;
    }
}

void ListenToPageKeys(SDL_Window* window) {
    gWindowId = SDL_GetWindowID(window);
    const char* page = EMSCRIPTEN_EVENT_TARGET_WINDOW;
    // A null callback removes every handler of that event on the target: SDL's.
    emscripten_set_keydown_callback(page, nullptr, EM_FALSE, nullptr);
    emscripten_set_keyup_callback(page, nullptr, EM_FALSE, nullptr);
    emscripten_set_keypress_callback(page, nullptr, EM_FALSE, nullptr);
    emscripten_set_keydown_callback(page, nullptr, EM_FALSE, OnKeyDown);
    emscripten_set_keyup_callback(page, nullptr, EM_FALSE, OnKeyUp);
    emscripten_set_blur_callback(page, nullptr, EM_FALSE, OnBlur);
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, OnVisibility);
}

void StopListeningToPageKeys() {
    const char* page = EMSCRIPTEN_EVENT_TARGET_WINDOW;
    emscripten_set_keydown_callback(page, nullptr, EM_FALSE, nullptr);
    emscripten_set_keyup_callback(page, nullptr, EM_FALSE, nullptr);
    for (THeldKey& held : gHeld) held.key = SDLK_UNKNOWN;
}
