// SPDX-FileCopyrightText: 2026 The ZEP developers
// SPDX-License-Identifier: MIT
// Whether this machine has a graphics processor the game could draw with.
#pragma once

#include <cstring>

#include <dirent.h>

// True when the kernel offers a DRM render node (/dev/dri/renderD128 and
// on), which every GPU driver with 3D in Linux provides; without one,
// OpenGL can only be emulated on the processor.
inline bool HasRenderNode() {
    DIR* dri = opendir("/dev/dri");
    if (!dri) return false;
    bool found = false;
    while (const dirent* entry = readdir(dri))
        if (std::strncmp(entry->d_name, "renderD", 7) == 0) found = true;
    closedir(dri);
    return found;
}
