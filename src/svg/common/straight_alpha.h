#pragma once

// Cairo's ARGB32 pixels (premultiplied, one native-endian 32-bit word each) to straight RGBA
// bytes. Exact: each colour channel becomes c × 255 ÷ a rounded to the nearest whole number,
// and a pixel of alpha 0 becomes (0, 0, 0, 0) whatever it held. Plain C++, shared by the
// renderer process and the tests.

#include <cstdint>

namespace glimmer {

inline void premultiplied_argb32_to_rgba(const std::uint32_t* src, int count, std::uint8_t* dst) {
    for (int i = 0; i < count; ++i, dst += 4) {
        const std::uint32_t p = src[i];
        const std::uint32_t a = p >> 24;
        if (a == 0) {
            dst[0] = dst[1] = dst[2] = dst[3] = 0;
            continue;
        }
        const std::uint32_t c[3] = {(p >> 16) & 0xff, (p >> 8) & 0xff, p & 0xff};
        for (int k = 0; k < 3; ++k) {
            // A well-formed premultiplied channel never exceeds alpha; clamp one that does.
            const std::uint32_t v = (c[k] * 255 + a / 2) / a;
            dst[k] = std::uint8_t(v > 255 ? 255 : v);
        }
        dst[3] = std::uint8_t(a);
    }
}

}  // namespace glimmer
