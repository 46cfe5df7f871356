// Nearest-neighbour resampling, for thumbnails.
#include <algorithm>
#include <vector>

#include "resample/resample.h"

namespace glimmer {

QImage resize_nearest(const QImage& source, int width, int height) {
    if (source.isNull() || width <= 0 || height <= 0) return {};
    const QImage src = source.convertToFormat(QImage::Format_RGBA8888);
    if (src.width() == width && src.height() == height) return src;
    const double sx = double(src.width()) / width;
    const double sy = double(src.height()) / height;
    std::vector<int> xs(width);
    for (int i = 0; i < width; ++i) xs[i] = std::min(src.width() - 1, int((i + 0.5) * sx));
    QImage dst(width, height, QImage::Format_RGBA8888);
    for (int j = 0; j < height; ++j) {
        const int sy_index = std::min(src.height() - 1, int((j + 0.5) * sy));
        const quint32* in = reinterpret_cast<const quint32*>(src.constScanLine(sy_index));
        quint32* out = reinterpret_cast<quint32*>(dst.scanLine(j));
        for (int i = 0; i < width; ++i) out[i] = in[xs[i]];
    }
    return dst;
}

}  // namespace glimmer
