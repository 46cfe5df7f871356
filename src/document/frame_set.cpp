/*
 * Makes blank frames for the standard sizes and compares pictures pixel by pixel. The comparisons
 * go from cheap to dear: the sizes first, then whether both images share one pixel buffer, then
 * the pixels. Where the place of a change is wanted, rows are tested with memcmp and a differing
 * row is scanned from both ends.
 */
#include "document/frame_set.h"

#include <algorithm>
#include <cstring>

namespace glimmer {

std::vector<int> sizes_for_master(int master) {
    std::vector<int> sizes;
    for (int s : ALL_SIZES) {
        if (s <= master) sizes.push_back(s);
    }
    return sizes;
}

QImage blank_frame(int size) {
    QImage image(size, size, QImage::Format_RGBA8888);
    image.fill(Qt::transparent);  // (0, 0, 0, 0) in every channel
    return image;
}

FrameMap blank_frames(int master) {
    FrameMap frames;
    for (int s : sizes_for_master(master)) frames.emplace(s, blank_frame(s));
    return frames;
}

bool is_standard_size(int size) {
    return std::find(ALL_SIZES.begin(), ALL_SIZES.end(), size) != ALL_SIZES.end();
}

std::vector<QRect> changed_bands(const QImage& a, const QImage& b, int band_rows) {
    std::vector<QRect> out;
    if (a.size() != b.size()) return {b.rect()};
    if (a.constBits() == b.constBits() || band_rows < 1) return out;
    const int w = a.width();
    for (int top = 0; top < a.height(); top += band_rows) {
        QRect band;
        for (int y = top; y < std::min(a.height(), top + band_rows); ++y) {
            const quint32* ra = reinterpret_cast<const quint32*>(a.constScanLine(y));
            const quint32* rb = reinterpret_cast<const quint32*>(b.constScanLine(y));
            // A row that gets past this test has at least one differing pixel, so the two scans
            // below stop inside it without a bounds check.
            if (std::memcmp(ra, rb, size_t(w) * 4) == 0) continue;
            int x0 = 0;
            while (ra[x0] == rb[x0]) ++x0;
            int x1 = w - 1;
            while (ra[x1] == rb[x1]) --x1;
            // Both corners are inclusive: one differing pixel gives a 1 x 1 rectangle.
            band |= QRect(QPoint(x0, y), QPoint(x1, y));
        }
        if (!band.isEmpty()) out.push_back(band);
    }
    return out;
}

QRect changed_rect(const QImage& a, const QImage& b) {
    // One band as tall as the picture, so the list has at most one rectangle.
    const std::vector<QRect> whole = changed_bands(a, b, std::max(1, a.height()));
    return whole.empty() ? QRect() : whole.front();
}

bool same_frames(const FrameMap& a, const FrameMap& b) {
    if (a.size() != b.size()) return false;
    // Both maps run largest first, so equal maps meet the same key at each step.
    for (auto ia = a.begin(), ib = b.begin(); ia != a.end(); ++ia, ++ib) {
        if (ia->first != ib->first) return false;
        // Shared pixels (a snapshot no stroke has touched since) need no comparison.
        if (ia->second.constBits() == ib->second.constBits()) continue;
        if (ia->second != ib->second) return false;
    }
    return true;
}

}  // namespace glimmer
