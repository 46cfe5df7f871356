#include "document/entry_storage.h"

#include <algorithm>
#include <optional>

namespace glimmer {

QPoint scaled_hotspot(QPoint hotspot, int from, int to) {
    if (from <= 0 || to <= 0) return {};
    // The centre of pixel x lies at x + 1/2; on the other side it falls into pixel
    // floor((x + 1/2) * to / from).
    auto scale = [&](int v) { return std::clamp(int((2 * qint64(v) + 1) * to / (2 * qint64(from))), 0, to - 1); };
    return {scale(hotspot.x()), scale(hotspot.y())};
}

SizeStorage restored(const SizeStorage& old, const EntryStorage& frame, const std::vector<EntryStorage>& variants) {
    auto kept = [&](const EntryStorage& storage) -> StoredEntry {
        if (old.frame.storage == storage) return old.frame;
        for (const StoredEntry& v : old.variants)
            if (v.storage == storage) return v;
        return {storage, {}};
    };
    SizeStorage made;
    made.read_image = old.read_image;
    made.frame = kept(frame);
    for (const EntryStorage& v : variants) made.variants.push_back(kept(v));
    return made;
}

HotspotMap completed_hotspots(HotspotMap hotspots, const std::vector<int>& sizes) {
    const std::optional<std::pair<int, QPoint>> source =
        hotspots.empty() ? std::nullopt : std::optional(*hotspots.begin());  // the largest
    for (int size : sizes)
        if (!hotspots.count(size))
            hotspots[size] = source ? scaled_hotspot(source->second, source->first, size) : QPoint();
    return hotspots;
}

}  // namespace glimmer
