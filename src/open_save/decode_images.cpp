// Bytes to decoded images, by the format that sniff_format names.
#include <map>

#include "codecs/sniff.h"
#include "colour/colour.h"
#include "icnsfile/icns.h"
#include "icofile/ico.h"
#include "open_save/open_save.h"

namespace glimmer {

// The entries that the frames need, by directory index: of each side the richest entry; of
// those, the ones that can be frames (side 1 to MAX_FRAME_SIDE) or, when there is none, the one of the
// greatest side, from which a picture's standard sizes are made. Empty when some header
// cannot be read: every entry is decoded then, and the first that fails gives the reason.
std::vector<bool> icon_entries_needed(const QByteArray& data) {
    const std::optional<std::vector<IcoEntryRank>> ranks = rank_ico_entries(data);
    if (!ranks) return {};
    const std::map<qint64, size_t> best = richest_by_side(*ranks);
    std::vector<bool> needed(ranks->size(), false);
    for (const auto& [side, at] : best)
        if (side <= MAX_FRAME_SIDE) needed[at] = true;
    if (!best.empty() && best.begin()->first > MAX_FRAME_SIDE) needed[best.rbegin()->second] = true;
    return needed;
}

namespace {

// The picture in sRGB; the note says what was done to its colours.
DecodedImages decode_picture(const QByteArray& data, PictureDecoder decode, qint64 budget) {
    DecodedImages out;
    ImageCollector collector;
    SrgbSink colour(collector);
    DecodeProblem problem;
    if (!decode(data, colour, &problem, budget)) {
        out.error = describe(problem);
        return out;
    }
    out.images.push_back(collector.image());
    out.note = colour.outcome().words();
    return out;
}

}  // namespace

DecodedImages decode_image_data(const QByteArray& data, IconEntries which, const DecodeBudget& budget) {
    DecodedImages out;
    if (data.isEmpty()) {
        out.error = QStringLiteral("The file is empty.");
        return out;
    }
    const ImageFormat format = sniff_format(data);
    if (format == ImageFormat::Ico)
        return decode_ico(data, which == IconEntries::ForFrames ? icon_entries_needed(data) : std::vector<bool>{},
                          budget);
    if (format == ImageFormat::Icns) return decode_icns(data, budget);
    if (const PictureDecoder decode = picture_decoder(format)) return decode_picture(data, decode, budget.pixels);
    out.error = not_an_icon_sentence(ImageFormat::Unknown);
    return out;
}

}  // namespace glimmer
