// One entry's bytes: PNG streams and bitmaps (see ico_storage.h for the layout).
#include "codecs/bitmap_decoder.h"
#include "codecs/bitmap_format.h"
#include "codecs/byte_view.h"
#include "codecs/ico_format.h"
#include "codecs/png_encoder.h"
#include "icofile/ico_storage.h"

namespace glimmer {

namespace {

QByteArray encode_bitmap32(const QImage& rgba) {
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

EntryStorage default_storage(int side) {
    return side >= ico::kMaxSide ? EntryStorage::png() : EntryStorage::bmp(32);
}

QByteArray encode_ico_entry(const QImage& image, const EntryStorage& storage, const EntryEncodeOptions&,
                            EntryStorage* used) {
    if (image.isNull() || image.width() > ico::kMaxSide || image.height() > ico::kMaxSide) return {};
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    QByteArray bytes;
    if (storage.is_png())
        bytes = encode_png(rgba);
    else if (storage.bits_per_pixel == 32)
        bytes = encode_bitmap32(rgba);
    if (!bytes.isEmpty() && used) *used = storage;
    return bytes;
}

}  // namespace glimmer
