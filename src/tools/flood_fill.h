#pragma once

#include <QImage>

#include "document/rgba.h"

namespace glimmer {

// Gives `new_color` to every pixel of the 4-connected region of pixels that have exactly
// the colour of (x, y) (all four channels) and are joined to it. Modifies `image` in place;
// (x, y) must lie inside it. Returns the number of pixels painted: 0 when the seed already
// has `new_color`. Iterative, so a whole 256 x 256 frame costs no stack depth.
int flood_fill(QImage& image, int x, int y, Rgba new_color);

// The same region found in `source` (of `image`'s size), painted in `image`: gives
// `new_color` to those of its pixels in `image` that have another colour; returns how many.
int fill_region_of(const QImage& source, QImage& image, int x, int y, Rgba new_color);

}  // namespace glimmer
