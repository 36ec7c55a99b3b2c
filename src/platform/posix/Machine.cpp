// SPDX-FileCopyrightText: 2026 The ZEP developers
// SPDX-License-Identifier: MIT
#include "platform/Machine.h"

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
