// Our own ICO/CUR writer: the directory, then the entries' bytes (ico_storage.h) in the order
// given, the bytes of entries that share one array once. The directory states what each entry's own header says;
// width and height bytes of 0 stand for 256.
#include <map>

#include "codecs/bitmap_decoder.h"
#include "codecs/byte_view.h"
#include "codecs/ico_format.h"
#include "codecs/limits.h"
#include "codecs/png_format.h"
#include "icofile/ico.h"
#include "icofile/ico_storage.h"

namespace glimmer {

namespace {

// The directory's view of one entry.
struct DirectoryFields {
    int width = 0;
    int height = 0;
    int bits_per_pixel = 32;
    int colours = 0;  // below 8 bits per pixel: the colour table's entries
};

DirectoryFields directory_fields(const IcoPayload& entry) {
    DirectoryFields f{entry.side, entry.side, 32, 0};
    const ByteView head(entry.bytes);
    png::Ihdr ihdr;
    if (png::read_ihdr(head, &ihdr)) {
        f.width = int(std::min<quint32>(ihdr.width, ico::kMaxSide));
        f.height = int(std::min<quint32>(ihdr.height, ico::kMaxSide));
        return f;
    }
    bmp::Header h;
    DecodeProblem problem;
    if (!bmp::read_header(head, bmp::Container::Icon, &h, &problem)) return f;
    const bmp::Geometry g = bmp::icon_geometry(h.width, h.height, entry.side, entry.side);
    if (g.width > 0 && g.height > 0) {
        f.width = int(std::min<qint64>(g.width, ico::kMaxSide));
        f.height = int(std::min<qint64>(g.height, ico::kMaxSide));
    }
    f.bits_per_pixel = h.bpp;
    if (h.bpp < 8) f.colours = bmp::plan_layout(h, g, bmp::Container::Icon, -1).palette_count;
    return f;
}

}  // namespace

Result<QByteArray, IcoProblem> encode_ico_file(const std::vector<IcoPayload>& entries, bool cursor) {
    using Kind = IcoProblem::Kind;
    if (entries.empty()) return IcoProblem::of(Kind::NothingToWrite);
    if (entries.size() > 0xffff) return IcoProblem::counting(Kind::TooManyToWrite, qint64(entries.size()));
    QByteArray out(ico::entry_at(qint64(entries.size())), '\0');
    store_u16(out, ico::header::kReserved, 0);
    store_u16(out, ico::header::kType, cursor ? ico::kTypeCursor : ico::kTypeIcon);
    store_u16(out, ico::header::kCount, quint16(entries.size()));
    // Where the bytes of each entry go: entries that hold one array (read from one place of a
    // file, or made once) share it. Arrays that are merely equal are written each in its place:
    // readers that take a file as a stream (icotool) cannot go back to bytes already passed.
    std::map<std::pair<const char*, qsizetype>, qint64> placed;
    std::vector<const QByteArray*> blobs;
    qint64 end = out.size();
    for (size_t i = 0; i < entries.size(); ++i) {
        const IcoPayload& entry = entries[i];
        if (entry.bytes.isEmpty()) return IcoProblem::counting(Kind::EntryEmpty, qint64(i) + 1);
        const auto [shared, fresh] = placed.try_emplace({entry.bytes.constData(), entry.bytes.size()}, end);
        if (fresh) {
            blobs.push_back(&entry.bytes);
            end += entry.bytes.size();
            if (end > MAX_ICON_FILE_BYTES) return IcoProblem::of(Kind::TooLargeToWrite);
        }
        const qint64 at = shared->second;
        const DirectoryFields f = directory_fields(entry);
        const qint64 dir = ico::entry_at(qint64(i));
        store_u8(out, dir + ico::entry::kWidth, quint8(f.width == ico::kMaxSide ? 0 : f.width));  // 0 stands for 256
        store_u8(out, dir + ico::entry::kHeight, quint8(f.height == ico::kMaxSide ? 0 : f.height));
        store_u8(out, dir + ico::entry::kColorCount, quint8(f.colours));  // 0 from 8 bits per pixel on
        store_u8(out, dir + ico::entry::kReserved, 0);
        store_u16(out, dir + ico::entry::kPlanes, cursor ? quint16(entry.hotspot.x()) : 1);
        store_u16(out, dir + ico::entry::kBitCount, cursor ? quint16(entry.hotspot.y()) : quint16(f.bits_per_pixel));
        store_u32(out, dir + ico::entry::kBytes, quint32(entry.bytes.size()));
        store_u32(out, dir + ico::entry::kOffset, quint32(at));
    }
    out.reserve(end);
    for (const QByteArray* bytes : blobs) out.append(*bytes);
    return out;
}

QByteArray encode_ico(const std::vector<QImage>& images) {
    std::vector<IcoPayload> entries;
    entries.reserve(images.size());
    for (const QImage& image : images) {
        if (image.isNull() || image.width() > ico::kMaxSide || image.height() > ico::kMaxSide) return {};
        const int side = std::max(image.width(), image.height());
        entries.push_back({encode_ico_entry(image, default_storage(side)), side, {}});
    }
    Result<QByteArray, IcoProblem> file = encode_ico_file(entries);
    return file ? std::move(*file) : QByteArray();
}

}  // namespace glimmer
