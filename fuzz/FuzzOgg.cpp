// SPDX-FileCopyrightText: 2026 The ZEP developers
// SPDX-License-Identifier: MIT
// Fuzz target: any bytes through the game's music loader. It must either
// refuse with a reason and leave no sound behind, or return sound the output
// can play: a supported rate and channel count, whole frames, and no more
// than the loader allows (20 minutes, and never more samples than 20 minutes
// of 48 kHz stereo). The music decoder driven in slices (of a size the input
// picks) must refuse the same bytes when it opens them, or give the same
// samples.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/SoundFile.h"

namespace {

void Require(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "zep-fuzz-ogg: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TPcm pcm;
    pcm.rate = 5; // must be reset on failure
    std::string error;
    if (!DecodeOgg(data, size, pcm, error)) {
        Require(!error.empty(), "refused without a reason");
        Require(pcm.rate == 0 && pcm.channels == 0 && pcm.samples.empty(), "refused but left sound behind");
        // Refused when opened, with the same reason; or opened, and found
        // to hold no sound only once decoded.
        TMusicDecoder decoder;
        std::string openError;
        if (decoder.Open(std::vector<uint8_t>(data, data + size), openError))
            Require(error == "no sound in file", "refused whole but opened in slices");
        else
            Require(openError == error, "refused for another reason when opened");
        return 0;
    }
    Require(pcm.rate >= 8000 && pcm.rate <= 192000, "decoded an unsupported rate");
    Require(pcm.channels == 1 || pcm.channels == 2, "decoded an unsupported channel count");
    Require(!pcm.samples.empty(), "decoded no sound");
    Require(pcm.samples.size() % size_t(pcm.channels) == 0, "decoded a partial frame");
    Require(pcm.samples.size() / size_t(pcm.channels) <= size_t(20 * 60) * size_t(pcm.rate),
            "decoded more than 20 minutes");
    Require(pcm.samples.size() <= size_t(20 * 60) * 48000 * 2, "decoded more than 20 minutes of 48 kHz stereo");

    TMusicDecoder decoder;
    std::string openError;
    Require(decoder.Open(std::vector<uint8_t>(data, data + size), openError), "decoded whole but refused in slices");
    const size_t slice = 1 + (size > 0 ? data[size - 1] * 37u : 0u);
    while (decoder.DecodeSome(slice)) {
    }
    Require(decoder.Done(), "slices ended before the end");
    Require(decoder.DecodedFrames() * size_t(decoder.Channels()) == pcm.samples.size() &&
                std::memcmp(decoder.Samples(), pcm.samples.data(), pcm.samples.size() * 2) == 0,
            "decoded in slices differs from decoded whole");
    return 0;
}
