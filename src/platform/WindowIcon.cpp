// SPDX-FileCopyrightText: 2026 The ZEP developers
// SPDX-License-Identifier: MIT
#include "platform/WindowIcon.h"

namespace {

constexpr int kSize = 64;

// The launcher icon at 64 x 64, written by zep-gen-assets.
constexpr uint8_t kPixels[] = {
#include "WindowIcon.inc"
};
static_assert(sizeof kPixels == kSize * kSize * 4, "the generated icon is not 64 x 64 RGBA");

} // namespace

TWindowIcon WindowIcon()
{
    return {kSize, kSize, kPixels};
}
