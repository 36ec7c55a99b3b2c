// SPDX-FileCopyrightText: 2026 The ZEP developers
// SPDX-License-Identifier: MIT
// Writes the starting corpora of the fuzz targets, all made here with the
// encoder the tests use (tests/support/TestMedia): PNGs of every colour type
// and bit depth, plain and interlaced, with and without tRNS; Ogg Vorbis
// pieces at several rates and channel counts, chained files (same format,
// differing formats, a later link with damaged headers), and Ogg files of
// other codecs; score files with every class of byte the reader tells
// apart, and lines around the length where reading stops.
//
// Usage: zep-fuzz-seeds OUTDIR   (writes OUTDIR/png, OUTDIR/ogg, OUTDIR/highscores)
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <tuple>
#include <string>
#include <vector>

#include "support/TestMedia.h"

namespace {

bool WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    file.close();
    if (!file) std::fprintf(stderr, "zep-fuzz-seeds: cannot write %s\n", path.c_str());
    return bool(file);
}

bool WriteText(const std::filesystem::path& path, const std::string& text) {
    return WriteFile(path, std::vector<uint8_t>(text.begin(), text.end()));
}

std::vector<uint8_t> Concat(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<uint8_t> Bytes(const std::string& text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

// A pattern with exact black in it (the loader's colour key) next to
// coloured pixels, at the shape's bit depth; palette indices over the
// whole palette.
void FillPattern(TPngShape& shape) {
    const int channels = PngChannelsOf(shape.colorType);
    const unsigned maxSample =
        shape.colorType == PNG_COLOR_TYPE_PALETTE ? unsigned(shape.palette.size()) - 1 : (1u << shape.bitDepth) - 1u;
    shape.samples.clear();
    for (int y = 0; y < shape.height; ++y)
        for (int x = 0; x < shape.width; ++x) {
            const bool black = (x + y) % 3 == 0;
            for (int c = 0; c < channels; ++c) {
                unsigned v = black ? 0u : unsigned(x * 37 + y * 11 + c * 71) % (maxSample + 1);
                if (!black && v == 0) v = 1;
                if (shape.colorType == PNG_COLOR_TYPE_GRAY_ALPHA && c == 1) v = black ? maxSample : (v * 5) % (maxSample + 1);
                if (shape.colorType == PNG_COLOR_TYPE_RGB_ALPHA && c == 3) v = black ? maxSample : (v * 3) % (maxSample + 1);
                shape.samples.push_back(v);
            }
        }
}

struct TNamedShape {
    std::string name;
    TPngShape shape;
};

// Every colour type at every bit depth PNG allows, plain and interlaced
// (13 x 11, so every Adam7 pass has pixels), with tRNS where the type takes
// one; and a few sizes at the edges of what the game accepts.
std::vector<TNamedShape> PngShapes() {
    const struct {
        const char* name;
        int colorType;
        std::vector<int> depths;
    } types[] = {
        {"gray", PNG_COLOR_TYPE_GRAY, {1, 2, 4, 8, 16}},
        {"gray-alpha", PNG_COLOR_TYPE_GRAY_ALPHA, {8, 16}},
        {"rgb", PNG_COLOR_TYPE_RGB, {8, 16}},
        {"rgba", PNG_COLOR_TYPE_RGB_ALPHA, {8, 16}},
        {"palette", PNG_COLOR_TYPE_PALETTE, {1, 2, 4, 8}},
    };
    std::vector<TNamedShape> shapes;
    for (const auto& type : types) {
        for (int depth : type.depths) {
            for (bool interlace : {false, true}) {
                const bool takesTrns =
                    type.colorType != PNG_COLOR_TYPE_GRAY_ALPHA && type.colorType != PNG_COLOR_TYPE_RGB_ALPHA;
                for (bool trns : {false, true}) {
                    if (trns && !takesTrns) continue;
                    TPngShape shape;
                    shape.width = interlace ? 13 : 7 + depth % 5;
                    shape.height = interlace ? 11 : 3 + depth % 4;
                    shape.colorType = type.colorType;
                    shape.bitDepth = depth;
                    shape.interlace = interlace;
                    if (type.colorType == PNG_COLOR_TYPE_PALETTE) {
                        const size_t entries = size_t(1) << (depth < 8 ? depth : 5);
                        for (size_t i = 0; i < entries; ++i)
                            shape.palette.push_back(
                                {uint8_t(i * 53 % 256), uint8_t(i * 97 % 256), uint8_t(i == 0 ? 0 : 40 + i * 7 % 200)});
                        if (trns) {
                            // Shorter than the palette: the rest are opaque.
                            for (size_t i = 0; i < (entries + 1) / 2; ++i) shape.paletteAlpha.push_back(uint8_t(i * 85));
                        }
                    } else if (trns) {
                        shape.colourKey = true;
                        const uint16_t v = uint16_t(((1u << depth) - 1u) / 3);
                        shape.key.gray = shape.key.red = shape.key.green = shape.key.blue = v;
                    }
                    FillPattern(shape);
                    shapes.push_back({std::string(type.name) + std::to_string(depth) + (interlace ? "-interlaced" : "") +
                                          (trns ? "-trns" : ""),
                                      shape});
                }
            }
        }
    }
    for (const auto& [name, width, height] : {std::tuple<const char*, int, int>{"1x1", 1, 1},
                                              {"widest-allowed", 1024, 1},
                                              {"tallest-allowed", 1, 1024},
                                              {"one-too-wide", 1025, 1}}) {
        TPngShape shape;
        shape.width = width;
        shape.height = height;
        shape.colorType = PNG_COLOR_TYPE_RGB;
        FillPattern(shape);
        shapes.push_back({name, shape});
    }
    return shapes;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: zep-fuzz-seeds OUTDIR\n");
        return 2;
    }
    namespace fs = std::filesystem;
    const fs::path root = argv[1];
    std::error_code ec;
    for (const char* sub : {"png", "ogg", "highscores"}) {
        fs::create_directories(root / sub, ec);
        if (ec) {
            std::fprintf(stderr, "zep-fuzz-seeds: cannot make %s: %s\n", (root / sub).c_str(), ec.message().c_str());
            return 1;
        }
    }
    bool ok = true;

    // --- PNG ---
    for (const TNamedShape& named : PngShapes()) {
        const std::vector<uint8_t> bytes = EncodePng(named.shape);
        if (bytes.empty()) {
            std::fprintf(stderr, "zep-fuzz-seeds: cannot encode %s.png\n", named.name.c_str());
            ok = false;
            continue;
        }
        ok = WriteFile(root / "png" / (named.name + ".png"), bytes) && ok;
        if (named.name == "rgb8") {
            // After the header, a text chunk whose length claims 2 GB and
            // whose bytes end almost at once: a loader that believes the
            // length asks for 2 GB (the fuzzer's allocation cap catches that).
            std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + 8 + 25);
            const uint8_t chunk[] = {0x7f, 0xff, 0xff, 0xf0, 'z', 'T', 'X', 't', 'C', 'o', 'm', 'm', 'e', 'n', 't', 0};
            cut.insert(cut.end(), chunk, chunk + sizeof chunk);
            ok = WriteFile(root / "png" / "long-chunk.png", cut) && ok;
        }
    }

    // --- Ogg ---
    const std::vector<uint8_t> mono = EncodeOgg(8000, {{440, 0.4}}, 1500, 1, -1, 0.0f);
    const std::vector<uint8_t> mono2 = EncodeOgg(8000, {{660, 0.3}}, 1200, 2, -1, 0.0f);
    const std::vector<uint8_t> stereo = EncodeOgg(22050, {{330, 0.4}, {440, 0.4}}, 2500, 3, -1, 0.0f);
    const std::vector<uint8_t> stereo44 = EncodeOgg(44100, {{220, 0.5}, {990, 0.2}}, 2100, 4, -1, 0.3f);
    const std::vector<uint8_t> low48 = EncodeOgg(48000, {{1000, 0.8}}, 1100, 5, -1, -0.1f);
    const std::vector<uint8_t> three = EncodeOgg(22050, {{300, 0.3}, {400, 0.3}, {500, 0.3}}, 1100, 6, -1, 0.0f);
    const std::vector<uint8_t> liar = EncodeOgg(8000, {{440, 0.4}}, 1100, 7, int64_t(21) * 60 * 8000, 0.0f);
    // A second link with one byte of its codebooks changed (checksum fixed,
    // so the page itself reads): libvorbisfile 1.3.7 fails the open and
    // loses 8 bytes of its own on the way, which fuzz/lsan.supp lets pass.
    // The byte is one a fuzz run found.
    std::vector<uint8_t> brokenSecond = mono2;
    const bool damaged = DamageOggPacket(brokenSecond, 1, 320, 0x55);
    const std::vector<uint8_t> opus = OggOfPackets(
        {Bytes(std::string("OpusHead\x01\x02\x38\x01\x80\xbb\0\0\0\0\0", 19)), Bytes("OpusTags"), Bytes("\xfc\xff\xfe")},
        8);
    const std::vector<uint8_t> flac =
        OggOfPackets({Bytes(std::string("\x7f" "FLAC\x01\x00\x00\x01" "fLaC", 13) + std::string(38, '\x11')), Bytes("x")}, 9);
    if (mono.empty() || mono2.empty() || stereo.empty() || stereo44.empty() || low48.empty() || three.empty() ||
        liar.empty() || !damaged) {
        std::fprintf(stderr, "zep-fuzz-seeds: cannot encode the Ogg seeds\n");
        ok = false;
    } else {
        const struct {
            const char* name;
            std::vector<uint8_t> bytes;
        } oggs[] = {
            {"mono-8000", mono},
            {"stereo-22050", stereo},
            {"stereo-44100", stereo44},
            {"mono-48000-low", low48},
            {"three-channels", three},
            {"claims-21-minutes", liar},
            {"chained-same-format", Concat(mono, mono2)},
            {"chained-three-links", Concat(Concat(mono2, mono), mono2)},
            {"chained-differing-formats", Concat(mono, stereo)},
            {"chained-broken-second-headers", Concat(mono, brokenSecond)},
            {"chained-vorbis-then-opus", Concat(mono, opus)},
            {"opus", opus},
            {"flac-in-ogg", flac},
        };
        for (const auto& o : oggs) ok = WriteFile(root / "ogg" / (std::string(o.name) + ".ogg"), o.bytes) && ok;
    }

    // --- Score files ---
    // Every byte value once, in order: each class the reader tells apart
    // (blank, sign, base marker, digit of each base, CR, LF, NUL, the rest).
    std::string everyByte;
    for (int b = 0; b < 256; ++b) everyByte += char(b);
    std::string everyByteReversed(everyByte.rbegin(), everyByte.rend());
    const std::string limitLine(4096 - 1, '7'); // the reader stops after 4096 bytes
    const struct {
        const char* name;
        std::string text;
    } scores[] = {
        {"written", "5\r\n6\r\n7\r\n8\r\n"},
        {"bases-signs", "$ff\n%101\n-3\n+12abc\n99\n"},
        {"hex-both-cases", "$DeadBeef\n-$aBc\n$\n%\n"},
        {"blanks-cr", " \t42\r\r\n\v\f7\n\r\n"},
        {"nul-lines", std::string("1\0002\0003\0004", 7)},
        {"wrapping", "4294967297\n-2147483648\n2147483647\n-0\n"},
        {"signs-without-digits", "+\n-\n+ 5\n--5\n"},
        {"lone-cr", "1\r2\r3\r4\r"},
        {"byte-order-mark", "\xEF\xBB\xBF" "5\r\n6\r\n7\r\n8\r\n"},
        {"latin1-blanks", "\xA0" "5\n\x85" "6\n7\n8\n"},
        {"every-byte", everyByte},
        {"every-byte-reversed", everyByteReversed},
        {"line-at-the-limit", limitLine + "\n2\n3\n4\n"},
        {"line-past-the-limit", limitLine + "77\n2\n3\n4\n"},
        {"fifth-line", "1\n2\n3\n4\n5555555555\n"},
        {"empty", ""},
    };
    for (const auto& s : scores) ok = WriteText(root / "highscores" / s.name, s.text) && ok;

    return ok ? 0 : 1;
}
