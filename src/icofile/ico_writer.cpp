// Our own ICO writer.
//
// Layout of what we write, one directory entry per image in the order given (largest first):
// - the 256 entry is a PNG stream, 8-bit RGBA; its width and height bytes are 0 (= 256).
//   Readers from before Vista cannot decode PNG at all, so only 256 uses it;
// - every smaller entry is a 32-bit bitmap without file header: a 40-byte
//   BITMAPINFOHEADER whose height is doubled (colour rows + mask rows), the colour rows
//   bottom-up as B, G, R, A, then the 1-bit AND mask, bit set exactly where alpha is 0,
//   each mask row padded to 32 bits. Windows ignores the mask of a 32-bit entry unless its
//   alpha is zero everywhere, but older readers rely on it.
// Every directory entry states 1 plane and 32 bits per pixel.
#include "codecs/bitmap_decoder.h"
#include "codecs/bitmap_format.h"
#include "codecs/byte_view.h"
#include "codecs/ico_format.h"
#include "codecs/png_encoder.h"
#include "icofile/ico.h"

namespace glimmer {

namespace {

QByteArray encode_bitmap(const QImage& rgba) {
    using namespace bmp::info;
    const int w = rgba.width();
    const int h = rgba.height();
    const int mask_stride = ((w + 31) / 32) * 4;
    const quint32 image_size = quint32(w) * 4 * h + quint32(mask_stride) * h;
    // Every field not stored here is 0: resolution, colours used and important.
    QByteArray out(kSize + qsizetype(image_size), '\0');
    store_u32(out, kHeaderSize, quint32(kSize));
    store_u32(out, kWidth, quint32(w));
    store_u32(out, kHeight, quint32(2 * h));  // colour rows and mask rows
    store_u16(out, kPlanes, 1);
    store_u16(out, kBitCount, 32);
    store_u32(out, kCompression, bmp::BI_RGB);
    store_u32(out, kImageSize, image_size);
    uchar* colour = reinterpret_cast<uchar*>(out.data()) + kSize;
    uchar* mask = colour + qsizetype(w) * 4 * h;
    // Rows bottom-up: file row r holds image row h - 1 - r.
    for (int r = 0; r < h; ++r) {
        const uchar* p = rgba.constScanLine(h - 1 - r);
        uchar* c = colour + qsizetype(r) * w * 4;
        uchar* m = mask + qsizetype(r) * mask_stride;
        for (int x = 0; x < w; ++x, p += 4, c += 4) {
            c[0] = p[2];
            c[1] = p[1];
            c[2] = p[0];
            c[3] = p[3];
            if (p[3] == 0) m[x / 8] |= uchar(0x80 >> (x % 8));
        }
    }
    return out;
}

}  // namespace

QByteArray encode_ico(const std::vector<QImage>& images) {
    if (images.empty() || images.size() > 0xffff) return {};
    std::vector<QByteArray> payloads;
    payloads.reserve(images.size());
    for (const QImage& image : images) {
        if (image.isNull() || image.width() > ico::kMaxSide || image.height() > ico::kMaxSide) return {};
        const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
        const bool png = rgba.width() == ico::kMaxSide || rgba.height() == ico::kMaxSide;
        QByteArray payload = png ? encode_png(rgba) : encode_bitmap(rgba);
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
