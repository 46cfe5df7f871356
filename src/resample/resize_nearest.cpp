// Nearest-neighbour resampling, for thumbnails.
#include <algorithm>
#include <vector>

#include "resample/resample.h"

namespace glimmer {

namespace {
int nearest_index(int i, double scale, int in) {
    return std::min(in - 1, int((i + 0.5) * scale));
}
}  // namespace

bool nearest_samples(int in, int out, int first, int last) {
    if (in <= 0 || out <= 0 || last < first) return false;
    const double scale = double(in) / out;
    // The sampled index never decreases with i: start just before `first` would be reached.
    int i = std::max(0, int(first / scale) - 1);
    while (i < out && nearest_index(i, scale, in) < first) ++i;
    return i < out && nearest_index(i, scale, in) <= last;
}

QImage resize_nearest(const QImage& source, int width, int height) {
    if (source.isNull() || width <= 0 || height <= 0) return {};
    const QImage src = source.convertToFormat(QImage::Format_RGBA8888);
    if (src.width() == width && src.height() == height) return src;
    const double sx = double(src.width()) / width;
    const double sy = double(src.height()) / height;
    std::vector<int> xs(width);
    for (int i = 0; i < width; ++i) xs[i] = nearest_index(i, sx, src.width());
    QImage dst(width, height, QImage::Format_RGBA8888);
    for (int j = 0; j < height; ++j) {
        const int sy_index = nearest_index(j, sy, src.height());
        const quint32* in = reinterpret_cast<const quint32*>(src.constScanLine(sy_index));
        quint32* out = reinterpret_cast<quint32*>(dst.scanLine(j));
        for (int i = 0; i < width; ++i) out[i] = in[xs[i]];
    }
    return dst;
}

}  // namespace glimmer
