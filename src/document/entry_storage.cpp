#include "document/entry_storage.h"

#include <algorithm>
#include <deque>
#include <map>
#include <optional>
#include <tuple>

namespace glimmer {

QPoint scaled_hotspot(QPoint hotspot, int from, int to) {
    if (from <= 0 || to <= 0) return {};
    // The centre of pixel x lies at x + 1/2; on the other side it falls into pixel
    // floor((x + 1/2) * to / from).
    auto scale = [&](int v) { return std::clamp(int((2 * qint64(v) + 1) * to / (2 * qint64(from))), 0, to - 1); };
    return {scale(hotspot.x()), scale(hotspot.y())};
}

SizeStorage restored(const SizeStorage& old, const EntryStorage& frame, const std::vector<EntryStorage>& variants) {
    // Each entry of `old` is taken once, in order: of two entries in one storage (twins with
    // pictures of their own), the second asked for gets the second, never the first again.
    using Key = std::tuple<EntryStorage::Format, int, std::vector<QRgb>>;
    const auto key = [](const EntryStorage& s) { return Key{s.format, s.bits_per_pixel, s.palette}; };
    std::map<Key, std::deque<const StoredEntry*>> unused;
    unused[key(old.frame.storage)].push_back(&old.frame);
    for (const StoredEntry& v : old.variants) unused[key(v.storage)].push_back(&v);
    auto kept = [&](const EntryStorage& storage) -> StoredEntry {
        const auto found = unused.find(key(storage));
        if (found == unused.end() || found->second.empty()) return {storage, {}};
        const StoredEntry* entry = found->second.front();
        found->second.pop_front();
        return *entry;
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
