// The listing of an ICO/CUR directory (glimmerdraw-ico --list): only the directory and the
// first bytes of each entry are read, never the pixels, so a listing takes as long for a huge
// file as for a small one.
#include <QBuffer>
#include <algorithm>

#include "codecs/bitmap_decoder.h"
#include "codecs/bitmap_format.h"
#include "codecs/ico_format.h"
#include "codecs/png_format.h"
#include "icofile/ico.h"
#include "icofile/ico_directory.h"

namespace glimmer {

namespace {

// The PNG signature and IHDR chunk take 33 bytes, the bitmap header's fields read below 16.
constexpr qint64 kEntryHeadBytes = 64;

// Up to `length` bytes from `offset` (fewer where the file ends); false on a read error.
bool read_at(QIODevice& device, qint64 offset, qint64 length, QByteArray* out) {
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
}

IcoProblem read_failed(const QIODevice& device) {
    return IcoProblem::said(IcoProblem::Kind::ReadFailed, device.errorString());
}

// The header, then as many directory entries as it counts.
Result<ico::Directory, IcoProblem> read_listed_directory(QIODevice& device) {
    QByteArray head;
    if (!read_at(device, 0, ico::header::kSize, &head)) return read_failed(device);
    quint16 count = 0;
    ByteView(head).u16(ico::header::kCount, &count);
    if (head.size() == ico::header::kSize && !read_at(device, 0, ico::entry_at(count), &head))
        return read_failed(device);
    return ico::read_directory(ByteView(head));
}

// What the entry's own header says, over what the directory says: the decoder's rule for
// the size of a bitmap entry, or the PNG's IHDR.
IcoEntryInfo entry_info(const ico::DirEntry& e, bool cursor, const ByteView& head) {
    IcoEntryInfo info;
    info.width = e.dir_width;
    info.height = e.dir_height;
    // A cursor's directory holds the hotspot where an icon's states planes and bit count.
    info.bits_per_pixel = cursor ? 0 : e.bit_count;
    if (cursor) info.hotspot = QPoint(e.planes, e.bit_count);
    info.bytes = e.bytes;
    png::Ihdr ihdr;
    if (png::read_ihdr(head, &ihdr)) {
        info.is_png = true;
        info.width = int(std::min<quint32>(ihdr.width, 0x7fffffff));
        info.height = int(std::min<quint32>(ihdr.height, 0x7fffffff));
        info.bits_per_pixel = png::bits_per_pixel(ihdr);
        return info;
    }
    qint32 w = 0, h = 0;
    quint16 bpp = 0;
    if (head.i32(bmp::info::kWidth, &w) && head.i32(bmp::info::kHeight, &h) && head.u16(bmp::info::kBitCount, &bpp)) {
        const bmp::Geometry g = bmp::icon_geometry(w, h, e.dir_width, e.dir_height);
        if (g.width > 0) {
            info.width = int(g.width);
            info.height = int(g.height);
        }
        info.bits_per_pixel = bpp;
    }
    return info;
}

}  // namespace

Result<std::vector<IcoEntryInfo>, IcoProblem> list_ico_entries(QIODevice& device) {
    const Result<ico::Directory, IcoProblem> read = read_listed_directory(device);
    if (!read) return read.problem();
    const ico::Directory& dir = *read;
    const qint64 file_size = device.size();
    const int count = int(dir.entries.size());
    std::vector<IcoEntryInfo> list;
    for (const ico::DirEntry& e : dir.entries) {
        // An entry that does not lie wholly inside the file is damage, as for Open.
        if (qint64(e.offset) >= file_size)
            return IcoProblem::said(IcoProblem::Kind::EntryUnreadable, ico::past_end_message(e, count, file_size));
        if (qint64(e.offset) + qint64(e.bytes) > file_size)
            return IcoProblem::said(IcoProblem::Kind::EntryUnreadable, ico::truncated_message(e, count));
        QByteArray head;
        if (!read_at(device, e.offset, kEntryHeadBytes, &head)) return read_failed(device);
        list.push_back(entry_info(e, dir.type == ico::kTypeCursor, ByteView(head)));
    }
    return list;
}

Result<std::vector<IcoEntryInfo>, IcoProblem> list_ico_entries(const QByteArray& data) {
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    return list_ico_entries(buffer);
}

}  // namespace glimmer
