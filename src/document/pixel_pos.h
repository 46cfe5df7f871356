#pragma once

namespace glimmer {

// One pixel of a frame: x from the left edge, y from the top, both counted from 0.
struct PixelPos {
    int x;
    int y;
    friend constexpr bool operator==(const PixelPos&, const PixelPos&) = default;
};

}  // namespace glimmer
