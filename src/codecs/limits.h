#pragma once

// The guards against hostile sizes that every decoder applies before it allocates anything
// on the strength of a size its input claims.

#include <QtGlobal>
#include <algorithm>

namespace glimmer {

// The most pixels that decoding one file may produce, over all of its images together.
inline constexpr qint64 MAX_DECODED_PIXELS = 100'000'000;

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

}  // namespace glimmer
