#include "document/entry_storage.h"

#include <algorithm>

namespace glimmer {

QPoint scaled_hotspot(QPoint hotspot, int from, int to) {
    if (from <= 0 || to <= 0) return {};
    // The centre of pixel x lies at x + 1/2; on the other side it falls into pixel
    // floor((x + 1/2) * to / from).
    auto scale = [&](int v) { return std::clamp(int((2 * qint64(v) + 1) * to / (2 * qint64(from))), 0, to - 1); };
    return {scale(hotspot.x()), scale(hotspot.y())};
}

}  // namespace glimmer
