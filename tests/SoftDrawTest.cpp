// SPDX-FileCopyrightText: 2026 The ZEP developers
// SPDX-License-Identifier: MIT
// Drawing straight into the software renderer's pixels (SoftDraw, and the
// canvas that uses it) against SDL's own software renderer: every blend for
// every alpha and background, random images, text, rectangles, triangles
// and ellipses on both target formats, and whole random games frame by
// frame. Byte for byte, the alpha byte included.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/Font.h"
#include "platform/sdl/SdlCanvas.h"
#include "platform/SoftDraw.h"

namespace {

// A surface of one of the two formats with SDL's software renderer on it.
struct TSurface {
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;

    TSurface(int w, int h, Uint32 format) {
        surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, format);
        renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
        if (renderer) SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    }
    ~TSurface() {
        if (renderer) SDL_DestroyRenderer(renderer);
        if (surface) SDL_FreeSurface(surface);
    }
    TSurface(const TSurface&) = delete;
    TSurface& operator=(const TSurface&) = delete;

    TPixelTarget Target() const {
        return {static_cast<uint32_t*>(surface->pixels), surface->pitch / 4, surface->w, surface->h,
                surface->format->format == SDL_PIXELFORMAT_ARGB8888};
    }
    uint32_t* Pixels() const { return static_cast<uint32_t*>(surface->pixels); }
    size_t Count() const { return size_t(surface->pitch / 4) * size_t(surface->h); }
    void Fill(const std::vector<uint32_t>& pixels) const { std::memcpy(Pixels(), pixels.data(), Count() * 4); }
    std::vector<uint32_t> Copy() const { return {Pixels(), Pixels() + Count()}; }
};

// Gives SDL's surface and ours the same random background, every channel
// and alpha byte included.
void FillBothWithNoise(const TSurface& sdl, const TSurface& ours, std::mt19937& random) {
    std::vector<uint32_t> background(sdl.Count());
    for (uint32_t& p : background) p = random();
    sdl.Fill(background);
    ours.Fill(background);
}

constexpr Uint32 kFormats[] = {SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_RGB888};

const char* FormatName(Uint32 format) { return SDL_GetPixelFormatName(format); }

// The first pixel where two buffers of one surface differ, for the message.
std::string FirstDifference(const std::vector<uint32_t>& sdl, const std::vector<uint32_t>& ours, int pitch) {
    for (size_t i = 0; i < sdl.size(); ++i)
        if (sdl[i] != ours[i]) {
            char text[128];
            std::snprintf(text, sizeof text, "first at (%d, %d): SDL %08X, ours %08X", int(i % size_t(pitch)),
                          int(i / size_t(pitch)), sdl[i], ours[i]);
            return text;
        }
    return "none";
}

// Every pair of channel values once over a 256 x 256 picture: the
// background's red, green, blue and alpha run through all 256 values along
// the rows and columns in different orders.
std::vector<uint32_t> Sweep(bool flip) {
    std::vector<uint32_t> pixels(256 * 256);
    for (uint32_t y = 0; y < 256; ++y)
        for (uint32_t x = 0; x < 256; ++x) {
            const uint32_t u = flip ? y : x, v = flip ? x : y;
            pixels[y * 256 + x] = ((u ^ v) << 24) | (u << 16) | (v << 8) | ((u + 3 * v) & 0xFF);
        }
    return pixels;
}

// --- One blend at a time -------------------------------------------------------------

TEST(SoftDraw, BlendedRectangleMatchesSdlForEveryAlphaAndBackground) {
    std::mt19937 random(1);
    for (Uint32 format : kFormats) {
        TSurface sdl(256, 256, format), ours(256, 256, format);
        ASSERT_TRUE(sdl.renderer && ours.renderer);
        const std::vector<uint32_t> background = Sweep(false);
        for (int a = 0; a < 256; ++a) {
            // Colours at the ends of the range, then any.
            const uint8_t r = a % 3 == 0 ? 255 : uint8_t(random()), g = a % 5 == 0 ? 0 : uint8_t(random());
            const uint8_t b = uint8_t(random());
            sdl.Fill(background);
            ours.Fill(background);
            SDL_SetRenderDrawColor(sdl.renderer, r, g, b, uint8_t(a));
            SDL_RenderFillRect(sdl.renderer, nullptr);
            SDL_RenderFlush(sdl.renderer);
            SoftBlendRect(ours.Target(), 0, 0, 256, 256, r, g, b, uint8_t(a));
            ASSERT_EQ(sdl.Copy(), ours.Copy()) << FormatName(format) << " alpha " << a << ", colour " << int(r)
                                               << " " << int(g) << " " << int(b) << ": "
                                               << FirstDifference(sdl.Copy(), ours.Copy(), 256);
            for (int i = 0; i < 16; ++i)
                ASSERT_EQ(ours.Pixels()[i * 4099 % 65536],
                          BlendRectPixel(background[i * 4099 % 65536], format == SDL_PIXELFORMAT_ARGB8888, r, g, b,
                                         uint8_t(a)));
        }
    }
}

// An image texture in SDL and the same pixels prepared for SoftDraw.
struct TImagePair {
    SDL_Texture* texture = nullptr;
    TSoftImage soft;
    TImagePair(SDL_Renderer* renderer, const std::vector<uint32_t>& abgr, int w, int h) {
        texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, w, h);
        SDL_UpdateTexture(texture, nullptr, abgr.data(), w * 4);
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        soft.Prepare(abgr.data(), w, h);
    }
    ~TImagePair() { SDL_DestroyTexture(texture); }
};

TEST(SoftDraw, ImageCopyMatchesSdlForEveryAlphaSourceAndBackground) {
    for (Uint32 format : kFormats) {
        TSurface sdl(256, 256, format), ours(256, 256, format);
        const std::vector<uint32_t> background = Sweep(false), colours = Sweep(true);
        for (int a = 0; a < 256; ++a) {
            std::vector<uint32_t> abgr(colours);
            for (uint32_t& p : abgr) p = (p & 0xFFFFFF) | uint32_t(a) << 24;
            TImagePair image(sdl.renderer, abgr, 256, 256);
            sdl.Fill(background);
            ours.Fill(background);
            SDL_RenderCopy(sdl.renderer, image.texture, nullptr, nullptr);
            SDL_RenderFlush(sdl.renderer);
            SoftCopyImage(ours.Target(), image.soft, 0, 0);
            ASSERT_EQ(sdl.Copy(), ours.Copy()) << FormatName(format) << " alpha " << a << ": "
                                               << FirstDifference(sdl.Copy(), ours.Copy(), 256);
        }
    }
}

// Random images (clear, opaque and partly clear pixels in runs), tinted and
// faded or not, placed anywhere including half off the target.
TEST(SoftDraw, RandomImagesTintedOrNotMatchSdlWhereverTheyLand) {
    std::mt19937 random(2);
    for (Uint32 format : kFormats) {
        TSurface sdl(200, 150, format), ours(200, 150, format);
        FillBothWithNoise(sdl, ours, random);
        for (int k = 0; k < 600; ++k) {
            const int w = 1 + int(random() % 70), h = 1 + int(random() % 50);
            std::vector<uint32_t> abgr(size_t(w) * h);
            uint32_t alpha = 0;
            for (uint32_t& p : abgr) {
                if (random() % 6 == 0) alpha = random() % 3 == 0 ? 0 : random() % 3 == 0 ? 255 : random() & 0xFF;
                p = (random() & 0xFFFFFF) | alpha << 24;
            }
            TImagePair image(sdl.renderer, abgr, w, h);
            const int x = int(random() % 300) - 80, y = int(random() % 240) - 70;
            uint8_t r = 255, g = 255, b = 255, a = 255;
            if (k % 2) { // tinted, faded or both, the ends of the range included
                r = uint8_t(random() % 4 == 0 ? 255 : random()), g = uint8_t(random()), b = uint8_t(random());
                a = uint8_t(random() % 4 == 0 ? 255 : random() % 4 == 0 ? 0 : random());
            }
            SDL_SetTextureColorMod(image.texture, r, g, b);
            SDL_SetTextureAlphaMod(image.texture, a);
            const SDL_Rect dst{x, y, w, h};
            SDL_RenderCopy(sdl.renderer, image.texture, nullptr, &dst);
            SDL_RenderFlush(sdl.renderer);
            if (r == 255 && g == 255 && b == 255 && a == 255)
                SoftCopyImage(ours.Target(), image.soft, x, y);
            else
                SoftCopyImageModulated(ours.Target(), image.soft, x, y, r, g, b, a);
            ASSERT_EQ(sdl.Copy(), ours.Copy()) << FormatName(format) << " image " << k << " (" << w << "x" << h
                                               << " at " << x << "," << y << ", mod " << int(r) << " " << int(g)
                                               << " " << int(b) << " " << int(a)
                                               << "): " << FirstDifference(sdl.Copy(), ours.Copy(), 200);
        }
    }
}

// Strings of text: an ARGB8888 texture of clear and opaque pixels.
TEST(SoftDraw, KeyedCopyMatchesSdlWhereverItLands) {
    std::mt19937 random(3);
    for (Uint32 format : kFormats) {
        TSurface sdl(160, 120, format), ours(160, 120, format);
        FillBothWithNoise(sdl, ours, random);
        for (int k = 0; k < 300; ++k) {
            const int w = 1 + int(random() % 90), h = 1 + int(random() % 40);
            std::vector<uint32_t> argb(size_t(w) * h);
            const uint32_t colour = 0xFF000000u | (random() & 0xFFFFFF);
            for (uint32_t& p : argb) p = random() % 2 ? colour : 0;
            SDL_Texture* texture =
                SDL_CreateTexture(sdl.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
            SDL_UpdateTexture(texture, nullptr, argb.data(), w * 4);
            SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
            const int x = int(random() % 240) - 60, y = int(random() % 180) - 40;
            const SDL_Rect dst{x, y, w, h};
            SDL_RenderCopy(sdl.renderer, texture, nullptr, &dst);
            SDL_RenderFlush(sdl.renderer);
            SDL_DestroyTexture(texture);
            SoftCopyKeyed(ours.Target(), argb.data(), w, h, x, y);
            ASSERT_EQ(sdl.Copy(), ours.Copy()) << FormatName(format) << " copy " << k << ": "
                                               << FirstDifference(sdl.Copy(), ours.Copy(), 160);
        }
    }
}

// One triangle at a time through SDL_RenderGeometry (three vertices make no
// rectangle), small ones like a spark's and large ones across the edges,
// every winding, at every alpha.
TEST(SoftDraw, BlendedTrianglesMatchSdl) {
    std::mt19937 random(4);
    std::uniform_real_distribution<float> wide(-60.0f, 260.0f), offset(-9.0f, 9.0f), unit(0.0f, 1.0f);
    for (Uint32 format : kFormats) {
        TSurface sdl(200, 150, format), ours(200, 150, format);
        FillBothWithNoise(sdl, ours, random);
        for (int k = 0; k < 4000; ++k) {
            SDL_FPoint p[3];
            if (k % 3 == 0) {
                for (SDL_FPoint& q : p) q = {wide(random), wide(random)};
            } else {
                const float cx = wide(random), cy = wide(random);
                for (SDL_FPoint& q : p) q = {cx + offset(random), cy + offset(random)};
                if (k % 7 == 0) p[1].y = p[0].y; // a flat top or bottom edge
                if (k % 11 == 0) p[2].x = p[1].x;
            }
            const uint8_t r = uint8_t(random()), g = uint8_t(random()), b = uint8_t(random());
            const uint8_t a = uint8_t(k % 5 == 0 ? 255 : random());
            const SDL_Color colour{r, g, b, a};
            const SDL_Vertex vertices[3] = {{p[0], colour, {0, 0}}, {p[1], colour, {0, 0}}, {p[2], colour, {0, 0}}};
            SDL_RenderGeometry(sdl.renderer, nullptr, vertices, 3, nullptr, 0);
            SDL_RenderFlush(sdl.renderer);
            TFixedPoint f[3];
            for (int i = 0; i < 3; ++i) f[i] = {int(p[i].x) * 2, int(p[i].y) * 2};
            SoftFillTriangle(ours.Target(), f[0], f[1], f[2], r, g, b, a);
            if (k % 20 == 19 || k < 50) {
                ASSERT_EQ(sdl.Copy(), ours.Copy()) << FormatName(format) << " by triangle " << k << ": "
                                                   << FirstDifference(sdl.Copy(), ours.Copy(), 200);
            }
        }
        // The blend of one pixel on its own, against what SDL put there.
        for (uint32_t s : {0x00123456u, 0x01FFFFFFu, 0x80808080u, 0xFEFF00FFu, 0xFF010203u})
            for (uint32_t d : {0u, 0xFFFFFFFFu, 0x7F10E0C0u}) {
                sdl.Fill(std::vector<uint32_t>(sdl.Count(), d));
                const SDL_Color colour{uint8_t(s >> 16), uint8_t(s >> 8), uint8_t(s), uint8_t(s >> 24)};
                const SDL_Vertex v[3] = {{{0, 0}, colour, {0, 0}}, {{8, 0}, colour, {0, 0}}, {{0, 8}, colour, {0, 0}}};
                SDL_RenderGeometry(sdl.renderer, nullptr, v, 3, nullptr, 0);
                SDL_RenderFlush(sdl.renderer);
                EXPECT_EQ(sdl.Pixels()[sdl.surface->pitch / 4 + 1], BlendArgbPixel(d, s))
                    << FormatName(format) << std::hex << " source " << s << " on " << d;
            }
    }
}

// --- The canvas: the game's own draw calls --------------------------------------------

// Two canvases on two surfaces of one format, one drawing through SDL alone.
struct TCanvasPair {
    TSurface sdlSurface, ourSurface;
    TSdlCanvas sdl, ours;
    std::vector<TImageId> images;

    explicit TCanvasPair(Uint32 format) : sdlSurface(800, 600, format), ourSurface(800, 600, format) {
        std::string error;
        EXPECT_TRUE(sdl.Attach(sdlSurface.renderer, error)) << error;
        EXPECT_TRUE(ours.Attach(ourSurface.renderer, error)) << error;
        ours.SetTarget(ourSurface.surface);
        for (const char* name : {"tile", "tileON", "tileBOMB", "tileGOAL", "tileSAFE", "tileHELPER", "player1",
                                 "player2", "player3", "player4"}) {
            const std::string path = std::string(ZEP_BUILD_DIR) + "/Images/" + name + ".png";
            const TImageId a = sdl.LoadImage(path, error), b = ours.LoadImage(path, error);
            EXPECT_TRUE(a && a == b) << path << ": " << error;
            const bool figure = name[0] == 'p';
            sdl.SetAnchor(a, figure ? 16 : 32, figure ? 24 : 0);
            ours.SetAnchor(b, figure ? 16 : 32, figure ? 24 : 0);
            images.push_back(a);
        }
    }
    ~TCanvasPair() {
        sdl.Detach();
        ours.Detach();
    }
    std::vector<uint32_t> SdlPixels() {
        SDL_RenderFlush(sdlSurface.renderer);
        return sdlSurface.Copy();
    }
    std::vector<uint32_t> OurPixels() {
        SDL_RenderFlush(ourSurface.renderer);
        return ourSurface.Copy();
    }
};

// Ellipses far larger than the window, which play never draws but the
// canvas takes: one around the window covers every pixel of it, one beside
// it none, one whose edge crosses it the part on its side. (Their edge
// functions once overflowed 32 bits from about ten thousand pixels across.)
// Where SDL's own arithmetic still holds, it draws the same pixels.
TEST(SoftDrawCanvas, HugeEllipsesCoverWhatTheyCoverWithoutOverflow) {
    const uint32_t red = 0xFFFF0000u, black = 0xFF000000u;
    TDrawState s;
    s.r = 255, s.g = 0, s.b = 0;
    TCanvasPair pair(SDL_PIXELFORMAT_ARGB8888);
    auto count = [](const std::vector<uint32_t>& pixels, uint32_t value) {
        return size_t(std::count(pixels.begin(), pixels.end(), value));
    };
    for (double d : {3000.0, 30000.0, 1e9, 1e300}) {
        SCOPED_TRACE("across " + std::to_string(d));
        pair.ours.Clear();
        pair.ours.FillEllipse(s, 400 - d / 2, 300 - d / 2, d, d);
        EXPECT_EQ(count(pair.OurPixels(), red), 800u * 600u) << "around the window";
        if (d == 3000.0) {
            pair.sdl.Clear();
            pair.sdl.FillEllipse(s, 400 - d / 2, 300 - d / 2, d, d);
            EXPECT_EQ(pair.SdlPixels(), pair.OurPixels());
        }
        pair.ours.Clear();
        pair.ours.FillEllipse(s, -d - 50, 300 - d / 2, d, d);
        EXPECT_EQ(count(pair.OurPixels(), black), 800u * 600u) << "beside the window";
        if (d > 1e7) continue; // its sides are then far longer than the window
        // Its right end at x = 400: the left column painted, the right one not.
        pair.ours.Clear();
        pair.ours.FillEllipse(s, 400 - d, 300 - d / 2, d, d);
        const std::vector<uint32_t> pixels = pair.OurPixels();
        EXPECT_EQ(pixels[300 * 800 + 10], red) << "inside its edge";
        EXPECT_EQ(pixels[300 * 800 + 790], black) << "outside its edge";
    }
}

// Random draw calls of every kind the game makes, and some it does not:
// positions whole and fractional, on and off the window, tints, fades,
// scales, tiny and degenerate ellipses, alpha at and beyond its ends.
TEST(SoftDrawCanvas, RandomDrawCallsMatchSdlOnBothFormats) {
    std::mt19937 random(5);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    auto real = [&](double lo, double hi) { return lo + (hi - lo) * unit(random); };
    auto pick = [&](std::initializer_list<double> values) { return *(values.begin() + random() % values.size()); };
    for (Uint32 format : kFormats) {
        TCanvasPair pair(format);
        int calls = 0;
        for (int frame = 0; frame < 40; ++frame) {
            pair.sdl.Clear();
            pair.ours.Clear();
            for (int k = 0; k < 150; ++k, ++calls) {
                TDrawState s;
                if (random() % 3 == 0) {
                    s.r = int(random() % 300) - 20;
                    s.g = int(random() % 300) - 20;
                    s.b = int(random() % 300) - 20;
                }
                if (random() % 3 == 0) s.alpha = pick({1.0, 0.0, -0.2, 1.5, 0.001, 0.999, real(0, 1)});
                if (random() % 8 == 0) s.scaleX = s.scaleY = pick({2, 4, 0.5, 1.5, real(0.2, 3)});
                const double x = random() % 2 ? double(int(random() % 1000) - 100) : real(-100, 900);
                const double y = random() % 2 ? double(int(random() % 800) - 100) : real(-100, 700);
                switch (random() % 4) {
                case 0: {
                    const TImageId image = pair.images[random() % pair.images.size()];
                    pair.sdl.DrawImage(s, image, x, y);
                    pair.ours.DrawImage(s, image, x, y);
                    break;
                }
                case 1: {
                    std::string text;
                    for (int n = int(random() % 20); n > 0; --n) text += char(32 + random() % 96);
                    if (random() % 2) s.scaleX = s.scaleY = double(1 + random() % 4);
                    pair.sdl.DrawText(s, x, y, text);
                    pair.ours.DrawText(s, x, y, text);
                    break;
                }
                case 2: {
                    const bool flash = random() % 8 == 0;
                    const double rx = flash ? 0 : x, ry = flash ? 0 : y;
                    const double w = flash ? 800 : pick({0, 0.5, -3, real(0, 300)});
                    const double h = flash ? 600 : pick({0, 0.7, -2, real(0, 200)});
                    pair.sdl.FillRect(s, rx, ry, w, h);
                    pair.ours.FillRect(s, rx, ry, w, h);
                    break;
                }
                default: {
                    const double d = pick({4 * real(1, 3), 4 * real(1, 3), real(0, 1), 0, real(0, 60)});
                    const double e = random() % 3 ? d : real(0, 40);
                    pair.sdl.FillEllipse(s, x, y, d, e);
                    pair.ours.FillEllipse(s, x, y, d, e);
                    break;
                }
                }
            }
            const std::vector<uint32_t> a = pair.SdlPixels(), b = pair.OurPixels();
            ASSERT_EQ(a, b) << FormatName(format) << " frame " << frame << ": "
                            << FirstDifference(a, b, pair.sdlSurface.surface->pitch / 4);
        }
        EXPECT_EQ(calls, 6000);
    }
}

// --- Whole games ---------------------------------------------------------------------

// The same random game played on two headless platforms, one drawing
// through SDL alone, each frame compared. Menu clicks start a game on the
// given board; keys are held and let go at random, H among them; now and
// then Escape goes back to the menu. ZEP_PIXEL_FRAMES sets the frames of
// each game (default 500).
struct TGameSide {
    TTempDir dir;
    THeadlessPlatform platform;
    std::unique_ptr<TGame> game = std::make_unique<TGame>();
};

void PlayRandomGame(int modeLine, uint32_t seed) {
    const char* env = std::getenv("ZEP_PIXEL_FRAMES");
    const int frames = env ? std::atoi(env) : 500;
    TGameSide sdl, ours;
    sdl.platform.DrawThroughSdl(true);
    for (TGameSide* side : {&sdl, &ours}) {
        CopyGameAssets(side->dir.Path());
        side->platform.SetClock(seed); // the same boards on both
        std::string error;
        ASSERT_TRUE(StartUp(*side->game, side->platform, side->dir.Path(), error)) << error;
    }
    std::mt19937 random(seed);
    const TKey keys[] = {TKey::W, TKey::A, TKey::S, TKey::D, TKey::H};
    for (int frame = 0; frame < frames; ++frame) {
        auto both = [&](auto&& act) {
            act(sdl.platform);
            act(ours.platform);
        };
        both([](THeadlessPlatform& p) { p.SetButton(false); });
        if (sdl.game->screenMode == 0) {
            both([](THeadlessPlatform& p) { p.SetKey(TKey::Escape, false); });
            // The mode line first, START GAME on a later frame.
            const int y = frame % 3 == 0 ? 16 + 64 * modeLine : frame % 3 == 1 ? 490 : 300;
            both([&](THeadlessPlatform& p) {
                p.MoveMouse(10, y);
                p.SetButton(true);
            });
        } else {
            for (TKey key : keys)
                if (random() % 12 == 0) {
                    const bool held = random() % 2;
                    both([&](THeadlessPlatform& p) { p.SetKey(key, held); });
                }
            const bool escape = random() % 300 == 0;
            both([&](THeadlessPlatform& p) { p.SetKey(TKey::Escape, escape); });
        }
        RunFrame(*sdl.game, sdl.platform);
        RunFrame(*ours.game, ours.platform);
        ASSERT_TRUE(sdl.game->running && ours.game->running);
        ASSERT_EQ(sdl.platform.Presents(), ours.platform.Presents());
        if (sdl.platform.Frame() != ours.platform.Frame())
            FAIL() << "frame " << frame << " differs: "
                   << FirstDifference(sdl.platform.Frame(), ours.platform.Frame(), 800);
    }
}

TEST(SoftDrawGame, RandomEasyGameDrawsTheSamePixelsAsSdl) { PlayRandomGame(0, 11); }
TEST(SoftDrawGame, RandomNormalGameDrawsTheSamePixelsAsSdl) { PlayRandomGame(1, 12); }
TEST(SoftDrawGame, RandomHardGameDrawsTheSamePixelsAsSdl) { PlayRandomGame(2, 13); }
TEST(SoftDrawGame, RandomExpertGameDrawsTheSamePixelsAsSdl) { PlayRandomGame(3, 14); }

} // namespace
