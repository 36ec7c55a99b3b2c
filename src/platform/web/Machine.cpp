// SPDX-FileCopyrightText: 2026 The ZEP developers
// SPDX-License-Identifier: MIT
#include "platform/Machine.h"

// In the browser the game draws with SDL's software renderer into the
// page's canvas unless the page asks for WebGL (SDL_RENDER_DRIVER, set by
// index.html from "?renderer=webgl"): its pictures are the desktop game's,
// pixel for pixel, and it costs this game a few milliseconds a frame, while
// WebGL may be emulated on the processor or missing altogether.
bool HasGraphicsProcessor() { return false; }

// The page's canvas is the only window there is.
std::string DesktopVideoDrivers() { return "emscripten"; }

std::string NoWindowReason(const std::string& sdlError) { return "the page's canvas cannot be drawn on (" + sdlError + ")"; }
