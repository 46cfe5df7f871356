#pragma once

#include <QRect>
#include <algorithm>
#include <span>
#include <vector>

#include "document/pixel_pos.h"

namespace glimmer {

// Whole-number division rounding towards minus infinity: -1 / 8 is -1, never 0, so a
// position left of or above the image never maps onto pixel 0.
constexpr int floor_div(int a, int b) {
    const int q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// The image pixel under position (cx, cy) of the enlarged frame (its top-left corner at
// (0, 0), whatever part of it the view shows) at the given scale.
constexpr PixelPos canvas_to_pixel(int cx, int cy, int scale) {
    return {floor_div(cx, scale), floor_div(cy, scale)};
}

inline constexpr int kMinScale = 1;
inline constexpr int kMaxScale = 512;

// Largest scale at which a frame of width w is shown: max(8, 2048 / w). Zooming also stops
// at kMaxScale, which only frames narrower than 4 pixels reach.
constexpr int max_scale_for(int w) {
    const int m = 2048 / (w > 1 ? w : 1);
    return m > 8 ? m : 8;
}

// One zoom step in (delta > 0) or out (otherwise). From 8 upwards a step is 8 screen pixels
// per image pixel; below 8 the scale halves and doubles (8, 4, 2, 1), and a scale between
// those powers of two steps to the next one. Kept within kMinScale..kMaxScale; the frame's own
// limit (max_scale_for) is applied by the redraw. The scales it reaches from 1 are the zoom
// levels: 1, 2, 4, 8, 16, 24, 32, ...
constexpr int zoom_step(int scale, int delta) {
    if (delta > 0) {
        if (scale >= 8) return scale + 8 > kMaxScale ? kMaxScale : scale + 8;
        int p = 1;
        while (p <= scale) p *= 2;
        return p;
    }
    if (scale > 8) return scale - 8 < 8 ? 8 : scale - 8;
    if (scale <= kMinScale) return kMinScale;
    int p = 1;
    while (p * 2 < scale) p *= 2;
    return p;
}

// The grid would hide the picture at 1, 2 or 3 screen pixels per image pixel; and it is not
// drawn at all while the user has hidden it.
constexpr bool grid_shown(int scale, bool grid_on = true) {
    return grid_on && scale >= 4;
}

// Screen pixels that n image pixels take at `scale`: their blocks, and the last grid line
// just past them when the grid is shown.
constexpr int enlarged_extent(int n, int scale, bool grid_on = true) {
    return n * scale + (grid_shown(scale, grid_on) ? 1 : 0);
}

// The largest zoom level, within the frame's limits, at which a w x h frame fits an area of
// avail_w x avail_h screen pixels whole; 1 when even that is too large.
constexpr int fit_scale(int w, int h, int avail_w, int avail_h, bool grid_on = true) {
    const int top = max_scale_for(w) < kMaxScale ? max_scale_for(w) : kMaxScale;
    int best = kMinScale;
    for (int s = kMinScale; s <= top; s = zoom_step(s, +1)) {
        if (enlarged_extent(w, s, grid_on) > avail_w || enlarged_extent(h, s, grid_on) > avail_h) break;
        best = s;
        if (s == kMaxScale) break;
    }
    return best;
}

// Zooming around a point: the scroll offset (along one axis) that keeps the image point
// under view position `anchor` where it is when the scale changes from old_scale to
// new_scale. Rounds down, so the image pixel under the anchor stays the same.
constexpr int anchored_offset(int offset, int anchor, int old_scale, int new_scale) {
    return floor_div((offset + anchor) * new_scale, old_scale) - anchor;
}

// A few rectangles that cover `pixels` (which it sorts): one per run of pixels in a band of
// kPixelBand rows whose columns lie less than kPixelBand apart, so that a shape's far edges or
// a long line do not make one rectangle of everything between them.
inline constexpr int kPixelBand = 8;
inline std::vector<QRect> covering_rects(std::span<PixelPos> pixels) {
    std::sort(pixels.begin(), pixels.end(), [](const PixelPos& a, const PixelPos& b) {
        const int band_a = floor_div(a.y, kPixelBand), band_b = floor_div(b.y, kPixelBand);
        return band_a != band_b ? band_a < band_b : a.x < b.x;
    });
    std::vector<QRect> out;
    for (size_t i = 0; i < pixels.size(); ++i) {
        const PixelPos& p = pixels[i];
        const bool joins = i > 0 && floor_div(p.y, kPixelBand) == floor_div(pixels[i - 1].y, kPixelBand) &&
                           p.x - pixels[i - 1].x < kPixelBand;
        if (joins)
            out.back() |= QRect(p.x, p.y, 1, 1);
        else
            out.push_back(QRect(p.x, p.y, 1, 1));
    }
    return out;
}

}  // namespace glimmer
