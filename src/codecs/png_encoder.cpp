// PNG streams written to memory: the rows filtered here, the image data compressed in one piece
// by libdeflate.
#include "codecs/png_encoder.h"

#include <libdeflate.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "codecs/png_format.h"

namespace glimmer {

namespace {

// libdeflate's level 3: on icons' art as small as zlib's level 4 made them (from 2 % larger to
// 10 % smaller file by file), in less time; its levels 6 and up are smaller again but slower.
constexpr int kDeflateLevel = 3;
// The image data goes out in chunks of at most this many bytes, as PNG writers commonly do.
constexpr qsizetype kIdatChunk = 256 * 1024;

void put_be32_at(uchar* at, quint32 v) {
    at[0] = uchar(v >> 24);
    at[1] = uchar(v >> 16);
    at[2] = uchar(v >> 8);
    at[3] = uchar(v);
}

void append_chunk(QByteArray& out, const char type[4], const uchar* data, qsizetype length) {
    uchar head[8];
    put_be32_at(head, quint32(length));
    std::memcpy(head + 4, type, 4);
    out.append(reinterpret_cast<const char*>(head), 8);
    if (length) out.append(reinterpret_cast<const char*>(data), length);
    // The CRC of the type and the data (libdeflate, like zlib, starts again for a null buffer).
    quint32 crc = libdeflate_crc32(0, head + 4, 4);
    if (length) crc = libdeflate_crc32(crc, data, size_t(length));
    uchar tail[4];
    put_be32_at(tail, crc);
    out.append(reinterpret_cast<const char*>(tail), 4);
}

struct CompressorFree {
    void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};
using Compressor = std::unique_ptr<libdeflate_compressor, CompressorFree>;

// `input` as a zlib stream; empty when there is no memory for it.
std::vector<uchar> zlib_compress(libdeflate_compressor* compressor, const uchar* input, size_t size) {
    std::vector<uchar> out(libdeflate_zlib_compress_bound(compressor, size));
    const size_t made = libdeflate_zlib_compress(compressor, input, size, out.data(), out.size());
    out.resize(made);
    return out;
}

// The filters' loops are written for the compiler to vectorise: plain loops over bytes, the
// Paeth predictor without branches.
#pragma GCC push_options
#pragma GCC optimize("O3")

// How far a filtered row is from all zeros, as the PNG specification suggests choosing a row's
// filter: the sum of its bytes taken as signed.
quint32 deflate_row_cost(const uchar* row, int length) {
    quint32 sum = 0;
    for (int i = 0; i < length; ++i) {
        const int v = row[i];
        sum += quint32(v < 128 ? v : 256 - v);
    }
    return sum;
}

// Writes row `cur` (with `above`, zeros for the first row) into `out` (1 + length bytes: the
// filter type, then the filtered bytes) with whichever of the five filters costs least.
// `candidates` holds 4 rows of `length` bytes.
void filter_row_cheapest(const uchar* __restrict cur, const uchar* __restrict above, int length, int bpp,
                         uchar* __restrict candidates, uchar* __restrict out) {
    uchar* __restrict sub = candidates;
    uchar* __restrict up = sub + length;
    uchar* __restrict average = up + length;
    uchar* __restrict paeth = average + length;
    for (int i = 0; i < bpp; ++i) {
        sub[i] = cur[i];
        average[i] = uchar(cur[i] - (above[i] >> 1));
        paeth[i] = uchar(cur[i] - above[i]);  // a and c are 0: the predictor is b
    }
    for (int i = 0; i < length; ++i) up[i] = uchar(cur[i] - above[i]);
    for (int i = bpp; i < length; ++i) sub[i] = uchar(cur[i] - cur[i - bpp]);
    for (int i = bpp; i < length; ++i) average[i] = uchar(cur[i] - ((cur[i - bpp] + above[i]) >> 1));
    for (int i = bpp; i < length; ++i) {
        const short a = cur[i - bpp], b = above[i], c = above[i - bpp];
        const short pa = short(std::abs(b - c)), pb = short(std::abs(a - c)), pc = short(std::abs(a + b - 2 * c));
        const short predicted = (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
        paeth[i] = uchar(cur[i] - predicted);
    }
    const uchar* rows[5] = {cur, sub, up, average, paeth};
    int best = 0;
    quint32 best_cost = deflate_row_cost(cur, length);
    for (int f = 1; f < 5; ++f) {
        const quint32 cost = deflate_row_cost(rows[f], length);
        if (cost < best_cost) {
            best = f;
            best_cost = cost;
        }
    }
    out[0] = uchar(best);
    std::memcpy(out + 1, rows[best], size_t(length));
}

#pragma GCC pop_options

QByteArray encode(const QImage& image, bool rgb, const PngColour& colour) {
    if (image.isNull()) return {};
    const QImage rgba =
        image.format() == QImage::Format_RGBA8888 ? image : image.convertToFormat(QImage::Format_RGBA8888);
    const int width = rgba.width(), height = rgba.height();
    const int bpp = rgb ? 3 : 4;
    const qint64 length64 = qint64(width) * bpp;
    if (length64 > (1 << 28) || (length64 + 1) * height > (qint64(1) << 31)) return {};
    const int length = int(length64);

    Compressor compressor(libdeflate_alloc_compressor(kDeflateLevel));
    if (!compressor) return {};

    // Every row filtered, then compressed in one piece.
    std::vector<uchar> filtered, candidates, packed, zeros;
    try {
        filtered.resize(size_t(length + 1) * size_t(height));
        candidates.resize(size_t(length) * 4);
        zeros.assign(size_t(length), 0);
        if (rgb) packed.resize(size_t(length) * 2);
    } catch (const std::bad_alloc&) {
        return {};
    }
    const uchar* above = zeros.data();
    for (int y = 0; y < height; ++y) {
        const uchar* row = rgba.constScanLine(y);
        if (rgb) {
            uchar* into = packed.data() + size_t(y % 2) * size_t(length);
            for (int x = 0; x < width; ++x) std::memcpy(into + 3 * x, row + 4 * x, 3);  // alpha dropped
            row = into;
        }
        filter_row_cheapest(row, above, length, bpp, candidates.data(),
                            filtered.data() + size_t(y) * size_t(length + 1));
        above = row;
    }
    const std::vector<uchar> data = zlib_compress(compressor.get(), filtered.data(), filtered.size());
    if (data.empty()) return {};

    QByteArray out;
    out.reserve(qsizetype(data.size()) + 256 + colour.profile.size());
    out.append(reinterpret_cast<const char*>(png::kSignature), sizeof png::kSignature);
    uchar header[13];
    put_be32_at(header, quint32(width));
    put_be32_at(header + 4, quint32(height));
    header[8] = 8;                // bits per sample
    header[9] = rgb ? 2 : 6;      // RGB, RGB with alpha
    header[10] = header[11] = 0;  // deflate, adaptive filtering
    header[12] = 0;               // no interlacing
    append_chunk(out, "IHDR", header, sizeof header);
    switch (colour.kind) {
        case PngColour::Kind::Untagged:
            break;
        case PngColour::Kind::Srgb: {
            const uchar perceptual = 0;
            append_chunk(out, "sRGB", &perceptual, 1);
            break;
        }
        case PngColour::Kind::Profile: {
            // The profile's name (1 to 79 Latin-1 characters), a zero, the method (deflate) and the
            // profile as a zlib stream.
            QByteArray name = colour.name.left(79);
            if (name.isEmpty()) name = "ICC profile";
            const std::vector<uchar> profile =
                zlib_compress(compressor.get(), reinterpret_cast<const uchar*>(colour.profile.constData()),
                              size_t(colour.profile.size()));
            if (profile.empty()) return {};
            QByteArray chunk = name;
            chunk.append('\0');
            chunk.append('\0');
            chunk.append(reinterpret_cast<const char*>(profile.data()), qsizetype(profile.size()));
            append_chunk(out, "iCCP", reinterpret_cast<const uchar*>(chunk.constData()), chunk.size());
            break;
        }
    }
    uchar physical[9];
    put_be32_at(physical, 3780);  // 96 dpi, in pixels per metre
    put_be32_at(physical + 4, 3780);
    physical[8] = 1;  // the unit is the metre
    append_chunk(out, "pHYs", physical, sizeof physical);
    for (size_t at = 0; at < data.size(); at += size_t(kIdatChunk))
        append_chunk(out, "IDAT", data.data() + at, qsizetype(std::min(data.size() - at, size_t(kIdatChunk))));
    append_chunk(out, "IEND", nullptr, 0);
    return out;
}

}  // namespace

QByteArray encode_png(const QImage& rgba, const PngColour& colour) {
    return encode(rgba, false, colour);
}

QByteArray encode_png_rgb(const QImage& rgba, const PngColour& colour) {
    return encode(rgba, true, colour);
}

}  // namespace glimmer
