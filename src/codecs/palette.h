#pragma once

// Colour tables for the bitmap entries of 8 bits per pixel or fewer, and the mapping of a
// picture onto one. Only opaque pixels (alpha of kOpaqueAlpha or more) have a colour that
// counts: the others are transparent in the entry's AND mask.

#include <QImage>
#include <QRgb>
#include <vector>

namespace glimmer {

// The lowest alpha that a bitmap entry without alpha shows as opaque.
inline constexpr int kOpaqueAlpha = 128;

// The 16 colours of the standard Windows palette, in its order (black, maroon, green, olive,
// navy, purple, teal, silver, grey, red, lime, yellow, blue, fuchsia, aqua, white).
const std::vector<QRgb>& windows_16_palette();

// Black and white, the colours of 1-bit entries.
const std::vector<QRgb>& black_and_white_palette();

// A palette of at most `max_colours` (2 to 256) chosen for the opaque pixels of `rgba`
// (Format_RGBA8888) by libimagequant; with `with_black` it holds black, for masked pixels. A
// picture of no more colours than that keeps them exactly. Every colour is opaque.
std::vector<QRgb> optimal_palette(const QImage& rgba, int max_colours, bool with_black);

// The palette index of every pixel of `rgba`, row by row: the nearest colour (in RGB) for
// opaque pixels, optionally spreading the error to opaque neighbours (Floyd-Steinberg), and
// the darkest colour for the others (masked pixels stay black in the colour data).
// `palette` must not be empty.
std::vector<uchar> map_to_palette(const QImage& rgba, const std::vector<QRgb>& palette, bool dither);

}  // namespace glimmer
