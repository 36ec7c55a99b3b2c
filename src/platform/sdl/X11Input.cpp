// SPDX-FileCopyrightText: 2026 The ZEP developers
// SPDX-License-Identifier: MIT
#include "platform/sdl/X11Input.h"

#include <SDL_syswm.h>

#include <cstring>

#if defined(SDL_VIDEO_DRIVER_X11)

#if defined(ZEP_WITH_XLIB)
#include <X11/keysym.h>

// Asks SDL for the window's X display; returns 0 when there is no window, SDL cannot describe it,
// or it is not on X11.
unsigned X11Keycode(SDL_Window* window, SDL_Keycode sym) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return 0;
    // SDL's keycodes of letters are their lower-case characters, as are X's keysyms.
    const KeySym keysym = sym == SDLK_ESCAPE ? XK_Escape : KeySym(sym);
    // Xlib returns 0 when no key on the current layout types that keysym.
    return XKeysymToKeycode(info.info.x11.display, keysym);
}
#else
unsigned X11Keycode(SDL_Window*, SDL_Keycode) { return 0; } // learnt from key messages alone
#endif

bool ReadX11Input(const SDL_SysWMmsg* msg, TX11Input& input) {
    // Reset first, so every return, false included, leaves kind Other and no key down.
    input = {};
    if (!msg || msg->subsystem != SDL_SYSWM_X11) return false;
    const XEvent& e = msg->msg.x11.event;
    switch (e.type) {
    case FocusIn:
    case FocusOut:
        // Focus moving between our window and its own children is no change.
        if (e.xfocus.detail != NotifyInferior)
            input.kind = e.type == FocusIn ? TX11Input::TKind::Gained : TX11Input::TKind::Lost;
        break;
    case KeymapNotify:
        input.kind = TX11Input::TKind::Keymap;
        // Copies all 32 bytes, so the size of down must stay equal to that of key_vector.
        std::memcpy(input.down.data(), e.xkeymap.key_vector, input.down.size());
        break;
    case KeyPress:
    case KeyRelease:
        // Press and release both read as Key; the kind does not tell them apart.
        input.kind = TX11Input::TKind::Key;
        input.keycode = e.xkey.keycode;
        break;
    // Any other X event is still an X11 message: true, with kind Other.
    default: break;
    }
    return true;
}

bool PushX11Message(const TX11Input& input) {
    // Zeroed, so every field left unset here reads 0.
    SDL_SysWMmsg msg{};
    SDL_VERSION(&msg.version);
    msg.subsystem = SDL_SYSWM_X11;
    XEvent& e = msg.msg.x11.event;
    switch (input.kind) {
    case TX11Input::TKind::Gained:
    case TX11Input::TKind::Lost:
        e.type = input.kind == TX11Input::TKind::Gained ? FocusIn : FocusOut;
        e.xfocus.mode = NotifyNormal;
        // A detail other than NotifyInferior, so ReadX11Input reads it back as Gained or Lost.
        e.xfocus.detail = NotifyNonlinear;
        break;
    case TX11Input::TKind::Keymap:
        e.type = KeymapNotify;
        std::memcpy(e.xkeymap.key_vector, input.down.data(), input.down.size());
        break;
    case TX11Input::TKind::Key:
        e.type = KeyPress;
        e.xkey.keycode = input.keycode;
        break;
    // MapNotify reads back through ReadX11Input as Other.
    case TX11Input::TKind::Other: e.type = MapNotify; break;
    }
    SDL_Event event{};
    event.type = SDL_SYSWMEVENT;
    event.syswm.msg = &msg; // SDL keeps a copy
    // SDL_PushEvent gives 1 when queued, 0 when a filter drops it, and a negative value on error.
    return SDL_PushEvent(&event) == 1;
}

#else // an SDL built without X11

// Resets input as the X11 build does, then always answers false.
bool ReadX11Input(const SDL_SysWMmsg*, TX11Input& input) {
    input = {};
    return false;
}
unsigned X11Keycode(SDL_Window*, SDL_Keycode) { return 0; }
bool PushX11Message(const TX11Input&) { return false; }

#endif
