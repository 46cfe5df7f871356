#pragma once

// The guards against hostile sizes that every decoder applies before it allocates anything
// on the strength of a size its input claims.

#include <QtGlobal>
#include <algorithm>

namespace glimmer {

// The budgets of one file (or one paste from the clipboard), counted for the file as a whole and
// never per entry, element or picture, so that repeating a part cannot multiply them.

// The most pixels that decoding one file may produce, over all of its images together. A
// picture's rows stream through the resampler, so this much never exists in memory at once.
inline constexpr qint64 MAX_DECODED_PIXELS = 100'000'000;

// The most pixels that the images an icon container (ICO, CUR, ICNS) gives may hold together:
// they are decoded whole and kept while the frames are made, so they count in memory (4 bytes
// a pixel). Every size from 16 to 1024 at once holds some 1.4 million; entries that share
// their bytes are decoded, and counted, once.
inline constexpr qint64 MAX_ICON_PIXELS = 32'000'000;

// The most elements that an ICNS file may have. Apple's own files have at most some twenty.
inline constexpr qint64 MAX_ICNS_ELEMENTS = 1024;

// The most bytes that one icon file we write may take. Every size from 1 to 256 as a 32-bit
// bitmap, with 8- and 4-bit variants, takes some 30 MB; the directory's offsets end at 4 GB.
inline constexpr qint64 MAX_ICON_FILE_BYTES = 256LL * 1024 * 1024;

// The resampler's taps grow with the source's side (about six per source pixel), so a
// 100-megapixel image one pixel high would need gigabytes of them: sides are capped too.
inline constexpr qint64 kMaxSide = 32768;

inline bool acceptable_size(qint64 w, qint64 h, qint64 budget = MAX_DECODED_PIXELS) {
    return w > 0 && h > 0 && w <= kMaxSide && h <= kMaxSide && w * h <= budget;
}

// Compressed formats can claim far more pixels than their data holds, and some readers
// fill what is missing instead of failing: a few bytes would then cost seconds of decoding
// and resampling. No real picture packs more than about 1000 pixels into a byte (deflate and
// LZW top out near that on flat colour), so beyond a floor that every small picture passes,
// a claim larger than that is refused before anything is decoded. Pixels stored in fewer
// than 8 bits (`bits_per_pixel`, all channels together) pack as many more into each byte
// before compression: a blank 1-bit picture of 4096 x 4096 is some 2 kB.
inline constexpr qint64 kPixelsWithoutProof = 4'000'000;
inline constexpr qint64 kMaxPixelsPerByte = 1024;

inline bool plausible_pixels(qint64 pixels, qint64 bytes, int bits_per_pixel = 8) {
    const qint64 per_byte = kMaxPixelsPerByte * (8 / std::clamp(bits_per_pixel, 1, 8));
    return pixels <= std::max(kPixelsWithoutProof, bytes * per_byte);
}

// What one open may decode; the fuzz target gives itself a smaller budget, so that it spends
// its time on the paths rather than on big pictures.
struct DecodeBudget {
    qint64 pixels = MAX_DECODED_PIXELS;    // decoded, streamed or kept
    qint64 icon_pixels = MAX_ICON_PIXELS;  // of them, kept whole by an icon container's reader
    // The square that a picture is centred on before it is resampled (its longer side, squared):
    // its transparent margin costs the resampler little, but not nothing.
    qint64 canvas_pixels = kMaxSide * kMaxSide;
};

}  // namespace glimmer
