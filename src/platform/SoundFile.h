// SPDX-FileCopyrightText: 2026 The ZEP developers
// SPDX-License-Identifier: MIT
// Turning the game's Ogg Vorbis music into plain 16-bit samples the sound
// output can play.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Decoded sound: signed 16-bit samples, channels interleaved (left first).
struct TPcm {
    int rate = 0;     // frames per second, 8000..192000
    int channels = 0; // 1 or 2
    std::vector<int16_t> samples;
};

// The music decoded in one pass, a slice at a time, into a buffer set aside
// for the whole piece when the file is opened: whoever drives it (a thread
// of its own, or the frame loop a little each frame) calls DecodeSome until
// it returns false, while the sound output plays the part already decoded.
// Plain portable code: no threads of its own, no window system.
//
// Open checks everything that can be known without decoding (the headers,
// the codec, channels and rate of every link of a chained file, the length
// the pages add up to) so that a file the game cannot play is refused before
// the game shows anything. What decoding finds later (a hole, a damaged or
// missing end) only ends the piece there: the sound decoded up to that
// point is the music, as a file cut short plays every whole page before the
// cut.
//
// Threads: Open and DecodeSome on one thread at a time (the decoding one).
// Once Open has returned, any thread may call Rate, Channels, Samples,
// DecodedFrames and Done: the first DecodedFrames() * Channels() samples
// never change again, and nothing is ever moved (no reallocation).
class TMusicDecoder {
public:
    TMusicDecoder();
    ~TMusicDecoder();
    TMusicDecoder(const TMusicDecoder&) = delete;
    TMusicDecoder& operator=(const TMusicDecoder&) = delete;

    // Takes the whole file and checks it; errors as for DecodeOgg (but "no
    // sound in file" only where no page holds any), and "not enough memory
    // for the music". False leaves the decoder as new; a second Open fails.
    bool Open(std::vector<uint8_t> bytes, std::string& error);
    // Reads the file at path (64 MiB at most; errors of ReadWholeFile in
    // ImageFile.h) and opens it.
    bool OpenFile(const std::string& path, std::string& error);

    int Rate() const { return rate_; }
    int Channels() const { return channels_; }

    // Decodes about frames more frames (at least one packet's worth) onto
    // the end of the decoded part. False once the piece is wholly decoded
    // (or before Open): there is nothing more to do.
    bool DecodeSome(size_t frames);

    // Frames decoded so far, and whether that is the whole piece.
    size_t DecodedFrames() const { return decoded_.load(std::memory_order_acquire); }
    bool Done() const { return done_.load(std::memory_order_acquire); }
    // The buffer, channels interleaved; valid from Open to destruction.
    const int16_t* Samples() const { return samples_.get(); }

private:
    void Finish(size_t frames);

    struct TState; // vorbisfile's, and the file's bytes it reads
    std::unique_ptr<TState> state_;
    std::unique_ptr<int16_t[]> samples_;
    size_t capacity_ = 0; // frames the buffer holds
    int rate_ = 0, channels_ = 0;
    std::atomic<size_t> decoded_{0};
    std::atomic<bool> done_{false};
};

// Decodes a whole Ogg Vorbis stream held in memory, as TMusicDecoder does
// driven to its end. On failure returns false, leaves out empty and sets
// error to one of "empty file",
// "not an Ogg Vorbis file" (not Ogg at all, or cut inside its headers),
// "<codec> sound in an Ogg file: a format the game does not play (it plays
// Ogg Vorbis)" (Opus, FLAC, Speex; "an Ogg file without Vorbis sound" for
// others; any link of a chained file counts), "corrupt Ogg Vorbis data",
// "N-channel sound: a format the game does not play (it plays mono or
// stereo)", "sound at N Hz: a format the game does not play (it plays 8000
// to 192000 Hz)", "streams in file differ in format", "music too long"
// (over 20 minutes, or more samples than 20 minutes of 48 kHz stereo,
// about 230 MB, whether the stream's length fields say so or its pages add
// up to it) or "no sound in file". Any bytes at all are safe to pass.
bool DecodeOgg(const uint8_t* data, size_t size, TPcm& out, std::string& error);

// Reads the Ogg Vorbis file at path (64 MiB at most) and decodes it; file
// errors are those of ReadWholeFile in ImageFile.h.
bool LoadOggFile(const std::string& path, TPcm& out, std::string& error);
