// SPDX-FileCopyrightText: 2026 The ZEP developers
// SPDX-License-Identifier: MIT
// Drawing straight into the pixels SDL's software renderer draws into, with
// the very arithmetic SDL 2's software renderer uses for each kind of draw
// call the game makes, so a frame comes out the same to the byte whether SDL
// or these routines drew it. SDL's own path pays per call for what these
// skip: a scratch surface and a blit set-up for every triangle of a spark,
// a generic per-pixel loop for the flash, per-pixel alpha tests for images
// that are only ever fully clear or fully opaque.
//
// Targets are 32-bit pixels as SDL lays them out: ARGB8888 (the headless
// surface) or XRGB8888, which SDL calls RGB888 (an X11 window's
// framebuffer). Only those two; anything else is left to SDL.
//
// Each routine names the SDL 2.26 code it matches. tests/SoftDrawTest.cpp
// holds every one of them against SDL's own output.
#pragma once

#include <cstdint>
#include <vector>

struct TPixelTarget {
    uint32_t* pixels = nullptr;
    int pitch = 0; // in pixels
    int width = 0, height = 0;
    bool alpha = true; // ARGB8888; false: XRGB8888 (SDL_PIXELFORMAT_RGB888)
};

// An image as SDL holds a texture of SDL_PIXELFORMAT_RGBA32 (0xAABBGGRR on a
// little-endian machine), with each row split into runs of fully clear,
// fully opaque and partly clear pixels. Opaque runs are kept already in the
// target's order, so copying them is a plain memory copy.
struct TSoftImage {
    enum TRunKind : uint8_t { Clear, Opaque, Partial };
    struct TRun {
        int start = 0, length = 0;
        TRunKind kind = Clear;
    };
    int width = 0, height = 0;
    std::vector<uint32_t> abgr;   // as uploaded to SDL
    std::vector<uint32_t> opaque; // 0xFFRRGGBB, what an opaque pixel becomes on the target
    std::vector<TRun> runs;
    std::vector<int> rowStart; // runs of row y: [rowStart[y], rowStart[y + 1])
    bool hasPartial = false;

    void Prepare(const uint32_t* pixels, int w, int h);
};

// SDL_FillRect over the whole target.
void SoftFill(const TPixelTarget& target, uint32_t value);

// SDL_BlendFillRects with SDL_BLENDMODE_BLEND: the rectangle (already in
// whole pixels) clipped to the target, colour (r, g, b) at alpha a.
void SoftBlendRect(const TPixelTarget& target, int x, int y, int w, int h, uint8_t r, uint8_t g, uint8_t b,
                   uint8_t a);

// SDL_BlitSurface of an RGBA32 texture with SDL_BLENDMODE_BLEND and neither
// colour nor alpha modulation, its top-left corner at (x, y), clipped:
// BlitRGBtoBGRPixelAlpha.
void SoftCopyImage(const TPixelTarget& target, const TSoftImage& image, int x, int y);

// The same with colour modulation (r, g, b) and/or alpha modulation a:
// SDL_Blit_ABGR8888_{ARGB8888,RGB888}_Modulate_Blend.
void SoftCopyImageModulated(const TPixelTarget& target, const TSoftImage& image, int x, int y, uint8_t r,
                            uint8_t g, uint8_t b, uint8_t a);

// SDL_BlitSurface of an ARGB8888 surface with SDL_BLENDMODE_BLEND and no
// modulation whose every pixel has alpha 0 or 255 (the ready-made strings of
// text): a clear pixel leaves the target alone, an opaque one replaces it.
void SoftCopyKeyed(const TPixelTarget& target, const uint32_t* argb, int w, int h, int x, int y);

// SDL_SW_FillTriangle with SDL_BLENDMODE_BLEND and one colour: the corners
// in SDL's fixed point (whole pixels times 2), the triangle drawn into a
// clear scratch surface and that blended onto the target. Corners may lie
// anywhere within kMaxFixed of the origin either way, however far off the
// target: the edge functions are worked out wide enough for any of them.
struct TFixedPoint {
    int x = 0, y = 0;
};
constexpr int kMaxFixed = 1 << 29;
void SoftFillTriangle(const TPixelTarget& target, TFixedPoint d0, TFixedPoint d1, TFixedPoint d2, uint8_t r,
                      uint8_t g, uint8_t b, uint8_t a);

// One pixel of each blend, as SDL computes it; the routines above are these
// applied to many pixels, and the tests hold them to SDL one pixel at a time.
uint32_t BlendRectPixel(uint32_t dst, bool alpha, uint8_t r, uint8_t g, uint8_t b, uint8_t a);
uint32_t BlendImagePixel(uint32_t dst, uint32_t abgr);
uint32_t BlendModulatedPixel(uint32_t dst, bool alpha, uint32_t abgr, uint8_t r, uint8_t g, uint8_t b, uint8_t a);
uint32_t BlendArgbPixel(uint32_t dst, uint32_t argb);
