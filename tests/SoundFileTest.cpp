// SPDX-FileCopyrightText: 2026 The ZEP developers
// SPDX-License-Identifier: MIT
// The music decoder: Ogg Vorbis comes back at the rate, channel count and
// exact length it was made with, sounding like what went in, and bad bytes or
// bad files give an error instead of a crash.
#include "platform/SoundFile.h"
#include "support/TestMedia.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include <vorbis/vorbisfile.h>

namespace {

// RMS of the difference between decoded channel c and its tone, and the
// tone's own RMS.
void CompareChannel(const TPcm& pcm, const TTone& tone, int c, double& errorRms, double& toneRms) {
    const size_t frames = pcm.samples.size() / size_t(pcm.channels);
    double errorSum = 0, toneSum = 0;
    for (size_t f = 0; f < frames; ++f) {
        const double want = ToneAt(tone, int(f), pcm.rate);
        const double got = pcm.samples[f * pcm.channels + c] / 32768.0;
        errorSum += (got - want) * (got - want);
        toneSum += want * want;
    }
    errorRms = std::sqrt(errorSum / frames);
    toneRms = std::sqrt(toneSum / frames);
}

struct TGoodCase {
    const char* name;
    int rate;
    std::vector<TTone> tones;
};

TEST(OggDecode, DecodesWhatWasEncoded) {
    const TGoodCase cases[] = {
        {"mono 22050", 22050, {{440, 0.5}}},
        // Different tones left and right, so swapped channels would show.
        {"stereo 44100", 44100, {{440, 0.5}, {660, 0.3}}},
    };
    for (const TGoodCase& c : cases) {
        SCOPED_TRACE(c.name);
        const int frames = c.rate / 2;
        const std::vector<uint8_t> ogg = EncodeOgg(c.rate, c.tones, frames);
        TPcm pcm;
        std::string error;
        ASSERT_TRUE(DecodeOgg(ogg.data(), ogg.size(), pcm, error)) << error;
        EXPECT_EQ(pcm.rate, c.rate);
        EXPECT_EQ(pcm.channels, int(c.tones.size()));
        ASSERT_EQ(pcm.samples.size(), size_t(frames) * c.tones.size());
        for (size_t ch = 0; ch < c.tones.size(); ++ch) {
            SCOPED_TRACE("channel " + std::to_string(ch));
            double errorRms = 0, toneRms = 0;
            CompareChannel(pcm, c.tones[ch], int(ch), errorRms, toneRms);
            EXPECT_LT(errorRms, 0.1 * toneRms);
        }
    }
}

TEST(OggDecode, ChainedStreamsPlayInTurn) {
    std::vector<uint8_t> ogg = EncodeOgg(22050, {{440, 0.5}}, 3000);
    const std::vector<uint8_t> second = EncodeOgg(22050, {{880, 0.5}}, 2000, 2);
    ogg.insert(ogg.end(), second.begin(), second.end());
    TPcm pcm;
    std::string error;
    ASSERT_TRUE(DecodeOgg(ogg.data(), ogg.size(), pcm, error)) << error;
    EXPECT_EQ(pcm.samples.size(), 5000u);
}

std::vector<uint8_t> RandomBytes(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> out(n);
    for (auto& b : out) b = uint8_t(rng());
    return out;
}

std::vector<uint8_t> Bytes(const std::string& text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

std::vector<uint8_t> Concat(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<size_t> PageEnds(const std::vector<uint8_t>& ogg);

// ogg with its granule positions moved by delta (ShiftOggGranules).
std::vector<uint8_t> Shifted(std::vector<uint8_t> ogg, ogg_int64_t delta, bool firstSoundPageOnly) {
    EXPECT_GT(ShiftOggGranules(ogg, delta, firstSoundPageOnly), 0u);
    return ogg;
}

std::vector<uint8_t> Prefix(const std::vector<uint8_t>& bytes, size_t n) {
    return std::vector<uint8_t>(bytes.begin(), bytes.begin() + std::min(n, bytes.size()));
}

// What vorbisfile gives in one plain pass over the file, read from start to
// end: the samples the game played before long music was decoded in halves.
std::vector<int16_t> OnePassSamples(const std::vector<uint8_t>& ogg) {
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("zep-one-pass-" + std::to_string(getpid()) + ".ogg")).string();
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(ogg.data(), 1, ogg.size(), f);
    std::fclose(f);
    std::vector<int16_t> samples;
    OggVorbis_File file;
    if (ov_fopen(path.c_str(), &file) == 0) {
        char buffer[4096];
        int link = 0;
        for (long got; (got = ov_read(&file, buffer, sizeof buffer, 0, 2, 1, &link)) != 0;) {
            if (got == OV_HOLE) continue;
            if (got < 0) break;
            const auto* p = reinterpret_cast<const int16_t*>(buffer);
            samples.insert(samples.end(), p, p + got / 2);
        }
        ov_clear(&file);
    }
    std::remove(path.c_str());
    return samples;
}

// The bytes of a file.
std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::vector<uint8_t> bytes;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return bytes;
    uint8_t chunk[65536];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) bytes.insert(bytes.end(), chunk, chunk + n);
    std::fclose(f);
    return bytes;
}

// The music decoder driven a slice of the given size at a time, as the game
// drives it while the music plays; nothing is decoded before the first slice.
std::vector<int16_t> StreamedSamples(const std::vector<uint8_t>& ogg, size_t slice) {
    TMusicDecoder decoder;
    std::string error;
    EXPECT_TRUE(decoder.Open(ogg, error)) << error;
    EXPECT_EQ(decoder.DecodedFrames(), 0u);
    EXPECT_FALSE(decoder.Done());
    size_t before = 0;
    while (decoder.DecodeSome(slice)) {
        EXPECT_GT(decoder.DecodedFrames(), before) << "a slice that decoded nothing";
        before = decoder.DecodedFrames();
    }
    EXPECT_TRUE(decoder.Done());
    EXPECT_FALSE(decoder.DecodeSome(slice)) << "more after the end";
    const size_t count = decoder.DecodedFrames() * size_t(decoder.Channels());
    return count ? std::vector<int16_t>(decoder.Samples(), decoder.Samples() + count) : std::vector<int16_t>();
}

// Whatever the file (trimmed at its start, starting at an offset, lying
// about its length, cut short, damaged or chained) and however small the
// slices it is decoded in, the music is what one plain pass of vorbisfile
// over the file gives, sample for sample.
TEST(OggDecode, EveryFileIsTheOnePassSampleForSampleInAnySlices) {
    const std::vector<uint8_t> stereo = EncodeOgg(44100, {{440, 0.5}, {660, 0.3}}, 44100 * 6 + 37);
    const std::vector<uint8_t> second = EncodeOgg(44100, {{880, 0.5}, {220, 0.3}}, 44100 * 5, 2);
    const size_t middlePage = PageEnds(stereo).size() / 2;
    std::vector<uint8_t> damaged = stereo, unchecked = stereo;
    EXPECT_TRUE(DamageOggPacket(damaged, middlePage, 3, 0xA5));
    unchecked[PageEnds(stereo)[middlePage] + 40] ^= 0xFF; // a page whose checksum no longer holds
    struct {
        const char* name;
        std::vector<uint8_t> ogg;
    } const cases[] = {
        {"stereo 44100, 6 s and 37 frames", stereo},
        {"mono 8000, exactly 4 s", EncodeOgg(8000, {{300, 0.7}}, 8000 * 4)},
        {"mono 22050, just under 4 s", EncodeOgg(22050, {{500, 0.7}}, 22050 * 4 - 1)},
        {"claims twice its length", EncodeOgg(22050, {{500, 0.7}}, 22050 * 5, 1, 22050 * 10)},
        {"claims half its length", EncodeOgg(22050, {{500, 0.7}}, 22050 * 5, 1, 22050 * 5 / 2)},
        {"cut at 70 %", Prefix(stereo, stereo.size() * 7 / 10)},
        {"a packet damaged in the middle", damaged},
        {"a page in the middle failing its checksum", unchecked},
        {"chained", Concat(stereo, second)},
        // A stream that starts with trimmed samples: its first sound page's
        // granule is smaller than what that page's packets give.
        {"start trim: the first sound page's granule 1000 short", Shifted(stereo, -1000, true)},
        {"start trim: every granule 1000 short", Shifted(stereo, -1000, false)},
        // A stream that starts at an offset (cut out of a longer one).
        {"start offset: every granule 3 s on", Shifted(stereo, 44100 * 3, false)},
        {"start offset, mono 8000", Shifted(EncodeOgg(8000, {{300, 0.7}}, 8000 * 5), 8000 * 60, false)},
        {"chained, the second link trimmed at its start", Concat(stereo, Shifted(second, -700, true))},
        {"the game's own music, as built", ReadBytes(std::string(ZEP_BUILD_DIR) + "/main.ogg")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.ogg.empty());
        const std::vector<int16_t> expected = OnePassSamples(c.ogg);
        ASSERT_FALSE(expected.empty());
        TPcm pcm;
        std::string error;
        EXPECT_TRUE(DecodeOgg(c.ogg.data(), c.ogg.size(), pcm, error)) << error;
        EXPECT_EQ(pcm.samples.size(), expected.size());
        EXPECT_TRUE(pcm.samples == expected) << "decoded whole";
        for (size_t slice : {size_t(1), size_t(1000), size_t(1) << 20}) {
            const std::vector<int16_t> streamed = StreamedSamples(c.ogg, slice);
            EXPECT_EQ(streamed.size(), expected.size()) << "in slices of " << slice;
            EXPECT_TRUE(streamed == expected) << "in slices of " << slice;
        }
    }
}

TEST(OggDecode, BadBytesGiveErrors) {
    const std::vector<uint8_t> mono = EncodeOgg(22050, {{440, 0.5}}, 11025);
    const std::vector<uint8_t> stereo = EncodeOgg(44100, {{440, 0.5}, {660, 0.3}}, 4000, 2);
    const std::string oggs = "OggS";
    const std::vector<uint8_t> opus = OggOfPackets(
        {Bytes(std::string("OpusHead\x01\x02\x38\x01\x80\xbb\0\0\0\0\0", 19)), Bytes("OpusTags"), Bytes("\xfc\xff")},
        9);
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        std::string error;
    } cases[] = {
        {"empty", {}, "empty file"},
        {"random bytes", RandomBytes(4000, 5), "not an Ogg Vorbis file"},
        {"page marker then garbage", Concat(std::vector<uint8_t>(oggs.begin(), oggs.end()), RandomBytes(500, 6)),
         "not an Ogg Vorbis file"},
        {"three channels", EncodeOgg(22050, {{440, 0.5}, {550, 0.5}, {660, 0.5}}, 2000),
         "3-channel sound: a format the game does not play (it plays mono or stereo)"},
        {"stereo then three channels", Concat(stereo, EncodeOgg(44100, {{1, 1}, {2, 1}, {3, 1}}, 2000, 3)),
         "3-channel sound: a format the game does not play (it plays mono or stereo)"},
        // Other codecs in Ogg: in the file's first link or a later one.
        {"Opus", opus, "Opus sound in an Ogg file: a format the game does not play (it plays Ogg Vorbis)"},
        {"Vorbis then Opus", Concat(mono, opus),
         "Opus sound in an Ogg file: a format the game does not play (it plays Ogg Vorbis)"},
        {"FLAC in Ogg", OggOfPackets({Bytes("\x7f" "FLAC\x01\x00\x00\x01" "fLaC" + std::string(38, '\0')), Bytes("x")}),
         "FLAC sound in an Ogg file: a format the game does not play (it plays Ogg Vorbis)"},
        {"Speex", OggOfPackets({Bytes("Speex   1.2" + std::string(69, '\0')), Bytes("x")}),
         "Speex sound in an Ogg file: a format the game does not play (it plays Ogg Vorbis)"},
        {"unknown codec", OggOfPackets({Bytes("not a codec header"), Bytes("x"), Bytes("y")}),
         "an Ogg file without Vorbis sound: a format the game does not play (it plays Ogg Vorbis)"},
        {"mono then stereo", Concat(mono, stereo), "streams in file differ in format"},
        // Its last page claims 21 minutes.
        {"claims 21 minutes", EncodeOgg(8000, {{440, 0.5}}, 2000, 1, ogg_int64_t(21) * 60 * 8000), "music too long"},
        // 21 minutes of sound whose last page claims one.
        {"21 minutes claiming one", EncodeOgg(8000, {{440, 0.5}}, 21 * 60 * 8000, 1, 60 * 8000, -0.1f),
         "music too long"},
        {"headers and no sound", Prefix(mono, PageEnds(mono)[1]), "no sound in file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TPcm pcm;
        pcm.rate = 1;
        pcm.samples.assign(4, 1);
        std::string error;
        EXPECT_FALSE(DecodeOgg(c.bytes.data(), c.bytes.size(), pcm, error));
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(pcm.rate, 0);
        EXPECT_TRUE(pcm.samples.empty());
        // Refused when the file is opened, before any of it is decoded: the
        // game stops before its first frame.
        TMusicDecoder decoder;
        error.clear();
        EXPECT_FALSE(decoder.Open(c.bytes, error));
        EXPECT_EQ(error, c.error) << "on opening";
        EXPECT_FALSE(decoder.DecodeSome(1000));
        EXPECT_EQ(decoder.DecodedFrames(), 0u);
    }
}

// Offsets just past each Ogg page of a well-formed file.
std::vector<size_t> PageEnds(const std::vector<uint8_t>& ogg) {
    std::vector<size_t> ends;
    size_t at = 0;
    while (at + 27 <= ogg.size()) {
        const size_t segments = ogg[at + 26];
        size_t body = 0;
        for (size_t i = 0; i < segments; ++i) body += ogg[at + 27 + i];
        at += 27 + segments + body;
        ends.push_back(at);
    }
    return ends;
}

TEST(OggDecode, CutFileDecodesShorterOrFails) {
    const int frames = 22050;
    const std::vector<uint8_t> ogg = EncodeOgg(22050, {{440, 0.5}}, frames);
    const std::vector<size_t> pages = PageEnds(ogg);
    ASSERT_GT(pages.size(), 6u);
    ASSERT_EQ(pages.back(), ogg.size());
    const size_t headersEnd = pages[1]; // identification, then comments and codebooks
    const size_t midPage = pages[pages.size() / 2];

    struct TCut {
        size_t at;
        const char* expected; // error, or "" for a shorter decode, or nullptr for either
    };
    const TCut cuts[] = {
        {1, "not an Ogg Vorbis file"},
        {30, "not an Ogg Vorbis file"},
        {pages[0], "not an Ogg Vorbis file"},
        {headersEnd - 10, "not an Ogg Vorbis file"},
        {headersEnd, "no sound in file"},
        {midPage, ""},
        {midPage + 20, nullptr},
        {ogg.size() - 1, nullptr},
    };
    for (const TCut& cut : cuts) {
        SCOPED_TRACE("cut at " + std::to_string(cut.at) + " of " + std::to_string(ogg.size()));
        // Copied so that reading past the cut is caught by the sanitizers.
        const std::vector<uint8_t> part = Prefix(ogg, cut.at);
        TPcm pcm;
        std::string error;
        const bool ok = DecodeOgg(part.data(), part.size(), pcm, error);
        if (cut.expected != nullptr) {
            EXPECT_EQ(ok, *cut.expected == 0);
            EXPECT_EQ(error, cut.expected);
        }
        if (ok) {
            EXPECT_GT(pcm.samples.size(), 0u);
            EXPECT_LT(pcm.samples.size(), size_t(frames));
        } else {
            EXPECT_FALSE(error.empty());
            EXPECT_TRUE(pcm.samples.empty());
        }
    }
}

TEST(OggFile, LoadsAndReportsFileProblems) {
    char pattern[] = "/tmp/zep-sound-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    const std::string good = dir + "/main.ogg";
    const std::vector<uint8_t> ogg = EncodeOgg(22050, {{440, 0.5}}, 5000);
    FILE* f = std::fopen(good.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fwrite(ogg.data(), 1, ogg.size(), f), ogg.size());
    std::fclose(f);
    const std::string empty = dir + "/empty.ogg";
    std::fclose(std::fopen(empty.c_str(), "wb"));

    TPcm pcm;
    std::string error;
    EXPECT_TRUE(LoadOggFile(good, pcm, error)) << error;
    EXPECT_EQ(pcm.samples.size(), 5000u);

    const struct {
        std::string path, error;
    } cases[] = {
        {dir + "/missing.ogg", "cannot open: No such file or directory"},
        {dir, "is a folder"},
        {empty, "empty file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_FALSE(LoadOggFile(c.path, pcm, error));
        EXPECT_EQ(error, c.error);
    }
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

} // namespace
