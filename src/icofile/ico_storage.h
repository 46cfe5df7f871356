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
    // The palette of 4-bit entries that bring none of their own: the standard 16 colours of
    // Windows, or the 16 that suit the picture best.
    enum class FourBitPalette { Windows, Optimal };
    FourBitPalette four_bit_palette = FourBitPalette::Windows;
    // PNG entries compressed as hard as zopfli can (the "Smallest" preset, `--smallest`): the
    // same pixels, still 8-bit RGBA, in fewer bytes and far more time.
    bool smallest_png = false;
};

// The bytes of one entry holding `image` (any format; converted to RGBA, up to 256 wide and
// high) stored as `storage`:
// - PNG: an 8-bit RGBA PNG stream;
// - BMP: a BITMAPINFOHEADER whose height is doubled, the colour table (at 8 bits or fewer),
//   the colour rows bottom-up, then the 1-bit AND mask, each row padded to 32 bits. The mask
//   bit is set exactly where alpha is below 128 (0 for 32-bit entries, whose alpha says it);
//   masked pixels are black in colour data without alpha.
// The colour table of an 8-, 4- or 1-bit entry is `storage.palette` when given (its first
// 1 << bits colours), else: 8 bits, the optimal palette of the opaque pixels; 4 bits, as
// `options.four_bit_palette` says; 1 bit, black and white. It is written whole, padded with
// black to 1 << bits colours. Pixels take their nearest colour (dithered as `options` says).
// Where `used` is given it receives the storage with the colour table really written. Empty
// when the image is null or too large or the storage is not one of those above.
QByteArray encode_ico_entry(const QImage& image, const EntryStorage& storage, const EntryEncodeOptions& options = {},
                            EntryStorage* used = nullptr);

}  // namespace glimmer
