#pragma once

// The container targets' check of what a reader gives: images and no error, every image RGBA
// within the limits and all of them within the pixel budget of one file; or an error sentence
// and no image. Anything else aborts.

#include <cstdlib>

#include "codecs/image_decoders.h"
#include "codecs/limits.h"

inline void check_decoded_images(const glimmer::DecodedImages& d) {
    using namespace glimmer;
    if (!d.error.isEmpty()) {
        if (!d.images.empty() || !d.error.endsWith(QLatin1Char('.'))) std::abort();
        return;
    }
    if (d.images.empty()) std::abort();
    qint64 pixels = 0;
    for (const QImage& image : d.images) {
        if (image.isNull() || image.format() != QImage::Format_RGBA8888) std::abort();
        if (!acceptable_size(image.width(), image.height())) std::abort();
        pixels += qint64(image.width()) * image.height();
    }
    if (pixels > MAX_DECODED_PIXELS) std::abort();
}
