#pragma once

// How one ICO/CUR entry stores its picture, and the encoding of one entry's bytes.

#include <QByteArray>
#include <QImage>
#include <QRgb>
#include <vector>

#include "document/entry_storage.h"

namespace glimmer {

// The storage of a frame that no file gave: PNG for 256, a 32-bit bitmap below.
EntryStorage default_storage(int side);

struct EntryEncodeOptions {
    // Palette formats: spread the quantisation error (Floyd-Steinberg).
    bool dither = false;
};

// The bytes of one entry holding `image` (any format; converted to RGBA, up to 256 wide and
// high) stored as `storage`:
// - PNG: an 8-bit RGBA PNG stream;
// - BMP: a BITMAPINFOHEADER whose height is doubled, the colour table (at 8 bits or fewer),
//   the colour rows bottom-up, then the 1-bit AND mask, each row padded to 32 bits. The mask
//   bit is set exactly where alpha is below 128 (0 for 32-bit entries, whose alpha says it);
//   masked pixels are black in colour data without alpha.
// Where `used` is given it receives the storage with the palette really used. Empty when the
// image is null or too large or the storage is not one of those above.
QByteArray encode_ico_entry(const QImage& image, const EntryStorage& storage, const EntryEncodeOptions& options = {},
                            EntryStorage* used = nullptr);

}  // namespace glimmer
