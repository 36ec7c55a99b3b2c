// SPDX-FileCopyrightText: 2026 The ZEP developers
// SPDX-License-Identifier: MIT
// The one encoder of PNG and Ogg Vorbis files that the tests and the fuzz
// seed maker share: any colour type, bit depth, palette, tRNS and interlace
// of PNG, and Ogg Vorbis of pure tones (one a channel) with a page for every
// 1024 frames, so that cut and spliced files keep whole pages.
#pragma once

#include <png.h>
#include <vorbis/vorbisenc.h>

#include <cstdint>
#include <vector>

// How to write a PNG. samples holds one value per sample (palette index,
// grey level, channel value) in row-major, channel-interleaved order, at the
// image's bit depth (0..1, 0..3, 0..15, 0..255 or 0..65535).
struct TPngShape {
    int width = 1, height = 1;
    int colorType = PNG_COLOR_TYPE_RGB;
    int bitDepth = 8;
    std::vector<unsigned> samples;
    std::vector<png_color> palette;
    std::vector<uint8_t> paletteAlpha; // tRNS of a palette image
    bool colourKey = false;            // tRNS of a grey or RGB image
    png_color_16 key{};
    bool interlace = false;
};

// Samples a pixel of the colour type has (1 to 4).
int PngChannelsOf(int colorType);

// The PNG bytes of shape: samples below 8 bits packed, 16-bit ones stored
// big-endian. Empty when libpng refuses the shape or samples has the wrong
// count.
std::vector<uint8_t> EncodePng(const TPngShape& shape);

// One tone a channel, amplitude between 0 and 1.
struct TTone {
    double hz, amplitude;
};

// The tone's value at frame of a piece at rate.
double ToneAt(const TTone& tone, int frame, int rate);

// frames of one tone a channel, Ogg Vorbis at quality (-0.1 .. 1) as the
// logical stream serial. A non-negative fakeLastGranule replaces the length
// stamped on the final packet, which is how a file lies about its duration.
// Empty when libvorbisenc refuses the channel count or rate.
std::vector<uint8_t> EncodeOgg(int rate, const std::vector<TTone>& tones, int frames, int serial = 1,
                               ogg_int64_t fakeLastGranule = -1, float quality = 0.5f);

// An Ogg stream of the given packets as the logical stream serial, each on a
// page of its own (the first marked as the stream's start, the last as its
// end): how files of other codecs (Opus, FLAC, Speex) are put together, for
// the music loader's "not Vorbis" cases.
std::vector<uint8_t> OggOfPackets(const std::vector<std::vector<uint8_t>>& packets, int serial = 1);

// Changes the byte at offset inside the body of the page-th Ogg page (from
// 0) to value, and recomputes that page's checksum, so the page still reads
// as a sound page with a damaged packet. False when there is no such page
// or byte.
bool DamageOggPacket(std::vector<uint8_t>& ogg, size_t page, size_t offset, uint8_t value);

// Adds delta to the granule position (the stream's sample count up to the
// page's end) of the sound pages of ogg: the first one only, or every one,
// each page's checksum made anew. How a stream that starts with trimmed
// samples is made (the first sound page's granule smaller than the samples
// its packets give: negative delta), or one that starts at an offset (a
// stream cut out of a longer one: positive delta on every page). Returns
// the number of pages changed.
size_t ShiftOggGranules(std::vector<uint8_t>& ogg, ogg_int64_t delta, bool firstSoundPageOnly);
