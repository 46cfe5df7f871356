#pragma once

namespace glimmer {

// Whole-number division rounding towards minus infinity: -1 / 8 is -1, never 0, so a
// position left of or above the image never maps onto pixel 0.
constexpr int floor_div(int a, int b) {
    const int q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

struct PixelPos {
    int x;
    int y;
};

// The image pixel under canvas position (cx, cy) at the given scale.
constexpr PixelPos canvas_to_pixel(int cx, int cy, int scale) {
    return {floor_div(cx, scale), floor_div(cy, scale)};
}

// Largest scale at which a frame of width w is shown: max(8, 2048 / w).
constexpr int max_scale_for(int w) {
    const int m = 2048 / (w > 1 ? w : 1);
    return m > 8 ? m : 8;
}

// One wheel step: +8 for a positive delta, -8 otherwise, kept within 8..512.
constexpr int zoom_step(int scale, int delta) {
    const int next = scale + (delta > 0 ? 8 : -8);
    return next < 8 ? 8 : (next > 512 ? 512 : next);
}

}  // namespace glimmer
