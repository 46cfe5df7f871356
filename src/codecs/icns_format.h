#pragma once

// The layout of an ICNS file (Apple Icon Image), for the sniffer, the reader, the listing and
// the writer alike. Integers are big-endian.
//
// The file: the magic `icns`, the length of the whole file, then elements. Each element: its
// type (four characters), its length including these 8 bytes, then its data.

#include <QtGlobal>

#include "codecs/byte_view.h"

namespace glimmer::icns {

// A four-character type as the big-endian integer that the file stores.
constexpr quint32 fourcc(const char (&t)[5]) {
    return (quint32(uchar(t[0])) << 24) | (quint32(uchar(t[1])) << 16) | (quint32(uchar(t[2])) << 8) |
           quint32(uchar(t[3]));
}

inline constexpr quint32 kMagic = fourcc("icns");

namespace header {
inline constexpr qint64 kMagic = 0;   // u32, kMagic
inline constexpr qint64 kLength = 4;  // u32, bytes of the whole file
inline constexpr qint64 kSize = 8;
}  // namespace header

namespace element {
inline constexpr qint64 kType = 0;    // u32, four characters
inline constexpr qint64 kLength = 4;  // u32, bytes of the element including this header
inline constexpr qint64 kSize = 8;
}  // namespace element

// The magic and a length that can hold the header.
inline bool starts_with_magic(const ByteView& v) {
    quint32 magic = 0, length = 0;
    return v.u32_be(header::kMagic, &magic) && v.u32_be(header::kLength, &length) && magic == kMagic &&
           length >= header::kSize;
}

}  // namespace glimmer::icns
