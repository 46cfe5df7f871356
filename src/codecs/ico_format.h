#pragma once

// The layout of an ICO/CUR file's header and directory, for the sniffer, the reader, the
// listing and the writer alike. Integers are little-endian.

#include <QtGlobal>

namespace glimmer::ico {

// ICONDIR, at the start of the file.
namespace header {
inline constexpr qint64 kReserved = 0;  // u16, 0
inline constexpr qint64 kType = 2;      // u16: kTypeIcon or kTypeCursor
inline constexpr qint64 kCount = 4;     // u16, images in the directory
inline constexpr qint64 kSize = 6;
}  // namespace header

inline constexpr quint16 kTypeIcon = 1;
inline constexpr quint16 kTypeCursor = 2;

// ICONDIRENTRY, one per image, right after the header.
namespace entry {
inline constexpr qint64 kWidth = 0;       // u8, 0 standing for 256
inline constexpr qint64 kHeight = 1;      // u8, 0 standing for 256
inline constexpr qint64 kColorCount = 2;  // u8, 0 above 8 bits per pixel
inline constexpr qint64 kReserved = 3;    // u8
inline constexpr qint64 kPlanes = 4;      // u16 (a cursor's hotspot x)
inline constexpr qint64 kBitCount = 6;    // u16 (a cursor's hotspot y)
inline constexpr qint64 kBytes = 8;       // u32, bytes in the resource
inline constexpr qint64 kOffset = 12;     // u32, from the start of the file
inline constexpr qint64 kSize = 16;
}  // namespace entry

// Where directory entry `index` starts.
constexpr qint64 entry_at(qint64 index) {
    return header::kSize + index * entry::kSize;
}

// The most an entry's width or height byte can state.
inline constexpr int kMaxSide = 256;

}  // namespace glimmer::ico
