#pragma once

// The layout of the Windows bitmap headers, for the bitmap reader (BMP files and icon
// entries), the icon listing and the ICO writer. Integers are little-endian.

#include <QtGlobal>

namespace glimmer::bmp {

// BITMAPFILEHEADER, at the start of a BMP file only.
namespace file_header {
inline constexpr qint64 kMagic = 0;      // "BM"
inline constexpr qint64 kPixelsAt = 10;  // u32, where the pixels start, from the file's start
inline constexpr qint64 kSize = 14;
}  // namespace file_header

// BITMAPINFOHEADER (40 bytes) and its larger forms, from the header's start. OS/2 2.x headers
// follow the same layout for as many fields as they have.
namespace info {
inline constexpr qint64 kHeaderSize = 0;    // u32, which form this is
inline constexpr qint64 kWidth = 4;         // i32
inline constexpr qint64 kHeight = 8;        // i32, negative for top-down rows
inline constexpr qint64 kPlanes = 12;       // u16, 1
inline constexpr qint64 kBitCount = 14;     // u16
inline constexpr qint64 kCompression = 16;  // u32
inline constexpr qint64 kImageSize = 20;    // u32
inline constexpr qint64 kXPelsPerMeter = 24;
inline constexpr qint64 kYPelsPerMeter = 28;
inline constexpr qint64 kColorsUsed = 32;       // u32
inline constexpr qint64 kColorsImportant = 36;  // u32
inline constexpr qint64 kSize = 40;
// BITMAPV2INFOHEADER on (and the bit fields after a 40-byte header): the channel masks.
inline constexpr qint64 kRedMask = 40;
inline constexpr qint64 kAlphaMask = 52;  // from BITMAPV3INFOHEADER on (56 bytes)
inline constexpr qint64 kV2Size = 52;
inline constexpr qint64 kV3Size = 56;
// BITMAPV4HEADER and BITMAPV5HEADER.
inline constexpr qint64 kCsType = 56;        // u32, colour-space type
inline constexpr qint64 kProfileData = 112;  // u32, V5: where the ICC profile lies
inline constexpr qint64 kV5Size = 124;
// Colour-space types that place an ICC profile after the pixel data.
inline constexpr quint32 kProfileLinked = 0x4C494E4B;    // 'LINK'
inline constexpr quint32 kProfileEmbedded = 0x4D424544;  // 'MBED'
}  // namespace info

// BITMAPCOREHEADER (OS/2 1.x): 16-bit sides, no compression.
namespace core {
inline constexpr qint64 kWidth = 4;      // u16
inline constexpr qint64 kHeight = 6;     // u16
inline constexpr qint64 kBitCount = 10;  // u16
inline constexpr qint64 kSize = 12;
}  // namespace core

}  // namespace glimmer::bmp
