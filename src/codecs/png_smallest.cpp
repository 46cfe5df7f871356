// The smallest PNG stream we can make of a picture: per-row filters, then zopfli for the
// zlib stream of the one IDAT chunk. Chunks are written here directly (libpng cannot take a
// compressed stream made elsewhere).
#include <zlib.h>
#include <zopfli/zlib_container.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "codecs/png_encoder.h"
#include "codecs/png_format.h"

namespace glimmer {

namespace {

constexpr int kBytesPerPixel = 4;  // 8-bit RGBA
constexpr int kFilterTypes = 5;    // none, sub, up, average, Paeth
constexpr qsizetype kLargeScanlines = 200'000;

int paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return a;
    return pb <= pc ? b : c;
}

// `row` filtered with `type` against `prior` (the row above, zeros for the first), after
// its filter-type byte.
void filter_row(const uchar* row, const uchar* prior, qsizetype length, int type, uchar* out) {
    out[0] = uchar(type);
    for (qsizetype i = 0; i < length; ++i) {
        const int a = i >= kBytesPerPixel ? row[i - kBytesPerPixel] : 0;
        const int b = prior[i];
        const int c = i >= kBytesPerPixel ? prior[i - kBytesPerPixel] : 0;
        int predicted = 0;
        switch (type) {
            case 1:
                predicted = a;
                break;
            case 2:
                predicted = b;
                break;
            case 3:
                predicted = (a + b) / 2;
                break;
            case 4:
                predicted = paeth(a, b, c);
                break;
            default:
                break;
        }
        out[i + 1] = uchar(row[i] - predicted);
    }
}

// Sum of the filtered bytes as signed values: the usual guess of how well a row compresses.
quint64 row_cost(const uchar* filtered, qsizetype length) {
    quint64 sum = 0;
    for (qsizetype i = 1; i <= length; ++i) sum += quint64(std::abs(int(qint8(filtered[i]))));
    return sum;
}

// The scanlines of `rgba` filtered with one type throughout (0 to 4), or, for kFilterTypes,
// with the type of least cost per row.
QByteArray filtered_scanlines(const QImage& rgba, int strategy) {
    const qsizetype length = qsizetype(rgba.width()) * kBytesPerPixel;
    QByteArray out(qsizetype(rgba.height()) * (length + 1), '\0');
    const QByteArray zeros(length, '\0');
    QByteArray candidate(length + 1, '\0');
    for (int y = 0; y < rgba.height(); ++y) {
        const uchar* row = rgba.constScanLine(y);
        const uchar* prior = y ? rgba.constScanLine(y - 1) : reinterpret_cast<const uchar*>(zeros.constData());
        uchar* dst = reinterpret_cast<uchar*>(out.data()) + qsizetype(y) * (length + 1);
        if (strategy < kFilterTypes) {
            filter_row(row, prior, length, strategy, dst);
            continue;
        }
        quint64 best = ~quint64(0);
        for (int type = 0; type < kFilterTypes; ++type) {
            uchar* c = reinterpret_cast<uchar*>(candidate.data());
            filter_row(row, prior, length, type, c);
            const quint64 cost = row_cost(c, length);
            if (cost < best) {
                best = cost;
                std::memcpy(dst, c, size_t(length) + 1);
            }
        }
    }
    return out;
}

qsizetype zlib_size(const QByteArray& data) {
    uLongf size = compressBound(uLong(data.size()));
    QByteArray out(qsizetype(size), '\0');
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.constData()),
                  uLong(data.size()), 9) != Z_OK)
        return data.size() + 1;
    return qsizetype(size);
}

void put_be32(QByteArray& out, quint32 v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.append(char((v >> shift) & 0xff));
}

void put_chunk(QByteArray& out, const char type[4], const QByteArray& data) {
    put_be32(out, quint32(data.size()));
    const qsizetype start = out.size();
    out.append(type, 4);
    out.append(data);
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(out.constData() + start), uInt(data.size() + 4));
    put_be32(out, quint32(crc));
}

}  // namespace

QByteArray encode_png_smallest(const QImage& rgba) {
    if (rgba.isNull() || rgba.format() != QImage::Format_RGBA8888) return {};
    // The filters that zlib compresses best decide; zopfli then compresses those rows once.
    QByteArray scanlines;
    qsizetype best = 0;
    for (int strategy = 0; strategy <= kFilterTypes; ++strategy) {
        QByteArray candidate = filtered_scanlines(rgba, strategy);
        const qsizetype size = zlib_size(candidate);
        if (scanlines.isEmpty() || size < best) {
            best = size;
            scanlines = std::move(candidate);
        }
    }
    ZopfliOptions options;
    ZopfliInitOptions(&options);
    // zopfli's 15 iterations, 5 on large pictures (as zopflipng does): the last iterations
    // win a few bytes at a time there, for seconds.
    if (scanlines.size() > kLargeScanlines) options.numiterations = 5;
    unsigned char* compressed = nullptr;
    size_t compressed_size = 0;
    ZopfliZlibCompress(&options, reinterpret_cast<const unsigned char*>(scanlines.constData()),
                       size_t(scanlines.size()), &compressed, &compressed_size);
    const std::unique_ptr<unsigned char, decltype(&std::free)> owned(compressed, &std::free);
    if (!compressed) return {};

    QByteArray out(reinterpret_cast<const char*>(png::kSignature), sizeof png::kSignature);
    QByteArray ihdr;
    put_be32(ihdr, quint32(rgba.width()));
    put_be32(ihdr, quint32(rgba.height()));
    ihdr.append(char(8));  // bit depth
    ihdr.append(char(6));  // colour type: RGBA
    ihdr.append(3, '\0');  // compression, filter method, no interlacing
    put_chunk(out, "IHDR", ihdr);
    // 96 dpi, as encode_png states it.
    QByteArray phys;
    put_be32(phys, 3780);
    put_be32(phys, 3780);
    phys.append(char(1));  // per metre
    put_chunk(out, "pHYs", phys);
    put_chunk(out, "IDAT", QByteArray(reinterpret_cast<const char*>(compressed), qsizetype(compressed_size)));
    put_chunk(out, "IEND", {});
    return out;
}

}  // namespace glimmer
