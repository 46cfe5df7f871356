// The reader of ICO/CUR containers: every entry, PNG (libpng) or bitmap (our bitmap reader
// with the icon's AND mask).
#include <algorithm>

#include "codecs/bitmap_decoder.h"
#include "codecs/bitmap_format.h"
#include "codecs/ico_format.h"
#include "codecs/limits.h"
#include "codecs/png_format.h"
#include "icofile/ico.h"
#include "icofile/ico_directory.h"

namespace glimmer {

using ico::Directory;
using ico::DirEntry;
using ico::image_label;
using ico::past_end_message;
using ico::truncated_message;

namespace {

QString too_large_message(const DirEntry& e, int count, qint64 w, qint64 h) {
    DecodeProblem p;
    p.width = w;
    p.height = h;
    p.fail(DecodeProblem::Kind::TooLarge);
    return describe(p, image_label(e, count));
}

// ---- Bitmap entries -----------------------------------------------------------------------------

// A decoded entry, ranked by what it turned out to be.
struct EntryResult {
    QImage image;
    IcoEntryRank rank;
};

void set_result(QImage image, int bits_per_pixel, bool is_png, const DirEntry& e, EntryResult* out) {
    out->rank.index = e.index;
    out->rank.width = image.width();
    out->rank.height = image.height();
    out->rank.bits_per_pixel = bits_per_pixel;
    out->rank.is_png = is_png;
    out->image = std::move(image);
}

// A bitmap entry that is cut short ends past the end of the file, whatever size it claims.
QString entry_problem(const DecodeProblem& p, const DirEntry& e, int count) {
    return p.kind == DecodeProblem::Kind::Truncated ? truncated_message(e, count) : describe(p, image_label(e, count));
}

// The AND mask (1 = transparent) gives the transparency of every entry below 32 bits and of
// a 32-bit entry whose alpha is zero everywhere (0RGB, as Windows shows it). A mask cut short
// by the end of the file counts as opaque where it is missing.
void apply_mask(const ByteView& dib, const bmp::Header& h, const bmp::Layout& l, QImage* image) {
    bool any_alpha = false;
    if (l.alpha)
        for (int y = 0; y < image->height() && !any_alpha; ++y) {
            const uchar* p = image->constScanLine(y);
            for (int x = 0; x < image->width(); ++x)
                if (p[4 * x + 3]) {
                    any_alpha = true;
                    break;
                }
        }
    if (any_alpha) return;
    const qint64 width = l.geometry.width, height = l.geometry.height;
    const qint64 mask_stride = ((width + 31) / 32) * 4;
    const qint64 mask_offset = l.pixel_offset + l.stride * height;
    qint64 mask_available = std::max<qint64>(0, dib.size() - mask_offset);
    // A V5 header may place its ICC profile where the mask would be: no mask there.
    if ((h.cs_type == bmp::info::kProfileEmbedded || h.cs_type == bmp::info::kProfileLinked) &&
        h.profile_offset >= mask_offset)
        mask_available = std::min<qint64>(mask_available, h.profile_offset - mask_offset);
    // Every read below goes through this view and its own bounds check.
    const ByteView mask = dib.sub(mask_offset, mask_available);
    for (qint64 row = 0; row < height; ++row) {
        const int y = int(l.geometry.top_down ? row : height - 1 - row);
        uchar* dst = image->scanLine(y);
        for (qint64 x = 0; x < width; ++x) {
            quint8 byte = 0;
            mask.u8(row * mask_stride + x / 8, &byte);
            dst[4 * x + 3] = (byte >> (7 - x % 8)) & 1 ? 0 : 255;
        }
    }
}

// A bitmap entry's header and where its parts lie; false with `problem` set when the header
// cannot be read.
struct BitmapPlan {
    bmp::Header header;
    bmp::Layout layout;
};

bool plan_bitmap(const ByteView& dib, const DirEntry& e, BitmapPlan* plan, DecodeProblem* problem) {
    if (!bmp::read_header(dib, bmp::Container::Icon, &plan->header, problem)) return false;
    const bmp::Geometry g = bmp::icon_geometry(plan->header.width, plan->header.height, e.dir_width, e.dir_height);
    plan->layout = bmp::plan_layout(plan->header, g, bmp::Container::Icon, -1);
    return true;
}

bool decode_bitmap(const ByteView& file, const DirEntry& e, int count, qint64* pixel_budget, EntryResult* out,
                   QString* error) {
    // The resource is taken to run to the end of the file: its stated size is often wrong
    // (too small) in real files, and the bitmap header says exactly what it needs.
    const ByteView dib = entry_bytes(file, e);
    BitmapPlan plan;
    DecodeProblem problem;
    if (!plan_bitmap(dib, e, &plan, &problem)) {
        *error = entry_problem(problem, e, count);
        return false;
    }
    const bmp::Header& h = plan.header;
    const bmp::Layout& l = plan.layout;
    const bmp::Geometry& g = l.geometry;
    ImageCollector collector;
    if (!bmp::decode_pixels(dib, h, l, *pixel_budget, collector, &problem)) {
        *error = entry_problem(problem, e, count);
        return false;
    }
    QImage image = collector.image();
    apply_mask(dib, h, l, &image);
    *pixel_budget -= g.width * g.height;
    set_result(std::move(image), h.bpp, false, e, out);
    return true;
}

// ---- PNG entries ---------------------------------------------------------------------------------

bool decode_png_entry(const ByteView& file, const DirEntry& e, int count, qint64* pixel_budget, EntryResult* out,
                      QString* error) {
    // The PNG stream runs at most to the end of the file; the decoder stops at its last row.
    const ByteView res = entry_bytes(file, e);
    const bool claimed_past_end = qint64(e.offset) + qint64(e.bytes) > file.size();
    const QString label = image_label(e, count);
    png::Ihdr ph;
    if (!png::read_ihdr(res, &ph)) {
        *error = claimed_past_end
                     ? truncated_message(e, count)
                     : QStringLiteral("The file is damaged: %1 is a PNG image without a header.").arg(label);
        return false;
    }
    // Decide on the header's size before anything is decoded or allocated.
    if (!acceptable_size(ph.width, ph.height, *pixel_budget) ||
        !plausible_pixels(qint64(ph.width) * qint64(ph.height), res.size(), png::bits_per_pixel(ph))) {
        *error = too_large_message(e, count, ph.width, ph.height);
        return false;
    }
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(res.data()), res.size());
    ImageCollector collector;
    DecodeProblem problem;
    if (!decode_png(bytes, collector, &problem)) {
        if (problem.kind == DecodeProblem::Kind::Declined) {
            *error = describe(problem, label);
        } else if (claimed_past_end) {
            *error = truncated_message(e, count);
        } else {
            QString sentence = describe(problem);
            sentence.chop(1);  // its full stop
            *error = QStringLiteral("%1 (%2).").arg(sentence, label);
        }
        return false;
    }
    *pixel_budget -= qint64(ph.width) * qint64(ph.height);
    set_result(collector.image(), png::bits_per_pixel(ph), true, e, out);
    return true;
}

// False when the header cannot be read; decoding the entry then gives the reason.
bool rank_entry(const ByteView& file, const DirEntry& e, IcoEntryRank* r) {
    if (qint64(e.offset) >= file.size()) return false;
    const ByteView res = entry_bytes(file, e);
    r->index = e.index;
    if (png::starts_with_signature(res)) {
        png::Ihdr ph;
        if (!png::read_ihdr(res, &ph)) return false;
        r->width = ph.width;
        r->height = ph.height;
        r->is_png = true;
        r->bits_per_pixel = png::bits_per_pixel(ph);
        return true;
    }
    BitmapPlan plan;
    DecodeProblem problem;
    if (!plan_bitmap(res, e, &plan, &problem)) return false;
    r->width = plan.layout.geometry.width;
    r->height = plan.layout.geometry.height;
    r->bits_per_pixel = plan.header.bpp;
    return true;
}

// ---- What Save keeps ------------------------------------------------------------------------------

EntryStorage read_storage(const ByteView& res, const DirEntry& e) {
    if (png::starts_with_signature(res)) return EntryStorage::png();
    BitmapPlan plan;
    DecodeProblem problem;
    if (!plan_bitmap(res, e, &plan, &problem)) return EntryStorage::bmp(32);
    switch (plan.header.bpp) {
        case 1:
        case 4:
        case 8: {
            EntryStorage storage = EntryStorage::bmp(plan.header.bpp);
            storage.palette = bmp::read_colour_table(res, plan.layout);
            return storage;
        }
        case 24:
            return EntryStorage::bmp(24);
        default:
            return EntryStorage::bmp(32);
    }
}

}  // namespace

qint64 ico::data_length(const ByteView& res, const DirEntry& e) {
    if (png::starts_with_signature(res)) return png::stream_length(res);
    BitmapPlan plan;
    DecodeProblem problem;
    if (!plan_bitmap(res, e, &plan, &problem) || plan.header.compression == bmp::BI_RLE8 ||
        plan.header.compression == bmp::BI_RLE4)
        return -1;
    const bmp::Geometry& g = plan.layout.geometry;
    const qint64 mask_stride = ((g.width + 31) / 32) * 4;
    return plan.layout.pixel_offset + (plan.layout.stride + mask_stride) * g.height;
}

namespace {

QByteArray resource_bytes(const ByteView& file, const DirEntry& e) {
    const ByteView res = entry_bytes(file, e);
    const ByteView kept = res.sub(0, std::max<qint64>(e.bytes, ico::data_length(res, e)));
    return QByteArray(reinterpret_cast<const char*>(kept.data()), kept.size());
}

}  // namespace

int IcoEntryRank::richness() const {
    int rank = is_png ? 1000 : bits_per_pixel;
    if (width == height) rank += 10000;  // a square image beats a mis-shaped one
    return rank;
}

std::map<qint64, size_t> richest_by_side(const std::vector<IcoEntryRank>& ranks) {
    std::map<qint64, size_t> best;
    for (size_t i = 0; i < ranks.size(); ++i) {
        auto [it, fresh] = best.try_emplace(ranks[i].side(), i);
        if (!fresh && ranks[i].richness() > ranks[it->second].richness()) it->second = i;
    }
    return best;
}

std::optional<std::vector<IcoEntryRank>> rank_ico_entries(const QByteArray& data) {
    const ByteView file(data);
    Directory dir;
    QString error;
    if (!ico::read_directory(file, &dir, &error)) return std::nullopt;
    std::vector<IcoEntryRank> ranks;
    for (const DirEntry& e : dir.entries) {
        IcoEntryRank r;
        if (!rank_entry(file, e, &r)) return std::nullopt;
        ranks.push_back(r);
    }
    return ranks;
}

IcoContents read_ico(const QByteArray& data, const std::vector<bool>& needed) {
    IcoContents out;
    const ByteView file(data);
    Directory dir;
    if (!ico::read_directory(file, &dir, &out.error)) return out;
    out.is_cursor = dir.type == ico::kTypeCursor;
    const int count = int(dir.entries.size());
    qint64 budget = MAX_DECODED_PIXELS;
    for (const DirEntry& e : dir.entries) {
        if (qint64(e.offset) >= file.size()) {
            out.error = past_end_message(e, count, file.size());
            out.entries.clear();
            return out;
        }
        IcoEntry entry;
        const ByteView res = entry_bytes(file, e);
        entry.bytes = resource_bytes(file, e);
        entry.storage = read_storage(res, e);
        if (out.is_cursor) entry.hotspot = QPoint(e.planes, e.bit_count);
        if (!needed.empty() && !needed[e.index]) {
            // Ranked by its header alone, or by what the directory states when that is unreadable.
            if (!rank_entry(file, e, &entry.rank)) {
                entry.rank.index = e.index;
                entry.rank.width = e.dir_width;
                entry.rank.height = e.dir_height;
                entry.rank.bits_per_pixel = e.bit_count;
            }
        } else {
            EntryResult result;
            const bool ok = png::starts_with_signature(res)
                                ? decode_png_entry(file, e, count, &budget, &result, &out.error)
                                : decode_bitmap(file, e, count, &budget, &result, &out.error);
            if (!ok) {
                out.entries.clear();
                return out;
            }
            entry.rank = result.rank;
            entry.image = std::move(result.image);
        }
        out.entries.push_back(std::move(entry));
    }
    return out;
}

DecodedImages decode_ico(const QByteArray& data, const std::vector<bool>& needed) {
    DecodedImages out;
    out.is_ico = true;
    IcoContents contents = read_ico(data, needed);
    out.is_cursor = contents.is_cursor;
    out.error = contents.error;
    std::vector<IcoEntry*> decoded;
    for (IcoEntry& e : contents.entries)
        if (!e.image.isNull()) decoded.push_back(&e);
    // Largest side first; within one side poorer first: the side map keeps the last, so the
    // best entry wins; between equals the earlier in the directory wins, as Windows picks
    // the first match.
    std::stable_sort(decoded.begin(), decoded.end(), [](const IcoEntry* a, const IcoEntry* b) {
        if (a->rank.side() != b->rank.side()) return a->rank.side() > b->rank.side();
        const int ra = a->rank.richness(), rb = b->rank.richness();
        if (ra != rb) return ra < rb;
        return a->rank.index > b->rank.index;
    });
    for (IcoEntry* e : decoded) out.images.push_back(std::move(e->image));
    return out;
}

}  // namespace glimmer
