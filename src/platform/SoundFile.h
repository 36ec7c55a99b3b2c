// SPDX-FileCopyrightText: 2026 The ZEP developers
// SPDX-License-Identifier: MIT
// Turning the game's Ogg Vorbis music into plain 16-bit samples the sound
// output can play.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Decoded sound: signed 16-bit samples, channels interleaved (left first).
struct TPcm {
    int rate = 0;     // frames per second, 8000..192000
    int channels = 0; // 1 or 2
    std::vector<int16_t> samples;
};

// Decodes a whole Ogg Vorbis stream held in memory. On failure returns false,
// leaves out empty and sets error to one of "empty file",
// "not an Ogg Vorbis file" (not Ogg at all, or cut inside its headers),
// "<codec> sound in an Ogg file: a format the game does not play (it plays
// Ogg Vorbis)" (Opus, FLAC, Speex; "an Ogg file without Vorbis sound" for
// others; any link of a chained file counts), "corrupt Ogg Vorbis data",
// "N-channel sound: a format the game does not play (it plays mono or
// stereo)", "sound at N Hz: a format the game does not play (it plays 8000
// to 192000 Hz)", "streams in file differ in format", "music too long"
// (over 20 minutes, or more samples than 20 minutes of 48 kHz stereo,
// about 230 MB) or "no sound in file". Any bytes at all are safe to pass.
bool DecodeOgg(const uint8_t* data, size_t size, TPcm& out, std::string& error);

// Reads the Ogg Vorbis file at path (64 MiB at most) and decodes it; file
// errors are those of ReadWholeFile in ImageFile.h.
bool LoadOggFile(const std::string& path, TPcm& out, std::string& error);
