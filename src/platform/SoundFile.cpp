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
#include <system_error>
#include <thread>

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
// Largest up-front reservation, so a lying length field cannot make us
// allocate much before any sound has actually been decoded.
constexpr size_t kMaxReserveSamples = 8u * 1024u * 1024u;
// Music at least this long is decoded in two halves at once, one on a
// thread of its own: the game waits for the whole piece before its first
// frame, and on a machine with two cores that halves the wait.
constexpr int64_t kSplitSeconds = 4;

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

// Appends bytes of ov_read's output (16-bit little-endian samples).
void AppendSamples(std::vector<int16_t>& samples, const char* buffer, size_t bytes) {
    const size_t count = bytes / 2, at = samples.size();
    samples.resize(at + count);
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(samples.data() + at, buffer, count * 2);
    } else {
        const auto* b = reinterpret_cast<const uint8_t*>(buffer);
        for (size_t i = 0; i < count; ++i) samples[at + i] = int16_t(uint16_t(b[2 * i] | (b[2 * i + 1] << 8)));
    }
}

// Frees vorbisfile's state however DecodeStream returns.
struct TVorbisFileGuard {
    OggVorbis_File* file;
    ~TVorbisFileGuard() { ov_clear(file); }
};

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

// Looks at the first page of every logical stream (the pages libogg accepts,
// checksums and all). Each link of a chained file starts with one or more
// such pages; a link in which none is Vorbis is sound in another format,
// which vorbisfile would call not Vorbis at the start of the file and skip or
// misread later on. False with the error naming the format.
bool CheckEveryLinkIsVorbis(const uint8_t* data, size_t size, std::string& error) {
    ogg_sync_state sync;
    ogg_sync_init(&sync);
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
        if (!ogg_page_bos(&page)) {
            endLink();
            continue;
        }
        if (!inLink) {
            inLink = true;
            linkHasVorbis = false;
            firstCodec = CodecOf(page);
        }
        if (CodecOf(page) == "Vorbis") linkHasVorbis = true;
    }
    endLink();
    ogg_sync_clear(&sync);
    if (ok) return true;
    error = (firstCodec.empty() ? std::string("an Ogg file without Vorbis sound")
                                : firstCodec + (firstCodec == "Theora" ? " video" : " sound") + " in an Ogg file") +
            ": a format the game does not play (it plays Ogg Vorbis)";
    return false;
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

// Decodes frames [first, last) of a one-link stream held in memory, on a
// vorbisfile handle of its own, into samples. Seeking in vorbisfile is exact
// to the sample, so two ranges put together give what one pass gives. False
// on anything out of the ordinary (a hole, an error, a stream that ends
// early or, for the last range, runs on): the caller then decodes the whole
// stream in one pass, which knows how to treat each of those.
bool DecodeRange(const uint8_t* data, size_t size, int64_t first, int64_t last, bool toEnd, int channels,
                 std::vector<int16_t>& samples) {
    TMemoryStream stream;
    stream.data = data;
    stream.size = size;
    OggVorbis_File file;
    if (ov_open_callbacks(&stream, &file, nullptr, 0, kMemoryCallbacks) != 0) return false;
    TVorbisFileGuard guard{&file};
    if (first > 0 && ov_pcm_seek(&file, first) != 0) return false;
    const size_t want = size_t(last - first) * size_t(channels);
    samples.reserve(std::min(want, kMaxReserveSamples));
    char buffer[16384];
    int link = 0;
    while (samples.size() < want) {
        const long got = ov_read(&file, buffer, int(sizeof buffer), 0, 2, 1, &link);
        if (got <= 0 || link != 0) return false;
        AppendSamples(samples, buffer, std::min(size_t(got), (want - samples.size()) * 2));
    }
    return !toEnd || ov_read(&file, buffer, int(sizeof buffer), 0, 2, 1, &link) == 0;
}

// Decodes a long one-link stream in two halves at once. False (and nothing
// in pcm) when that could not be done; the stream is then decoded in one
// pass.
bool DecodeInHalves(const uint8_t* data, size_t size, int64_t total, TPcm& pcm) {
    const int64_t half = total / 2;
    std::vector<int16_t> first, second;
    bool firstDone = false, secondDone = false;
    try {
        std::thread other([&] {
            try {
                secondDone = DecodeRange(data, size, half, total, true, pcm.channels, second);
            } catch (const std::bad_alloc&) {
                secondDone = false;
            }
        });
        try {
            firstDone = DecodeRange(data, size, 0, half, false, pcm.channels, first);
        } catch (const std::bad_alloc&) {
            firstDone = false;
        }
        other.join();
    } catch (const std::system_error&) {
        return false; // no thread to be had
    }
    if (!firstDone || !secondDone) return false;
    first.insert(first.end(), second.begin(), second.end());
    pcm.samples = std::move(first);
    return true;
}

// Decodes an opened file into out.
bool DecodeStream(OggVorbis_File& file, const uint8_t* data, size_t inputBytes, TPcm& out, std::string& error) {
    int rate = 0, channels = 0;
    if (!CheckFormat(file, rate, channels, error)) return false;
    const int64_t maxFrames = kMaxSeconds * rate;
    const ogg_int64_t total = ov_pcm_total(&file, -1); // negative when unknown
    if (total > maxFrames || (total > 0 && uint64_t(total) * uint64_t(channels) > kMaxSamples)) {
        error = "music too long";
        return false;
    }
    TPcm pcm;
    pcm.rate = rate;
    pcm.channels = channels;
    // One processor (or a browser's page, which has no threads) would only
    // take the halves in turn.
    if (total >= kSplitSeconds * rate && ov_seekable(&file) && ov_streams(&file) == 1 &&
        std::thread::hardware_concurrency() > 1 && DecodeInHalves(data, inputBytes, total, pcm)) {
        out = std::move(pcm);
        return true;
    }
    if (total > 0) {
        const size_t want = size_t(total) * size_t(channels);
        pcm.samples.reserve(want < kMaxReserveSamples ? want : kMaxReserveSamples);
    }
    // Each hole costs vorbisfile at least one page of input, so more holes
    // than input bytes means it is going round in circles.
    size_t holes = 0;
    int currentLink = -1;
    char buffer[16384];
    for (;;) {
        int link = 0;
        const long got = ov_read(&file, buffer, int(sizeof buffer), 0, 2, 1, &link);
        if (got == 0) break;
        if (got == OV_HOLE) {
            if (++holes > inputBytes) {
                error = "corrupt Ogg Vorbis data";
                return false;
            }
            continue;
        }
        if (got < 0) {
            error = "corrupt Ogg Vorbis data";
            return false;
        }
        if (link != currentLink) {
            // Only reachable unchecked when the file could not be scanned up front.
            const vorbis_info* info = ov_info(&file, link);
            if (info == nullptr || info->rate != rate || info->channels != channels) {
                error = "streams in file differ in format";
                return false;
            }
            currentLink = link;
        }
        const size_t count = size_t(got) / 2;
        if (int64_t((pcm.samples.size() + count) / size_t(channels)) > maxFrames ||
            pcm.samples.size() + count > kMaxSamples) {
            error = "music too long";
            return false;
        }
        AppendSamples(pcm.samples, buffer, size_t(got));
    }
    if (pcm.samples.empty()) {
        error = "no sound in file";
        return false;
    }
    out = std::move(pcm);
    return true;
}

} // namespace

bool DecodeOgg(const uint8_t* data, size_t size, TPcm& out, std::string& error) {
    out = TPcm();
    if (data == nullptr || size == 0) {
        error = "empty file";
        return false;
    }
    if (!CheckEveryLinkIsVorbis(data, size, error)) return false;
    TMemoryStream stream;
    stream.data = data;
    stream.size = size;
    OggVorbis_File file;
    const int opened = ov_open_callbacks(&stream, &file, nullptr, 0, kMemoryCallbacks);
    if (opened != 0) {
        // vorbisfile has already cleaned up after a failed open.
        error = opened == OV_ENOTVORBIS ? "not an Ogg Vorbis file" : "corrupt Ogg Vorbis data";
        return false;
    }
    TVorbisFileGuard guard{&file};
    try {
        return DecodeStream(file, data, size, out, error);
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
