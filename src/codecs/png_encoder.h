#pragma once

#include <QByteArray>
#include <QImage>

namespace glimmer {

// What a PNG stream says of its colours.
struct PngColour {
    enum class Kind {
        Untagged,  // nothing: readers take it as sRGB (an icon's entries: Windows reads no colour chunk)
        Srgb,      // an sRGB chunk (perceptual intent)
        Profile,   // an iCCP chunk holding `profile`, named `name` (Display P3 for the Apple targets)
    };
    Kind kind = Kind::Srgb;
    QByteArray profile;
    QByteArray name;

    static PngColour untagged() { return {Kind::Untagged, {}, {}}; }
    static PngColour srgb() { return {}; }
    static PngColour icc(const QByteArray& profile, const QByteArray& name) { return {Kind::Profile, profile, name}; }
};

// `rgba` (Format_RGBA8888) as a PNG stream: 8-bit RGBA, no interlacing, each row with the
// filter whose bytes lie closest to zero, the image data compressed by libdeflate (level 3: as
// small as zlib's level 4 made them, in less time). The bytes depend on the pixels and `colour`
// only: no text or time chunks, a fixed resolution of 96 dpi (3780 pixels per metre); every
// file we write is sRGB and says so, unless the caller asks for no chunk (where a platform reads
// none) or for a profile. Empty when the image is null or there is no memory for it.
QByteArray encode_png(const QImage& rgba, const PngColour& colour = PngColour::srgb());

// `rgba` (Format_RGBA8888, opaque: its alpha is dropped) as an 8-bit RGB PNG stream, otherwise
// as encode_png: for the pictures that must be opaque and stay small (the Play Store's icon).
QByteArray encode_png_rgb(const QImage& rgba, const PngColour& colour = PngColour::srgb());

// `rgba` (Format_RGBA8888) as the smallest PNG stream we can make (for icon entries: no colour
// chunk): still 8-bit RGBA and 96 dpi, each row filtered as compresses best, the image data compressed by zopfli. The
// same pixels as encode_png's in far more time (a few seconds for 256 x 256). Empty when
// the image is null or of another format.
QByteArray encode_png_smallest(const QImage& rgba);

}  // namespace glimmer
