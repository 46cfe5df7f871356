// The sink that keeps a whole picture as one QImage.
#include <cstring>

#include "codecs/image_decoders.h"

namespace glimmer {

bool ImageCollector::begin(const RowFormat& format) {
    image_ = QImage(format.width, format.height, QImage::Format_RGBA8888);
    layout_ = format.layout;
    rows_ = 0;
    return !image_.isNull();
}

void ImageCollector::row(int y, const uchar* pixels) {
    if (y < 0 || y >= image_.height()) return;
    uchar* out = image_.scanLine(y);
    const int w = image_.width();
    if (layout_ == RowLayout::Rgba8888) {
        std::memcpy(out, pixels, size_t(w) * 4);
    } else {
        for (int x = 0; x < w; ++x) {
            out[4 * x] = pixels[3 * x];
            out[4 * x + 1] = pixels[3 * x + 1];
            out[4 * x + 2] = pixels[3 * x + 2];
            out[4 * x + 3] = 255;
        }
    }
    ++rows_;
}

}  // namespace glimmer
