#pragma once

// Resampling whole pictures (Format_RGBA8888 results); the streaming form that the open
// pipeline uses is LanczosSink (lanczos.h).

#include <QImage>

namespace glimmer {

// Lanczos (a = 3) resampling of an RGBA8888 image, bit-identical to the common reference
// implementation (premultiplied alpha, fixed point, horizontal pass first).
QImage resize_lanczos(const QImage& src, int width, int height);

// `target` made again where the pixels of `changed` reach: `target` holds resize_lanczos of a
// picture that differs from `source` only inside `changed`, and afterwards holds
// resize_lanczos(source, target's width and height), bit for bit. Only the target pixels whose
// taps reach `changed` are made (the kernel's support around it), from `source`; the rest stay.
// Both are Format_RGBA8888. Returns the rectangle of `target` made again (empty: none).
QRect resample_lanczos_region(const QImage& source, const QRect& changed, QImage& target);

// Nearest neighbour: source index = int((i + 0.5) * in / out).
QImage resize_nearest(const QImage& src, int width, int height);
// Whether resize_nearest along an axis from `in` to `out` samples any of the inputs `first` to
// `last`: a change elsewhere leaves its result as it was.
bool nearest_samples(int in, int out, int first, int last);

// `image` (RGBA8888) centred on a fully transparent square as wide as its longer side, placed
// by centred_on_square. A square image is returned as it is.
QImage square_on_transparent(const QImage& image);

}  // namespace glimmer
