// SPDX-FileCopyrightText: 2026 The ZEP developers
// SPDX-License-Identifier: MIT
// Ogg Vorbis decoding with libvorbisfile, called directly, reading from
// memory so that the file is read (and size-checked) in one place.
#include "platform/SoundFile.h"

#include "platform/ImageFile.h"

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

constexpr size_t kMaxFileBytes = 64u * 1024u * 1024u;
constexpr long kMinRate = 8000, kMaxRate = 192000;
// The game's music loops; anything longer than this is not music for it and
// would cost hundreds of megabytes once decoded.
constexpr int64_t kMaxSeconds = 20 * 60;
// The whole piece is held in memory decoded, so its size is capped too: 20
// minutes of 48 kHz stereo (230 MB). Without it, 20 minutes at 192 kHz would
// be 920 MB, and a file of near-silent packets reaches that from a few
// hundred kilobytes.
constexpr size_t kMaxSamples = size_t(kMaxSeconds) * 48000 * 2;
// ov_read gives at most one packet's output a call; this is more than any.
constexpr size_t kReadFrames = 8192;

// The bytes vorbisfile reads through the callbacks below.
struct TMemoryStream {
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t pos = 0;
};

size_t ReadMemory(void* dest, size_t itemSize, size_t items, void* source) {
    auto* stream = static_cast<TMemoryStream*>(source);
    if (itemSize == 0) return 0;
    const size_t left = stream->size - stream->pos;
    size_t count = items;
    if (count > left / itemSize) count = left / itemSize;
    std::memcpy(dest, stream->data + stream->pos, count * itemSize);
    stream->pos += count * itemSize;
    return count;
}

int SeekMemory(void* source, ogg_int64_t offset, int whence) {
    auto* stream = static_cast<TMemoryStream*>(source);
    ogg_int64_t base = 0;
    if (whence == SEEK_CUR) base = ogg_int64_t(stream->pos);
    else if (whence == SEEK_END) base = ogg_int64_t(stream->size);
    else if (whence != SEEK_SET) return -1;
    if (offset < -base || offset > ogg_int64_t(stream->size) - base) return -1;
    stream->pos = size_t(base + offset);
    return 0;
}

long TellMemory(void* source) { return long(static_cast<TMemoryStream*>(source)->pos); }

const ov_callbacks kMemoryCallbacks = {ReadMemory, SeekMemory, nullptr, TellMemory};

// The sound a stream's first packet starts, by its magic bytes.
std::string CodecOf(const ogg_page& page) {
    const auto* body = reinterpret_cast<const char*>(page.body);
    const size_t size = size_t(page.body_len);
    auto starts = [&](const char* magic, size_t length) {
        return size >= length && std::memcmp(body, magic, length) == 0;
    };
    if (starts("\x01vorbis", 7)) return "Vorbis";
    if (starts("OpusHead", 8)) return "Opus";
    if (starts("\x7f" "FLAC", 5)) return "FLAC";
    if (starts("Speex   ", 8)) return "Speex";
    if (starts("\x80theora", 7)) return "Theora";
    return "";
}

// What a look at every page of the file finds, before vorbisfile opens it.
struct TPageScan {
    std::string codecError; // a link with no Vorbis stream: the format it holds instead
    // The frames a one-pass decode can give at most: for the Vorbis stream
    // vorbisfile plays in each link, a quarter of the two block sizes around
    // each join of two packets, as the decoder makes them, before the
    // granule positions trim the start and end of the link.
    uint64_t frames = 0;
    // How much those trims can take off a link made by an ordinary encoder:
    // a long block's worth, for each link.
    uint64_t trimmable = 0;
};

// Follows the Vorbis stream of one link through its pages: its three
// headers (for the block sizes), then the block size of every packet.
class TBlockCounter {
public:
    TBlockCounter() {
        ogg_stream_init(&stream_, 0);
        vorbis_info_init(&info_);
        vorbis_comment_init(&comment_);
    }
    ~TBlockCounter() {
        vorbis_comment_clear(&comment_);
        vorbis_info_clear(&info_);
        ogg_stream_clear(&stream_);
    }
    TBlockCounter(const TBlockCounter&) = delete;
    TBlockCounter& operator=(const TBlockCounter&) = delete;

    // Starts on the stream whose first page this is.
    void Follow(ogg_page& page) {
        vorbis_comment_clear(&comment_);
        vorbis_info_clear(&info_);
        vorbis_info_init(&info_);
        vorbis_comment_init(&comment_);
        ogg_stream_reset_serialno(&stream_, ogg_page_serialno(&page));
        following_ = true;
        headers_ = 0;
        lastBlock_ = -1;
    }
    void Stop() { following_ = false; }

    // Takes a page if it is the followed stream's; adds to scan.
    void Take(ogg_page& page, TPageScan& scan) {
        if (!following_ || ogg_page_serialno(&page) != stream_.serialno) return;
        if (ogg_stream_pagein(&stream_, &page) != 0) return;
        ogg_packet packet;
        for (int got; (got = ogg_stream_packetout(&stream_, &packet)) != 0;) {
            if (got < 0) continue; // a hole: the packets either side still count
            if (headers_ < 3) {
                // Headers vorbisfile could not read either: it plays nothing of this link.
                if (vorbis_synthesis_headerin(&info_, &comment_, &packet) != 0) {
                    following_ = false;
                    return;
                }
                if (++headers_ == 3) scan.trimmable += uint64_t(std::max(vorbis_info_blocksize(&info_, 1), 0));
                continue;
            }
            const long block = vorbis_packet_blocksize(&info_, &packet);
            if (block <= 0) continue; // not a sound packet: the decoder skips it
            if (lastBlock_ > 0) scan.frames += uint64_t(lastBlock_ + block) >> 2;
            lastBlock_ = block;
        }
    }

private:
    ogg_stream_state stream_;
    vorbis_info info_;
    vorbis_comment comment_;
    bool following_ = false;
    int headers_ = 0;
    long lastBlock_ = -1;
};

// Looks at every page libogg accepts (checksums and all). Each link of a
// chained file starts with the first pages of one or more logical streams;
// a link in which none is Vorbis is sound in another format, which
// vorbisfile would call not Vorbis at the start of the file and skip or
// misread later on. In each link, the first Vorbis stream is the one
// vorbisfile plays, and its packets are counted.
TPageScan ScanPages(const uint8_t* data, size_t size) {
    TPageScan scan;
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    TBlockCounter counter;
    bool inLink = false, linkHasVorbis = false;
    std::string firstCodec;
    bool ok = true;
    auto endLink = [&] {
        if (inLink && !linkHasVorbis) ok = false;
        inLink = false;
    };
    // Fed a piece at a time, so libogg holds no more than a page or two.
    constexpr size_t kPiece = 16384;
    size_t fed = 0;
    ogg_page page;
    while (ok) {
        const int got = ogg_sync_pageout(&sync, &page);
        if (got < 0) continue; // bytes skipped to the next page
        if (got == 0) {
            if (fed == size) break;
            const size_t n = size - fed < kPiece ? size - fed : kPiece;
            char* buffer = ogg_sync_buffer(&sync, long(n));
            if (buffer == nullptr) break; // no memory to look: vorbisfile decides alone
            std::memcpy(buffer, data + fed, n);
            ogg_sync_wrote(&sync, long(n));
            fed += n;
            continue;
        }
        if (ogg_page_bos(&page)) {
            if (!inLink) {
                inLink = true;
                linkHasVorbis = false;
                firstCodec = CodecOf(page);
                counter.Stop();
            }
            if (CodecOf(page) == "Vorbis" && !linkHasVorbis) {
                linkHasVorbis = true;
                counter.Follow(page);
            }
        } else {
            endLink();
        }
        counter.Take(page, scan);
    }
    endLink();
    ogg_sync_clear(&sync);
    if (!ok)
        scan.codecError = (firstCodec.empty() ? std::string("an Ogg file without Vorbis sound")
                                              : firstCodec + (firstCodec == "Theora" ? " video" : " sound") +
                                                    " in an Ogg file") +
                          ": a format the game does not play (it plays Ogg Vorbis)";
    return scan;
}

// Checks every chained stream in the file against the first one: the game
// plays one rate and channel layout for the whole piece.
bool CheckFormat(OggVorbis_File& file, int& rate, int& channels, std::string& error) {
    const long links = ov_streams(&file);
    for (long link = 0; link < (links > 0 ? links : 1); ++link) {
        const vorbis_info* info = ov_info(&file, links > 0 ? int(link) : -1);
        if (info == nullptr) {
            error = "corrupt Ogg Vorbis data";
            return false;
        }
        if (info->channels != 1 && info->channels != 2) {
            error = std::to_string(info->channels) +
                    "-channel sound: a format the game does not play (it plays mono or stereo)";
            return false;
        }
        if (info->rate < kMinRate || info->rate > kMaxRate) {
            error = "sound at " + std::to_string(info->rate) +
                    " Hz: a format the game does not play (it plays 8000 to 192000 Hz)";
            return false;
        }
        if (link == 0) {
            rate = int(info->rate);
            channels = info->channels;
        } else if (info->rate != rate || info->channels != channels) {
            error = "streams in file differ in format";
            return false;
        }
    }
    return true;
}

} // namespace

// vorbisfile's state, reading the file's bytes held here.
struct TMusicDecoder::TState {
    std::vector<uint8_t> bytes;
    TMemoryStream stream;
    OggVorbis_File file{};
    bool fileOpen = false;
    int link = -1;    // the link being decoded
    size_t holes = 0; // ov_read's reports of lost data so far
    ~TState() {
        if (fileOpen) ov_clear(&file);
    }
};

TMusicDecoder::TMusicDecoder() = default;
TMusicDecoder::~TMusicDecoder() = default;

bool TMusicDecoder::Open(std::vector<uint8_t> bytes, std::string& error) {
    if (state_ || samples_) {
        error = "music already open";
        return false;
    }
    if (bytes.empty()) {
        error = "empty file";
        return false;
    }
    try {
        const TPageScan scan = ScanPages(bytes.data(), bytes.size());
        if (!scan.codecError.empty()) {
            error = scan.codecError;
            return false;
        }
        auto state = std::make_unique<TState>();
        state->bytes = std::move(bytes);
        state->stream.data = state->bytes.data();
        state->stream.size = state->bytes.size();
        const int opened = ov_open_callbacks(&state->stream, &state->file, nullptr, 0, kMemoryCallbacks);
        if (opened != 0) {
            // vorbisfile has already cleaned up after a failed open.
            error = opened == OV_ENOTVORBIS ? "not an Ogg Vorbis file" : "corrupt Ogg Vorbis data";
            return false;
        }
        state->fileOpen = true;
        int rate = 0, channels = 0;
        if (!CheckFormat(state->file, rate, channels, error)) return false;
        // The length the stream's granule positions give, and the one its
        // packets add up to: either over the limits refuses the file, so
        // that a file lying about its length is refused before it plays too.
        const uint64_t maxFrames = uint64_t(kMaxSeconds) * uint64_t(rate);
        const uint64_t limit = std::min<uint64_t>(maxFrames, kMaxSamples / size_t(channels));
        const ogg_int64_t total = ov_pcm_total(&state->file, -1); // negative when unknown
        if ((total > 0 && uint64_t(total) > limit) || scan.frames > limit + scan.trimmable) {
            error = "music too long";
            return false;
        }
        if (scan.frames == 0) {
            error = "no sound in file";
            return false;
        }
        // The buffer for the whole piece, set aside and not touched: memory
        // is taken page by page as the decode fills it, never copied.
        const size_t capacity = size_t(std::min(scan.frames, limit));
        samples_.reset(new (std::nothrow) int16_t[capacity * size_t(channels)]);
        if (!samples_) {
            error = "not enough memory for the music";
            return false;
        }
        capacity_ = capacity;
        rate_ = rate;
        channels_ = channels;
        state_ = std::move(state);
        return true;
    } catch (const std::bad_alloc&) {
        error = "not enough memory for the music";
        samples_.reset();
        return false;
    }
}

bool TMusicDecoder::OpenFile(const std::string& path, std::string& error) {
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(path, kMaxFileBytes, bytes, error)) return false;
    return Open(std::move(bytes), error);
}

bool TMusicDecoder::DecodeSome(size_t frames) {
    if (!state_) return false;
    TState& s = *state_;
    const size_t frameBytes = size_t(channels_) * 2;
    size_t at = decoded_.load(std::memory_order_relaxed);
    const size_t until = std::min(capacity_, at + std::max<size_t>(frames, 1));
    while (at < until) {
        // Straight into the buffer, past the part anyone else reads.
        char* into = reinterpret_cast<char*>(samples_.get() + at * size_t(channels_));
        const size_t want = std::min(until - at, kReadFrames) * frameBytes;
        int link = 0;
        const long got = ov_read(&s.file, into, int(want), std::endian::native == std::endian::big, 2, 1, &link);
        if (got == OV_HOLE) {
            // Each hole costs vorbisfile at least one page of input, so more
            // holes than input bytes means it is going round in circles.
            if (++s.holes > s.bytes.size()) break;
            continue;
        }
        if (got <= 0) break; // the end, or data past repair: the piece ends here
        if (link != s.link) {
            // Only reachable unchecked when the file could not be scanned up front.
            const vorbis_info* info = ov_info(&s.file, link);
            if (info == nullptr || info->rate != rate_ || info->channels != channels_) break;
            s.link = link;
        }
        at += size_t(got) / frameBytes;
        decoded_.store(at, std::memory_order_release);
    }
    if (at < until) {
        Finish(at); // stopped short of what was asked: nothing more will come
        return false;
    }
    if (at == capacity_) {
        Finish(at);
        return false;
    }
    return true;
}

// The piece is whole: vorbisfile's state and the file's bytes go.
void TMusicDecoder::Finish(size_t frames) {
    state_.reset();
    decoded_.store(frames, std::memory_order_release);
    done_.store(true, std::memory_order_release);
}

bool DecodeOgg(const uint8_t* data, size_t size, TPcm& out, std::string& error) {
    out = TPcm();
    try {
        TMusicDecoder decoder;
        if (!decoder.Open(std::vector<uint8_t>(data, data + (data ? size : 0)), error)) return false;
        while (decoder.DecodeSome(size_t(1) << 20)) {
        }
        const size_t frames = decoder.DecodedFrames();
        if (frames == 0) {
            error = "no sound in file";
            return false;
        }
        TPcm pcm;
        pcm.rate = decoder.Rate();
        pcm.channels = decoder.Channels();
        pcm.samples.assign(decoder.Samples(), decoder.Samples() + frames * size_t(decoder.Channels()));
        out = std::move(pcm);
        return true;
    } catch (const std::bad_alloc&) {
        error = "not enough memory for the music";
        out = TPcm();
        return false;
    }
}

bool LoadOggFile(const std::string& path, TPcm& out, std::string& error) {
    out = TPcm();
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(path, kMaxFileBytes, bytes, error)) return false;
    return DecodeOgg(bytes.data(), bytes.size(), out, error);
}
