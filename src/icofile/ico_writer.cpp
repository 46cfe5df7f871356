// Our own ICO writer: the directory, then each entry's bytes (ico_storage.h) in the order
// given. Width and height bytes of 0 stand for 256.
#include "codecs/byte_view.h"
#include "codecs/ico_format.h"
#include "icofile/ico.h"
#include "icofile/ico_storage.h"

namespace glimmer {

QByteArray encode_ico(const std::vector<QImage>& images) {
    std::vector<EncodedIcoEntry> entries;
    entries.reserve(images.size());
    for (const QImage& image : images) {
        if (image.isNull() || image.width() > ico::kMaxSide || image.height() > ico::kMaxSide) return {};
        const int side = std::max(image.width(), image.height());
        entries.push_back({encode_ico_entry(image, default_storage(side)), image.width(), image.height()});
    }
    return encode_ico_entries(entries);
}

QByteArray encode_ico_entries(const std::vector<EncodedIcoEntry>& entries, bool cursor) {
    if (entries.empty() || entries.size() > 0xffff) return {};
    for (const EncodedIcoEntry& e : entries)
        if (e.bytes.isEmpty() || e.width < 1 || e.width > ico::kMaxSide || e.height < 1 || e.height > ico::kMaxSide)
            return {};
    QByteArray out(ico::entry_at(qint64(entries.size())), '\0');
    store_u16(out, ico::header::kReserved, 0);
    store_u16(out, ico::header::kType, cursor ? ico::kTypeCursor : ico::kTypeIcon);
    store_u16(out, ico::header::kCount, quint16(entries.size()));
    quint32 offset = quint32(out.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        const EncodedIcoEntry& e = entries[i];
        const qint64 at = ico::entry_at(qint64(i));
        store_u8(out, at + ico::entry::kWidth, quint8(e.width == ico::kMaxSide ? 0 : e.width));  // 0 stands for 256
        store_u8(out, at + ico::entry::kHeight, quint8(e.height == ico::kMaxSide ? 0 : e.height));
        // The colours of a palette of fewer than 256; 0 for 256 and above 8 bits per pixel.
        store_u8(out, at + ico::entry::kColorCount, quint8(e.bits_per_pixel < 8 ? 1 << e.bits_per_pixel : 0));
        store_u8(out, at + ico::entry::kReserved, 0);
        store_u16(out, at + ico::entry::kPlanes, quint16(cursor ? e.hotspot_x : 1));
        store_u16(out, at + ico::entry::kBitCount, quint16(cursor ? e.hotspot_y : e.bits_per_pixel));
        store_u32(out, at + ico::entry::kBytes, quint32(e.bytes.size()));
        store_u32(out, at + ico::entry::kOffset, offset);
        offset += quint32(e.bytes.size());
    }
    for (const EncodedIcoEntry& e : entries) out.append(e.bytes);
    return out;
}

}  // namespace glimmer
