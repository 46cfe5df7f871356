#pragma once

// The container targets' check of what a reader gives: images and no error, every image RGBA
// within the limits and all of them within the pixel budget of one icon file (images of
// entries that share their data counted once), and a sentence for each image left out; or an
// error sentence and no image. Anything else aborts.

#include <cstdlib>
#include <set>

#include "codecs/image_decoders.h"
#include "codecs/limits.h"

inline void check_decoded_images(const glimmer::DecodedImages& d) {
    using namespace glimmer;
    if (!d.error.isEmpty()) {
        if (!d.images.empty() || !d.error.endsWith(QLatin1Char('.'))) std::abort();
        return;
    }
    if (d.images.empty()) std::abort();
    for (const QString& problem : d.problems)
        if (!problem.endsWith(QLatin1Char('.'))) std::abort();
    // Images of entries that share their data share their pixels: each counts once.
    std::set<const uchar*> counted;
    qint64 pixels = 0;
    for (const QImage& image : d.images) {
        if (image.isNull() || image.format() != QImage::Format_RGBA8888) std::abort();
        if (!acceptable_size(image.width(), image.height())) std::abort();
        if (counted.insert(image.constBits()).second) pixels += qint64(image.width()) * image.height();
    }
    if (pixels > MAX_ICON_PIXELS) std::abort();
}
