#include "editing/flood_fill.h"

#include <cstring>
#include <vector>

namespace glimmer {

namespace {
inline quint32 word(Rgba c) {
    quint32 w;
    const uchar bytes[4] = {c.r, c.g, c.b, c.a};
    std::memcpy(&w, bytes, 4);
    return w;
}
}  // namespace

int flood_fill(QImage& image, int x, int y, Rgba new_color) {
    const Rgba target = pixel_at(image, x, y);
    if (target == new_color) return 0;

    const int w = image.width();
    const int h = image.height();
    const quint32 from = word(target);
    const quint32 to = word(new_color);

    // Breadth-first over pixel indices. A pixel is painted when it is taken from the queue
    // and still has the target colour; painting is what marks it visited, since the new
    // colour differs from the target.
    std::vector<int> queue;
    queue.reserve(static_cast<size_t>(w) * 4);
    queue.push_back(y * w + x);
    int painted = 0;
    for (size_t head = 0; head < queue.size(); ++head) {
        const int index = queue[head];
        const int px = index % w;
        const int py = index / w;
        quint32* row = reinterpret_cast<quint32*>(image.scanLine(py));
        if (row[px] != from) continue;
        row[px] = to;
        ++painted;
        if (px + 1 < w) queue.push_back(index + 1);
        if (px > 0) queue.push_back(index - 1);
        if (py + 1 < h) queue.push_back(index + w);
        if (py > 0) queue.push_back(index - w);
    }
    return painted;
}

}  // namespace glimmer
