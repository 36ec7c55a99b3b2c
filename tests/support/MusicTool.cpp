// SPDX-FileCopyrightText: 2026 The ZEP developers
// SPDX-License-Identifier: MIT
// Music files for the tests and benchmarks of the real program, made with
// the tests' own encoder (TestMedia), and the check of what the program
// played.
//
//   zep-music-tool write KIND OUT.ogg
//     trim          4.5 s of stereo tones at 44.1 kHz whose first sound page's
//                   granule is 1000 frames short: a stream with trimmed samples
//     offset        the same with every granule 3 s on: a stream starting at
//                   an offset
//     cut           3 s of the same tones cut to half its bytes: a file
//                   damaged in its middle
//     opus-later    Vorbis, then a chained link of Opus
//     three-channel Vorbis with three channels
//     claims-long   2000 frames whose last page claims 21 minutes
//     long-liar     21 minutes of sound whose last page claims one
//     twenty-minutes  20 minutes of 48 kHz stereo, the longest music allowed
//   zep-music-tool check-played MUSIC.ogg PLAYED.raw
//     PLAYED.raw is what the sound output got (16-bit samples of the
//     machine's order, the music's channels and rate, as SDL's disk audio
//     driver writes them). After any silence before the music starts, it
//     must be MUSIC.ogg as one pass of vorbisfile decodes it, looped with
//     nothing left out or put in. Prints "frames N loops L" (whole loops
//     and the part of one as a decimal), exit status 1 with the first
//     difference otherwise.
#include <vorbis/vorbisfile.h>

#include <bit>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "support/TestMedia.h"

namespace {

std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

std::vector<uint8_t> Concat(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The file of the given kind; empty for an unknown one.
std::vector<uint8_t> Make(const std::string& kind) {
    const std::vector<TTone> stereo = {{440, 0.5}, {660, 0.3}};
    if (kind == "trim" || kind == "offset") {
        std::vector<uint8_t> ogg = EncodeOgg(44100, stereo, 44100 * 9 / 2);
        if (kind == "trim") ShiftOggGranules(ogg, -1000, true);
        else ShiftOggGranules(ogg, 44100 * 3, false);
        return ogg;
    }
    if (kind == "cut") {
        std::vector<uint8_t> ogg = EncodeOgg(44100, stereo, 44100 * 3);
        ogg.resize(ogg.size() / 2);
        return ogg;
    }
    if (kind == "opus-later") {
        const std::vector<uint8_t> opus = OggOfPackets(
            {Bytes(std::string("OpusHead\x01\x02\x38\x01\x80\xbb\0\0\0\0\0", 19)), Bytes("OpusTags"), Bytes("\xfc\xff")},
            9);
        return Concat(EncodeOgg(22050, {{440, 0.5}}, 11025), opus);
    }
    if (kind == "three-channel") return EncodeOgg(22050, {{440, 0.5}, {550, 0.5}, {660, 0.5}}, 2000);
    if (kind == "claims-long") return EncodeOgg(8000, {{440, 0.5}}, 2000, 1, ogg_int64_t(21) * 60 * 8000);
    if (kind == "long-liar") return EncodeOgg(8000, {{440, 0.5}}, 21 * 60 * 8000, 1, 60 * 8000, -0.1f);
    if (kind == "twenty-minutes") return EncodeOgg(48000, stereo, 20 * 60 * 48000, 1, -1, -0.1f);
    return {};
}

// One plain pass of vorbisfile over the file, as the game's music must sound.
bool OnePass(const char* path, std::vector<int16_t>& samples, int& channels) {
    OggVorbis_File file;
    if (ov_fopen(path, &file) != 0) return false;
    const vorbis_info* info = ov_info(&file, -1);
    channels = info ? info->channels : 0;
    char buffer[8192];
    int link = 0;
    for (long got; (got = ov_read(&file, buffer, sizeof buffer, std::endian::native == std::endian::big, 2, 1, &link)) != 0;) {
        if (got == OV_HOLE) continue;
        if (got < 0) break;
        const auto* p = reinterpret_cast<const int16_t*>(buffer);
        samples.insert(samples.end(), p, p + got / 2);
    }
    ov_clear(&file);
    return channels > 0 && !samples.empty();
}

bool Silent(const int16_t* frame, int channels) {
    for (int c = 0; c < channels; ++c)
        if (frame[c] != 0) return false;
    return true;
}

int CheckPlayed(const char* musicPath, const char* playedPath) {
    std::vector<int16_t> music;
    int channels = 0;
    if (!OnePass(musicPath, music, channels)) {
        std::fprintf(stderr, "zep-music-tool: %s: not decodable\n", musicPath);
        return 2;
    }
    std::vector<int16_t> played;
    FILE* f = std::fopen(playedPath, "rb");
    if (f == nullptr) {
        std::fprintf(stderr, "zep-music-tool: %s: cannot open\n", playedPath);
        return 2;
    }
    int16_t chunk[16384];
    for (size_t n; (n = std::fread(chunk, 2, 16384, f)) > 0;) played.insert(played.end(), chunk, chunk + n);
    std::fclose(f);
    const size_t ch = size_t(channels), musicFrames = music.size() / ch, playedFrames = played.size() / ch;
    // Silence may come before the music (the device running before it is
    // told to play); the music itself may start silent as well.
    size_t p = 0, m = 0;
    while (p < playedFrames && Silent(&played[p * ch], channels)) ++p;
    while (m < musicFrames && Silent(&music[m * ch], channels)) ++m;
    if (p == playedFrames) {
        std::fprintf(stderr, "zep-music-tool: %s: nothing but silence (%zu frames)\n", playedPath, playedFrames);
        return 1;
    }
    const size_t start = p;
    for (; p < playedFrames; ++p, m = (m + 1) % musicFrames) {
        if (std::memcmp(&played[p * ch], &music[m * ch], ch * 2) != 0) {
            std::fprintf(stderr,
                         "zep-music-tool: %s: frame %zu played (%zu after the music began) is not frame %zu of "
                         "the music (%d, not %d)\n",
                         playedPath, p, p - start, m, played[p * ch], music[m * ch]);
            return 1;
        }
    }
    const size_t frames = playedFrames - start;
    std::printf("frames %zu loops %.3f\n", frames, double(frames) / double(musicFrames));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "write" && argc == 4) {
        const std::vector<uint8_t> ogg = Make(argv[2]);
        if (ogg.empty()) {
            std::fprintf(stderr, "zep-music-tool: no such kind of file: %s\n", argv[2]);
            return 2;
        }
        FILE* f = std::fopen(argv[3], "wb");
        const bool ok = f && std::fwrite(ogg.data(), 1, ogg.size(), f) == ogg.size();
        if (!f || std::fclose(f) != 0 || !ok) {
            std::fprintf(stderr, "zep-music-tool: cannot write %s\n", argv[3]);
            return 2;
        }
        return 0;
    }
    if (command == "check-played" && argc == 4) return CheckPlayed(argv[2], argv[3]);
    std::fprintf(stderr, "usage: zep-music-tool write KIND OUT.ogg | check-played MUSIC.ogg PLAYED.raw\n");
    return 2;
}
