// Pictures centred on their square, whole.
#include "resample/square.h"

#include <cstring>

#include "resample/resample.h"

namespace glimmer {

QImage square_on_transparent(const QImage& image) {
    const int w = image.width();
    const int h = image.height();
    if (w == h) return image;
    const SquarePlacement p = centred_on_square(w, h);
    QImage square(p.side, p.side, QImage::Format_RGBA8888);
    square.fill(Qt::transparent);
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    for (int y = 0; y < h; ++y)
        std::memcpy(square.scanLine(p.top + y) + qsizetype(p.left) * 4, rgba.constScanLine(y), qsizetype(w) * 4);
    return square;
}

}  // namespace glimmer
