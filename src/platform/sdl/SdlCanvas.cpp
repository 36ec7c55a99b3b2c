// SPDX-FileCopyrightText: 2026 The ZEP developers
// SPDX-License-Identifier: MIT
#include "platform/sdl/SdlCanvas.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>

#include "platform/Font.h"
#include "platform/ImageFile.h"

static Uint8 ClampByte(int v) { return Uint8(std::clamp(v, 0, 255)); }

namespace {

// Opaque text is drawn from ready-made textures of whole strings, already in
// their colour and size: the menu, the HUD and the end card draw the same few
// strings every frame, and one plain blended copy of a pre-coloured string
// costs a fraction of one tinted, scaled copy per glyph. Only where the
// result is the same pixel for pixel: alpha 1 (a lit glyph pixel becomes the
// colour, an unlit one leaves the screen alone, either way), whole-number
// scales (a scaled glyph is its pixels repeated) and whole-number positions
// (each glyph lands where its own copy would).
struct TTextTexture {
    std::string text;
    Uint8 r = 0, g = 0, b = 0;
    int scaleX = 0, scaleY = 0;
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;
    uint64_t lastUse = 0;
    std::vector<Uint32> pixels; // the texture's, for drawing it ourselves
};

// The strings drawn lately, kept with the font texture (its user data) so
// they live and die with the canvas. The least recently drawn goes first.
struct TTextCache {
    static constexpr size_t kCapacity = 48;
    static constexpr int kMaxGlyphs = 64;
    static constexpr int kMaxScale = 8;
    std::vector<TTextTexture> entries;
    uint64_t clock = 0;
};

void DestroyTextCache(SDL_Texture* font) {
    auto* cache = static_cast<TTextCache*>(SDL_GetTextureUserData(font));
    if (!cache) return;
    for (TTextTexture& e : cache->entries) SDL_DestroyTexture(e.texture);
    delete cache;
    SDL_SetTextureUserData(font, nullptr);
}

// A whole number small enough to scale or place a string exactly.
bool WholeNumber(double v, double limit) { return v == std::floor(v) && std::fabs(v) <= limit; }

// The texture of text in colour c at the given scales, made on first use;
// null when SDL cannot make it.
const TTextTexture* TextTexture(SDL_Renderer* renderer, TTextCache& cache, const std::string& text, TColorBytes c,
                               int scaleX, int scaleY) {
    ++cache.clock;
    for (TTextTexture& e : cache.entries) {
        if (e.r == c.r && e.g == c.g && e.b == c.b && e.scaleX == scaleX && e.scaleY == scaleY && e.text == text) {
            e.lastUse = cache.clock;
            return &e;
        }
    }
    int glyphs = 0;
    for (unsigned char ch : text) glyphs += IsDrawnChar(ch) ? 1 : 0;
    TTextTexture e{text, c.r, c.g, c.b, scaleX, scaleY, nullptr, glyphs * kGlyphWidth * scaleX,
                   kGlyphHeight * scaleY, cache.clock, {}};
    std::vector<Uint32>& pixels = e.pixels;
    pixels.assign(size_t(e.width) * e.height, 0);
    const Uint32 lit = 0xFF000000u | Uint32(c.r) << 16 | Uint32(c.g) << 8 | c.b;
    int drawn = 0;
    for (unsigned char ch : text) {
        if (!IsDrawnChar(ch)) continue;
        for (int y = 0; y < e.height; ++y)
            for (int x = 0; x < kGlyphWidth * scaleX; ++x)
                if (kFontRows[ch - kFirstGlyph][y / scaleY] & (0x80 >> (x / scaleX)))
                    pixels[size_t(y) * e.width + drawn * kGlyphWidth * scaleX + x] = lit;
        ++drawn;
    }
    e.texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, e.width, e.height);
    if (!e.texture) return nullptr;
    SDL_UpdateTexture(e.texture, nullptr, pixels.data(), e.width * 4);
    SDL_SetTextureBlendMode(e.texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(e.texture, SDL_ScaleModeNearest);
    if (cache.entries.size() >= TTextCache::kCapacity) {
        auto oldest = std::min_element(cache.entries.begin(), cache.entries.end(),
                                       [](const TTextTexture& a, const TTextTexture& b) { return a.lastUse < b.lastUse; });
        SDL_DestroyTexture(oldest->texture);
        cache.entries.erase(oldest);
    }
    cache.entries.push_back(std::move(e));
    return &cache.entries.back();
}

} // namespace

TColorBytes ColorBytes(const TDrawState& state) {
    const double alpha = std::clamp(state.alpha, 0.0, 1.0);
    return {ClampByte(state.r), ClampByte(state.g), ClampByte(state.b), Uint8(std::lround(alpha * 255.0))};
}

bool TSdlCanvas::Attach(SDL_Renderer* renderer, std::string& error) {
    renderer_ = renderer;
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);

    // All 96 glyphs side by side, white where the glyph is lit, clear elsewhere;
    // the drawing colour tints them through the texture's colour modulation.
    const int width = kGlyphCount * kGlyphWidth;
    std::vector<Uint32> pixels(size_t(width) * kGlyphHeight, 0);
    for (int g = 0; g < kGlyphCount; ++g)
        for (int row = 0; row < kGlyphHeight; ++row)
            for (int col = 0; col < kGlyphWidth; ++col)
                if (kFontRows[g][row] & (0x80 >> col)) pixels[size_t(row) * width + g * kGlyphWidth + col] = 0xFFFFFFFFu;
    font_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, width, kGlyphHeight);
    if (!font_) {
        error = SDL_GetError();
        return false;
    }
    SDL_UpdateTexture(font_, nullptr, pixels.data(), width * 4);
    SDL_SetTextureBlendMode(font_, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(font_, SDL_ScaleModeNearest);
    SDL_SetTextureUserData(font_, new TTextCache);
    return true;
}

void TSdlCanvas::Detach() {
    for (TTexture& t : images_)
        if (t.texture) SDL_DestroyTexture(t.texture);
    images_.clear();
    if (font_) DestroyTextCache(font_);
    if (font_) SDL_DestroyTexture(font_);
    font_ = nullptr;
    renderer_ = nullptr;
    surface_ = nullptr;
    target_ = {};
}

void TSdlCanvas::SetTarget(SDL_Surface* surface) {
    surface_ = nullptr;
    target_ = {};
    if (!surface || !renderer_ || SDL_MUSTLOCK(surface)) return;
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer_, &info) != 0 || !(info.flags & SDL_RENDERER_SOFTWARE)) return;
    const Uint32 format = surface->format->format;
    if (format != SDL_PIXELFORMAT_ARGB8888 && format != SDL_PIXELFORMAT_RGB888) return;
    // Whatever SDL still holds queued goes first.
    SDL_RenderFlush(renderer_);
    surface_ = surface;
    target_ = {static_cast<uint32_t*>(surface->pixels), surface->pitch / 4, surface->w, surface->h,
               format == SDL_PIXELFORMAT_ARGB8888};
}

TImageId TSdlCanvas::LoadImage(const std::string& path, std::string& error) {
    TPixels pixels;
    if (!LoadPngFile(path, pixels, error)) return 0;
    TTexture t;
    t.width = pixels.width;
    t.height = pixels.height;
    t.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, t.width, t.height);
    if (!t.texture) {
        error = std::string("cannot make a texture: ") + SDL_GetError();
        return 0;
    }
    SDL_UpdateTexture(t.texture, nullptr, pixels.rgba.data(), t.width * 4);
    SDL_SetTextureBlendMode(t.texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t.texture, SDL_ScaleModeNearest);
    // RGBA bytes are SDL_PIXELFORMAT_RGBA32, one 0xAABBGGRR word a pixel here.
    std::vector<uint32_t> words(size_t(t.width) * t.height);
    std::memcpy(words.data(), pixels.rgba.data(), words.size() * 4);
    t.soft.Prepare(words.data(), t.width, t.height);
    images_.push_back(std::move(t));
    return TImageId(images_.size());
}

void TSdlCanvas::SetAnchor(TImageId image, int x, int y) {
    if (image < 1 || size_t(image) > images_.size()) return;
    images_[image - 1].anchorX = x;
    images_[image - 1].anchorY = y;
}

bool TSdlCanvas::Misses(const SDL_FRect& rect) const {
    const SDL_FRect view{0, 0, float(target_.width), float(target_.height)};
    return !SDL_HasIntersectionF(&rect, &view);
}

void TSdlCanvas::DrawImage(const TDrawState& state, TImageId image, double x, double y) {
    if (image < 1 || size_t(image) > images_.size() || state.alpha <= 0) return;
    const TTexture& t = images_[image - 1];
    const TColorBytes c = ColorBytes(state);
    // The draw point is not scaled; the image's extent around its anchor is.
    const SDL_FRect dst{float(x - t.anchorX * state.scaleX), float(y - t.anchorY * state.scaleY),
                        float(t.width * state.scaleX), float(t.height * state.scaleY)};
    // Half the cells of a board frame lie wholly outside the window; a copy
    // that misses it by a pixel or more would show nothing, so none is made.
    SDL_Rect view{};
    SDL_RenderGetViewport(renderer_, &view);
    if (dst.x + dst.w < -1 || dst.y + dst.h < -1 || dst.x > float(view.w + 1) || dst.y > float(view.h + 1)) return;
    // An unscaled copy, as SDL's software renderer rounds it (towards 0).
    if (surface_ && int(dst.w) == t.width && int(dst.h) == t.height) {
        if (Misses(dst)) return;
        if (c.r == 255 && c.g == 255 && c.b == 255 && c.a == 255)
            SoftCopyImage(target_, t.soft, int(dst.x), int(dst.y));
        else
            SoftCopyImageModulated(target_, t.soft, int(dst.x), int(dst.y), c.r, c.g, c.b, c.a);
        return;
    }
    SDL_SetTextureColorMod(t.texture, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(t.texture, c.a);
    SDL_RenderCopyF(renderer_, t.texture, nullptr, &dst);
    if (surface_) SDL_RenderFlush(renderer_);
}

void TSdlCanvas::DrawText(const TDrawState& state, double x, double y, const std::string& text) {
    if (state.alpha <= 0) return;
    const TColorBytes c = ColorBytes(state);
    auto* cache = static_cast<TTextCache*>(SDL_GetTextureUserData(font_));
    if (cache && c.a == 255 && WholeNumber(state.scaleX, TTextCache::kMaxScale) && state.scaleX >= 1 &&
        WholeNumber(state.scaleY, TTextCache::kMaxScale) && state.scaleY >= 1 && WholeNumber(x, 1 << 20) &&
        WholeNumber(y, 1 << 20) && TextWidth(text) > 0 && TextWidth(text) <= TTextCache::kMaxGlyphs * kGlyphWidth) {
        const TTextTexture* e = TextTexture(renderer_, *cache, text, c, int(state.scaleX), int(state.scaleY));
        if (e) {
            const SDL_FRect dst{float(x), float(y), float(e->width), float(e->height)};
            if (surface_) {
                if (!Misses(dst)) SoftCopyKeyed(target_, e->pixels.data(), e->width, e->height, int(x), int(y));
                return;
            }
            SDL_RenderCopyF(renderer_, e->texture, nullptr, &dst);
            return;
        }
    }
    SDL_SetTextureColorMod(font_, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(font_, c.a);
    const double cellW = kGlyphWidth * state.scaleX, cellH = kGlyphHeight * state.scaleY;
    int drawn = 0;
    for (unsigned char ch : text) {
        if (!IsDrawnChar(ch)) continue; // skipped without advancing
        if (ch != ' ') {
            const SDL_Rect src{(ch - kFirstGlyph) * kGlyphWidth, 0, kGlyphWidth, kGlyphHeight};
            const SDL_FRect dst{float(x + drawn * cellW), float(y), float(cellW), float(cellH)};
            SDL_RenderCopyF(renderer_, font_, &src, &dst);
        }
        ++drawn;
    }
    if (surface_) SDL_RenderFlush(renderer_);
}

void TSdlCanvas::FillRect(const TDrawState& state, double x, double y, double w, double h) {
    if (state.alpha <= 0) return;
    const TColorBytes c = ColorBytes(state);
    const SDL_FRect rect{float(x), float(y), float(w * state.scaleX), float(h * state.scaleY)};
    if (surface_) {
        // SDL's software renderer: corners rounded towards 0, at least a pixel each way.
        SoftBlendRect(target_, int(rect.x), int(rect.y), std::max(int(rect.w), 1), std::max(int(rect.h), 1), c.r,
                      c.g, c.b, c.a);
        return;
    }
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
    SDL_RenderFillRectF(renderer_, &rect);
}

namespace {

// SDL's software renderer draws a run of triangles that two by two make an
// axis-aligned rectangle as one filled rectangle (SDL_SW_RenderGeometryRaw);
// true when it would find one among the fan's. Ellipses of a pixel or more
// each way never make one, but whatever does is left to SDL.
bool FanHasRectangle(const std::vector<SDL_Vertex>& v, const std::vector<int>& indices) {
    int prev[3] = {-1, -1, -1};
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        const int k0 = indices[i], k1 = indices[i + 1], k2 = indices[i + 2];
        if (prev[0] == -1) {
            prev[0] = k0, prev[1] = k1, prev[2] = k2;
            continue;
        }
        int shared = 0;
        for (int p : prev) shared += p == k0 || p == k1 || p == k2;
        bool quad = shared == 2;
        if (quad) {
            const SDL_FPoint p0 = v[k0].position, p1 = v[k1].position, p2 = v[k2].position;
            int a, b, c, c2;
            if (p0.x <= p1.x && p0.y <= p1.y)
                a = (p0.x <= p2.x && p0.y <= p2.y) ? k0 : k2;
            else
                a = (p1.x <= p2.x && p1.y <= p2.y) ? k1 : k2;
            if (p0.x >= p1.x && p0.y >= p1.y)
                b = (p0.x >= p2.x && p0.y >= p2.y) ? k0 : k2;
            else
                b = (p1.x >= p2.x && p1.y >= p2.y) ? k1 : k2;
            c = (k0 != a && k0 != b) ? k0 : (k1 != a && k1 != b) ? k1 : k2;
            c2 = (prev[0] != a && prev[0] != b) ? prev[0] : (prev[1] != a && prev[1] != b) ? prev[1] : prev[2];
            const SDL_FPoint pa = v[a].position, pb = v[b].position;
            auto right = [&](SDL_FPoint pc) { return (pa.x == pc.x && pb.y == pc.y) || (pa.y == pc.y && pb.x == pc.x); };
            quad = right(v[c].position) && right(v[c2].position);
        }
        if (quad) return true; // one colour throughout, so a rectangle it would be
        prev[0] = k0, prev[1] = k1, prev[2] = k2;
    }
    return false;
}

} // namespace

void TSdlCanvas::FillEllipse(const TDrawState& state, double x, double y, double w, double h) {
    if (state.alpha <= 0) return;
    w *= state.scaleX;
    h *= state.scaleY;
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(w) || !std::isfinite(h)) return; // nowhere
    // A polygon of max(trunc(w/2 + h/2), 12) vertices, rounded down to a
    // multiple of 4, and at most 4096 (an ellipse 8192 pixels across then
    // has sides of six pixels, none of them on the window).
    int n = int(std::clamp(w / 2 + h / 2, 12.0, 4096.0));
    n -= n % 4;
    if (n != polygon_) {
        cosines_.resize(size_t(n));
        sines_.resize(size_t(n));
        for (int i = 0; i < n; ++i) {
            const double angle = 2.0 * std::numbers::pi * i / n;
            cosines_[size_t(i)] = std::cos(angle);
            sines_[size_t(i)] = std::sin(angle);
        }
        polygon_ = n;
    }
    const TColorBytes c = ColorBytes(state);
    const SDL_Color color{c.r, c.g, c.b, c.a};
    // The centre as a float, as SDL takes it; the corners from there, those
    // further off than the fixed point below takes (a quarter of a billion
    // pixels) brought in to its edge.
    auto asFloat = [](double v) { return std::fabs(v) < 1e30 ? double(float(v)) : v; };
    auto at = [](double v) {
        constexpr double kLimit = kMaxFixed / 2;
        return float(std::clamp(v, -kLimit, kLimit));
    };
    const double cx = asFloat(x + w / 2), cy = asFloat(y + h / 2);
    vertices_.clear();
    indices_.clear();
    vertices_.push_back(SDL_Vertex{{at(cx), at(cy)}, color, {0, 0}});
    for (int i = 0; i < n; ++i) {
        vertices_.push_back(SDL_Vertex{{at(cx + w / 2 * cosines_[size_t(i)]), at(cy + h / 2 * sines_[size_t(i)])},
                                       color, {0, 0}});
        indices_.insert(indices_.end(), {0, 1 + i, 1 + (i + 1) % n});
    }
    if (!surface_) {
        FillEllipseWithSdl(int(vertices_.size()));
        return;
    }
    // The corners as SDL's software renderer takes them: rounded towards 0,
    // in its fixed point of half pixels.
    std::vector<TFixedPoint>& fixed = fixed_;
    fixed.clear();
    int minX = INT32_MAX, minY = INT32_MAX, maxX = INT32_MIN, maxY = INT32_MIN;
    for (const SDL_Vertex& v : vertices_) {
        const TFixedPoint p{int(v.position.x) * 2, int(v.position.y) * 2};
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
        fixed.push_back(p);
    }
    // Wholly outside the window: no triangle of it would reach a pixel.
    if (maxX < 0 || maxY < 0 || (minX >> 1) >= target_.width || (minY >> 1) >= target_.height) return;
    if (FanHasRectangle(vertices_, indices_)) {
        FillEllipseWithSdl(int(vertices_.size()));
        return;
    }
    for (size_t i = 0; i + 2 < indices_.size(); i += 3)
        SoftFillTriangle(target_, fixed[size_t(indices_[i])], fixed[size_t(indices_[i + 1])],
                         fixed[size_t(indices_[i + 2])], c.r, c.g, c.b, c.a);
}

void TSdlCanvas::FillEllipseWithSdl(int count) {
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_RenderGeometry(renderer_, nullptr, vertices_.data(), count, indices_.data(), int(indices_.size()));
    if (surface_) SDL_RenderFlush(renderer_);
}

void TSdlCanvas::Clear() {
    if (surface_) {
        SoftFill(target_, SDL_MapRGBA(surface_->format, 0, 0, 0, 255));
        return;
    }
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
}
