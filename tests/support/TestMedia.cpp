// SPDX-FileCopyrightText: 2026 The ZEP developers
// SPDX-License-Identifier: MIT
#include "support/TestMedia.h"

#include <algorithm>
#include <cmath>
#include <csetjmp>

namespace {

// libpng's write callback: the io pointer is the output vector that WritePngRows hands to
// png_set_write_fn, so each chunk of encoded bytes is appended in the order libpng produces it.
void AppendToVector(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// The bytes already sit in memory as they are written, so a flush has nothing to do.
void FlushNothing(png_structp) {}

// The libpng write calls, guarded by setjmp and free of destructors.
bool WritePngRows(const TPngShape* shape, png_bytep* rows, std::vector<uint8_t>* out) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    // On any libpng error in the calls below, libpng jumps back here with setjmp nonzero. The
    // structs are freed and false is returned. out may already hold part of a file, which
    // EncodePng clears.
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, out, AppendToVector, FlushNothing);
    // An interlaced shape is written as Adam7, any other as one pass.
    png_set_IHDR(png, info, png_uint_32(shape->width), png_uint_32(shape->height), shape->bitDepth,
                 shape->colorType, shape->interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // paletteAlpha gives one alpha per palette entry. colourKey instead marks the single colour in
    // key as transparent.
    if (!shape->palette.empty()) png_set_PLTE(png, info, shape->palette.data(), int(shape->palette.size()));
    if (!shape->paletteAlpha.empty()) {
        png_set_tRNS(png, info, shape->paletteAlpha.data(), int(shape->paletteAlpha.size()), nullptr);
    }
    if (shape->colourKey) png_set_tRNS(png, info, nullptr, 0, &shape->key);
    png_write_info(png, info);
    // Called after png_write_info, this lets png_write_image take whole rows and emit the seven
    // Adam7 passes itself.
    if (shape->interlace) png_set_interlace_handling(png);
    png_write_image(png, rows);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

// Samples per pixel for a colour type. Grey and palette images both fall to the default of 1.
int PngChannelsOf(int colorType) {
    switch (colorType) {
    case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
    case PNG_COLOR_TYPE_RGB: return 3;
    case PNG_COLOR_TYPE_RGB_ALPHA: return 4;
    default: return 1;
    }
}

// Packs shape.samples, one per channel per pixel in row-major order, into PNG rows: two bytes high
// byte first at depth 16, one byte at depth 8, and bits from the top of each byte below 8. Returns
// empty when the sample count does not match width × height × channels, or when libpng fails.
std::vector<uint8_t> EncodePng(const TPngShape& shape) {
    const size_t channels = size_t(PngChannelsOf(shape.colorType));
    const size_t perRow = size_t(shape.width) * channels;
    if (shape.width <= 0 || shape.height <= 0 || shape.samples.size() != perRow * size_t(shape.height)) return {};
    // Bits per row rounded up to whole bytes. For example, width 3 of grey at depth 2 is 6 bits,
    // so 1 byte.
    const size_t rowBytes = (perRow * size_t(shape.bitDepth) + 7) / 8;
    std::vector<uint8_t> raw(rowBytes * size_t(shape.height), 0);
    for (size_t i = 0; i < shape.samples.size(); ++i) {
        uint8_t* row = raw.data() + (i / perRow) * rowBytes;
        const size_t inRow = i % perRow;
        const unsigned v = shape.samples[i];
        if (shape.bitDepth == 16) {
            row[inRow * 2] = uint8_t(v >> 8);
            row[inRow * 2 + 1] = uint8_t(v);
        } else if (shape.bitDepth == 8) {
            row[inRow] = uint8_t(v);
        } else {
            // Worked example at depth 2: sample 2 of a row starts at bit 4, the shift is 8 − 2 − 4
            // = 2, and the sample lands in bits 3..2 of byte 0.
            const size_t bit = inRow * size_t(shape.bitDepth);
            row[bit / 8] |= uint8_t(v << (8 - shape.bitDepth - int(bit % 8)));
        }
    }
    std::vector<png_bytep> rows(size_t(shape.height));
    for (size_t y = 0; y < rows.size(); ++y) rows[y] = raw.data() + y * rowBytes;
    std::vector<uint8_t> out;
    if (!WritePngRows(&shape, rows.data(), &out)) out.clear();
    return out;
}

// One sample of a sine of tone.hz at the given frame, scaled by amplitude. Frame 0 is always 0.
double ToneAt(const TTone& tone, int frame, int rate) {
    return tone.amplitude * std::sin(2.0 * M_PI * tone.hz * frame / rate);
}

// Encodes one channel per tone as a single Vorbis stream with the given serial and VBR quality. It
// returns empty when tones is empty or the encoder rejects the setup.
std::vector<uint8_t> EncodeOgg(int rate, const std::vector<TTone>& tones, int frames, int serial,
                               ogg_int64_t fakeLastGranule, float quality) {
    const int channels = int(tones.size());
    std::vector<uint8_t> out;
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (channels < 1 || vorbis_encode_init_vbr(&vi, channels, rate, quality) != 0) {
        vorbis_info_clear(&vi);
        return out;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block vb;
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, serial);

    auto appendPage = [&out](const ogg_page& page) {
        out.insert(out.end(), page.header, page.header + page.header_len);
        out.insert(out.end(), page.body, page.body + page.body_len);
    };
    ogg_packet header, comments, codebooks;
    // The three header packets are flushed onto their own pages before any audio, as Vorbis
    // streams must begin with them.
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &codebooks);
    ogg_page page;
    while (ogg_stream_flush(&os, &page) != 0) appendPage(page);

    const int chunk = 1024;
    // The sound is fed in chunks of 1024 frames, then one pass with n = 0 that ends the stream,
    // flushes and breaks. For 2000 frames the passes are 1024, 976 and 0.
    for (int start = 0;; start += chunk) {
        const int n = std::max(0, std::min(chunk, frames - start));
        if (n > 0) {
            float** buffer = vorbis_analysis_buffer(&vd, n);
            for (int c = 0; c < channels; ++c) {
                for (int i = 0; i < n; ++i) buffer[c][i] = float(ToneAt(tones[size_t(c)], start + i, rate));
            }
        }
        vorbis_analysis_wrote(&vd, n); // 0 marks the end
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&vd, &packet) == 1) {
                // When fakeLastGranule is at least 0, it replaces the granule of the end-of-stream
                // packet, so the last page claims a length other than the frames encoded.
                if (packet.e_o_s && fakeLastGranule >= 0) packet.granulepos = fakeLastGranule;
                ogg_stream_packetin(&os, &packet);
            }
        }
        // A page for each chunk, so that cut files keep some whole pages.
        while (ogg_stream_flush(&os, &page) != 0) appendPage(page);
        if (n == 0) break;
    }

    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

// Puts each packet on a page of its own. The first packet is marked as the start and the last as
// the end. The first two get granule 0 and packet k gets k × 960, so the third has 1920.
std::vector<uint8_t> OggOfPackets(const std::vector<std::vector<uint8_t>>& packets, int serial) {
    std::vector<uint8_t> out;
    ogg_stream_state os;
    ogg_stream_init(&os, serial);
    for (size_t k = 0; k < packets.size(); ++k) {
        // The packet is copied because ogg_packet holds a non-const pointer to its data.
        std::vector<uint8_t> bytes = packets[k];
        ogg_packet packet{};
        packet.packet = bytes.data();
        packet.bytes = long(bytes.size());
        packet.b_o_s = k == 0;
        packet.e_o_s = k + 1 == packets.size();
        packet.granulepos = k < 2 ? 0 : ogg_int64_t(k) * 960;
        packet.packetno = ogg_int64_t(k);
        ogg_stream_packetin(&os, &packet);
        ogg_page page;
        while (ogg_stream_flush(&os, &page) != 0) {
            out.insert(out.end(), page.header, page.header + page.header_len);
            out.insert(out.end(), page.body, page.body + page.body_len);
        }
    }
    ogg_stream_clear(&os);
    return out;
}

// Calls visit(page) for each whole page of ogg, the page's parts pointing
// into ogg itself, until visit returns false.
template <typename TVisit>
void ForEachOggPage(std::vector<uint8_t>& ogg, TVisit visit) {
    // A page header has 27 fixed bytes, with the segment count at byte 26, followed by a lacing
    // table whose sum is the body length. The walk stops at the first page that would run past the
    // end.
    size_t at = 0;
    while (at + 27 <= ogg.size()) {
        const size_t segments = ogg[at + 26];
        if (at + 27 + segments > ogg.size()) return;
        size_t body = 0;
        for (size_t i = 0; i < segments; ++i) body += ogg[at + 27 + i];
        const size_t headerLength = 27 + segments;
        if (at + headerLength + body > ogg.size()) return;
        ogg_page page{};
        page.header = ogg.data() + at;
        page.header_len = long(headerLength);
        page.body = ogg.data() + at + headerLength;
        page.body_len = long(body);
        if (!visit(page)) return;
        at += headerLength + body;
    }
}

// Adds delta to the granule of every page whose granule is positive, or of the first such page
// only. The granule sits in header bytes 6 to 13, low byte first. The checksum is recomputed
// because it covers the header. Returns the number of pages changed.
size_t ShiftOggGranules(std::vector<uint8_t>& ogg, ogg_int64_t delta, bool firstSoundPageOnly) {
    size_t changed = 0;
    ForEachOggPage(ogg, [&](ogg_page& page) {
        // Header pages carry granule 0, pages that end no packet -1.
        const ogg_int64_t granule = ogg_page_granulepos(&page);
        if (granule <= 0) return true;
        const uint64_t shifted = uint64_t(granule + delta);
        for (int k = 0; k < 8; ++k) page.header[6 + k] = uint8_t(shifted >> (8 * k));
        ogg_page_checksum_set(&page);
        ++changed;
        return !firstSoundPageOnly;
    });
    return changed;
}

// Walks the pages the same way and overwrites byte offset of the body of the page numbered page,
// counting from 0. Returns false when that page or offset does not exist. The checksum is redone
// so the page still passes its check and the changed byte reaches the decoder.
bool DamageOggPacket(std::vector<uint8_t>& ogg, size_t page, size_t offset, uint8_t value) {
    size_t at = 0;
    for (size_t k = 0;; ++k) {
        if (at + 27 > ogg.size()) return false;
        const size_t segments = ogg[at + 26];
        if (at + 27 + segments > ogg.size()) return false;
        size_t body = 0;
        for (size_t i = 0; i < segments; ++i) body += ogg[at + 27 + i];
        const size_t headerLength = 27 + segments;
        if (at + headerLength + body > ogg.size()) return false;
        if (k == page) {
            if (offset >= body) return false;
            ogg[at + headerLength + offset] = value;
            ogg_page whole{};
            whole.header = ogg.data() + at;
            whole.header_len = long(headerLength);
            whole.body = ogg.data() + at + headerLength;
            whole.body_len = long(body);
            ogg_page_checksum_set(&whole); // writes the new checksum into the header
            return true;
        }
        at += headerLength + body;
    }
}
