// SPDX-FileCopyrightText: 2026 The ZEP developers
// SPDX-License-Identifier: MIT
// The window's own icon, drawn with the other artwork at build time and built
// into the program, so that the game reads no file for it.
#pragma once

#include <cstdint>

struct TWindowIcon {
    int width, height;     // in pixels
    const uint8_t* pixels; // RGBA, row by row, width * 4 bytes a row
};

TWindowIcon WindowIcon();
