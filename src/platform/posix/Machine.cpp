// SPDX-FileCopyrightText: 2026 The ZEP developers
// SPDX-License-Identifier: MIT
#include "platform/Machine.h"

#include <cstdlib>
#include <cstring>

#include <dirent.h>

// Linux: the kernel offers a DRM render node (/dev/dri/renderD128 and on)
// for every GPU driver with 3D; without one, OpenGL can only be emulated.
bool HasGraphicsProcessor() {
    DIR* dri = opendir("/dev/dri");
    if (!dri) return false;
    bool found = false;
    while (const dirent* entry = readdir(dri))
        if (std::strncmp(entry->d_name, "renderD", 7) == 0) found = true;
    closedir(dri);
    return found;
}

// A desktop window or nothing: without a desktop SDL would fall back to
// drawing on the bare console or into an invisible surface, and the game
// would run where nobody can see or stop it. (Wayland is only tried where a
// compositor is announced, so that its library prints nothing on a machine
// without one.)
std::string DesktopVideoDrivers() {
    return std::getenv("WAYLAND_DISPLAY") ? "x11,wayland" : "x11";
}

std::string NoWindowReason(const std::string& sdlError) {
    const char* display = std::getenv("DISPLAY");
    if (!display && !std::getenv("WAYLAND_DISPLAY")) return "no display to show it on (DISPLAY is not set)";
    if (display) return std::string("display ") + display + " cannot be reached (" + sdlError + ")";
    return sdlError;
}
