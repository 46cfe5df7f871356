// The reader of ICO/CUR containers: every entry, PNG (libpng) or bitmap (our bitmap reader
// with the icon's AND mask).
#include <algorithm>
#include <functional>
#include <map>
#include <tuple>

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
using ico::entry_faults;
using ico::entry_geometry;
using ico::EntryFacts;
using ico::image_label;
using ico::past_end_message;
using ico::read_facts;

namespace {

// ---- Decoding one entry -----------------------------------------------------------------------

// Rows that are decoded only to prove that an entry can be read: nothing is kept.
class DiscardingSink final : public RowSink {
public:
    bool begin(const RowFormat&) override { return true; }
    void row(int, const uchar*) override {}
};

// What decoding one entry's bytes gave: its picture (when kept), what ranks it, and when it
// cannot be read, why, in words that name the entry by its label.
struct EntryOutcome {
    QImage image;
    qint64 width = 0, height = 0;
    int bits_per_pixel = 0;
    bool is_png = false;
    qint64 pixels = 0;  // decoded
    // Why it cannot be read; the sentence for the entry labelled `label`.
    std::function<QString(const QString& label)> problem;
    bool ok() const { return !problem; }
};

// The budget that the file's earlier entries left, for an entry whose picture is kept or not.
struct PixelsLeft {
    qint64 decoded = MAX_DECODED_PIXELS;
    qint64 kept = MAX_ICON_PIXELS;
    qint64 total_decoded = MAX_DECODED_PIXELS;  // of the whole file, for the sentences
    qint64 total_kept = MAX_ICON_PIXELS;
    qint64 available(bool keep) const { return keep ? std::min(decoded, kept) : decoded; }
};

EntryOutcome failed(std::function<QString(const QString&)> problem) {
    EntryOutcome out;
    out.problem = std::move(problem);
    return out;
}

QString too_large_message(const QString& label, qint64 w, qint64 h) {
    DecodeProblem p;
    p.width = w;
    p.height = h;
    p.fail(DecodeProblem::Kind::TooLarge);
    return describe(p, label);
}

// An entry whose own size is within the limits but not within what the file's other entries
// left of the budget.
EntryOutcome over_budget(qint64 w, qint64 h, qint64 total) {
    return failed([w, h, total](const QString& label) {
        return QStringLiteral(
                   "The file is too large to open whole: with %1 (%2 × %3 pixels) its images would hold "
                   "more than %4 pixels.")
            .arg(label)
            .arg(w)
            .arg(h)
            .arg(total);
    });
}

// A size that the limits refuse: by itself (for what one file may hold), or for what the file's
// other entries left of its budget.
EntryOutcome refused_size(qint64 w, qint64 h, bool keep, const PixelsLeft& left) {
    const qint64 whole = keep ? std::min(left.total_decoded, left.total_kept) : left.total_decoded;
    if (acceptable_size(w, h, whole)) return over_budget(w, h, whole);
    return failed([w, h](const QString& label) { return too_large_message(label, w, h); });
}

// A bitmap entry that is cut short ends past the end of the file, whatever size it claims.
std::function<QString(const QString&)> bitmap_problem(const DecodeProblem& p) {
    return [p](const QString& label) {
        if (p.kind != DecodeProblem::Kind::Truncated) return describe(p, label);
        DecodeProblem truncated;
        truncated.fail(DecodeProblem::Kind::Truncated);
        return describe(truncated, label);
    };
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

EntryOutcome decode_bitmap(const ByteView& file, const DirEntry& e, const EntryFacts& f, bool keep,
                           const PixelsLeft& left) {
    // The resource is taken to run to the end of the file: its stated size is often wrong
    // (too small) in real files, and the bitmap header says exactly what it needs.
    const ByteView dib = entry_bytes(file, e);
    const bmp::Layout l = bmp::plan_layout(f.header, entry_geometry(e, f), bmp::Container::Icon, -1);
    const bmp::Geometry& g = l.geometry;
    if (g.width > 0 && g.height > 0 && !acceptable_size(g.width, g.height, left.available(keep)))
        return refused_size(g.width, g.height, keep, left);
    DecodeProblem problem;
    EntryOutcome out;
    if (keep) {
        ImageCollector collector;
        if (!bmp::decode_pixels(dib, f.header, l, left.available(keep), collector, &problem))
            return failed(bitmap_problem(problem));
        out.image = collector.image();
        apply_mask(dib, f.header, l, &out.image);
    } else {
        DiscardingSink discard;
        if (!bmp::decode_pixels(dib, f.header, l, left.available(keep), discard, &problem))
            return failed(bitmap_problem(problem));
    }
    out.width = g.width;
    out.height = g.height;
    out.bits_per_pixel = f.header.bpp;
    out.pixels = g.width * g.height;
    return out;
}

EntryOutcome decode_png_entry(const ByteView& file, const DirEntry& e, bool keep, const PixelsLeft& left) {
    // The PNG stream runs at most to the end of the file; the decoder stops at its last row.
    const ByteView res = entry_bytes(file, e);
    const bool claimed_past_end = qint64(e.offset) + qint64(e.bytes) > file.size();
    const auto truncated = [](const QString& label) {
        DecodeProblem p;
        p.fail(DecodeProblem::Kind::Truncated);
        return describe(p, label);
    };
    png::Ihdr ph;
    if (!png::read_ihdr(res, &ph)) {
        if (claimed_past_end) return failed(truncated);
        return failed([](const QString& label) {
            return QStringLiteral("The file is damaged: %1 is a PNG image without a header.").arg(label);
        });
    }
    // Decide on the header's size before anything is decoded or allocated.
    const qint64 w = ph.width, h = ph.height;
    if (!acceptable_size(w, h, left.available(keep))) return refused_size(w, h, keep, left);
    if (!plausible_pixels(w * h, res.size(), png::bits_per_pixel(ph)))
        return failed([w, h](const QString& label) { return too_large_message(label, w, h); });
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(res.data()), res.size());
    DecodeProblem problem;
    EntryOutcome out;
    ImageCollector collector;
    DiscardingSink discard;
    if (!decode_png(bytes, keep ? static_cast<RowSink&>(collector) : discard, &problem, left.available(keep))) {
        if (problem.kind == DecodeProblem::Kind::Declined)
            return failed([problem](const QString& label) { return describe(problem, label); });
        if (claimed_past_end) return failed(truncated);
        return failed([problem](const QString& label) {
            QString sentence = describe(problem);
            sentence.chop(1);  // its full stop
            return QStringLiteral("%1 (%2).").arg(sentence, label);
        });
    }
    if (keep) out.image = collector.image();
    out.width = w;
    out.height = h;
    out.bits_per_pixel = png::bits_per_pixel(ph);
    out.is_png = true;
    out.pixels = w * h;
    return out;
}

// False when the header cannot be read; decoding the entry then gives the reason.
bool rank_entry(const ByteView& file, const DirEntry& e, IcoEntryRank* r) {
    if (qint64(e.offset) >= file.size()) return false;
    const EntryFacts f = read_facts(file, e, 1);
    if (!f.readable) return false;
    r->index = e.index;
    r->is_png = f.is_png;
    r->bits_per_pixel = f.bits_per_pixel;
    if (f.is_png) {
        r->width = f.width;
        r->height = f.height;
    } else {
        const bmp::Geometry g = entry_geometry(e, f);
        r->width = g.width;
        r->height = g.height;
    }
    return true;
}

// ---- What Save keeps ------------------------------------------------------------------------------

EntryStorage read_storage(const ByteView& res, const DirEntry& e, const EntryFacts& f) {
    if (f.is_png || png::starts_with_signature(res)) return EntryStorage::png();
    if (!f.readable) return EntryStorage::bmp(32);
    switch (f.header.bpp) {
        case 1:
        case 4:
        case 8: {
            EntryStorage storage = EntryStorage::bmp(f.header.bpp);
            storage.palette =
                bmp::read_colour_table(res, bmp::plan_layout(f.header, entry_geometry(e, f), bmp::Container::Icon, -1));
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
    EntryFacts f;
    DecodeProblem problem;
    if (!bmp::read_header(res, bmp::Container::Icon, &f.header, &problem) || f.header.compression == bmp::BI_RLE8 ||
        f.header.compression == bmp::BI_RLE4)
        return -1;
    f.width = f.header.width;
    f.rows = f.header.height < 0 ? -qint64(f.header.height) : qint64(f.header.height);
    const bmp::Geometry g = entry_geometry(e, f);
    const bmp::Layout l = bmp::plan_layout(f.header, g, bmp::Container::Icon, -1);
    if (l.stride == 0) return -1;
    const qint64 mask_stride = ((g.width + 31) / 32) * 4;
    return l.pixel_offset + (l.stride + mask_stride) * g.height;
}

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
    const Result<Directory, IcoProblem> read = ico::read_directory(file);
    if (!read) return std::nullopt;
    const Directory& dir = *read;
    std::vector<IcoEntryRank> ranks;
    for (const DirEntry& e : dir.entries) {
        IcoEntryRank r;
        if (!rank_entry(file, e, &r)) return std::nullopt;
        ranks.push_back(r);
    }
    return ranks;
}

IcoContents read_ico(const QByteArray& data, const std::vector<bool>& keep, const DecodeBudget& budget) {
    std::vector<EntryUse> uses;
    uses.reserve(keep.size());
    for (const bool k : keep) uses.push_back(k ? EntryUse::Keep : EntryUse::Check);
    return read_ico(data, uses, budget);
}

IcoContents read_ico(const QByteArray& data, const std::vector<EntryUse>& uses, const DecodeBudget& budget) {
    IcoContents out;
    const ByteView file(data);
    const Result<Directory, IcoProblem> read = ico::read_directory(file);
    if (!read) {
        out.problem = read.problem();
        return out;
    }
    const Directory& dir = *read;
    out.is_cursor = dir.type == ico::kTypeCursor;
    const int count = int(dir.entries.size());
    out.entries.resize(dir.entries.size());

    // Entries with the very same data (the directory may point several at one place) share
    // their bytes, and are decoded and counted once.
    std::map<std::pair<quint32, qint64>, QByteArray> bytes_at;
    using DecodeKey = std::tuple<quint32, int, int>;  // offset and the directory's size
    std::map<DecodeKey, int> decoded_at;
    std::vector<EntryOutcome> outcomes(dir.entries.size());
    std::vector<EntryFacts> facts(dir.entries.size());
    PixelsLeft left{budget.pixels, budget.icon_pixels, budget.pixels, budget.icon_pixels};

    // What an entry's header says is the same for every entry of the same data and size.
    using HeaderKey = std::tuple<quint32, quint32, int, int>;  // offset, stated bytes, directory size
    std::map<HeaderKey, int> header_of;
    for (const DirEntry& e : dir.entries) {
        IcoEntry& entry = out.entries[e.index];
        entry.rank.index = e.index;
        entry.rank.width = e.dir_width;
        entry.rank.height = e.dir_height;
        entry.rank.bits_per_pixel = e.bit_count;
        if (out.is_cursor) entry.hotspot = QPoint(e.planes, e.bit_count);
        if (qint64(e.offset) >= file.size()) {
            entry.problem = past_end_message(e, count, file.size());
            continue;
        }
        const auto [first, fresh] = header_of.try_emplace({e.offset, e.bytes, e.dir_width, e.dir_height}, e.index);
        if (!fresh) {
            const IcoEntry& same = out.entries[first->second];
            facts[e.index] = facts[first->second];
            entry.bytes = same.bytes;
            entry.storage = same.storage;
            entry.rank = same.rank;
            entry.rank.index = e.index;
            if (!same.faults.empty()) entry.faults = entry_faults(file, e, facts[e.index], count);  // their labels
            continue;
        }
        const ByteView res = entry_bytes(file, e);
        const qint64 length = std::max<qint64>(e.bytes, ico::data_length(res, e));
        QByteArray& shared = bytes_at[{e.offset, length}];
        if (shared.isNull()) {
            const ByteView kept = res.sub(0, length);
            shared = QByteArray(reinterpret_cast<const char*>(kept.data()), kept.size());
        }
        entry.bytes = shared;
        facts[e.index] = read_facts(file, e, count);
        entry.storage = read_storage(res, e, facts[e.index]);
        entry.faults = entry_faults(file, e, facts[e.index], count);
        rank_entry(file, e, &entry.rank);
    }

    // The pictures that are kept first (they are what the open shows), then the others, each
    // read through to prove that it can be; an entry with faults that an icon file can hold
    // keeps its picture, from which it is made again.
    const auto use = [&](const DirEntry& e) {
        const EntryUse u = size_t(e.index) < uses.size() ? uses[e.index] : EntryUse::Keep;
        const IcoEntry& entry = out.entries[e.index];
        const bool remade = !entry.faults.empty() && entry.rank.side() <= ico::kMaxSide;  // only what a file holds
        return u == EntryUse::Check && remade ? EntryUse::Keep : u;
    };
    for (const bool pass_keeps : {true, false})
        for (const DirEntry& e : dir.entries) {
            IcoEntry& entry = out.entries[e.index];
            if (use(e) == EntryUse::Skip) continue;
            const bool wanted = use(e) == EntryUse::Keep;
            if (wanted != pass_keeps || !entry.problem.isEmpty()) continue;
            const EntryFacts& f = facts[e.index];
            const DecodeKey key{e.offset, e.dir_width, e.dir_height};
            const auto [first, fresh] = decoded_at.try_emplace(key, e.index);
            if (fresh) {
                if (f.is_png) {
                    outcomes[e.index] = decode_png_entry(file, e, wanted, left);
                } else if (!f.readable) {
                    bmp::Header header;
                    DecodeProblem problem;
                    bmp::read_header(entry_bytes(file, e), bmp::Container::Icon, &header, &problem);
                    outcomes[e.index] = failed(bitmap_problem(problem));
                } else {
                    outcomes[e.index] = decode_bitmap(file, e, f, wanted, left);
                }
                const EntryOutcome& o = outcomes[e.index];
                left.decoded -= o.pixels;
                if (wanted) left.kept -= o.pixels;
            }
            const EntryOutcome& o = outcomes[first->second];
            if (!o.ok()) {
                entry.problem = o.problem(image_label(e, count));
                continue;
            }
            entry.image = o.image;  // shared with every entry of the same data
            entry.rank.width = o.width;
            entry.rank.height = o.height;
            entry.rank.bits_per_pixel = o.bits_per_pixel;
            entry.rank.is_png = o.is_png;
            if (first->second != e.index) entry.same_as = first->second;
        }
    if (std::none_of(out.entries.begin(), out.entries.end(), [](const IcoEntry& e) { return e.readable(); })) {
        // Nothing is left: the first entry's reason is the file's.
        out.problem = out.entries.empty()
                          ? IcoProblem::of(IcoProblem::Kind::NoImages)
                          : IcoProblem::said(IcoProblem::Kind::EntryUnreadable, out.entries.front().problem);
    }
    return out;
}

DecodedImages decode_ico(const QByteArray& data, const std::vector<bool>& needed, const DecodeBudget& budget) {
    DecodedImages out;
    out.is_ico = true;
    IcoContents contents = read_ico(data, needed, budget);
    out.is_cursor = contents.is_cursor;
    if (contents.problem) out.error = contents.problem->describe();
    if (!contents.ok()) return out;
    std::vector<IcoEntry*> decoded;
    for (IcoEntry& e : contents.entries) {
        if (!e.readable()) out.problems.push_back(e.problem);
        if (!e.image.isNull() && (needed.empty() || needed[e.rank.index])) decoded.push_back(&e);
    }
    // Largest side first; within one side poorer first: the side map keeps the last, so the
    // best entry wins; between equals the earlier in the directory wins, as Windows picks
    // the first match.
    std::stable_sort(decoded.begin(), decoded.end(), [](const IcoEntry* a, const IcoEntry* b) {
        if (a->rank.side() != b->rank.side()) return a->rank.side() > b->rank.side();
        const int ra = a->rank.richness(), rb = b->rank.richness();
        if (ra != rb) return ra < rb;
        return a->rank.index > b->rank.index;
    });
    for (IcoEntry* e : decoded) out.images.push_back(e->image);
    return out;
}

}  // namespace glimmer
