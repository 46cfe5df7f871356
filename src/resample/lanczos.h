#pragma once

#include <QImage>
#include <QSize>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "resample/row_sink.h"

namespace glimmer {

// Lanczos (a = 3) resampling of one picture, delivered row by row from the top, to any number
// of sizes at once. Every result is bit for bit what resize_lanczos gives for the whole
// picture (the common reference implementation: premultiplied alpha, 22-bit fixed point,
// horizontal pass first, an axis whose length does not change is not resampled).
//
// - Each row is converted once (RGBA premultiplied, RGB widened with alpha 255, which
//   premultiplying would leave as it is) and every target's horizontal pass reads it. Of the
//   horizontal rows only those that the vertical pass still needs are kept: a few rows per
//   target, however tall the picture.
// - A target as large as the canvas is the canvas itself, straight alpha, not resampled.
// - With `centre_on_square`, the canvas is a square as large as the picture's longer side,
//   fully transparent (0, 0, 0, 0), with the picture where centred_on_square (square.h) puts
//   it; otherwise the canvas is the picture.
// - Big pictures are resampled by two threads, each owning half of every target's columns;
//   begin(), row() and finish() stay on the caller's thread. Small ones are resampled on the
//   caller's thread as the rows arrive.
class LanczosSink final : public RowSink {
public:
    // Decides the targets once the canvas size is known; no targets stops the decoding.
    using Plan = std::function<std::vector<QSize>(QSize canvas)>;

    LanczosSink(Plan plan, bool centre_on_square);
    explicit LanczosSink(std::vector<QSize> targets, bool centre_on_square = false);
    ~LanczosSink() override;
    LanczosSink(const LanczosSink&) = delete;
    LanczosSink& operator=(const LanczosSink&) = delete;

    bool begin(const RowFormat& format) override;
    void row(int y, const uchar* pixels) override;

    // The results (Format_RGBA8888) in the order of the targets, once every row has arrived
    // in order; empty otherwise. Ends the sink's work.
    std::vector<QImage> finish();

    // The canvas of the picture announced by begin() (empty before).
    QSize canvas_size() const;

private:
    struct State;
    Plan plan_;
    bool centre_ = false;
    std::unique_ptr<State> d_;
};

// Hands every row of `image` to `sink`: RGBA8888 and RGB888 rows as they are, any other
// format converted one row at a time. False when the sink declines the picture.
bool feed_image(const QImage& image, RowSink& sink);

// The vector units the resampler can use on this processor, best first, ending with
// "portable"; the best is used unless another is chosen with use_lanczos_kernels (an empty name
// goes back to the best). All give the same results; the tests compare each with the reference.
std::vector<std::string> lanczos_kernel_choices();
bool use_lanczos_kernels(const std::string& name);

}  // namespace glimmer
