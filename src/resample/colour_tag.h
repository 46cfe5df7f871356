#pragma once

// What a picture's file says about its colours, as its decoder found it, for the open to turn
// into sRGB (colour/colour.h). The decoders only collect it; nothing here is checked yet.

#include <QByteArray>

namespace glimmer {

// The most bytes of a colour profile that a decoder keeps (inflated): no display or input
// profile needs more; the largest real ones (print profiles with big tables) stay within a
// megabyte or two.
inline constexpr qint64 kMaxColourProfileBytes = 4 * 1024 * 1024;

struct ColourTag {
    QByteArray icc;     // an embedded ICC profile (PNG iCCP, JPEG APP2 ICC_PROFILE), as stored
    bool srgb = false;  // the PNG sRGB chunk: sRGB, whatever else is there
    // PNG gAMA: the gamma the samples were encoded with (0.45455 for 1/2.2); 0 without one.
    double gamma = 0;
    // PNG cHRM: the white point and the red, green and blue primaries as x, y.
    bool has_chromaticities = false;
    double white[2] = {0, 0}, red[2] = {0, 0}, green[2] = {0, 0}, blue[2] = {0, 0};
    // A profile that was there but was not kept, and why: what the open says instead of converting.
    enum class Dropped {
        None,
        TooLarge,     // it inflates to more than kMaxColourProfileBytes
        Incomplete,   // JPEG: its pieces do not make a whole profile
        Undecodable,  // PNG: its compressed data cannot be inflated
    };
    Dropped dropped = Dropped::None;

    bool says_nothing() const {
        return icc.isEmpty() && !srgb && gamma == 0 && !has_chromaticities && dropped == Dropped::None;
    }
};

}  // namespace glimmer
