// SPDX-FileCopyrightText: 2026 The ZEP developers
// SPDX-License-Identifier: MIT
// Drawing on an SDL renderer, shared by the real window and the headless
// backend: images as textures with an anchor, the built-in font as one
// texture of glyphs, flat rectangles and ellipses, all under the platform's
// drawing state and with alpha blending.
#pragma once

#include <SDL.h>

#include <string>
#include <vector>

#include "platform/Platform.h"
#include "platform/SoftDraw.h"

class TSdlCanvas {
public:
    // Takes the renderer; builds the font texture. False when SDL refuses.
    bool Attach(SDL_Renderer* renderer, std::string& error);
    // Destroys every texture; the renderer stays the caller's.
    void Detach();
    // The surface a software renderer draws into (null: none, or another
    // renderer). Where its format allows, the canvas then draws straight into
    // its pixels with SDL's own arithmetic (SoftDraw), and hands SDL only
    // what that does not cover, flushed at once so the order holds. Set it
    // again before each frame: SDL may make the window's surface anew.
    void SetTarget(SDL_Surface* surface);

    TImageId LoadImage(const std::string& path, std::string& error);
    void SetAnchor(TImageId image, int x, int y);

    void DrawImage(const TDrawState& state, TImageId image, double x, double y);
    void DrawText(const TDrawState& state, double x, double y, const std::string& text);
    void FillRect(const TDrawState& state, double x, double y, double w, double h);
    void FillEllipse(const TDrawState& state, double x, double y, double w, double h);
    void Clear();

private:
    struct TTexture {
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;
        int anchorX = 0, anchorY = 0;
        TSoftImage soft; // the same pixels, for drawing them ourselves
    };
    // True when a copy to rect would miss the target, as SDL_RenderCopyF
    // decides it (SDL_HasIntersectionF with the whole view).
    bool Misses(const SDL_FRect& rect) const;
    // The ellipse in vertices_ and indices_ through SDL_RenderGeometry.
    void FillEllipseWithSdl(int count);

    SDL_Renderer* renderer_ = nullptr;
    SDL_Surface* surface_ = nullptr; // the target drawn into directly, if any
    TPixelTarget target_;
    std::vector<double> cosines_, sines_; // of the last polygon's vertex angles
    int polygon_ = 0;                     // its vertex count
    SDL_Texture* font_ = nullptr;
    std::vector<TTexture> images_; // image id n is images_[n - 1]
    std::vector<SDL_Vertex> vertices_; // scratch for ellipses
    std::vector<int> indices_;
    std::vector<TFixedPoint> fixed_;  // the same corners in SDL's fixed point
};

// The drawing state's colour and alpha as bytes, clamped as the game expects.
struct TColorBytes {
    Uint8 r, g, b, a;
};
TColorBytes ColorBytes(const TDrawState& state);
