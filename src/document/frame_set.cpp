#include "document/frame_set.h"

#include <algorithm>
#include <set>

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

bool same_frames(const FrameMap& a, const FrameMap& b) {
    if (a.size() != b.size()) return false;
    for (auto ia = a.begin(), ib = b.begin(); ia != a.end(); ++ia, ++ib) {
        if (ia->first != ib->first) return false;
        // Shared pixels (a snapshot no stroke has touched since) need no comparison.
        if (ia->second.constBits() == ib->second.constBits()) continue;
        if (ia->second != ib->second) return false;
    }
    return true;
}

qsizetype distinct_pixel_bytes(const std::vector<const FrameMap*>& maps) {
    std::set<const uchar*> seen;
    qsizetype total = 0;
    for (const FrameMap* map : maps) {
        for (const auto& [size, image] : *map) {
            if (seen.insert(image.constBits()).second) total += image.sizeInBytes();
        }
    }
    return total;
}

}  // namespace glimmer
