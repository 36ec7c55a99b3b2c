// SPDX-FileCopyrightText: 2026 The ZEP developers
// SPDX-License-Identifier: MIT
#include "platform/SoftDraw.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// What of [x, x + w) x [y, y + h) lies on the target (SDL_IntersectRect
// with the target's bounds); false when nothing does.
bool Clip(const TPixelTarget& t, int& x, int& y, int& w, int& h) {
    if (w <= 0 || h <= 0 || t.width <= 0 || t.height <= 0) return false;
    const int x1 = std::min(x + w, t.width), y1 = std::min(y + h, t.height);
    x = std::max(x, 0);
    y = std::max(y, 0);
    w = x1 - x;
    h = y1 - y;
    return w > 0 && h > 0;
}

// A blit's destination clipped as SDL_UpperBlit clips it, with the offset
// into the source that goes with it.
struct TBlitRect {
    int x, y, w, h, srcX, srcY;
};
bool ClipBlit(const TPixelTarget& t, int x, int y, int w, int h, TBlitRect& r) {
    r = {x, y, w, h, 0, 0};
    if (r.x < 0) {
        r.w += r.x;
        r.srcX = -r.x;
        r.x = 0;
    }
    if (r.x + r.w > t.width) r.w = t.width - r.x;
    if (r.y < 0) {
        r.h += r.y;
        r.srcY = -r.y;
        r.y = 0;
    }
    if (r.y + r.h > t.height) r.h = t.height - r.y;
    return r.w > 0 && r.h > 0;
}

uint32_t* Row(const TPixelTarget& t, int y) { return t.pixels + size_t(y) * size_t(t.pitch); }

// SDL's DRAW_MUL: a * b / 255, rounded down.
unsigned DrawMul(unsigned a, unsigned b) { return a * b / 255; }

} // namespace

// --- One pixel each, as SDL computes it ---------------------------------------------

// SDL_BlendFillRect_ARGB8888 / _RGB888, DRAW_SETPIXEL_BLEND: the colour was
// multiplied by alpha beforehand (SDL_BlendFillRects).
uint32_t BlendRectPixel(uint32_t dst, bool alpha, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    const unsigned inva = 0xFFu - a;
    const unsigned pr = DrawMul(r, a), pg = DrawMul(g, a), pb = DrawMul(b, a);
    const unsigned sr = DrawMul(inva, (dst >> 16) & 0xFF) + pr;
    const unsigned sg = DrawMul(inva, (dst >> 8) & 0xFF) + pg;
    const unsigned sb = DrawMul(inva, dst & 0xFF) + pb;
    if (!alpha) return sr << 16 | sg << 8 | sb;
    const unsigned sa = DrawMul(inva, dst >> 24) + a;
    return sa << 24 | sr << 16 | sg << 8 | sb;
}

// BlitRGBtoBGRPixelAlpha: red and blue in one multiply, green in another,
// the result shifted by 8 rather than divided by 255, written whole whatever
// the target's format.
uint32_t BlendImagePixel(uint32_t d, uint32_t s) {
    const uint32_t alpha = s >> 24;
    if (!alpha) return d;
    uint32_t s1 = s & 0xFF00FF;
    s1 = (s1 >> 16) | (s1 << 16);
    s &= 0xFF00;
    if (alpha == 0xFF) return 0xFF000000u | s | s1;
    uint32_t dalpha = d >> 24;
    uint32_t d1 = d & 0xFF00FF;
    d1 = (d1 + ((s1 - d1) * alpha >> 8)) & 0xFF00FF;
    d &= 0xFF00;
    d = (d + ((s - d) * alpha >> 8)) & 0xFF00;
    dalpha = alpha + (dalpha * (alpha ^ 0xFF) >> 8);
    return d1 | d | (dalpha << 24);
}

// SDL_Blit_ABGR8888_ARGB8888_Modulate_Blend and ..._RGB888_... (the latter
// writes no alpha). Modulation by 255 is no modulation: SDL leaves the flag
// off then, and the arithmetic gives the same either way.
uint32_t BlendModulatedPixel(uint32_t dst, bool alpha, uint32_t s, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    unsigned srcB = (s >> 16) & 0xFF, srcG = (s >> 8) & 0xFF, srcR = s & 0xFF, srcA = s >> 24;
    unsigned dstR = (dst >> 16) & 0xFF, dstG = (dst >> 8) & 0xFF, dstB = dst & 0xFF;
    srcR = srcR * r / 255;
    srcG = srcG * g / 255;
    srcB = srcB * b / 255;
    srcA = srcA * a / 255;
    if (srcA < 255) {
        srcR = srcR * srcA / 255;
        srcG = srcG * srcA / 255;
        srcB = srcB * srcA / 255;
    }
    dstR = srcR + (255 - srcA) * dstR / 255;
    dstG = srcG + (255 - srcA) * dstG / 255;
    dstB = srcB + (255 - srcA) * dstB / 255;
    if (!alpha) return dstR << 16 | dstG << 8 | dstB;
    const unsigned dstA = srcA + (255 - srcA) * (dst >> 24) / 255;
    return dstA << 24 | dstR << 16 | dstG << 8 | dstB;
}

// BlitRGBtoRGBPixelAlphaMMX (SDL's choice on x86-64 for ARGB8888 onto
// ARGB8888 or RGB888): each channel s * a / 256 + d * (255 - a) / 256, each
// product rounded down on its own; the alpha channel with 255 for a.
uint32_t BlendArgbPixel(uint32_t d, uint32_t s) {
    const uint32_t a = s >> 24;
    if (!a) return d;
    if (a == 0xFF) return s;
    const uint32_t na = 255 - a;
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t sc = (s >> shift) & 0xFF, dc = (d >> shift) & 0xFF;
        const uint32_t k = shift == 24 ? 255 : a;
        out |= ((sc * k >> 8) + (dc * na >> 8)) << shift;
    }
    return out;
}

// --- Many pixels ------------------------------------------------------------------

void TSoftImage::Prepare(const uint32_t* pixels, int w, int h) {
    width = w;
    height = h;
    abgr.assign(pixels, pixels + size_t(w) * size_t(h));
    opaque.resize(abgr.size());
    runs.clear();
    rowStart.assign(size_t(h) + 1, 0);
    hasPartial = false;
    for (int y = 0; y < h; ++y) {
        rowStart[size_t(y)] = int(runs.size());
        for (int x = 0; x < w; ++x) {
            const uint32_t s = abgr[size_t(y) * w + x];
            opaque[size_t(y) * w + x] = BlendImagePixel(0, s | 0xFF000000u);
            const uint32_t a = s >> 24;
            const TRunKind kind = a == 0 ? Clear : a == 0xFF ? Opaque : Partial;
            hasPartial |= kind == Partial;
            if (runs.size() > size_t(rowStart[size_t(y)]) && runs.back().kind == kind)
                ++runs.back().length;
            else
                runs.push_back({x, 1, kind});
        }
    }
    rowStart[size_t(h)] = int(runs.size());
}

void SoftFill(const TPixelTarget& t, uint32_t value) {
    for (int y = 0; y < t.height; ++y) std::fill_n(Row(t, y), t.width, value);
}

void SoftBlendRect(const TPixelTarget& t, int x, int y, int w, int h, uint8_t r, uint8_t g, uint8_t b,
                   uint8_t a) {
    if (!Clip(t, x, y, w, h)) return;
    const unsigned inva = 0xFFu - a;
    const uint32_t mask = t.alpha ? 0xFFFFFFFFu : 0x00FFFFFFu;
#if defined(__SSE2__)
    // Four pixels at a time in 16-bit lanes: d * inva <= 65025, and
    // (v + 1 + (v >> 8)) >> 8 is v / 255 rounded down for every such v.
    const __m128i zero = _mm_setzero_si128();
    const __m128i inv = _mm_set1_epi16(short(inva));
    const __m128i one = _mm_set1_epi16(1);
    const short pa = short(a), pr = short(DrawMul(r, a)), pg = short(DrawMul(g, a)), pb = short(DrawMul(b, a));
    const __m128i add = _mm_setr_epi16(pb, pg, pr, pa, pb, pg, pr, pa);
    const __m128i keep = _mm_set1_epi32(int(mask));
    auto lanes = [&](__m128i v) {
        v = _mm_mullo_epi16(v, inv);
        v = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(v, one), _mm_srli_epi16(v, 8)), 8);
        return _mm_add_epi16(v, add);
    };
#endif
    for (int row = y; row < y + h; ++row) {
        uint32_t* p = Row(t, row) + x;
        int n = w;
#if defined(__SSE2__)
        for (; n >= 4; n -= 4, p += 4) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            const __m128i lo = lanes(_mm_unpacklo_epi8(v, zero)), hi = lanes(_mm_unpackhi_epi8(v, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_and_si128(_mm_packus_epi16(lo, hi), keep));
        }
#endif
        for (; n > 0; --n, ++p) *p = BlendRectPixel(*p, t.alpha, r, g, b, a);
    }
}

void SoftCopyImage(const TPixelTarget& t, const TSoftImage& image, int x, int y) {
    TBlitRect c;
    if (!ClipBlit(t, x, y, image.width, image.height, c)) return;
    const int left = c.srcX, right = c.srcX + c.w; // source columns drawn
    for (int k = 0; k < c.h; ++k) {
        const int sy = c.srcY + k;
        uint32_t* out = Row(t, c.y + k) + (c.x - c.srcX); // out[sx] is source column sx
        const uint32_t* src = &image.abgr[size_t(sy) * image.width];
        const uint32_t* opaque = &image.opaque[size_t(sy) * image.width];
        for (int n = image.rowStart[size_t(sy)]; n < image.rowStart[size_t(sy) + 1]; ++n) {
            const TSoftImage::TRun& run = image.runs[size_t(n)];
            const int from = std::max(run.start, left), to = std::min(run.start + run.length, right);
            if (from >= to || run.kind == TSoftImage::Clear) continue;
            if (run.kind == TSoftImage::Opaque)
                std::memcpy(out + from, opaque + from, size_t(to - from) * 4);
            else
                for (int sx = from; sx < to; ++sx) out[sx] = BlendImagePixel(out[sx], src[sx]);
        }
    }
}

void SoftCopyImageModulated(const TPixelTarget& t, const TSoftImage& image, int x, int y, uint8_t r, uint8_t g,
                            uint8_t b, uint8_t a) {
    TBlitRect c;
    if (!ClipBlit(t, x, y, image.width, image.height, c)) return;
    for (int k = 0; k < c.h; ++k) {
        uint32_t* out = Row(t, c.y + k) + c.x;
        const uint32_t* src = &image.abgr[size_t(c.srcY + k) * image.width + c.srcX];
        for (int i = 0; i < c.w; ++i) out[i] = BlendModulatedPixel(out[i], t.alpha, src[i], r, g, b, a);
    }
}

void SoftCopyKeyed(const TPixelTarget& t, const uint32_t* argb, int w, int h, int x, int y) {
    TBlitRect c;
    if (!ClipBlit(t, x, y, w, h, c)) return;
    for (int k = 0; k < c.h; ++k) {
        uint32_t* out = Row(t, c.y + k) + c.x;
        const uint32_t* src = argb + size_t(c.srcY + k) * w + c.srcX;
        for (int i = 0; i < c.w; ++i)
            if (src[i] >> 24) out[i] = src[i];
    }
}

namespace {

// The edge function of a, b at (cx, cy), in 64 bits: with corners up to
// kMaxFixed off, each product needs up to 61 bits (an ellipse some ten
// thousand pixels wide already overflows 32).
int64_t Cross(TFixedPoint a, TFixedPoint b, int64_t cx, int64_t cy) {
    return (int64_t(b.x) - a.x) * (cy - a.y) - (int64_t(b.y) - a.y) * (cx - a.x);
}

bool IsTopLeft(TFixedPoint a, TFixedPoint b, bool clockwise) {
    if (clockwise) return (a.y == b.y && a.x < b.x) || b.y < a.y;
    return (a.y == b.y && b.x < a.x) || a.y < b.y;
}

} // namespace

void SoftFillTriangle(const TPixelTarget& t, TFixedPoint d0, TFixedPoint d1, TFixedPoint d2, uint8_t r, uint8_t g,
                      uint8_t b, uint8_t a) {
    const int64_t area = Cross(d0, d1, d2.x, d2.y);
    if (area == 0) return;
    // The bounding box in whole pixels, as SDL rounds it, then clipped.
    const int minX = std::min({d0.x, d1.x, d2.x}), maxX = std::max({d0.x, d1.x, d2.x});
    const int minY = std::min({d0.y, d1.y, d2.y}), maxY = std::max({d0.y, d1.y, d2.y});
    int bx = minX >> 1, by = minY >> 1, bw = (maxX - minX) >> 1, bh = (maxY - minY) >> 1;
    if (!Clip(t, bx, by, bw, bh)) return;

    const bool clockwise = area > 0;
    int64_t d2d1y = (int64_t(d1.y) - d2.y) * 2, d0d2y = (int64_t(d2.y) - d0.y) * 2, d1d0y = (int64_t(d0.y) - d1.y) * 2;
    int64_t d1d2x = (int64_t(d2.x) - d1.x) * 2, d2d0x = (int64_t(d0.x) - d2.x) * 2, d0d1x = (int64_t(d1.x) - d0.x) * 2;
    // Edge functions at the middle of the first pixel.
    const int64_t px = int64_t(bx) * 2 + 1, py = int64_t(by) * 2 + 1;
    int64_t w0Row = Cross(d1, d2, px, py), w1Row = Cross(d2, d0, px, py), w2Row = Cross(d0, d1, px, py);
    if (!clockwise) {
        d2d1y = -d2d1y, d0d2y = -d0d2y, d1d0y = -d1d0y;
        d1d2x = -d1d2x, d2d0x = -d2d0x, d0d1x = -d0d1x;
        w0Row = -w0Row, w1Row = -w1Row, w2Row = -w2Row;
    }
    // The top-left rule.
    const int64_t bias0 = IsTopLeft(d1, d2, clockwise) ? 0 : -1;
    const int64_t bias1 = IsTopLeft(d2, d0, clockwise) ? 0 : -1;
    const int64_t bias2 = IsTopLeft(d0, d1, clockwise) ? 0 : -1;

    const uint32_t color = uint32_t(a) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | b;
    if (!a) return; // a clear scratch pixel leaves the target alone
    for (int k = 0; k < bh; ++k) {
        uint32_t* out = Row(t, by + k) + bx;
        int64_t w0 = w0Row + bias0, w1 = w1Row + bias1, w2 = w2Row + bias2;
        for (int i = 0; i < bw; ++i) {
            if ((w0 | w1 | w2) >= 0) out[i] = BlendArgbPixel(out[i], color);
            w0 += d2d1y;
            w1 += d0d2y;
            w2 += d1d0y;
        }
        w0Row += d1d2x;
        w1Row += d2d0x;
        w2Row += d0d1x;
    }
}
