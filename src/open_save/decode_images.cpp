// Bytes to decoded images, by the format that sniff_format names.
#include <map>

#include "codecs/sniff.h"
#include "icnsfile/icns.h"
#include "icofile/ico.h"
#include "open_save/open_save.h"

namespace glimmer {

namespace {

// The entries that the frames need, by directory index: of each side the richest entry (the
// earlier of equals, as Windows picks the first match); of those, the ones that can be frames
// (side 1 to MAX_FRAME_SIDE) and, when a standard size is missing among them, the one of the greatest
// side, which is the source of the missing sizes. Empty when some header cannot be read:
// every entry is decoded then, and the first that fails gives the reason.
std::vector<bool> entries_needed(const QByteArray& data) {
    const std::optional<std::vector<IcoEntryRank>> ranks = rank_ico_entries(data);
    if (!ranks) return {};
    std::map<qint64, IcoEntryRank> best;  // by side
    for (const IcoEntryRank& r : *ranks) {
        auto [it, fresh] = best.try_emplace(r.side(), r);
        if (!fresh && r.richness() > it->second.richness()) it->second = r;
    }
    std::vector<bool> needed(ranks->size(), false);
    bool missing = false;
    for (int s : ALL_SIZES) missing = missing || !best.count(s);
    for (const auto& [side, r] : best)
        if (side <= MAX_FRAME_SIDE || (missing && side == best.rbegin()->first)) needed[r.index] = true;
    return needed;
}

DecodedImages decode_picture(const QByteArray& data, PictureDecoder decode) {
    DecodedImages out;
    ImageCollector collector;
    DecodeProblem problem;
    if (!decode(data, collector, &problem)) {
        out.error = describe(problem);
        return out;
    }
    out.images.push_back(collector.image());
    return out;
}

}  // namespace

DecodedImages decode_image_data(const QByteArray& data, IconEntries which) {
    DecodedImages out;
    if (data.isEmpty()) {
        out.error = QStringLiteral("The file is empty.");
        return out;
    }
    const ImageFormat format = sniff_format(data);
    if (format == ImageFormat::Ico)
        return decode_ico(data, which == IconEntries::ForFrames ? entries_needed(data) : std::vector<bool>{});
    if (format == ImageFormat::Icns) return decode_icns(data);
    if (const PictureDecoder decode = picture_decoder(format)) return decode_picture(data, decode);
    out.error = QStringLiteral("The file is not in an image format that can be read.");
    return out;
}

}  // namespace glimmer
