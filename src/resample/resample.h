#pragma once

// Resampling whole pictures (Format_RGBA8888 results); the streaming form that the open
// pipeline uses is LanczosSink (lanczos.h).

#include <QImage>

namespace glimmer {

// Lanczos (a = 3) resampling of an RGBA8888 image, bit-identical to the common reference
// implementation (premultiplied alpha, fixed point, horizontal pass first).
QImage resize_lanczos(const QImage& src, int width, int height);

// Nearest neighbour: source index = int((i + 0.5) * in / out).
QImage resize_nearest(const QImage& src, int width, int height);

// `image` (RGBA8888) centred on a fully transparent square as wide as its longer side, placed
// by centred_on_square. A square image is returned as it is.
QImage square_on_transparent(const QImage& image);

}  // namespace glimmer
