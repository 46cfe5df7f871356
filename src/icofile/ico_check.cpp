// The checker of ICO/CUR files: the directory and each entry's own header read side by side,
// every read through a ByteView, and what the reader found in each entry; and the fix, through
// the reader and the writer.
#include "icofile/ico_check.h"

#include <algorithm>
#include <map>
#include <tuple>

#include "codecs/bitmap_decoder.h"
#include "codecs/bitmap_format.h"
#include "codecs/decode_problem.h"
#include "codecs/ico_format.h"
#include "codecs/png_format.h"
#include "icofile/ico_directory.h"
#include "icofile/ico_storage.h"

namespace glimmer {

using ico::Directory;
using ico::DirEntry;
using ico::EntryFacts;

namespace {

// The sides Windows asks an icon for across its scale factors and views, and 128 (cursors
// at large pointer sizes, and our own default set).
// The sizes Windows 11 asks an icon for across its scale factors and views, and 128.
constexpr int kWindowsSides[] = {16, 20, 24, 30, 32, 36, 40, 48, 60, 64, 72, 80, 96, 128, 256};

// What makes two entries the same for Windows: size, bits per pixel, PNG or not.
using EntryKey = std::tuple<qint64, qint64, int, bool>;
EntryKey key_of(const EntryFacts& f) {
    return {f.width, f.height, f.bits_per_pixel, f.is_png};
}

// The kinds of finding, each capped on its own (FindingList).
enum FindingKind : int {
    kUnreadableFile,
    kOutside,
    kOverlapsDirectory,
    kUnusedSize,
    kUnreadable,
    kFault,
    kSideAs255,
    kSizeDiffers,
    kBitsDiffer,
    kMaskMisses,
    kZeroAlpha,
    kHotspot,
    kRepeats,
    kOverlaps,
    kTail,
    kNoSmall,
};

// A sentence of the reader as a finding: no full stop, lower case first (but not an acronym:
// "PNG data ...").
QString as_finding(QString text) {
    if (text.endsWith(QLatin1Char('.'))) text.chop(1);
    if (text.size() > 1 && text[0].isUpper() && text[1].isLower()) text[0] = text[0].toLower();
    return text;
}

// What the 32-bit bitmap entry's alpha and AND mask say about its transparency.
enum class MaskVerdict {
    Fine,
    MissesTransparency,  // transparent pixels (alpha 0 where others have alpha) and no mask bit under any
    ZeroAlphaEmptyMask,  // alpha 0 everywhere and no mask bit set: Windows draws an opaque square
};

MaskVerdict judge_mask(const ByteView& file, const DirEntry& e, const EntryFacts& f) {
    if (f.is_png || f.bits_per_pixel != 32 || f.header.compression != bmp::BI_RGB) return MaskVerdict::Fine;
    const ByteView bytes = entry_bytes(file, e);
    const bmp::Geometry g = ico::entry_geometry(e, f);
    if (g.width > ico::kMaxSide || g.height > ico::kMaxSide) return MaskVerdict::Fine;  // beyond any icon: not judged
    const bmp::Layout l = bmp::plan_layout(f.header, g, bmp::Container::Icon, -1);
    const qint64 mask_stride = ((g.width + 31) / 32) * 4;
    const qint64 mask_offset = l.pixel_offset + l.stride * g.height;
    if (l.stride == 0 || !bytes.has(mask_offset, mask_stride * g.height)) return MaskVerdict::Fine;  // no whole mask
    bool any_alpha = false, transparent_unmasked = false, any_mask = false;
    for (qint64 row = 0; row < g.height; ++row)
        for (qint64 x = 0; x < g.width; ++x) {
            quint8 alpha = 0, mask = 0;
            bytes.u8(l.pixel_offset + row * l.stride + 4 * x + 3, &alpha);
            bytes.u8(mask_offset + row * mask_stride + x / 8, &mask);
            const bool masked = (mask >> (7 - x % 8)) & 1;
            any_mask = any_mask || masked;
            if (alpha)
                any_alpha = true;
            else if (!masked)
                transparent_unmasked = true;
        }
    if (!any_alpha) return any_mask ? MaskVerdict::Fine : MaskVerdict::ZeroAlphaEmptyMask;
    return transparent_unmasked && !any_mask ? MaskVerdict::MissesTransparency : MaskVerdict::Fine;
}

class Checker {
public:
    Checker(const QByteArray& data, const IcoContents& read) : file_(data), read_(read) {}

    std::vector<IcoFinding> run() {
        const Result<Directory, IcoProblem> read = ico::read_directory(file_);
        if (!read) {
            findings_.error(kUnreadableFile, [&] { return as_finding(read.problem().describe()); });
            return findings_.take();
        }
        const Directory& dir = *read;
        const int count = int(dir.entries.size());
        count_ = count;
        const bool cursor = dir.type == ico::kTypeCursor;
        const qint64 directory_end = ico::entry_at(count);
        std::map<EntryKey, int> first_of;
        bool any_small = false;
        for (const DirEntry& e : dir.entries) {
            // Made only for a finding that is kept: a file of 65535 entries needs few.
            const auto label = [&] { return ico::image_label(e, count); };
            const qint64 end = qint64(e.offset) + e.bytes;
            if (e.bytes == 0 || end > file_.size())
                findings_.error(kOutside, [&] {
                    return QStringLiteral("%1 lies outside the file: it takes bytes %2 to %3 of a file of %4 bytes")
                        .arg(label())
                        .arg(e.offset)
                        .arg(end)
                        .arg(file_.size());
                });
            else if (qint64(e.offset) < directory_end)
                findings_.error(kOverlapsDirectory, [&] {
                    return QStringLiteral("%1 overlaps the directory: it starts at byte %2, the directory ends at %3")
                        .arg(label())
                        .arg(e.offset)
                        .arg(directory_end);
                });
            // Windows chooses among the entries by the directory's sizes.
            const int side = e.dir_width;
            if (e.dir_width == e.dir_height && (side == 16 || side == 32 || side == 48)) any_small = true;
            if (e.dir_width != e.dir_height ||
                std::find(std::begin(kWindowsSides), std::end(kWindowsSides), side) == std::end(kWindowsSides))
                findings_.warning(kUnusedSize, [&] {
                    return QStringLiteral(
                               "%1 is %2x%3, a size Windows does not use (it uses 16, 20, 24, 30, 32, 36, 40, 48, 60, "
                               "64, 72, 80, 96, 128 and 256)")
                        .arg(label())
                        .arg(e.dir_width)
                        .arg(e.dir_height);
                });
            const IcoEntry* entry = size_t(e.index) < read_.entries.size() ? &read_.entries[e.index] : nullptr;
            if (entry && !entry->readable()) findings_.error(kUnreadable, [&] { return as_finding(entry->problem); });
            if (qint64(e.offset) >= file_.size()) continue;
            const EntryFacts f = ico::read_facts(file_, e, count);
            if (!f.readable) continue;  // the reader's words above say why
            check_entry(e, f, cursor, entry);
            const auto placed = first_of.emplace(key_of(f), e.index);
            const int first = placed.first->second;
            if (!placed.second)
                findings_.warning(kRepeats, [&] {
                    return QStringLiteral("%1 repeats image %2: both are %3x%4 at %5 bits per pixel")
                        .arg(label())
                        .arg(first + 1)
                        .arg(f.width)
                        .arg(f.height)
                        .arg(f.bits_per_pixel);
                });
        }
        check_layout(dir, count);
        if (count > 0 && !any_small)
            findings_.warning(kNoSmall, [] {
                return QStringLiteral(
                    "no 16x16, 32x32 or 48x48 image: Windows reduces a larger one for its small icons");
            });
        return findings_.take();
    }

private:
    void check_entry(const DirEntry& e, const EntryFacts& f, bool cursor, const IcoEntry* entry) {
        const auto label = [&] { return ico::image_label(e, count_); };
        const bool shares = entry && entry->same_as >= 0;  // its data was judged with the first entry's
        const std::vector<QString> faults = ico::entry_faults(file_, e, f, count_);
        for (const QString& fault : faults) findings_.error(kFault, [&] { return fault; });
        // A directory byte of 255 where the image is 256: 256 is stored as 0.
        const bool side_as_255 =
            (e.dir_width == 255 && f.width == ico::kMaxSide) || (e.dir_height == 255 && f.height == ico::kMaxSide);
        if (side_as_255)
            findings_.error(kSideAs255, [&] {
                return QStringLiteral("%1 is %2x%3 but the directory says %4x%5: 256 is stored as 0, not 255")
                    .arg(label())
                    .arg(f.width)
                    .arg(f.height)
                    .arg(e.dir_width)
                    .arg(e.dir_height);
            });
        // A header of no size, or a height that was not doubled, is a fault of the entry's own.
        const bool header_fault = !f.is_png && (f.header.width == 0 || f.rows == 0 || ico::height_not_doubled(e, f));
        const bool size_differs =
            f.width != e.dir_width || (f.is_png ? f.height != e.dir_height : f.rows != 2 * e.dir_height);
        if (size_differs && !side_as_255 && !header_fault)
            findings_.error(kSizeDiffers, [&] {
                return QStringLiteral("%1: the directory says %2x%3, the image's own header %4x%5")
                    .arg(label())
                    .arg(e.dir_width)
                    .arg(e.dir_height)
                    .arg(f.width)
                    .arg(f.is_png || f.rows % 2 == 0 ? f.height : f.rows);
            });
        // A cursor holds its hotspot where an icon states its bits per pixel; 0 states nothing.
        if (!cursor && e.bit_count != 0 && e.bit_count != f.bits_per_pixel)
            findings_.error(kBitsDiffer, [&] {
                return QStringLiteral("%1: the directory says %2 bits per pixel, the image's own header %3")
                    .arg(label())
                    .arg(e.bit_count)
                    .arg(f.bits_per_pixel);
            });
        if (cursor && entry && entry->readable() &&
            (e.planes >= entry->rank.width || e.bit_count >= entry->rank.height))
            findings_.error(kHotspot, [&] {
                return QStringLiteral("%1 has its hotspot at %2,%3, outside its %4x%5 image")
                    .arg(label())
                    .arg(e.planes)
                    .arg(e.bit_count)
                    .arg(entry->rank.width)
                    .arg(entry->rank.height);
            });
        if (shares) return;
        switch (judge_mask(file_, e, f)) {
            case MaskVerdict::Fine:
                break;
            case MaskVerdict::MissesTransparency:
                findings_.warning(kMaskMisses, [&] {
                    return QStringLiteral(
                               "%1 is a 32-bit bitmap whose AND mask is all zero under its transparent "
                               "pixels")
                        .arg(label());
                });
                break;
            case MaskVerdict::ZeroAlphaEmptyMask:
                findings_.warning(kZeroAlpha, [&] {
                    return QStringLiteral(
                               "%1 is a 32-bit bitmap whose alpha is 0 everywhere and whose AND mask is "
                               "empty: Windows then ignores the alpha channel and draws it through the "
                               "mask, as an opaque square")
                        .arg(label());
                });
                break;
        }
    }

    // Overlaps between entries that lie in the file, and bytes after the last of them. Entries
    // that point at the very same bytes share them: that is no overlap.
    void check_layout(const Directory& dir, int count) {
        std::vector<const DirEntry*> placed;
        qint64 end = ico::entry_at(count);
        for (const DirEntry& e : dir.entries) {
            if (e.bytes > 0 && qint64(e.offset) + e.bytes <= file_.size())
                placed.push_back(&e);
            else if (qint64(e.offset) < file_.size())
                end = file_.size();  // an image that runs past the end leaves no bytes after it
        }
        std::sort(placed.begin(), placed.end(), [](const DirEntry* a, const DirEntry* b) {
            return std::tie(a->offset, a->bytes, a->index) < std::tie(b->offset, b->bytes, b->index);
        });
        const DirEntry* reaching = nullptr;  // the entry that reaches furthest so far
        for (const DirEntry* e : placed) {
            const bool shared = reaching && e->offset == reaching->offset && e->bytes == reaching->bytes;
            if (reaching && !shared && e->offset < qint64(reaching->offset) + reaching->bytes)
                findings_.error(kOverlaps, [&] {
                    return QStringLiteral("%1 overlaps image %2")
                        .arg(ico::image_label(*e, count))
                        .arg(reaching->index + 1);
                });
            if (!reaching || qint64(e->offset) + e->bytes > qint64(reaching->offset) + reaching->bytes) reaching = e;
            end = std::max(end, qint64(e->offset) + e->bytes);
        }
        if (end < file_.size())
            findings_.warning(kTail,
                              [&] { return QStringLiteral("%1 bytes after the last image").arg(file_.size() - end); });
    }

    ByteView file_;
    const IcoContents& read_;
    int count_ = 0;
    FindingList findings_;
};

// The storage an entry is written back in: its own, but a 256 image of 8 bits or fewer as PNG
// (Windows reads no other) and depths that are no storage of ours (16, 2) at 32 bits.
EntryStorage storage_for(const IcoEntry& entry, const EntryFacts& f) {
    const int side = int(std::max(entry.rank.width, entry.rank.height));
    if (f.is_png || (f.bits_per_pixel <= 8 && side == ico::kMaxSide)) return EntryStorage::png();
    return entry.storage;
}

}  // namespace

std::vector<IcoFinding> check_ico(const QByteArray& data, const IcoContents* read) {
    if (read) return Checker(data, *read).run();
    // Every entry read through; only the pictures of entries with faults are kept.
    quint16 count = 0;
    ByteView(data).u16(ico::header::kCount, &count);
    const IcoContents contents = read_ico(data, std::vector<EntryUse>(count, EntryUse::Check));
    return Checker(data, contents).run();
}

Result<QByteArray, IcoProblem> fix_ico(const QByteArray& data, std::vector<QString>* dropped) {
    const ByteView file(data);
    const Result<Directory, IcoProblem> read = ico::read_directory(file);
    if (!read) return read.problem();
    const Directory& dir = *read;
    const int count = int(dir.entries.size());
    const bool cursor = dir.type == ico::kTypeCursor;
    // Which entries go into the fixed file: the first of each kind whose header can be read and
    // that an icon file can hold. Their pictures are kept; entries whose headers cannot be read
    // are read through for the reason.
    enum class Fate { Kept, Repeat, TooLarge, Unread };
    std::vector<Fate> fate(dir.entries.size(), Fate::Unread);
    std::vector<EntryUse> uses(dir.entries.size(), EntryUse::Check);
    std::vector<EntryFacts> facts(dir.entries.size());
    std::map<EntryKey, int> first_of;
    for (const DirEntry& e : dir.entries) {
        if (qint64(e.offset) >= file.size()) continue;
        facts[e.index] = ico::read_facts(file, e, count);
        const EntryFacts& f = facts[e.index];
        if (!f.readable) continue;
        const bmp::Geometry g = f.is_png ? bmp::Geometry{f.width, f.height, false} : ico::entry_geometry(e, f);
        if (std::max(g.width, g.height) > ico::kMaxSide)
            fate[e.index] = Fate::TooLarge;
        else
            fate[e.index] = first_of.emplace(key_of(f), e.index).second ? Fate::Kept : Fate::Repeat;
        // What is left out for its size or as a repeat is not decoded at all.
        uses[e.index] = fate[e.index] == Fate::Kept ? EntryUse::Keep : EntryUse::Skip;
    }
    const IcoContents contents = read_ico(data, uses);
    if (!contents.ok()) return *contents.problem;
    std::vector<IcoPayload> entries;
    for (const DirEntry& e : dir.entries) {
        const IcoEntry& entry = contents.entries[e.index];
        if (fate[e.index] == Fate::Repeat) continue;  // a repeat of an image kept
        if (!entry.readable()) {
            dropped->push_back(entry.problem);
            continue;
        }
        if (fate[e.index] != Fate::Kept) {
            dropped->push_back(QStringLiteral("%1 is %2 × %3 pixels, more than an icon file holds (256 × 256).")
                                   .arg(ico::image_label(e, count))
                                   .arg(entry.rank.width)
                                   .arg(entry.rank.height));
            continue;
        }
        const EntryFacts& f = facts[e.index];
        IcoPayload out;
        out.bytes = encode_ico_entry(entry.image, storage_for(entry, f));
        out.side = std::max(entry.image.width(), entry.image.height());
        // A cursor's hotspot stands where an icon states planes and bits per pixel; inside the image.
        if (cursor)
            out.hotspot = QPoint(std::min<int>(e.planes, entry.image.width() - 1),
                                 std::min<int>(e.bit_count, entry.image.height() - 1));
        if (out.bytes.isEmpty()) {
            dropped->push_back(QStringLiteral("%1 cannot be stored again.").arg(ico::image_label(e, count)));
            continue;
        }
        entries.push_back(std::move(out));
    }
    if (entries.empty()) return IcoProblem::of(IcoProblem::Kind::NoImageReadable);
    return encode_ico_file(entries, cursor);
}

}  // namespace glimmer
