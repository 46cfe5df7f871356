#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <optional>

#include "document/pixel_pos.h"

namespace glimmer {

// Pixels lifted off the frame (a move) or brought in (a paste) that float above it until they
// are dropped: `image` (Format_RGBA8888) with its top-left corner at `at`, which may lie
// outside the frame, and the `hole` they left (empty for a paste), transparent meanwhile.
struct FloatingPixels {
    QImage image;
    QPoint at;
    QRect hole;

    QRect rect() const { return {at, image.size()}; }
};

// The last drop of floating pixels into a frame, as the pixels it changed looked before and
// after it, with the outline each time: the rectangle they were lifted from (none for a
// paste) and where they came to lie. An undo or a redo that takes those pixels from one look
// to the other takes the outline along, however the history stores its steps.
struct DroppedPixels {
    int frame = 0;  // its size
    QRect area;     // the pixels the drop could change: the hole and where the pixels came
    QImage before;  // the frame's pixels of `area`
    QImage after;
    std::optional<QRect> outline_before;
    std::optional<QRect> outline_after;
};

// The selection of the frame being edited: a rectangle of its pixels (within the frame),
// and what floats above it, if anything. While pixels float, the rectangle is theirs, cut to
// the frame. `dropped` is the last drop into it.
struct Selection {
    std::optional<QRect> rect;
    std::optional<FloatingPixels> floating;
    std::optional<DroppedPixels> dropped;
};

// The rectangle from pixel `a` to pixel `b`, both included, cut to a frame of `side`; nothing
// when none of it lies on the frame.
std::optional<QRect> box_within(PixelPos a, PixelPos b, int side);

// Lays `top` over `frame` with its top-left corner at `at`, by straight alpha ("over"): a
// pixel of `top` that is opaque, or lies on a transparent pixel, is taken as it is, all four
// channels; a transparent one leaves the frame's. Returns how many pixels changed.
int composite_over(QImage& frame, const QImage& top, QPoint at);

// Makes every pixel of `rect` transparent (0, 0, 0, 0); returns how many changed.
int clear_rect(QImage& frame, const QRect& rect);

// The frame as it looks while `floating` floats: its hole cleared, the pixels laid over it.
QImage with_floating(const QImage& frame, const FloatingPixels& floating);

}  // namespace glimmer
