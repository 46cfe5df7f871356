// The PNG signature and IHDR, read through ByteView.
#include "codecs/png_format.h"

#include <png.h>

#include <cstring>

namespace glimmer::png {

bool starts_with_signature(const ByteView& v) {
    return v.has(0, sizeof kSignature) && std::memcmp(v.data(), kSignature, sizeof kSignature) == 0;
}

// The length field and CRC of IHDR are not checked here, and `*h` is left untouched when this
// returns false.
bool read_ihdr(const ByteView& v, Ihdr* h) {
    static const char kIhdr[4] = {'I', 'H', 'D', 'R'};
    if (!starts_with_signature(v) || !v.has(ihdr::kType, ihdr::kFieldsEnd - ihdr::kType) ||
        std::memcmp(v.data() + ihdr::kType, kIhdr, sizeof kIhdr) != 0)
        return false;
    // The range check above covers bytes 12 to 25, so these four reads lie inside the view and
    // their results need no test.
    v.u32_be(ihdr::kWidth, &h->width);
    v.u32_be(ihdr::kHeight, &h->height);
    v.u8(ihdr::kBitDepth, &h->bit_depth);
    v.u8(ihdr::kColorType, &h->color_type);
    return true;
}

qint64 stream_length(const ByteView& v) {
    if (!starts_with_signature(v)) return -1;
    // Each chunk: length (u32, big-endian), type, data, CRC.
    constexpr qint64 kChunkFrame = 12;
    static const char kIend[4] = {'I', 'E', 'N', 'D'};
    qint64 at = sizeof kSignature;
    quint32 length = 0;
    while (v.u32_be(at, &length) && v.has(at + 4, 4)) {
        const bool last = std::memcmp(v.data() + at + 4, kIend, sizeof kIend) == 0;
        // Summed in 64 bits, since a damaged length near 4294967295 would wrap in 32. An empty
        // IEND at offset 33 ends at 45.
        at += kChunkFrame + qint64(length);
        // Tested before `last`, so an IEND whose CRC is cut off still gives -1.
        if (at > v.size()) return -1;
        if (last) return at;
    }
    return -1;
}

int bits_per_pixel(int color_type, int bit_depth) {
    int channels = 1;  // grey, palette
    switch (color_type) {
        case PNG_COLOR_TYPE_RGB:
            channels = 3;
            break;
        case PNG_COLOR_TYPE_GRAY_ALPHA:
            channels = 2;
            break;
        case PNG_COLOR_TYPE_RGB_ALPHA:
            channels = 4;
            break;
        // Grey, palette and unknown types keep one channel: a 4-bit palette gives 4, 8-bit RGBA
        // 32.
        default:
            break;
    }
    return channels * bit_depth;
}

}  // namespace glimmer::png
