#pragma once

#include <QtGlobal>
#include <stop_token>
#include <utility>

#include "resample/colour_tag.h"

namespace glimmer {

// A decoded picture handed over row by row, so that a big picture never has to exist whole
// in memory: the PNG, JPEG and bitmap decoders write into a RowSink, and the resampler (or
// a collector that builds a QImage) reads from it.

enum class RowLayout {
    Rgba8888,  // bytes R, G, B, A; straight (not premultiplied) alpha
    Rgb888,    // bytes R, G, B; every pixel opaque
};

struct RowFormat {
    RowFormat() = default;
    RowFormat(int w, int h, RowLayout l, ColourTag c = {}) : width(w), height(h), layout(l), colour(std::move(c)) {}
    int width = 0;
    int height = 0;
    RowLayout layout = RowLayout::Rgba8888;
    ColourTag colour;  // what the file says of its colours (nothing: sRGB)
};

// Receives the rows of one picture, top to bottom, each exactly once. Decoders whose data
// is stored in another order (bottom-up bitmaps, interlaced PNG) buffer it and deliver the
// rows in this order.
class RowSink {
public:
    virtual ~RowSink() = default;
    // Called once, before the first row. Returning false stops decoding without an error.
    virtual bool begin(const RowFormat& format) = 0;
    // Row `y` (0 is the top): `width` pixels in the announced layout, valid only during the call.
    virtual void row(int y, const uchar* pixels) = 0;
    // True once the receiver wants no more rows (the open was cancelled): a decoder that
    // checks it between rows stops there and fails without an error.
    virtual bool cancelled() const { return false; }
};

// Hands the rows on to `sink` until `cancel` is requested (an open or a paste cancelled), and
// from then on drops them, so that the resampler does no more work, and tells the decoder to
// stop.
class StoppableSink final : public RowSink {
public:
    StoppableSink(RowSink& sink, std::stop_token cancel) : sink_(sink), cancel_(std::move(cancel)) {}
    bool begin(const RowFormat& format) override { return !cancelled() && sink_.begin(format); }
    void row(int y, const uchar* pixels) override {
        if (!cancelled()) sink_.row(y, pixels);
    }
    bool cancelled() const override { return cancel_.stop_requested(); }

private:
    RowSink& sink_;
    std::stop_token cancel_;
};

}  // namespace glimmer
