// Our own ICO writer: the directory, then each entry's bytes (ico_storage.h) in the order
// given. Every directory entry states 1 plane and 32 bits per pixel; width and height bytes of
// 0 stand for 256.
#include "codecs/byte_view.h"
#include "codecs/ico_format.h"
#include "icofile/ico.h"
#include "icofile/ico_storage.h"

namespace glimmer {

QByteArray encode_ico(const std::vector<QImage>& images) {
    if (images.empty() || images.size() > 0xffff) return {};
    std::vector<QByteArray> payloads;
    payloads.reserve(images.size());
    for (const QImage& image : images) {
        if (image.isNull() || image.width() > ico::kMaxSide || image.height() > ico::kMaxSide) return {};
        const int side = std::max(image.width(), image.height());
        QByteArray payload = encode_ico_entry(image, default_storage(side));
        if (payload.isEmpty()) return {};
        payloads.push_back(std::move(payload));
    }
    QByteArray out(ico::entry_at(qint64(images.size())), '\0');
    store_u16(out, ico::header::kReserved, 0);
    store_u16(out, ico::header::kType, ico::kTypeIcon);
    store_u16(out, ico::header::kCount, quint16(images.size()));
    quint32 offset = quint32(out.size());
    for (size_t i = 0; i < images.size(); ++i) {
        const qint64 at = ico::entry_at(qint64(i));
        const int w = images[i].width();
        const int h = images[i].height();
        store_u8(out, at + ico::entry::kWidth, quint8(w == ico::kMaxSide ? 0 : w));  // 0 stands for 256
        store_u8(out, at + ico::entry::kHeight, quint8(h == ico::kMaxSide ? 0 : h));
        store_u8(out, at + ico::entry::kColorCount, 0);  // 0 above 8 bits per pixel
        store_u8(out, at + ico::entry::kReserved, 0);
        store_u16(out, at + ico::entry::kPlanes, 1);
        store_u16(out, at + ico::entry::kBitCount, 32);
        store_u32(out, at + ico::entry::kBytes, quint32(payloads[i].size()));
        store_u32(out, at + ico::entry::kOffset, offset);
        offset += quint32(payloads[i].size());
    }
    for (const QByteArray& payload : payloads) out.append(payload);
    return out;
}

}  // namespace glimmer
