#pragma once

// Where a picture goes on the square as wide as its longer side: the one rule that Open (for
// pictures and icon entries that are not square) and the SVG renderer (for the drawing inside
// each frame) follow. Plain C++: the renderer process does not link Qt.

#include <algorithm>
#include <cmath>

namespace glimmer {

// The margin before a run of `extent` centred on `side`: half the difference, rounded down
// to a whole pixel, so that a picture drawn on a pixel grid stays on it.
inline double centred_margin(double side, double extent) {
    return std::floor((side - extent) / 2);
}

// The square that a width × height picture is centred on, and where the picture goes.
struct SquarePlacement {
    int side = 0;
    int left = 0;
    int top = 0;
};

inline SquarePlacement centred_on_square(int width, int height) {
    const int side = std::max(width, height);
    return {side, int(centred_margin(side, width)), int(centred_margin(side, height))};
}

}  // namespace glimmer
