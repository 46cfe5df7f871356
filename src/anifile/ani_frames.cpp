// An ANI file's frames as images (each a whole CUR or ICO file, read by the ICO/CUR reader), the
// frame made of images, and the listing.
#include "anifile/ani.h"
#include "anifile/ani_chunks.h"
#include "codecs/byte_view.h"
#include "codecs/ico_format.h"
#include "codecs/limits.h"
#include "icofile/ico.h"
#include "icofile/ico_storage.h"

namespace glimmer {

namespace {

bool is_cursor_file(const QByteArray& frame) {
    quint16 type = 0;
    return ByteView(frame).u16(ico::header::kType, &type) && type == ico::kTypeCursor;
}

// An icon shown as a cursor points with its centre.
QPoint icon_hotspot(int width, int height) {
    return QPoint(width / 2, height / 2);
}

}  // namespace

// Ranks the entries from their headers, picks one for each side, and tests their pixels against
// the budget before they are decoded. The budget is shared between calls through the pointer and
// charged at the end, so a frame that fails leaves it as it was. With 5000 left, entries of 32×32
// and 48×48 take 1024 + 2304 = 3328 and leave 1672.
Result<CursorFrameImages, ani::Fault> decode_ani_frame(const QByteArray& frame, qint64* pixel_budget) {
    using Kind = ani::Fault::Kind;
    const std::optional<std::vector<IcoEntryRank>> ranks = rank_ico_entries(frame);
    // The ranking gives no reason when it fails, so the frame is read again for the sentence; the
    // detail stays empty if that read names no problem.
    if (!ranks) {
        const std::optional<IcoProblem> problem = read_ico(frame).problem;
        return ani::Fault(Kind::EntryUnreadable, 0, 0, 0, {}, problem ? problem->describe() : QString());
    }
    const std::map<qint64, size_t> richest = richest_by_side(*ranks);
    std::vector<bool> needed(ranks->size(), false);
    qint64 pixels = 0;
    for (const auto& [side, at] : richest) {
        const IcoEntryRank& r = (*ranks)[at];
        // The size is tested first, so the product is taken of acceptable sides alone.
        if (!acceptable_size(r.width, r.height) || (pixels += r.width * r.height) > *pixel_budget)
            return ani::Fault(Kind::TooManyPixels);
        needed[at] = true;
    }
    IcoContents contents = read_ico(frame, needed);
    if (!contents.ok()) return ani::Fault(Kind::EntryUnreadable, 0, 0, 0, {}, contents.problem->describe());
    CursorFrameImages images;
    for (const auto& [side, at] : richest) {
        IcoEntry& e = contents.entries[at];
        // An entry without an image is left out, so a side may be missing from the result, though
        // its pixels are still charged.
        if (e.image.isNull()) continue;
        const QPoint hotspot = contents.is_cursor ? e.hotspot : icon_hotspot(e.image.width(), e.image.height());
        images[int(side)] = {e.image.convertToFormat(QImage::Format_RGBA8888), hotspot};
    }
    *pixel_budget -= pixels;
    return images;
}

// An empty array means failure: a null image, a side above kMaxSide or a file that could not be
// encoded.
QByteArray encode_cursor_frame(const CursorFrameImages& images) {
    std::vector<IcoPayload> entries;
    for (const auto& [side, picture] : images) {
        if (picture.image.isNull() || side > ico::kMaxSide) return {};
        entries.push_back({encode_ico_entry(picture.image, default_storage(side)), side, picture.hotspot});
    }
    Result<QByteArray, IcoProblem> file = encode_ico_file(entries, true);
    return file ? std::move(*file) : QByteArray();
}

// read_ani() runs first, so a file it refuses is not listed and its limits hold here too.
Result<AniInfo, ani::Fault> list_ani(const QByteArray& data) {
    const Result<AniCursor, ani::Fault> read = read_ani(data);
    if (!read) return read.problem();
    const AniCursor& cursor = *read;
    AniInfo out;
    out.title = cursor.title;
    out.author = cursor.author;
    out.default_rate = cursor.default_rate;
    // These tell that the chunk is in the file, even where its values match the defaults.
    for (const AniLayout::Chunk& c : cursor.layout.chunks) {
        out.has_rate = out.has_rate || c.part == AniLayout::Part::Rate;
        out.has_sequence = out.has_sequence || c.part == AniLayout::Part::Sequence;
    }
    const int count = int(cursor.frames.size());
    for (int i = 0; i < count; ++i) {
        const QByteArray& frame = cursor.frames[size_t(i)];
        const Result<std::vector<IcoEntryInfo>, IcoProblem> listed = list_ico_entries(frame);
        if (!listed)
            return ani::Fault(ani::Fault::Kind::FrameDamaged, i + 1, count, 0, {}, listed.problem().describe());
        const std::vector<IcoEntryInfo>& entries = *listed;
        AniFrameInfo f;
        f.bytes = frame.size();
        const bool cursor_file = is_cursor_file(frame);
        // An entry without a hotspot of its own gets the centre, as an icon does in
        // decode_ani_frame().
        for (const IcoEntryInfo& e : entries)
            f.entries.push_back({e.width, e.height, e.bits_per_pixel, e.is_png, e.bytes,
                                 e.hotspot.value_or(icon_hotspot(e.width, e.height)), cursor_file});
        out.frames.push_back(std::move(f));
    }
    out.steps = cursor.steps;
    return out;
}

}  // namespace glimmer
