// Decoding by content: our own ICO/CUR reader (every entry), libpng, libjpeg-turbo and our
// bitmap reader for PNG, JPEG and BMP files, and Qt's readers only for the formats on the
// allow-list below.
//
// ICO and CUR files never go through Qt's "ico" plug-in: it ignores the AND mask of 24-bit
// entries, assumes a 40-byte bitmap header, cannot read 16-bit entries and misses valid
// files when sniffing. Everything that is read from the file is bounds-checked against the
// bytes really present; nothing is allocated on the strength of a size the file claims
// before the data for it is known to exist (bitmaps) or the total stays within
// MAX_DECODED_PIXELS (PNG entries and other formats).
#include <QBuffer>
#include <QImageReader>
#include <algorithm>
#include <cstring>
#include <map>

#include "document/rgba.h"
#include "icofile/bitmap_decoder.h"
#include "icofile/decode_limits.h"
#include "icofile/icon_io.h"
#include "icofile/image_decoders.h"
#include "icofile/le_bytes.h"

namespace glimmer {

namespace {

using ico::ByteView;

constexpr uchar kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a};
constexpr int kDirectoryEntrySize = 16;
constexpr int kIcoHeaderSize = 6;

// BITMAPV5HEADER colour-space types that place an ICC profile after the pixel data.
constexpr quint32 PROFILE_LINKED = 0x4C494E4B;    // 'LINK'
constexpr quint32 PROFILE_EMBEDDED = 0x4D424544;  // 'MBED'

bool starts_with_png(const ByteView& v) {
    return v.has(0, 8) && std::memcmp(v.data(), kPngSignature, 8) == 0;
}

// Qt's reader may allocate up to this much for one image; our own pixel limit comes first.
void ensure_allocation_limit() {
    static const bool once = [] {
        QImageReader::setAllocationLimit(int((MAX_DECODED_PIXELS * 8) / (1024 * 1024)) + 16);
        return true;
    }();
    (void)once;
}

QString sentence(QString text) {
    text = text.trimmed();
    if (text.isEmpty()) text = QStringLiteral("Unknown error");
    if (!text.endsWith(QLatin1Char('.'))) text += QLatin1Char('.');
    return text;
}

// ---- ICO / CUR directory ---------------------------------------------------------------------

struct DirEntry {
    int index = 0;          // position in the directory
    int dir_width = 0;      // width byte, 0 meaning 256
    int dir_height = 0;     // height byte, 0 meaning 256
    quint16 bit_count = 0;  // as the directory states (a hotspot for cursors, often 0 or wrong)
    quint32 bytes = 0;      // bytes in resource, as the directory states (often wrong)
    quint32 offset = 0;     // from the start of the file
};

struct Directory {
    int type = 0;  // 1 icon, 2 cursor
    std::vector<DirEntry> entries;
};

bool read_directory(const ByteView& file, Directory* dir, QString* error) {
    quint16 reserved = 1, type = 0, count = 0;
    // A directory of no images is no icon: other data (some TGA files) starts the same way.
    if (!file.u16(0, &reserved) || !file.u16(2, &type) || !file.u16(4, &count) || reserved != 0 ||
        (type != 1 && type != 2) || count == 0) {
        *error = QStringLiteral("The file is not an icon or cursor file.");
        return false;
    }
    dir->type = type;
    if (!file.has(kIcoHeaderSize, qint64(count) * kDirectoryEntrySize)) {
        *error = QStringLiteral("The file is truncated: its directory lists %1 images but the file ends inside it.")
                     .arg(count);
        return false;
    }
    dir->entries.reserve(count);
    for (int i = 0; i < count; ++i) {
        const qint64 at = kIcoHeaderSize + qint64(i) * kDirectoryEntrySize;
        quint8 w = 0, h = 0;
        DirEntry e;
        e.index = i;
        file.u8(at + 0, &w);
        file.u8(at + 1, &h);
        file.u16(at + 6, &e.bit_count);
        file.u32(at + 8, &e.bytes);
        file.u32(at + 12, &e.offset);
        // A width or height byte of 0 stands for 256.
        e.dir_width = w == 0 ? 256 : w;
        e.dir_height = h == 0 ? 256 : h;
        dir->entries.push_back(e);
    }
    return true;
}

QString image_label(const DirEntry& e, int count) {
    return QStringLiteral("image %1 of %2").arg(e.index + 1).arg(count);
}

QString truncated_message(const DirEntry& e, int count) {
    return QStringLiteral("The file is truncated: %1 ends past the end of the file.").arg(image_label(e, count));
}

QString past_end_message(const DirEntry& e, int count, qint64 file_size) {
    return QStringLiteral("The file is damaged: %1 starts at byte %2, past the end of the file (%3 bytes).")
        .arg(image_label(e, count))
        .arg(e.offset)
        .arg(file_size);
}

QString too_large_message(const DirEntry& e, int count, qint64 w, qint64 h) {
    return QStringLiteral("The file is too large to open: %1 claims %2 × %3 pixels.")
        .arg(image_label(e, count))
        .arg(w)
        .arg(h);
}

// ---- Bitmap entries -----------------------------------------------------------------------------

struct EntryResult {
    QImage image;
    int bits_per_pixel = 0;
    bool is_png = false;
};

QString entry_problem(const bmp::Problem& p, const DirEntry& e, int count) {
    return p.kind == bmp::Problem::Truncated ? truncated_message(e, count) : bmp::describe(p, image_label(e, count));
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
    if ((h.cs_type == PROFILE_EMBEDDED || h.cs_type == PROFILE_LINKED) && h.profile_offset >= mask_offset)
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

bool decode_bitmap(const ByteView& file, const DirEntry& e, int count, qint64* pixel_budget, EntryResult* out,
                   QString* error) {
    // The resource is taken to run to the end of the file: its stated size is often wrong
    // (too small) in real files, and the bitmap header says exactly what it needs.
    const ByteView dib = file.sub(e.offset, file.size() - e.offset);
    bmp::Header h;
    bmp::Problem problem;
    if (!bmp::read_header(dib, bmp::Container::Icon, &h, &problem)) {
        *error = entry_problem(problem, e, count);
        return false;
    }
    const bmp::Geometry g = bmp::icon_geometry(h.width, h.height, e.dir_width, e.dir_height);
    const bmp::Layout l = bmp::plan_layout(h, g, bmp::Container::Icon, -1);
    ImageCollector collector;
    if (!bmp::decode_pixels(dib, h, l, *pixel_budget, collector, &problem)) {
        *error = problem.kind == bmp::Problem::None
                     ? QStringLiteral("There is not enough memory to open %1.").arg(image_label(e, count))
                     : entry_problem(problem, e, count);
        return false;
    }
    QImage image = collector.image();
    apply_mask(dib, h, l, &image);
    *pixel_budget -= g.width * g.height;
    out->image = image;
    out->bits_per_pixel = h.bpp;
    out->is_png = false;
    return true;
}

// ---- PNG entries and other formats ----------------------------------------------------------------

struct PngHeader {
    quint32 width = 0;
    quint32 height = 0;
    quint8 bit_depth = 0;
    quint8 color_type = 0;
};

bool read_png_header(const ByteView& v, PngHeader* h) {
    static const char kIhdr[4] = {'I', 'H', 'D', 'R'};
    if (!starts_with_png(v) || !v.has(12, 14) || std::memcmp(v.data() + 12, kIhdr, 4) != 0) return false;
    v.u32_be(16, &h->width);
    v.u32_be(20, &h->height);
    v.u8(24, &h->bit_depth);
    v.u8(25, &h->color_type);
    return true;
}

int png_bits_per_pixel(const PngHeader& h) {
    return glimmer::png_bits_per_pixel(h.color_type, h.bit_depth);
}

bool decode_png_entry(const ByteView& file, const DirEntry& e, int count, qint64* pixel_budget, EntryResult* out,
                      QString* error) {
    // The PNG stream runs at most to the end of the file; the decoder stops at its last row.
    const ByteView res = file.sub(e.offset, file.size() - e.offset);
    const bool claimed_past_end = qint64(e.offset) + qint64(e.bytes) > file.size();
    const QString label = image_label(e, count);
    PngHeader ph;
    if (!read_png_header(res, &ph)) {
        *error = claimed_past_end
                     ? truncated_message(e, count)
                     : QStringLiteral("The file is damaged: %1 is a PNG image without a header.").arg(label);
        return false;
    }
    // Decide on the header's size before anything is decoded or allocated.
    if (!acceptable_size(ph.width, ph.height, *pixel_budget) ||
        !plausible_pixels(qint64(ph.width) * qint64(ph.height), res.size(), png_bits_per_pixel(ph))) {
        *error = too_large_message(e, count, ph.width, ph.height);
        return false;
    }
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(res.data()), res.size());
    ImageCollector collector;
    QString problem;
    if (!decode_png(bytes, collector, &problem)) {
        if (claimed_past_end || problem.isEmpty()) {
            *error = problem.isEmpty() ? QStringLiteral("There is not enough memory to open %1.").arg(label)
                                       : truncated_message(e, count);
        } else {
            if (problem.endsWith(QLatin1Char('.'))) problem.chop(1);
            *error = QStringLiteral("%1 (%2).").arg(problem, label);
        }
        return false;
    }
    *pixel_budget -= qint64(ph.width) * qint64(ph.height);
    out->image = collector.image();
    out->bits_per_pixel = png_bits_per_pixel(ph);
    out->is_png = true;
    return true;
}

// How good an entry is among entries of the same side; higher is better.
int richness(const EntryResult& r) {
    int rank = r.is_png ? 1000 : r.bits_per_pixel;
    if (r.image.width() == r.image.height()) rank += 10000;  // a square image beats a mis-shaped one
    return rank;
}

// What places an entry among the others, read from its header alone.
struct EntryRank {
    int index = 0;
    qint64 width = 0, height = 0;
    bool is_png = false;
    int bits_per_pixel = 0;
    qint64 side() const { return std::max(width, height); }
    // How good an entry is among entries of the same side; higher is better.
    int richness() const {
        int rank = is_png ? 1000 : bits_per_pixel;
        if (width == height) rank += 10000;  // a square image beats a mis-shaped one
        return rank;
    }
};

// False when the header cannot be read; decoding the entry then gives the reason.
bool rank_entry(const ByteView& file, const DirEntry& e, EntryRank* r) {
    if (qint64(e.offset) >= file.size()) return false;
    const ByteView res = file.sub(e.offset, file.size() - e.offset);
    r->index = e.index;
    if (starts_with_png(res)) {
        PngHeader ph;
        if (!read_png_header(res, &ph)) return false;
        r->width = ph.width;
        r->height = ph.height;
        r->is_png = true;
        r->bits_per_pixel = png_bits_per_pixel(ph);
        return true;
    }
    bmp::Header h;
    bmp::Problem problem;
    if (!bmp::read_header(res, bmp::Container::Icon, &h, &problem)) return false;
    const bmp::Geometry g = bmp::icon_geometry(h.width, h.height, e.dir_width, e.dir_height);
    r->width = g.width;
    r->height = g.height;
    r->bits_per_pixel = h.bpp;
    return true;
}

// The entries that the frames need, by directory index: of each side the richest entry (the
// earlier of equals, as Windows picks the first match); of those, the ones that can be frames
// (side 1 to 256) and, when a standard size is missing among them, the one of the greatest
// side, which is the source of the missing sizes. Empty when some header cannot be read.
std::vector<bool> entries_needed(const ByteView& file, const Directory& dir) {
    std::map<qint64, EntryRank> best;  // by side
    for (const DirEntry& e : dir.entries) {
        EntryRank r;
        if (!rank_entry(file, e, &r)) return {};
        auto [it, fresh] = best.try_emplace(r.side(), r);
        if (!fresh && r.richness() > it->second.richness()) it->second = r;
    }
    std::vector<bool> needed(dir.entries.size(), false);
    bool missing = false;
    for (int s : ALL_SIZES) missing = missing || !best.count(s);
    for (const auto& [side, r] : best)
        if (side <= MAX_FRAME_SIDE || (missing && side == best.rbegin()->first)) needed[r.index] = true;
    return needed;
}

DecodedImages decode_ico(const QByteArray& data, IconEntries which) {
    DecodedImages out;
    out.is_ico = true;
    const ByteView file(data);
    Directory dir;
    if (!read_directory(file, &dir, &out.error)) return out;
    out.is_cursor = dir.type == 2;
    const int count = int(dir.entries.size());

    struct Ranked {
        EntryResult result;
        int index;
    };
    std::vector<Ranked> ranked;
    qint64 budget = MAX_DECODED_PIXELS;
    // For frames, only the entries that they need are decoded; when a header cannot be read,
    // every entry is, and the first that fails gives the reason.
    const std::vector<bool> needed = which == IconEntries::ForFrames ? entries_needed(file, dir) : std::vector<bool>{};
    for (const DirEntry& e : dir.entries) {
        if (qint64(e.offset) >= file.size()) {
            out.error = past_end_message(e, count, file.size());
            return out;
        }
        if (!needed.empty() && !needed[e.index]) continue;
        EntryResult result;
        const ByteView res = file.sub(e.offset, file.size() - e.offset);
        const bool ok = starts_with_png(res) ? decode_png_entry(file, e, count, &budget, &result, &out.error)
                                             : decode_bitmap(file, e, count, &budget, &result, &out.error);
        if (!ok) return out;
        ranked.push_back({std::move(result), e.index});
    }
    // Largest side first; within one side poorer first: the side map keeps the last, so the
    // best entry wins; between equals the earlier in the directory wins, as Windows picks
    // the first match.
    auto side = [](const QImage& image) { return std::max(image.width(), image.height()); };
    std::stable_sort(ranked.begin(), ranked.end(), [&](const Ranked& a, const Ranked& b) {
        if (side(a.result.image) != side(b.result.image)) return side(a.result.image) > side(b.result.image);
        const int ra = richness(a.result), rb = richness(b.result);
        if (ra != rb) return ra < rb;
        return a.index > b.index;
    });
    for (Ranked& r : ranked) out.images.push_back(std::move(r.result.image));
    return out;
}

// The formats tried for anything that is not ICO: the common ones first; the rest of what
// Qt can read (never its ICO plug-in) only when none of those takes the data, since listing
// them loads every image plug-in.
// Formats that are not ours reach Qt's readers only through this allow-list: the readers that
// the fuzz targets cover. Every other plug-in (SVG, TGA, ...) never sees the data.
struct QtFormat {
    const char* name;
    bool (*matches)(const QByteArray& data);
};
const QtFormat kQtFormats[] = {
    {"gif", [](const QByteArray& d) { return d.startsWith("GIF87a") || d.startsWith("GIF89a"); }},
};

// Reads `data` with Qt's reader for `format` only.
DecodedImages read_with_qt(const QByteArray& data, const QByteArray& format) {
    DecodedImages out;
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setAutoDetectImageFormat(false);
    // The header's size first: refuse before the reader allocates it.
    const QSize size = reader.size();
    if (size.isValid() && (!acceptable_size(size.width(), size.height()) ||
                           !plausible_pixels(qint64(size.width()) * size.height(), data.size()))) {
        out.error = QStringLiteral("The image is too large to open: it claims %1 × %2 pixels.")
                        .arg(size.width())
                        .arg(size.height());
        return out;
    }
    QImage image = reader.read();  // of a multi-image file, the first image
    if (image.isNull()) {
        out.error = sentence(reader.errorString());
        return out;
    }
    if (!acceptable_size(image.width(), image.height()) ||
        !plausible_pixels(qint64(image.width()) * image.height(), data.size())) {
        out.error = QStringLiteral("The image is too large to open: it has %1 × %2 pixels.")
                        .arg(image.width())
                        .arg(image.height());
        return out;
    }
    out.images.push_back(to_rgba(image));
    return out;
}

DecodedImages decode_with(bool (*decode)(const QByteArray&, RowSink&, QString*), const QByteArray& data) {
    DecodedImages out;
    ImageCollector collector;
    if (!decode(data, collector, &out.error)) {
        if (out.error.isEmpty()) out.error = QStringLiteral("There is not enough memory to open the picture.");
        return out;
    }
    out.images.push_back(collector.image());
    return out;
}

DecodedImages decode_other(const QByteArray& data) {
    if (starts_like_png(data)) return decode_with(decode_png, data);
    if (starts_like_jpeg(data)) return decode_with(decode_jpeg, data);
    if (starts_like_bmp(data)) return decode_with(decode_bmp, data);
    for (const QtFormat& f : kQtFormats)
        if (f.matches(data)) return read_with_qt(data, f.name);
    DecodedImages out;
    out.error = QStringLiteral("The file is not in an image format that can be read.");
    return out;
}

}  // namespace

bool looks_like_ico(const QByteArray& data) {
    const ByteView v(data);
    quint16 reserved = 1, type = 0, count = 0;
    return v.u16(0, &reserved) && v.u16(2, &type) && v.u16(4, &count) && reserved == 0 && (type == 1 || type == 2) &&
           count > 0;
}

DecodedImages decode_image_data(const QByteArray& data, IconEntries which) {
    ensure_allocation_limit();
    if (data.isEmpty()) {
        DecodedImages out;
        out.error = QStringLiteral("The file is empty.");
        return out;
    }
    if (looks_like_ico(data)) {
        DecodedImages ico = decode_ico(data, which);
        if (ico.error.isEmpty()) return ico;
        // The ICO signature is short and a few other formats (some TGA files) can start the
        // same way: when the data is not a readable icon, give the other readers a chance.
        DecodedImages other = decode_other(data);
        return other.error.isEmpty() ? other : ico;
    }
    return decode_other(data);
}

std::vector<IcoEntryInfo> list_ico_entries(QIODevice& device, QString* error) {
    std::vector<IcoEntryInfo> list;
    const auto fail = [&](const QString& message) {
        if (error) *error = message;
        list.clear();
        return list;
    };
    // Up to `length` bytes from `offset` (fewer where the file ends); false on a read error.
    const auto read_at = [&](qint64 offset, qint64 length, QByteArray* out) {
        out->resize(length);
        if (!device.seek(offset)) return false;
        qint64 got = 0;
        while (got < length) {
            const qint64 n = device.read(out->data() + got, length - got);
            if (n < 0) return false;
            if (n == 0) break;
            got += n;
        }
        out->resize(got);
        return true;
    };
    const auto read_failed = [&] {
        return fail(QStringLiteral("The file cannot be read: %1.").arg(device.errorString()));
    };
    // Only the directory and the first bytes of each entry are read, never the pixels, so a
    // listing takes as long for a huge file as for a small one.
    const qint64 file_size = device.size();
    QByteArray head;
    if (!read_at(0, kIcoHeaderSize, &head)) return read_failed();
    quint16 count = 0;
    ByteView(head).u16(4, &count);
    if (head.size() == kIcoHeaderSize && !read_at(0, kIcoHeaderSize + qint64(count) * kDirectoryEntrySize, &head))
        return read_failed();
    Directory dir;
    QString message;
    if (!read_directory(ByteView(head), &dir, &message)) return fail(message);
    for (const DirEntry& e : dir.entries) {
        // An entry that does not lie wholly inside the file is damage, as for Open.
        if (qint64(e.offset) >= file_size) return fail(past_end_message(e, count, file_size));
        if (qint64(e.offset) + qint64(e.bytes) > file_size) return fail(truncated_message(e, count));
        IcoEntryInfo info;
        info.width = e.dir_width;
        info.height = e.dir_height;
        info.bits_per_pixel = e.bit_count;
        info.bytes = e.bytes;
        // The PNG signature and IHDR chunk take 33 bytes, a bitmap header's fields 16.
        QByteArray entry_head;
        if (!read_at(e.offset, 64, &entry_head)) return read_failed();
        const ByteView res(entry_head);
        PngHeader ph;
        if (read_png_header(res, &ph)) {
            info.is_png = true;
            info.width = int(std::min<quint32>(ph.width, 0x7fffffff));
            info.height = int(std::min<quint32>(ph.height, 0x7fffffff));
            info.bits_per_pixel = png_bits_per_pixel(ph);
        } else {
            qint32 w = 0, h = 0;
            quint16 bpp = 0;
            if (res.i32(4, &w) && res.i32(8, &h) && res.u16(14, &bpp)) {
                // The decoder's own rule for the size of an entry.
                const bmp::Geometry g = bmp::icon_geometry(w, h, e.dir_width, e.dir_height);
                if (g.width > 0) {
                    info.width = int(g.width);
                    info.height = int(g.height);
                }
                info.bits_per_pixel = bpp;
            }
        }
        list.push_back(info);
    }
    if (error) error->clear();
    return list;
}

std::vector<IcoEntryInfo> list_ico_entries(const QByteArray& data, QString* error) {
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    return list_ico_entries(buffer, error);
}

}  // namespace glimmer
