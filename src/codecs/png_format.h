#pragma once

// The start of every PNG stream: its signature and the IHDR chunk that must follow it, with
// the offsets of IHDR's fields from the start of the stream. Read by the PNG decoder, the ICO
// reader and the icon listing alike.

#include <QtGlobal>

#include "codecs/byte_view.h"

namespace glimmer::png {

inline constexpr uchar kSignature[8] = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a};

// IHDR: length (4 bytes, big-endian 13), type "IHDR", then the fields; every integer of PNG
// is big-endian.
namespace ihdr {
inline constexpr qint64 kType = 12;       // 4 bytes "IHDR"
inline constexpr qint64 kWidth = 16;      // u32
inline constexpr qint64 kHeight = 20;     // u32
inline constexpr qint64 kBitDepth = 24;   // u8
inline constexpr qint64 kColorType = 25;  // u8
inline constexpr qint64 kFieldsEnd = 26;  // what a reader of the fields above needs
}  // namespace ihdr

// The fields of IHDR that say what the picture is.
struct Ihdr {
    quint32 width = 0;
    quint32 height = 0;
    quint8 bit_depth = 0;
    quint8 color_type = 0;
};

bool starts_with_signature(const ByteView& v);

// False when `v` does not start with the signature and a whole IHDR (as far as kFieldsEnd).
bool read_ihdr(const ByteView& v, Ihdr* header);

// Bits of one stored pixel, all channels together (IHDR's colour type and bit depth).
int bits_per_pixel(int color_type, int bit_depth);
inline int bits_per_pixel(const Ihdr& h) {
    return bits_per_pixel(h.color_type, h.bit_depth);
}

// Bytes from the start of `v` to the end of the IEND chunk, walking the chunks' lengths; -1
// when the stream has no signature or ends before IEND does.
qint64 stream_length(const ByteView& v);

}  // namespace glimmer::png
